/*
 * Draws reals and integers from a 64-bit engine, with one shared source for the process.
 */
#include "platform/system/Random.h"

namespace tw {

double RandomSource::next() {
    // Dropping 11 bits leaves 53, scaled by 2^-53, so the largest result is 1 - 2^-53.
    return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}

std::int64_t RandomSource::nextInt(std::int64_t low, std::int64_t high) {
    if (high <= low) return low;
    // Unsigned arithmetic avoids signed overflow for wide ranges; the full range wraps to 0.
    const auto span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low) + 1;
    if (span == 0) return static_cast<std::int64_t>(engine_());  // the whole 64-bit range
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t value;
    do {
        value = engine_();
    } while (value >= limit);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + value % span);
}

RandomSource& randomSource() {
    static RandomSource source{std::random_device{}()};
    return source;
}

void seedRandom(std::uint64_t seed) {
    randomSource().seed(seed);
}

}  // namespace tw
