// The game's save manager: the kernel's save Bundles read from and written to the two level
// file forms, the binary one (LevelBinary) and the XML one (LevelXml). Readers append to
// the saves already held; a reader that meets bad data appends nothing, keeps the reason
// in lastError() and returns false, so a half-read level is never restored.
#pragma once

#include <memory>
#include <pugixml.hpp>
#include <string>

#include "engine/managers/SaveManager.h"
#include "platform/ByteBuffer.h"

namespace tw {

class GameSaveManager : public SaveManager {
  public:
    explicit GameSaveManager(Kernel* kernel) : SaveManager(kernel) {}

    // A "models" document of the saves; null without a save list or when a save cannot be
    // written (nested too deep).
    std::unique_ptr<pugi::xml_document> toXML();
    // Appends one save per "model" child of the root.
    bool fromXML(const pugi::xml_document& doc);
    // The uncompressed binary form of the saves, position 0; null without a save list or
    // when a count or text is beyond the format's 16-bit limits.
    ByteBufferPtr toByteArray();
    // Appends the saves read from the buffer's position.
    bool fromByteArray(ByteBuffer& buffer);

    // The per-Bundle steps of the forms, applied to each record and to nested Bundles.
    // The writers and the binary reader throw LevelFormatError.
    static void writeToXML(const Bundle& bundle, pugi::xml_node element);
    static void readFromXML(pugi::xml_node element, Bundle& bundle);
    static void writeToByteArray(const Bundle& bundle, ByteBuffer& buffer);
    static void readFromByteArray(ByteBuffer& buffer, Bundle& bundle);
    // Appends the empty element of a type code to parent; an empty node for 0, 17, 18, 20.
    static pugi::xml_node createXMLTypeNode(pugi::xml_node parent, int type);

    // Why the last reader or writer failed; empty after a success.
    const std::string& lastError() const { return lastError_; }

  private:
    bool append(const BundleList& saves);

    std::string lastError_;
};

}  // namespace tw
