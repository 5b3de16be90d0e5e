// Stand-ins for the advertising and rating extensions that record every call and let a test
// play the part of the network and the user: make a banner fail, make an interstitial
// arrive, answer the rating prompt. Both report themselves supported unless told otherwise.
#pragma once

#include <string>
#include <vector>

#include "ads/AdvertisingExtension.h"
#include "ads/RatingExtension.h"

namespace tw {

class RecordingAdvertising final : public AdvertisingExtension {
  public:
    struct InterstitialLoad {
        std::string unitId;
        bool showWhenLoaded;
    };

    bool supported = true;
    std::string versionText = "recording-1.0";
    // No banner loaded yet: visibility changes throw until a banner arrives.
    bool bannerLoaded = false;
    // An interstitial is being loaded or shown: further loads are refused.
    bool interstitialBusy = false;
    bool interstitialReady = false;

    std::vector<std::string> initCalls;
    std::vector<BannerRequest> banners;
    std::vector<bool> visibilityCalls;  // every attempt, refused or not
    std::vector<InterstitialLoad> interstitialLoads;
    int interstitialsShown = 0;
    AdvertisingListener* listener = nullptr;

    bool isSupported() const override { return supported; }
    void init(const std::string& bannerUnitId) override { initCalls.push_back(bannerUnitId); }
    std::string version() const override { return versionText; }
    void showBanner(const BannerRequest& request) override { banners.push_back(request); }
    void setVisibility(bool visible) override;
    bool loadInterstitial(const std::string& unitId, bool showWhenLoaded) override;
    bool isInterstitialReady() const override { return interstitialReady; }
    void showInterstitial() override;
    void setListener(AdvertisingListener* l) override { listener = l; }

    // The network's side.
    void arriveBanner(int width = 320, int height = 50);
    void arriveInterstitial(int width = 320, int height = 480);
    void failBanner(const std::string& reason);
    void dismissInterstitial();
};

class RecordingRating final : public RatingExtension {
  public:
    bool supported = true;
    std::string versionText = "recording-rate-1.0";

    std::vector<RatePromptSetup> created;
    std::vector<RatePromptTexts> shown;
    int launches = 0;
    RatingListener* listener = nullptr;

    bool isSupported() const override { return supported; }
    std::string version() const override { return versionText; }
    void create(const RatePromptSetup& setup) override { created.push_back(setup); }
    void show(const RatePromptTexts& texts) override { shown.push_back(texts); }
    void applicationLaunched() override { ++launches; }
    void setListener(RatingListener* l) override { listener = l; }

    // The user's side.
    void answerRate();
    void answerLater();
    void answerNever();
    void failForNetwork();
    void reportShown();
};

}  // namespace tw
