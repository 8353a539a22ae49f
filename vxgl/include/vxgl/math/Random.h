// Random numbers for gameplay and scripts, drawn from the runtime library's generator (0 to
// 32767, one sequence per process, seeded from the clock at start-up), and the engine's own
// 32-bit linear congruential generator for reproducible graphics values.
#pragma once

#include <cstdint>

// Seeds the runtime generator with the current time in seconds.
void seedRandom();

int randNext();
int randRaw();
// 0 when n is 0 (nothing is drawn), else rand() % n.
int randInt(int n);
// 0 when n is 0 (nothing is drawn), else rand() % n + 1.
int randIntOneBased(int n);
// In [-n, n].
int randSigned(int n);
// In [-(n - 1), n - 1]; n is at least 1.
int randSignedBelow(int n);
// In [a, b] (swapped when b < a); a == b answers a without drawing.
int randRangeInt(int a, int b);
// The script function "randRange".
int randRange(int a, int b);
// rand() / 32767, in [0, 1].
float randUnit();
float randScaled(float x);
// In [-x - 0.0001, x - 0.0001].
float randSymmetricFloat(float x);
// In [a, b + 0.0001] (swapped when a > b); a == b answers b without drawing.
float randRangeFloat(float a, float b);
// The shared float range of gameplay code and the script function "randRangeF": randRangeFloat
// unchanged.
float randRangeF(float a, float b);
// The runtime library's single-precision sine of x in radians (the exact one, not the polynomial
// of ScalarMath), for gameplay motion that must match frame for frame.
float sinFloat(float x);
// True with probability p percent.
bool rollPercentInt(int p);
// The script function "randPercent".
bool randPercent(int p);
// True with probability p (a fraction); a product p * 100 outside the 32-bit range never rolls
// true.
bool rollPercent(float p);

// The float nearest 1/32767.
inline constexpr float kRandUnitScale = 3.0518509e-05f;
// Widens the float ranges so their upper end can be reached despite rounding.
inline constexpr float kRandFloatSlack = 0.0001f;

namespace vxgl {

// state = state * 69069 + 1 (mod 2^32); each draw answers the top 16 bits.
class LcgRandom {
public:
    static constexpr uint32_t kMultiplier = 69069u;
    static constexpr uint32_t kIncrement = 1u;

    constexpr explicit LcgRandom(uint32_t state = 1) : m_state(state) {}
    constexpr void seed(uint32_t value) { m_state = value; }
    constexpr uint32_t next() {
        m_state = m_state * kMultiplier + kIncrement;
        return m_state >> 16;
    }
    constexpr uint32_t state() const { return m_state; }

private:
    uint32_t m_state;
};

} // namespace vxgl
