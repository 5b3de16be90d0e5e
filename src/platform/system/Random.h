// A seedable uniform random source. The process-wide one (randomSource()) is seeded from the
// system at start-up; tests seed it for repeatable runs. The sequence for a seed is the
// same on every platform: 64-bit Mersenne Twister, 53 bits per real.
#pragma once

#include <cstdint>
#include <random>

namespace tw {

class RandomSource {
  public:
    explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

    void seed(std::uint64_t seed) { engine_.seed(seed); }
    // Uniform in [0, 1).
    double next();
    // Uniform integer in [low, high]; low when high < low.
    std::int64_t nextInt(std::int64_t low, std::int64_t high);

  private:
    std::mt19937_64 engine_;
};

RandomSource& randomSource();
void seedRandom(std::uint64_t seed);

}  // namespace tw
