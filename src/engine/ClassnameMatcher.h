// Whether a model's class is named in a list of classnames, itself or through one of its
// bases ("avatar" in the list takes every character and monster). The movers ask it for
// every cell they test, so the answer is a table lookup: the list is resolved against the
// class registry once, and again only when another list is given or the registry changes.
// Lists are replaced whole (properties, configuration), never edited in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Bundle.h"

namespace tw {

class Model;

class ClassnameMatcher {
  public:
    bool matches(const Model& model, const StringListPtr& list) const;

  private:
    void resolve(const StringList& list) const;

    mutable const StringList* list_ = nullptr;
    mutable std::size_t size_ = 0;
    mutable std::uint64_t registry_ = 0;
    // By class number: whether that class or one of its bases is in the list.
    mutable std::vector<std::uint8_t> verdicts_;
};

}  // namespace tw
