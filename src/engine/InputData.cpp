/*
 * Refills one record in place: init overwrites all three fields, so nothing of the previous fire
 * stays, and destroy clears them.
 */
#include "engine/InputData.h"

namespace tw {

void InputData::init(Model* callerModel, Model* activatorModel, BundlePtr payload) {
    caller = callerModel;
    activator = activatorModel ? activatorModel : callerModel;
    params = payload ? std::move(payload) : std::make_shared<Bundle>();
}

void InputData::destroy() {
    caller = nullptr;
    activator = nullptr;
    params = nullptr;
}

}  // namespace tw
