// The HUD's touch buttons keep their actions when the player rebinds keys: a button sends
// the key that drives its action alone, never one that now belongs to another action.
#include <ostream>
#include <string>

#include "PlayFixture.h"
#include "game/KeyBindings.h"
#include "platform/KeyCodes.h"
#include "platform/sdl/GamepadKeys.h"
#include "play/KeyMode.h"

namespace tw::test {
namespace {

// Plain key codes standing for the player's new choices in the cases below; 76 and 75 are the
// character codes of the capital letters.
constexpr std::uint32_t KEY_L = 76, KEY_K = 75;

// Starts from default bindings and applies the changes one after another in the order listed, so
// an action that is not listed keeps whatever the defaults and those binds leave it.
KeyBindings bound(std::initializer_list<std::pair<GameAction, KeyBindings::Keys>> changes) {
    KeyBindings bindings;
    for (const auto& [action, keys] : changes) {
        bindings.bind(action, keys, GameInput::altDirKeys());
    }
    return bindings;
}

// One row of the table: under these bindings, the button for this action must send this key code.
// The text only tells the rows apart in failure output.
struct SentCase {
    const char* what;
    KeyBindings bindings;
    GameAction action;
    std::uint32_t sent;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of SentCase;
// without it a failing case would be printed as raw bytes.
void PrintTo(const SentCase& c, std::ostream* out) {
    *out << c.what;
}

class TouchKeys : public ::testing::TestWithParam<SentCase> {
  protected:
    // GameInput is static state shared by the tests of this program, so each case clears it before
    // and after, and enables input before sending a key.
    void SetUp() override {
        GameInput::reset();
        GameInput::setEnabled(true);
    }
    void TearDown() override { GameInput::reset(); }
};

TEST_P(TouchKeys, AButtonSendsAKeyOfItsActionAlone) {
    const SentCase& c = GetParam();
    GameInput::setKeyBindings(c.bindings);
    // A mismatch here does not end the test: the steps below press the expected key, not the
    // returned one, so they check the bindings independently.
    EXPECT_EQ(GameInput::keyForAction(c.action), c.sent) << c.what;
    // Whatever it sends drives the action, and nothing else of the level's controls.
    GameInput::handleKeyDown(c.sent);
    // Runs over the whole action list, so a key that drives two actions fails. With space given to
    // the reset, PadKey::A must drive the action and leave the reset off.
    for (const auto& info : KeyBindings::actions()) {
        EXPECT_EQ(GameInput::actionKey(info.action), info.action == c.action)
            << c.what << ": " << info.id;
    }
}

// The rows show when the keyboard key is kept and when the pad key replaces it. Right bound to L
// alone has lost its arrow, so PadKey::RIGHT is sent; bound to L and 39 it still owns the arrow,
// so KeyCode::RIGHT is sent. The last row checks that moving one action leaves the key of another
// as it was.
INSTANTIATE_TEST_SUITE_P(
    Bindings, TouchKeys,
    ::testing::Values(
        SentCase{"the game's own keys", {}, GameAction::Right, KeyCode::RIGHT},
        SentCase{"the game's own keys", {}, GameAction::Action, KeyCode::SPACE},
        SentCase{"right moved to L", bound({{GameAction::Right, {KEY_L}}}), GameAction::Right,
                 PadKey::RIGHT},
        SentCase{"right keeps its arrow beside L", bound({{GameAction::Right, {KEY_L, 39}}}),
                 GameAction::Right, KeyCode::RIGHT},
        SentCase{"the right arrow also bound to the action",
                 bound({{GameAction::Action, {KeyCode::RIGHT}}}), GameAction::Right,
                 PadKey::RIGHT},
        SentCase{"the action moved to K", bound({{GameAction::Action, {KEY_K}}}),
                 GameAction::Action, PadKey::A},
        SentCase{"space given to the reset", bound({{GameAction::Reset, {KeyCode::SPACE}}}),
                 GameAction::Action, PadKey::A},
        SentCase{"up moved, left untouched", bound({{GameAction::Up, {KEY_K}}}),
                 GameAction::Left, KeyCode::LEFT}));

// A level played with touches on a touch device, after the player swapped keys around.
class TouchPlay : public PlayFixture {
  protected:
    // The bindings belong to GameInput and not to the play, so the defaults are put back by hand
    // once the play has been torn down.
    void TearDown() override {
        PlayFixture::TearDown();
        GameInput::setKeyBindings({});
    }
    // Touch support is switched on before the level starts, and the key mode must exist afterwards
    // because the helpers below find their buttons through it. A failed ASSERT returns from the
    // function it stands in, which is why this one returns void.
    void startTouch(const std::vector<TileRecord>& tiles) {
        play = std::make_unique<HeadlessPlay>(20);
        play->stage().setSupportsTouchEvents(true);
        ASSERT_TRUE(play->startBytes(levelBytes(tiles), HeadlessPlay::seasonedPlayer()))
            << play->error();
        ASSERT_NE(hud().keyMode(), nullptr);
    }
    // The middle of a button in stage coordinates, the ones touchBegin takes. The name must be
    // that of a child of the key mode, as the result is used without a check.
    Point centreOf(const std::string& name) {
        const Rect box = hud().keyMode()->getChildByName(name)->stageBounds();
        return {box.x + box.width / 2, box.y + box.height / 2};
    }
    // Holds one finger on the button for the given play time. Begin and end carry the same touch
    // id and point, and one more frame runs after the release before the caller looks at the
    // outcome.
    void touchFor(const std::string& name, std::uint64_t ms) {
        const Point p = centreOf(name);
        play->stage().touchBegin(1, p.x, p.y);
        play->runTo(play->timeMs() + ms);
        play->stage().touchEnd(1, p.x, p.y);
        play->frame();
    }
};

// The new bindings pass the old keys on to other actions: the right arrow goes to the action and
// space to moving left. A button still sending its old key would therefore be seen doing the wrong
// thing, a bark or a step to the left.
TEST_F(TouchPlay, ButtonsDoTheirActionsAfterTheKeysAreRebound) {
    startTouch({{"dog", 2, 2, "start"}, {"collectible", 15, 12}});
    // The right arrow now performs the action; moving right and the action have new keys.
    // (The headless play starts from the game's own keys.)
    GameInput::setKeyBindings(bound({{GameAction::Right, {KEY_L}},
                                     {GameAction::Action, {KeyCode::RIGHT}},
                                     {GameAction::Left, {KeyCode::SPACE}}}));
    play->runTo(ARRIVED_MS);
    const double startX = character("dog")->x();
    touchFor("RightBtn", 400);
    EXPECT_GT(character("dog")->x(), startX) << "the right button walks right";
    EXPECT_EQ(timesPlayed("DogBarkSnd"), 0) << "and does not bark, as the right arrow would";
    // Lets the walk come to rest before the position is read, or what is left of it would spoil
    // the exact comparison further down.
    play->runTo(play->timeMs() + 600);
    const double walkedX = character("dog")->x();
    touchFor("SpaceBtn", 60);
    EXPECT_EQ(timesPlayed("DogBarkSnd"), 1) << "the action button barks";
    // Time enough for a step to the left to show, had the action button caused one.
    play->runTo(play->timeMs() + 600);
    EXPECT_EQ(character("dog")->x(), walkedX) << "and does not walk left, as space would";
    // The log keeps the game's own keys, as for a keyboard.
    const std::string log = game().inputLog().script();
    EXPECT_NE(log.find("down right"), std::string::npos) << log;
    EXPECT_NE(log.find("press space"), std::string::npos) << log;
}

TEST_F(TouchPlay, WithTheGamesOwnKeysAButtonStillSendsItsKey) {
    startTouch({{"dog", 2, 2, "start"}, {"collectible", 15, 12}});
    std::vector<std::uint32_t> downs;
    play->stage().on<KeyboardEvent>(KeyboardEvent::KEY_DOWN,
                                    [&downs](KeyboardEvent& e) { downs.push_back(e.keyCode); });
    play->runTo(ARRIVED_MS);
    touchFor("RightBtn", 100);
    touchFor("SpaceBtn", 40);
    // Comparing the whole list also proves that holding a button sends one key-down and not a
    // series.
    EXPECT_EQ(downs, (std::vector<std::uint32_t>{KeyCode::RIGHT, KeyCode::SPACE}));
}

}  // namespace
}  // namespace tw::test
