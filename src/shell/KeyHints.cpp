/*
 * Shows a strip of key hints over the first levels and dims each hint once its control has been
 * used. Every frame update() asks the shell for its game: follow() resets the state when the play
 * changes, observe() turns held keys and game state into learned hints, build() remakes the strip
 * when its words change, and fade() moves the opacities. What was learned is kept by level index
 * in the overlay and outlives a single play. The on/off choice, its store and the gamepad probe
 * are shared by the whole process.
 */
#include "shell/KeyHints.h"

#include <algorithm>
#include <array>
#include <utility>

#include "game/GameInput.h"
#include "game/KeyBindings.h"
#include "platform/KeyCodes.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/sdl/Gamepad.h"
#include "platform/store/LocalStore.h"
#include "platform/store/MemoryStore.h"
#include "play/Game.h"
#include "play/Hud.h"
#include "shell/Main.h"
#include "ui/DBManager.h"
#include "world/Character.h"
#include "world/CharacterRoster.h"
#include "world/GameKernel.h"
#include "world/Grid.h"
#include "world/PlayField.h"
#include "world/WorldSound.h"

namespace tw {

namespace {

constexpr double CELL = PlayField::CELL_PIXELS;
constexpr double PAD_X = 12;
constexpr double KEY_GAP = 5;
constexpr double ITEM_GAP = 10;
constexpr double FONT_SIZE = 13;
// The captions' navy strip, a little lighter on the eye; the key names in the warm yellow
// of the HUD's stars, what they do in white.
constexpr std::uint32_t STRIP_FILL = 0x16204F;
constexpr double STRIP_FILL_ALPHA = 0.72;
constexpr std::uint32_t STRIP_LINE = 0x7F9CFF;
constexpr std::uint32_t KEY_COLOR = 0xFFD98A;
constexpr std::uint32_t DOES_COLOR = 0xFFFFFF;
constexpr std::uint32_t QUIET_COLOR = 0x9FB2E8;

// A null store means none could be opened or none was given; show then works from memory alone.
struct Settings {
    std::unique_ptr<LocalStore> store;
    bool opened = false;
    bool show = true;
    std::function<bool()> probe;
};

Settings& settings() {
    static Settings s;
    return s;
}

void readShow(Settings& s) {
    // Reset first, so that a choice read from an earlier store does not carry over. A missing or
    // non-boolean value leaves the hints on.
    s.show = true;
    if (!s.store) return;
    if (const nlohmann::json* value = s.store->get(KeyHints::SHOW_KEY);
        value && value->is_boolean())
        s.show = value->get<bool>();
}

Settings& opened() {
    Settings& s = settings();
    if (!s.opened) {
        // Set before the attempt, so a store that fails to open is not tried again on later calls.
        s.opened = true;
        OpenStoreResult result = openLocalStore(KeyHints::STORE_NAME);
        // Without a store the choice lasts for this run only.
        s.store = std::move(result.store);
        readShow(s);
    }
    return s;
}

// The action that selects a character: the character actions follow the roster's order.
GameAction selectAction(const CharacterEntry& entry) {
    // With numberKey '3' this is Dog + 2, the third character action. It holds only while the
    // actions stay consecutive and in number key order; reordering either side makes the hints
    // name the wrong keys.
    return static_cast<GameAction>(static_cast<int>(GameAction::Dog) + (entry.numberKey - '1'));
}

KeyBindings::Keys keysOf(GameAction action) {
    // The bindings are looked up on each call, so a rebound key reaches the strip at the next
    // comparison of labels in update().
    return GameInput::keyBindings().keys(action, GameInput::altDirKeys());
}

std::optional<std::string> firstKeyName(GameAction action) {
    const KeyBindings::Keys keys = keysOf(action);
    // No key gives no name, and label() then leaves the hint out rather than showing a blank.
    if (keys.empty()) return std::nullopt;
    return KeyBindings::keyName(keys.front());
}

// A direction key as short as it reads: the arrows as arrows.
std::string shortDirName(std::uint32_t code) {
    switch (code) {
        case KeyCode::UP:
            return "\u2191";
        case KeyCode::LEFT:
            return "\u2190";
        case KeyCode::DOWN:
            return "\u2193";
        case KeyCode::RIGHT:
            return "\u2192";
        default:
            return KeyBindings::keyName(code);
    }
}

// One set of four direction keys (up, left, down, right): "Arrows", "WASD", or the four
// names apart when they are not all letters.
std::string dirSetName(const std::array<std::uint32_t, 4>& codes) {
    // The comparison depends on the order up, left, down, right, which moveKeys() fills in.
    if (codes ==
        std::array<std::uint32_t, 4>{KeyCode::UP, KeyCode::LEFT, KeyCode::DOWN, KeyCode::RIGHT})
        return "Arrows";
    std::string joined;
    bool letters = true;
    for (std::uint32_t code : codes) {
        const std::string name = KeyBindings::keyName(code);
        // Size counts bytes, so only one-byte names pass. W, A, S and D join to "WASD"; a single
        // longer name is enough to put spaces between all four and to turn arrow keys into arrow
        // signs.
        letters = letters && name.size() == 1;
    }
    for (std::uint32_t code : codes) {
        if (!letters && !joined.empty()) joined += ' ';
        joined += letters ? KeyBindings::keyName(code) : shortDirName(code);
    }
    return joined;
}

// Groups the bindings by slot: the first keys of the four directions form one set, the second keys
// another. If Up has two keys and the others one, slot 1 is incomplete and is skipped, so only the
// first set is named. Two complete sets read like "Arrows or WASD".
std::optional<std::string> moveKeys() {
    const std::array<GameAction, 4> dirs = {GameAction::Up, GameAction::Left, GameAction::Down,
                                            GameAction::Right};
    std::array<KeyBindings::Keys, 4> keys;
    for (std::size_t i = 0; i < dirs.size(); ++i) keys[i] = keysOf(dirs[i]);
    std::string out;
    for (std::size_t slot = 0; slot < KeyBindings::MAX_KEYS; ++slot) {
        std::array<std::uint32_t, 4> set{};
        bool whole = true;
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            if (slot >= keys[i].size()) {
                whole = false;
                break;
            }
            set[i] = keys[i][slot];
        }
        if (!whole) continue;
        if (!out.empty()) out += " or ";
        out += dirSetName(set);
    }
    if (out.empty()) return std::nullopt;
    return out;
}

// An empty list of class names means no filter, so the whole roster counts. Characters whose
// action has no key add nothing. Names 1, 2, 3 with Q and E as the stepping keys give "1-3, Q E or
// click"; names 1 and 2 alone give "1 2 or click".
std::optional<std::string> chooseKeys(const std::vector<std::string>& classnames) {
    std::vector<std::string> names;
    for (const CharacterEntry& entry : CHARACTER_ROSTER) {
        const bool inLevel = classnames.empty() || std::find(classnames.begin(), classnames.end(),
                                                             entry.classname) != classnames.end();
        if (!inLevel) continue;
        if (auto name = firstKeyName(selectAction(entry))) names.push_back(*name);
    }
    if (names.empty()) return "Click";
    // Three or more digits in a row read as a range.
    bool run = names.size() >= 3;
    for (std::size_t i = 0; run && i < names.size(); ++i) {
        // Each name must be one digit and exactly i above the first: "1", "2", "4" fails at i = 2,
        // where '3' is needed, and is listed with spaces. The size test comes first so that an
        // empty name is not indexed.
        run = names[i].size() == 1 && names[i][0] == names[0][0] + static_cast<char>(i) &&
              names[i][0] >= '0' && names[i][0] <= '9';
    }
    std::string keys;
    if (run) {
        keys = names.front() + "-" + names.back();
    } else {
        for (const std::string& name : names) keys += (keys.empty() ? "" : " ") + name;
    }
    // The keys that step to the previous and next character choose too.
    const auto previous = firstKeyName(GameAction::PreviousCharacter);
    const auto next = firstKeyName(GameAction::NextCharacter);
    if (previous && next) keys += ", " + *previous + " " + *next;
    return keys + " or click";
}

std::string verbOf(const std::string& classname) {
    const CharacterEntry* entry = rosterEntry(classname);
    // Also covers the empty name that currentLabels() passes when no character is selected.
    return entry ? std::string(entry->verb) : "act";
}

std::shared_ptr<TextField> makeText(const std::string& text, std::uint32_t color, bool bold,
                                    double size = FONT_SIZE) {
    auto field = std::make_shared<TextField>();
    TextFormat format;
    format.font = bold ? "DejaVu Sans Bold" : "DejaVu Sans";
    format.bold = bold;
    format.size = size;
    format.color = color;
    field->setFormat(format);
    field->setSelectable(false);
    field->setMouseEnabled(false);
    // build() reads fieldWidth() right after this to lay out the row, so the field has to take its
    // size from the text.
    field->setAutoSize(TextField::AutoSize::Left);
    field->setText(text);
    return field;
}

// Moves a value towards a target by at most step.
double towards(double value, double target, double step) {
    // The clamp stops an overshoot: from 0.9 towards 1 by 0.25 gives 1, not 1.15.
    if (value < target) return std::min(target, value + step);
    return std::max(target, value - step);
}

}  // namespace

// ---- What each level says ----

const std::vector<KeyHint>& KeyHints::hintsFor(int levelIndex) {
    // Level 1 teaches walking to the treats, 2 the tunnels (a wrong turn costs a rewind or
    // a restart), 3 the key and the freed big kid (the action key also closes his panel),
    // 4 switching between two characters.
    static const std::vector<std::vector<KeyHint>> table = {
        {KeyHint::Move, KeyHint::Pause},
        {KeyHint::Move, KeyHint::Rewind, KeyHint::Restart},
        {KeyHint::Move, KeyHint::Act, KeyHint::Rewind},
        {KeyHint::Choose, KeyHint::Act, KeyHint::Pause},
    };
    static const std::vector<KeyHint> none;
    // Index -1, which follow() uses for no level or an editor level, ends here too, so callers
    // need no check of their own.
    if (levelIndex < 0 || levelIndex >= static_cast<int>(table.size())) return none;
    return table[static_cast<std::size_t>(levelIndex)];
}

// Gives nothing when a keyboard action is unbound. Gamepad names are fixed texts, so with a pad no
// hint drops out. Only Act depends on the selected character, and only Choose on the level's
// characters.
std::optional<KeyHints::Label> KeyHints::label(KeyHint hint, bool pad, const std::string& selected,
                                               const std::vector<std::string>& classnames) {
    auto make = [](std::optional<std::string> keys, std::string does) -> std::optional<Label> {
        if (!keys) return std::nullopt;
        return Label{std::move(*keys), std::move(does)};
    };
    switch (hint) {
        case KeyHint::Move:
            return make(pad ? "D-pad" : moveKeys(), "walk");
        case KeyHint::Act:
            return make(pad ? "A" : firstKeyName(GameAction::Action), verbOf(selected));
        case KeyHint::Choose:
            return make(pad ? "LB/RB" : chooseKeys(classnames), "choose");
        case KeyHint::Rewind:
            return make(pad ? "Y" : firstKeyName(GameAction::Rewind), "hold to rewind");
        case KeyHint::Restart:
            return make(pad ? "Back" : firstKeyName(GameAction::Reset), "restart");
        case KeyHint::Pause:
            return make(pad ? "Start" : firstKeyName(GameAction::Pause), "pause");
    }
    return std::nullopt;
}

// ---- The overlay ----

KeyHints::KeyHints(Main& shell, double stageWidth, double stageHeight)
    : shell_(&shell), stageWidth_(stageWidth), stageHeight_(stageHeight) {
    setName("keyHints_mc");
    setMouseEnabled(false);
    lastUpdate_ = getTimer();
    // The callback captures this, so the subscription must end before the object does; detach()
    // and the destructor both see to it.
    frame_ = enterFrame().subscribe([this] { update(); });
}

KeyHints::~KeyHints() {
    if (frame_) enterFrame().unsubscribe(frame_);
}

std::shared_ptr<KeyHints> KeyHints::install(Main& shell, Stage& stage) {
    auto hints = std::make_shared<KeyHints>(shell, stage.stageWidth(), stage.stageHeight());
    // Right above the shell: the screen cover and the dialogs, added later, stay on top.
    const int index = stage.getChildIndex(shell);
    // A negative index means the shell is not a child of the stage; the strip then simply goes on
    // top.
    if (index >= 0) {
        stage.addChildAt(hints, index + 1);
    } else {
        stage.addChild(hints);
    }
    return hints;
}

void KeyHints::detach() {
    if (frame_) enterFrame().unsubscribe(frame_);
    // Zeroed so that the destructor does not unsubscribe a second time.
    frame_ = 0;
    shell_ = nullptr;
    game_ = nullptr;
    // Comes last because the parent may hold the last reference, and nothing of this object may be
    // touched after that.
    if (Container* holder = parent()) holder->removeChild(*this);
}

// Switches to another play, or to none when game is null. The order matters: lastLevel_ is taken
// from level_ before that is overwritten, and learn() runs last because it files the hint under
// the new level_. Leaving index 1 unfinished and getting a new game with index 1 counts as using
// Restart; after an ended or watched play it does not.
void KeyHints::follow(Game* game, const std::shared_ptr<DisplayObject>& screen) {
    if (game_) lastLevel_ = level_;
    const bool restarted = game && lastLevel_ >= 0 && !lastEnded_ &&
                           game->levelIndex() == lastLevel_ && !game->isEditorLevel();
    screen_ = game ? screen : nullptr;
    game_ = game;
    level_ = game && !game->isEditorLevel() ? game->levelIndex() : -1;
    observed_ = {};
    moveSteps_ = 0;
    items_.clear();
    // Forgets the chosen row, as the next level may leave a different one empty.
    rowY_.reset();
    if (strip_) removeChild(*strip_);
    strip_.reset();
    if (restarted) learn(KeyHint::Restart);
}

bool KeyHints::blocked() const {
    // Must stay first: the tests below dereference game_.
    if (!shell_ || !game_ || shell_->fadingToState()) return true;
    const Game& game = *game_;
    if (!game.initialised() || game.isEditorLevel() || game.isWatching() || game.paused() ||
        game.ended() || game.reported())
        return true;
    const Hud* hud = game.hud();
    if (!hud || hud->isPauseMenuVisible() || hud->isMonsterPanelVisible() ||
        hud->isCharacterPanelVisible())
        return true;
    return DBManager::hasDialogBox();
}

bool KeyHints::wanted() const {
    // The setting is asked only once the level is known to have hints, as enabled() may have to
    // open the store.
    return level_ >= 0 && !hintsFor(level_).empty() && enabled() && !allUsed() && !blocked();
}

void KeyHints::learn(KeyHint hint) {
    if (level_ < 0) return;
    // Learned hints are not cleared by follow(), so a level played again shows them dimmed from
    // the start.
    learned_[level_].insert(hint);
}

bool KeyHints::used(KeyHint hint) const {
    auto it = learned_.find(level_);
    return it != learned_.end() && it->second.contains(hint);
}

bool KeyHints::allUsed() const {
    // A hint left off the strip (its action has no key) cannot be used; it does not hold
    // the strip up.
    auto onStrip = [this](KeyHint hint) {
        // Before the first build nothing has been left off yet. Without this case every hint would
        // count as off the strip, allUsed() would be true and wanted() would never let the strip
        // be built.
        return items_.empty() ||
               std::any_of(items_.begin(), items_.end(),
                           [hint](const Item& item) { return item.hint == hint; });
    };
    const std::vector<KeyHint>& hints = hintsFor(level_);
    return std::all_of(hints.begin(), hints.end(),
                       [&](KeyHint hint) { return used(hint) || !onStrip(hint); });
}

// Needs game_ set, which update() checks first. The visible flag gates walking and acting, so that
// keys pressed while the strip is hidden do not count as learned; rewinding, pausing and choosing
// are recognised from the game's state instead.
void KeyHints::observe(bool visible) {
    const std::uint64_t now = getTimer();
    Game& game = *game_;

    // Held keys only: the play's own once-reports must stay untouched.
    const bool moveHeld =
        GameInput::actionKey(GameAction::Up) || GameInput::actionKey(GameAction::Left) ||
        GameInput::actionKey(GameAction::Down) || GameInput::actionKey(GameAction::Right);
    // A fresh press counts as one step, and holding adds one for each full HOLD_STEP_MS. Held for
    // two and a half such spans, steps is 2 and the total is 3.
    if (moveHeld && !observed_.moveHeld) {
        observed_.moveHeldSince = now;
        observed_.holdSteps = 0;
        if (visible) ++moveSteps_;
    } else if (moveHeld && visible) {
        const int steps = static_cast<int>((now - observed_.moveHeldSince) / HOLD_STEP_MS);
        if (steps > observed_.holdSteps) {
            // Adds only the difference, so frames within the same span add nothing and a slow
            // frame that crosses several spans adds them all.
            moveSteps_ += steps - observed_.holdSteps;
            observed_.holdSteps = steps;
        }
    }
    observed_.moveHeld = moveHeld;
    if (moveSteps_ >= MOVE_STEPS) learn(KeyHint::Move);

    const bool actHeld = GameInput::actionKey(GameAction::Action);
    if (actHeld && !observed_.actHeld && visible) learn(KeyHint::Act);
    // Recorded even while hidden, so a key already down when the strip appears is not taken for a
    // new press.
    observed_.actHeld = actHeld;

    // The checks below do not look at visible, so a watched play has to be kept out here or it
    // would teach hints the player never used.
    if (game.isWatching() || !game.initialised()) return;
    if (game.isRewinding()) learn(KeyHint::Rewind);
    // The pause menu hides the strip; the pause hint is dim when the play resumes. (The
    // play also pauses behind its panels, which is no use of the key.)
    if (const Hud* hud = game.hud(); hud && hud->isPauseMenuVisible()) learn(KeyHint::Pause);
    if (Character* selected = game.selectedCharacter()) {
        const std::string classname = selected->classname();
        // The first character seen is the baseline, not a choice. Selection is compared by class
        // name, so moving between two of the same class teaches nothing.
        if (observed_.firstSelected.empty()) {
            observed_.firstSelected = classname;
        } else if (classname != observed_.firstSelected) {
            learn(KeyHint::Choose);
        }
    }
}

std::vector<std::string> KeyHints::levelCharacters() const {
    std::vector<std::string> out;
    if (!game_) return out;
    for (const ModelPtr& model : game_->characters()) {
        // Empty entries are skipped. If no name remains, chooseKeys() falls back to the whole
        // roster.
        if (model) out.push_back(model->classname());
    }
    return out;
}

// Computed afresh each time and compared by update(), which is how a new selection, a rebound key
// or a plugged-in gamepad reaches the strip. The order is that of hintsFor().
std::vector<std::pair<KeyHint, KeyHints::Label>> KeyHints::currentLabels() const {
    std::vector<std::pair<KeyHint, Label>> out;
    const bool pad = gamepadConnected();
    std::string selected;
    if (game_) {
        if (Character* character = game_->selectedCharacter()) selected = character->classname();
    }
    const std::vector<std::string> characters = levelCharacters();
    for (KeyHint hint : hintsFor(level_)) {
        if (auto text = label(hint, pad, selected, characters)) out.emplace_back(hint, *text);
    }
    return out;
}

void KeyHints::build(const std::vector<std::pair<KeyHint, Label>>& labels) {
    std::map<KeyHint, double> alphas;
    // Opacities are saved before the items go, so a rebuild in mid-fade continues from the same
    // point instead of flashing. A first strip starts at 0 and fades in.
    for (const Item& item : items_) alphas[item.hint] = item.view->alpha();
    const double stripAlpha = strip_ ? strip_->alpha() : 0.0;
    if (strip_) removeChild(*strip_);
    items_.clear();

    strip_ = std::make_shared<Sprite>();
    strip_->setName("keyHintsStrip_mc");
    strip_->setMouseEnabled(false);
    strip_->setAlpha(stripAlpha);

    double x = PAD_X;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const auto& [hint, text] = labels[i];
        if (i > 0) {
            auto dot = makeText("\u00B7", QUIET_COLOR, true);
            // The dot sits in the middle of a gap of 2 * ITEM_GAP, 20 pixels: its centre is at x +
            // 10 and the next item starts at x + 20. Vertically, 0 is the middle of the strip,
            // hence the negative half heights.
            dot->setPosition(x + ITEM_GAP - dot->fieldWidth() / 2, -dot->fieldHeight() / 2);
            strip_->addChild(dot);
            x += 2 * ITEM_GAP;
        }
        auto view = std::make_shared<Container>();
        view->setMouseEnabled(false);
        view->setMouseChildren(false);
        auto keys = makeText(text.keys, KEY_COLOR, true);
        auto does = makeText(text.does, DOES_COLOR, false);
        keys->setPosition(0, -keys->fieldHeight() / 2);
        does->setPosition(keys->fieldWidth() + KEY_GAP, -does->fieldHeight() / 2);
        view->addChild(keys);
        view->addChild(does);
        view->setX(x);
        x += keys->fieldWidth() + KEY_GAP + does->fieldWidth();
        auto known = alphas.find(hint);
        // A hint that was not on the strip before starts at its settled opacity, without a dimming
        // to watch.
        view->setAlpha(known != alphas.end() ? known->second : (used(hint) ? USED_ALPHA : 1.0));
        strip_->addChild(view);
        items_.push_back({hint, text, view});
    }

    // The way out, quieter than the hints.
    auto hide = std::make_shared<Sprite>();
    hide->setName(HIDE_BUTTON);
    auto hideText = makeText("Hide", QUIET_COLOR, false, FONT_SIZE - 2);
    x += ITEM_GAP;
    hide->graphics().lineStyle(1, STRIP_LINE, 0.5);
    hide->graphics().moveTo(0, -STRIP_HEIGHT / 2 + 5);
    hide->graphics().lineTo(0, STRIP_HEIGHT / 2 - 5);
    // A transparent pad so the whole end of the strip takes the click.
    hide->graphics().lineStyle();
    hide->graphics().beginFill(STRIP_FILL, 0.01);
    hide->graphics().drawRect(0, -STRIP_HEIGHT / 2, hideText->fieldWidth() + 2 * ITEM_GAP,
                              STRIP_HEIGHT);
    hide->graphics().endFill();
    hideText->setPosition(ITEM_GAP, -hideText->fieldHeight() / 2);
    hide->addChild(hideText);
    hide->setX(x);
    hide->setButtonMode(true);
    hide->setMouseChildren(false);
    hide->addEventListener(MouseEvent::CLICK, [](Event&) {
        // The click every other button of the level makes.
        WorldSound::play("ButtonSnd", 0.2);
        // Only the setting changes, so the strip is not taken apart inside its own click; the next
        // update() finds wanted() false and fades it out.
        setEnabled(false);
    });
    strip_->addChild(hide);
    x += hideText->fieldWidth() + ITEM_GAP + PAD_X - 4;

    Graphics& g = strip_->graphics();
    // Drawn after the items are laid out because only now does x hold the full width.
    g.beginFill(STRIP_FILL, STRIP_FILL_ALPHA);
    g.lineStyle(1, STRIP_LINE, 0.55);
    g.drawRoundRect(0, -STRIP_HEIGHT / 2, x, STRIP_HEIGHT, 12, 12);
    g.endFill();
    addChild(strip_);
    place();
}

// Picks the height once per play and keeps it in rowY_, so rebuilding does not make the strip
// jump. The horizontal centring is redone each time, since the width follows the words.
void KeyHints::place() {
    if (!strip_) return;
    if (!rowY_) {
        // The first row of the grid that no room reaches, the top one first, else the
        // bottom one; without one, the margin under the grid.
        const double gridTop = Game::VIEW_Y;
        const double rows = Game::VIEW_HEIGHT / CELL;
        std::optional<double> y;
        Grid* grid = nullptr;
        if (GameKernel* kernel = game_ ? game_->kernel() : nullptr)
            grid = dynamic_cast<Grid*>(kernel->findFirst("grid").get());
        if (grid) {
            auto empty = [grid](int row) {
                for (int column = 0; column < grid->columns; ++column) {
                    if (grid->isOccupied(static_cast<std::uint32_t>(column),
                                         static_cast<std::uint32_t>(row)))
                        return false;
                }
                return true;
            };
            // Five rows are tried in the order 0, 4, 1, 2, 3.
            std::vector<int> order = {0, grid->rows - 1};
            for (int row = 1; row < grid->rows - 1; ++row) order.push_back(row);
            for (int row : order) {
                // The range test precedes empty(), which casts the row to unsigned, and also skips
                // rows that lie below the visible part.
                if (row >= 0 && row < rows && empty(row)) {
                    // The middle of the row: row 2 gives gridTop + 60 + 15.
                    y = gridTop + row * CELL + CELL / 2;
                    break;
                }
            }
        }
        rowY_ = y.value_or((gridTop + Game::VIEW_HEIGHT + stageHeight_) / 2);
    }
    const double width = strip_->width();
    const double centre = Game::VIEW_X + Game::VIEW_WIDTH / 2;
    // Centred on the play view but kept within the stage. For a strip wider than the stage the
    // inner value turns negative, and the outer max pins the left edge at 0.
    strip_->setPosition(std::max(0.0, std::min(centre - width / 2, stageWidth_ - width)), *rowY_);
}

void KeyHints::fade(std::uint64_t elapsed, bool visible) {
    if (!strip_) return;
    const double dt = static_cast<double>(elapsed);
    if (visible) {
        // Steps are proportional to elapsed time, so a full fade takes FADE_IN_MS at any frame
        // rate.
        strip_->setAlpha(towards(strip_->alpha(), 1, dt / FADE_IN_MS));
    } else if (blocked()) {
        // The pause menu, a panel, a dialog or a screen change take it away at once.
        strip_->setAlpha(0);
    } else {
        // The last hint used, or the player's "Hide", lets the strip go gently.
        strip_->setAlpha(towards(strip_->alpha(), 0, dt / FADE_OUT_MS));
    }
    strip_->setVisible(strip_->alpha() > 0);
    for (const Item& item : items_) {
        const double target = used(item.hint) ? USED_ALPHA : 1.0;
        // The factor is the distance between full and used opacity, so dimming takes DIM_MS as a
        // whole.
        item.view->setAlpha(towards(item.view->alpha(), target, dt * (1 - USED_ALPHA) / DIM_MS));
    }
}

void KeyHints::update() {
    if (!shell_) return;
    const std::uint64_t now = getTimer();
    // The min keeps the unsigned difference from wrapping: a clock behind lastUpdate_ gives 0.
    const std::uint64_t elapsed = now - std::min(now, lastUpdate_);
    lastUpdate_ = now;

    Game* game = shell_->game();
    const std::shared_ptr<DisplayObject>& screen = shell_->currentScreen();
    // The pointer alone is not enough, as a new game can be allocated at the address of a freed
    // one; the weak reference to the screen tells them apart.
    const bool same = game && game == game_ && !screen_.expired() && screen_.lock() == screen;
    if (!same && (game || game_)) follow(game, screen);
    // Leaving for another screen and coming back to the level is no restart.
    const std::optional<std::string> inGame(Main::GAME);
    // A missing game does not clear the level by itself: while the state machine is in or heading
    // for GAME, a restart may be between two plays.
    if (!game && shell_->fsm().curState() != inGame && shell_->fsm().nextState() != inGame)
        lastLevel_ = -1;
    if (!game_ || level_ < 0 || hintsFor(level_).empty()) return;
    // A level left after its end (won, lost) or after watching is played afresh, not
    // restarted.
    lastEnded_ = game_->ended() || game_->isWatching();

    const bool visible = wanted();
    if (game_->initialised()) observe(visible);
    // With no strip there is nothing to fade out, so the labels need not be worked out.
    if (!visible && !strip_) return;

    const auto labels = currentLabels();
    bool changed = labels.size() != items_.size();
    for (std::size_t i = 0; !changed && i < labels.size(); ++i) {
        changed = labels[i].first != items_[i].hint || labels[i].second != items_[i].label;
    }
    if (changed) build(labels);
    // Asked again rather than reusing visible, because observe() may just have learned the last
    // hint.
    fade(elapsed, wanted());
}

// ---- What the tests and the player see ----

bool KeyHints::showing() const {
    return strip_ && strip_->visible() && strip_->alpha() > 0 && visible();
}

std::vector<KeyHint> KeyHints::hints() const {
    std::vector<KeyHint> out;
    for (const Item& item : items_) out.push_back(item.hint);
    return out;
}

std::string KeyHints::text() const {
    std::string out;
    for (const Item& item : items_) {
        if (!out.empty()) out += " \u00B7 ";
        out += item.label.keys + " " + item.label.does;
    }
    return out;
}

double KeyHints::hintAlpha(KeyHint hint) const {
    for (const Item& item : items_) {
        if (item.hint == hint) return item.view->alpha();
    }
    // Lies outside the range of opacities, so it can only mean that the hint is not on the strip.
    return -1;
}

Rect KeyHints::stripBounds() const {
    return strip_ ? strip_->stageBounds() : Rect{};
}

// ---- The setting ----

bool KeyHints::enabled() {
    return opened().show;
}

void KeyHints::setEnabled(bool on) {
    Settings& s = opened();
    // Memory first, so the choice takes effect even without a store. The flush writes it at once
    // rather than leaving it to a later save.
    s.show = on;
    if (!s.store) return;
    s.store->set(SHOW_KEY, on);
    s.store->flush();
}

void KeyHints::setStore(std::unique_ptr<LocalStore> store) {
    Settings& s = settings();
    s.store = std::move(store);
    // Marks the store as settled, so opened() will not replace it with the default one. A null
    // store is accepted and keeps the choice in memory.
    s.opened = true;
    readShow(s);
}

LocalStore* KeyHints::store() {
    return opened().store.get();
}

void KeyHints::setGamepadProbe(std::function<bool()> probe) {
    settings().probe = std::move(probe);
}

bool KeyHints::gamepadConnected() {
    // Uses settings(), not opened(), so asking about a gamepad does not open the store.
    const Settings& s = settings();
    return s.probe ? s.probe() : anyGamepadPluggedIn();
}

// Swaps in a new memory store, from which the setting is read again, and drops the probe so that
// real gamepads count. Hints learned by an existing overlay are its own and stay.
void KeyHints::reset() {
    setStore(std::make_unique<MemoryStore>(STORE_NAME));
    settings().probe = nullptr;
}

}  // namespace tw
