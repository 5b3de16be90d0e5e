// Voices are rendered one by one into a float buffer. Effect voice parameters (all optional):
//   wave: sine | triangle | square | saw | pulse | noise      at, dur (s)
//   freq, freqEnd (Hz; the pitch glides exponentially over dur)
//   gain, attack (s), decay (1/s exponential), release (s, after dur)
//   vibrato (semitones), vibratoRate (Hz), duty (pulse), lowpass, highpass (Hz), seed
//   repeat { count, every (s), transpose (semitones), fade (gain factor per repeat) }
//   formants [[hz, q, gain], ...] band-passes in parallel, as a vocal tract shapes a voice;
//     formantShift moves them all by that factor over dur (a vowel opening or closing)
//   jitter (semitones) at jitterRate (Hz): a random pitch wander, rough like a throat
//   tremolo (0..1) at tremoloRate (Hz): amplitude flutter (motors, growls, rolling)
//   grain (0..1) at grainRate (Hz): random amplitude steps, the stick-slip of a scrape
//   fmRatio, fmIndex, fmDecay (1/s): a sine modulator on the phase, for bells and metal
//   drive: soft saturation before the envelope, thickening and taming peaks
// A music instrument takes the same parameters (without at and dur) plus gate (share of the
// note's length that sounds), detune (cents of a second, quieter layer) and, for drums played
// as "x", their fixed freq and freqEnd.
#include "Synth.h"

#include "Analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace tw::audiogen {
namespace {

constexpr double PI = 3.14159265358979323846;

struct Voice {
    std::string wave = "sine";
    double at = 0, dur = 0.1, freq = 440, freqEnd = 0, gain = 1;
    double attack = 0.004, decay = 0, release = 0.02;
    double vibrato = 0, vibratoRate = 5, duty = 0.5;
    double lowpass = 0, highpass = 0;
    uint32_t seed = 1;
    struct Formant {
        double hz, q, gain;
    };
    std::vector<Formant> formants;
    double formantShift = 1;
    double jitter = 0, jitterRate = 30;
    double tremolo = 0, tremoloRate = 8;
    double grain = 0, grainRate = 50;
    double fmRatio = 0, fmIndex = 0, fmDecay = 0;
    double drive = 0;
};

Voice voiceFrom(const nlohmann::json& j, const Voice& base = Voice{}) {
    Voice v = base;
    v.wave = j.value("wave", v.wave);
    v.at = j.value("at", v.at);
    v.dur = j.value("dur", v.dur);
    v.freq = j.value("freq", v.freq);
    v.freqEnd = j.value("freqEnd", 0.0);
    v.gain = j.value("gain", v.gain);
    v.attack = std::max(0.002, j.value("attack", v.attack));
    v.decay = j.value("decay", v.decay);
    v.release = std::max(0.005, j.value("release", v.release));
    v.vibrato = j.value("vibrato", v.vibrato);
    v.vibratoRate = j.value("vibratoRate", v.vibratoRate);
    v.duty = j.value("duty", v.duty);
    v.lowpass = j.value("lowpass", v.lowpass);
    v.highpass = j.value("highpass", v.highpass);
    v.seed = j.value("seed", v.seed);
    if (j.contains("formants")) {
        v.formants.clear();
        for (const auto& f : j["formants"]) {
            v.formants.push_back({f.at(0).get<double>(), f.at(1).get<double>(),
                                  f.size() > 2 ? f.at(2).get<double>() : 1.0});
        }
    }
    v.formantShift = j.value("formantShift", v.formantShift);
    v.jitter = j.value("jitter", v.jitter);
    v.jitterRate = j.value("jitterRate", v.jitterRate);
    v.tremolo = j.value("tremolo", v.tremolo);
    v.tremoloRate = j.value("tremoloRate", v.tremoloRate);
    v.grain = j.value("grain", v.grain);
    v.grainRate = j.value("grainRate", v.grainRate);
    v.fmRatio = j.value("fmRatio", v.fmRatio);
    v.fmIndex = j.value("fmIndex", v.fmIndex);
    v.fmDecay = j.value("fmDecay", v.fmDecay);
    v.drive = j.value("drive", v.drive);
    return v;
}

// PolyBLEP takes the corners off the square and saw steps so they do not alias into hiss.
double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1u) {}
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(state) / 2147483648.0 - 1.0;
    }
};

// A value that wanders between random targets at a given rate, smoothly: jitter and grain.
struct Wander {
    Noise noise;
    double rate, from = 0, to = 0, pos = 1;
    bool steps;
    Wander(uint32_t seed, double rate, bool steps) : noise(seed), rate(rate), steps(steps) {}
    double next() {
        pos += rate / SAMPLE_RATE;
        if (pos >= 1) {
            pos -= std::floor(pos);
            from = to;
            to = noise.next();
        }
        // grain steps fast (a 1 ms slope), jitter glides across the whole interval
        const double k = steps ? std::min(1.0, pos / std::max(1e-9, rate * 0.001)) : pos;
        return from + (to - from) * (0.5 - 0.5 * std::cos(PI * std::min(1.0, k)));
    }
};

// A band-pass with unity gain at its centre (a topology-preserving state-variable filter,
// stable while its centre moves).
struct BandPass {
    double ic1 = 0, ic2 = 0;
    double hz = -1, q = 0, k = 1, a1 = 0, a2 = 0, a3 = 0;
    double run(double x, double centre, double quality) {
        // the tangent is dear; a moving centre is followed in steps too small to hear
        if (std::abs(centre - hz) > 0.001 * hz || quality != q) {
            hz = centre;
            q = quality;
            const double g = std::tan(PI * std::min(hz, 0.45 * SAMPLE_RATE) / SAMPLE_RATE);
            k = 1.0 / q;
            a1 = 1.0 / (1.0 + g * (g + k));
            a2 = g * a1;
            a3 = g * a2;
        }
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2 * v1 - ic1;
        ic2 = 2 * v2 - ic2;
        return k * v1;
    }
};

double envelope(const Voice& v, double t) {
    double e = t < v.attack ? t / v.attack : 1.0;
    if (v.decay > 0) {
        e *= std::exp(-v.decay * t);
    }
    if (t > v.dur) {
        const double r = std::clamp((t - v.dur) / v.release, 0.0, 1.0);
        e *= 0.5 + 0.5 * std::cos(r * PI);
    }
    return e;
}

// Adds one voice to out, starting at sample offset start; indexes past the end wrap around
// when wrap is set (music loops), else they are dropped.
void renderVoice(const Voice& v, std::vector<float>& out, bool wrap) {
    const double fs = SAMPLE_RATE;
    const size_t total = size_t((v.dur + v.release) * fs);
    const size_t start = size_t(std::max(0.0, v.at) * fs);
    const double f1 = v.freqEnd > 0 ? v.freqEnd : v.freq;
    const double lpA = v.lowpass > 0 ? 1.0 - std::exp(-2.0 * PI * v.lowpass / fs) : 1.0;
    const double hpA = v.highpass > 0 ? 1.0 - std::exp(-2.0 * PI * v.highpass / fs) : 0.0;
    enum class Wave { SINE, TRIANGLE, SQUARE, PULSE, SAW, NOISE };
    static const std::pair<const char*, Wave> WAVES[] = {
        {"sine", Wave::SINE},   {"triangle", Wave::TRIANGLE}, {"square", Wave::SQUARE},
        {"pulse", Wave::PULSE}, {"saw", Wave::SAW},           {"noise", Wave::NOISE}};
    const auto known = std::find_if(std::begin(WAVES), std::end(WAVES),
                                    [&](const auto& w) { return v.wave == w.first; });
    if (known == std::end(WAVES)) {
        throw std::invalid_argument("unknown wave '" + v.wave + "'");
    }
    const Wave wave = known->second;
    Noise noise(v.seed);
    Wander jitter(v.seed * 31u + 5u, v.jitterRate, false);
    Wander grain(v.seed * 17u + 3u, v.grainRate, true);
    std::vector<BandPass> bands(v.formants.size());
    double phase = 0, fmPhase = 0, lp1 = 0, lp2 = 0, hp = 0, tri = -1;
    for (size_t i = 0; i < total; ++i) {
        const double t = double(i) / fs;
        const double k = std::min(1.0, t / v.dur);
        double f = f1 == v.freq ? v.freq : v.freq * std::pow(f1 / v.freq, k);
        if (v.vibrato > 0) {
            f *= std::pow(2.0, v.vibrato / 12.0 * std::sin(2.0 * PI * v.vibratoRate * t));
        }
        if (v.jitter > 0) {
            f *= std::pow(2.0, v.jitter / 12.0 * jitter.next());
        }
        const double dt = std::min(0.5, f / fs);
        double s = 0;
        if (wave == Wave::SINE) {
            double pm = 0;
            if (v.fmRatio > 0) {
                pm = v.fmIndex * std::exp(-v.fmDecay * t) * std::sin(2.0 * PI * fmPhase);
                fmPhase += f * v.fmRatio / fs;
                fmPhase -= std::floor(fmPhase);
            }
            s = std::sin(2.0 * PI * phase + pm);
        } else if (wave == Wave::TRIANGLE) {
            // integrated band-limited square, kept in range by a slight leak
            double sq = phase < 0.5 ? 1.0 : -1.0;
            sq += polyBlep(phase, dt) - polyBlep(std::fmod(phase + 0.5, 1.0), dt);
            tri = 0.999 * tri + 4.0 * dt * sq;
            s = tri;
        } else if (wave == Wave::SQUARE || wave == Wave::PULSE) {
            const double duty = wave == Wave::SQUARE ? 0.5 : v.duty;
            s = phase < duty ? 1.0 : -1.0;
            s += polyBlep(phase, dt) - polyBlep(std::fmod(phase + 1.0 - duty, 1.0), dt);
        } else if (wave == Wave::SAW) {
            s = 2.0 * phase - 1.0 - polyBlep(phase, dt);
        } else {
            s = noise.next();
        }
        phase += f / fs;
        phase -= std::floor(phase);
        if (!bands.empty()) {
            const double shift = std::pow(v.formantShift, k);
            double sum = 0;
            for (size_t b = 0; b < bands.size(); ++b) {
                const auto& fm = v.formants[b];
                sum += fm.gain * bands[b].run(s, fm.hz * shift, fm.q);
            }
            s = sum;
        }
        // two one-pole lowpasses in a row: a gentle 12 dB slope
        lp1 += lpA * (s - lp1);
        lp2 += lpA * (lp1 - lp2);
        s = v.lowpass > 0 ? lp2 : s;
        if (v.highpass > 0) {
            hp += hpA * (s - hp);
            s -= hp;
        }
        if (v.drive > 0) {
            s = std::tanh(s * (1.0 + v.drive)) / std::tanh(1.0 + v.drive);
        }
        if (v.tremolo > 0) {
            s *= 1.0 - v.tremolo * (0.5 + 0.5 * std::sin(2.0 * PI * v.tremoloRate * t));
        }
        if (v.grain > 0) {
            s *= 1.0 - v.grain * (0.5 + 0.5 * grain.next());
        }
        const double value = s * envelope(v, t) * v.gain;
        size_t at = start + i;
        if (at >= out.size()) {
            if (!wrap) {
                break;
            }
            at %= out.size();
        }
        out[at] += float(value);
    }
}

// Voices of a list, each possibly repeated (arpeggios, echoes, drum rolls).
void expandVoices(const nlohmann::json& list, std::vector<Voice>& voices) {
    for (const auto& j : list) {
        Voice v = voiceFrom(j);
        if (j.contains("repeat")) {
            const auto& r = j["repeat"];
            const int count = r.value("count", 1);
            const double every = r.value("every", v.dur);
            const double transpose = r.value("transpose", 0.0);
            const double fade = r.value("fade", 1.0);
            for (int n = 0; n < count; ++n) {
                Voice c = v;
                c.at = v.at + n * every;
                const double m = std::pow(2.0, transpose * n / 12.0);
                c.freq *= m;
                c.freqEnd = v.freqEnd > 0 ? v.freqEnd * m : 0;
                c.gain = v.gain * std::pow(fade, n);
                c.seed = v.seed + uint32_t(n);
                voices.push_back(c);
            }
        } else {
            voices.push_back(v);
        }
    }
}

// Removes DC with a first-order highpass at about 10 Hz. With periodic set, the filter is
// run over the loop until its state settles, so the output is itself a seamless loop.
void dcBlock(std::vector<float>& x, bool periodic) {
    if (x.empty()) {
        return;
    }
    const double r = 0.9986;
    double px = periodic ? x.back() : 0.0, py = 0;
    const int passes = periodic ? 6 : 1;
    std::vector<float> y(x.size());
    for (int p = 0; p < passes; ++p) {
        for (size_t i = 0; i < x.size(); ++i) {
            const double v = x[i] - px + r * py;
            px = x[i];
            py = v;
            y[i] = float(v);
        }
    }
    x = y;
}

void normalise(std::vector<float>& x, double peakDb) {
    float peak = 0;
    for (float v : x) {
        peak = std::max(peak, std::abs(v));
    }
    if (peak <= 0) {
        return;
    }
    const double target = std::pow(10.0, std::min(peakDb, -3.0) / 20.0);
    const float k = float(target / peak);
    for (float& v : x) {
        v *= k;
    }
}

// A feedback echo over a loop buffer; repeated passes let the echoes wrap around the end.
void echo(std::vector<float>& x, double seconds, double feedback, double mix) {
    const size_t d = size_t(seconds * SAMPLE_RATE);
    if (d == 0 || d >= x.size()) {
        return;
    }
    std::vector<float> wet(x.size(), 0.0f);
    for (int pass = 0; pass < 8; ++pass) {
        for (size_t i = 0; i < x.size(); ++i) {
            const size_t j = (i + x.size() - d) % x.size();
            wet[i] = float(x[j] + feedback * wet[j]);
        }
    }
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] += float(mix * wet[i]);
    }
}

// A small room: four damped combs in parallel and two all-passes (the classic Schroeder
// layout). The loop is fed through twice and the second pass kept, so the tail of the last
// bar rings on into the first and the join stays seamless.
void reverb(std::vector<float>& x, double mix, double size, double damp) {
    if (mix <= 0 || x.empty()) {
        return;
    }
    const double combMs[] = {29.7, 37.1, 41.1, 43.7};
    const double allMs[] = {5.0, 1.7};
    struct Line {
        std::vector<double> buf;
        size_t at = 0;
        double lp = 0;
    };
    std::vector<Line> combs, alls;
    for (double ms : combMs) {
        combs.push_back({std::vector<double>(size_t(ms * SAMPLE_RATE / 1000.0), 0.0)});
    }
    for (double ms : allMs) {
        alls.push_back({std::vector<double>(size_t(ms * SAMPLE_RATE / 1000.0), 0.0)});
    }
    std::vector<float> wet(x.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < x.size(); ++i) {
            const double in = x[i] * 0.25;
            double sum = 0;
            for (auto& c : combs) {
                const double out = c.buf[c.at];
                c.lp = out * (1 - damp) + c.lp * damp;
                c.buf[c.at] = in + c.lp * size;
                c.at = (c.at + 1) % c.buf.size();
                sum += out;
            }
            for (auto& a : alls) {
                const double delayed = a.buf[a.at];
                const double v = sum + 0.5 * delayed;
                a.buf[a.at] = v;
                a.at = (a.at + 1) % a.buf.size();
                sum = delayed - 0.5 * v;
            }
            wet[i] = float(sum);
        }
    }
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] += float(mix * wet[i]);
    }
}

// Brings a sound to its loudness, then keeps its peak under the ceiling with a soft knee;
// a few rounds, since the knee takes a little of the loudness back.
void level(std::vector<float>& x, double target, bool loop) {
    const double ceiling = std::pow(10.0, -3.5 / 20.0);
    for (int round = 0; round < 4; ++round) {
        const double now = loop ? averageLoudness(x, SAMPLE_RATE)
                                : loudestWindowLoudness(x, SAMPLE_RATE, EFFECT_WINDOW);
        if (now <= -150) {
            return;
        }
        const float k = float(std::pow(10.0, (target - now) / 20.0));
        float peak = 0;
        for (float& v : x) {
            v *= k;
            peak = std::max(peak, std::abs(v));
        }
        if (peak <= ceiling) {
            return;
        }
        for (float& v : x) {
            v = float(ceiling * std::tanh(v / ceiling));
        }
    }
    float peak = 0;
    for (float v : x) {
        peak = std::max(peak, std::abs(v));
    }
    if (peak > ceiling) {
        for (float& v : x) {
            v *= float(ceiling / peak);
        }
    }
}

// Saturation of a lopsided wave leaves a little offset over a short sound; take it out
// with a bell-shaped correction that is zero at both ends, so the sound still starts and
// ends on silence.
void removeMean(std::vector<float>& x) {
    if (x.size() < 3) {
        return;
    }
    double sum = 0, weight = 0;
    std::vector<double> w(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        w[i] = 0.5 - 0.5 * std::cos(2.0 * PI * double(i) / double(x.size() - 1));
        sum += x[i];
        weight += w[i];
    }
    const double c = sum / weight;
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] -= float(c * w[i]);
    }
}

}  // namespace

double mixTarget(const nlohmann::json& doc, const nlohmann::json& entry) {
    if (!doc.contains("mix") || !entry.contains("role")) {
        return std::nan("");
    }
    const double heard = doc["mix"].at(entry["role"].get<std::string>()).get<double>();
    const double volume = entry.value("playVolume", 1.0);
    if (volume <= 0 || volume > 1) {
        throw std::invalid_argument("playVolume out of (0, 1]");
    }
    return heard - 20.0 * std::log10(volume);
}

double noteFrequency(const std::string& name) {
    static const int base[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        throw std::invalid_argument("bad note '" + name + "'");
    }
    int semis = base[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semis;
        ++i;
    } else if (name[i] == 'b') {
        --semis;
        ++i;
    }
    if (i >= name.size()) {
        throw std::invalid_argument("bad note '" + name + "'");
    }
    const int octave = std::stoi(name.substr(i));
    const int midi = (octave + 1) * 12 + semis;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<float> renderEffect(const nlohmann::json& sound, double loudness) {
    std::vector<Voice> voices;
    expandVoices(sound.at("voices"), voices);
    double end = 0;
    for (const auto& v : voices) {
        end = std::max(end, v.at + v.dur + v.release);
    }
    std::vector<float> out(size_t(end * SAMPLE_RATE) + 1, 0.0f);
    for (const auto& v : voices) {
        renderVoice(v, out, false);
    }
    dcBlock(out, false);
    // the DC blocker can leave a tiny tail; end exactly on silence
    const size_t fade = std::min<size_t>(out.size(), SAMPLE_RATE / 200);
    for (size_t i = 0; i < fade; ++i) {
        out[out.size() - 1 - i] *= float(double(i) / double(fade));
    }
    if (std::isnan(loudness)) {
        normalise(out, sound.value("peakDb", -4.0));
    } else {
        level(out, loudness, false);
        removeMean(out);
    }
    return out;
}

std::vector<float> renderMusic(const nlohmann::json& music, double loudness) {
    const double bpm = music.at("bpm").get<double>();
    const int bars = music.at("bars").get<int>();
    const int beatsPerBar = music.value("beatsPerBar", 4);
    const double beat = 60.0 / bpm;
    const size_t length = size_t(std::llround(bars * beatsPerBar * beat * SAMPLE_RATE));
    std::vector<float> mix(length, 0.0f);
    for (const auto& track : music.at("tracks")) {
        const auto& inst = music.at("instruments").at(track.at("instrument").get<std::string>());
        const Voice base = voiceFrom(inst);
        const double gate = inst.value("gate", 0.85);
        const double fixedFreq = inst.value("freq", 0.0);
        const double glideTo = inst.value("freqEnd", 0.0);
        const double layerDetune = inst.value("detune", 0.0);
        std::vector<float> buf(length, 0.0f);
        double t = 0;
        // "notes" is a list of strings, each "NOTE:beats" items separated by blanks;
        // "r" rests, "x" plays a drum at its fixed pitch; "C4+E4+G4" plays a chord.
        for (const auto& phrase : track.at("notes")) {
            const std::string text = phrase.get<std::string>();
            size_t p = 0;
            while (p < text.size()) {
                while (p < text.size() && text[p] == ' ') {
                    ++p;
                }
                size_t q = text.find(' ', p);
                if (q == std::string::npos) {
                    q = text.size();
                }
                if (q > p) {
                    const std::string item = text.substr(p, q - p);
                    const size_t colon = item.find(':');
                    const std::string what = item.substr(0, colon);
                    const double beats =
                        colon == std::string::npos ? 1.0 : std::stod(item.substr(colon + 1));
                    if (what != "r") {
                        size_t a = 0;
                        while (a <= what.size()) {
                            size_t b = what.find('+', a);
                            if (b == std::string::npos) {
                                b = what.size();
                            }
                            const std::string n = what.substr(a, b - a);
                            Voice v = base;
                            v.at = t;
                            v.dur = std::max(0.02, beats * beat * gate);
                            v.freq = n == "x" ? fixedFreq : noteFrequency(n);
                            v.freqEnd = n == "x" && glideTo > 0 ? glideTo : 0;
                            v.seed = uint32_t(t * 1000) + 7;
                            renderVoice(v, buf, true);
                            if (layerDetune != 0 && n != "x") {
                                v.freq *= std::pow(2.0, layerDetune / 1200.0);
                                v.gain *= 0.6;
                                renderVoice(v, buf, true);
                            }
                            a = b + 1;
                        }
                    }
                    t += beats * beat;
                }
                p = q + 1;
            }
        }
        if (track.contains("echo")) {
            const auto& e = track["echo"];
            echo(buf, e.value("beats", 0.75) * beat, e.value("feedback", 0.3), e.value("mix", 0.3));
        }
        const double gain = track.value("gain", 1.0);
        for (size_t i = 0; i < length; ++i) {
            mix[i] += float(buf[i] * gain);
        }
    }
    if (music.contains("reverb")) {
        const auto& r = music["reverb"];
        reverb(mix, r.value("mix", 0.15), r.value("size", 0.8), r.value("damp", 0.3));
    }
    dcBlock(mix, true);
    if (std::isnan(loudness)) {
        normalise(mix, music.value("peakDb", -5.0));
    } else {
        level(mix, loudness, true);
    }
    return mix;
}

}  // namespace tw::audiogen
