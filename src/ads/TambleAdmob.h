// The banner and interstitial side of the advert service, on top of an advertising
// extension. It remembers where the banner stands and whether it should be visible,
// re-requests a banner that failed to arrive (at most 5 times per showads), and keeps one
// interstitial preloaded: a request without a ready one only starts a preload, and the
// next one is preloaded 3000 ms after one is shown.
//
// Where the extension is unsupported (every desktop build) the wrapper logs that once,
// skips its set-up, and its banner and interstitial operations do nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "ads/AdSettings.h"
#include "ads/AdTrace.h"
#include "ads/AdvertisingExtension.h"
#include "ads/OneShotTimer.h"

namespace tw {

struct AdSize {
    int width = 0;
    int height = 0;
    bool operator==(const AdSize&) const = default;
};

class TambleAdmob final : public AdvertisingListener {
  public:
    static constexpr const char* DEFAULT_POSITION = "BOTTOM-MIDDLE";
    static constexpr const char* TAG = "[TambleAdmob] -> ";

    TambleAdmob(std::unique_ptr<AdvertisingExtension> extension, AdSettings settings,
                TraceSink trace = {});
    ~TambleAdmob() override;
    TambleAdmob(const TambleAdmob&) = delete;
    TambleAdmob& operator=(const TambleAdmob&) = delete;

    // A position of nullopt shows the banner centred at the bottom.
    void showads(std::optional<std::string> position = std::string(DEFAULT_POSITION));
    void hideads();
    void setPlatformSize(int fullScreenWidth, int fullScreenHeight);
    void showfulladmobad();
    void preloadInterstitial();

    bool supported() const { return supported_; }
    bool adIsVisible() const { return adIsVisible_; }
    const std::optional<std::string>& SAD() const { return SAD_; }
    bool showAD() const { return showAD_; }
    bool showadRrror() const { return showadRrror_; }
    int bannertime() const { return bannertime_; }
    const std::string& typeS() const { return typeS_; }
    const std::optional<AdSize>& PlatformSize() const { return PlatformSize_; }
    const std::optional<AdSize>& AdsSize() const { return AdsSize_; }
    BannerType AlienAd() const { return AlienAd_; }

    // AdvertisingListener
    void onBannerFailed(const std::string& reason) override;
    void onAdReceived(bool interstitial, int width, int height) override;
    void onScreenPresented() override;
    void onScreenDismissed() override;
    void onLeaveApplication() override;

  private:
    void requestBanner(const std::optional<std::string>& position);
    void setVisibility(bool visible);
    void log(const std::string& text) const { trace_(TAG + text); }

    std::unique_ptr<AdvertisingExtension> extension_;
    AdSettings settings_;
    TraceSink trace_;
    bool supported_ = false;
    OneShotTimer reloadTimer_;

    bool adIsVisible_ = true;
    std::optional<std::string> SAD_ = std::string(DEFAULT_POSITION);
    bool showAD_ = false;
    bool showadRrror_ = false;
    int bannertime_ = 0;
    std::string typeS_;
    std::optional<AdSize> PlatformSize_;
    std::optional<AdSize> AdsSize_;
    BannerType AlienAd_ = BannerType::Standard;
};

}  // namespace tw
