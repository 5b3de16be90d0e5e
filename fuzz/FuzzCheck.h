// What the fuzz targets share. A broken expectation aborts the run with its reason, so
// libFuzzer keeps the input that broke it (the run's log and artifact folder name the
// target).
#pragma once

#include <cstdio>
#include <cstdlib>

namespace tw::fuzz {

inline void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

}  // namespace tw::fuzz
