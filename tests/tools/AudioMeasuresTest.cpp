// The measurements the generator levels and checks its sounds by, against signals whose
// answers are known: a full-scale 1 kHz sine reads -3 loudness, a tone below the cut of a
// high-pass loses what the filter's slope says, and a loop with a hole at its end shows it.
#include "Analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

namespace ag = tw::audiogen;
constexpr int FS = 44100;
constexpr double PI = 3.14159265358979323846;

std::vector<float> sine(double hz, double amplitude, double seconds) {
    std::vector<float> x(size_t(seconds * FS));
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = float(amplitude * std::sin(2 * PI * hz * double(i) / FS));
    }
    return x;
}

TEST(AudioMeasuresTest, LoudnessOfSinesFollowsTheMetersReference) {
    struct Case {
        double hz, amplitude, expected, tolerance;
    };
    // K-weighting lifts 1 kHz by 0.69 dB (which the -0.691 offsets), the top by 4 dB, and
    // cuts the deep bass.
    for (const Case& c : {Case{997, 1.0, -3.01, 0.1}, Case{997, 0.1, -23.01, 0.1},
                          Case{8000, 0.1, -19.7, 0.2}, Case{20, 0.1, -36.0, 3.0}}) {
        SCOPED_TRACE(c.hz);
        const auto x = sine(c.hz, c.amplitude, 1.0);
        EXPECT_NEAR(ag::averageLoudness(x, FS), c.expected, c.tolerance);
        EXPECT_NEAR(ag::loudestWindowLoudness(x, FS, 0.1), c.expected, c.tolerance + 0.1);
    }
}

TEST(AudioMeasuresTest, TheLoudestWindowFindsABurstInSilenceAndShortSoundsCountLess) {
    std::vector<float> x(FS, 0.0f);
    const auto burst = sine(997, 0.5, 0.2);
    std::copy(burst.begin(), burst.end(), x.begin() + FS / 2);
    EXPECT_NEAR(ag::loudestWindowLoudness(x, FS, 0.1), -9.03, 0.2);
    EXPECT_LT(ag::averageLoudness(x, FS), -15.0);
    // 20 ms of tone over a 100 ms window: a fifth of the energy, 7 dB less.
    EXPECT_NEAR(ag::loudestWindowLoudness(sine(997, 0.5, 0.02), FS, 0.1), -9.03 - 6.99, 0.3);
}

TEST(AudioMeasuresTest, BandShareAndHighPassLossSeparateLowFromHigh) {
    struct Case {
        double hz, shareAbove1k, loss200;
    };
    // A 2nd-order Butterworth at 200 Hz passes (f/fc)^4 / (1 + (f/fc)^4) of a tone's power.
    for (const Case& c : {Case{100, 0.0, 12.30}, Case{200, 0.0, 3.01}, Case{400, 0.004, 0.26},
                          Case{1000, 0.5, 0.0}, Case{4000, 1.0, 0.0}}) {
        SCOPED_TRACE(c.hz);
        const auto x = sine(c.hz, 0.5, 1.0);
        EXPECT_NEAR(ag::energyShareAbove(x, FS, 1000), c.shareAbove1k, 0.02);
        EXPECT_NEAR(ag::highPassLossDb(x, FS, 200), c.loss200, 0.15);
    }
}

TEST(AudioMeasuresTest, ALoopThatFadesOutBeforeItsJoinShowsADip) {
    auto loop = sine(441, 0.3, 1.0);  // a whole number of cycles: a seamless loop
    const auto even = ag::loopJoin(loop, FS, 0.03);
    EXPECT_NEAR(even.joinDb, even.medianDb, 0.1);
    for (size_t i = loop.size() - FS / 50; i < loop.size(); ++i) {
        loop[i] = 0;
    }
    const auto dipped = ag::loopJoin(loop, FS, 0.03);
    EXPECT_LT(dipped.joinDb, dipped.medianDb - 4.0);
    EXPECT_NEAR(dipped.medianDb, even.medianDb, 0.1);
}

}  // namespace
