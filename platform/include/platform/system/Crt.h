// The runtime library's pseudo-random generator. The game's random helpers rely on its range of
// 0 to 32767 and on its sequence for a given seed, which the host's own rand does not share.
#pragma once

#include <cstdint>

namespace platform {

constexpr int kRandMax = 0x7FFF;

void srand(uint32_t seed);
// Fixes the run's seed: seeds the generator with it now, and every later srand (a reseed from the
// clock among them) starts the generator from this seed instead, so that a seeded run repeats.
void lockSeed(uint32_t seed);
void unlockSeed();
// Whether lockSeed holds the run's seed now: code that would seed a generator of its own from the
// clock takes one from getSeed instead, so that a seeded run repeats.
bool seedLocked();
// The seed srand was last given (1 before any call), so that parts of the game can derive
// generators of their own from the run's seed.
uint32_t getSeed();
// Next value in 0..kRandMax. One generator serves the whole process.
int rand();
// Replaces the generator by a source of values (tests script their rolls with it); null restores
// the generator. The source's values are masked to 0..kRandMax.
using RandSource = int (*)();
void setRandSource(RandSource source);

// While a scope lives, rand() on the constructing thread advances the given state (the same
// sequence srand's generator gives from that state) instead of the process's generator. Work that
// runs on job workers draws through one so that its values do not depend on the order in which the
// workers ran. Scopes nest (the innermost wins); a source set with setRandSource still comes first.
class ThreadRandScope {
public:
    explicit ThreadRandScope(uint32_t& state);
    ~ThreadRandScope();
    ThreadRandScope(const ThreadRandScope&) = delete;
    ThreadRandScope& operator=(const ThreadRandScope&) = delete;

private:
    uint32_t* m_previous;
};

} // namespace platform
