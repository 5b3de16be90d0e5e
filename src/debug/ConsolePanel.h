// The developer console on the stage: background, title bar with its copy, maximise and
// close buttons, the message list with its scroll bars and, in developer mode, the input
// line. It draws what DebugConsole holds and forwards the stage's keyboard, typed text,
// wheel and clicks to it; its own state is only where the list is scrolled.
//
// The panel listens to the stage for its whole life (the toggle key works while the console
// is closed) and is on the stage only while the console is open. Redrawing waits for the
// next frame, so a burst of log lines costs one redraw; render() draws at once.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/Time.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"
#include "platform/display/Event.h"
#include "platform/display/TextField.h"

namespace tw {

class DebugConsole;
class Stage;

class ConsolePanel {
  public:
    static constexpr double WHEEL_STEP = 4;
    static constexpr double BUTTON_SIZE = 12;
    static constexpr double BUTTON_GAP = 3;

    ConsolePanel(DebugConsole& console, Stage& stage);
    ~ConsolePanel();
    ConsolePanel(const ConsolePanel&) = delete;
    ConsolePanel& operator=(const ConsolePanel&) = delete;

    void show();
    void hide();
    // The console's state changed: redraw on the next frame.
    void update() { dirty_ = true; }
    void render();

    // Scrolling of the message list, in pixels from its top left corner.
    double scrollX() const { return scrollX_; }
    double scrollY() const { return scrollY_; }
    double contentWidth() const { return contentWidth_; }
    double contentHeight() const { return contentHeight_; }
    void wheel(int delta);
    void setScroll(double x, double y);

    const std::shared_ptr<Sprite>& root() const { return root_; }
    const std::shared_ptr<Sprite>& closeButton() const { return closeButton_; }
    const std::shared_ptr<Sprite>& maximizeButton() const { return maximizeButton_; }
    const std::shared_ptr<Sprite>& copyButton() const { return copyButton_; }
    const std::shared_ptr<Sprite>& verticalBar() const { return verticalBar_; }
    const std::shared_ptr<Sprite>& horizontalBar() const { return horizontalBar_; }
    const std::shared_ptr<TextField>& inputField() const { return inputField_; }
    const std::shared_ptr<Bitmap>& messageView() const { return messageView_; }

  private:
    void build();
    void syncMessages();
    void layoutParts();
    void drawMessages();
    void drawScrollBars();
    void drawInput();
    TextFormat textFormat(std::uint32_t color) const;
    double maxScrollX() const;
    double maxScrollY() const;
    void onStageAdded(Event& event);
    void startDrag(bool vertical, double stageX, double stageY);
    void dragTo(double stageX, double stageY);

    DebugConsole& console_;
    Stage& stage_;
    // Set when the stage is shared (the application's), so that its end can be noticed.
    std::weak_ptr<DisplayObject> stageOwned_;
    bool stageShared_ = false;
    bool shown_ = false;
    bool dirty_ = true;

    std::shared_ptr<Sprite> root_;
    std::shared_ptr<Shape> background_;
    std::shared_ptr<Shape> titleBar_;
    std::shared_ptr<TextField> title_;
    std::shared_ptr<Sprite> closeButton_, maximizeButton_, copyButton_;
    std::shared_ptr<Bitmap> messageView_;
    std::shared_ptr<Sprite> verticalBar_, horizontalBar_;
    std::shared_ptr<Shape> inputBackground_;
    std::shared_ptr<TextField> inputField_;
    std::shared_ptr<Shape> caret_;
    std::shared_ptr<TextField> measure_;

    // The message list, drawn into messageView_ so that it is clipped to the message area.
    std::shared_ptr<Container> list_;
    std::deque<std::pair<std::uint64_t, std::shared_ptr<TextField>>> fields_;
    std::uint64_t shownSerial_ = 0;

    double scrollX_ = 0, scrollY_ = 0;
    double contentWidth_ = 0, contentHeight_ = 0;

    struct Drag {
        bool vertical;
        double startPointer;
        double startScroll;
    };
    std::optional<Drag> drag_;

    std::vector<EventDispatcher::ListenerId> stageListeners_;
    FrameSignal::Id frameId_ = 0;
};

}  // namespace tw
