// RewindView: the level play's camera view, which a rebuild can tell to stop drawing. While
// a play is fast-forwarded through its log, nobody sees the frames in between, and drawing
// and stacking them is most of a frame's cost; the rebuild draws only the frames whose
// picture matters: those before a logged click, whose hit test reads the drawn shapes and
// the stacking order (restacked every few drawn frames), those where an effect plays out
// (it ends its model when its clip is done), and the last.
#pragma once

#include <cstdint>

#include "render/DisplayObjectCameraView.h"

namespace tw {

class RewindView : public DisplayObjectCameraView {
  public:
    using DisplayObjectCameraView::DisplayObjectCameraView;

    void update(std::uint64_t renderTime, std::uint64_t frameDt) override {
        if (drawing) DisplayObjectCameraView::update(renderTime, frameDt);
    }
    void render() override {
        if (drawing) DisplayObjectCameraView::render();
    }

    bool drawing = true;
};

}  // namespace tw
