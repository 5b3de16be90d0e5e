// The store-rating prompt of the advert service, on top of a rating extension.
// Every level won counts; the third win of a run offers the prompt, unless the user has
// already rated (remembered in a local store across runs) or has said "never" in this run.
// "Later" starts the count again.
//
// Where the extension is unsupported (every desktop build) the wrapper logs that once,
// skips its set-up, and never offers the prompt.
#pragma once

#include <memory>
#include <string>

#include "ads/AdSettings.h"
#include "ads/AdTrace.h"
#include "ads/RatingExtension.h"
#include "platform/store/LocalStore.h"

namespace tw {

class TambleRateBox final : public RatingListener {
  public:
    // store keeps the rating flag; it may be null when it could not be opened, and then
    // the flag lives for this run only.
    TambleRateBox(std::unique_ptr<RatingExtension> extension, std::shared_ptr<LocalStore> store,
                  const std::string& lang, AdSettings settings, TraceSink trace = {});
    ~TambleRateBox() override;
    TambleRateBox(const TambleRateBox&) = delete;
    TambleRateBox& operator=(const TambleRateBox&) = delete;

    // Counts a level win and shows the prompt on the third.
    void showRatingDialog();
    // The system launched the app or brought it back.
    void applicationInvoked();

    bool supported() const { return supported_; }
    const RatePromptTexts& texts() const { return texts_; }
    int runTime() const { return runTime_; }
    bool rateBoo() const { return rateBoo_; }
    bool Didrate() const { return Didrate_; }

    // RatingListener
    void onRate() override;
    void onLater() override;
    void onNever() override;
    void onNoNetwork() override;
    void onShown() override;

  private:
    bool storedDidrate() const;

    std::unique_ptr<RatingExtension> extension_;
    std::shared_ptr<LocalStore> store_;
    AdSettings settings_;
    TraceSink trace_;
    bool supported_ = false;

    RatePromptTexts texts_;
    int runTime_ = 0;
    bool rateBoo_ = true;
    bool Didrate_ = false;
};

}  // namespace tw
