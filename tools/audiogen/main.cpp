// tw-audiogen SOUNDS_JSON OUT_DIR [--report]
// Renders every sound effect and music loop of sounds.json to OUT_DIR/NAME.wav
// (44.1 kHz, 16-bit, mono). --report prints length, peak, DC offset and, for the music,
// the step across the loop point next to the typical step between samples.
#include "Synth.h"
#include "Wav.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

using tw::audiogen::SAMPLE_RATE;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tw-audiogen SOUNDS_JSON OUT_DIR [--report]\n";
        return 2;
    }
    const bool report = argc > 3 && std::string(argv[3]) == "--report";
    nlohmann::json doc;
    try {
        std::ifstream in(argv[1]);
        if (!in) {
            std::cerr << "error: " << argv[1] << ": cannot open\n";
            return 2;
        }
        doc = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        std::cerr << "error: " << argv[1] << ": " << e.what() << "\n";
        return 2;
    }
    std::filesystem::create_directories(argv[2]);
    int failures = 0;
    auto emit = [&](const std::string& name, const std::vector<float>& signal, bool loop) {
        const auto pcm = tw::audiogen::toPcm16(signal);
        const std::string path = std::string(argv[2]) + "/" + name + ".wav";
        if (!tw::audiogen::writeWav(path, pcm, SAMPLE_RATE)) {
            std::cerr << "error: " << path << ": cannot write\n";
            ++failures;
            return;
        }
        if (report) {
            const auto l = tw::audiogen::measure(pcm, SAMPLE_RATE);
            std::printf("%-22s %7.3f s  peak %6.2f dBFS  dc %+.5f", name.c_str(), l.seconds,
                        l.peakDb, l.dcOffset);
            if (loop) {
                std::printf("  loop step %.5f (typical %.5f)", l.loopJump, l.typicalStep);
            }
            std::printf("\n");
        }
    };
    for (const auto& [name, sound] : doc.at("sounds").items()) {
        try {
            emit(name, tw::audiogen::renderEffect(sound), false);
        } catch (const std::exception& e) {
            std::cerr << "error: " << name << ": " << e.what() << "\n";
            ++failures;
        }
    }
    for (const auto& [name, music] : doc.at("music").items()) {
        try {
            emit(name, tw::audiogen::renderMusic(music), true);
        } catch (const std::exception& e) {
            std::cerr << "error: " << name << ": " << e.what() << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
