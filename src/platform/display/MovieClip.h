// Timeline clips. A clip shows one frame of its Timeline at a time, frames numbered from 1.
// Timeline items (art and named children) live on a range of frames; an item that stays on
// the timeline from one frame to the next keeps its instance (and so its own frame, text
// and position), one that leaves is removed, and one that comes back is made anew.
// A playing clip advances one frame per displayed frame whenever 1000 / frameRate ms of the
// process clock have passed (never more than one frame per displayed frame, so every frame
// is shown); at the end it wraps to frame 1, or stops on the last frame when not looping.
// Clips advance whether or not they are on the stage.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Container.h"

namespace tw {

struct Timeline {
    struct Item {
        int firstFrame = 1;  // inclusive, 1-based
        int lastFrame = 1;   // inclusive
        std::string name;    // the instance name of the child ("" for plain art)
        double x = 0, y = 0;
        std::function<std::shared_ptr<DisplayObject>()> make;
    };
    struct Frame {
        std::string label;
    };

    std::vector<Frame> frames;  // frames[i] is frame i + 1
    std::vector<Item> items;    // in stacking order, bottom first
    bool loop = true;
    bool playing = true;  // whether new instances start playing (with more than one frame)
    double frameRate = 30;

    int totalFrames() const { return frames.empty() ? 1 : static_cast<int>(frames.size()); }
    // 0 when no frame carries the label.
    int frameOfLabel(const std::string& label) const;
};

class MovieClip : public Sprite {
  public:
    // An empty clip of one frame (a sprite with a playhead), stopped.
    MovieClip();
    explicit MovieClip(std::shared_ptr<const Timeline> timeline);
    ~MovieClip() override;

    // Replaces the timeline: the clip rebuilds its timeline children on frame 1 and plays
    // when the timeline asks for it.
    void setTimeline(std::shared_ptr<const Timeline> timeline);
    const std::shared_ptr<const Timeline>& timeline() const { return timeline_; }

    int currentFrame() const { return currentFrame_; }
    int totalFrames() const;
    // The label of the current frame, or "" when it has none.
    std::string currentFrameLabel() const;
    // The label of the current frame or of the nearest labelled frame before it.
    std::string currentLabel() const;
    // Frame labels with their frame numbers, in frame order.
    std::vector<std::pair<std::string, int>> labels() const;
    bool isPlaying() const { return playing_; }

    void play();
    void stop();
    // Frame numbers are clamped to 1..totalFrames(). An unknown label is logged as an error
    // and leaves the clip where it is (playing state unchanged).
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void nextFrame();
    void prevFrame();

    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    double frameRate() const { return frameRate_; }
    // Frames per second of the playhead; 0 or less advances on every displayed frame.
    void setFrameRate(double fps) { frameRate_ = fps; }

    // Runs each time the playhead enters `frame` (by playing or by a goto that changes the
    // frame). One script per frame; a null function removes it.
    void addFrameScript(int frame, std::function<void(MovieClip&)> script);
    // Runs after every change of the current frame, with the new frame number.
    void setOnFrame(std::function<void(MovieClip&, int)> callback) {
        onFrame_ = std::move(callback);
    }

    std::string className() const override { return "MovieClip"; }

    // Advances every playing clip by the process clock. The display runtime calls it on
    // each displayed frame (it subscribes to tw::enterFrame() itself); exposed for tools.
    static void advanceAll();
    // The number of clips that are currently playing.
    static std::size_t playingCount();

  protected:
    void onChildRemoved(const DisplayObject& child) override;

  private:
    void showFrame(int frame);
    void setPlaying(bool on);
    void advance(double nowMs);
    bool seekLabel(const std::string& label, int& frame) const;

    std::shared_ptr<const Timeline> timeline_;
    int currentFrame_ = 1;
    bool playing_ = false;
    bool loop_ = true;
    double frameRate_ = 30;
    double nextDueMs_ = 0;
    // Instances of timeline items, by item index.
    std::map<std::size_t, std::shared_ptr<DisplayObject>> itemInstances_;
    std::map<int, std::function<void(MovieClip&)>> frameScripts_;
    std::function<void(MovieClip&, int)> onFrame_;
    bool inFrameChange_ = false;
};

}  // namespace tw
