// Fuzzes restoring a level into the game's own kernel, as a level play does with the level
// bytes the editor hands over: the game's configuration, a grid, every model class, then the
// uncompressed binary level, then a few 100 ms steps. Records that name no class, a property
// the class lacks or a cell off the grid must fail the restore with a reason, or restore
// into a level that runs; nothing may crash.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "debug/Debug.h"
#include "engine/Caller.h"
#include "platform/Embedded.h"
#include "platform/Time.h"
#include "world/GameKernel.h"
#include "world/WorldSound.h"

#include "FuzzCheck.h"

namespace {

using tw::fuzz::check;

const pugi::xml_document& gameConfig() {
    static pugi::xml_document doc = [] {
        pugi::xml_document d;
        const tw::EmbeddedFile* file = tw::embedded::config::find("Game_Config.xml");
        check(file && d.load_buffer(file->bytes.data(), file->bytes.size()),
              "the game configuration is not built in");
        return d;
    }();
    return doc;
}

tw::ManualClock& manualClock() {
    static tw::ManualClock c(10000);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tw::Debug::setOutputWriter([](const std::string&) {});
    tw::setProcessClock(&manualClock());
    tw::WorldSound::setListener([](const std::string&, double) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tw::Caller::reset();
    auto kernel = std::make_unique<tw::GameKernel>(10);
    check(kernel->init(gameConfig()), "the game configuration is refused");
    tw::ModelPtr grid = kernel->create("grid");
    tw::ByteBuffer bytes(std::vector<std::uint8_t>(data, data + size));
    if (kernel->restoreFromByteArray(bytes)) {
        for (int step = 0; step < 5; ++step) {
            manualClock().advance(100);
            tw::enterFrame().dispatch();
            kernel->update();
        }
    } else {
        check(!kernel->lastError().empty(), "a restore failed without a reason");
    }
    kernel->destroy();
    kernel.reset();
    // Delayed calls of the destroyed level must find nothing to act on.
    manualClock().advance(1000);
    tw::enterFrame().dispatch();
    tw::Caller::reset();
    return 0;
}
