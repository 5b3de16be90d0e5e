// PlayField: the geometry of the play field, for the level play, the editor, the renderers
// and the overlays alike. Two coordinate spaces meet here: view pixels, the camera view's
// own space with the grid's top-left corner at 0, 0 and one cell CELL_PIXELS wide; and stage
// pixels, the 800 by 550 stage the view is placed on at VIEW_STAGE_X, VIEW_STAGE_Y.
#pragma once

namespace tw {

struct PlayField {
    // One grid cell, in view pixels.
    static constexpr int CELL_PIXELS = 30;
    // The camera view's rectangle on the stage, in stage pixels.
    static constexpr double VIEW_STAGE_X = 120;
    static constexpr double VIEW_STAGE_Y = 20;
    static constexpr double VIEW_WIDTH = 660;
    static constexpr double VIEW_HEIGHT = 510;

    static constexpr double cellToViewPixel(double cell) { return cell * CELL_PIXELS; }
    // The centre of a cell, in stage pixels (a click on the cell).
    static constexpr double cellCentreStageX(double column) {
        return VIEW_STAGE_X + cellToViewPixel(column) + CELL_PIXELS / 2.0;
    }
    static constexpr double cellCentreStageY(double row) {
        return VIEW_STAGE_Y + cellToViewPixel(row) + CELL_PIXELS / 2.0;
    }
};

}  // namespace tw
