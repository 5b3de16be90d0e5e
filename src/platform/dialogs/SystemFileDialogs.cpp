/*
 * Runs one dialog at a time as a child process and turns its output and exit status into a
 * DialogResult. The two public calls build the argument list for the tool and hand it to start(),
 * which subscribes to the frame signal, opens a pipe and spawns the program. From then on poll()
 * runs on each frame, gathering output until the child has ended, and finish() clears the state
 * and calls the callback. Failures to start take the same path through poll(), and the destructor
 * ends a child that is still running.
 */
#include "platform/dialogs/SystemFileDialogs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace tw {

namespace {

// A description may not hold the separators the tools use between it and the patterns.
std::string cleanDescription(std::string text) {
    for (char& c : text) {
        if (c == '|' || c == '\n' || c == '(' || c == ')') c = ' ';
    }
    return text;
}

// Patterns holding a space, newline or bar are dropped, because those characters separate patterns
// and filters in the tools' arguments. The patterns *.png and *.jpg give "*.png *.jpg"; an empty
// result means no usable pattern.
std::string joinPatterns(const FileFilter& filter) {
    std::string joined;
    for (const auto& pattern : filter.patterns) {
        if (pattern.find_first_of(" \n|") != std::string::npos) continue;
        if (!joined.empty()) joined += ' ';
        joined += pattern;
    }
    return joined;
}

// The error_code overload keeps a deleted or unreadable working folder from throwing; HOME and
// then the root take its place.
std::filesystem::path defaultFolder() {
    std::error_code ec;
    auto current = std::filesystem::current_path(ec);
    if (!ec) return current;
    const char* home = std::getenv("HOME");
    return home ? std::filesystem::path(home) : std::filesystem::path("/");
}

// Builds one line per filter, patterns before the bar: "*.png *.jpg|Images". Filters without a
// usable pattern are left out, and an empty text tells the callers to add no filter argument.
std::string kdialogFilters(const std::vector<FileFilter>& filters) {
    std::string text;
    for (const auto& filter : filters) {
        std::string patterns = joinPatterns(filter);
        if (patterns.empty()) continue;
        if (!text.empty()) text += '\n';
        text += patterns + "|" + cleanDescription(filter.description);
    }
    return text;
}

}  // namespace

std::optional<std::filesystem::path> SystemFileDialogs::findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path || name.find('/') != std::string::npos) return std::nullopt;
    std::string all = path;
    std::size_t start = 0;
    // With "/usr/bin:/bin", 13 characters long, start goes 0, 9, 14 and the loop ends after the
    // second folder.
    while (start <= all.size()) {
        std::size_t end = all.find(':', start);
        if (end == std::string::npos) end = all.size();
        std::string folder = all.substr(start, end - start);
        // An empty or relative PATH entry would run whatever lies in the working folder.
        if (!folder.empty() && folder[0] == '/') {
            std::filesystem::path candidate = std::filesystem::path(folder) / name;
            std::error_code ec;
            // Folders can carry the execute bit too, so access() alone would accept one.
            if (std::filesystem::is_regular_file(candidate, ec) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::unique_ptr<SystemFileDialogs> SystemFileDialogs::createIfAvailable() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
    if (auto zenity = findProgram("zenity")) {
        return std::make_unique<SystemFileDialogs>(Tool::Zenity, *zenity);
    }
    if (auto kdialog = findProgram("kdialog")) {
        return std::make_unique<SystemFileDialogs>(Tool::Kdialog, *kdialog);
    }
    return nullptr;
}

SystemFileDialogs::SystemFileDialogs(Tool tool, std::filesystem::path program)
    : tool_(tool), program_(std::move(program)), startFolder_(defaultFolder()) {}

SystemFileDialogs::~SystemFileDialogs() {
    // The subscription captures this, so it has to go before the object does. The waitpid below
    // reaps the ended child so that it does not remain as a zombie; the callback is not called.
    if (frameId_) enterFrame().unsubscribe(frameId_);
    if (child_ > 0) {
        ::kill(child_, SIGTERM);
        int status = 0;
        ::waitpid(child_, &status, 0);
    }
    if (output_ >= 0) ::close(output_);
}

std::vector<std::string> SystemFileDialogs::openArguments(Tool tool, const std::string& title,
                                                          const std::vector<FileFilter>& filters,
                                                          const std::filesystem::path& folder) {
    if (tool == Tool::Zenity) {
        // Joining an empty name adds a trailing slash, "/home/me" becoming "/home/me/", which
        // makes zenity open that folder instead of preselecting it in its parent.
        std::vector<std::string> args = {"--file-selection", "--title=" + title,
                                         "--filename=" + (folder / "").string()};
        for (const auto& filter : filters) {
            std::string patterns = joinPatterns(filter);
            if (!patterns.empty()) {
                args.push_back("--file-filter=" + cleanDescription(filter.description) + " | " +
                               patterns);
            }
        }
        return args;
    }
    std::vector<std::string> args = {"--title", title, "--getopenfilename", folder.string()};
    std::string patterns = kdialogFilters(filters);
    if (!patterns.empty()) args.push_back(patterns);
    return args;
}

std::vector<std::string> SystemFileDialogs::saveArguments(Tool tool, const std::string& title,
                                                          const std::string& proposedName,
                                                          const std::vector<FileFilter>& filters,
                                                          const std::filesystem::path& folder) {
    // Only the last component of the proposed name is used, so it cannot point elsewhere.
    const std::string name = std::filesystem::path(proposedName).filename().string();
    if (tool == Tool::Zenity) {
        std::vector<std::string> args = {"--file-selection", "--save", "--confirm-overwrite",
                                         "--title=" + title,
                                         "--filename=" + (folder / name).string()};
        for (const auto& filter : filters) {
            std::string patterns = joinPatterns(filter);
            if (!patterns.empty()) {
                args.push_back("--file-filter=" + cleanDescription(filter.description) + " | " +
                               patterns);
            }
        }
        return args;
    }
    std::vector<std::string> args = {"--title", title, "--getsavefilename",
                                     (folder / name).string()};
    std::string patterns = kdialogFilters(filters);
    if (!patterns.empty()) args.push_back(patterns);
    return args;
}

void SystemFileDialogs::openFile(const std::string& title, const std::vector<FileFilter>& filters,
                                 DialogCallback done) {
    if (isOpen()) {
        if (done) done({DialogOutcome::Failed, {}, "a file dialog is already open"});
        return;
    }
    start(openArguments(tool_, title, filters, startFolder_), std::move(done));
}

void SystemFileDialogs::saveFile(const std::string& title, const std::string& proposedName,
                                 const std::vector<FileFilter>& filters, DialogCallback done) {
    if (isOpen()) {
        if (done) done({DialogOutcome::Failed, {}, "a file dialog is already open"});
        return;
    }
    start(saveArguments(tool_, title, proposedName, filters, startFolder_), std::move(done));
}

// Marks the dialog open and subscribes before anything can fail, so that a failed pipe or spawn is
// only stored in failure_ and reaches the callback on a later frame, not from inside openFile() or
// saveFile().
void SystemFileDialogs::start(std::vector<std::string> arguments, DialogCallback done) {
    done_ = std::move(done);
    pending_ = true;
    collected_.clear();
    failure_.reset();
    frameId_ = enterFrame().subscribe([this] { poll(); });

    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the dialog program; only the copy that dup2 makes
    // on descriptor 1 stays open there.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        failure_ =
            DialogResult{DialogOutcome::Failed, {}, std::string("pipe: ") + std::strerror(errno)};
        return;
    }
    std::vector<std::string> argvStrings;
    argvStrings.push_back(program_.string());
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into argvStrings, so those strings may not be changed or moved until
    // posix_spawn has returned; the null entry ends the list.
    for (auto& arg : argvStrings) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno, hence strerror(spawned)
    // below.
    const int spawned =
        ::posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        failure_ =
            DialogResult{DialogOutcome::Failed,
                         {},
                         "cannot start " + program_.string() + ": " + std::strerror(spawned)};
        return;
    }
    child_ = pid;
    // The read end is made non-blocking because poll() reads until nothing is left, which would
    // otherwise hold up the frame until the dialog closes.
    output_ = pipeFds[0];
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
}

void SystemFileDialogs::poll() {
    if (failure_) {
        DialogResult result = *failure_;
        finish(result);
        return;
    }
    char buffer[4096];
    // Draining on every frame keeps the child from blocking on a full pipe. The loop stops when
    // the pipe is empty for now, at end of file or on an error.
    for (;;) {
        ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n > 0) {
            collected_.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    int status = 0;
    pid_t done = ::waitpid(child_, &status, WNOHANG);
    if (done == 0) return;
    // Whatever the child wrote just before it ended.
    for (;;) {
        ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n <= 0) break;
        collected_.append(buffer, static_cast<std::size_t>(n));
    }
    // The child has been reaped and its number may be reused, so the destructor must not signal
    // it.
    child_ = -1;
    DialogResult result;
    if (done < 0) {
        result = {DialogOutcome::Failed, {}, "lost the dialog process"};
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        // Without a newline, find() gives npos and substr() takes the whole output. An empty line
        // with status 0 counts as a cancel.
        std::string line = collected_.substr(0, collected_.find('\n'));
        if (line.empty()) {
            result = {DialogOutcome::Cancelled, {}, {}};
        } else {
            result = {DialogOutcome::Chosen, std::filesystem::path(line), {}};
            startFolder_ = result.path.parent_path();
        }
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 1) {
        result = {DialogOutcome::Cancelled, {}, {}};
    } else {
        result = {DialogOutcome::Failed,
                  {},
                  WIFEXITED(status)
                      ? "the dialog ended with status " + std::to_string(WEXITSTATUS(status))
                      : std::string("the dialog was killed")};
    }
    finish(result);
}

// Resets everything before the callback runs, so the callback sees a closed dialog and can start
// the next one without its new state being overwritten. Expects child_ to be -1 already.
void SystemFileDialogs::finish(DialogResult result) {
    if (output_ >= 0) ::close(output_);
    output_ = -1;
    enterFrame().unsubscribe(frameId_);
    frameId_ = 0;
    pending_ = false;
    failure_.reset();
    auto done = std::move(done_);
    done_ = nullptr;
    if (done) done(result);
}

}  // namespace tw
