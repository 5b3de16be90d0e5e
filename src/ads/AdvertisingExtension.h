// The mobile advertising network as the advert service needs it: banners at an alignment,
// their visibility, and interstitials that are loaded ahead and shown when ready.
// The network's events come back through an AdvertisingListener.
//
// Desktop builds have no such network: DesktopAdvertising reports itself unsupported and
// does nothing. Tests drive RecordingAdvertising (ads/RecordingAdExtensions.h).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace tw {

enum class BannerType {
    Standard,     // 320 x 50
    Leaderboard,  // 728 x 90
};

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Bottom };

struct BannerRequest {
    BannerType type = BannerType::Standard;
    HorizontalAlign horizontal = HorizontalAlign::Center;
    VerticalAlign vertical = VerticalAlign::Bottom;
    std::optional<int> offsetX;
    std::optional<int> offsetY;

    bool operator==(const BannerRequest&) const = default;
};

// Thrown by setVisibility when there is no banner to show or hide.
class AdVisibilityError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class AdvertisingListener {
  public:
    virtual ~AdvertisingListener() = default;
    virtual void onBannerFailed(const std::string& reason) = 0;
    virtual void onAdReceived(bool interstitial, int width, int height) = 0;
    virtual void onScreenPresented() = 0;
    virtual void onScreenDismissed() = 0;
    virtual void onLeaveApplication() = 0;
};

class AdvertisingExtension {
  public:
    virtual ~AdvertisingExtension() = default;

    virtual bool isSupported() const = 0;
    virtual void init(const std::string& bannerUnitId) = 0;
    virtual std::string version() const = 0;
    virtual void showBanner(const BannerRequest& request) = 0;
    // Throws AdVisibilityError when no banner is loaded.
    virtual void setVisibility(bool visible) = 0;
    // Starts loading an interstitial; false when the extension refuses because the previous
    // one is still in use.
    virtual bool loadInterstitial(const std::string& unitId, bool showWhenLoaded) = 0;
    virtual bool isInterstitialReady() const = 0;
    virtual void showInterstitial() = 0;
    // The one listener of the events; nullptr stops delivery.
    virtual void setListener(AdvertisingListener* listener) = 0;
};

// The desktop build: no advertising network.
class DesktopAdvertising final : public AdvertisingExtension {
  public:
    bool isSupported() const override { return false; }
    void init(const std::string&) override {}
    std::string version() const override { return "none"; }
    void showBanner(const BannerRequest&) override {}
    void setVisibility(bool) override {}
    bool loadInterstitial(const std::string&, bool) override { return false; }
    bool isInterstitialReady() const override { return false; }
    void showInterstitial() override {}
    void setListener(AdvertisingListener*) override {}
};

}  // namespace tw
