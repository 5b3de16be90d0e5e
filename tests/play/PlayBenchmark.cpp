// Measurements, not tests: run by hand with --gtest_also_run_disabled_tests. They print how
// long one drawn frame of a busy level with its HUD takes at 1x, and how much faster than
// real time a headless play runs.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "PlayFixture.h"
#include "level/LevelXml.h"
#include "platform/display/Compositor.h"

namespace tw::test {
namespace {

// Turns the XML test level into the binary form that startBytes takes. A parse error is noted with
// ADD_FAILURE because ASSERT macros cannot be used in a function that returns a value, so the
// function still goes on to write whatever the document holds.
ByteBufferPtr busyLevel() {
    std::ifstream in(std::string(TW_TEST_DATA_DIR) + "/play/full.lxl", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    pugi::xml_document doc;
    std::string error;
    if (!LevelXml::parse(text, doc, &error)) ADD_FAILURE() << error;
    auto bytes = std::make_shared<ByteBuffer>();
    LevelBinary::write(LevelXml::read(doc), *bytes);
    return bytes;
}

// The steady clock does not jump when the system time is set, and the double keeps fractions of a
// millisecond.
double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

TEST(PlayBenchmark, DISABLED_DrawnFrameOfABusyLevelAtOneX) {
    HeadlessPlay play(16);
    ASSERT_TRUE(play.startBytes(busyLevel(), HeadlessPlay::seasonedPlayer())) << play.error();
    // By 3000 ms the characters' 2000 ms arrival is over, so the measured frames show the level in
    // play.
    play.runTo(3000);
    Compositor compositor;
    // The first render is timed apart from the loop, since rasterising the art would otherwise
    // raise the average of the 200 frames that follow.
    const auto coldStart = std::chrono::steady_clock::now();
    compositor.render(play.stage(), 800, 550);  // art rasterised once
    const double cold = msSince(coldStart);
    constexpr int FRAMES = 200;
    double drawing = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < FRAMES; ++i) {
        play.frame();
        // Only the render counts towards drawing, while total also takes in play.frame(). The gap
        // between the two printed averages is therefore roughly what the play's own frame costs.
        const auto drawStart = std::chrono::steady_clock::now();
        compositor.render(play.stage(), 800, 550);
        drawing += msSince(drawStart);
    }
    const double total = msSince(start);
    std::printf(
        "busy level, 800x550: first frame %.1f ms; then %.2f ms a drawn frame, %.2f ms "
        "with the play's frame; %d objects drawn\n",
        cold, drawing / FRAMES, total / FRAMES, compositor.stats().objectsDrawn);
}

TEST(PlayBenchmark, DISABLED_HeadlessPlayAgainstRealTime) {
    HeadlessPlay play(16);
    ASSERT_TRUE(play.startBytes(busyLevel(), HeadlessPlay::seasonedPlayer())) << play.error();
    const auto start = std::chrono::steady_clock::now();
    play.run(600000);
    const double wall = msSince(start);
    // The speed is worked out from the time the play reached, not from the 600000 ms asked for, so
    // it holds if the play ends sooner: 60000 ms played in 200 ms gives 300 times.
    std::printf("busy level: %llu ms of play in %.0f ms, %.0f times real time (%s)\n",
                static_cast<unsigned long long>(play.timeMs()), wall, play.timeMs() / wall,
                play.outcome().c_str());
}

}  // namespace
}  // namespace tw::test
