// The wind over the grass and the gusts that drive it. The gust state runs a cycle of calm, rise,
// hold and fall from eight timing values (the environment's gust block) and blends its direction
// toward a target; the gust is a simpler resource that starts gusts by chance and holds and falls
// by phase; the wind turns either into the strength, amplitude, direction and phase the grass
// shaders read.
//
// Gust objects of both kinds draw from one generator shared by the whole module (s = s x 69069 +
// 1, a draw is (s >> 16) / 65535); the first gust object made seeds it with 12345, and a gust state
// that is the first also seeds the wind's noise table with 12345. A gust state made with a seed of
// its own draws from its own generator of the same rule instead and leaves the shared one alone.
#pragma once

#include <cstdint>

#include "vxgl/grass/GrassObject.h"
#include "vxgl/math/Noise.h"
#include "vxgl/math/Random.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

// The gust's timing values, in the order the environment stores them. The calm lasts
// intervalTime +- intervalTimeRandom / 2 seconds at intervalPower, a gust peaks at power +-
// powerRandom / 2, rises over powerToMaxTime seconds, holds powerMaxTime and falls over
// powerToIntervalTime.
struct S_GUST_PARAMETERS {
    float power = 0.0f;
    float powerRandom = 0.0f;
    float powerToMaxTime = 0.0f;
    float powerToIntervalTime = 0.0f;
    float powerMaxTime = 0.0f;
    float intervalPower = 0.0f;
    float intervalTime = 0.0f;
    float intervalTimeRandom = 0.0f;
};

// The seed the first gust object gives the shared generator and the wind's noise table.
inline constexpr uint32_t kGustSeed = 12345;
// The gust generator's state now, and whether a gust object has seeded it yet.
uint32_t getGustGeneratorState();
bool isGustGeneratorSeeded();
// Lets the next gust object made seed the generator again (a fresh run of a tool or a benchmark).
void restartGustGenerator();
// The noise table the gust state's direction noise reads.
const NoisePermutation& getGustNoiseTable();

class CGustState {
public:
    enum State : int32_t { STATE_CALM = 0, STATE_RISING = 1, STATE_HOLDING = 2, STATE_FALLING = 3 };

    // Every value 0; the owner sets the parameters and the direction. Draws from the module's
    // shared generator (seeding it when it is the first gust object).
    CGustState();
    // The same, drawing from a generator of its own (the same rule) seeded with seed; the shared
    // generator is neither seeded nor drawn from. A gust stepped beside another on a different
    // worker keeps both draw sequences fixed this way.
    explicit CGustState(uint32_t ownSeed);

    // Copies the values; a calm strength at or above the lowest peak becomes the lowest peak, one
    // at or below 0 becomes 0.
    void setParameters(const S_GUST_PARAMETERS& parameters);
    // The target becomes the normalised x, y, z (w 0). A blend time of 0 or less turns the current
    // direction at once; otherwise it blends over that many seconds. A zero or non-finite
    // direction changes nothing.
    void setDirection(const Vector4& direction, float blendTime);
    // One step of dt seconds; *started (when given) is 1 only on the step in which a gust starts.
    void update(float dt, uint8_t* started = nullptr);
    // Back to the state of creation (calm, nothing timed) with the parameters and directions kept;
    // the generator is not seeded again.
    void reset();

    float getMaxPeak() const { return m_parameters.power + m_parameters.powerRandom * 0.5f; }
    float getMinPeak() const { return m_parameters.power - m_parameters.powerRandom * 0.5f; }
    // The output direction (the current one turned by the noise).
    const Vector4& getDirection() const { return m_outputDirection; }
    const Vector4& getCurrentDirection() const { return m_currentDirection; }
    const Vector4& getTargetDirection() const { return m_targetDirection; }
    const S_GUST_PARAMETERS& getParameters() const { return m_parameters; }
    float getStrength() const { return m_strength; }
    float getPeak() const { return m_peak; }
    float getPhase() const { return m_phase; }
    float getTimer() const { return m_timer; }
    float getWait() const { return m_wait; }
    float getLastDt() const { return m_lastDt; }
    float getTotalTime() const { return m_totalTime; }
    float getBlendTime() const { return m_blendTime; }
    State getState() const { return m_state; }

    bool hasOwnGenerator() const { return m_ownGenerator; }
    uint32_t getOwnGeneratorState() const { return m_random.state(); }

    void setNoiseAmplitude(float amplitude) { m_noiseAmplitude = amplitude; }
    void setNoiseFrequency(float frequency) { m_noiseFrequency = frequency; }
    float getNoiseAmplitude() const { return m_noiseAmplitude; }
    float getNoiseFrequency() const { return m_noiseFrequency; }

private:
    // The strength of the rise and the fall at the current phase.
    float swellStrength() const;
    // One draw in [0, 1] from this gust's generator.
    float draw();

    S_GUST_PARAMETERS m_parameters{};
    float m_phase = 0.0f;
    float m_timer = 0.0f;
    float m_wait = 0.0f;
    float m_peak = 0.0f;
    float m_strength = 0.0f;
    float m_lastDt = 0.0f;
    float m_blendTime = 0.0f;
    float m_blendElapsed = 0.0f;
    float m_totalTime = 0.0f;
    Vector4 m_currentDirection{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_targetDirection{0.0f, 0.0f, 0.0f, 0.0f};
    float m_noiseAmplitude = 0.0f;
    float m_noiseFrequency = 0.0f;
    Vector4 m_outputDirection{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_ownGenerator = false;
    LcgRandom m_random;
    State m_state = STATE_CALM;
};

// A gust that starts by chance: while inactive its countdown runs; once it runs out each step
// starts a gust with chance `frequency` (always at 1 or more). An active gust rises over half a
// turn of its phase, holds for holdTime phase units, then falls at half speed.
class CGust final : public CGrassObject {
public:
    static constexpr float kCountdownAtCreation = 100.0f;

    // allocator null: the engine's. Null on failure.
    static CGust* create(IMemoryAllocator* allocator);

    // Back to the state of creation (inactive, countdown 100) with the parameters and directions
    // kept.
    void reset();
    void setParameters(float frequency, float strengthMin, float strengthMax, float holdTime, float directionRate,
                       float phaseSpeed);
    void setFrequency(float frequency);
    // A new countdown for the frequency: r / frequency x 100 seconds (1 for a frequency of 0 or
    // less).
    void restartCountdown(float frequency);
    void setTargetDirection(const Vector4& direction) { m_targetDirection = direction; }
    void setCurrentDirection(const Vector4& direction) { m_currentDirection = direction; }
    void update(float dt);

    float getStrength() const { return m_strength; }
    float getPeak() const { return m_peak; }
    const Vector4& getDirection() const { return m_currentDirection; }
    const Vector4& getTargetDirection() const { return m_targetDirection; }
    float getLastDt() const { return m_lastDt; }
    float getFrequency() const { return m_frequency; }
    float getStrengthMin() const { return m_strengthMin; }
    float getStrengthMax() const { return m_strengthMax; }
    float getCountdown() const { return m_countdown; }
    float getPhase() const { return m_phase; }
    float getHoldElapsed() const { return m_holdElapsed; }
    bool isActive() const { return m_active != 0; }

private:
    friend class CGrassObject;
    CGust();
    ~CGust() override = default;

    float m_frequency = 0.0f;
    float m_strengthMin = 0.0f;
    float m_strengthMax = 0.0f;
    float m_holdTime = 0.0f;
    float m_directionRate = 0.0f;
    float m_phaseSpeed = 0.0f;
    Vector4 m_currentDirection{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_targetDirection{0.0f, 0.0f, 0.0f, 0.0f};
    float m_strength = 0.0f;
    float m_peak = 0.0f;
    uint8_t m_active = 0;
    float m_countdown = kCountdownAtCreation;
    float m_phase = 0.0f;
    float m_holdElapsed = 0.0f;
    float m_lastDt = 0.0f;
};

namespace grass {

// What the grass shaders read of the wind: the attribute vector (x, y, amplitude, w), the
// direction, the strength and one phase in 0..2 pi that advances faster the stronger the gust.
class CWind final : public CGrassObject {
public:
    // allocator null: the engine's. Null on failure. Every value is 0.
    static CWind* create(IMemoryAllocator* allocator);

    // Direction, strength, amplitude and phase back to 0; the configured values stay.
    void reset();
    // Follows the gust state: amplitude and phase speed move from their minimum toward their
    // maximum with the strength's share of the highest peak, and grow further with strengths
    // above 2. A strength or a highest peak of 0.0001 or less stills the wind.
    void updateFromGustState(const CGustState& gust);
    // Follows a gust: the share of its peak range decides amplitude and phase speed (the speed a
    // thirtieth of the gust state's).
    void updateFromGust(const CGust& gust);

    void setAttributeX(float value) { m_attributeX = value; }
    void setAttributeY(float value) { m_attributeY = value; }
    void setAttributeW(float value) { m_attributeW = value; }
    void setFrequencyMin(float value) { m_frequencyMin = value; }
    void setFrequencyMax(float value) { m_frequencyMax = value; }
    void setAmplitudeMin(float value) { m_amplitudeMin = value; }
    void setAmplitudeMax(float value) { m_amplitudeMax = value; }

    float getAttributeX() const { return m_attributeX; }
    float getAttributeY() const { return m_attributeY; }
    float getAmplitude() const { return m_amplitude; }
    float getAttributeW() const { return m_attributeW; }
    const Vector4& getDirection() const { return m_direction; }
    float getStrength() const { return m_strength; }
    float getFrequencyMin() const { return m_frequencyMin; }
    float getFrequencyMax() const { return m_frequencyMax; }
    float getAmplitudeMin() const { return m_amplitudeMin; }
    float getAmplitudeMax() const { return m_amplitudeMax; }
    float getPhase() const { return m_phase; }

private:
    friend class vxgl::CGrassObject;
    CWind() = default;
    ~CWind() override = default;
    void advancePhase(float step);

    float m_attributeX = 0.0f;
    float m_attributeY = 0.0f;
    float m_amplitude = 0.0f;
    float m_attributeW = 0.0f;
    Vector4 m_direction{0.0f, 0.0f, 0.0f, 0.0f};
    float m_strength = 0.0f;
    float m_frequencyMin = 0.0f;
    float m_frequencyMax = 0.0f;
    float m_amplitudeMin = 0.0f;
    float m_amplitudeMax = 0.0f;
    float m_phase = 0.0f;
};

} // namespace grass
} // namespace vxgl
