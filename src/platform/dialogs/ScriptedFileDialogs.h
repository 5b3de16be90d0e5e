// File dialogs for tests: records every request and answers with scripted results, on the
// next displayed frame (as real dialogs answer between frames) or when the test responds.
#pragma once

#include <deque>
#include <optional>

#include "platform/Time.h"
#include "platform/dialogs/FileDialogs.h"

namespace tw {

class ScriptedFileDialogs final : public FileDialogs {
  public:
    struct Request {
        bool save = false;
        std::string title;
        std::string proposedName;
        std::vector<FileFilter> filters;
    };

    ScriptedFileDialogs() = default;
    ~ScriptedFileDialogs() override;

    // Answers for the coming requests, in order.
    void script(DialogResult result) { script_.push_back(std::move(result)); }
    void scriptChoice(const std::filesystem::path& path) {
        script({DialogOutcome::Chosen, path, {}});
    }
    void scriptCancel() { script({DialogOutcome::Cancelled, {}, {}}); }
    // Answers the open request now.
    void respond(const DialogResult& result);

    const std::vector<Request>& requests() const { return requests_; }

    void openFile(const std::string& title, const std::vector<FileFilter>& filters,
                  DialogCallback done) override;
    void saveFile(const std::string& title, const std::string& proposedName,
                  const std::vector<FileFilter>& filters, DialogCallback done) override;
    bool isOpen() const override { return static_cast<bool>(done_); }

  private:
    void request(Request request, DialogCallback done);

    std::deque<DialogResult> script_;
    std::vector<Request> requests_;
    DialogCallback done_;
    FrameSignal::Id frameId_ = 0;
};

}  // namespace tw
