// The desktop's own file dialogs through zenity or kdialog. The tool is started with
// posix_spawn and an argument list (no shell ever parses a title, filter or file name),
// its standard output is collected without blocking on each displayed frame, and its exit
// status tells a chosen file (0) from a cancelled dialog (1).
#pragma once

#include <sys/types.h>

#include <optional>

#include "platform/Time.h"
#include "platform/dialogs/FileDialogs.h"

namespace tw {

class SystemFileDialogs final : public FileDialogs {
  public:
    enum class Tool { Zenity, Kdialog };

    // When a display is set and zenity or kdialog is on the PATH; otherwise nullptr.
    static std::unique_ptr<SystemFileDialogs> createIfAvailable();
    // The first executable of that name in the PATH.
    static std::optional<std::filesystem::path> findProgram(const std::string& name);

    SystemFileDialogs(Tool tool, std::filesystem::path program);
    ~SystemFileDialogs() override;

    void openFile(const std::string& title, const std::vector<FileFilter>& filters,
                  DialogCallback done) override;
    void saveFile(const std::string& title, const std::string& proposedName,
                  const std::vector<FileFilter>& filters, DialogCallback done) override;
    bool isOpen() const override { return child_ > 0 || pending_; }

    // The arguments after the program name.
    static std::vector<std::string> openArguments(Tool tool, const std::string& title,
                                                  const std::vector<FileFilter>& filters,
                                                  const std::filesystem::path& folder);
    static std::vector<std::string> saveArguments(Tool tool, const std::string& title,
                                                  const std::string& proposedName,
                                                  const std::vector<FileFilter>& filters,
                                                  const std::filesystem::path& folder);

    // Folder the dialogs start in; the folder of the last chosen file after that.
    void setStartFolder(std::filesystem::path folder) { startFolder_ = std::move(folder); }

  private:
    void start(std::vector<std::string> arguments, DialogCallback done);
    void poll();
    void finish(DialogResult result);

    Tool tool_;
    std::filesystem::path program_;
    std::filesystem::path startFolder_;
    pid_t child_ = -1;
    int output_ = -1;
    std::string collected_;
    bool pending_ = false;
    std::optional<DialogResult> failure_;
    DialogCallback done_;
    FrameSignal::Id frameId_ = 0;
};

}  // namespace tw
