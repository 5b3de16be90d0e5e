/*
 * Each accepted request is stored for the test to inspect, and its callback is held until
 * respond() delivers a result. If scripted answers are waiting, a frame subscription takes the
 * front one and passes it to respond(); otherwise the dialog stays open until the test responds.
 */
#include "platform/dialogs/ScriptedFileDialogs.h"

namespace tw {

ScriptedFileDialogs::~ScriptedFileDialogs() {
    if (frameId_) enterFrame().unsubscribe(frameId_);
}

void ScriptedFileDialogs::openFile(const std::string& title, const std::vector<FileFilter>& filters,
                                   DialogCallback done) {
    request({false, title, {}, filters}, std::move(done));
}

void ScriptedFileDialogs::saveFile(const std::string& title, const std::string& proposedName,
                                   const std::vector<FileFilter>& filters, DialogCallback done) {
    request({true, title, proposedName, filters}, std::move(done));
}

void ScriptedFileDialogs::request(Request request, DialogCallback done) {
    if (isOpen()) {
        if (done) done({DialogOutcome::Failed, {}, "a file dialog is already open"});
        return;
    }
    requests_.push_back(std::move(request));
    done_ = std::move(done);
    if (script_.empty()) return;
    frameId_ = enterFrame().subscribe([this] {
        DialogResult result = script_.front();
        script_.pop_front();
        respond(result);
    });
}

void ScriptedFileDialogs::respond(const DialogResult& result) {
    if (frameId_) {
        enterFrame().unsubscribe(frameId_);
        frameId_ = 0;
    }
    // The callback is moved out and cleared first, so it finds the dialog closed and may open
    // another one.
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(result);
}

}  // namespace tw
