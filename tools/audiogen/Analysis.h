// What a listener would notice in a rendered sound, as numbers: how loud it is once weighted
// the way ears weigh frequencies, how much of it is bright enough to cut through, how much of
// it small laptop speakers would lose, and whether a loop breathes at its join. The build's
// report and the generator's tests both use these, and the generator levels each sound by the
// same loudness it is later checked against.
#pragma once

#include <vector>

namespace tw::audiogen {

// The window over which an effect's loudness is taken: about as long as ears sum a short cue.
constexpr double EFFECT_WINDOW = 0.1;

// The signal through the two-stage K-weighting of broadcast loudness meters (a high shelf
// of about +4 dB above 2 kHz and a high-pass at 38 Hz), designed for the sample rate.
std::vector<double> kWeighted(const std::vector<float>& x, int sampleRate);

// Loudness of the loudest window (hop 10 ms) of K-weighted signal: -0.691 + 10 log10 of the
// mean square. A full-scale 1 kHz sine reads about -3 over any window length.
double loudestWindowLoudness(const std::vector<float>& x, int sampleRate, double windowSeconds);

// Loudness of the whole signal, for loops heard as a bed under everything else.
double averageLoudness(const std::vector<float>& x, int sampleRate);

// Share (0..1) of the signal's energy that passes a 4th-order Butterworth high-pass at hz.
double energyShareAbove(const std::vector<float>& x, int sampleRate, double hz);

// dB of energy lost through a 2nd-order Butterworth high-pass at hz (positive = lost): what
// a small speaker that cannot move air below hz leaves of the sound.
double highPassLossDb(const std::vector<float>& x, int sampleRate, double hz);

// For a loop: the RMS (dBFS) of the quietest of the windows around the join (the last, the
// one that straddles it and the first) and of the loop's median window, so a dip or a gap
// at the join shows as the one number far below the other.
struct LoopJoin {
    double joinDb = -200;
    double medianDb = -200;
};
LoopJoin loopJoin(const std::vector<float>& x, int sampleRate, double windowSeconds);

// The samples of a 16-bit file as floats in [-1, 1].
std::vector<float> toFloat(const std::vector<short>& pcm);

}  // namespace tw::audiogen
