/*
 * Draws the tiles of a level: each renderer reads its model through prop(), turns cell positions
 * into pixels and picks a frame of its clip. beginUpdate() can record the position before a step,
 * update() works out the drawn position and render() puts the graphic there. Switches, movables
 * and holes also listen to outputs of their model, while walls and wires look at the static tiles
 * around them to choose a piece that joins up. Movables slide there by a tween while they move.
 */
#include "render/TileRenderer.h"

#include <string>
#include <unordered_map>

#include "engine/Prop.h"
#include "engine/TriggerEvent.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/MovieClip.h"
#include "platform/tween/Tween.h"
#include "world/CharacterRoster.h"
#include "world/FixedTiles.h"
#include "world/Grid.h"
#include "world/Monsters.h"
#include "world/Movable.h"
#include "world/Switches.h"
#include "world/Tile.h"

namespace tw {

namespace {

bool switchIsOn(const Prop* prop) {
    // The two kinds of switch are separate types, so each is tried in turn; a null model or one of
    // another type counts as off.
    if (const auto* trigger = dynamic_cast<const Trigger*>(prop)) return trigger->isOn();
    if (const auto* triggerable = dynamic_cast<const Triggerable*>(prop))
        return triggerable->isOn();
    return false;
}

}  // namespace

// ---- TileRenderer ----

TileRenderer::TileRenderer(std::shared_ptr<DisplayObject> graphic)
    : DisplayObjectRenderer(std::move(graphic)) {
    if (auto* mc = clip()) {
        mc->setMouseEnabled(false);
        mc->setMouseChildren(false);
    }
    // With interpolation off, update() takes the model's position as it is and beginUpdate()
    // records nothing.
    lerpValues_ = false;
}

Tile* TileRenderer::tile() const {
    return dynamic_cast<Tile*>(prop());
}

void TileRenderer::activate() {
    if (isActive()) return;
    // The pixel position at once, so that a slide never starts from the cell numbers.
    if (const Prop* p = prop()) {
        drawnX_ = prevPixelX_ = TILE_WIDTH * p->x();
        drawnY_ = prevPixelY_ = TILE_HEIGHT * p->y();
    }
    DisplayObjectRenderer::activate();
    if (const Tile* t = tile()) {
        // A tile's size counts cells, so a tile 2 cells wide has bounds of 2 * TILE_WIDTH pixels.
        bounds_.width = TILE_WIDTH * t->width;
        bounds_.height = TILE_HEIGHT * t->height;
    }
    updateBounds();
}

void TileRenderer::beginUpdate(std::uint64_t stepTime, std::uint64_t stepDt) {
    if (!lerpValues_ || !prop()) return;
    Renderer::beginUpdate(stepTime, stepDt);
    // This is where the blend in update() starts, so it has to be read before the step moves the
    // model.
    prevPixelX_ = TILE_WIDTH * prop()->x();
    prevPixelY_ = TILE_HEIGHT * prop()->y();
}

void TileRenderer::update(std::uint64_t renderTime, std::uint64_t frameDt, std::uint64_t stepDt) {
    if (!prop()) return;
    Renderer::update(renderTime, frameDt, stepDt);
    const double pixelX = TILE_WIDTH * prop()->x();
    const double pixelY = TILE_HEIGHT * prop()->y();
    if (lerpValues_) {
        // With a previous x of 80, a current one of 120 and a factor of 0.25, the tile is drawn at
        // 90.
        drawnX_ = lerp(prevPixelX_, pixelX, lerpFactor());
        drawnY_ = lerp(prevPixelY_, pixelY, lerpFactor());
    } else {
        drawnX_ = pixelX;
        drawnY_ = pixelY;
    }
    updateBounds();
}

void TileRenderer::updateBounds() {
    bounds_.x = drawnX_;
    bounds_.y = drawnY_;
}

void TileRenderer::render(IView* view) {
    placeGraphic(0);
    renderDebugInfo(view);
}

void TileRenderer::listen(const std::string& output,
                          std::function<void(const InputData&)> handler) {
    Prop* model = prop();
    if (!model) return;
    // The model holds this listener and may outlive the renderer. The handler runs only while the
    // token can still be locked, so a late output does not reach a renderer that is gone.
    model->addOutputListener(output, FunctionKey{this, output},
                             [alive = aliveToken(), handler](const InputData& data) {
                                 if (alive.lock()) handler(data);
                             });
}

// ---- Two-frame switches ----

void TriggerableRenderer::activate() {
    if (isActive()) return;
    TileRenderer::activate();
    listenTo(TriggerEvent::TRIGGER, &TriggerableRenderer::handleTrigger);
    // Shown at once as well as on each trigger, so a switch that is already on at activation does
    // not wait for its next trigger to look right.
    showFrame(switchIsOn(prop()) ? 2 : 1);
}

void TriggerableRenderer::handleTrigger(const InputData&) {
    // The state is read from the model and not from the event's data, so the picture follows the
    // switch itself.
    showFrame(switchIsOn(prop()) ? 2 : 1);
}

// ---- Movables ----

void MovableRenderer::activate() {
    if (isActive()) return;
    TileRenderer::activate();
    listenTo("onMove", &MovableRenderer::handlePropMove);
}

double MovableRenderer::x() const {
    // During a slide this is where the graphic is at the moment, while drawnX() is where the slide
    // ends.
    return _displayObject ? _displayObject->x() : drawnX();
}

double MovableRenderer::y() const {
    return _displayObject ? _displayObject->y() : drawnY();
}

bool MovableRenderer::isMoving() const {
    const auto* movable = dynamic_cast<const Movable*>(prop());
    return movable && (movable->movingh || movable->movingv);
}

bool MovableRenderer::isTweening() const {
    return _displayObject && Tween::isTweening(*_displayObject);
}

void MovableRenderer::slide() {
    const auto* movable = dynamic_cast<const Movable*>(prop());
    if (!_displayObject || !movable) return;
    TweenProps to;
    to.x = drawnX();
    to.y = drawnY();
    // render() asks for this at each pass while the model moves, so the target follows the drawn
    // position.
    Tween::to(_displayObject, movable->tweenTime, to);
}

void MovableRenderer::place() {
    placeGraphic(0);
}

void MovableRenderer::render(IView* view) {
    if (isMoving()) {
        // There is a third case, with no branch: the model has stopped but its tween still runs.
        // The graphic is then left alone, since placing it would make it jump to the end of the
        // slide.
        slide();
    } else if (!isTweening()) {
        place();
    }
    renderDebugInfo(view);
}

void PushBlockRenderer::render(IView* view) {
    if (isMoving()) {
        slide();
        // Frame 3 stays up after the block has stopped, until the tween is over; then the block is
        // placed and shows frame 2 with a character near, or 1 without.
        showFrame(3);
    } else if (!isTweening()) {
        place();
        const auto* block = dynamic_cast<const PushBlock*>(prop());
        showFrame(block && block->isCharacterNear ? 2 : 1);
    }
    renderDebugInfo(view);
}

// ---- Pictures chosen by the model ----

void CollectibleRenderer::render(IView* view) {
    TileRenderer::render(view);
    // Read again at each render, so a new frame number on the model shows at the next pass.
    if (const auto* collectible = dynamic_cast<const Collectible*>(prop()))
        showFrame(collectible->frame);
}

void TutorialRenderer::render(IView* view) {
    TileRenderer::render(view);
    if (const auto* tutorial = dynamic_cast<const Tutorial*>(prop())) showFrame(tutorial->frame);
}

// ---- Holes ----

void HoleRenderer::init(Prop* prop, Kernel* kernel) {
    TileRenderer::init(prop, kernel);
    // Follows the base init because listen() does nothing without a model. Listening from here
    // rather than from activate() means a kill before activation is heard too.
    listenTo("killedSomething", &HoleRenderer::handleKilledSomething);
}

void HoleRenderer::handleKilledSomething(const InputData& data) {
    // The bull is the one monster a hole swallows; each character has its own picture.
    constexpr int BULL_FRAME = 2;
    if (!data.activator) return;
    const std::string& classname = data.activator->classname();
    // A victim that is neither the bull nor in the roster leaves the hole's picture as it is.
    if (classname == "bullMonster") {
        showFrame(BULL_FRAME);
    } else if (const CharacterEntry* entry = rosterEntry(classname)) {
        showFrame(entry->holeFrame);
    }
}

// ---- Monster walls ----

void MonsterWallRenderer::render(IView* view) {
    placeGraphic(0);
    if (const auto* wall = dynamic_cast<const MonsterWall*>(prop())) {
        // The heavy character takes precedence: with both flags set the wall shows frame 3, with
        // only the first set frame 2, and with neither frame 1.
        if (wall->isCharacterNear && !wall->isHeavyCharacterNear) {
            showFrame(2);
        } else if (wall->isHeavyCharacterNear) {
            showFrame(3);
        } else {
            showFrame(1);
        }
    }
    renderDebugInfo(view);
    drawOn(view);
}

// ---- Doors ----

void DoorRenderer::render(IView* view) {
    TileRenderer::render(view);
    const auto* door = dynamic_cast<const Door*>(prop());
    if (!door) return;
    // An odd facing picks the second pair of frames: facing 1 or 3 shows 3 closed and 4 open,
    // facing 0 or 2 shows 1 closed and 2 open.
    const bool across = door->facing() % 2 == 1;
    if (door->isOn()) {
        showFrame(across ? 4 : 2);
        // The layer changes with the state, so a door that opens or closes also moves in the
        // drawing order.
        setLayer(OPEN_LAYER);
    } else {
        showFrame(across ? 3 : 1);
        setLayer(CLOSED_LAYER);
    }
}

// ---- Wires ----

int WireRenderer::frameFor(bool right, bool left, bool up, bool down) {
    // The order matters, since each test up to the corners ignores the sides it does not name. A
    // wire joined right, left and up must meet the test for 10 before the one for 6, which it
    // would pass as well. A single neighbour gives a straight piece, and none gives 0.
    if (right && left && up && down) return 11;
    if (right && left && up) return 10;
    if (left && up && down) return 9;
    if (right && left && down) return 8;
    if (right && up && down) return 7;
    if (left && up) return 6;
    if (left && down) return 5;
    if (right && down) return 4;
    if (right && up) return 3;
    if ((up || down) && !right && !left) return 2;
    if ((right || left) && !up && !down) return 1;
    return 0;
}

void WireRenderer::beginUpdate(std::uint64_t stepTime, std::uint64_t stepDt) {
    TileRenderer::beginUpdate(stepTime, stepDt);
    const Tile* wire = tile();
    const Grid* grid = wire ? wire->grid() : nullptr;
    if (!grid) return;
    auto connects = [grid](std::uint32_t column, std::uint32_t row) {
        // Only static tiles are looked up, so a movable tile standing beside a wire does not bend
        // it.
        const Tile* t = grid->getStaticTileAt(column, row);
        return dynamic_cast<const Wire*>(t) || dynamic_cast<const Trigger*>(t) ||
               dynamic_cast<const Triggerable*>(t) || dynamic_cast<const PowerSource*>(t);
    };
    const std::uint32_t c = wire->column(), r = wire->row();
    // Off the left or top edge the cell numbers wrap to huge values, which the grid has not.
    const int frame =
        frameFor(connects(c + 1, r), connects(c - 1, r), connects(c, r - 1), connects(c, r + 1));
    // A wire with no neighbour keeps the frame it has.
    if (frame != 0) showFrame(frame);
}

// ---- WallRenderer ----

WallRenderer::Quarter WallRenderer::quarter(bool side, bool across, bool corner) {
    // The diagonal counts only when both neighbours beside it are walls; a lone diagonal wall
    // still gives OUTER.
    if (side && across) return corner ? INSIDE : INNER;
    if (side) return ALONG_ROW;
    if (across) return ALONG_COLUMN;
    return OUTER;
}

std::string WallRenderer::frameLabel(const Neighbours& n) {
    const Quarter quarters[4] = {quarter(n.left, n.up, n.upLeft), quarter(n.right, n.up, n.upRight),
                                 quarter(n.left, n.down, n.downLeft),
                                 quarter(n.right, n.down, n.downRight)};
    std::string label = "w";
    // The digits stand for upper left, upper right, lower left and lower right, in that order.
    // They are the enum's own values, so each has to stay within 0 to 9, and renumbering them
    // would ask the clip for other labels.
    for (Quarter q : quarters) label += char('0' + int(q));
    return label;
}

void WallRenderer::beginUpdate(std::uint64_t stepTime, std::uint64_t stepDt) {
    TileRenderer::beginUpdate(stepTime, stepDt);
    const Tile* wall = tile();
    const Grid* grid = wall ? wall->grid() : nullptr;
    MovieClip* mc = clip();
    if (!grid || !mc) return;
    // Signed and wide, so that the cell left of column 0 is -1, which isWall() turns away before
    // the cast to unsigned could wrap it.
    const std::int64_t c = wall->column(), r = wall->row();
    auto isWall = [grid](std::int64_t column, std::int64_t row) {
        if (column < 0 || row < 0) return false;
        return dynamic_cast<const Wall*>(
                   grid->getStaticTileAt(std::uint32_t(column), std::uint32_t(row))) != nullptr;
    };
    Neighbours n;
    n.left = isWall(c - 1, r);
    n.right = isWall(c + 1, r);
    n.up = isWall(c, r - 1);
    n.down = isWall(c, r + 1);
    n.upLeft = isWall(c - 1, r - 1);
    n.upRight = isWall(c + 1, r - 1);
    n.downLeft = isWall(c - 1, r + 1);
    n.downRight = isWall(c + 1, r + 1);
    std::string label = frameLabel(n);
    // The neighbours are checked at each step, so a wall that appears or goes is noticed, but the
    // clip is moved only when the label differs.
    if (label == shown_) return;
    shown_ = std::move(label);
    mc->gotoAndStop(shown_);
}

}  // namespace tw
