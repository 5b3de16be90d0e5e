// Fuzzes the progress record loader with the bytes of a save store file. Text that is not a
// JSON object is taken as the record itself; an object is taken as the whole store, as
// Player::load finds it at start-up. Whatever comes in, the Player must end up valid (39
// states from 0 to 3), a mended record must be reported, and what it stores must be a record
// that the next start takes unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "debug/Debug.h"
#include "game/Player.h"
#include "game/SaveUtil.h"
#include "platform/store/MemoryStore.h"

#include "FuzzCheck.h"

namespace {

using tw::fuzz::check;

void checkValid(const tw::Player& player) {
    check(player.levels().size() == tw::Player::TOTAL_LEVELS, "the wrong number of levels");
    for (int state : player.levels()) {
        check(state >= tw::Player::LEVEL_LOCKED && state <= tw::Player::LEVEL_SKIPPED,
              "a level state out of range");
    }
    tw::Player again;
    check(!again.restore(player.save()).repaired(), "a saved record needs mending");
    check(again.save() == player.save(), "a saved record changes when restored");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Mended records are logged; the fuzzer counts the lines instead of printing them.
    tw::Debug::setOutputWriter([](const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const nlohmann::json parsed =
        nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) return 0;

    tw::Player direct;
    const auto report = direct.restore(parsed);
    checkValid(direct);
    if (!parsed.is_object()) {
        check(report.repaired(), "a record that is no object taken unchanged");
        return 0;
    }

    int warnings = 0;
    tw::Debug::setOutputWriter([&](const std::string&) { ++warnings; });
    auto store = std::make_unique<tw::MemoryStore>("Tarrowind", parsed);
    tw::MemoryStore* memory = store.get();
    tw::SaveUtil::init(std::move(store));
    tw::Player loaded;
    const bool hadRecord = loaded.load();
    check(hadRecord == parsed.contains(tw::Player::SAVE_KEY), "load missed or made up a record");
    checkValid(loaded);
    if (hadRecord) {
        tw::Player fromRecord;
        const bool mended = fromRecord.restore(parsed[tw::Player::SAVE_KEY]).repaired();
        check(mended == (warnings > 0), "a mended record was not reported, or a good one was");
        check(mended == (memory->flushCount() > 0), "a mended record was not written back");
        const nlohmann::json* stored = memory->get(tw::Player::SAVE_KEY);
        check(stored && *stored == loaded.save(), "the store does not hold the mended record");
        check(loaded.store(), "storing to a working store failed");
    }
    tw::SaveUtil::reset();
    tw::Debug::setOutputWriter([](const std::string&) {});
    return 0;
}
