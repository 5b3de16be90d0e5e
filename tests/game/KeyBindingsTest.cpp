/*
 * Checks the table that ties game actions to keys, first by itself and then through GameInput. A
 * set of bindings records just the actions that differ from the defaults; the direction defaults
 * depend on the layout's four letter keys, which is why most calls are passed them. Sets are
 * turned into JSON and read back from a store, with unusable values dropped. In the second half,
 * bindings are installed with setKeyBindings, keys and controller buttons are pressed, and the
 * queries must answer for the action rather than for the key's own code.
 */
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
// The codes of W, A, S and D, in the order up, left, down, right. The order matters, since a
// default is picked by position.
constexpr KeyBindings::DirKeys QWERTY_KEYS = {87, 65, 83, 68};
const std::uint32_t KEY_T = KeyCode::letter('T');

// Directions have the arrow first and the layout's letter second. The slot order is part of the
// check, because setKey addresses a key by its slot.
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
        {GameAction::Pause, {KeyCode::letter('P'), KeyCode::ESCAPE}},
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
    // No two actions share a key by default, so a fresh set has nothing to warn about.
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
    // Binding exactly the default keys removes the entry instead of storing a copy, so the set
    // counts as empty again and later follows the layout.
    bindings.bind(GameAction::Up, {KeyCode::UP, KeyCode::letter('W')}, QWERTY_KEYS);
    EXPECT_FALSE(bindings.isChanged(GameAction::Up));
    EXPECT_TRUE(bindings.empty());
}

// An action does not clash with itself: R is reported when asked for the action key but not when
// asked for reset, which owns it. The layout's letters count as well, so D clashes with moving
// right.
TEST(KeyBindingsTest, ClashesNameEveryOtherActionOnTheKey) {
    KeyBindings bindings;
    EXPECT_EQ(bindings.clashes(GameAction::Action, KeyCode::letter('R'), QWERTY_KEYS),
              std::vector<GameAction>{GameAction::Reset});
    EXPECT_EQ(bindings.clashes(GameAction::Reset, KeyCode::letter('R'), QWERTY_KEYS),
              std::vector<GameAction>{});
    EXPECT_EQ(bindings.clashes(GameAction::Reset, KeyCode::letter('D'), QWERTY_KEYS),
              std::vector<GameAction>{GameAction::Right});
    // Replaces P by R, which the reset holds too, so R is the one key with two owners.
    bindings.setKey(GameAction::Pause, 0, KeyCode::letter('R'), QWERTY_KEYS);
    EXPECT_EQ(bindings.clashingKeys(QWERTY_KEYS), Keys{KeyCode::letter('R')});
}

// Only the reset was changed, so its key is the only one written; 84 is the code of T. Saving
// flushes once, and loading must give an equal set, layout included.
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

TEST(KeyBindingsTest, TheOneStepPerTapChoiceIsKeptOnlyWhenOnAndReadBack) {
    KeyBindings bindings;
    bindings.oneStepPerTap = true;
    // The choice counts as a change even though no key was rebound.
    EXPECT_FALSE(bindings.empty());
    MemoryStore store(KeyBindings::STORE_NAME);
    ASSERT_TRUE(bindings.save(store));
    // The keys object is written even when it is empty, while a choice that is off and an unset
    // layout are left out.
    EXPECT_EQ(store.values(), nlohmann::json::parse(R"({"oneStepPerTap":true,"keys":{}})"));
    EXPECT_EQ(KeyBindings::load(store), bindings);
    // Turned off again, the store forgets it.
    bindings.oneStepPerTap = false;
    ASSERT_TRUE(bindings.save(store));
    EXPECT_EQ(store.values(), nlohmann::json::parse(R"({"keys":{}})"));
    EXPECT_FALSE(KeyBindings::load(store).oneStepPerTap);
    // Only a true or false counts.
    EXPECT_FALSE(
        KeyBindings::fromJson(nlohmann::json::parse(R"({"oneStepPerTap":1})")).oneStepPerTap);
}

// A bad value costs only itself, not the whole set. For the reset, the text, 0 and 300 are not
// usable codes, the second 84 is a repeat and 86 comes after both slots are full, leaving 84 and
// 85. The unknown action "jump" is ignored, and a pause that is not a list keeps its default.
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
    // A top level that is not an object gives an empty set instead of an error.
    EXPECT_TRUE(KeyBindings::fromJson(nlohmann::json::array()).empty());
}

// The previous and next character take X and Z unless the layout walks with one of them.
TEST(KeyBindingsTest, CharacterStepDefaultsNeverClashWithTheLayoutsKeys) {
    const std::uint32_t W = KeyCode::letter('W'), X = KeyCode::letter('X'),
                        Z = KeyCode::letter('Z');
    struct Case {
        const char* what;
        KeyBindings::DirKeys alt;
        Keys previous, next;
    };
    // The next character tries Z and then W: qwerty leaves Z free, while azerty walks with Z and
    // so gets W. When the layout takes X, Z and W, both steps go without a key rather than share
    // one.
    const Case cases[] = {
        {"qwerty", GameInput::WASD, {X}, {Z}},
        {"azerty", GameInput::ZQSD, {X}, {W}},
        {"no letter keys", GameInput::NONE, {X}, {Z}},
        {"letters that take X, Z and W", {Z, X, W, KeyCode::letter('C')}, {}, {}},
    };
    KeyBindings bindings;
    for (const Case& c : cases) {
        EXPECT_EQ(bindings.keys(GameAction::PreviousCharacter, c.alt), c.previous) << c.what;
        EXPECT_EQ(bindings.keys(GameAction::NextCharacter, c.alt), c.next) << c.what;
        EXPECT_TRUE(bindings.clashingKeys(c.alt).empty()) << c.what;
    }
    EXPECT_EQ(KeyBindings::padKeys(GameAction::PreviousCharacter), Keys{PadKey::LEFT_SHOULDER});
    EXPECT_EQ(KeyBindings::padKeys(GameAction::NextCharacter), Keys{PadKey::RIGHT_SHOULDER});
    // Neither is a key the level play asks for by its code.
    EXPECT_FALSE(KeyBindings::actionOfDefaultKey(X));
    // So a query by the code of X or Z is about that key itself and is not redirected to an
    // action.
    EXPECT_FALSE(KeyBindings::actionOfDefaultKey(Z));
}

TEST(KeyBindingsTest, EveryActionHasItsOwnIdAndLabel) {
    const auto& all = KeyBindings::actions();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Compares addresses: info must return the table's own entry for the action, which also
        // fails if two entries share an action.
        EXPECT_EQ(&KeyBindings::info(all[i].action), &all[i]) << all[i].id;
        EXPECT_EQ(KeyBindings::actionById(all[i].id), all[i].action) << all[i].id;
        // Starting at i + 1 compares each pair once and never an entry with itself.
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_STRNE(all[i].id, all[j].id);
            EXPECT_STRNE(all[i].label, all[j].label);
        }
    }
    EXPECT_EQ(KeyBindings::actionById("previousCharacter"), GameAction::PreviousCharacter);
    EXPECT_EQ(KeyBindings::actionById("nextCharacter"), GameAction::NextCharacter);
}

// A set stored before the character steps existed reads as it did, and the steps keep the
// game's own keys; writing it back adds nothing for them.
TEST(KeyBindingsTest, AnOlderStoredSetGivesTheCharacterStepsTheirDefaults) {
    const auto older = nlohmann::json::parse(
        R"({"layout": "azerty", "keys": {"reset": [84], "girlKid": [71], "up": [73, 38]}})");
    MemoryStore store(KeyBindings::STORE_NAME);
    // The values are put in directly, not through save, so the store holds just what an older set
    // would.
    store.set("layout", older["layout"]);
    store.set("keys", older["keys"]);
    const KeyBindings read = KeyBindings::load(store);
    EXPECT_EQ(read.layout, "azerty");
    EXPECT_EQ(read.keys(GameAction::Reset, GameInput::ZQSD), Keys{KEY_T});
    EXPECT_EQ(read.keys(GameAction::GirlKid, GameInput::ZQSD), Keys{KeyCode::letter('G')});
    EXPECT_EQ(read.keys(GameAction::Up, GameInput::ZQSD), (Keys{73, KeyCode::UP}));
    for (GameAction step : {GameAction::PreviousCharacter, GameAction::NextCharacter}) {
        EXPECT_FALSE(read.isChanged(step));
        EXPECT_EQ(read.keys(step, GameInput::ZQSD),
                  KeyBindings::defaultKeys(step, GameInput::ZQSD));
        EXPECT_FALSE(read.keys(step, GameInput::ZQSD).empty());
    }
    // The player's up no longer takes Z, but the default follows the layout, never the
    // other bindings: still W.
    EXPECT_EQ(read.keys(GameAction::NextCharacter, GameInput::ZQSD), Keys{KeyCode::letter('W')});
    EXPECT_TRUE(read.clashingKeys(GameInput::ZQSD).empty());
    ASSERT_TRUE(read.save(store));
    // Equal to the older data as a whole: neither step was changed, so saving adds no entry for
    // them.
    EXPECT_EQ(store.values(), older);
}

TEST(KeyBindingsTest, AReboundNextCharacterIsStoredAndClashesAreNamed) {
    KeyBindings bindings;
    // Slot 0 held the default Z, which K replaces; it is stored as 75, the code of K.
    bindings.setKey(GameAction::NextCharacter, 0, KeyCode::letter('K'), QWERTY_KEYS);
    EXPECT_TRUE(bindings.isChanged(GameAction::NextCharacter));
    EXPECT_FALSE(bindings.isChanged(GameAction::PreviousCharacter));
    EXPECT_EQ(bindings.toJson(), nlohmann::json::parse(R"({"keys":{"nextCharacter":[75]}})"));
    EXPECT_EQ(KeyBindings::fromJson(bindings.toJson()), bindings);
    // Z is free again; R would drive both the reset and the next character.
    EXPECT_TRUE(bindings.clashes(GameAction::Reset, KeyCode::letter('Z'), QWERTY_KEYS).empty());
    // The action has one key so far, so slot 1 adds a second: K and R now both step to the next
    // character.
    bindings.setKey(GameAction::NextCharacter, 1, KeyCode::letter('R'), QWERTY_KEYS);
    EXPECT_EQ(bindings.clashes(GameAction::NextCharacter, KeyCode::letter('R'), QWERTY_KEYS),
              std::vector<GameAction>{GameAction::Reset});
    // The same clash seen from the other side; asking about either action names the other one.
    EXPECT_EQ(bindings.clashes(GameAction::Reset, KeyCode::letter('R'), QWERTY_KEYS),
              std::vector<GameAction>{GameAction::NextCharacter});
    EXPECT_EQ(bindings.clashingKeys(QWERTY_KEYS), Keys{KeyCode::letter('R')});
    // And X given to the action clashes with the previous character's own key.
    bindings.setKey(GameAction::Action, 1, KeyCode::letter('X'), QWERTY_KEYS);
    EXPECT_EQ(bindings.clashes(GameAction::Action, KeyCode::letter('X'), QWERTY_KEYS),
              std::vector<GameAction>{GameAction::PreviousCharacter});
}

TEST(KeyBindingsTest, KeyNames) {
    EXPECT_EQ(KeyBindings::keyName(KeyCode::LEFT), "Left arrow");
    EXPECT_EQ(KeyBindings::keyName(KeyCode::SPACE), "Space");
    EXPECT_EQ(KeyBindings::keyName(KeyCode::letter('Q')), "Q");
    EXPECT_EQ(KeyBindings::keyName(KeyCode::digit(3)), "3");
    // The function keys have consecutive codes, so four past F1 is F5. Code 0 means no key and has
    // a name of its own, for showing an empty slot.
    EXPECT_EQ(KeyBindings::keyName(KeyCode::F1 + 4), "F5");
    EXPECT_EQ(KeyBindings::keyName(0), "(none)");
}

// GameInput's queries follow the bindings.
class BoundInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameInput::reset();
        // There is no stage, so the press and release helpers are the only source of input in
        // these tests.
        GameInput::init(static_cast<InputStage*>(nullptr));
    }
    void TearDown() override { GameInput::reset(); }
    static void press(std::uint32_t code) { GameInput::handleKeyDown(code); }
    static void release(std::uint32_t code) { GameInput::handleKeyUp(code); }
};

// Game code asks for the reset by the code of R, and GameInput takes that as a question about the
// action. Once the reset is on T, pressing R must not answer it and pressing T must, for the
// "once" query and the held query alike.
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

// The lookup goes from the asked code to its action and from there to the bound keys, and stops
// there. With the two keys swapped, pressing R answers the question for P; following the bindings
// a second time would lead back to R.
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
    // bind replaces the whole list, so the right arrow and D both stop moving right.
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

    // The digit 3 is the default key of GirlKid, so asking for its code now answers for G, while
    // the pressed digit itself does nothing.
    press(KeyCode::digit(3));
    EXPECT_FALSE(GameInput::isKeyDownOnce(GameInput::toKeyCode("3")));
    press(KeyCode::letter('G'));
    EXPECT_TRUE(GameInput::isKeyDownOnce(GameInput::toKeyCode("3")));
    // Keys that no action owns answer as before.
    press(KeyCode::DELETE_KEY);
    EXPECT_TRUE(GameInput::isKeyDownOnce(KeyCode::DELETE_KEY));
}

// The counterpart to the rebinding tests: with no changes, a query by a key's code must behave as
// if there were no bindings, reporting once and going false on release.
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
    // An empty set still follows the layout, so Z moves up as soon as it becomes azerty.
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
        // Opened in a block of its own so that this store is written and closed before GameInput
        // opens the same one.
        OpenStoreResult opened = openLocalStore(KeyBindings::STORE_NAME);
        ASSERT_TRUE(opened.store) << opened.error;
        opened.store->set("layout", "azerty");
        // 27 is Escape, so the pause loses its default P and keeps one key.
        opened.store->set("keys", nlohmann::json::parse(R"({"pause": [27]})"));
        ASSERT_TRUE(opened.store->flush().ok());
    }
    EXPECT_TRUE(GameInput::loadKeyBindings());
    EXPECT_EQ(GameInput::keyboardLayout(), "azerty");
    press(KeyCode::ESCAPE);
    // P was not pressed: asking by its code is answered by Escape, the stored key.
    EXPECT_TRUE(GameInput::isKeyDownOnce(GameInput::toKeyCode("p")));

    // Saving writes what is in use, and a fresh start reads it back.
    KeyBindings changed = GameInput::keyBindings();
    // The direction keys are those of azerty by now, since loading set the layout too.
    changed.setKey(GameAction::Rewind, 0, KeyCode::letter('U'), GameInput::altDirKeys());
    GameInput::setKeyBindings(changed);
    ASSERT_TRUE(GameInput::saveKeyBindings());
    // Clears the bindings in memory, so the U found below can only have come from the store.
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
        // Plain function pointers, so the lambdas in the table must not capture anything.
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
    // Moves the keyboard's action to Enter; the A button must still answer spaceKeyOnce in the
    // loop.
    bindings.bind(GameAction::Action, {KeyCode::ENTER}, GameInput::altDirKeys());
    GameInput::setKeyBindings(bindings);
    // A case must be false before the press, true after it and false after the release. Checking
    // before the press also shows that the earlier cases left nothing behind.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.query()) << c.button;
        press(c.button);
        EXPECT_TRUE(c.query()) << c.button;
        release(c.button);
        EXPECT_FALSE(c.query()) << c.button;
    }
}

// A controller may arrive both as a key and as a button. The first answer uses up both reports, so
// one press cannot act twice, unlike an arrow and its letter key, where the letter keeps its own
// report.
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

// An empty answer means no change. The right shoulder steps forward and the left one back,
// wrapping at both ends: back from dog, index 0, is nerdKid at index 2, and forward from nerdKid
// is dog.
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
    // With a single character a step would lead back to itself, so the answer is empty even for a
    // fresh press.
    EXPECT_EQ(GameInput::cycledCharacter({"dog"}, "dog"), "");
}

// The previous and next character answer to their keys in either layout, and to the
// shoulder buttons, through the same question.
TEST_F(BoundInputTest, TheCharacterStepsAnswerToTheirKeysAndButtons) {
    const std::vector<std::string> selectable = {"dog", "girlKid", "nerdKid"};
    struct Case {
        const char* layout;
        std::uint32_t code;
        std::string chosen;  // from the dog
    };
    const Case cases[] = {
        {"qwerty", KeyCode::letter('X'), "nerdKid"},
        {"qwerty", KeyCode::letter('Z'), "girlKid"},
        {"qwerty", PadKey::LEFT_SHOULDER, "nerdKid"},
        {"qwerty", PadKey::RIGHT_SHOULDER, "girlKid"},
        {"qwerty", KeyCode::letter('W'), ""},
        {"azerty", KeyCode::letter('X'), "nerdKid"},
        {"azerty", KeyCode::letter('W'), "girlKid"},
        {"azerty", KeyCode::letter('Z'), ""},  // azerty's up
        {"azerty", PadKey::RIGHT_SHOULDER, "girlKid"},
    };
    for (const Case& c : cases) {
        GameInput::setKeyboardLayout(c.layout);
        // Drops key state and pending reports from the previous case, so the answer can come only
        // from the key pressed next.
        GameInput::clearInput();
        press(c.code);
        EXPECT_EQ(GameInput::cycledCharacter(selectable, "dog"), c.chosen)
            << c.layout << " " << c.code;
        // One press, one step.
        EXPECT_EQ(GameInput::cycledCharacter(selectable, "dog"), "") << c.layout << " " << c.code;
        release(c.code);
    }
}

// With nothing bound, X and Z drive the character steps alone, and every key of before
// keeps its meaning.
TEST_F(BoundInputTest, TheStepKeysDriveNothingElse) {
    struct Case {
        const char* layout;
        std::uint32_t code;
        GameAction action;
    };
    const Case cases[] = {
        {"qwerty", KeyCode::letter('X'), GameAction::PreviousCharacter},
        {"qwerty", KeyCode::letter('Z'), GameAction::NextCharacter},
        {"qwerty", KeyCode::letter('W'), GameAction::Up},
        {"azerty", KeyCode::letter('X'), GameAction::PreviousCharacter},
        {"azerty", KeyCode::letter('W'), GameAction::NextCharacter},
        {"azerty", KeyCode::letter('Z'), GameAction::Up},
        {"qwerty", KeyCode::digit(3), GameAction::GirlKid},
        {"qwerty", KeyCode::letter('R'), GameAction::Reset},
        {"qwerty", KeyCode::SPACE, GameAction::Action},
    };
    for (const Case& c : cases) {
        GameInput::setKeyboardLayout(c.layout);
        GameInput::clearInput();
        press(c.code);
        // Goes through every action, not just the expected one, so a key that also drives a second
        // action fails the test.
        for (const auto& info : KeyBindings::actions()) {
            EXPECT_EQ(GameInput::actionKey(info.action), info.action == c.action)
                << c.layout << " " << KeyBindings::keyName(c.code) << ": " << info.id;
        }
        release(c.code);
    }
}

// Rebinding replaces the keyboard key alone: Z goes dead and K steps, while the shoulder button
// keeps stepping forward and X keeps stepping back.
TEST_F(BoundInputTest, AReboundNextCharacterStepsWithItsNewKeyOnly) {
    const std::vector<std::string> selectable = {"dog", "girlKid", "nerdKid"};
    KeyBindings bindings;
    bindings.bind(GameAction::NextCharacter, {KeyCode::letter('K')}, GameInput::altDirKeys());
    GameInput::setKeyBindings(bindings);
    press(KeyCode::letter('Z'));
    EXPECT_EQ(GameInput::cycledCharacter(selectable, "dog"), "");
    press(KeyCode::letter('K'));
    EXPECT_EQ(GameInput::cycledCharacter(selectable, "dog"), "girlKid");
    // The shoulder button and the previous character's key are left as they were.
    press(PadKey::RIGHT_SHOULDER);
    EXPECT_EQ(GameInput::cycledCharacter(selectable, "girlKid"), "nerdKid");
    // The shoulder button is still held here, but its press was used up by the call before, so
    // only X counts and nerdKid steps back to girlKid.
    press(KeyCode::letter('X'));
    EXPECT_EQ(GameInput::cycledCharacter(selectable, "nerdKid"), "girlKid");
    // The HUD's Z button sends a key that still steps forward: the shoulder's.
    EXPECT_EQ(GameInput::keyForAction(GameAction::NextCharacter), PadKey::RIGHT_SHOULDER);
    // This action was not rebound, so its default keyboard key is returned and no button is needed
    // in its place.
    EXPECT_EQ(GameInput::keyForAction(GameAction::PreviousCharacter), KeyCode::letter('X'));
}

}  // namespace
}  // namespace tw
