// A headless play of one level on a game kernel with a manual clock, following the level
// play's rules for input (held direction keys, once-pressed character and action keys) and
// for the win and the loss, for a player who has met every monster and character (no
// panel interrupts). Frames are timed as the level tool's play command times them.
// It drives a level with timed inputs in the level tool's play form:
//
//     MS down KEY      MS up KEY      MS press KEY
//
// one event a line, times in milliseconds from the start of the play ("press" holds the key
// for one frame). The solution planner steers its plays with it; the real level play
// replays what the planner writes.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Caller.h"
#include "level/ConfigDocuments.h"
#include "level/Zlib.h"
#include "platform/Time.h"
#include "world/Character.h"
#include "world/CharacterRoster.h"
#include "world/FixedTiles.h"
#include "world/GameKernel.h"
#include "world/Levels.h"
#include "world/WorldSound.h"

namespace tw::levelrun {

struct InputEvent {
    std::uint64_t ms = 0;
    std::string kind;  // "down", "up" or "press"
    std::string key;
};

inline std::vector<InputEvent> parseInputs(const std::string& text) {
    std::vector<InputEvent> events;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        InputEvent e;
        if (!(words >> e.ms >> e.kind >> e.key)) continue;
        events.push_back(e);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.ms < b.ms; });
    return events;
}

inline std::string formatInputs(const std::vector<InputEvent>& events) {
    std::ostringstream out;
    for (const auto& e : events) out << e.ms << ' ' << e.kind << ' ' << e.key << '\n';
    return out.str();
}

// The uncompressed bytes of built-in level `index`; throws when it is not built in.
inline ByteBuffer builtInLevel(int index) {
    const auto packed = Levels::getLevel(index);
    if (!packed) throw std::runtime_error("no built-in level " + std::to_string(index));
    auto raw = zlibUncompress(packed->bytes());
    if (!raw) throw std::runtime_error("built-in level does not decompress");
    return ByteBuffer(std::move(*raw));
}

class LevelRun {
  public:
    enum class Outcome { PLAYING, WON, LOST };

    LevelRun(ByteBuffer level, std::uint64_t frameMs = 16) : frameMs_(frameMs) {
        setProcessClock(&clock_);
        Caller::reset();
        // A headless play makes no sound.
        WorldSound::setListener([](const std::string&, double) {});
        kernel_ = std::make_unique<GameKernel>(10);
        pugi::xml_document config;
        if (!loadConfigDocument(GAME_CONFIG, config) || !kernel_->init(config)) {
            throw std::runtime_error("the level configuration does not load");
        }
        kernel_->create("grid");
        if (!kernel_->restoreFromByteArray(level)) {
            throw std::runtime_error("the level does not restore: " + kernel_->lastError());
        }
        characters_ = kernel_->find("character");
        hadLocked_ = anyLocked();
        ModelPtr starter = kernel_->findFirstByTargetname("start");
        if (starter && dynamic_cast<Character*>(starter.get())) {
            selected_ = starter;
        } else if (!characters_.empty()) {
            selected_ = characters_.front();
        } else {
            throw std::runtime_error("the level has no character");
        }
        start();
    }

    ~LevelRun() {
        kernel_->destroy();
        kernel_.reset();
        Caller::reset();
        WorldSound::setListener({});
        setProcessClock(nullptr);
    }

    LevelRun(const LevelRun&) = delete;
    LevelRun& operator=(const LevelRun&) = delete;

    std::uint64_t now() const { return elapsed_; }
    Outcome outcome() const { return outcome_; }
    bool hasLockedCharacters() const { return hadLocked_; }
    GameKernel& kernel() { return *kernel_; }

    Character* selected() const {
        auto model = selected_.lock();
        if (!model || model->isDead() || !model->kernel()) return nullptr;
        return dynamic_cast<Character*>(model.get());
    }

    // Queues an event; it applies at the first frame whose time reaches it.
    void schedule(const InputEvent& e) { queue_.push_back(e); }

    // Play time of the next frame.
    std::uint64_t nextFrameTime() const { return firstFrame_ ? 0 : elapsed_ + frameMs_; }

    // One displayed frame: the events due, delayed calls, input, then the kernel.
    void frame() {
        if (!firstFrame_) elapsed_ += frameMs_;
        firstFrame_ = false;
        clock_.set(CLOCK_START_MS + elapsed_);
        for (const auto& key : std::exchange(releases_, {})) held_.erase(key);
        std::stable_sort(queue_.begin(), queue_.end(),
                         [](const InputEvent& a, const InputEvent& b) { return a.ms < b.ms; });
        while (!queue_.empty() && queue_.front().ms <= elapsed_) {
            apply(queue_.front());
            queue_.erase(queue_.begin());
        }
        enterFrame().dispatch();
        handleInput();
        kernel_->update();
    }

    // Plays the events, then keeps going for `tailMs` so pending deaths and wins settle.
    Outcome play(const std::vector<InputEvent>& events, std::uint64_t tailMs = 3000) {
        for (const auto& e : events) schedule(e);
        const std::uint64_t last = events.empty() ? 0 : events.back().ms;
        while (nextFrameTime() <= last + tailMs && outcome_ == Outcome::PLAYING) frame();
        return outcome_;
    }

  private:
    static constexpr std::uint64_t CLOCK_START_MS = 10000;

    void apply(const InputEvent& e) {
        if (e.kind == "down") {
            held_.insert(e.key);
            pressed_.insert(e.key);
        } else if (e.kind == "up") {
            held_.erase(e.key);
        } else {
            held_.insert(e.key);
            pressed_.insert(e.key);
            releases_.push_back(e.key);
        }
    }

    bool once(const std::string& key) { return pressed_.erase(key) > 0; }
    bool heldAny(std::initializer_list<const char*> keys) const {
        for (const char* k : keys) {
            if (held_.count(k)) return true;
        }
        return false;
    }

    void start() {
        for (const auto& model : characters_) {
            auto* character = dynamic_cast<Character*>(model.get());
            if (!character) continue;
            character->addOutputListener("onPickedUpCollectible", {this, "collectible"},
                                         [this](const InputData&) { collected(); });
            character->addOutputListener("onDeactivate", {this, "left"},
                                         [this](const InputData&) { end(false); });
            character->addOutputListener("onUnlock", {this, "freed"},
                                         [this](const InputData&) { freed(); });
            character->start();
        }
        kernel_->resume();
    }

    int collectiblesLeft() {
        int left = 0;
        for (const auto& model : kernel_->find("collectible")) left += !model->isDead();
        return left;
    }
    bool anyLocked() const {
        for (const auto& model : characters_) {
            auto* c = dynamic_cast<Character*>(model.get());
            if (c && !c->isDead() && c->kernel() && c->isLocked) return true;
        }
        return false;
    }
    void collected() {
        if (!anyLocked() && collectiblesLeft() <= 0) end(true);
    }
    void freed() {
        if (!anyLocked() && collectiblesLeft() <= 0) end(true);
    }
    void end(bool won) {
        if (outcome_ != Outcome::PLAYING) return;
        kernel_->pause();
        outcome_ = won ? Outcome::WON : Outcome::LOST;
    }

    void handleInput() {
        if (outcome_ != Outcome::PLAYING) return;
        Character* character = selected();
        if (!character) return;
        if (character->canMove()) {
            if (heldAny({"right", "d"})) {
                character->moveRight();
            } else if (heldAny({"left", "a"})) {
                character->moveLeft();
            }
            if (heldAny({"up", "w"})) {
                character->moveUp();
            } else if (heldAny({"down", "s"})) {
                character->moveDown();
            }
        }
        for (const auto& entry : CHARACTER_ROSTER) {
            const std::string classname(entry.classname);
            if (!once(std::string(1, entry.numberKey))) continue;
            auto* chosen = dynamic_cast<Character*>(kernel_->findFirst(classname).get());
            if (!chosen || chosen == selected() || chosen->isLocked) {
                pressed_.clear();
                return;
            }
            selected_ = kernel_->findFirst(classname);
            break;
        }
        if (once("space")) {
            if (Character* current = selected()) current->performAction();
        }
        pressed_.clear();
    }

    ManualClock clock_{CLOCK_START_MS};
    std::uint64_t frameMs_;
    std::uint64_t elapsed_ = 0;
    bool firstFrame_ = true;
    std::vector<InputEvent> queue_;
    std::vector<std::string> releases_;
    std::unique_ptr<GameKernel> kernel_;
    std::vector<ModelPtr> characters_;
    ModelRef selected_;
    std::set<std::string> held_;
    std::set<std::string> pressed_;
    bool hadLocked_ = false;
    Outcome outcome_ = Outcome::PLAYING;
};

inline const char* outcomeName(LevelRun::Outcome o) {
    return o == LevelRun::Outcome::WON ? "won" : o == LevelRun::Outcome::LOST ? "lost" : "playing";
}

}  // namespace tw::levelrun
