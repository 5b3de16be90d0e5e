/*
 * Turns banner and interstitial requests into extension calls and reacts to the events that come
 * back. showads either requests a banner or just changes the visibility of the current one, and a
 * failure event leads back into the same banner request until the retry limit. Interstitials
 * follow a cycle of preload, show and timed reload. Both paths share showadRrror_, the flag that
 * permits banner retries: showads sets it and showfulladmobad clears it.
 */
#include "ads/TambleAdmob.h"

#include <algorithm>
#include <initializer_list>

namespace tw {

namespace {

constexpr int MAX_BANNER_RETRIES = 5;

// Testing both sides makes the size tables work in portrait and landscape alike.
bool eitherIs(int a, int b, std::initializer_list<int> values) {
    return std::any_of(values.begin(), values.end(), [&](int v) { return a == v || b == v; });
}

}  // namespace

TambleAdmob::TambleAdmob(std::unique_ptr<AdvertisingExtension> extension, AdSettings settings,
                         TraceSink trace)
    : extension_(extension ? std::move(extension) : std::make_unique<DesktopAdvertising>()),
      settings_(std::move(settings)),
      trace_(traceOrDefault(std::move(trace))) {
    if (!extension_->isSupported()) {
        log("The advertising extension is not supported on this platform; adverts are off.");
        return;
    }
    // Must be set before preloadInterstitial, which returns at once while it is false.
    supported_ = true;
    log("Initializing the advertising extension.");
    extension_->init(settings_.bannerUnitId);
    log("Advertising extension version: " + extension_->version());
    preloadInterstitial();
    extension_->setListener(this);
}

TambleAdmob::~TambleAdmob() {
    // Detaches before the members go, so the extension cannot call into a partly destroyed object.
    // reloadTimer_ is declared after extension_ and so is destroyed first, which cancels a pending
    // preload while the extension still exists.
    if (supported_) extension_->setListener(nullptr);
}

void TambleAdmob::setPlatformSize(int width, int height) {
    trace_("*** fullScreenWidth:  " + std::to_string(width));
    trace_("***fullScreenHeight:  " + std::to_string(height));

    // Double-resolution screens are halved: 1136 x 640 is stored as 568 x 320, while 1024 x 768 is
    // kept as it is. The first matching list wins, and a size in none of them leaves the earlier
    // values unchanged.
    if (eitherIs(width, height, {960, 1136, 2048})) {
        PlatformSize_ = AdSize{width / 2, height / 2};
    } else if (eitherIs(width, height, {480, 1024, 568})) {
        PlatformSize_ = AdSize{width, height};
    }

    if (eitherIs(width, height, {960, 480})) {
        typeS_ = "phone4";
        AdsSize_ = AdSize{320, 50};
    } else if (eitherIs(width, height, {1136, 568})) {
        typeS_ = "phone5";
        AdsSize_ = AdSize{320, 50};
    } else if (eitherIs(width, height, {1024, 2048, 1280})) {
        typeS_ = "pad";
        AdsSize_ = AdSize{728, 90};
    }
    // 2048 x 1536 is classed as "pad" and gets the 728 x 90 banner; a type that is still empty
    // falls back to the standard one.
    AlienAd_ = typeS_ == "pad" ? BannerType::Leaderboard : BannerType::Standard;
}

void TambleAdmob::showads(std::optional<std::string> position) {
    if (!supported_) return;
    showadRrror_ = true;
    bannertime_ = 0;
    // Asking again for the current position avoids a new request when a banner was already
    // requested: the existing one is only made visible. The first showads() with the default
    // position matches SAD_ too, but showAD_ is still false, so it does request a banner.
    if (position == SAD_) {
        if (adIsVisible_ && showAD_) {
            setVisibility(true);
        } else if (adIsVisible_) {
            requestBanner(SAD_);
        } else {
            adIsVisible_ = true;
            setVisibility(true);
        }
    } else {
        SAD_ = std::move(position);
        requestBanner(SAD_);
    }
}

void TambleAdmob::hideads() {
    if (!supported_) return;
    adIsVisible_ = false;
    setVisibility(false);
}

void TambleAdmob::setVisibility(bool visible) {
    // Having no banner loaded is an expected case, so the exception ends here as a log line and
    // callers carry on.
    try {
        extension_->setVisibility(visible);
    } catch (const AdVisibilityError&) {
        log("cant change visibility - do you have an ad loaded?");
    }
}

void TambleAdmob::requestBanner(const std::optional<std::string>& position) {
    showAD_ = true;
    BannerRequest request;
    request.type = AlienAd_;
    if (!position) {
        request.horizontal = HorizontalAlign::Center;
        request.vertical = VerticalAlign::Bottom;
    } else if (*position == "MY-POSITION") {
        request.horizontal = HorizontalAlign::Center;
        request.vertical = VerticalAlign::Top;
        if (typeS_ == "phone4" || typeS_ == "phone5") {
            request.offsetX = 210;
        } else if (typeS_ == "pad") {
            request.offsetX = 504;
        } else {
            // Without a recognised screen size both heights count as 0, giving an offset of 0.
            int deviceHeight = PlatformSize_ ? PlatformSize_->height : 0;
            int bannerHeight = AdsSize_ ? AdsSize_->height : 0;
            request.offsetX = deviceHeight - bannerHeight;
        }
        request.offsetY = 0;
    } else {
        static const struct {
            const char* name;
            HorizontalAlign horizontal;
            VerticalAlign vertical;
        } places[] = {
            {"TOP-LEFT", HorizontalAlign::Left, VerticalAlign::Top},
            {"TOP-MIDDLE", HorizontalAlign::Center, VerticalAlign::Top},
            {"TOP-RIGHT", HorizontalAlign::Right, VerticalAlign::Top},
            {"BOTTOM-LEFT", HorizontalAlign::Left, VerticalAlign::Bottom},
            {"BOTTOM-MIDDLE", HorizontalAlign::Center, VerticalAlign::Bottom},
            {"BOTTOM-RIGHT", HorizontalAlign::Right, VerticalAlign::Bottom},
        };
        auto place = std::find_if(std::begin(places), std::end(places),
                                  [&](const auto& p) { return *position == p.name; });
        if (place == std::end(places)) return;  // an unknown position shows no banner
        request.horizontal = place->horizontal;
        request.vertical = place->vertical;
    }
    extension_->showBanner(request);
}

void TambleAdmob::onBannerFailed(const std::string& reason) {
    log("ERROR receiving ad, reason: '" + reason + "'");
    // A failure is retried only while retries are permitted and the banner is meant to be visible,
    // so hideads also ends the retrying.
    if (!showadRrror_ || !adIsVisible_) return;
    ++bannertime_;
    // Failures 1 to 5 each lead to a new request. The sixth raises bannertime_ to 6 and clears the
    // flag, so later failures return early until showads sets it and restarts the count.
    if (bannertime_ > MAX_BANNER_RETRIES) {
        showadRrror_ = false;
        return;
    }
    requestBanner(SAD_);
}

void TambleAdmob::preloadInterstitial() {
    if (!supported_) return;
    log("Preoading interstitial..");
    // The false argument asks for loading only; showing is left to showfulladmobad. A refused load
    // is not rescheduled here: the next showfulladmobad that finds nothing ready tries again.
    if (!extension_->loadInterstitial(settings_.interstitialUnitId, false)) {
        log("Can't load right now- did you wait for the old interstitial to finish?");
        return;
    }
    log("Waiting for interstitial to preload.");
}

void TambleAdmob::showfulladmobad() {
    if (!supported_) return;
    // Stops banner retries from here on, even when no interstitial is ready, until the next
    // showads.
    showadRrror_ = false;
    if (!extension_->isInterstitialReady()) {
        log("The interstitial is not yet preloaded!");
        preloadInterstitial();
        return;
    }
    log("Showing preloaded interstitial.");
    extension_->showInterstitial();
    // The delay runs from the moment of showing, not from dismissal. Starting the timer again
    // replaces a pending reload, so at most one is waiting.
    reloadTimer_.start(settings_.interstitialReloadDelayMs, [this] { preloadInterstitial(); });
}

void TambleAdmob::onAdReceived(bool interstitial, int width, int height) {
    log(std::string("Received ad:") + (interstitial ? "true" : "false") + ":" +
        std::to_string(width) + "x" + std::to_string(height));
}

void TambleAdmob::onScreenPresented() {
    log("Screen Presented.");
}
void TambleAdmob::onScreenDismissed() {
    log("Screen Dismissed.");
}
void TambleAdmob::onLeaveApplication() {
    log("Leave Application.");
}

}  // namespace tw
