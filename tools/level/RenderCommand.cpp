// tarrowind-level render LEVEL --out FILE.png [--inputs FILE] [--at-ms N] [--scale S]
// Plays a level headless as the play command does, up to play time N (default 0, the first
// frame), and writes what the player sees then, the stage with the HUD, as a PNG image of
// 800 x 550 pixels times S (default 1).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Command.h"
#include "platform/display/Compositor.h"
#include "platform/display/Stage.h"
#include "play/HeadlessPlay.h"

namespace tw::leveltool {

// Shared with the play command (PlayCommand.cpp).
std::uint64_t optionNumber(const std::map<std::string, std::string>& options,
                           const std::string& name, std::uint64_t fallback);
std::map<std::string, std::string> parsePlayOptions(const std::vector<std::string>& args,
                                                    const std::set<std::string>& allowed,
                                                    std::string& level);
std::unique_ptr<HeadlessPlay> startHeadlessPlay(const std::string& level,
                                                const std::map<std::string, std::string>& options);

namespace {

constexpr double MAX_SCALE = 8;

double scaleOption(const std::map<std::string, std::string>& options) {
    auto it = options.find("--scale");
    if (it == options.end()) return 1;
    std::size_t used = 0;
    double scale = 0;
    try {
        scale = std::stod(it->second, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != it->second.size() || !std::isfinite(scale) || scale <= 0 ||
        scale > MAX_SCALE) {
        throw UsageError("--scale takes a number above 0 and at most 8, not '" + it->second + "'");
    }
    return scale;
}

}  // namespace

int runRender(const std::vector<std::string>& args) {
    std::string level;
    const auto options = parsePlayOptions(
        args, {"--out", "--inputs", "--at-ms", "--scale", "--frame-ms", "--progress"}, level);
    auto out = options.find("--out");
    if (out == options.end()) throw UsageError("missing --out FILE.png");
    const double scale = scaleOption(options);
    const std::uint64_t atMs = optionNumber(options, "--at-ms", 0);

    auto play = startHeadlessPlay(level, options);
    play->runTo(atMs);

    const Stage& stage = play->stage();
    const int width = static_cast<int>(std::lround(stage.stageWidth() * scale));
    const int height = static_cast<int>(std::lround(stage.stageHeight() * scale));
    Compositor compositor;
    const Image& image = compositor.render(stage, width, height);
    const std::string temporary = out->second + ".tmp.png";
    if (!image.writePng(temporary)) {
        std::remove(temporary.c_str());
        throw ToolError(out->second, "cannot write the image");
    }
    if (std::rename(temporary.c_str(), out->second.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        throw ToolError(out->second, std::strerror(error));
    }
    return 0;
}

}  // namespace tw::leveltool
