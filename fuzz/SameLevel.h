// Whether two read levels hold equal records in the same order: what a level must keep
// through being written out and read again.
#pragma once

#include <cstddef>

#include "engine/Bundle.h"

namespace tw::fuzz {

inline bool sameLevel(const BundleList& a, const BundleList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(*a[i] == *b[i])) return false;
    }
    return true;
}

}  // namespace tw::fuzz
