// The layer rule, checked: a file under src/LAYER includes only headers of its own layer
// and of the layers CMakeLists.txt lets it see (its DEPS, and theirs). Every layer exposes
// all of src/ to the compiler, so an upward include of a header-only file would otherwise
// build without a word.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tw::test {

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each layer and the tw_ layers it names in its tw_module line.
std::map<std::string, std::set<std::string>> declaredLayers(const std::string& cmake) {
    std::map<std::string, std::set<std::string>> layers;
    const std::regex module(R"(tw_module\(\s*(\w+)([^)]*)\))");
    const std::regex dep(R"(\btw_(\w+))");
    for (auto it = std::sregex_iterator(cmake.begin(), cmake.end(), module);
         it != std::sregex_iterator(); ++it) {
        auto& deps = layers[(*it)[1].str()];
        const std::string rest = (*it)[2].str();
        for (auto d = std::sregex_iterator(rest.begin(), rest.end(), dep);
             d != std::sregex_iterator(); ++d) {
            deps.insert((*d)[1].str());
        }
    }
    return layers;
}

// The layers one layer may see: itself and everything its DEPS reach.
std::set<std::string> visible(const std::map<std::string, std::set<std::string>>& layers,
                              const std::string& layer) {
    std::set<std::string> seen = {layer};
    std::vector<std::string> todo = {layer};
    while (!todo.empty()) {
        const std::string next = todo.back();
        todo.pop_back();
        auto it = layers.find(next);
        if (it == layers.end()) continue;
        for (const auto& dep : it->second) {
            if (seen.insert(dep).second) todo.push_back(dep);
        }
    }
    return seen;
}

// The includes of a source that reach upward, as "file: header" lines.
std::vector<std::string> upwardIncludes(const std::map<std::string, std::set<std::string>>& layers,
                                        const fs::path& sourceRoot) {
    std::vector<std::string> found;
    const std::regex include(R"(^\s*#\s*include\s*"(\w+)/([^"]+)\")");
    for (const auto& [layer, deps] : layers) {
        const fs::path folder = sourceRoot / layer;
        if (!fs::is_directory(folder)) continue;
        const std::set<std::string> allowed = visible(layers, layer);
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".cpp") continue;
            std::istringstream lines(readFile(entry.path()));
            std::string line;
            std::smatch match;
            while (std::getline(lines, line)) {
                if (!std::regex_search(line, match, include)) continue;
                const std::string target = match[1].str();
                // Only the layers are policed; a folder that is not a layer is not src/'s.
                if (!layers.contains(target) || allowed.contains(target)) continue;
                found.push_back(fs::relative(entry.path(), sourceRoot).string() + ": " + target +
                                "/" + match[2].str());
            }
        }
    }
    return found;
}

}  // namespace

TEST(LayerRuleTest, NoSourceIncludesALayerItDoesNotDependOn) {
    const fs::path root = TW_SOURCE_DIR;
    const auto layers = declaredLayers(readFile(root / "CMakeLists.txt"));
    ASSERT_TRUE(layers.contains("world") && layers.contains("shell") && layers.contains("engine"))
        << "the layer list in CMakeLists.txt was not found";
    for (const auto& line : upwardIncludes(layers, root / "src")) ADD_FAILURE() << line;
}

TEST(LayerRuleTest, AnUpwardIncludeIsFound) {
    const fs::path scratch = fs::temp_directory_path() / "tw_layer_rule_test";
    fs::remove_all(scratch);
    fs::create_directories(scratch / "low");
    fs::create_directories(scratch / "high");
    std::ofstream(scratch / "low" / "Low.h") << "#pragma once\n#include \"high/High.h\"\n";
    std::ofstream(scratch / "high" / "High.h") << "#pragma once\n#include \"low/Low.h\"\n";
    const auto layers = declaredLayers(
        "tw_module(low DEPS tw_platform)\n"
        "tw_module(high DEPS tw_low)\n");
    const auto found = upwardIncludes(layers, scratch);
    fs::remove_all(scratch);
    EXPECT_EQ(found, std::vector<std::string>{"low/Low.h: high/High.h"});
}

}  // namespace tw::test
