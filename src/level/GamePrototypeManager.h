// The game's prototype manager: reads a configuration document (a root holding one
// "prototype" element per prototype, entries in the XML forms of level files) into the
// kernel's prototypes.
#pragma once

#include <pugixml.hpp>
#include <string>

#include "engine/managers/PrototypeManager.h"

namespace tw {

class GamePrototypeManager : public PrototypeManager {
  public:
    explicit GamePrototypeManager(Kernel* kernel) : PrototypeManager(kernel) {}

    // Adds each "prototype" child of the root in document order. False at the first one
    // without a classname (or one that cannot be read), keeping those added before it.
    bool fromXML(const pugi::xml_document& doc);
    // The element reader of the level files' XML form.
    static void readFromXML(pugi::xml_node element, Bundle& bundle);

    // Why fromXML last failed; empty after a success.
    const std::string& lastError() const { return lastError_; }

  private:
    std::string lastError_;
};

}  // namespace tw
