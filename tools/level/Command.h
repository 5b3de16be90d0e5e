// The commands of tarrowind-level. Each command is one file defining its run function; the
// table in Commands.cpp lists them. A command reports failure by throwing ToolError, which
// the dispatcher prints as "error: FILE: reason" with exit status 2.
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw::leveltool {

// A failure tied to one file (or to the command line when file is empty).
class ToolError : public std::runtime_error {
  public:
    ToolError(std::string file, const std::string& reason)
        : std::runtime_error(reason), file_(std::move(file)) {}
    const std::string& file() const { return file_; }

  private:
    std::string file_;
};

// Thrown for wrong arguments; the dispatcher prints the command's usage.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Command {
    std::string_view name;
    std::string_view arguments;  // "IN OUT"
    std::string_view summary;
    // Arguments after the command name; returns the exit status on success.
    int (*run)(const std::vector<std::string>& args);
};

std::span<const Command> commands();

}  // namespace tw::leveltool
