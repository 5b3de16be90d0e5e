/*
 * Feeds a level play its input, either from a list of timed actions or from the live keys and
 * pointer. In both classes beginFrame has to run before the frame's questions: it settles which
 * directions are held, and the once-questions then use up presses as they are asked. The live side
 * logs what it answered, stamped with the frame's time, so the scripted side can apply the same
 * actions in the frame of the same time.
 */
#include "play/ReplayInput.h"

#include <algorithm>
#include <utility>

#include "game/GameInput.h"
#include "platform/KeyCodes.h"
#include "platform/display/Stage.h"

namespace tw {

namespace {

// The default keys a log is written in: the arrows, and the qwerty letters a script may
// also hold.
constexpr std::uint32_t RIGHT = 39, LEFT = 37, UP = 38, DOWN = 40, SPACE = 32;
constexpr std::uint32_t ALT_RIGHT = 68, ALT_LEFT = 65, ALT_UP = 87, ALT_DOWN = 83;
// Indexed like PlayInput::Direction and the live arrays shadow_, physical_ and spentUntil_, so the
// order must change in all of them together.
constexpr std::array<std::uint32_t, 4> DIRECTION_CODES = {RIGHT, LEFT, UP, DOWN};

}  // namespace

// ---- ScriptInput ----

ScriptInput::ScriptInput(std::vector<PlayAction> actions) : actions_(std::move(actions)) {
    // Stable, so actions of the same time keep their written order: "120 up right" before "120
    // down right" must leave the key held, not released.
    std::stable_sort(actions_.begin(), actions_.end(),
                     [](const PlayAction& a, const PlayAction& b) { return a.ms < b.ms; });
    // The array starts out false, and without this no key would report a press until its first
    // release.
    armed_.fill(true);
}

void ScriptInput::beginFrame(std::uint64_t ms) {
    // A press lasts one frame; its release comes before anything new of this frame.
    for (const auto& release : std::exchange(pending_, {})) {
        if (release.kind == PlayAction::Kind::Click) {
            pointerDown_ = false;
            pointerArmed_ = true;
        } else if (release.keyCode < down_.size()) {
            down_[release.keyCode] = false;
            armed_[release.keyCode] = true;
        }
    }
    // Applies whatever has fallen due since the last frame: with frames at 33 and 66, an action at
    // 40 takes effect in the frame at 66.
    while (next_ < actions_.size() && actions_[next_].ms <= ms) {
        const PlayAction& action = actions_[next_++];
        const std::uint32_t code = action.keyCode;
        switch (action.kind) {
            case PlayAction::Kind::Down:
                if (code < down_.size()) down_[code] = true;
                break;
            case PlayAction::Kind::Up:
                if (code < down_.size()) {
                    down_[code] = false;
                    armed_[code] = true;
                }
                break;
            case PlayAction::Kind::Press:
                if (code < down_.size()) down_[code] = true;
                // Queued for release at the start of the next beginFrame, so the press is visible
                // for exactly this frame unless a later action or clear lifts it sooner.
                pending_.push_back(action);
                break;
            case PlayAction::Kind::Click:
                pointer_ = {action.x, action.y};
                pointerDown_ = true;
                pending_.push_back(action);
                break;
            case PlayAction::Kind::Choose:
            case PlayAction::Kind::Pause:
            case PlayAction::Kind::Resume:
                if (onCommand) onCommand(action);
                break;
        }
    }
}

bool ScriptInput::rightKey() {
    return held(RIGHT) || held(ALT_RIGHT);
}
bool ScriptInput::leftKey() {
    return held(LEFT) || held(ALT_LEFT);
}
bool ScriptInput::upKey() {
    return held(UP) || held(ALT_UP);
}
bool ScriptInput::downKey() {
    return held(DOWN) || held(ALT_DOWN);
}

std::array<bool, 4> ScriptInput::directions() {
    return {rightKey(), leftKey(), upKey(), downKey()};
}

bool ScriptInput::keyOnce(std::uint32_t code) {
    // held comes first because it also checks the range, which keeps a code of 256 or more from
    // indexing armed_. A held key answers once, then waits for an up, a press's release or clear
    // to arm it again.
    if (!held(code) || !armed_[code]) return false;
    armed_[code] = false;
    return true;
}

bool ScriptInput::actionKeyOnce() {
    return keyOnce(SPACE);
}

std::optional<PlayInput::Point> ScriptInput::pointerOnce() {
    if (!pointerDown_ || !pointerArmed_) return std::nullopt;
    pointerArmed_ = false;
    return pointer_;
}

// The place in the script and the queued releases are kept, so the script simply carries on after
// a pause.
void ScriptInput::clear() {
    down_.fill(false);
    armed_.fill(true);
    pointerDown_ = false;
    pointerArmed_ = true;
    pointer_ = {};
}

// ---- LiveInput ----

LiveInput::LiveInput(std::function<Stage*()> stage, ReplayLog* log)
    : stage_(std::move(stage)), log_(log) {}

void LiveInput::beginFrame(std::uint64_t ms) {
    now_ = ms;
    // Commands go into the log ahead of this frame's direction changes, so a replayed pause clears
    // the keys before the new holds arrive.
    for (auto& command : std::exchange(commands_, {})) {
        command.ms = ms;
        if (log_) log_->actions.push_back(std::move(command));
    }
    const std::array<bool, 4> keys = {GameInput::rightKey(), GameInput::leftKey(),
                                      GameInput::upKey(), GameInput::downKey()};
    std::array<bool, 4> held{};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The time is taken only when a key goes from up to down, so pressedAt_ keeps the start of
        // the whole hold.
        if (keys[i] && !physical_[i]) pressedAt_[i] = ms;
        physical_[i] = keys[i];
        // Letting go ends the suppression at once, so a quick second tap steps again. Otherwise it
        // ends when its time comes: with spentUntil_ at 1200, the frame at 1166 reports the key
        // released and the one at 1200 reports it held.
        if (!keys[i] || (spentUntil_[i] && ms >= *spentUntil_[i])) spentUntil_[i].reset();
        held[i] = keys[i] && !spentUntil_[i];
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
        // Only changes are logged: right held from the frame at 100 to the one at 300 gives "100
        // down right" and "300 up right".
        if (held[i] == shadow_[i]) continue;
        shadow_[i] = held[i];
        if (log_) {
            PlayAction action;
            action.ms = ms;
            action.kind = held[i] ? PlayAction::Kind::Down : PlayAction::Kind::Up;
            action.keyCode = DIRECTION_CODES[i];
            log_->actions.push_back(action);
        }
    }
}

void LiveInput::press(std::uint32_t code) {
    if (!log_) return;
    PlayAction action;
    action.ms = now_;
    action.kind = PlayAction::Kind::Press;
    action.keyCode = code;
    log_->actions.push_back(action);
}

bool LiveInput::keyOnce(std::uint32_t code) {
    const bool pressed = GameInput::isKeyDownOnce(code);
    if (pressed) press(code);
    return pressed;
}

bool LiveInput::actionKeyOnce() {
    const bool pressed = GameInput::spaceKeyOnce();
    if (pressed) press(SPACE);
    return pressed;
}

std::optional<PlayInput::Point> LiveInput::pointerOnce() {
    if (!GameInput::mouseDownOnce()) return std::nullopt;
    Stage* stage = stage_ ? stage_() : nullptr;
    if (!stage) return std::nullopt;
    Point point{stage->pointerX(), stage->pointerY()};
    if (log_) {
        PlayAction action;
        action.ms = now_;
        action.kind = PlayAction::Kind::Click;
        action.x = point.x;
        action.y = point.y;
        log_->actions.push_back(action);
    }
    return point;
}

// GameInput chooses by name, so the name is turned back into its key code here. Nothing is logged
// when there is no choice or the name is not among the selectable ones; both return 0.
std::uint32_t LiveInput::cycledCharacterKey(const Choices& selectable,
                                            const std::string& selected) {
    std::vector<std::string> names;
    names.reserve(selectable.size());
    for (const auto& choice : selectable) names.push_back(choice.first);
    const std::string chosen = GameInput::cycledCharacter(names, selected);
    if (chosen.empty()) return 0;
    for (const auto& [name, code] : selectable) {
        if (name != chosen) continue;
        press(code);
        return code;
    }
    return 0;
}

// A key that GameInput still reports down afterwards counts as a new press in the next beginFrame,
// with a new start time and a new down in the log. No up is logged for the cleared holds.
void LiveInput::clear() {
    GameInput::clearInput();
    // A play fed the log clears its keys here too, so it sees the next hold as new.
    shadow_.fill(false);
    physical_.fill(false);
    spentUntil_.fill(std::nullopt);
}

void LiveInput::stepped(Direction direction, std::uint64_t heldStepMs) {
    const auto i = static_cast<std::size_t>(direction);
    if (!GameInput::keyBindings().oneStepPerTap || i >= physical_.size()) return;
    // Only the press's first step: once it has lasted a step time, the key walks.
    if (!physical_[i] || now_ >= pressedAt_[i] + heldStepMs) return;
    // The direction still reads as held for the rest of this frame; the next beginFrame applies
    // the release. A press begun at 1000 with a step time of 200 is suppressed until 1200, and a
    // step taken at 1200 or later no longer gets here, so the key walks on.
    spentUntil_[i] = pressedAt_[i] + heldStepMs;
}

}  // namespace tw
