// GameKernel: the kernel of one level play or of the level editor. It registers the game's
// classes, reads prototypes from a configuration document, and restores and saves levels in
// their XML and binary forms (see level/LevelXml.h and level/LevelBinary.h).
//
// A level that cannot be read or restored (bad data, an unknown classname, a property the
// class lacks) makes the call return false with the reason in lastError(); models made
// before the failure stay in the kernel, so callers restore into a fresh kernel.
#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/Kernel.h"
#include "level/GamePrototypeManager.h"
#include "level/GameSaveManager.h"

namespace tw {

class GameKernel : public Kernel {
  public:
    explicit GameKernel(unsigned fps = 30);

    // Targetnames of the keys collected during the current play.
    std::vector<std::string> keys;

    // Loads the prototypes of a configuration document; false when one cannot be added.
    bool init(const pugi::xml_document& config);
    // Appends the document's records to the saves, then restores and activates the models.
    bool restoreFromXML(const pugi::xml_document& doc);
    // Reads the uncompressed binary form from position 0, then restores.
    bool restoreFromByteArray(ByteBuffer& buffer);
    // The level of the current models; null when no model is savable or on failure.
    std::unique_ptr<pugi::xml_document> saveAsXML();
    ByteBufferPtr saveAsByteArray();

    GamePrototypeManager* gamePrototypeManager() const;
    GameSaveManager* gameSaveManager() const;
    const std::string& lastError() const { return lastError_; }

  private:
    bool restoreSaves();

    std::string lastError_;
};

}  // namespace tw
