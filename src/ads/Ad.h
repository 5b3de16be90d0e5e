// The advert service: the one object through which screens, the HUD and the dialogs ask for
// a banner, a full-screen advert or the rating prompt. The shell makes one at start-up and
// keeps it for the whole run; it owns the banner/interstitial wrapper (TambleAdmob) and the
// rating wrapper (TambleRateBox), made in that order.
//
// Ad() with no arguments is the desktop build: both extensions are unsupported, so every
// request is a logged no-op, the language is the device's, and the rating flag store is
// opened from the user's data folder.
// Tests pass AdServices with recording extensions, a store and a trace sink.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdSettings.h"
#include "ads/AdTrace.h"
#include "ads/AdvertisingExtension.h"
#include "ads/RatingExtension.h"
#include "ads/TambleAdmob.h"
#include "ads/TambleRateBox.h"
#include "platform/store/LocalStore.h"

namespace tw {

struct AdServices {
    // Empty ones mean the desktop stand-ins.
    std::unique_ptr<AdvertisingExtension> advertising;
    std::unique_ptr<RatingExtension> rating;
    // Opens the store named settings.rateStoreName; empty means openLocalStore.
    std::function<std::shared_ptr<LocalStore>(const std::string& name)> openStore;
    // The device's language code ("en", "zh-CN", "zh-TW", ...); nullopt asks the device.
    std::optional<std::string> language;
    AdSettings settings;
    TraceSink trace;
};

class Ad {
  public:
    Ad();
    explicit Ad(AdServices services);
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    void showads(std::optional<std::string> position = std::string(TambleAdmob::DEFAULT_POSITION));
    void hideads();
    void setPlatformSize(int fullScreenWidth, int fullScreenHeight);
    void showfulladmobad();
    void showRatingDialog();
    // The system launched the app or brought it back (its invocation event).
    void applicationInvoked();

    TambleAdmob& admob() { return *admob_; }
    TambleRateBox& rateBox() { return *rateBox_; }
    const std::string& ADID() const { return settings_.bannerUnitId; }
    const std::string& ADID_FULL() const { return settings_.interstitialUnitId; }
    // The store holding the rating flag; null when it could not be opened.
    const std::shared_ptr<LocalStore>& rateStore() const { return rateStore_; }

    // The language code of the device, as the last Ad made was told it.
    static const std::string& lang();
    // The store identifier of this app, as configured for the last Ad made.
    static const std::string& App_ID();

  private:
    AdSettings settings_;
    std::shared_ptr<LocalStore> rateStore_;
    std::unique_ptr<TambleAdmob> admob_;
    std::unique_ptr<TambleRateBox> rateBox_;
};

}  // namespace tw
