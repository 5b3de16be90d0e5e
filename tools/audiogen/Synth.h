// The small synthesiser behind every sound of the game: oscillators and noise with pitch
// sweeps, envelopes and one-pole filters for effects, and note sequences played by a few
// instruments for the looping music.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tw::audiogen {

constexpr int SAMPLE_RATE = 44100;

// One sound effect: the sum of its voices, DC-blocked, normalised to its peak level.
std::vector<float> renderEffect(const nlohmann::json& sound);

// One music loop of whole bars. Notes that ring past the end are folded back onto the start
// and the filters run until they settle on the loop, so the last sample leads smoothly into
// the first.
std::vector<float> renderMusic(const nlohmann::json& music);

// Note names such as "C4", "F#5", "Bb3" to Hz (A4 = 440); throws std::invalid_argument.
double noteFrequency(const std::string& name);

}  // namespace tw::audiogen
