// The cloud puffs: creation, generation, rebirth upwind and the per-frame step.
#include "vxgl/sky/CloudParticleObject.h"

#include <cmath>
#include <new>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/sky/CloudParticleTexture.h"

namespace vxgl {

namespace {

// Simulates a fixed pool of cloud puffs that drift with the wind over a disc around the origin.
// The reset methods store the field and size, regenerate scatters the puffs and shows the first of
// them at once, and update then moves the pool frame by frame. Puffs are never added or removed:
// opacity 0 marks a free one, which update places upwind again while fewer than the target are
// visible. Setting the active count therefore only changes a goal that later updates approach,
// unless the pool is regenerated.
constexpr float kPuffFullTurn = 6.2831855f;
constexpr float kPuffSquareDiagonal = 1.4142135f;
constexpr float kPuffDefaultAltitude = 0.2f;
constexpr float kPuffDefaultSize = 100.0f;
// A full fade lasts this many times the fade-out scaler, in seconds.
constexpr float kFadeSecondsPerScaler = 30.0f;
// The fade rate regenerate sets when it is given no field.
constexpr float kDefaultFadeRate = 0.03f;
// Beside the retirement of surplus puffs, one puff in twenty frames is retired at random.
constexpr float kRandomRetireAbove = 0.95f;
// Puffs of rank 0 move with the whole wind, those of rank 1 with 0.6 of it.
constexpr float kWindSpeedBase = 0.6f;
constexpr float kWindSpeedByRank = 0.4f;
// Sizes grow with the index from 0.6 to 1.0 of the particle size.
constexpr float kSizeBase = 0.6f;
constexpr float kSizeByIndex = 0.4f;
// The binding block of the particle shader: one entry, texture slot 0 with binding code 3.
constexpr uint16_t kPuffBindingCode = 3;

float clampPuffRank(float value) {
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

} // namespace

// ---- one puff ----

void S_CLOUD_PARTICLE::initDefault() {
    const float origin[2] = {0.0f, 0.0f};
    init(origin, kPuffDefaultSize, kPuffDefaultAltitude, 0, 0.0f);
    setCornerScales(1.0f, 1.0f, 1.0f, 1.0f);
}

void S_CLOUD_PARTICLE::init(const float at[2], float size, float rank, uint32_t atlasCell, float angle) {
    position[0] = at[0];
    position[1] = at[1];
    cell = atlasCell;
    setAltitude(rank);
    setSizeAndAngle(size, angle);
    opacity = 0.0f;
    targetOpacity = 0.0f;
}

// Differs from init in reusing the stored sine and cosine, so these must have been set before.
void S_CLOUD_PARTICLE::initKeepAngle(const float at[2], float size, float rank, uint32_t atlasCell) {
    position[0] = at[0];
    position[1] = at[1];
    cell = atlasCell;
    setAltitude(rank);
    setSize(size);
    opacity = 0.0f;
    targetOpacity = 0.0f;
}

void S_CLOUD_PARTICLE::setSizeAndAngle(float size, float angle) {
    // Sine and cosine come first because setSize builds the diagonals from them.
    sine = std::sin(angle);
    cosine = std::cos(angle);
    setSize(size);
}

void S_CLOUD_PARTICLE::setSize(float size) {
    const float half = std::fabs(size) * 0.5f;
    // The two pairs are the square's half diagonals (1, 1) and (1, -1) turned by the angle. At
    // angle 0 and size 100 the offsets are 50, 50 and 50, -50.
    diagonals[0] = cosine - sine;
    diagonals[1] = cosine + sine;
    diagonals[2] = cosine + sine;
    diagonals[3] = sine - cosine;
    for (int i = 0; i < 4; ++i)
        cornerOffsets[i] = half * diagonals[i];
}

// Without immediate only the goal changes, and step then moves the opacity there at the fade rate.
void S_CLOUD_PARTICLE::setTargetOpacity(float target, bool immediate) {
    targetOpacity = target;
    if (immediate)
        opacity = target;
}

void S_CLOUD_PARTICLE::setAltitude(float rank) {
    altitude = clampPuffRank(rank);
}

// Scales only the offsets, not the diagonals, so a later setSize discards the factor.
void S_CLOUD_PARTICLE::scale(float f, bool withPosition) {
    for (float& offset : cornerOffsets)
        offset *= f;
    if (withPosition) {
        position[0] *= f;
        position[1] *= f;
    }
}

void S_CLOUD_PARTICLE::setCornerScales(float k0, float k1, float k2, float k3) {
    cornerScales[0] = k0;
    cornerScales[1] = k1;
    cornerScales[2] = k2;
    cornerScales[3] = k3;
}

// Corners 0 and 3 are opposite ends of one diagonal, 1 and 2 of the other. The unturned size 100
// puff gives (-50, -50), (-50, 50), (50, -50), (50, 50) for k from 0 to 3 when the corner scales
// are 1.
void S_CLOUD_PARTICLE::corner(uint32_t k, float out[2]) const {
    const float* pair = (k == 0 || k == 3) ? &cornerOffsets[0] : &cornerOffsets[2];
    const float sign = k < 2 ? -1.0f : 1.0f;
    out[0] = sign * cornerScales[k & 3] * pair[0];
    out[1] = sign * cornerScales[k & 3] * pair[1];
}

// ---- the pool ----

CCloudParticleObject::CCloudParticleObject() {
    m_binding.totalCount = 1;
    m_binding.primaryCount = 0;
    m_binding.specialIndex = -1;
    m_binding.spare = 0;
    m_binding.entries[0] = S_MATERIAL_TEXTURE_LIST_ENTRY{0, 0, kPuffBindingCode, 0, 0, 0};
}

CCloudParticleObject* CCloudParticleObject::create(IMemoryAllocator* allocator, uint32_t capacity,
                                                   CCloudParticleTexture* atlas) {
    if (allocator == nullptr || capacity == 0)
        return nullptr;
    // The puffs lie directly behind the object in the same zero-filled block. Only puff 0 gets
    // defaults here; the others have zero opacity, size and corner scales until regenerate fills
    // them in.
    const uint64_t size = sizeof(CCloudParticleObject) + uint64_t(capacity) * sizeof(S_CLOUD_PARTICLE);
    void* block = allocator->allocateZero(size, S_ALLOC_TAG{kCloudAllocCategory, 0, nullptr});
    if (block == nullptr)
        return nullptr;
    auto* object = new (block) CCloudParticleObject();
    object->m_allocator = allocator;
    object->m_capacity = capacity;
    object->m_count = capacity;
    object->m_particles = reinterpret_cast<S_CLOUD_PARTICLE*>(object + 1);
    object->m_particles[0].initDefault();
    if (atlas != nullptr) {
        atlas->addRef();
        object->m_atlas = atlas;
    }
    object->addRef();
    return object;
}

void CCloudParticleObject::destroySelf() {
    if (m_atlas != nullptr) {
        m_atlas->release();
        m_atlas = nullptr;
    }
    IMemoryAllocator* allocator = m_allocator;
    this->~CCloudParticleObject();
    allocator->free(this);
}

// Turns the scaler into opacity per second: 1 gives 1/30, a 30 second fade, and 2 gives 1/60. A
// scaler that is zero, negative, NaN or too small for a finite rate keeps the current rate.
float CCloudParticleObject::rateFor(float scaler) const {
    const float rate = 1.0f / (scaler * kFadeSecondsPerScaler);
    return scaler > 0.0f && std::isfinite(rate) ? rate : m_fadeRate;
}

// Leaves the puffs in use invisible at the origin with the default size; the size passed in is
// only stored, for regenerate to apply.
void CCloudParticleObject::reset(float size, const S_CLOUD_PARTICLE_FIELD& field) {
    m_field = field;
    m_size = size;
    m_fadeRate = rateFor(field.fadeOutScaler);
    for (uint32_t i = 0; i < m_count; ++i) {
        S_CLOUD_PARTICLE& particle = m_particles[i];
        // Saved and put back because initDefault sets the corner scales to 1.
        float scales[4];
        for (int k = 0; k < 4; ++k)
            scales[k] = particle.cornerScales[k];
        particle.initDefault();
        particle.setCornerScales(scales[0], scales[1], scales[2], scales[3]);
    }
}

void CCloudParticleObject::resetSquare(float size, float halfWidth) {
    S_CLOUD_PARTICLE_FIELD field;
    field.existRange = halfWidth;
    // The outer circle passes through the square's corners: a half width of 1000 gives an extinct
    // range of about 1414.
    field.extinctRange = halfWidth * kPuffSquareDiagonal;
    field.viewRange = halfWidth;
    field.fadeOutScaler = 1.0f;
    field.scale = 1.0f;
    reset(size, field);
}

void CCloudParticleObject::drawDiscPoint(float out[2], bool upwind) {
    float a = drawUnit() - 0.5f;
    float b = drawUnit() - 0.5f;
    // step moves puffs along the wind, so a direction pointing downwind is mirrored to the other
    // side. With wind (1, 0), (0.3, -0.1) becomes (-0.3, 0.1). Without wind nothing is mirrored.
    if (upwind && a * -m_wind[0] + b * -m_wind[1] < 0.0f) {
        a = -a;
        b = -b;
    }
    // The radius itself is uniform, not the area, so puffs lie denser towards the centre.
    const float r = drawUnit() * m_field.extinctRange;
    // a = u - 0.5 with u = k / 65535 is never exactly 0, so the length is never 0.
    const float length = std::sqrt(a * a + b * b);
    out[0] = r * a / length;
    out[1] = r * b / length;
}

// Rebuilds the puffs in use from new random draws. A null field keeps the stored one but sets the
// default fade rate.
void CCloudParticleObject::regenerate(const S_CLOUD_PARTICLE_FIELD* field) {
    if (field != nullptr)
        m_field = *field;
    m_liveCount = 0;
    for (uint32_t i = 0; i < m_count; ++i)
        m_particles[i].setTargetOpacity(0.0f, true);
    // An atlas left without cells picks cell 0 like no atlas at all.
    const uint32_t cells = m_atlas != nullptr && m_atlas->getCellCount() != 0 ? m_atlas->getCellCount() : 1;
    const uint32_t n = m_count;
    const float perIndex = n != 0 ? 1.0f / float(n) : 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        S_CLOUD_PARTICLE& particle = m_particles[i];
        const uint32_t cell = (nextRandom() >> 16) % cells;
        float position[2];
        drawDiscPoint(position, false);
        const float angle = drawUnit() * kPuffFullTurn;
        float scales[4];
        for (float& k : scales)
            k = 1.0f + (2.0f * drawUnit() - 1.0f) * m_cornerJitter;
        const float rank = float(i) * perIndex;
        // Rank and size both grow with the index: four puffs of size 100 get ranks 0, 0.25, 0.5,
        // 0.75 and sizes 60, 70, 80, 90. The rank stays below 1.
        particle.init(position, (kSizeBase + kSizeByIndex * float(i) * perIndex) * m_size, rank, cell, angle);
        particle.setCornerScales(scales[0], scales[1], scales[2], scales[3]);
        // The first puffs up to the target start fully opaque, so a new sky does not have to fade
        // in.
        if (i < m_targetCount) {
            particle.setTargetOpacity(1.0f, true);
            ++m_liveCount;
        }
    }
    m_fadeRate = field != nullptr ? rateFor(field->fadeOutScaler) : kDefaultFadeRate;
}

// A new count rebuilds the whole pool, so the visible puffs jump; the same count changes nothing.
// The target is cut to fit a smaller count but not raised with a larger one.
bool CCloudParticleObject::setCount(uint32_t count) {
    if (count > m_capacity)
        return false;
    if (count != m_count) {
        m_count = count;
        if (m_targetCount > count)
            m_targetCount = count;
        reset(m_size, m_field);
        regenerate(&m_field);
    }
    return true;
}

void CCloudParticleObject::setActiveCount(uint32_t count) {
    m_targetCount = count < m_count ? count : m_count;
}

void CCloudParticleObject::setActiveCountAndRegenerate(uint32_t count, const S_CLOUD_PARTICLE_FIELD* field) {
    setActiveCount(count);
    regenerate(field);
}

void CCloudParticleObject::setActiveFraction(float fraction) {
    // The product is cut down to a whole number: 0.25 of 10 puffs gives 2.
    const float wanted = fraction * float(m_count);
    // NaN and negative fractions want none; the count bounds the rest before the conversion.
    m_targetCount = !(wanted > 0.0f) ? 0 : (wanted >= float(m_count) ? m_count : uint32_t(wanted));
}

void CCloudParticleObject::setActiveFractionAndRegenerate(float fraction,
                                                          const S_CLOUD_PARTICLE_FIELD* field) {
    setActiveFraction(fraction);
    regenerate(field);
}

void CCloudParticleObject::setFadeOutScaler(float scaler) {
    m_field.fadeOutScaler = scaler;
    m_fadeRate = rateFor(scaler);
}

void CCloudParticleObject::setThickness(float thickness) {
    // Written so that NaN, like a negative value, ends up as 0.
    m_thickness = thickness > 0.0f ? (thickness < kMaxThickness ? thickness : kMaxThickness) : 0.0f;
}

void CCloudParticleObject::setShaderVariant(uint32_t word, const Vector4 colours[4]) {
    m_variant = word;
    for (int i = 0; i < 4; ++i)
        m_colours[i] = colours[i];
}

// Only sets the goal to 0, so the puff fades out over later steps. It may hit one that is already
// fading or invisible. The pool must not be empty, or m_count - 1 wraps.
void CCloudParticleObject::retireOne() {
    const uint32_t index = uint32_t(drawUnit() * float(m_count));
    // drawUnit can return exactly 1, which would give an index of m_count, so the index is held to
    // the last puff.
    m_particles[index < m_count - 1 ? index : m_count - 1].targetOpacity = 0.0f;
}

void CCloudParticleObject::step(S_CLOUD_PARTICLE& particle, float dt, float fade) {
    // Moves by at most one fade step and stops at the target, so the opacity never overshoots or
    // swings around it.
    if (particle.opacity < particle.targetOpacity)
        particle.opacity = particle.opacity + fade < particle.targetOpacity ? particle.opacity + fade
                                                                            : particle.targetOpacity;
    else if (particle.opacity > particle.targetOpacity)
        particle.opacity = particle.opacity - fade > particle.targetOpacity ? particle.opacity - fade
                                                                            : particle.targetOpacity;
    // An invisible puff keeps its old alpha, so readers have to test the opacity first, as
    // CCloudDisplayList::record does.
    if (!(particle.opacity > 0.0f))
        return;
    const float speed = ((1.0f - particle.altitude) * kWindSpeedByRank + kWindSpeedBase) * dt;
    particle.position[0] += speed * m_wind[0];
    particle.position[1] += speed * m_wind[1];
    const float d =
        std::sqrt(particle.position[0] * particle.position[0] + particle.position[1] * particle.position[1]);
    const float exist = m_field.existRange;
    const float extinct = m_field.extinctRange;
    float edge = 1.0f;
    // Between the ranges the edge falls linearly: with 100 and 200, a puff at distance 150 has
    // edge 0.5.
    if (d > exist)
        // Without a band between the two ranges the edge is hard: past the exist range is gone.
        edge = extinct > exist ? 1.0f - (d - exist) / (extinct - exist) : 0.0f;
    if (edge <= 0.0f) {
        edge = 0.0f;
        // A puff that has left the disc is freed for rebirth. One still fading in keeps its
        // opacity, with alpha 0, so a puff born at the rim has time to drift inside.
        if (particle.opacity >= particle.targetOpacity)
            particle.opacity = 0.0f;
    }
    particle.alpha = edge * particle.opacity;
}

void CCloudParticleObject::update(float dt) {
    if (m_count == 0) {
        m_liveCount = 0;
        return;
    }
    // At most one puff is retired per call, so a lowered target is reached gradually. The random
    // retirements keep the sky changing when the number is right.
    if (m_liveCount > m_targetCount)
        retireOne();
    else if (drawUnit() > kRandomRetireAbove)
        retireOne();

    // Running count of visible puffs, kept apart from the live count being rebuilt. It is signed
    // so that it can drop below zero without wrapping if opacities were changed outside update.
    int64_t visible = m_liveCount;
    m_liveCount = 0;
    const float fade = dt * m_fadeRate;
    for (uint32_t i = 0; i < m_count; ++i) {
        S_CLOUD_PARTICLE& particle = m_particles[i];
        const bool was = particle.opacity > 0.0f;
        // Several puffs can be born in one call, each starting from opacity 0 with its old size,
        // cell and altitude. A fading puff still counts as visible, so its replacement waits until
        // it is gone.
        if (!was && visible < int64_t(m_targetCount)) {
            drawDiscPoint(particle.position, true);
            particle.targetOpacity = 1.0f;
        }
        step(particle, dt, fade);
        if (particle.opacity > 0.0f) {
            ++m_liveCount;
            if (!was)
                ++visible;
        } else if (was) {
            // The freed place can be taken by a later index in this same pass; this puff itself
            // waits for the next update.
            --visible;
        }
    }
}

} // namespace vxgl
