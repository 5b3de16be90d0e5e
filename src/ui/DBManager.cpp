/*
 * Builds the game's dialogs from named graphics, wires their buttons to the caller's callbacks and
 * hands them to one shared DialogBoxManager. Each show function follows the same path: makeDialog
 * creates the box, the buttons and texts are set up, and show passes it on. The manager and the
 * advert hooks live in one static state, where init creates the manager and reset clears both. A
 * graphic that can't be made gives a null result, and the callbacks are then dropped without being
 * called.
 */
#include "ui/DBManager.h"

#include <utility>

#include "debug/Debug.h"
#include "platform/assets/Assets.h"
#include "platform/display/Button.h"
#include "platform/display/ColorTransform.h"
#include "platform/display/TextField.h"
#include "ui/SettingsDB.h"

namespace tw {

namespace {

struct State {
    // Null before init and again after reset, so each use checks it first.
    std::unique_ptr<DialogBoxManager> manager;
    DBManager::Adverts adverts;
};

State& state() {
    static State s;
    return s;
}

const DialogBoxOptions SHARED_OPTIONS{.showBackground = true, .fadeIn = true};

// A button the player may not use: no clicks, no hand cursor, drawn at half brightness.
void greyOut(DisplayObject& child) {
    if (auto* interactive = dynamic_cast<InteractiveObject*>(&child))
        interactive->setMouseEnabled(false);
    // A Button is also disabled as such, besides losing the mouse.
    if (auto* button = dynamic_cast<Button*>(&child)) button->setEnabled(false);
    ColorTransform grey;
    // Halves each colour channel, so 200 becomes 100; the alpha multiplier isn't touched.
    grey.redMultiplier = grey.greenMultiplier = grey.blueMultiplier = 0.5;
    child.setColorTransform(grey);
}

// A graphic that is no container or lacks the field is reported as an error, and the dialog is
// still shown without that text.
void setText(const DialogBox& dialog, const char* childName, const std::string& text) {
    auto* holder = dynamic_cast<Container*>(dialog.graphic().get());
    auto field = holder ? holder->getChild<TextField>(childName) : nullptr;
    if (field)
        field->setText(text);
    else
        Debug::error("Dialog graphic has no text field", childName);
}

}  // namespace

void DBManager::init(Stage& stage) {
    SettingsDB::registerClass();
    // A second call replaces the earlier manager.
    state().manager = std::make_unique<DialogBoxManager>(&stage);
}

DialogBoxManager* DBManager::manager() {
    return state().manager.get();
}

const DialogBoxOptions& DBManager::sharedOptions() {
    return SHARED_OPTIONS;
}

void DBManager::setAdverts(Adverts adverts) {
    state().adverts = std::move(adverts);
}

// Every caller must check for null before adding callbacks.
std::shared_ptr<DialogBox> DBManager::makeDialog(const std::string& className) {
    auto graphic = Assets::create(className);
    if (!graphic) {
        Debug::error("Cannot make the dialog graphic", className);
        return nullptr;
    }
    return std::make_shared<DialogBox>(std::move(graphic), SHARED_OPTIONS);
}

std::shared_ptr<DialogBox> DBManager::showSettings(Callback onDone) {
    // Repeated from init, so the settings graphic can be made even if init hasn't run.
    SettingsDB::registerClass();
    auto dialog = makeDialog(SettingsDB::CLASS_NAME);
    if (!dialog) return nullptr;
    dialog->addCloseCallback("done_btn", std::move(onDone));
    show(dialog);
    return dialog;
}

std::shared_ptr<DialogBox> DBManager::showLevelWin(Callback onNext, Callback onRetry,
                                                   Callback onLeave) {
    auto dialog = makeDialog("LevelWinDB");
    if (!dialog) return nullptr;
    dialog->addCloseCallback("next_btn", std::move(onNext));
    dialog->addCloseCallback("retry_btn", std::move(onRetry));
    dialog->addCloseCallback("leave_btn", std::move(onLeave));
    // The dialog goes up before any advert hook runs.
    show(dialog);
    // Copies: an advert callback may replace the hooks.
    Adverts adverts = state().adverts;
    // Either hook may be unset, and an empty function must not be called.
    if (adverts.showFullScreen) adverts.showFullScreen();
    if (adverts.offerRating) adverts.offerRating();
    return dialog;
}

std::shared_ptr<DialogBox> DBManager::showLevelLose(Callback onRetry, Callback onSkip,
                                                    Callback onLeave, bool canSkip) {
    auto dialog = makeDialog("LevelLoseDB");
    if (!dialog) return nullptr;
    dialog->addCloseCallback("retry_btn", std::move(onRetry));
    // Without the right to skip, onSkip is never attached and the button is greyed out instead, so
    // the dialog keeps its usual shape.
    if (canSkip) {
        dialog->addCloseCallback("skip_btn", std::move(onSkip));
    } else if (auto* holder = dynamic_cast<Container*>(dialog->graphic().get())) {
        if (auto skip = holder->getChildByName("skip_btn")) greyOut(*skip);
    }
    dialog->addCloseCallback("leave_btn", std::move(onLeave));
    show(dialog);
    // Copied for the same reason as in showLevelWin; losing offers no rating.
    Adverts adverts = state().adverts;
    if (adverts.showFullScreen) adverts.showFullScreen();
    return dialog;
}

std::shared_ptr<DialogBox> DBManager::showYesNo(const std::string& title, const std::string& text,
                                                Callback onYes, Callback onNo) {
    auto dialog = makeDialog("YesNoDB");
    if (!dialog) return nullptr;
    setText(*dialog, "title_txt", title);
    setText(*dialog, "text_txt", text);
    dialog->addCloseCallback("yes_btn", std::move(onYes));
    dialog->addCloseCallback("no_btn", std::move(onNo));
    // The back button is the refusing one, so backing out can't count as a yes.
    dialog->setBackButton("no_btn");
    show(dialog);
    return dialog;
}

std::shared_ptr<DialogBox> DBManager::showMessage(const std::string& title, const std::string& text,
                                                  Callback onOk) {
    auto dialog = makeDialog("MessageDB");
    if (!dialog) return nullptr;
    setText(*dialog, "title_txt", title);
    setText(*dialog, "text_txt", text);
    dialog->addCloseCallback("ok_btn", std::move(onOk));
    // With a single button, going back is the same as accepting.
    dialog->setBackButton("ok_btn");
    show(dialog);
    return dialog;
}

// Without a manager nothing is shown, though the show functions still return the dialog they made.
void DBManager::show(const std::shared_ptr<DialogBox>& dialog) {
    if (state().manager) state().manager->show(dialog);
}

bool DBManager::hasDialogBox() {
    return state().manager && state().manager->hasDialogBox();
}

void DBManager::closeAll() {
    if (state().manager) state().manager->closeAll();
}

void DBManager::reset() {
    // Open dialogs are closed while their manager still exists. Afterwards show does nothing until
    // init is called again, and the advert hooks have to be set anew.
    if (state().manager) state().manager->closeAll();
    state().manager.reset();
    state().adverts = {};
}

}  // namespace tw
