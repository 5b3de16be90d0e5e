#include "engine/Input.h"

#include "engine/Errors.h"
#include "engine/Model.h"

namespace tw {

void Input::destroy() {
    model_ = nullptr;
    method_ = nullptr;
}

void Input::fire(const InputData& data) {
    if (!method_) {
        throw ReferenceError("Undefined method for Input '" + name_ +
                             "'. Method does not exist on model '" +
                             (model_ ? model_->classname() : std::string("null")) + "'.");
    }
    // Keep the owner (and this input) alive while its handler runs: a handler may remove
    // its own model from the kernel.
    ModelPtr keepModel = model_ ? model_->weak_from_this().lock() : nullptr;
    Handler handler = method_;
    handler(data);
}

void Input::deserialize(const Bundle& bundle) {
    if (bundle.contains("name")) name_ = bundle.getUtfString("name").value_or(name_);
}

}  // namespace tw
