// A modal message of the game: a dialog graphic from the asset library put in the middle of
// the stage over an optional darkened background that swallows every click meant for what
// lies below. The dialog animates in and out by its options, and turns clicks on named
// children of its graphic into callbacks, either closing it first or leaving it open.
//
// A dialog is created closed, opened by show, closing from a close click until close, then
// closed for good: the DialogBoxManager that showed it takes it off the stage and destroys
// it. Dialogs are display objects and so are made with std::make_shared.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "platform/tween/Tween.h"
#include "ui/FocusRing.h"

namespace tw {

class Stage;

// What a dialog may be given; an absent field keeps its default. Times are in seconds.
struct DialogBoxOptions {
    std::optional<bool> showBackground{};            // false
    std::optional<std::uint32_t> backgroundColor{};  // 0x000000
    std::optional<double> backgroundAlpha{};         // 0.5, reached at the stage's edges
    std::optional<bool> fadeIn{};                    // false
    std::optional<double> fadeInTime{};              // 0.3
    std::optional<bool> fadeOut{};                   // false
    std::optional<double> fadeOutTime{};             // 0.2
    std::optional<bool> scaleIn{};                   // false: grow the graphic from 0.1
    std::optional<double> scaleInTime{};             // 0.3
    std::optional<Ease> scaleInEase{};               // quadratic ease-out
    std::optional<bool> scaleOut{};                  // false: shrink the graphic to 0.1
    std::optional<double> scaleOutTime{};            // 0.2
    std::optional<Ease> scaleOutEase{};              // quadratic ease-in
};

class DialogBox : public Sprite {
  public:
    using Callback = std::function<void()>;

    // Throws std::invalid_argument when the graphic is not a display object (null).
    explicit DialogBox(std::shared_ptr<DisplayObject> graphic,
                       const DialogBoxOptions& options = {});
    ~DialogBox() override;

    // Every option back to its default, then each one given.
    void init(const DialogBoxOptions& options);

    // Puts the dialog on top of the stage and starts its entrance; nothing once destroyed.
    void show(Stage& stage);

    // A click on the named child of the graphic closes the dialog, then calls the callback.
    // Throws std::invalid_argument when the graphic has no such child or the child cannot
    // receive clicks. A second registration for a name replaces the first.
    void addCloseCallback(const std::string& childName, Callback callback = {});
    // The same, but the dialog stays open.
    void addCallback(const std::string& childName, Callback callback = {});

    // Starts closing: fades or shrinks out by the options, or closes at once.
    void closeAnim();
    // Closed and not closing; tells onClose.
    void close();
    // Drops the graphic and onClose; a destroyed dialog is not shown again.
    void destroy();

    const std::shared_ptr<DisplayObject>& graphic() const { return graphic_; }
    bool closed() const { return closed_; }
    bool closing() const { return closing_; }
    // The child whose click is being handled, or "" between clicks.
    const std::string& clickedProp() const { return clickedProp_; }

    bool showBackground() const { return showBackground_; }
    std::uint32_t backgroundColor() const { return backgroundColor_; }
    double backgroundAlpha() const { return backgroundAlpha_; }
    bool fadeIn() const { return fadeIn_; }
    double fadeInTime() const { return fadeInTime_; }
    bool fadeOut() const { return fadeOut_; }
    double fadeOutTime() const { return fadeOutTime_; }
    bool scaleIn() const { return scaleIn_; }
    double scaleInTime() const { return scaleInTime_; }
    Ease scaleInEase() const { return scaleInEase_; }
    bool scaleOut() const { return scaleOut_; }
    double scaleOutTime() const { return scaleOutTime_; }
    Ease scaleOutEase() const { return scaleOutEase_; }

    // Set by the manager that shows the dialog.
    std::function<void(DialogBox&)> onClose;

    // Keys and the pad move a glow over the dialog's buttons (FocusRing): the ones given
    // callbacks first, in the order they were given, then any other clickable part of the
    // graphic. Escape clicks the named child, when one is set.
    FocusRing& focusRing() { return *focusRing_; }
    void setBackButton(const std::string& childName);

    std::string className() const override { return "DialogBox"; }

  private:
    struct Registration {
        Callback callback;
        bool closes = false;
        ListenerId listener = 0;
        std::weak_ptr<DisplayObject> child;
    };
    void registerCallback(const std::string& childName, Callback callback, bool closes);
    void handleClick(const std::string& childName);
    void unhookChildren();

    std::shared_ptr<DisplayObject> graphic_;
    std::map<std::string, Registration> callbacks_;
    std::vector<std::string> callbackOrder_;
    std::unique_ptr<FocusRing> focusRing_;
    bool closed_ = true;
    bool closing_ = false;
    std::string clickedProp_;

    bool showBackground_ = false;
    std::uint32_t backgroundColor_ = 0x000000;
    double backgroundAlpha_ = 0.5;
    bool fadeIn_ = false;
    double fadeInTime_ = 0.3;
    bool fadeOut_ = false;
    double fadeOutTime_ = 0.2;
    bool scaleIn_ = false;
    double scaleInTime_ = 0.3;
    Ease scaleInEase_ = Ease::QuadOut;
    bool scaleOut_ = false;
    double scaleOutTime_ = 0.2;
    Ease scaleOutEase_ = Ease::QuadIn;
};

}  // namespace tw
