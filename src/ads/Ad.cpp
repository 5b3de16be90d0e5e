/*
 * Builds the banner and rating wrappers from one set of services and forwards each request to the
 * wrapper that handles it. The constructor settles the trace sink and language first and then
 * opens the rating store, because the rating wrapper takes all three. The language and app
 * identifier are also copied into process-wide strings, so the static getters need no instance and
 * reflect the latest construction.
 */
#include "ads/Ad.h"

#include "platform/system/DeviceLanguage.h"

namespace tw {

namespace {

// Built on first use, so lang() returns an empty string until the first Ad is constructed.
std::string& langStorage() {
    static std::string value;
    return value;
}

std::string& appIdStorage() {
    static std::string value;
    return value;
}

std::shared_ptr<LocalStore> openWithLocalStore(const std::string& name, const TraceSink& trace) {
    OpenStoreResult opened = openLocalStore(name);
    if (!opened.store) {
        trace("Could not open the store \"" + name + "\": " + opened.error);
        return nullptr;
    }
    // A warning does not count as failure: it is traced and the store is still returned.
    if (!opened.store->openWarning().empty()) trace(opened.store->openWarning());
    return std::shared_ptr<LocalStore>(std::move(opened.store));
}

}  // namespace

Ad::Ad() : Ad(AdServices{}) {}

// services.settings is moved from here, so the body must read settings_; each wrapper receives its
// own copy.
Ad::Ad(AdServices services) : settings_(std::move(services.settings)) {
    TraceSink trace = traceOrDefault(std::move(services.trace));
    const std::string language = services.language ? *services.language : deviceLanguage();
    langStorage() = language;
    appIdStorage() = settings_.appId;
    trace("lang:   " + language);

    rateStore_ = services.openStore ? services.openStore(settings_.rateStoreName)
                                    : openWithLocalStore(settings_.rateStoreName, trace);

    admob_ = std::make_unique<TambleAdmob>(std::move(services.advertising), settings_, trace);
    rateBox_ = std::make_unique<TambleRateBox>(std::move(services.rating), rateStore_, language,
                                               settings_, trace);
}

void Ad::showads(std::optional<std::string> position) {
    admob_->showads(std::move(position));
}
void Ad::hideads() {
    admob_->hideads();
}
void Ad::setPlatformSize(int width, int height) {
    admob_->setPlatformSize(width, height);
}
void Ad::showfulladmobad() {
    admob_->showfulladmobad();
}
void Ad::showRatingDialog() {
    rateBox_->showRatingDialog();
}
void Ad::applicationInvoked() {
    rateBox_->applicationInvoked();
}

const std::string& Ad::lang() {
    return langStorage();
}
const std::string& Ad::App_ID() {
    return appIdStorage();
}

}  // namespace tw
