// The gameplay random functions over the runtime library's generator.
#include "vxgl/math/Random.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/system/Crt.h"

namespace {

constexpr int kPercentScale = 100;

} // namespace

void seedRandom() { platform::srand(uint32_t(std::time(nullptr))); }

int randNext() { return platform::rand(); }
int randRaw() { return platform::rand(); }

int randInt(int n) { return n == 0 ? 0 : platform::rand() % n; }

int randIntOneBased(int n) { return n == 0 ? 0 : platform::rand() % n + 1; }

// The spans below are taken in 64 bits: in 32 bits 2n + 1 or b - a + 1 overflow for extreme
// arguments (b - a + 1 even wraps to 0 for the whole int range).
int randSigned(int n) {
    int64_t span = 2 * int64_t(n) + 1;
    return int(platform::rand() % span - n);
}

int randSignedBelow(int n) {
    int64_t span = 2 * int64_t(n) - 1;
    return int(platform::rand() % span - n + 1);
}

int randRangeInt(int a, int b) {
    if (b < a) {
        int t = a;
        a = b;
        b = t;
    }
    if (a == b)
        return a;
    int64_t span = int64_t(b) - a + 1;
    return int(a + platform::rand() % span);
}

int randRange(int a, int b) { return randRangeInt(a, b); }

float randUnit() { return float(platform::rand()) * kRandUnitScale; }

float randScaled(float x) { return randUnit() * x; }

float randSymmetricFloat(float x) { return randUnit() * (2.0f * x) - (x + kRandFloatSlack); }

float randRangeFloat(float a, float b) {
    if (a > b) {
        float t = a;
        a = b;
        b = t;
    }
    if (a == b)
        return b;
    return a + randUnit() * (b + kRandFloatSlack - a);
}

float randRangeF(float a, float b) { return randRangeFloat(a, b); }

float sinFloat(float x) { return std::sin(x); }

bool rollPercentInt(int p) { return platform::rand() % kPercentScale < p; }

bool randPercent(int p) { return rollPercentInt(p); }

bool rollPercent(float p) {
    float product = p * float(kPercentScale);
    // Out of range (and NaN) converts to the most negative integer, as the processor's truncating
    // conversion does, so such a roll fails.
    int threshold = product >= -2147483648.0f && product < 2147483648.0f ? int(product) : INT_MIN;
    return platform::rand() % kPercentScale < threshold;
}
