/*
 * Decides when the user sees the rating prompt and records the answer. The constructor picks the
 * texts, reads the stored flag and creates the prompt; after that, showRatingDialog counts its
 * calls and the listener callbacks change the state it checks. Didrate_ and rateBoo_ suppress the
 * prompt, and choosing "later" restarts the count. An unsupported extension skips the set-up and
 * turns requests into no-ops.
 */
#include "ads/TambleRateBox.h"

namespace tw {

namespace {

constexpr int RUNS_BEFORE_PROMPT = 3;

}  // namespace

TambleRateBox::TambleRateBox(std::unique_ptr<RatingExtension> extension,
                             std::shared_ptr<LocalStore> store, const std::string& lang,
                             AdSettings settings, TraceSink trace)
    : extension_(extension ? std::move(extension) : std::make_unique<DesktopRating>()),
      store_(std::move(store)),
      settings_(std::move(settings)),
      trace_(traceOrDefault(std::move(trace))) {
    if (!extension_->isSupported()) {
        trace_("The rating extension is not supported on this platform; no rating prompt.");
        return;
    }
    supported_ = true;

    if (lang == "zh-CN") {
        texts_ = settings_.simplifiedChineseTexts;
    } else if (lang == "zh-TW") {
        texts_ = settings_.traditionalChineseTexts;
    } else {
        texts_ = settings_.englishTexts;
    }

    Didrate_ = storedDidrate();
    extension_->create({settings_.appId, texts_, settings_.rateSetting1, settings_.rateSetting2,
                        settings_.rateSetting3});
    // Being made at start-up is the first invocation of the app.
    extension_->applicationLaunched();
    // Attached last, so an event raised during create or the first launch call would not arrive
    // here.
    extension_->setListener(this);
    trace_("Rating extension version: " + extension_->version());
}

TambleRateBox::~TambleRateBox() {
    if (supported_) extension_->setListener(nullptr);
}

// A missing store, a missing key or a value that is not a boolean all read as not rated.
bool TambleRateBox::storedDidrate() const {
    if (!store_) return false;
    const nlohmann::json* value = store_->get(settings_.rateFlagKey);
    return value && value->is_boolean() && value->get<bool>();
}

void TambleRateBox::applicationInvoked() {
    if (supported_) extension_->applicationLaunched();
}

void TambleRateBox::showRatingDialog() {
    if (!supported_) return;
    ++runTime_;
    // The comparison is for equality, so one count yields at most one prompt. After onLater sets
    // runTime_ to 0, calls 1 and 2 return, call 3 can show the prompt, and call 4 onwards return
    // again until the next reset.
    if (runTime_ != RUNS_BEFORE_PROMPT) return;
    trace_("Showing dialog...");
    // The copy also counts: a rate answer whose store write failed still holds for this run.
    if (!rateBoo_ || Didrate_ || storedDidrate()) return;
    extension_->show(texts_);
}

void TambleRateBox::onRate() {
    Didrate_ = true;
    if (store_) {
        store_->set(settings_.rateFlagKey, true);
        FlushResult result = store_->flush();
        // Anything but success is only reported: a pending write gets its own word and the rest
        // read as failed. Didrate_ is already true by now, so this object will not prompt again
        // either way.
        if (!result.ok()) {
            trace_("Could not save that the user rated (" +
                   std::string(result.status == FlushStatus::Pending ? "pending" : "failed") +
                   (result.error.empty() ? "" : ": " + result.error) + ")");
        }
    } else {
        trace_("Could not save that the user rated: no store \"" + settings_.rateStoreName + "\"");
    }
    trace_("User did rate!");
}

void TambleRateBox::onLater() {
    runTime_ = 0;
    trace_("user declined to rate.");
}

void TambleRateBox::onNever() {
    // showRatingDialog checks this flag before showing, so further prompts from this object are
    // suppressed.
    rateBoo_ = false;
    trace_("user will never rate!");
}

void TambleRateBox::onNoNetwork() {
    trace_("Prompt could not be shown (internet connection?)");
}

void TambleRateBox::onShown() {
    trace_("Prompt is showing");
}

}  // namespace tw
