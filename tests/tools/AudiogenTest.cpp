// Runs the built tw-audiogen on the committed sounds.json and checks what the game relies on:
// every sound name it plays exists as a 44.1 kHz 16-bit WAV of sane length, audible, below
// -3 dBFS, without DC offset; music loops are whole bars and join without a click.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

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
        // ctest runs each test in its own process, often at once: keep their files apart.
        out = tw::tooltest::scratchFolder("tw_audiogen_test");
        status = std::system((TOOL + " " + SOURCE + " " + out.string() + " > /dev/null").c_str());
        std::ifstream in(SOURCE);
        doc = nlohmann::json::parse(in);
    }
    static void TearDownTestSuite() { fs::remove_all(out); }

    static inline fs::path out;
    static inline int status = -1;
    static inline nlohmann::json doc;
};

TEST_F(AudiogenTest, RendersTheCommittedSourcesWithoutError) {
    EXPECT_EQ(status, 0);
}

// The names the game plays; a missing one would be a silent event in play.
TEST_F(AudiogenTest, EveryPlayedSoundHasASaneWav) {
    const std::vector<std::string> effects = {
        "ButtonSnd",        "PanelOpenSnd",       "KidTeleportSnd",   "LevelSuccessSnd",
        "GameOverSnd",      "Collectible0Snd",    "Collectible1Snd",  "Collectible2Snd",
        "Collectible3Snd",  "Collectible4Snd",    "KeySnd",           "DoorOpenSnd",
        "DoorCloseSnd",     "LockedDoorOpenSnd",  "PressurePadOnSnd", "PressurePadOffSnd",
        "FloorSpikesOnSnd", "HoleAnimSnd",        "SoundAlarmSnd",    "PushBlockSnd",
        "DogBarkSnd",       "BigKidJumpSnd",      "GirlScreamSnd",    "HeavyKidRollSnd",
        "NerdFixWiresSnd",  "ChaseMonsterWakeSnd"};
    const std::vector<std::string> music = {"MainMenuMusic", "CutsceneMusic", "InGameMusic"};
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
    for (const auto& n : effects) {
        check(n, 0.03, 3.0);
    }
    for (const auto& n : music) {
        check(n, 8.0, 90.0);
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
