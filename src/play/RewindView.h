// RewindView: the level play's camera view, which a rebuild can tell to stop drawing. While
// a play is fast-forwarded through its log, nobody sees the frames in between, and drawing
// them is most of a frame's cost; the rebuild draws only the frames whose picture matters
// (the one before a logged click, whose hit test reads the drawn shapes, and the last).
#pragma once

#include "render/DisplayObjectCameraView.h"

namespace tw {

class RewindView : public DisplayObjectCameraView {
  public:
    using DisplayObjectCameraView::DisplayObjectCameraView;

    void render() override {
        if (drawing) DisplayObjectCameraView::render();
    }

    bool drawing = true;
};

}  // namespace tw
