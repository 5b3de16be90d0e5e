// DisplayObjectRenderer: a renderer that shows one graphic of the asset library. It adds
// the graphic to a view's display content when the view starts showing it and takes it out
// when the view stops, places it at the drawn position each render, and can show a few
// lines of debug text about its model above its bounds.
#pragma once

#include <memory>
#include <string>

#include "engine/Renderer.h"

namespace tw {

class DisplayObject;
class DisplayView;
class Graphics;
class MovieClip;
class TextField;

class DisplayObjectRenderer : public Renderer {
  public:
    explicit DisplayObjectRenderer(std::shared_ptr<DisplayObject> graphic = nullptr);
    ~DisplayObjectRenderer() override;

    // While true every renderer shows its debug text.
    static bool showDebugInfo;
    // This renderer's debug text alone (the editor's selected tile).
    bool showDebug = false;

    void setDisplayObject(std::shared_ptr<DisplayObject> graphic) {
        _displayObject = std::move(graphic);
    }
    const std::shared_ptr<DisplayObject>& displayObject() const { return _displayObject; }
    // The graphic as a timeline clip, or null.
    MovieClip* clip() const;

    void activate() override;
    void destroy() override;
    void enterView(IView* view) override;
    void exitView(IView* view) override;
    // The graphic's hit test at the stage point (drawn shape with shapeFlag, box without);
    // the bounds without a graphic.
    bool contains(double x, double y, bool shapeFlag = false) const override;
    void render(IView* view) override;
    void renderDebugInfo(IView* view);

    // The debug text field, while one is shown.
    const std::shared_ptr<TextField>& debugInfo() const { return _debugInfo; }
    // The lines of the debug text for the model.
    std::string debugText() const;

  protected:
    // The position and rotation (radians) the graphic is placed at; views sort by x() and
    // y(), which a subclass may answer differently.
    virtual double drawnX() const { return Renderer::x(); }
    virtual double drawnY() const { return Renderer::y(); }
    virtual double drawnRotation() const { return Renderer::rotation(); }
    // Puts the graphic exactly at the drawn position with the given rotation in degrees.
    void placeGraphic(double rotationDegrees);
    // Vector drawing above every graphic, in world pixels; nothing here.
    virtual void draw(Graphics& /*surface*/) {}
    // Calls draw with the view's drawing surface when it offers one.
    void drawOn(IView* view);
    // Goes to the frame unless the clip shows it already.
    void showFrame(int frame);
    int currentFrame() const;

    static DisplayView* displayViewOf(IView* view);

    // Listeners given to the model capture this token, not the renderer, so that a
    // renderer released before its model is never called.
    std::weak_ptr<bool> aliveToken() const { return alive_; }

    std::shared_ptr<DisplayObject> _displayObject;
    std::shared_ptr<TextField> _debugInfo;

  private:
    void dropDebugInfo();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tw
