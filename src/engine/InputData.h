// The record an output delivers to inputs and listeners: who fired (caller), on whose
// behalf (activator) and with what payload (params). An output reuses one record for every
// fire, so a handler reads it during the call and never keeps it; to remember a model
// beyond the call, keep its weak handle (Model::handle()).
#pragma once

#include "engine/Bundle.h"

namespace tw {

class Model;

class InputData {
  public:
    InputData() = default;
    InputData(Model* caller, Model* activator = nullptr, BundlePtr params = nullptr) {
        init(caller, activator, std::move(params));
    }

    // activator defaults to the caller, params to a new empty Bundle.
    void init(Model* caller, Model* activator = nullptr, BundlePtr params = nullptr);
    void destroy();

    Model* caller = nullptr;
    Model* activator = nullptr;
    BundlePtr params;
};

}  // namespace tw
