// Running the built executables from the tool tests: each run's output is captured through
// files in the test's own scratch folder, so tests can run side by side.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace tw::tooltest {

struct ToolRun {
    int status;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// A new, empty folder of its own under the temporary folder. Process ids are not enough to
// keep runs apart: test runs in separate sandboxes share /tmp and can share an id as well.
inline std::filesystem::path scratchFolder(const std::string& prefix) {
    std::string name = prefix;
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::filesystem::filesystem_error(
        "cannot make a scratch folder", pattern, std::error_code(errno, std::generic_category()));
    return pattern;
}

// A test with a new, empty folder of its own for what the tools it runs read and write,
// named after the test and removed when it ends.
template <class Base = ::testing::Test>
class ScratchFolderTest : public Base {
  protected:
    explicit ScratchFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = scratchFolder(prefix_ + info->name());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path at(const std::string& name) const { return dir_ / name; }

    std::filesystem::path dir_;

  private:
    std::string prefix_;
};

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// program and args are passed quoted, each as one word.
inline ToolRun runTool(const std::string& program, const std::vector<std::string>& args,
                       const std::filesystem::path& scratch) {
    const auto outPath = scratch / "stdout.txt";
    const auto errPath = scratch / "stderr.txt";
    std::string command = "'" + program + "'";
    for (const auto& a : args) command += " '" + a + "'";
    command += " >'" + outPath.string() + "' 2>'" + errPath.string() + "'";
    const int raw = std::system(command.c_str());
    ToolRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(outPath), slurp(errPath)};
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return r;
}

}  // namespace tw::tooltest
