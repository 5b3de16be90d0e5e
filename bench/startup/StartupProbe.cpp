// Start-up to the first menu frame, in a fresh process as the player meets it: opens the
// window, makes the shell and steps frames until the main menu has been drawn, then prints
// "cpu_ms wall_ms frames": the process's CPU time and the time since the process began,
// both up to that frame. scripts/bench.sh runs it a few times and reports the median.
// The save store goes to a temporary folder, so a player's own progress is never touched.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "debug/DebugConsole.h"
#include "game/SaveUtil.h"
#include "platform/display/Stage.h"
#include "platform/sdl/Application.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "shell/Main.h"
#include "ui/DBManager.h"

namespace {

// Milliseconds since the process began, from its start time in /proc (in clock ticks since
// boot, so only as fine as a tick).
double msSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string field;
    // The command name may hold blanks but ends with ')'; the start time is field 22.
    std::getline(stat, field, ')');
    for (int i = 3; i <= 22; ++i) stat >> field;
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double startMs = std::stod(field) * 1000.0 / ticks;
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return static_cast<double>(boot.tv_sec) * 1000.0 + static_cast<double>(boot.tv_nsec) / 1e6 -
           startMs;
}

}  // namespace

int main() {
    tw::TemporaryStoreFolder folder;
    folder.install();
    std::string error;
    auto app = tw::Application::create({}, &error);
    if (!app) {
        std::fprintf(stderr, "cannot open the window: %s\n", error.c_str());
        return 1;
    }
    auto shell = std::make_shared<tw::Main>();
    app->stage().addChild(shell);
    int frames = 0;
    while (frames < 600) {
        app->step();
        ++frames;
        if (shell->menu()) break;
    }
    const double cpuMs = 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    const double wallMs = msSinceProcessStart();
    const bool reached = shell->menu() != nullptr;

    app->stage().removeChild(*shell);
    shell.reset();
    tw::DBManager::reset();
    tw::DebugTools::reset();
    tw::SaveUtil::reset();
    if (!reached) {
        std::fprintf(stderr, "the main menu did not appear within %d frames\n", frames);
        return 1;
    }
    std::printf("%.1f %.1f %d\n", cpuMs, wallMs, frames);
    return 0;
}
