/*
 * Plays a timeline by creating and removing child objects as the current frame enters and leaves
 * each item's range. Jumps and timed steps both end in showFrame, which updates the children, then
 * runs the frame's script and then the frame callback. Playing clips are kept in one shared list
 * that advanceAll walks, moving each clip by at most one frame. Scripts may jump, stop or change
 * clips in the middle of this, so the code copies what it is using and checks its state again
 * afterwards.
 */
#include "platform/display/MovieClip.h"

#include <algorithm>
#include <iostream>
#include <unordered_set>

#include "platform/Time.h"
#include "platform/display/DisplayRuntime.h"

namespace tw {

namespace {
// `order` fixes the sequence in which clips advance and `live` answers membership quickly;
// setPlaying keeps the two in step. The pointers do not own the clips, so a clip must leave before
// it dies, which the destructor sees to.
struct PlayingClips {
    std::vector<MovieClip*> order;
    std::unordered_set<MovieClip*> live;
};
PlayingClips& playingClips() {
    static PlayingClips p;
    return p;
}
}  // namespace

int Timeline::frameOfLabel(const std::string& label) const {
    // Frames count from 1, which leaves 0 free for "not found"; with duplicate labels the first
    // one wins.
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].label == label) return static_cast<int>(i) + 1;
    return 0;
}

MovieClip::MovieClip() = default;

MovieClip::MovieClip(std::shared_ptr<const Timeline> timeline) {
    setTimeline(std::move(timeline));
}

MovieClip::~MovieClip() {
    setPlaying(false);
}

void MovieClip::setTimeline(std::shared_ptr<const Timeline> timeline) {
    for (auto& [index, instance] : itemInstances_) {
        if (instance && instance->parent() == this) {
            // While this is set, onChildRemoved returns at once and does not erase from the map
            // being looped over.
            inFrameChange_ = true;
            removeChild(*instance);
            inFrameChange_ = false;
        }
    }
    itemInstances_.clear();
    timeline_ = std::move(timeline);
    loop_ = timeline_ ? timeline_->loop : true;
    frameRate_ = timeline_ ? timeline_->frameRate : 30;
    // Frame 0 is never a shown frame here, so showFrame(1) cannot be skipped as already current.
    currentFrame_ = 0;
    showFrame(1);
    setPlaying(timeline_ && timeline_->playing && totalFrames() > 1);
}

int MovieClip::totalFrames() const {
    return timeline_ ? timeline_->totalFrames() : 1;
}

std::string MovieClip::currentFrameLabel() const {
    if (!timeline_ || currentFrame_ < 1 || currentFrame_ > int(timeline_->frames.size())) return "";
    return timeline_->frames[currentFrame_ - 1].label;
}

std::string MovieClip::currentLabel() const {
    if (!timeline_) return "";
    // Searches backwards from the current frame: with labels on frames 1 and 5, frame 3 yields the
    // first and frame 7 the second.
    for (int f = std::min<int>(currentFrame_, timeline_->frames.size()); f >= 1; --f) {
        if (!timeline_->frames[f - 1].label.empty()) return timeline_->frames[f - 1].label;
    }
    return "";
}

std::vector<std::pair<std::string, int>> MovieClip::labels() const {
    std::vector<std::pair<std::string, int>> out;
    if (!timeline_) return out;
    for (std::size_t i = 0; i < timeline_->frames.size(); ++i)
        if (!timeline_->frames[i].label.empty())
            out.emplace_back(timeline_->frames[i].label, static_cast<int>(i) + 1);
    return out;
}

void MovieClip::play() {
    setPlaying(true);
}
void MovieClip::stop() {
    setPlaying(false);
}

void MovieClip::gotoAndStop(int frame) {
    // Stopping comes first, so a play() in the target frame's script still takes effect.
    setPlaying(false);
    showFrame(std::clamp(frame, 1, totalFrames()));
}

void MovieClip::gotoAndPlay(int frame) {
    showFrame(std::clamp(frame, 1, totalFrames()));
    // Starting comes last, so it overrides a stop() made by the target frame's script.
    setPlaying(true);
}

bool MovieClip::seekLabel(const std::string& label, int& frame) const {
    frame = timeline_ ? timeline_->frameOfLabel(label) : 0;
    // On an unknown label the goto methods do nothing more, and the clip keeps its frame and
    // playing state.
    if (frame == 0) {
        std::cerr << "ERROR: MovieClip '" << name() << "': frame label '" << label
                  << "' not found.\n";
        return false;
    }
    return true;
}

void MovieClip::gotoAndStop(const std::string& label) {
    int frame;
    if (seekLabel(label, frame)) gotoAndStop(frame);
}

void MovieClip::gotoAndPlay(const std::string& label) {
    int frame;
    if (seekLabel(label, frame)) gotoAndPlay(frame);
}

void MovieClip::nextFrame() {
    gotoAndStop(std::min(currentFrame_ + 1, totalFrames()));
}
void MovieClip::prevFrame() {
    gotoAndStop(std::max(currentFrame_ - 1, 1));
}

// A frame holds one script: a new one replaces the old, and an empty function removes it.
void MovieClip::addFrameScript(int frame, std::function<void(MovieClip&)> script) {
    if (script) {
        frameScripts_[frame] = std::move(script);
    } else {
        frameScripts_.erase(frame);
    }
}

void MovieClip::showFrame(int frame) {
    // Going to the frame already shown does nothing, so its script does not run again.
    if (frame == currentFrame_) return;
    currentFrame_ = frame;
    if (timeline_) {
        inFrameChange_ = true;
        const auto& items = timeline_->items;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const auto& item = items[i];
            bool active = frame >= item.firstFrame && frame <= item.lastFrame;
            // An item that is active in both the old and new frame matches neither branch below,
            // so its instance and state carry over.
            auto found = itemInstances_.find(i);
            if (found != itemInstances_.end() && !active) {
                auto instance = found->second;
                itemInstances_.erase(found);
                // An instance that code has moved to another parent is left there.
                if (instance->parent() == this) removeChild(*instance);
            } else if (found == itemInstances_.end() && active && item.make) {
                auto instance = item.make();
                if (!instance) continue;
                if (!item.name.empty()) instance->setName(item.name);
                if (item.x != 0 || item.y != 0) instance->setPosition(item.x, item.y);
                // Above the timeline instances of lower items, below the higher ones.
                int index = 0;
                // With items 0 and 2 at child positions 0 and 1, item 1 gets index 1 and pushes
                // item 2 up.
                for (auto& [j, other] : itemInstances_) {
                    if (j < i && other->parent() == this)
                        index = std::max(index, getChildIndex(*other) + 1);
                }
                itemInstances_[i] = instance;
                addChildAt(instance, std::min(index, numChildren()));
            }
        }
        inFrameChange_ = false;
    }
    invalidateContent();
    if (auto it = frameScripts_.find(frame); it != frameScripts_.end()) {
        // The script may replace or erase its own entry through addFrameScript, so a copy is run.
        auto script = it->second;
        script(*this);
    }
    // If the script jumped elsewhere, the nested showFrame has already handled that frame, and
    // reporting this one would be out of date.
    if (onFrame_ && currentFrame_ == frame) {
        auto callback = onFrame_;
        callback(*this, frame);
    }
}

void MovieClip::onChildRemoved(const DisplayObject& child) {
    if (inFrameChange_) return;
    // A timeline child taken away by code is no longer the timeline's.
    for (auto it = itemInstances_.begin(); it != itemInstances_.end(); ++it) {
        if (it->second.get() == &child) {
            itemInstances_.erase(it);
            return;
        }
    }
}

void MovieClip::setPlaying(bool on) {
    auto& p = playingClips();
    if (on) {
        // Calling play() on a clip that is already playing keeps its schedule instead of pushing
        // back the next frame.
        if (!playing_) {
            double period = frameRate_ > 0 ? 1000.0 / frameRate_ : 0;
            nextDueMs_ = static_cast<double>(getTimer()) + period;
        }
        playing_ = true;
        if (p.live.insert(this).second) p.order.push_back(this);
        display_detail::ensureFrameHook();
    } else {
        playing_ = false;
        if (p.live.erase(this)) std::erase(p.order, this);
    }
}

void MovieClip::advance(double nowMs) {
    if (!playing_) return;
    // With a rate of zero or less there is no timing, and the clip steps on each call.
    if (frameRate_ > 0) {
        if (nowMs + 1e-9 < nextDueMs_) return;
        double period = 1000.0 / frameRate_;
        // Counting from the due time rather than from now avoids drift. With a period of 100 and a
        // due time of 1000, a call at 1040 sets 1100; a call at 1250 finds 1100 already past and
        // sets 1350.
        nextDueMs_ += period;
        // Never more than one frame per displayed frame: a late clip does not race.
        if (nextDueMs_ <= nowMs) nextDueMs_ = nowMs + period;
    }
    int total = totalFrames();
    if (total <= 1) return;
    if (currentFrame_ < total) {
        showFrame(currentFrame_ + 1);
        // The frame is read again because a script may have jumped during showFrame.
        if (currentFrame_ == total && !loop_) setPlaying(false);
    } else if (loop_) {
        showFrame(1);
    } else {
        setPlaying(false);
    }
}

void MovieClip::advanceAll() {
    auto& p = playingClips();
    // Scripts can start and stop clips, which changes `order`; a clip started during this pass
    // waits for the next one.
    const std::vector<MovieClip*> snapshot = p.order;
    double now = static_cast<double>(getTimer());
    for (MovieClip* clip : snapshot) {
        // A clip in the snapshot may have been destroyed by an earlier clip's script, so the
        // pointer is only looked up, not followed, until it is known to be live.
        if (!p.live.count(clip)) continue;
        // Keeps a clip held by shared pointers alive through advance, even if its own script drops
        // the last other reference.
        auto keepAlive = clip->weak_from_this().lock();
        clip->advance(now);
    }
}

std::size_t MovieClip::playingCount() {
    return playingClips().live.size();
}

}  // namespace tw
