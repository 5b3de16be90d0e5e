// The configured values of the advert service: the ad unit and store identifiers, the
// store that keeps the rating flag, the rating prompt's texts and the extension settings.
// Nothing in the advert logic spells these out; a build for another store or network
// changes them here (or hands Ad its own AdSettings).
#pragma once

#include <cstdint>
#include <string>

namespace tw {

// The texts of the rating prompt in one language.
struct RatePromptTexts {
    std::string title;    // ratename
    std::string message;  // ratecon
    std::string rate;     // rate1
    std::string later;    // rate2
    std::string never;    // rate3

    bool operator==(const RatePromptTexts&) const = default;
};

struct AdSettings {
    // App_ID: the store's identifier of this app, passed to the rating extension.
    std::string appId = "tarrowind.desktop";
    // ADID and ADID_FULL: the banner and the interstitial ad unit identifiers.
    std::string bannerUnitId = "tarrowind-banner";
    std::string interstitialUnitId = "tarrowind-interstitial";

    // The local store that remembers that the user chose to rate, and its key.
    std::string rateStoreName = "Ostrevane";
    std::string rateFlagKey = "Didrate";

    // Prompt texts: English serves every language but the two Chinese locales.
    RatePromptTexts englishTexts{
        "Rate This App",
        "If you enjoy Tarrowind, would you take a moment to rate it? Thanks for your support!",
        "Rate Now", "Ask Me Later", "Don't ask again"};
    RatePromptTexts simplifiedChineseTexts{"为这个应用评分",
                                           "如果你喜欢玩 Tarrowind，能花一点时间为它评分吗？"
                                           "感谢你的支持！",
                                           "现在评分", "以后再说", "不再询问"};
    RatePromptTexts traditionalChineseTexts{"為這個應用程式評分",
                                            "如果你喜歡玩 Tarrowind，能花一點時間為它評分嗎？"
                                            "感謝你的支持！",
                                            "現在評分", "稍後再說", "不再詢問"};

    // The three integer settings handed to the rating extension when it creates its prompt.
    int rateSetting1 = 0;
    int rateSetting2 = 3;
    int rateSetting3 = 0;

    // How long after showing an interstitial the next one is preloaded.
    std::uint64_t interstitialReloadDelayMs = 3000;
};

}  // namespace tw
