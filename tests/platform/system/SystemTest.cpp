/*
 * Checks the small system services: random numbers, the clipboard, text loading and the device
 * language. The random source is seeded, so its tests give the same result on each run. Text
 * loading is tried with plain paths and file URLs, directly and through the deferred call that
 * delivers its result when the frame signal is dispatched.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "platform/Time.h"
#include "platform/store/TemporaryStoreFolder.h"
#include "platform/system/Clipboard.h"
#include "platform/system/DeviceLanguage.h"
#include "platform/system/Random.h"
#include "platform/system/TextLoader.h"

namespace tw {
namespace {

TEST(RandomSourceTest, SameSeedSameSequenceAndValuesInRange) {
    RandomSource a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        double x = a.next();
        EXPECT_EQ(x, b.next());
        // Two seeds may agree on single values, so one difference in the whole run is enough.
        differs |= x != c.next();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
    }
    EXPECT_TRUE(differs);
}

TEST(RandomSourceTest, IntegersCoverTheRangeEvenly) {
    RandomSource random(7);
    std::map<std::int64_t, int> counts;
    for (int i = 0; i < 60000; ++i) counts[random.nextInt(-2, 3)]++;
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts.begin()->first, -2);
    EXPECT_EQ(counts.rbegin()->first, 3);
    // 60000 draws over six values give 10000 each on average. The spread is about 91, so 500
    // leaves wide room while a skewed mapping still fails.
    for (auto [value, count] : counts) EXPECT_NEAR(count, 10000, 500) << value;
    EXPECT_EQ(random.nextInt(5, 5), 5);
    // A reversed range gives its first argument instead of failing.
    EXPECT_EQ(random.nextInt(5, 1), 5);
}

TEST(RandomSourceTest, ProcessSourceIsSeedable) {
    seedRandom(99);
    double first = randomSource().next();
    seedRandom(99);
    EXPECT_EQ(randomSource().next(), first);
}

TEST(ClipboardTest, KeepsTextWithoutAVideoSubsystem) {
    setClipboardText("copied line\nsecond");
    EXPECT_EQ(clipboardText(), "copied line\nsecond");
}

class TextLoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = folder_.path() / "a script.txt";
        std::ofstream(file_) << "help\nclear true\n";
    }
    TemporaryStoreFolder folder_;
    std::filesystem::path file_;
};

TEST_F(TextLoaderTest, LoadsLocalPathsAndFileUrls) {
    const std::string path = file_.string();
    std::string encoded = path;
    // The file name holds a space, which a plain path takes as it is and a URL has to escape.
    encoded.replace(encoded.find(' '), 1, "%20");
    for (const std::string& location :
         {path, "file://" + encoded, "file:" + encoded, "FILE://localhost" + encoded,
          "file://" + encoded + "#part"}) {
        auto result = loadText(location);
        EXPECT_TRUE(result.ok) << location << ": " << result.error;
        EXPECT_EQ(result.text, "help\nclear true\n") << location;
    }
}

TEST_F(TextLoaderTest, RefusesNetworkLocationsAndReportsMissingFiles) {
    // "%zz" is no valid escape, and "%00" would put a zero byte in the path and cut it short. The
    // last entry is a folder, which exists but has no text to load.
    for (const std::string& location :
         {std::string("http://example.com/a.txt"), std::string("https://localhost/a.txt"),
          std::string("ftp://host/a"), std::string("file://otherhost/etc/passwd"),
          std::string("file:relative/path"), std::string("file:///tmp/%zz"),
          std::string("file:///tmp/a%00b"), std::string(""),
          (folder_.path() / "missing.txt").string(), folder_.path().string()}) {
        auto result = loadText(location);
        EXPECT_FALSE(result.ok) << location;
        EXPECT_FALSE(result.error.empty()) << location;
    }
}

TEST_F(TextLoaderTest, LaterLoadsCompleteOnTheNextFrame) {
    int calls = 0;
    std::string text;
    // The callback refers to locals of this test, so it has to run before the test returns; the
    // dispatch below sees to that.
    loadTextLater(file_.string(), [&](const TextLoadResult& result) {
        ++calls;
        text = result.text;
    });
    EXPECT_EQ(calls, 0);
    enterFrame().dispatch();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text, "help\nclear true\n");
    // A second frame shows that the load does not stay subscribed after it has delivered.
    enterFrame().dispatch();
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

TEST(DeviceLanguageTest, LocaleNamesBecomeLanguageCodes) {
    struct Case {
        const char* locale;
        const char* code;
    };
    // Most locales keep just their language part. Chinese also needs the script or region: TW, HK
    // and Hant give zh-TW, while CN or nothing gives zh-CN.
    for (auto [locale, code] :
         {Case{"en_US.UTF-8", "en"}, Case{"de-DE", "de"}, Case{"zh_CN.UTF-8", "zh-CN"},
          Case{"zh_TW", "zh-TW"}, Case{"zh-Hant", "zh-TW"}, Case{"zh_HK", "zh-TW"},
          Case{"zh", "zh-CN"}, Case{"C", "en"}, Case{"POSIX", "en"}, Case{"", "en"},
          Case{"pt_BR", "pt"}}) {
        EXPECT_EQ(languageCodeOf(locale), code) << locale;
    }
    // The result depends on the machine, so only its presence can be checked.
    EXPECT_FALSE(deviceLanguage().empty());
}

}  // namespace
}  // namespace tw
