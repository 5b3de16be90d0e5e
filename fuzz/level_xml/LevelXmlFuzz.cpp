// Fuzzes the XML readers: the level form (one "model" per record) and the prototype
// configuration document, on the same text. Malformed XML must be refused with a reason; a
// record that cannot be read must end in a LevelFormatError; an accepted level must come
// back unchanged from being written out as text and parsed again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Kernel.h"
#include "level/GamePrototypeManager.h"
#include "level/LevelXml.h"

#include "FuzzCheck.h"
#include "SameLevel.h"

namespace {

using tw::fuzz::check;
using tw::fuzz::sameLevel;

void readLevel(const pugi::xml_document& doc) {
    tw::BundleList saves;
    try {
        saves = tw::LevelXml::read(doc, "model");
    } catch (const tw::LevelFormatError& e) {
        check(e.what()[0] != '\0', "a rejection without a reason");
        return;
    }
    pugi::xml_document written;
    try {
        tw::LevelXml::write(saves, written);
    } catch (const tw::LevelFormatError& e) {
        check(e.what()[0] != '\0', "a refusal to write without a reason");
        return;
    }
    const std::string text = tw::LevelXml::toText(written);
    pugi::xml_document reparsed;
    std::string error;
    check(tw::LevelXml::parse(text, reparsed, &error), "a written level does not parse");
    tw::BundleList again;
    try {
        again = tw::LevelXml::read(reparsed, "model");
    } catch (const tw::LevelFormatError&) {
        check(false, "a written level does not read back");
    }
    check(sameLevel(saves, again), "a level changed on its way through the writer");
}

// A bare kernel with the game's prototype manager: the configuration reader needs no
// model classes.
class PrototypeKernel : public tw::Kernel {
  public:
    PrototypeKernel() : tw::Kernel(10) {
        setPrototypeManager(std::make_unique<tw::GamePrototypeManager>(this));
    }
    tw::GamePrototypeManager& prototypes() {
        return static_cast<tw::GamePrototypeManager&>(*prototypeManager());
    }
};

void readPrototypes(const pugi::xml_document& doc) {
    PrototypeKernel kernel;
    if (!kernel.prototypes().fromXML(doc)) {
        check(!kernel.prototypes().lastError().empty(), "a configuration refused without a reason");
    }
    kernel.destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pugi::xml_document doc;
    std::string error;
    if (!tw::LevelXml::parse(text, doc, &error)) {
        check(!error.empty(), "malformed XML refused without a reason");
        return 0;
    }
    readLevel(doc);
    readPrototypes(doc);
    return 0;
}
