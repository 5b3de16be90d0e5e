// X and Z on the keyboard (X and W on azerty), the HUD's X and Z buttons and the shoulder
// buttons all step to the previous or next free character, by the same road through the
// play's input: the same choices, the same sounds, and the same log, which replays the
// play whatever keys were bound.
#include <ostream>
#include <string>
#include <vector>

#include "PlayFixture.h"
#include "game/KeyBindings.h"
#include "platform/KeyCodes.h"
#include "platform/sdl/GamepadKeys.h"
#include "play/KeyMode.h"
#include "play/ReplayLog.h"

namespace tw::test {
namespace {

constexpr std::uint32_t KEY_X = KeyCode::letter('X');
constexpr std::uint32_t KEY_Z = KeyCode::letter('Z');
constexpr std::uint32_t KEY_W = KeyCode::letter('W');
constexpr std::uint32_t KEY_K = KeyCode::letter('K');

// Where a step comes from.
struct Source {
    enum class Kind { Key, Touch, Pad };
    const char* what;
    const char* layout;
    Kind kind;
    std::uint32_t previousCode = 0, nextCode = 0;  // keys and pad
    const char* previousButton = "";               // touch
    const char* nextButton = "";
};

struct Steps {
    std::vector<int> steps;        // -1 previous, 1 next
    std::string expected;          // selected at the end
    std::vector<char> numberKeys;  // what the log holds, in order
};

using StepCase = std::tuple<Source, Steps>;

void PrintTo(const StepCase& c, std::ostream* out) {
    *out << std::get<0>(c).what << ", " << std::get<1>(c).steps.size() << " steps to "
         << std::get<1>(c).expected;
}

// A level on a touch device, so the HUD shows its touch buttons; keys and the pad still
// reach the stage as on any device.
class CharacterSteps : public PlayFixture {
  protected:
    void TearDown() override {
        PlayFixture::TearDown();
        GameInput::reset();
    }
    void startTouch(const std::vector<TileRecord>& tiles) {
        play = std::make_unique<HeadlessPlay>(20);
        play->stage().setSupportsTouchEvents(true);
        ASSERT_TRUE(play->startBytes(levelBytes(tiles), HeadlessPlay::seasonedPlayer()))
            << play->error();
        ASSERT_NE(hud().keyMode(), nullptr);
    }
    void key(std::uint32_t code) {
        play->stage().keyDown(code);
        play->frame();
        play->stage().keyUp(code);
        play->frame();
    }
    void touch(const std::string& button) {
        const Rect box = hud().keyMode()->getChildByName(button)->stageBounds();
        const double x = box.x + box.width / 2, y = box.y + box.height / 2;
        play->stage().touchBegin(1, x, y);
        play->frame();
        play->stage().touchEnd(1, x, y);
        play->frame();
    }
    void step(const Source& source, int direction) {
        const bool next = direction > 0;
        if (source.kind == Source::Kind::Touch) {
            touch(next ? source.nextButton : source.previousButton);
        } else {
            key(next ? source.nextCode : source.previousCode);
        }
    }
    std::string selected() {
        Character* c = game().selectedCharacter();
        return c ? c->classname() : std::string();
    }
    std::vector<std::pair<double, double>> positions() {
        std::vector<std::pair<double, double>> out;
        for (const char* name : {"dog", "girlKid", "heavyKid", "nerdKid"}) {
            Character* c = character(name);
            out.emplace_back(c ? c->x() : -1, c ? c->y() : -1);
        }
        return out;
    }
};

class CharacterStepSources : public CharacterSteps,
                             public ::testing::WithParamInterface<StepCase> {};

TEST_P(CharacterStepSources, EverySourceMakesTheSameChoicesAndLogsThemAlike) {
    const auto& [source, c] = GetParam();
    startTouch(THREE_FREE_KIDS);
    GameInput::setKeyboardLayout(source.layout);
    play->runTo(ARRIVED_MS);
    const auto before = positions();
    for (int direction : c.steps) step(source, direction);

    EXPECT_EQ(selected(), c.expected);
    EXPECT_EQ(hudClip(c.expected)->currentFrame(), Hud::BUTTON_SELECTED);
    EXPECT_EQ(timesPlayed("PanelOpenSnd"), static_cast<int>(c.steps.size()));
    // A step key is no direction: nobody walked (azerty's W, the HUD's Z there).
    EXPECT_EQ(positions(), before);
    // The log holds each step as the chosen character's number key, and nothing else.
    std::vector<std::uint32_t> logged;
    for (const PlayAction& action : game().inputLog().actions) {
        EXPECT_EQ(action.kind, PlayAction::Kind::Press) << game().inputLog().script();
        logged.push_back(action.keyCode);
    }
    std::vector<std::uint32_t> expected;
    for (char digit : c.numberKeys) expected.push_back(GameInput::toKeyCode(std::string(1, digit)));
    EXPECT_EQ(logged, expected) << game().inputLog().script();
}

const Source SOURCES[] = {
    {"keys on qwerty", "qwerty", Source::Kind::Key, KEY_X, KEY_Z},
    {"keys on azerty", "azerty", Source::Kind::Key, KEY_X, KEY_W},
    {"HUD buttons on qwerty", "qwerty", Source::Kind::Touch, 0, 0, "med", "krot"},
    {"HUD buttons on azerty", "azerty", Source::Kind::Touch, 0, 0, "med", "krot"},
    {"shoulder buttons", "qwerty", Source::Kind::Pad, PadKey::LEFT_SHOULDER,
     PadKey::RIGHT_SHOULDER},
};

const Steps STEPS[] = {
    {{1}, "girlKid", {'3'}},
    {{1, 1}, "nerdKid", {'3', '5'}},
    {{1, 1, 1}, "dog", {'3', '5', '1'}},  // round again
    {{-1}, "nerdKid", {'5'}},
    {{1, -1, -1}, "nerdKid", {'3', '1', '5'}},
};

INSTANTIATE_TEST_SUITE_P(Sources, CharacterStepSources,
                         ::testing::Combine(::testing::ValuesIn(SOURCES),
                                            ::testing::ValuesIn(STEPS)));

TEST_F(CharacterSteps, TheHudButtonsSendTheStepKeysOfTheLayout) {
    startTouch(THREE_FREE_KIDS);
    std::vector<std::uint32_t> downs;
    play->stage().on<KeyboardEvent>(KeyboardEvent::KEY_DOWN,
                                    [&downs](KeyboardEvent& e) { downs.push_back(e.keyCode); });
    play->runTo(ARRIVED_MS);
    touch("med");
    touch("krot");
    GameInput::setKeyboardLayout("azerty");
    touch("med");
    touch("krot");
    EXPECT_EQ(downs, (std::vector<std::uint32_t>{KEY_X, KEY_Z, KEY_X, KEY_W}));
    EXPECT_EQ(KeyMode::keyCodeOf("med"), KEY_X);
    EXPECT_EQ(KeyMode::keyCodeOf("krot"), KEY_Z);
}

TEST_F(CharacterSteps, ALockedOrMissingCharacterIsNeverChosen) {
    startTouch({{"dog", 2, 2, "start"}, {"girlKid", 6, 6, std::nullopt, {{"isLocked", true}}}});
    play->runTo(ARRIVED_MS);
    key(KEY_Z);
    key(KEY_X);
    touch("krot");
    touch("med");
    EXPECT_EQ(selected(), "dog");
    EXPECT_EQ(timesPlayed("PanelOpenSnd"), 0);
    EXPECT_TRUE(game().inputLog().actions.empty()) << game().inputLog().script();
}

// A play stepping by keys, touches and a rebound key, then its log played again by a play
// with the game's own keys and no hands on it, and a rewind into the middle.
TEST_F(CharacterSteps, ALiveLogReplaysToTheSameSelections) {
    startTouch(THREE_FREE_KIDS);
    play->runTo(ARRIVED_MS);
    const auto start = positions();
    key(KEY_Z);  // the girl walks right
    play->stage().keyDown(KeyCode::RIGHT);
    play->runTo(ARRIVED_MS + 400);
    play->stage().keyUp(KeyCode::RIGHT);
    touch("med");  // the dog walks down
    play->stage().keyDown(KeyCode::DOWN);
    play->runTo(ARRIVED_MS + 900);
    play->stage().keyUp(KeyCode::DOWN);
    key(KEY_X);  // the nerd
    const std::uint64_t nerdAt = game().playTimeMs();
    play->runTo(ARRIVED_MS + 1100);
    // The player moves the next character to K: Z now does nothing, K steps to the dog.
    KeyBindings bindings;
    bindings.bind(GameAction::NextCharacter, {KEY_K}, GameInput::altDirKeys());
    GameInput::setKeyBindings(bindings);
    key(KEY_Z);
    ASSERT_EQ(selected(), "nerdKid");
    key(KEY_K);
    ASSERT_EQ(selected(), "dog");
    touch("krot");  // the HUD's Z still steps on: to the girl, who walks up
    ASSERT_EQ(selected(), "girlKid");
    play->stage().keyDown(KeyCode::UP);
    play->runTo(ARRIVED_MS + 1600);
    play->stage().keyUp(KeyCode::UP);
    play->runTo(ARRIVED_MS + 1800);
    const nlohmann::json played = worldState(play->dump());
    const ReplayLog log = game().inputLog();
    // Each walk was by the character selected then.
    const auto walked = positions();
    EXPECT_GT(walked[1].first, start[1].first) << "the girl went right";
    EXPECT_LT(walked[1].second, start[1].second) << "and then up";
    EXPECT_GT(walked[0].second, start[0].second) << "the dog went down";
    EXPECT_EQ(walked[3], start[3]) << "the nerd stayed";
    // Whatever was pressed, the log speaks of number keys and directions only.
    for (const PlayAction& action : log.actions) {
        const bool numberKey =
            action.keyCode >= KeyCode::digit(1) && action.keyCode <= KeyCode::digit(5);
        const bool direction = action.keyCode >= KeyCode::LEFT && action.keyCode <= KeyCode::DOWN;
        EXPECT_TRUE(numberKey || direction) << action.keyCode << "\n" << log.script();
    }

    play.reset();
    GameInput::reset();
    startTouch(THREE_FREE_KIDS);
    ASSERT_TRUE(GameInput::keyBindings().empty());
    play->setActions(log.actions);
    play->runTo(ARRIVED_MS + 1800);
    const nlohmann::json difference = nlohmann::json::diff(played, worldState(play->dump()));
    EXPECT_TRUE(difference.empty()) << difference.dump() << "\n" << log.script();
    EXPECT_EQ(selected(), "girlKid");
    EXPECT_EQ(game().inputLog().script(), log.script());

    // Rewound to just after the X, the nerd is selected again.
    ASSERT_TRUE(game().rewindTo(nerdAt + 40));
    EXPECT_EQ(selected(), "nerdKid");
    EXPECT_EQ(hudClip("nerdKid")->currentFrame(), Hud::BUTTON_SELECTED);
}

}  // namespace
}  // namespace tw::test
