// The input a level play reads each frame, behind one interface so that a play can be fed
// by the keyboard or by a log. LiveInput answers from GameInput and writes every answer
// that matters into a ReplayLog as it goes; ScriptInput answers from a log alone, with the
// same held and once rules as GameInput, so a play fed the log it wrote asks the same
// questions and hears the same answers.
//
// What is logged: the four directions as holds (a down when the level play would first see
// one held, an up when it would first see it released, counting the releases a pause's
// clear makes), and the once-keys (action, reset, pause, the five characters) and clicks as
// presses in the frame whose question said yes. A step to the previous or next character
// (X, Z, their HUD buttons, a shoulder button) is logged as a press of the chosen
// character's number key: the play treats the two alike, at the same point of its frame, so
// the log needs no word of its own for it, a log replays the same whatever keys the player
// had bound, and older logs read as before.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "play/ReplayLog.h"

namespace tw {

class Stage;

class PlayInput {
  public:
    struct Point {
        double x = 0;
        double y = 0;
    };
    // The four directions, in the order of the key questions below.
    enum class Direction : std::size_t { Right, Left, Up, Down };

    virtual ~PlayInput() = default;
    // Called once at the start of each frame with its play time.
    virtual void beginFrame(std::uint64_t ms) = 0;
    virtual bool rightKey() = 0;
    virtual bool leftKey() = 0;
    virtual bool upKey() = 0;
    virtual bool downKey() = 0;
    // One press of a once-key, by its default code ("r", "p", "1" to "5").
    virtual bool keyOnce(std::uint32_t code) = 0;
    virtual bool actionKeyOnce() = 0;
    // Where the pointer went down, once per press.
    virtual std::optional<Point> pointerOnce() = 0;
    // The previous or next character's step (GameInput::cycledCharacter) through the
    // characters that may be chosen now, each given with its number key's default code, in
    // key order: the chosen one's code, or 0.
    using Choices = std::vector<std::pair<std::string, std::uint32_t>>;
    virtual std::uint32_t cycledCharacterKey(const Choices& selectable,
                                             const std::string& selected) = 0;
    // Everything released, every once-report armed.
    virtual void clear() = 0;
    // The selected character took a step in that direction this frame, asked for by a
    // held direction; a held key steps again every heldStepMs.
    virtual void stepped(Direction /*direction*/, std::uint64_t /*heldStepMs*/) {}
};

class ScriptInput : public PlayInput {
  public:
    explicit ScriptInput(std::vector<PlayAction> actions);
    void beginFrame(std::uint64_t ms) override;
    bool rightKey() override;
    bool leftKey() override;
    bool upKey() override;
    bool downKey() override;
    bool keyOnce(std::uint32_t code) override;
    bool actionKeyOnce() override;
    std::optional<Point> pointerOnce() override;
    // Always 0: a log holds a cycle as the chosen character's key press, which keyOnce
    // reports in the same place of the frame.
    std::uint32_t cycledCharacterKey(const Choices&, const std::string&) override { return 0; }
    void clear() override;

    // Runs the HUD's controls (choose, pause, resume) in their place among the frame's
    // actions, so a pause's clear comes before the keys that followed it.
    std::function<void(const PlayAction&)> onCommand;

    // The four directions held now: right, left, up, down.
    std::array<bool, 4> directions();
    bool finished() const { return next_ >= actions_.size() && pending_.empty(); }

  private:
    bool held(std::uint32_t code) const { return code < down_.size() && down_[code]; }
    std::vector<PlayAction> actions_;
    std::size_t next_ = 0;
    std::vector<PlayAction> pending_;
    std::array<bool, 256> down_{};
    std::array<bool, 256> armed_{};
    bool pointerDown_ = false;
    bool pointerArmed_ = true;
    Point pointer_;
};

class LiveInput : public PlayInput {
  public:
    // stage: where the pointer is read; log: where the answers go (not owned).
    LiveInput(std::function<Stage*()> stage, ReplayLog* log);
    // Carries on a log whose directions were last seen held as given.
    void setDirections(const std::array<bool, 4>& held) { shadow_ = physical_ = held; }

    void beginFrame(std::uint64_t ms) override;
    bool rightKey() override { return shadow_[0]; }
    bool leftKey() override { return shadow_[1]; }
    bool upKey() override { return shadow_[2]; }
    bool downKey() override { return shadow_[3]; }
    bool keyOnce(std::uint32_t code) override;
    bool actionKeyOnce() override;
    std::optional<Point> pointerOnce() override;
    std::uint32_t cycledCharacterKey(const Choices& selectable,
                                     const std::string& selected) override;
    void clear() override;
    // With the player's "one step per tap" choice, a press let go before one step time
    // moves one cell: after its first step, the play sees the direction released until the
    // press has lasted a held key's step time, then held again (walking on). The log keeps
    // what the play saw, so a run replays the same with the choice on or off.
    void stepped(Direction direction, std::uint64_t heldStepMs) override;
    // A HUD control used between frames: logged in the next frame, where a play fed the
    // log applies it.
    void addCommand(PlayAction command) { commands_.push_back(std::move(command)); }

  private:
    void press(std::uint32_t code);
    std::vector<PlayAction> commands_;
    std::function<Stage*()> stage_;
    ReplayLog* log_;
    std::uint64_t now_ = 0;
    // What a play fed the log would see held.
    std::array<bool, 4> shadow_{};
    // What the keys say, and since when each has been held.
    std::array<bool, 4> physical_{};
    std::array<std::uint64_t, 4> pressedAt_{};
    // When a press's first step was taken early in it: the play time from which the
    // direction counts as held again.
    std::array<std::optional<std::uint64_t>, 4> spentUntil_{};
};

}  // namespace tw
