// The store-rating prompt as the rating wrapper needs it: created once with the app's store
// identifier and its texts, shown on demand, told when the app is launched or brought back.
// The user's answer and the prompt's fate come back through a RatingListener.
//
// Desktop builds have no rating prompt: DesktopRating reports itself unsupported and does
// nothing. Tests drive RecordingRating (ads/RecordingAdExtensions.h).
#pragma once

#include <string>

#include "ads/AdSettings.h"

namespace tw {

struct RatePromptSetup {
    std::string appId;
    RatePromptTexts texts;
    int setting1 = 0;
    int setting2 = 0;
    int setting3 = 0;

    bool operator==(const RatePromptSetup&) const = default;
};

class RatingListener {
  public:
    virtual ~RatingListener() = default;
    virtual void onRate() = 0;
    virtual void onLater() = 0;
    virtual void onNever() = 0;
    virtual void onNoNetwork() = 0;
    virtual void onShown() = 0;
};

class RatingExtension {
  public:
    virtual ~RatingExtension() = default;

    virtual bool isSupported() const = 0;
    virtual std::string version() const = 0;
    virtual void create(const RatePromptSetup& setup) = 0;
    virtual void show(const RatePromptTexts& texts) = 0;
    virtual void applicationLaunched() = 0;
    // The one listener of the events; nullptr stops delivery.
    virtual void setListener(RatingListener* listener) = 0;
};

// The desktop build: no rating prompt.
class DesktopRating final : public RatingExtension {
  public:
    bool isSupported() const override { return false; }
    std::string version() const override { return "none"; }
    void create(const RatePromptSetup&) override {}
    void show(const RatePromptTexts&) override {}
    void applicationLaunched() override {}
    void setListener(RatingListener*) override {}
};

}  // namespace tw
