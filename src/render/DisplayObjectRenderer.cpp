/*
 * Keeps one graphic, and an optional debug text field, in step with a model and with the views
 * that show it. Entering a view adds both to its content, each render places the graphic before
 * updating the text and calling the drawing hook, and leaving or destroying takes them out again.
 * A view that is not a DisplayView passes through the base bookkeeping and gets no graphics.
 */
#include "render/DisplayObjectRenderer.h"

#include <cstdio>
#include <numbers>

#include "engine/IView.h"
#include "engine/Prop.h"
#include "platform/display/Container.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "render/DisplayView.h"

namespace tw {

bool DisplayObjectRenderer::showDebugInfo = false;

namespace {

std::string oneDecimal(double value) {
    char text[64];
    // snprintf cuts the text to the buffer, so a huge value loses digits instead of overflowing
    // it.
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

void removeFromParent(DisplayObject& object) {
    // Goes through the object's own parent, so no view has to be known; an object without a parent
    // is left as it is.
    if (Container* parent = object.parent()) parent->removeChild(object);
}

}  // namespace

DisplayObjectRenderer::DisplayObjectRenderer(std::shared_ptr<DisplayObject> graphic)
    : _displayObject(std::move(graphic)) {}

DisplayObjectRenderer::~DisplayObjectRenderer() = default;

MovieClip* DisplayObjectRenderer::clip() const {
    // Null both without a graphic and when the graphic is of another type. The pointer does not
    // own the clip.
    return dynamic_cast<MovieClip*>(_displayObject.get());
}

DisplayView* DisplayObjectRenderer::displayViewOf(IView* view) {
    return dynamic_cast<DisplayView*>(view);
}

void DisplayObjectRenderer::placeGraphic(double rotationDegrees) {
    if (!_displayObject) return;
    _displayObject->setPosition(drawnX(), drawnY());
    _displayObject->setRotation(rotationDegrees);
}

void DisplayObjectRenderer::activate() {
    if (isActive()) return;
    Renderer::activate();
    // Places the graphic at once, so it is not left at an old position until the first render.
    // Rotation is kept in radians and placeGraphic takes degrees.
    placeGraphic(drawnRotation() * 180 / std::numbers::pi);
}

void DisplayObjectRenderer::destroy() {
    // A graphic still shown by a view would otherwise stay in its content for good: the
    // view can no longer reach it through this renderer.
    if (_displayObject) removeFromParent(*_displayObject);
    dropDebugInfo();
    _displayObject.reset();
    Renderer::destroy();
}

void DisplayObjectRenderer::enterView(IView* view) {
    Renderer::enterView(view);
    DisplayView* display = displayViewOf(view);
    if (!display) return;
    if (_displayObject) display->addDisplayChild(_displayObject);
    // Added after the graphic so that the text lies above it.
    if (_debugInfo) display->addDisplayChild(_debugInfo);
}

void DisplayObjectRenderer::exitView(IView* view) {
    Renderer::exitView(view);
    DisplayView* display = displayViewOf(view);
    if (!display) return;
    // The graphic may have been replaced or moved to another parent since it entered, so only a
    // direct child of this view is removed.
    if (_displayObject && display->hasDisplayChild(*_displayObject))
        display->removeDisplayChild(*_displayObject);
    if (_debugInfo && display->hasDisplayChild(*_debugInfo))
        display->removeDisplayChild(*_debugInfo);
}

bool DisplayObjectRenderer::contains(double x, double y, bool shapeFlag) const {
    if (_displayObject) return _displayObject->hitTestPoint(x, y, shapeFlag);
    return Renderer::contains(x, y, shapeFlag);
}

void DisplayObjectRenderer::render(IView* view) {
    placeGraphic(drawnRotation() * 180 / std::numbers::pi);
    renderDebugInfo(view);
    drawOn(view);
}

void DisplayObjectRenderer::drawOn(IView* view) {
    if (DisplayView* display = displayViewOf(view)) {
        if (Graphics* surface = display->drawingSurface()) draw(*surface);
    }
}

std::string DisplayObjectRenderer::debugText() const {
    const Prop* model = prop();
    if (!model) return {};
    std::string text = "cls=" + model->classname();
    if (model->targetname() && !model->targetname()->empty())
        text += "\ntgt=" + *model->targetname();
    text += "\nid=" + std::to_string(model->id());
    text += "\nx=" + oneDecimal(model->x());
    text += "\ny=" + oneDecimal(model->y());
    text += "\nr=" + oneDecimal(model->rotation());
    return text;
}

void DisplayObjectRenderer::renderDebugInfo(IView* view) {
    DisplayView* display = displayViewOf(view);
    if (!display) return;
    if (!showDebugInfo && !showDebug) {
        // Switching both flags off removes the field at the next render; switching one on builds a
        // new one.
        dropDebugInfo();
        return;
    }
    if (!_debugInfo) {
        _debugInfo = std::make_shared<TextField>();
        TextFormat format;
        format.size = 12;
        format.color = 0xFFFFFF;
        _debugInfo->setFormat(format);
        _debugInfo->setMultiline(true);
        _debugInfo->setSelectable(false);
        _debugInfo->setMouseEnabled(false);
    }
    // Checked first because addDisplayChild would move a field already there to the top on each
    // render.
    if (!display->hasDisplayChild(*_debugInfo)) display->addDisplayChild(_debugInfo);
    _debugInfo->setText(debugText());
    // The field is as tall as its lines (plus the 2-unit gutter above and below).
    _debugInfo->setSize(500, _debugInfo->textHeight() + 4);
    // Must follow setText, since the height depends on the lines. With bounds at y 100 and text 60
    // high, the field is 64 tall at y 35 and ends at 99, just above the bounds.
    _debugInfo->setPosition(bounds_.x, bounds_.y - _debugInfo->textHeight() - 5);
}

void DisplayObjectRenderer::dropDebugInfo() {
    if (!_debugInfo) return;
    // Detached before the pointer is dropped, as the parent is reached through the field.
    removeFromParent(*_debugInfo);
    _debugInfo.reset();
}

void DisplayObjectRenderer::showFrame(int frame) {
    MovieClip* mc = clip();
    // Skipping the current frame avoids a needless jump, but also means a clip already on it gets
    // no stop call.
    if (mc && mc->currentFrame() != frame) mc->gotoAndStop(frame);
}

int DisplayObjectRenderer::currentFrame() const {
    const MovieClip* mc = clip();
    return mc ? mc->currentFrame() : 0;
}

}  // namespace tw
