// The small synthesiser behind every sound of the game: oscillators and noise with pitch
// sweeps, envelopes and one-pole filters for effects, and note sequences played by a few
// instruments for the looping music.
#pragma once

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace tw::audiogen {

constexpr int SAMPLE_RATE = 44100;

// The level a sound is made at so that, played at its "playVolume", it is heard at the
// loudness its "role" has in the document's "mix"; NaN when the document sets no mix.
double mixTarget(const nlohmann::json& doc, const nlohmann::json& entry);

// One sound effect: the sum of its voices, DC-blocked, brought to the loudness given (its
// loudest 100 ms) or, when that is NaN, to its "peakDb".
std::vector<float> renderEffect(const nlohmann::json& sound, double loudness = std::nan(""));

// One music loop of whole bars. Notes that ring past the end are folded back onto the start
// and the filters run until they settle on the loop, so the last sample leads smoothly into
// the first.
// The loudness given is the loop's average; "reverb" {mix, size, damp} adds a small room.
std::vector<float> renderMusic(const nlohmann::json& music, double loudness = std::nan(""));

// Note names such as "C4", "F#5", "Bb3" to Hz (A4 = 440); throws std::invalid_argument.
double noteFrequency(const std::string& name);

}  // namespace tw::audiogen
