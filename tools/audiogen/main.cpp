// tw-audiogen SOUNDS_JSON OUT_DIR [--report]
// Renders every sound effect and music loop of sounds.json to OUT_DIR/NAME.wav
// (44.1 kHz, 16-bit, mono). --report prints length, peak, DC offset, the loudness heard at
// the game's play volume, the share of energy above 1 and 4 kHz, the loss through a 200 Hz
// high-pass and, for the music, the loop join's level next to the loop's median level.
#include "Analysis.h"
#include "Synth.h"
#include "Wav.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

using tw::audiogen::SAMPLE_RATE;

// The JSON is parsed in full before the output folder is made, so a bad input leaves nothing
// behind. Exit status 2 means bad usage or unreadable JSON, 1 that at least one sound failed, 0
// that all were written.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tw-audiogen SOUNDS_JSON OUT_DIR [--report]\n";
        return 2;
    }
    // The flag counts only as the third argument; anything else there is ignored and no report is
    // printed.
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
    // Shared by effects and music. It captures by reference, so a failed write raises the same
    // failure count that the catch blocks below use, and the remaining sounds are still rendered.
    auto emit = [&](const std::string& name, const std::vector<float>& signal, bool loop,
                    double playVolume) {
        const auto pcm = tw::audiogen::toPcm16(signal);
        const std::string path = std::string(argv[2]) + "/" + name + ".wav";
        if (!tw::audiogen::writeWav(path, pcm, SAMPLE_RATE)) {
            std::cerr << "error: " << path << ": cannot write\n";
            ++failures;
            return;
        }
        if (report) {
            const auto l = tw::audiogen::measure(pcm, SAMPLE_RATE);
            namespace ag = tw::audiogen;
            // Measured from the 16-bit samples, not from the rendered signal, so the figures
            // include the rounding and clipping that went into the file.
            const auto x = ag::toFloat(pcm);
            // A loop is judged by its average loudness, a short effect by its loudest window. The
            // play volume is then added as decibels: 1.0 adds 0, and 0.5 adds about -6.0.
            const double heard =
                (loop ? ag::averageLoudness(x, SAMPLE_RATE)
                      : ag::loudestWindowLoudness(x, SAMPLE_RATE, ag::EFFECT_WINDOW)) +
                20.0 * std::log10(playVolume);
            std::printf(
                "%-20s %6.3f s  peak %6.2f  dc %+.4f  heard %6.1f  >1k %3.0f%%  >4k %3.0f%%"
                "  hp200 -%4.1f dB",
                name.c_str(), l.seconds, l.peakDb, l.dcOffset, heard,
                100 * ag::energyShareAbove(x, SAMPLE_RATE, 1000),
                100 * ag::energyShareAbove(x, SAMPLE_RATE, 4000),
                ag::highPassLossDb(x, SAMPLE_RATE, 200));
            // The line is still open here, so the join figures land beside the others; the newline
            // follows for both kinds.
            if (loop) {
                const auto j = ag::loopJoin(x, SAMPLE_RATE, 0.03);
                std::printf("  join %5.1f (median %5.1f) step %.4f (typical %.4f)", j.joinDb,
                            j.medianDb, l.loopJump, l.typicalStep);
            }
            std::printf("\n");
        }
    };
    for (const auto& [name, sound] : doc.at("sounds").items()) {
        try {
            // In emit the play volume changes only the reported loudness, not the samples written.
            emit(name, tw::audiogen::renderEffect(sound, tw::audiogen::mixTarget(doc, sound)),
                 false, sound.value("playVolume", 1.0));
        } catch (const std::exception& e) {
            std::cerr << "error: " << name << ": " << e.what() << "\n";
            ++failures;
        }
    }
    for (const auto& [name, music] : doc.at("music").items()) {
        try {
            emit(name, tw::audiogen::renderMusic(music, tw::audiogen::mixTarget(doc, music)), true,
                 music.value("playVolume", 1.0));
        } catch (const std::exception& e) {
            std::cerr << "error: " << name << ": " << e.what() << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
