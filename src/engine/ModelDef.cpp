/*
 * Keeps definitions in a vector in first-declared order, with a map from name to position that
 * stays correct because entries are replaced or appended, never removed.
 */
#include "engine/ModelDef.h"

namespace tw {

const PropertyDef* ModelDef::getProperty(const std::string& propertyName) const {
    auto it = index_.find(propertyName);
    return it == index_.end() ? nullptr : &properties_[it->second];
}

void ModelDef::setProperty(PropertyDef def) {
    auto it = index_.find(def.name);
    if (it != index_.end()) {
        properties_[it->second] = std::move(def);
        return;
    }
    index_.emplace(def.name, properties_.size());
    properties_.push_back(std::move(def));
}

}  // namespace tw
