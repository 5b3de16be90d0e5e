// The input scripts of a headless play, and its runs: same inputs, same play.
#include "PlayFixture.h"

namespace tw::test {
namespace {

TEST(PlayScript, ReadsEveryKindOfAction) {
    // Six lines give four actions: the comment and the empty line are skipped. The second action
    // is indented and ends in a carriage return, and neither may upset the parsing.
    const auto actions = HeadlessPlay::parseInputs(
        "# walk, then act\n"
        "\n"
        "100 down right\n"
        "  350 up right\r\n"
        "400 press space\n"
        "500 click 315.5 215\n");
    ASSERT_EQ(actions.size(), 4u);
    EXPECT_EQ(actions[0].ms, 100u);
    EXPECT_EQ(actions[0].kind, PlayAction::Kind::Down);
    EXPECT_EQ(actions[0].keyCode, 39u);
    EXPECT_EQ(actions[1].kind, PlayAction::Kind::Up);
    EXPECT_EQ(actions[2].kind, PlayAction::Kind::Press);
    EXPECT_EQ(actions[2].keyCode, 32u);
    EXPECT_EQ(actions[3].kind, PlayAction::Kind::Click);
    EXPECT_DOUBLE_EQ(actions[3].x, 315.5);
    EXPECT_DOUBLE_EQ(actions[3].y, 215);
}

// The letters and digits map to the codes of their capital characters, as "r" to 82 and "1" to 49.
// An unknown name gives no value instead of a code, which lets the parser report it.
TEST(PlayScript, KnowsTheKeysOfTheGame) {
    const std::pair<const char*, std::uint32_t> cases[] = {
        {"left", 37}, {"right", 39}, {"up", 38}, {"down", 40}, {"space", 32}, {"r", 82}, {"p", 80},
        {"1", 49},    {"5", 53},     {"w", 87},  {"a", 65},    {"s", 83},     {"d", 68}};
    for (const auto& [name, code] : cases) EXPECT_EQ(HeadlessPlay::keyCodeOf(name), code) << name;
    EXPECT_EQ(HeadlessPlay::keyCodeOf("x"), std::nullopt);
}

TEST(PlayScript, RefusesWhatIsNotAnAction) {
    const std::pair<const char*, const char*> cases[] = {
        {"soon press space", "line 1: 'soon' is not a time in milliseconds"},
        {"-5 press space", "line 1: '-5' is not a time in milliseconds"},
        {"10ms press space", "line 1: '10ms' is not a time in milliseconds"},
        {"# fine\n10 press enter", "line 2: unknown key 'enter'"},
        {"10 jump", "line 1: unknown action 'jump'"},
        {"10 click 5", "line 1: click needs X and Y"},
        {"10 press space now", "line 1: unexpected 'now'"},
    };
    for (const auto& [text, message] : cases) {
        try {
            HeadlessPlay::parseInputs(text);
            // Reached only when nothing was thrown. The failure is recorded and the loop goes on
            // to the remaining cases.
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

class HeadlessRun : public PlayFixture {};

// Plays one level twice from the start and compares the event lines and the final dumps, so
// anything that leaks from one run into the next, or depends on the real clock, shows up as a
// difference.
TEST_F(HeadlessRun, TheSameInputsGiveTheSamePlay) {
    const std::vector<TileRecord> level = {
        {"dog", 1, 1, "start"},
        {"collectible", 2, 1},
        {"patrolMonster", 8, 4, std::nullopt, {}, {{"patrolType", 0}}, 0.0},
        {"collectible", 2, 6}};
    // Right for 300 ms takes the dog to the collectible at (2,1), then down for 1400 ms leads
    // along column 2 to the one at (2,6).
    const std::string inputs = "2200 down right\n2500 up right\n2600 down down\n4000 up down\n";
    std::vector<std::string> lines[2];
    nlohmann::json dumps[2];
    for (int run = 0; run < 2; ++run) {
        start(level);
        script(inputs);
        play->run(12000);
        lines[run] = play->lines();
        dumps[run] = play->dump();
        // The first play is destroyed before the next start, so the second run cannot lean on a
        // play that is still alive.
        play.reset();
    }
    EXPECT_EQ(lines[0], lines[1]);
    EXPECT_EQ(dumps[0], dumps[1]);
    // Two plays in which nothing happened would also be equal. The outcome and the count make sure
    // the script really played the level through.
    EXPECT_EQ(dumps[0]["outcome"], "won");
    EXPECT_EQ(dumps[0]["collected"], 2);
}

// A field appears in the dump only for models that have it, so a missing field and a false one
// mean different things: the dog has no isOn at all, while its isDead is present and false.
TEST_F(HeadlessRun, TheDumpHoldsEachModelWithTheFieldsItHas) {
    start({{"dog", 1, 1, "start"},
           {"door", 4, 4, "gate", {{"isOn", true}}},
           {"bigKid", 6, 6, std::nullopt, {{"isLocked", true}}},
           {"genieMonster", 9, 9}});
    play->frame();
    const nlohmann::json dump = play->dump();
    EXPECT_EQ(dump["outcome"], "playing");
    // With no key held the entry is an empty array, not null or absent.
    EXPECT_EQ(dump["keys"], nlohmann::json::array());
    // Indexes the models by class for the checks below. A second model of a class would overwrite
    // the first, so the level places one of each.
    std::map<std::string, nlohmann::json> byClass;
    for (const auto& model : dump["models"]) byClass[model["classname"]] = model;
    EXPECT_EQ(byClass["grid"].count("isOn"), 0u);
    EXPECT_EQ(byClass["door"]["targetname"], "gate");
    EXPECT_EQ(byClass["door"]["isOn"], true);
    EXPECT_EQ(byClass["door"]["x"], 4);
    EXPECT_EQ(byClass["bigKid"]["isLocked"], true);
    EXPECT_EQ(byClass["bigKid"].count("isStunned"), 0u);
    EXPECT_EQ(byClass["genieMonster"]["isStunned"], false);
    EXPECT_EQ(byClass["dog"]["isDead"], false);
    EXPECT_EQ(byClass["dog"].count("isOn"), 0u);
}

}  // namespace
}  // namespace tw::test
