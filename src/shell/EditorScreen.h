// EditorScreen: what the shell needs of the level editor's screen. The editor sits on a
// layer above the shell, so it derives from this class and the program's entry point tells
// the shell how to make one (MainOptions::createEditor). The shell adds the screen to
// itself, calls init with the level bytes of the last test play (or none), calls update
// once per displayed frame and destroy when it leaves the state, and listens on the screen
// for TEST with "levelBytes" and for BACK, the way out to the main menu.
//
// EditorScreenFor<T> makes any editor container with init(level bytes), update() and
// destroy() into such a screen, passing its TEST reports on.
//
// Without an editor the shell shows EditorPlaceholder, which says so and reports BACK (a
// click on it, or releasing Space) so that the shell can return to the main menu.
#pragma once

#include <memory>
#include <string>

#include "game/GameEvent.h"
#include "platform/ByteBuffer.h"
#include "platform/display/Container.h"
#include "shell/screens/ScreenControls.h"

namespace tw {

class TextField;

class EditorScreen : public Sprite {
  public:
    virtual void init(std::shared_ptr<ByteBuffer> levelBytes) = 0;
    virtual void update() = 0;
    virtual void destroy() = 0;
    std::string className() const override { return "EditorScreen"; }
};

template <class T>
class EditorScreenFor final : public EditorScreen {
  public:
    EditorScreenFor() : editor_(std::make_shared<T>()) {
        addChild(editor_);
        // A GameEvent does not bubble: the editor's reports are sent on from this screen.
        for (auto type : {GameEvent::TEST, GameEvent::BACK}) {
            editor_->addEventListener(std::string(type), [this](Event& event) {
                if (auto* report = event.as<GameEvent>()) {
                    GameEvent copy = report->clone();
                    dispatchEvent(copy);
                }
            });
        }
    }
    void init(std::shared_ptr<ByteBuffer> levelBytes) override {
        editor_->init(std::move(levelBytes));
    }
    void update() override { editor_->update(); }
    void destroy() override { editor_->destroy(); }
    T& editor() const { return *editor_; }

  private:
    std::shared_ptr<T> editor_;
};

class EditorPlaceholder final : public EditorScreen {
  public:
    static constexpr const char* TITLE = "LEVEL EDITOR";
    static constexpr const char* MESSAGE =
        "The level editor is not part of this build.\nClick or press Space to return to the "
        "menu.";

    EditorPlaceholder();

    void init(std::shared_ptr<ByteBuffer> levelBytes) override;
    void update() override {}
    void destroy() override;

    // Reports BACK (each time, until destroyed).
    void leave();
    const std::shared_ptr<ByteBuffer>& levelBytes() const { return levelBytes_; }
    std::string className() const override { return "EditorPlaceholder"; }

  private:
    std::shared_ptr<ByteBuffer> levelBytes_;
    StageKeyUp keys_;
    std::shared_ptr<TextField> message_;
    bool destroyed_ = false;
};

}  // namespace tw
