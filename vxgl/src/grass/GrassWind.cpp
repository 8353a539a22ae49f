// The gust state's cycle, the chance gust and the wind that follows either.
#include "vxgl/grass/GrassWind.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "vxgl/math/ScalarMath.h"

namespace vxgl {

namespace {

// The module's gust generator. The field's gust jobs may run beside each other, so the state
// advances by compare-and-swap rather than as a plain word.
std::atomic<uint32_t> g_gustState{0};
// Whoever flips this from false to true takes on seeding the shared generator;
// restartGustGenerator flips it back.
std::atomic<bool> g_gustSeeded{false};
// Filled during static initialisation, so the table already holds noise before a gust state
// exists. The shared-generator constructor of CGustState may fill it again with the same seed.
NoisePermutation g_gustNoise = [] {
    NoisePermutation table{};
    seedNoisePermutation(&table, kGustSeed);
    return table;
}();

constexpr uint32_t kLcgMultiplier = 69069u;
constexpr float kDrawScale = 65535.0f;
// Strengths, peaks and speeds at or below these count as none.
constexpr float kStillWind = 0.0001f;
constexpr float kNoPeak = 0.00001f;
// The chance gust's phase speed reaches the wind at a thirtieth.
constexpr float kGustPhaseDivisor = 30.0f;
// Phases far beyond a turn are reduced at once, not a turn at a time.
constexpr float kDirectWrapLimit = 64.0f * kTwoPi;

// Returns a value from 0 to 1, both ends included, because the top 16 bits of the new state are
// divided by 65535. From state 1 the next state is 69070, whose upper half is 1, so the draw is
// 1/65535.
float drawGust() {
    // Relaxed order is enough, since no other data is published through this number. A failed
    // exchange reloads state, and the step is then worked out again from the value another thread
    // left.
    uint32_t state = g_gustState.load(std::memory_order_relaxed);
    uint32_t next = 0;
    do {
        next = state * kLcgMultiplier + 1u;
    } while (!g_gustState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return float(next >> 16) / kDrawScale;
}

// Seeds the generator when no gust object has yet; answers whether this call did.
bool seedGustGeneratorOnce() {
    // The exchange lets a single caller through even when several constructors race, so a later
    // gust object does not throw the running sequence back to its start.
    bool expected = false;
    if (!g_gustSeeded.compare_exchange_strong(expected, true))
        return false;
    g_gustState.store(kGustSeed, std::memory_order_relaxed);
    return true;
}

// A higher frequency gives a shorter wait: a draw of 0.25 at frequency 0.5 gives 0.25 / 0.5 * 100
// = 50. A frequency of 0 or less takes no draw, which avoids the division and leaves the shared
// sequence where it was.
float countdownFor(float frequency) {
    return frequency > 0.0f ? drawGust() / frequency * 100.0f : 1.0f;
}

// x, y, z scaled to length 1 when their length is above 0; w kept.
void normaliseXYZ(Vector4& v) {
    const float length = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
    if (length > 0.0f) {
        v.x() /= length;
        v.y() /= length;
        v.z() /= length;
    }
}

// Brings a phase above one turn back to at most kTwoPi; negative phases pass through unchanged.
// The fmod step also guarantees an end: at very large floats, subtracting one turn no longer
// changes the value and the loop would spin forever.
float wrapTurn(float phase) {
    if (phase > kDirectWrapLimit)
        phase = std::fmod(phase, kTwoPi);
    while (phase > kTwoPi)
        phase -= kTwoPi;
    return phase;
}

} // namespace

uint32_t getGustGeneratorState() { return g_gustState.load(std::memory_order_relaxed); }
bool isGustGeneratorSeeded() { return g_gustSeeded.load(); }
// Clears only the flag. The state itself goes back to the seed when the next CGust or
// shared-generator CGustState is constructed.
void restartGustGenerator() { g_gustSeeded.store(false); }
const NoisePermutation& getGustNoiseTable() { return g_gustNoise; }

// ---- gust state ----

CGustState::CGustState() {
    if (seedGustGeneratorOnce())
        seedNoisePermutation(&g_gustNoise, kGustSeed);
}

// Neither seeds nor advances the shared generator, so the draws of this object do not depend on
// what other gusts do. The noise table is still the shared one.
CGustState::CGustState(uint32_t ownSeed) : m_ownGenerator(true), m_random(ownSeed) {}

float CGustState::draw() {
    return m_ownGenerator ? float(m_random.next()) / kDrawScale : drawGust();
}

void CGustState::setParameters(const S_GUST_PARAMETERS& parameters) {
    m_parameters = parameters;
    // Read after the copy above, so the limit belongs to the new parameters. Holding the calm
    // strength at or below the lowest peak keeps a gust from dipping under the calm it rises out
    // of.
    const float lowest = getMinPeak();
    if (m_parameters.intervalPower >= lowest)
        m_parameters.intervalPower = lowest;
    else if (m_parameters.intervalPower <= 0.0f)
        m_parameters.intervalPower = 0.0f;
}

void CGustState::setDirection(const Vector4& direction, float blendTime) {
    const float length =
        std::sqrt(direction.x() * direction.x() + direction.y() * direction.y() + direction.z() * direction.z());
    // A direction without a length (or with a NaN) would poison every later blend.
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    m_targetDirection = Vector4(direction.x() / length, direction.y() / length, direction.z() / length, 0.0f);
    // Without a blend time the current direction jumps to the target here; otherwise update turns
    // it. The output direction follows at the next update in both cases.
    if (blendTime <= 0.0f) {
        m_currentDirection = m_targetDirection;
        m_blendTime = 0.0f;
    } else {
        m_blendTime = blendTime;
    }
    m_blendElapsed = 0.0f;
}

// One cosine-shaped swell over a full turn: the calm strength at phase 0, the peak at kPi, the
// calm strength again at kTwoPi. With intervalPower 1 and peak 5, a phase of kHalfPi gives (0 + 1)
// * 4 * 0.5 + 1 = 3.
float CGustState::swellStrength() const {
    return (fastSin(m_phase - kHalfPi) + 1.0f) * (m_peak - m_parameters.intervalPower) * 0.5f +
           m_parameters.intervalPower;
}

void CGustState::update(float dt, uint8_t* started) {
    m_totalTime += dt;
    m_lastDt = dt;
    // The peak is held to the range again on each update because parameters can change in
    // mid-gust. The inner max keeps the upper bound from falling below the lower one, which
    // std::clamp does not allow.
    m_peak = std::clamp(m_peak, getMinPeak(), std::max(getMinPeak(), getMaxPeak()));
    if (started != nullptr)
        *started = 0;
    const S_GUST_PARAMETERS& p = m_parameters;
    switch (m_state) {
    case STATE_CALM:
        m_strength = p.intervalPower;
        m_timer += dt;
        // After reset the wait is 0, so the first update with a positive dt already starts a gust.
        if (m_timer > m_wait) {
            m_state = STATE_RISING;
            m_phase = 0.0f;
            // The draw spreads the peak evenly about power: with power 4, powerRandom 2 and a draw
            // of 0.25 it is 0.25 * 2 + 4 = 4.5.
            m_peak = (0.5f - draw()) * p.powerRandom + p.power;
            if (started != nullptr)
                *started = 1;
        }
        break;
    case STATE_RISING:
        // A rise of no time reaches the peak at once rather than dividing by zero.
        m_phase = p.powerToMaxTime > 0.0f ? m_phase + dt * kPi / p.powerToMaxTime : kPi + 1.0f;
        if (m_phase > kPi) {
            // Any overshoot is dropped so that the fall starts from exactly kPi, where the swell
            // equals the held peak and the strength does not jump.
            m_phase = kPi;
            m_timer = 0.0f;
            m_state = STATE_HOLDING;
        }
        m_strength = swellStrength();
        break;
    case STATE_HOLDING:
        m_timer += dt;
        if (m_timer > p.powerMaxTime) {
            m_timer = 0.0f;
            m_state = STATE_FALLING;
        }
        m_strength = m_peak;
        break;
    case STATE_FALLING:
        // The fall carries the same phase on from kPi to kTwoPi. A fall time of 0 passes the end
        // at once instead of dividing by zero.
        m_phase = p.powerToIntervalTime > 0.0f ? m_phase + dt * kPi / p.powerToIntervalTime : kTwoPi + 1.0f;
        if (m_phase > kTwoPi) {
            m_state = STATE_CALM;
            // Phase 0 and a full turn give the same swell, so the strength computed below is
            // already the calm one.
            m_phase = 0.0f;
            m_timer = 0.0f;
            // With intervalTime 10, intervalTimeRandom 4 and a draw of 0.75 the next calm lasts
            // -0.25 * 4 + 10 = 9. A negative result simply ends the calm at the next update.
            m_wait = (0.5f - draw()) * p.intervalTimeRandom + p.intervalTime;
        }
        m_strength = swellStrength();
        break;
    }
    m_strength = std::max(m_strength, 0.0f);

    if (m_blendTime > m_blendElapsed && m_blendTime > 0.0f) {
        m_blendElapsed = std::min(m_blendElapsed + dt, m_blendTime);
        // Each step blends from the direction already reached, so the turn runs ahead of a linear
        // one. The elapsed time is capped at m_blendTime, which makes the last factor 1 and lands
        // on the target.
        m_currentDirection = Vector4::lerp(m_currentDirection, m_targetDirection, m_blendElapsed / m_blendTime);
        normaliseXYZ(m_currentDirection);
    }
    m_outputDirection = m_currentDirection;
    if (m_noiseAmplitude > 0.0f && m_noiseFrequency > 0.0f) {
        const float v = fractalNoise4(g_gustNoise, 0.0f, 0.0f, 0.0f, m_noiseFrequency * m_totalTime, 1, 0.5f);
        // Rotates the blended direction, not the previous output, so the noise sways about the
        // current direction and never builds up.
        m_outputDirection = Vector4::rotateY(m_currentDirection, v * 0.5f * m_noiseAmplitude);
    }
}

// Parameters, directions, noise settings and the generators keep their values.
void CGustState::reset() {
    m_phase = m_timer = m_wait = m_peak = m_strength = m_lastDt = 0.0f;
    m_blendTime = m_blendElapsed = m_totalTime = 0.0f;
    m_state = STATE_CALM;
}

// ---- chance gust ----

CGust::CGust() { seedGustGeneratorOnce(); }

CGust* CGust::create(IMemoryAllocator* allocator) { return makeObject<CGust>(allocator); }

void CGust::reset() {
    m_strength = m_peak = m_phase = m_holdElapsed = m_lastDt = 0.0f;
    m_active = 0;
    m_countdown = kCountdownAtCreation;
}

void CGust::setParameters(float frequency, float strengthMin, float strengthMax, float holdTime, float directionRate,
                          float phaseSpeed) {
    m_frequency = frequency;
    m_strengthMin = strengthMin;
    m_strengthMax = strengthMax;
    m_holdTime = holdTime;
    m_directionRate = directionRate;
    m_phaseSpeed = phaseSpeed;
    // Draws from the shared generator when frequency is above 0, which moves the sequence on for
    // the other gusts that share it. A gust already blowing goes on with the new values.
    m_countdown = countdownFor(frequency);
}

void CGust::setFrequency(float frequency) {
    m_frequency = frequency;
    m_countdown = countdownFor(frequency);
}

// The frequency given here shapes this one wait and is not stored; update goes on using
// m_frequency.
void CGust::restartCountdown(float frequency) { m_countdown = countdownFor(frequency); }

void CGust::update(float dt) {
    m_lastDt = dt;
    if (m_active == 0) {
        m_countdown -= dt;
        if (m_countdown < 0.0f) {
            // A frequency of 1 or more always starts and takes no draw for the test. When the
            // chance fails the countdown stays negative, so the next update tries again.
            const bool starts = m_frequency >= 1.0f || (m_frequency > 0.0f && m_frequency > drawGust());
            if (starts) {
                m_active = 1;
                m_strength = 0.0f;
                m_peak = drawGust() * (m_strengthMax - m_strengthMin) + m_strengthMin;
                m_countdown = countdownFor(m_frequency);
            }
        }
    } else {
        // Past the crest the phase stands still until the hold is used up. The hold advances by
        // m_phaseSpeed * dt, so m_holdTime is measured in phase, not seconds: at speed 2 a hold of
        // 4 lasts 2 time units.
        if (m_phase > kPi && m_holdElapsed < m_holdTime) {
            m_holdElapsed += m_phaseSpeed * dt;
        } else {
            const float step = m_phaseSpeed * dt;
            // The second half of the turn runs at half speed, so a gust dies away more slowly than
            // it builds.
            m_phase += m_phase > kPi ? step * 0.5f : step;
            if (m_phase > kTwoPi) {
                // Phase 0 makes the strength below come out as 0, so the gust ends without a
                // leftover.
                m_phase = 0.0f;
                m_holdElapsed = 0.0f;
                m_active = 0;
            }
        }
        m_strength = (fastSin(m_phase - kHalfPi) + 1.0f) * 0.5f * m_peak;
    }
    // The clamp stops a long frame from overshooting the target direction.
    const float t = std::clamp(dt * m_directionRate, 0.0f, 1.0f);
    m_currentDirection = Vector4::lerp(m_currentDirection, m_targetDirection, t);
    normaliseXYZ(m_currentDirection);
}

// ---- wind ----

namespace grass {

CWind* CWind::create(IMemoryAllocator* allocator) { return makeObject<CWind>(allocator); }

void CWind::reset() {
    m_direction = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    m_strength = m_amplitude = m_phase = 0.0f;
}

void CWind::advancePhase(float step) { m_phase = wrapTurn(m_phase + step); }

// Reads the strength, direction and last dt that the gust state's own update left, so that update
// has to run first in the frame.
void CWind::updateFromGustState(const CGustState& gust) {
    m_direction = gust.getDirection();
    m_strength = gust.getStrength();
    const float top = gust.getMaxPeak();
    float speed = 0.0f;
    if (top > kStillWind && m_strength > kStillWind) {
        // Strengths above 2 raise amplitude and speed further. At strength 3 of a top of 6, f is
        // 1.5 and ratio 0.5, so amplitudes 1 to 2 give 1.5 * 1.5 = 2.25.
        const float f = std::max(1.0f, m_strength * 0.5f);
        const float ratio = m_strength / top;
        m_amplitude = ((m_amplitudeMax - m_amplitudeMin) * ratio + m_amplitudeMin) * f;
        speed = ((m_frequencyMax - m_frequencyMin) * ratio + m_frequencyMin) * f;
    } else {
        m_amplitude = 0.0f;
    }
    advancePhase(speed * gust.getLastDt());
}

void CWind::updateFromGust(const CGust& gust) {
    m_direction = gust.getDirection();
    m_strength = gust.getStrength();
    const float peak = gust.getPeak();
    const float range = gust.getStrengthMax() - gust.getStrengthMin();
    float t = 0.0f;
    // t weighs how high this gust's peak lies in the strength range by how far it has swollen.
    // With strengths 2 to 6, peak 4 and current strength 2 it is (4 - 2) * (2 / 4) / 4 = 0.25. A
    // range of almost nothing would divide by zero, so only the swell counts there.
    if (peak >= kNoPeak)
        t = range < kNoPeak ? m_strength / peak : (peak - gust.getStrengthMin()) * (m_strength / peak) / range;
    m_amplitude = (m_amplitudeMax - m_amplitudeMin) * t + m_amplitudeMin;
    // With no peak t is 0, and the phase still moves at the lowest frequency, unlike the still
    // case of updateFromGustState.
    advancePhase(((m_frequencyMax - m_frequencyMin) * t + m_frequencyMin) * gust.getLastDt() / kGustPhaseDivisor);
}

} // namespace grass
} // namespace vxgl
