// Writes small PCM WAV files for the sound tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tw::testing {

// Writes a mono 16-bit sine tone. The frame count is cut to whole frames: 100 ms at 44100 Hz gives
// 4410. The product is taken in 32 bits, so at that rate lengthMs must stay below about 97000.
inline void writeTestWav(const std::filesystem::path& file, int lengthMs, int rate = 44100) {
    const std::uint32_t frames = static_cast<std::uint32_t>(rate) * lengthMs / 1000;
    const std::uint32_t dataBytes = frames * 2;
    std::ofstream out(file, std::ios::binary);
    // Bytes go out lowest first, as WAV needs, whatever the byte order of the machine.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(static_cast<char>(v & 0xFF));
        out.put(static_cast<char>(v >> 8));
    };
    out << "RIFF";
    // Counts everything after this field: 36 bytes plus the data for a plain file, and 12 for the
    // LIST chunk.
    u32(36 + dataBytes + 8 + 4);
    out << "WAVE";
    // An extra chunk before the format, as some encoders write.
    out << "LIST";
    u32(4);
    out << "INFO";
    out << "fmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(dataBytes);
    for (std::uint32_t i = 0; i < frames; ++i) {
        auto sample = static_cast<std::int16_t>(8000 * std::sin(i * 0.05));
        u16(static_cast<std::uint16_t>(sample));
    }
}

}  // namespace tw::testing
