// Runs the built tw-audiogen on the committed sounds.json and checks what the game relies on:
// every sound name it plays exists as a 44.1 kHz 16-bit WAV of sane length, audible, below
// -3 dBFS, without DC offset; music loops are whole bars and join without a click or a dip;
// and the mix as heard at the game's play volumes: cues alike in loudness, danger above the
// music, the three musics alike, every effect bright enough for small speakers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Analysis.h"
#include "ToolRun.h"

namespace {

namespace fs = std::filesystem;

const std::string TOOL = std::string(TW_BUILD_DIR) + "/bin/tw-audiogen";
const std::string SOURCE = std::string(TW_SOURCE_DIR) + "/assets/sounds/sounds.json";

struct Wave {
    std::string riff, wave, fmtId, dataId;
    uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
    uint32_t rate = 0, byteRate = 0, riffSize = 0, dataSize = 0;
    std::vector<int16_t> samples;
    size_t fileSize = 0;
};

// Reads the canonical header field by field, independently of the tool's own reader.
Wave readCanonical(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    Wave w;
    w.fileSize = d.size();
    if (d.size() < 44) {
        return w;
    }
    auto u32 = [&](size_t a) {
        return uint32_t(d[a] | d[a + 1] << 8 | d[a + 2] << 16 | uint32_t(d[a + 3]) << 24);
    };
    auto u16 = [&](size_t a) { return uint16_t(d[a] | d[a + 1] << 8); };
    w.riff.assign(d.begin(), d.begin() + 4);
    w.riffSize = u32(4);
    w.wave.assign(d.begin() + 8, d.begin() + 12);
    w.fmtId.assign(d.begin() + 12, d.begin() + 16);
    w.format = u16(20);
    w.channels = u16(22);
    w.rate = u32(24);
    w.byteRate = u32(28);
    w.blockAlign = u16(32);
    w.bits = u16(34);
    w.dataId.assign(d.begin() + 36, d.begin() + 40);
    w.dataSize = u32(40);
    for (size_t a = 44; a + 1 < d.size(); a += 2) {
        w.samples.push_back(int16_t(u16(a)));
    }
    return w;
}

double peakDb(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) {
        peak = std::max(peak, std::abs(int(v)));
    }
    return peak ? 20 * std::log10(peak / 32767.0) : -200;
}

double dcOffset(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) {
        sum += v;
    }
    return s.empty() ? 0 : sum / double(s.size()) / 32767.0;
}

class AudiogenTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::ifstream in(SOURCE);
        doc = nlohmann::json::parse(in);
    }

    // What the build rendered from the committed sources (these tests depend on it); one
    // test renders them again to show the build's files are what the sources make.
    static inline const fs::path out = fs::path(TW_BUILD_DIR) / "assets" / "sounds";
    static inline nlohmann::json doc;
};

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The same sources render without error to the same bytes, so the build is reproducible.
TEST_F(AudiogenTest, RendersTheCommittedSourcesWithoutError) {
    // ctest runs each test in its own process, often at once: keep their files apart.
    const fs::path again = tw::tooltest::scratchFolder("tw_audiogen_test");
    EXPECT_EQ(std::system((TOOL + " " + SOURCE + " " + again.string() + " > /dev/null").c_str()),
              0);
    for (const char* group : {"sounds", "music"}) {
        for (const auto& [name, entry] : doc.at(group).items()) {
            const std::string first = bytesOf(out / (name + ".wav"));
            EXPECT_FALSE(first.empty()) << name;
            EXPECT_TRUE(first == bytesOf(again / (name + ".wav"))) << name;
        }
    }
    fs::remove_all(again);
}

enum class Role { UI, CUE, DANGER, MUSIC };

struct Played {
    const char* name;
    double volume;  // as the game plays it
    Role role;
};

// Every name the game plays, at the volume it plays it; a missing one would be a silent event
// in play. Danger: what can cost the player a character.
const std::vector<Played> PLAYED = {
    {"ButtonSnd", 0.2, Role::UI},
    {"PanelOpenSnd", 0.2, Role::UI},
    {"KidTeleportSnd", 0.5, Role::CUE},
    {"LevelSuccessSnd", 1.0, Role::CUE},
    {"GameOverSnd", 1.0, Role::DANGER},
    {"Collectible0Snd", 0.5, Role::CUE},
    {"Collectible1Snd", 0.5, Role::CUE},
    {"Collectible2Snd", 0.5, Role::CUE},
    {"Collectible3Snd", 0.5, Role::CUE},
    {"Collectible4Snd", 0.5, Role::CUE},
    {"KeySnd", 0.5, Role::CUE},
    {"DoorOpenSnd", 1.0, Role::CUE},
    {"DoorCloseSnd", 1.0, Role::CUE},
    {"LockedDoorOpenSnd", 1.0, Role::CUE},
    {"PressurePadOnSnd", 1.0, Role::CUE},
    {"PressurePadOffSnd", 1.0, Role::CUE},
    {"FloorSpikesOnSnd", 0.5, Role::DANGER},
    {"FloorSpikesOffSnd", 0.5, Role::DANGER},
    {"HoleAnimSnd", 0.5, Role::CUE},
    {"SoundAlarmSnd", 1.0, Role::CUE},
    {"PushBlockSnd", 0.3, Role::CUE},
    {"DogBarkSnd", 0.6, Role::CUE},
    {"BigKidJumpSnd", 1.0, Role::CUE},
    {"GirlScreamSnd", 0.5, Role::CUE},
    {"HeavyKidRollSnd", 0.5, Role::CUE},
    {"NerdFixWiresSnd", 0.3, Role::CUE},
    {"ChaseMonsterWakeSnd", 0.5, Role::DANGER},
    {"MonsterStunSnd", 0.5, Role::CUE},
    {"BullChargeSnd", 0.5, Role::DANGER},
    {"BullSlamSnd", 0.5, Role::CUE},
    {"MonsterWallSmashSnd", 0.5, Role::CUE},
    {"MainMenuMusic", 1.0, Role::MUSIC},
    {"CutsceneMusic", 1.0, Role::MUSIC},
    {"InGameMusic", 0.5, Role::MUSIC},
};

TEST_F(AudiogenTest, EveryPlayedSoundHasASaneWav) {
    auto check = [&](const std::string& name, double minSeconds, double maxSeconds) {
        SCOPED_TRACE(name);
        const Wave w = readCanonical(out / (name + ".wav"));
        ASSERT_GT(w.fileSize, 44u);
        EXPECT_EQ(w.riff, "RIFF");
        EXPECT_EQ(w.wave, "WAVE");
        EXPECT_EQ(w.fmtId, "fmt ");
        EXPECT_EQ(w.dataId, "data");
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 44100u);
        EXPECT_EQ(w.bits, 16);
        EXPECT_EQ(w.byteRate, 88200u);
        EXPECT_EQ(w.blockAlign, 2);
        EXPECT_EQ(w.dataSize, w.fileSize - 44);
        EXPECT_EQ(w.riffSize, w.fileSize - 8);
        const double seconds = double(w.samples.size()) / 44100.0;
        EXPECT_GE(seconds, minSeconds);
        EXPECT_LE(seconds, maxSeconds);
        EXPECT_LT(peakDb(w.samples), -3.0);
        EXPECT_GT(peakDb(w.samples), -12.0);
        EXPECT_LT(std::abs(dcOffset(w.samples)), 0.002);
    };
    for (const Played& p : PLAYED) {
        if (p.role == Role::MUSIC) {
            check(p.name, 8.0, 90.0);
        } else {
            check(p.name, 0.03, 3.0);
        }
    }
}

TEST_F(AudiogenTest, EverySourceEntryBecomesAFile) {
    for (const char* group : {"sounds", "music"}) {
        for (const auto& [name, entry] : doc.at(group).items()) {
            EXPECT_TRUE(fs::exists(out / (name + ".wav"))) << name;
        }
    }
}

// Effects start and end on silence, so a sound cut short or started again does not click.
TEST_F(AudiogenTest, EffectsStartAndEndNearSilence) {
    for (const auto& [name, entry] : doc.at("sounds").items()) {
        const Wave w = readCanonical(out / (name + ".wav"));
        ASSERT_FALSE(w.samples.empty()) << name;
        EXPECT_LT(std::abs(w.samples.front()), 400) << name;
        EXPECT_LT(std::abs(w.samples.back()), 100) << name;
    }
}

TEST_F(AudiogenTest, MusicLoopsAreWholeBarsAndJoinSmoothly) {
    for (const auto& [name, m] : doc.at("music").items()) {
        SCOPED_TRACE(name);
        const Wave w = readCanonical(out / (name + ".wav"));
        ASSERT_GT(w.samples.size(), 1000u);
        const double seconds =
            m.at("bars").get<int>() * m.value("beatsPerBar", 4) * 60.0 / m.at("bpm").get<double>();
        EXPECT_NEAR(double(w.samples.size()), seconds * 44100.0, 1.0);
        // The step from the last sample to the first must look like any other step.
        double steps = 0;
        for (size_t i = 1; i < w.samples.size(); ++i) {
            steps += std::abs(int(w.samples[i]) - int(w.samples[i - 1]));
        }
        const double typical = steps / double(w.samples.size() - 1);
        const double join = std::abs(int(w.samples.front()) - int(w.samples.back()));
        EXPECT_LE(join, 3.0 * typical + 2.0);
    }
}

namespace ag = tw::audiogen;

std::vector<float> samplesOf(const fs::path& file) {
    return ag::toFloat(readCanonical(file).samples);
}

// Loudness as the player hears it: an effect by its loudest 100 ms, a music by its average,
// each lowered by the volume the game plays it at.
double heard(const Played& p, const std::vector<float>& x) {
    const double level = p.role == Role::MUSIC
                             ? ag::averageLoudness(x, 44100)
                             : ag::loudestWindowLoudness(x, 44100, ag::EFFECT_WINDOW);
    return level + 20 * std::log10(p.volume);
}

// The generator levels each sound for the volume its source says the game plays it at;
// a source that disagrees with the game would be mixed for the wrong volume.
TEST_F(AudiogenTest, SourcesStateThePlayVolumesTheGameUses) {
    for (const Played& p : PLAYED) {
        const auto& group = doc.at(p.role == Role::MUSIC ? "music" : "sounds");
        ASSERT_TRUE(group.contains(p.name)) << p.name;
        EXPECT_DOUBLE_EQ(group.at(p.name).value("playVolume", 1.0), p.volume) << p.name;
    }
}

TEST_F(AudiogenTest, TheMixAtPlayVolumes) {
    std::vector<std::pair<const Played*, double>> cues, danger, music, ui;
    for (const Played& p : PLAYED) {
        const double h = heard(p, samplesOf(out / (std::string(p.name) + ".wav")));
        auto& into = p.role == Role::MUSIC ? music : p.role == Role::UI ? ui : cues;
        into.emplace_back(&p, h);
        if (p.role == Role::DANGER) danger.emplace_back(&p, h);
    }
    double mean = 0;
    for (const auto& [p, h] : cues) mean += h / double(cues.size());
    // Gameplay cues: each within 3 dB of the others' centre, so none is missed or startles.
    for (const auto& [p, h] : cues) {
        EXPECT_NEAR(h, mean, 3.0) << p->name;
    }
    // Danger stands 6 dB above every music; the musics sit within 2 dB of each other.
    double loudestMusic = -200, quietestMusic = 0;
    for (const auto& [p, h] : music) {
        loudestMusic = std::max(loudestMusic, h);
        quietestMusic = std::min(quietestMusic, h);
    }
    EXPECT_LE(loudestMusic - quietestMusic, 2.0);
    for (const auto& [p, h] : danger) {
        EXPECT_GE(h - loudestMusic, 6.0) << p->name;
    }
    // Clicks confirm without competing: never louder than the cues.
    for (const auto& [p, h] : ui) {
        EXPECT_LE(h, mean) << p->name;
        EXPECT_GE(h, mean - 9.0) << p->name;
    }
}

// Small speakers reproduce little below 200 Hz and ears pick cues out by their upper bands:
// every effect keeps a tenth of its energy above 1 kHz and most of it above 200 Hz.
TEST_F(AudiogenTest, EveryEffectIsBrightEnoughForSmallSpeakers) {
    for (const auto& [name, entry] : doc.at("sounds").items()) {
        SCOPED_TRACE(name);
        const auto x = samplesOf(out / (name + ".wav"));
        ASSERT_FALSE(x.empty());
        EXPECT_GE(ag::energyShareAbove(x, 44100, 1000), 0.10);
        EXPECT_LT(ag::highPassLossDb(x, 44100, 200), 3.0);
    }
}

// A loop that thins out at its end breathes at every repeat: the turn of the loop must sound
// like any other bar line, and nowhere near a gap.
TEST_F(AudiogenTest, MusicLoopsDoNotDipAtTheJoin) {
    for (const auto& [name, m] : doc.at("music").items()) {
        SCOPED_TRACE(name);
        const auto x = samplesOf(out / (name + ".wav"));
        const auto join = ag::loopJoin(x, 44100, 0.03);
        EXPECT_GT(join.medianDb, -60.0);
        EXPECT_GE(join.joinDb, join.medianDb - 10.0);
        const int bars = m.at("bars").get<int>();
        const size_t window = size_t(0.03 * 44100);
        double quietestBarLine = 0;
        for (int b = 1; b < bars; ++b) {
            const size_t end = size_t(double(x.size()) * b / bars);
            double e = 0;
            for (size_t i = end - window; i < end; ++i) e += double(x[i]) * x[i];
            quietestBarLine =
                std::min(quietestBarLine, 10 * std::log10(e / double(window) + 1e-20));
        }
        EXPECT_GE(join.joinDb, quietestBarLine - 1.0);
    }
}

// The pitch class ("C", "F#", "Bb") of the bass note sounding at the start of each bar: the
// progression as the ear follows it.
std::vector<std::string> barRoots(const nlohmann::json& music) {
    const double beatsPerBar = music.value("beatsPerBar", 4);
    for (const auto& track : music.at("tracks")) {
        if (track.at("instrument") != "bass") continue;
        std::vector<std::string> roots;
        double beat = 0;
        for (const auto& phrase : track.at("notes")) {
            std::istringstream items(phrase.get<std::string>());
            std::string item;
            while (items >> item) {
                const size_t colon = item.find(':');
                const std::string what = item.substr(0, colon);
                const double beats =
                    colon == std::string::npos ? 1.0 : std::stod(item.substr(colon + 1));
                if (std::fmod(beat, beatsPerBar) < 1e-9 && what != "r") {
                    roots.push_back(what.substr(0, what.find_first_of("-0123456789")));
                }
                beat += beats;
            }
        }
        return roots;
    }
    return {};
}

// Three musics with their own tonic and progression, and a level music long enough to live
// with: more than one 8-bar idea, and no two chords swapped back and forth for most of it.
TEST_F(AudiogenTest, TheMusicsDifferAndTheLevelMusicHasSections) {
    std::map<std::string, std::vector<std::string>> roots;
    for (const auto& [name, m] : doc.at("music").items()) {
        roots[name] = barRoots(m);
        ASSERT_EQ(roots[name].size(), size_t(m.at("bars").get<int>())) << name;
    }
    for (const auto& [a, ra] : roots) {
        for (const auto& [b, rb] : roots) {
            if (a < b) {
                EXPECT_NE(ra.front(), rb.front()) << a << " and " << b << " share a tonic";
                EXPECT_NE(ra, rb) << a << " and " << b;
            }
        }
    }
    const auto& level = roots.at("InGameMusic");
    EXPECT_GE(level.size(), 32u);
    bool onlyOneIdea = true;
    for (size_t i = 8; i < level.size(); ++i) onlyOneIdea &= level[i] == level[i % 8];
    EXPECT_FALSE(onlyOneIdea);
    size_t swaps = 0;
    for (size_t i = 2; i < level.size(); ++i)
        swaps += level[i] == level[i - 2] && level[i] != level[i - 1];
    EXPECT_LT(swaps * 4, level.size());
}

TEST_F(AudiogenTest, RefusesBadSources) {
    const fs::path dir = tw::tooltest::scratchFolder("tw_audiogen_bad");
    {
        std::ofstream(dir / "bad.json")
            << R"({"sounds": {"OddSnd": {"voices": [{"wave": "kazoo", "dur": 0.1}]}}, "music": {}})";
    }
    const int missing = std::system(
        (TOOL + " " + (dir / "none.json").string() + " " + dir.string() + " 2> /dev/null").c_str());
    EXPECT_NE(missing, 0);
    const int bad = std::system(
        (TOOL + " " + (dir / "bad.json").string() + " " + dir.string() + " 2> /dev/null").c_str());
    EXPECT_NE(bad, 0);
    EXPECT_FALSE(fs::exists(dir / "OddSnd.wav"));
    fs::remove_all(dir);
}

}  // namespace
