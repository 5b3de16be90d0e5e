/*
 * Simulates an advertising network and a rating prompt with plain flags and call lists. The
 * wrapper under test calls the extension methods, while the test calls the arrive, fail, dismiss
 * and answer methods, which reach the wrapper through the listener. Flags change before the
 * listener is told, so a callback that queries the extension sees the new state. With no listener
 * set, events are dropped but the flags still change.
 */
#include "ads/RecordingAdExtensions.h"

namespace tw {

void RecordingAdvertising::setVisibility(bool visible) {
    visibilityCalls.push_back(visible);
    if (!bannerLoaded) throw AdVisibilityError("no banner loaded");
}

bool RecordingAdvertising::loadInterstitial(const std::string& unitId, bool showWhenLoaded) {
    // A refused load is not recorded, so interstitialLoads holds accepted loads only.
    if (interstitialBusy) return false;
    interstitialLoads.push_back({unitId, showWhenLoaded});
    interstitialBusy = true;
    return true;
}

void RecordingAdvertising::showInterstitial() {
    ++interstitialsShown;
    interstitialReady = false;
    // A reload attempted before dismissInterstitial is therefore refused.
    interstitialBusy = true;  // on screen until dismissed
    if (listener) listener->onScreenPresented();
}

void RecordingAdvertising::arriveBanner(int width, int height) {
    bannerLoaded = true;
    if (listener) listener->onAdReceived(false, width, height);
}

void RecordingAdvertising::arriveInterstitial(int width, int height) {
    interstitialReady = true;
    interstitialBusy = false;
    if (listener) listener->onAdReceived(true, width, height);
}

void RecordingAdvertising::failBanner(const std::string& reason) {
    if (listener) listener->onBannerFailed(reason);
}

void RecordingAdvertising::dismissInterstitial() {
    interstitialBusy = false;
    if (listener) listener->onScreenDismissed();
}

void RecordingRating::answerRate() {
    if (listener) listener->onRate();
}
void RecordingRating::answerLater() {
    if (listener) listener->onLater();
}
void RecordingRating::answerNever() {
    if (listener) listener->onNever();
}
void RecordingRating::failForNetwork() {
    if (listener) listener->onNoNetwork();
}
void RecordingRating::reportShown() {
    if (listener) listener->onShown();
}

}  // namespace tw
