#include "game/KeyBindings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "game/GameInput.h"
#include "platform/KeyCodes.h"
#include "platform/sdl/GamepadKeys.h"
#include "platform/store/MemoryStore.h"

namespace tw {
namespace {

using Keys = KeyBindings::Keys;
constexpr KeyBindings::DirKeys QWERTY_KEYS = {87, 65, 83, 68};
const std::uint32_t KEY_T = KeyCode::letter('T');

TEST(KeyBindingsTest, DefaultsAreTheGamesOwnKeys) {
    struct Case {
        GameAction action;
        Keys keys;
    };
    const Case cases[] = {
        {GameAction::Up, {KeyCode::UP, KeyCode::letter('W')}},
        {GameAction::Left, {KeyCode::LEFT, KeyCode::letter('A')}},
        {GameAction::Down, {KeyCode::DOWN, KeyCode::letter('S')}},
        {GameAction::Right, {KeyCode::RIGHT, KeyCode::letter('D')}},
        {GameAction::Action, {KeyCode::SPACE}},
        {GameAction::Reset, {KeyCode::letter('R')}},
        {GameAction::Pause, {KeyCode::letter('P')}},
        {GameAction::Dog, {KeyCode::digit(1)}},
        {GameAction::NerdKid, {KeyCode::digit(5)}},
        {GameAction::Rewind, {KeyCode::BACKSPACE}},
    };
    KeyBindings bindings;
    for (const Case& c : cases) {
        EXPECT_EQ(bindings.keys(c.action, QWERTY_KEYS), c.keys) << KeyBindings::info(c.action).id;
        EXPECT_FALSE(bindings.isChanged(c.action));
    }
    EXPECT_TRUE(bindings.empty());
    EXPECT_TRUE(bindings.clashingKeys(QWERTY_KEYS).empty());
}

TEST(KeyBindingsTest, SetKeyReplacesOneSlotAndBindingTheDefaultsForgetsTheChange) {
    KeyBindings bindings;
    bindings.setKey(GameAction::Up, 1, KeyCode::letter('I'), QWERTY_KEYS);
    EXPECT_EQ(bindings.keys(GameAction::Up, QWERTY_KEYS),
              (Keys{KeyCode::UP, KeyCode::letter('I')}));
    EXPECT_TRUE(bindings.isChanged(GameAction::Up));
    // The key moves out of the slot it held rather than filling both.
    bindings.setKey(GameAction::Up, 0, KeyCode::letter('I'), QWERTY_KEYS);
    EXPECT_EQ(bindings.keys(GameAction::Up, QWERTY_KEYS), (Keys{KeyCode::letter('I')}));
    bindings.bind(GameAction::Up, {KeyCode::UP, KeyCode::letter('W')}, QWERTY_KEYS);
    EXPECT_FALSE(bindings.isChanged(GameAction::Up));
    EXPECT_TRUE(bindings.empty());
}

TEST(KeyBindingsTest, ClashesNameEveryOtherActionOnTheKey) {
    KeyBindings bindings;
    EXPECT_EQ(bindings.clashes(GameAction::Action, KeyCode::letter('R'), QWERTY_KEYS),
              std::vector<GameAction>{GameAction::Reset});
    EXPECT_EQ(bindings.clashes(GameAction::Reset, KeyCode::letter('R'), QWERTY_KEYS),
              std::vector<GameAction>{});
    EXPECT_EQ(bindings.clashes(GameAction::Reset, KeyCode::letter('D'), QWERTY_KEYS),
              std::vector<GameAction>{GameAction::Right});
    bindings.setKey(GameAction::Pause, 0, KeyCode::letter('R'), QWERTY_KEYS);
    EXPECT_EQ(bindings.clashingKeys(QWERTY_KEYS), Keys{KeyCode::letter('R')});
}

TEST(KeyBindingsTest, StoreKeepsOnlyTheChangesAndReadsThemBack) {
    KeyBindings bindings;
    bindings.setKey(GameAction::Reset, 0, KEY_T, QWERTY_KEYS);
    bindings.layout = "azerty";
    MemoryStore store(KeyBindings::STORE_NAME);
    ASSERT_TRUE(bindings.save(store));
    EXPECT_EQ(store.values(),
              nlohmann::json::parse(R"({"layout":"azerty","keys":{"reset":[84]}})"));
    EXPECT_EQ(store.flushCount(), 1);
    EXPECT_EQ(KeyBindings::load(store), bindings);
}

TEST(KeyBindingsTest, BadStoredValuesAreSkipped) {
    const auto value = nlohmann::json::parse(
        R"({"layout": 3, "keys": {"jump": [70], "reset": ["x", 0, 300, 84, 84, 85, 86],
            "pause": 7, "action": []}})");
    KeyBindings read = KeyBindings::fromJson(value);
    EXPECT_TRUE(read.layout.empty());
    EXPECT_EQ(read.keys(GameAction::Reset, QWERTY_KEYS), (Keys{84, 85}));
    EXPECT_FALSE(read.isChanged(GameAction::Pause));
    // A cleared action stays cleared.
    EXPECT_TRUE(read.isChanged(GameAction::Action));
    EXPECT_TRUE(read.keys(GameAction::Action, QWERTY_KEYS).empty());
    EXPECT_TRUE(KeyBindings::fromJson(nlohmann::json::array()).empty());
}

TEST(KeyBindingsTest, KeyNames) {
    EXPECT_EQ(KeyBindings::keyName(KeyCode::LEFT), "Left arrow");
    EXPECT_EQ(KeyBindings::keyName(KeyCode::SPACE), "Space");
    EXPECT_EQ(KeyBindings::keyName(KeyCode::letter('Q')), "Q");
    EXPECT_EQ(KeyBindings::keyName(KeyCode::digit(3)), "3");
    EXPECT_EQ(KeyBindings::keyName(KeyCode::F1 + 4), "F5");
    EXPECT_EQ(KeyBindings::keyName(0), "(none)");
}

// GameInput's queries follow the bindings.
class BoundInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameInput::reset();
        GameInput::init(static_cast<InputStage*>(nullptr));
    }
    void TearDown() override { GameInput::reset(); }
    static void press(std::uint32_t code) { GameInput::handleKeyDown(code); }
    static void release(std::uint32_t code) { GameInput::handleKeyUp(code); }
};

TEST_F(BoundInputTest, ResetFollowsItsBoundKeyAndTheOldKeyNoLongerResets) {
    KeyBindings bindings;
    bindings.setKey(GameAction::Reset, 0, KEY_T, GameInput::altDirKeys());
    GameInput::setKeyBindings(bindings);
    press(KeyCode::letter('R'));
    EXPECT_FALSE(GameInput::isKeyDownOnce(GameInput::toKeyCode("r")));
    press(KEY_T);
    EXPECT_TRUE(GameInput::isKeyDownOnce(GameInput::toKeyCode("r")));
    EXPECT_FALSE(GameInput::isKeyDownOnce(GameInput::toKeyCode("r")));
    EXPECT_TRUE(GameInput::isKeyDown(GameInput::toKeyCode("r")));
}

TEST_F(BoundInputTest, SwappedPauseAndResetKeys) {
    KeyBindings bindings;
    bindings.setKey(GameAction::Reset, 0, KeyCode::letter('P'), GameInput::altDirKeys());
    bindings.setKey(GameAction::Pause, 0, KeyCode::letter('R'), GameInput::altDirKeys());
    GameInput::setKeyBindings(bindings);
    press(KeyCode::letter('R'));
    EXPECT_FALSE(GameInput::isKeyDownOnce(GameInput::toKeyCode("r")));
    EXPECT_TRUE(GameInput::isKeyDownOnce(GameInput::toKeyCode("p")));
}

TEST_F(BoundInputTest, DirectionsActionAndCharactersFollowTheirBindings) {
    KeyBindings bindings;
    const auto alt = GameInput::altDirKeys();
    bindings.bind(GameAction::Right, {KeyCode::letter('L')}, alt);
    bindings.bind(GameAction::Action, {KeyCode::ENTER}, alt);
    bindings.bind(GameAction::GirlKid, {KeyCode::letter('G')}, alt);
    GameInput::setKeyBindings(bindings);

    press(KeyCode::RIGHT);
    EXPECT_FALSE(GameInput::rightKey());
    press(KeyCode::letter('L'));
    EXPECT_TRUE(GameInput::rightKey());
    EXPECT_TRUE(GameInput::rightKeyOnce());
    // Directions left alone keep the arrows and the layout's keys.
    press(KeyCode::letter('W'));
    EXPECT_TRUE(GameInput::upKey());

    press(KeyCode::SPACE);
    EXPECT_FALSE(GameInput::spaceKeyOnce());
    press(KeyCode::ENTER);
    EXPECT_TRUE(GameInput::spaceKeyOnce());

    press(KeyCode::digit(3));
    EXPECT_FALSE(GameInput::isKeyDownOnce(GameInput::toKeyCode("3")));
    press(KeyCode::letter('G'));
    EXPECT_TRUE(GameInput::isKeyDownOnce(GameInput::toKeyCode("3")));
    // Keys that no action owns answer as before.
    press(KeyCode::DELETE_KEY);
    EXPECT_TRUE(GameInput::isKeyDownOnce(KeyCode::DELETE_KEY));
}

TEST_F(BoundInputTest, WithoutBindingsTheQueriesAreTheKeysOwn) {
    ASSERT_TRUE(GameInput::keyBindings().empty());
    const std::uint32_t keys[] = {KeyCode::letter('R'), KeyCode::letter('P'), KeyCode::digit(1),
                                  KeyCode::digit(5)};
    for (std::uint32_t code : keys) {
        EXPECT_FALSE(GameInput::isKeyDownOnce(code));
        press(code);
        EXPECT_TRUE(GameInput::isKeyDown(code));
        EXPECT_TRUE(GameInput::isKeyDownOnce(code));
        EXPECT_FALSE(GameInput::isKeyDownOnce(code));
        release(code);
        EXPECT_FALSE(GameInput::isKeyDown(code));
    }
    press(KeyCode::SPACE);
    EXPECT_TRUE(GameInput::spaceKeyOnce());
    GameInput::setKeyboardLayout("azerty");
    press(KeyCode::letter('Z'));
    EXPECT_TRUE(GameInput::upKey());
}

TEST_F(BoundInputTest, StoredBindingsAreLoadedWithTheirLayout) {
    const auto root = std::filesystem::temp_directory_path() /
                      ("tw-keybindings-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    setLocalStoreRoot(root);
    {
        OpenStoreResult opened = openLocalStore(KeyBindings::STORE_NAME);
        ASSERT_TRUE(opened.store) << opened.error;
        opened.store->set("layout", "azerty");
        opened.store->set("keys", nlohmann::json::parse(R"({"pause": [27]})"));
        ASSERT_TRUE(opened.store->flush().ok());
    }
    EXPECT_TRUE(GameInput::loadKeyBindings());
    EXPECT_EQ(GameInput::keyboardLayout(), "azerty");
    press(KeyCode::ESCAPE);
    EXPECT_TRUE(GameInput::isKeyDownOnce(GameInput::toKeyCode("p")));

    // Saving writes what is in use, and a fresh start reads it back.
    KeyBindings changed = GameInput::keyBindings();
    changed.setKey(GameAction::Rewind, 0, KeyCode::letter('U'), GameInput::altDirKeys());
    GameInput::setKeyBindings(changed);
    ASSERT_TRUE(GameInput::saveKeyBindings());
    GameInput::reset();
    EXPECT_TRUE(GameInput::keyBindings().empty());
    EXPECT_TRUE(GameInput::loadKeyBindings());
    EXPECT_EQ(GameInput::keyBindings().keys(GameAction::Rewind, GameInput::altDirKeys()),
              Keys{KeyCode::letter('U')});
    setLocalStoreRoot(std::nullopt);
    std::filesystem::remove_all(root);
}

// The controller's buttons are keys of the same table and drive the same queries.
TEST_F(BoundInputTest, ControllerButtonsDriveTheActionsBesideTheKeys) {
    struct Case {
        std::uint32_t button;
        bool (*query)();
    };
    const Case cases[] = {
        {PadKey::UP, [] { return GameInput::upKey(); }},
        {PadKey::LEFT, [] { return GameInput::leftKey(); }},
        {PadKey::DOWN, [] { return GameInput::downKey(); }},
        {PadKey::RIGHT, [] { return GameInput::rightKey(); }},
        {PadKey::A, [] { return GameInput::spaceKeyOnce(); }},
        {PadKey::B, [] { return GameInput::isKeyDownOnce(GameInput::toKeyCode("p")); }},
        {PadKey::START, [] { return GameInput::isKeyDownOnce(GameInput::toKeyCode("p")); }},
        {PadKey::BACK, [] { return GameInput::isKeyDownOnce(GameInput::toKeyCode("r")); }},
        {PadKey::Y, [] { return GameInput::rewindKeyOnce(); }},
    };
    // Rebinding the keyboard leaves the buttons as they are.
    KeyBindings bindings;
    bindings.bind(GameAction::Action, {KeyCode::ENTER}, GameInput::altDirKeys());
    GameInput::setKeyBindings(bindings);
    for (const Case& c : cases) {
        EXPECT_FALSE(c.query()) << c.button;
        press(c.button);
        EXPECT_TRUE(c.query()) << c.button;
        release(c.button);
        EXPECT_FALSE(c.query()) << c.button;
    }
}

TEST_F(BoundInputTest, AButtonPressThatAlsoSendsSpaceActsOnce) {
    press(KeyCode::SPACE);
    press(PadKey::A);
    EXPECT_TRUE(GameInput::spaceKeyOnce());
    EXPECT_FALSE(GameInput::spaceKeyOnce());
    press(KeyCode::UP);
    press(PadKey::UP);
    EXPECT_TRUE(GameInput::upKeyOnce());
    EXPECT_FALSE(GameInput::upKeyOnce());
}

TEST_F(BoundInputTest, ShoulderButtonsCycleThroughTheSelectableCharacters) {
    const std::vector<std::string> selectable = {"dog", "girlKid", "nerdKid"};
    EXPECT_EQ(GameInput::cycledCharacter(selectable, "dog"), "");
    press(PadKey::RIGHT_SHOULDER);
    EXPECT_EQ(GameInput::cycledCharacter(selectable, "dog"), "girlKid");
    EXPECT_EQ(GameInput::cycledCharacter(selectable, "girlKid"), "");  // held, not pressed
    release(PadKey::RIGHT_SHOULDER);
    press(PadKey::LEFT_SHOULDER);
    EXPECT_EQ(GameInput::cycledCharacter(selectable, "dog"), "nerdKid");  // wraps round
    release(PadKey::LEFT_SHOULDER);
    press(PadKey::RIGHT_SHOULDER);
    EXPECT_EQ(GameInput::cycledCharacter(selectable, "nerdKid"), "dog");
    release(PadKey::RIGHT_SHOULDER);
    press(PadKey::RIGHT_SHOULDER);
    EXPECT_EQ(GameInput::cycledCharacter({"dog"}, "dog"), "");
}

}  // namespace
}  // namespace tw
