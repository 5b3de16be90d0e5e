// Renderers of the level's tiles. A tile renderer shows its graphic with the origin at the
// top-left corner of the tile's cell (30 x 30 pixels a cell), never rotated: facings and
// door orientations are frames of the clip. Each subclass picks the frame from the state of
// its model. Movables slide their graphic between cells with a tween instead of
// interpolating; views sort them by where the graphic is seen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "render/DisplayObjectRenderer.h"
#include "world/PlayField.h"

namespace tw {

class InputData;
class Model;
class Tile;

class TileRenderer : public DisplayObjectRenderer {
  public:
    // One cell, in view pixels.
    static constexpr int TILE_WIDTH = PlayField::CELL_PIXELS;
    static constexpr int TILE_HEIGHT = PlayField::CELL_PIXELS;

    explicit TileRenderer(std::shared_ptr<DisplayObject> graphic = nullptr);

    void activate() override;
    void beginUpdate(std::uint64_t stepTime, std::uint64_t stepDt) override;
    void update(std::uint64_t renderTime, std::uint64_t frameDt, std::uint64_t stepDt) override;
    void render(IView* view) override;

    double x() const override { return drawnX_; }
    double y() const override { return drawnY_; }
    // Tiles are never rotated.
    double rotation() const override { return 0; }

    Tile* tile() const;

  protected:
    double drawnX() const override { return drawnX_; }
    double drawnY() const override { return drawnY_; }
    double drawnRotation() const override { return 0; }
    void updateBounds() override;
    // Subscribes `handler` to an output of the model for as long as this renderer lives.
    template <class Self>
    void listenTo(const std::string& output, void (Self::*handler)(const InputData&));

  private:
    void listen(const std::string& output, std::function<void(const InputData&)> handler);

    double drawnX_ = 0, drawnY_ = 0;
    double prevPixelX_ = 0, prevPixelY_ = 0;
};

template <class Self>
void TileRenderer::listenTo(const std::string& output, void (Self::*handler)(const InputData&)) {
    Self* self = static_cast<Self*>(this);
    listen(output, [self, handler](const InputData& data) { (self->*handler)(data); });
}

// Two-frame switches: frame 2 while on, 1 while off, chosen again on every "onTrigger".
// TriggerableRenderer draws the controlled things, TriggerRenderer the switches.
class TriggerableRenderer : public TileRenderer {
  public:
    using TileRenderer::TileRenderer;
    void activate() override;
    void handleTrigger(const InputData& data);
};

class TriggerRenderer : public TriggerableRenderer {
  public:
    using TriggerableRenderer::TriggerableRenderer;
};

class MovableRenderer : public TileRenderer {
  public:
    using TileRenderer::TileRenderer;

    void activate() override;
    void render(IView* view) override;
    // Where the graphic is seen while it slides; the drawn position without a graphic.
    double x() const override;
    double y() const override;

    // Each "onMove" of the model; nothing here.
    virtual void handlePropMove(const InputData& /*data*/) {}

  protected:
    bool isMoving() const;
    // Tweens the graphic to the drawn position over the model's current tweenTime,
    // replacing the slide running.
    void slide();
    // The graphic exactly at the drawn position.
    void place();
    bool isTweening() const;
};

class PushBlockRenderer : public MovableRenderer {
  public:
    using MovableRenderer::MovableRenderer;
    void render(IView* view) override;
};

class CollectibleRenderer : public TileRenderer {
  public:
    using TileRenderer::TileRenderer;
    void render(IView* view) override;
};

class TutorialRenderer : public TileRenderer {
  public:
    using TileRenderer::TileRenderer;
    void render(IView* view) override;
};

class KeyRenderer : public TileRenderer {
  public:
    using TileRenderer::TileRenderer;
};

// Shows what fell in: the last victim with a picture of its own.
class HoleRenderer : public TileRenderer {
  public:
    using TileRenderer::TileRenderer;
    void init(Prop* prop, Kernel* kernel) override;
    void handleKilledSomething(const InputData& data);
};

class MonsterWallRenderer : public TileRenderer {
  public:
    using TileRenderer::TileRenderer;
    void render(IView* view) override;
};

// Frames 1/2 (closed/open) for a door across a row, 3/4 for one across a column; an open
// door sinks to layer -90, below what stands in it.
class DoorRenderer : public TileRenderer {
  public:
    static constexpr int CLOSED_LAYER = 0;
    static constexpr int OPEN_LAYER = -90;

    using TileRenderer::TileRenderer;
    void render(IView* view) override;
};

// Joins the wire to its neighbours: one of eleven shapes by which of the four cells around
// hold a wire, a switch, a switched thing or a power source.
class WireRenderer : public TileRenderer {
  public:
    using TileRenderer::TileRenderer;
    void beginUpdate(std::uint64_t stepTime, std::uint64_t stepDt) override;

    // The frame for the connected sides; 0 when none connects.
    static int frameFor(bool right, bool left, bool up, bool down);
};

// Joins a wall to the walls around it, so that rooms read as masses of rock rather than a
// grid of blocks. Each quarter of the cell looks at the two neighbours beside it and the one
// across its corner, and is an outer corner, an edge along a row, an edge along a column,
// an inner corner or inside; the frame is the one labelled "w" followed by the four states
// (top-left, top-right, bottom-left, bottom-right), 0 to 4 in that order.
class WallRenderer : public TileRenderer {
  public:
    enum Quarter { OUTER = 0, ALONG_ROW = 1, ALONG_COLUMN = 2, INNER = 3, INSIDE = 4 };

    // Which of the eight cells around hold a wall.
    struct Neighbours {
        bool left = false, right = false, up = false, down = false;
        bool upLeft = false, upRight = false, downLeft = false, downRight = false;
    };

    using TileRenderer::TileRenderer;
    void beginUpdate(std::uint64_t stepTime, std::uint64_t stepDt) override;

    // side: the neighbour beside the quarter is wall; across: the one above or below it;
    // corner: the one across its corner.
    static Quarter quarter(bool side, bool across, bool corner);
    static std::string frameLabel(const Neighbours& around);

  private:
    std::string shown_;
};

}  // namespace tw
