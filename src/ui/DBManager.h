// The game's dialogs: a static factory that builds each of them from its graphic in the
// asset library with the shared options (a darkened background and a 0.3 s fade-in; they
// close at once) and wires its buttons, then hands it to the one DialogBoxManager of the
// stage. Only one dialog is up at a time; asking for another meanwhile does nothing.
//
// Every show function returns the dialog it made, shown or not (nullptr when its graphic
// could not be made). The shell calls init once with its stage and connects the advert
// requests that follow the level-win and level-lose dialogs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/DialogBox.h"
#include "ui/DialogBoxManager.h"

namespace tw {

class Stage;

class DBManager {
  public:
    using Callback = DialogBox::Callback;

    // What the game's dialogs ask of the advert service right after they are shown.
    struct Adverts {
        std::function<void()> showFullScreen;  // after a level-win or level-lose dialog
        std::function<void()> offerRating;     // after a level-win dialog, once the above ran
    };

    static void init(Stage& stage);
    // The manager made by init, or nullptr before it.
    static DialogBoxManager* manager();
    static const DialogBoxOptions& sharedOptions();
    static void setAdverts(Adverts adverts);

    // "done_btn" closes it and calls onDone.
    static std::shared_ptr<DialogBox> showSettings(Callback onDone = {});
    // "next_btn", "retry_btn" and "leave_btn" close it and call their callback.
    static std::shared_ptr<DialogBox> showLevelWin(Callback onNext, Callback onRetry,
                                                   Callback onLeave);
    // "retry_btn" and "leave_btn" close it and call their callback; so does "skip_btn" when
    // the player may skip, and otherwise it takes no clicks and is drawn greyed.
    static std::shared_ptr<DialogBox> showLevelLose(Callback onRetry, Callback onSkip,
                                                    Callback onLeave, bool canSkip = true);
    // "title_txt" and "text_txt" show the texts; "yes_btn" and "no_btn" close it and call
    // their callback.
    static std::shared_ptr<DialogBox> showYesNo(const std::string& title, const std::string& text,
                                                Callback onYes, Callback onNo);

    // "title_txt" and "text_txt" show the texts; "ok_btn" closes it and calls onOk.
    static std::shared_ptr<DialogBox> showMessage(const std::string& title, const std::string& text,
                                                  Callback onOk = {});

    static void show(const std::shared_ptr<DialogBox>& dialog);
    static bool hasDialogBox();
    static void closeAll();

    // No manager, no advert hooks: the state before init. Tests start from here.
    static void reset();

  private:
    static std::shared_ptr<DialogBox> makeDialog(const std::string& className);
};

}  // namespace tw
