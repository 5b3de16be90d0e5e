/*
 * Measures sounds: their weighted loudness, how their energy is spread over frequency, and whether
 * a loop dips where its end meets its start. The filters share one small second-order stage;
 * builder functions compute its coefficients, and filtered() runs a copy of the signal through a
 * list of stages. Mean squares become decibels, with -200 standing for silence where a logarithm
 * would have no value.
 */
#include "Analysis.h"

#include <algorithm>
#include <cmath>

namespace tw::audiogen {
namespace {

constexpr double PI = 3.14159265358979323846;

// The default coefficients pass a signal through unchanged. z1 and z2 carry state between samples,
// so a stage must not be shared between signals.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double run(double x) {
        // transposed direct form II
        const double y = b0 * x + z1;
        // z1 needs the old z2, so it has to be updated first.
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Dividing by a0 lets run() leave that coefficient out.
Biquad normalised(double b0, double b1, double b2, double a0, double a1, double a2) {
    Biquad q;
    q.b0 = b0 / a0;
    q.b1 = b1 / a0;
    q.b2 = b2 / a0;
    q.a1 = a1 / a0;
    q.a2 = a2 / a0;
    return q;
}

Biquad highPass(double hz, double qFactor, int fs) {
    const double w = 2.0 * PI * hz / fs, c = std::cos(w), alpha = std::sin(w) / (2.0 * qFactor);
    // The numerator sums to zero, so a constant offset is removed.
    return normalised((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// The two stages of the meters' weighting, redrawn for any sample rate from the analogue
// prototype behind their published 48 kHz coefficients.
Biquad kShelf(int fs) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    // The tangent makes up for the frequency warping of the digital filter, and needs f0 below
    // half the sample rate.
    const double k = std::tan(PI * f0 / fs);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    // Gain is 1 at zero frequency and vh at the top, about 1.58 for 4 dB.
    return normalised(vh + vb * k / q + k * k, 2.0 * (k * k - vh), vh - vb * k / q + k * k,
                      1.0 + k / q + k * k, 2.0 * (k * k - 1.0), 1.0 - k / q + k * k);
}

Biquad kHighPass(int fs) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(PI * f0 / fs);
    return normalised(1.0, -2.0, 1.0, 1.0 + k / q + k * k, 2.0 * (k * k - 1.0),
                      1.0 - k / q + k * k);
}

double energy(const std::vector<double>& x) {
    double e = 0;
    for (double v : x) {
        e += v * v;
    }
    return e;
}

double energy(const std::vector<float>& x) {
    double e = 0;
    for (float v : x) {
        e += double(v) * v;
    }
    return e;
}

// Stages are taken by value, so each call starts from their initial state.
std::vector<double> filtered(const std::vector<float>& x, std::vector<Biquad> stages) {
    std::vector<double> y(x.begin(), x.end());
    for (auto& s : stages) {
        for (double& v : y) {
            v = s.run(v);
        }
    }
    return y;
}

double loudnessOf(double meanSquare) {
    // A mean square of 0.01 gives -20.691.
    return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : -200.0;
}

}  // namespace

std::vector<double> kWeighted(const std::vector<float>& x, int sampleRate) {
    return filtered(x, {kShelf(sampleRate), kHighPass(sampleRate)});
}

double loudestWindowLoudness(const std::vector<float>& x, int sampleRate, double windowSeconds) {
    const std::vector<double> k = kWeighted(x, sampleRate);
    const size_t window = std::max<size_t>(1, size_t(windowSeconds * sampleRate));
    const size_t hop = std::max<size_t>(1, size_t(sampleRate / 100));
    // A sound shorter than the window counts as that window with silence after it: ears
    // sum energy over about that long, so a very short tick is heard as quieter.
    std::vector<double> prefix(k.size() + 1, 0.0);
    // With running sums, a window's energy is one subtraction, whatever its length.
    for (size_t i = 0; i < k.size(); ++i) {
        prefix[i + 1] = prefix[i] + k[i] * k[i];
    }
    double best = 0;
    if (k.size() <= window) {
        // A sound filling a quarter of the window reads about 6 dB below its own average.
        best = prefix.back() / double(window);
    }
    for (size_t start = 0; start + window <= k.size(); start += hop) {
        best = std::max(best, (prefix[start + window] - prefix[start]) / double(window));
    }
    return loudnessOf(best);
}

double averageLoudness(const std::vector<float>& x, int sampleRate) {
    if (x.empty()) {
        return -200.0;
    }
    return loudnessOf(energy(kWeighted(x, sampleRate)) / double(x.size()));
}

double energyShareAbove(const std::vector<float>& x, int sampleRate, double hz) {
    const double total = energy(x);
    if (total <= 0) {
        return 0;
    }
    // These two Q values together form a fourth-order Butterworth high-pass.
    const double high = energy(
        filtered(x, {highPass(hz, 0.5411961, sampleRate), highPass(hz, 1.3065630, sampleRate)}));
    return high / total;
}

double highPassLossDb(const std::vector<float>& x, int sampleRate, double hz) {
    const double total = energy(x);
    const double left = energy(filtered(x, {highPass(hz, 0.70710678, sampleRate)}));
    if (total <= 0) {
        return 0;
    }
    // If a quarter of the energy remains, the loss is about 6 dB.
    return left > 0 ? 10.0 * std::log10(total / left) : 200.0;
}

LoopJoin loopJoin(const std::vector<float>& x, int sampleRate, double windowSeconds) {
    LoopJoin j;
    const size_t window = size_t(windowSeconds * sampleRate);
    if (window < 2 || x.size() < 4 * window) {
        return j;
    }
    auto rmsDb = [&](size_t start) {
        double e = 0;
        for (size_t i = 0; i < window; ++i) {
            // Wrapping the index lets a window run over the end into the start, as a loop plays.
            const double v = x[(start + i) % x.size()];
            e += v * v;
        }
        e /= double(window);
        return e > 0 ? 10.0 * std::log10(e) : -200.0;
    };
    // With 1000 samples and a window of 100, the starts are 900, 950 and 0; the quietest counts,
    // so a dip on either side shows.
    j.joinDb = std::min({rmsDb(x.size() - window), rmsDb(x.size() - window / 2), rmsDb(0)});
    std::vector<double> all;
    for (size_t s = 0; s + window <= x.size(); s += window) {
        all.push_back(rmsDb(s));
    }
    // A partial sort is enough for the median; an even count takes the upper middle value.
    std::nth_element(all.begin(), all.begin() + long(all.size() / 2), all.end());
    j.medianDb = all[all.size() / 2];
    return j;
}

std::vector<float> toFloat(const std::vector<short>& pcm) {
    std::vector<float> x(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        // This maps -32768 to -1 and 32767 to just under 1.
        x[i] = float(pcm[i] / 32768.0);
    }
    return x;
}

}  // namespace tw::audiogen
