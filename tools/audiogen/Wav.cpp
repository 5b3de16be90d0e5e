// Mono 16-bit WAV files: a header, a data chunk and little-endian samples.
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace tw::audiogen {
namespace {

// Shifting bytes out lowest first gives the little-endian order WAV needs, whatever the byte order
// of the machine.
void put32(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff),
                       char((v >> 24) & 0xff)};
    out.write(b, 4);
}

void put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
    out.write(b, 2);
}

// Does no bounds check: the caller must know that four bytes from at exist. Each byte is widened
// before its shift, since a high byte moved up 24 bits would not fit a signed int.
uint32_t get32(const std::vector<unsigned char>& d, size_t at) {
    return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) |
           (uint32_t(d[at + 3]) << 24);
}

uint16_t get16(const std::vector<unsigned char>& d, size_t at) {
    return uint16_t(d[at] | (d[at + 1] << 8));
}

}  // namespace

std::vector<int16_t> toPcm16(const std::vector<float>& signal) {
    std::vector<int16_t> out(signal.size());
    for (size_t i = 0; i < signal.size(); ++i) {
        // Clamping comes before scaling, so loud input flattens at the limit rather than wrapping
        // round. Scaling by 32767 keeps the range symmetric: -1.0 becomes -32767, and 0.5 becomes
        // 16383.5, which rounds to 16384.
        const double v = std::clamp(double(signal[i]), -1.0, 1.0) * 32767.0;
        out[i] = int16_t(std::lround(v));
    }
    return out;
}

bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int sampleRate) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        return false;
    }
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36. 100 samples give 200 data bytes and a size of 236.
    put32(out, 36 + dataBytes);
    out.write("WAVE", 4);
    out.write("fmt ", 4);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, uint32_t(sampleRate));
    put32(out, uint32_t(sampleRate * 2));
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (int16_t s : samples) {
        put16(out, uint16_t(s));
    }
    // Stream errors stick, so one test here reports a failure from any earlier write.
    return bool(out);
}

// Walks the chunks in file order and returns at the first data chunk that follows a 16-bit PCM
// format chunk; other chunks are skipped.
std::optional<WavData> readWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    if (d.size() < 12 || std::string(d.begin(), d.begin() + 4) != "RIFF" ||
        std::string(d.begin() + 8, d.begin() + 12) != "WAVE") {
        return std::nullopt;
    }
    WavData wav;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= d.size()) {
        const std::string id(d.begin() + long(at), d.begin() + long(at) + 4);
        const uint32_t size = get32(d, at + 4);
        const size_t body = at + 8;
        // A chunk that claims more bytes than remain rejects the file, which keeps the reads below
        // in bounds.
        if (body + size > d.size()) {
            return std::nullopt;
        }
        if (id == "fmt " && size >= 16) {
            if (get16(d, body) != 1) {
                return std::nullopt;
            }
            wav.channels = get16(d, body + 2);
            wav.sampleRate = int(get32(d, body + 4));
            wav.bitsPerSample = get16(d, body + 14);
            haveFormat = true;
        } else if (id == "data" && haveFormat && wav.bitsPerSample == 16) {
            // Channels stay interleaved, and an odd last byte is dropped.
            wav.samples.resize(size / 2);
            for (size_t i = 0; i < wav.samples.size(); ++i) {
                wav.samples[i] = int16_t(get16(d, body + i * 2));
            }
            return wav;
        }
        // Chunks are padded to even length, so a size of 5 advances 6 bytes.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

Levels measure(const std::vector<int16_t>& samples, int sampleRate) {
    Levels l;
    if (samples.empty() || sampleRate <= 0) {
        return l;
    }
    l.seconds = double(samples.size()) / sampleRate;
    int peak = 0;
    double sum = 0;
    double steps = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Widened to int first, because the magnitude of -32768 does not fit 16 bits.
        peak = std::max(peak, std::abs(int(samples[i])));
        sum += samples[i];
        if (i + 1 < samples.size()) {
            steps += std::abs(int(samples[i + 1]) - int(samples[i]));
        }
    }
    l.peakDb = peak > 0 ? 20.0 * std::log10(peak / 32767.0) : -200.0;
    l.dcOffset = sum / double(samples.size()) / 32767.0;
    // Shares its scale with typicalStep, so the two compare directly: 0, 100, 50 jumps 50 at the
    // join against a mean step of 75, both over 32767.
    l.loopJump = std::abs(int(samples.back()) - int(samples.front())) / 32767.0;
    l.typicalStep = samples.size() > 1 ? steps / double(samples.size() - 1) / 32767.0 : 0.0;
    return l;
}

}  // namespace tw::audiogen
