// Reading and writing mono 16-bit PCM WAV files, and the level measurements the build
// prints for every generated sound.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw::audiogen {

struct WavData {
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<int16_t> samples;  // interleaved if channels > 1
};

// Converts [-1, 1] floats to 16-bit samples with rounding and clipping.
std::vector<int16_t> toPcm16(const std::vector<float>& signal);

// Writes a canonical 44-byte-header RIFF/WAVE file; false when the file cannot be written.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate);

// Reads a PCM WAV file (fmt chunk anywhere before data); empty when it is not one.
std::optional<WavData> readWav(const std::string& path);

struct Levels {
    double seconds = 0;
    double peakDb = -200;    // dBFS of the largest sample
    double dcOffset = 0;     // mean sample value, full scale = 1
    double loopJump = 0;     // |last - first| sample step, full scale = 1
    double typicalStep = 0;  // mean |s[i+1] - s[i]| over the whole file
};

Levels measure(const std::vector<int16_t>& samples, int sampleRate);

}  // namespace tw::audiogen
