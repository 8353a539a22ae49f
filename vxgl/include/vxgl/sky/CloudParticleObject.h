// The cloud puffs: a fixed pool of flat, square puffs that drift with the wind over a disc centred
// on the viewer. Each has a rotation, an atlas cell and an altitude rank; puffs fade in, move with
// the wind (higher ranks slower), fade out when retired or past the disc's edge, and are reborn on
// the upwind side, so the sky keeps a steady number of visible puffs that slowly turns over. The
// object only simulates: the cloud display list builds the quads while it records.
//
// Not thread-safe and nothing inside locks: the owner updates it in one job and has it recorded
// later in the frame.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CCloudParticleTexture;
class IMemoryAllocator;

// The simulated area. Positions of the puffs are relative to the centre; a puff is fully present
// up to the exist range and faded out at the extinct range, which is also the radius puffs are
// generated and reborn in; the quad builder fades and bends over the view range.
struct S_CLOUD_PARTICLE_FIELD {
    float centreX = 0.0f;
    float centreZ = 0.0f;
    float existRange = 0.0f;
    float extinctRange = 0.0f;
    float viewRange = 0.0f;
    // A full fade takes 30 x the scaler seconds.
    float fadeOutScaler = 0.0f;
    // Quad scale about its centre.
    float scale = 0.0f;
    // Copied, never read.
    float reserved = 0.0f;
};

// One puff.
struct S_CLOUD_PARTICLE {
    // x and z relative to the field's centre.
    float position[2];
    // h(c - s), h(c + s), h(c + s), h(s - c): h half the size, c and s the cosine and sine.
    float cornerOffsets[4];
    float cosine;
    float sine;
    // Rank in [0, 1].
    float altitude;
    float opacity;
    float targetOpacity;
    uint32_t cell;
    // Opacity times the edge fade of the last step.
    float alpha;
    float cornerScales[4];
    // c - s, c + s, c + s, s - c.
    float diagonals[4];

    // Position (0, 0), cell 0, altitude 0.2, size 100 at angle 0, opacity and target 0, corner
    // scales 1.
    void initDefault();
    void init(const float at[2], float size, float rank, uint32_t atlasCell, float angle);
    // As init, keeping the stored angle.
    void initKeepAngle(const float at[2], float size, float rank, uint32_t atlasCell);
    void setSizeAndAngle(float size, float angle);
    // Diagonals and corner offsets from the stored angle.
    void setSize(float size);
    void setTargetOpacity(float target, bool immediate);
    // Clamped to [0, 1].
    void setAltitude(float rank);
    // Corner offsets times f; withPosition scales the position too.
    void scale(float f, bool withPosition);
    void setCornerScales(float k0, float k1, float k2, float k3);
    bool isVisible() const { return opacity > 0.0f; }
    // Corner k (0 to 3) relative to the position: corners 0 and 1 run against the offsets, 2 and 3
    // along them, each times its corner scale.
    void corner(uint32_t k, float out[2]) const;
};

class CCloudParticleObject final : public CResource {
public:
    static constexpr float kMaxThickness = 31.0f;
    static constexpr uint32_t kDefaultVariant = 0x1022;

    // A pool of capacity puffs, all in use, in one block from the allocator (which is required).
    // Particle 0 is in its default state; reset puts the others there before the first update.
    // Null for a null allocator, a capacity of 0 or a failed allocation.
    static CCloudParticleObject* create(IMemoryAllocator* allocator, uint32_t capacity,
                                        CCloudParticleTexture* atlas);

    // Takes the field and the size, and puts the puffs in use into their default state (the corner
    // scales stay).
    void reset(float size, const S_CLOUD_PARTICLE_FIELD& field);
    // A square of half width w around (0, 0): exist range w, extinct range w x sqrt 2, view range
    // w, scale 1 and a fade-out scaler of 1.
    void resetSquare(float size, float halfWidth);
    // Generates every puff in use at a random place; the target count (the lowest indices) are
    // visible at once. With a field, the field is taken over first.
    void regenerate(const S_CLOUD_PARTICLE_FIELD* field = nullptr);
    // False above the capacity. A new count resets and regenerates the puffs.
    bool setCount(uint32_t count);
    void setActiveCount(uint32_t count);
    void setActiveCountAndRegenerate(uint32_t count, const S_CLOUD_PARTICLE_FIELD* field = nullptr);
    // The fraction of the count, truncated; below 0 counts as 0.
    void setActiveFraction(float fraction);
    void setActiveFractionAndRegenerate(float fraction, const S_CLOUD_PARTICLE_FIELD* field = nullptr);

    // ---- per-frame values: stored only ----
    void setCentre(float x, float z) {
        m_field.centreX = x;
        m_field.centreZ = z;
    }
    void setWind(float x, float z) {
        m_wind[0] = x;
        m_wind[1] = z;
    }
    // Rate = 1 / (30 x scaler). A scaler that is not above 0 gives no finite rate; the rate in
    // force is kept.
    void setFadeOutScaler(float scaler);
    void setRanges(float exist, float extinct) {
        m_field.existRange = exist;
        m_field.extinctRange = extinct;
    }
    void setViewRange(float range) { m_field.viewRange = range; }
    void setScale(float scale) { m_field.scale = scale; }
    // Clamped to [0, 31].
    void setThickness(float thickness);
    void setColour(const Vector4& colour) { m_colours[0] = colour; }
    void setEmissive(const Vector4& emissive) { m_colours[3] = emissive; }
    // The variant word and the four colour vectors the particle shader takes, replaced together.
    void setShaderVariant(uint32_t word, const Vector4 colours[4]);

    // Retires a puff now and then, moves and fades every puff and rebirths invisible ones upwind
    // while fewer than the target count are visible.
    void update(float dt);

    // ---- observers ----
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getCount() const { return m_count; }
    uint32_t getTargetCount() const { return m_targetCount; }
    uint32_t getLiveCount() const { return m_liveCount; }
    S_CLOUD_PARTICLE* getParticles() { return m_particles; }
    const S_CLOUD_PARTICLE* getParticles() const { return m_particles; }
    CCloudParticleTexture* getTexture() const { return m_atlas; }
    const S_CLOUD_PARTICLE_FIELD& getField() const { return m_field; }
    const float* getWind() const { return m_wind; }
    float getSize() const { return m_size; }
    float getThickness() const { return m_thickness; }
    float getFadeRate() const { return m_fadeRate; }
    uint32_t getRandomState() const { return m_random; }
    // Colour, second colour, third colour and emissive, in the order the shader takes them.
    const Vector4* getColours() const { return m_colours; }
    const Vector4& getColour() const { return m_colours[0]; }
    const Vector4& getEmissive() const { return m_colours[3]; }
    uint32_t getShaderVariant() const { return m_variant; }
    const S_MATERIAL_TEXTURE_LIST& getBindingBlock() const { return m_binding; }

    // The object's generator: state x 69069 + 1; a draw is (state >> 16) / 65535 in [0, 1].
    uint32_t nextRandom() {
        m_random = m_random * 69069u + 1u;
        return m_random;
    }
    float drawUnit() { return float(nextRandom() >> 16) / 65535.0f; }

    void destroySelf() override;

private:
    CCloudParticleObject();
    ~CCloudParticleObject() override = default;
    // A point of the disc of the extinct range; upwind keeps it on the side the wind comes from.
    void drawDiscPoint(float out[2], bool upwind);
    void retireOne();
    void step(S_CLOUD_PARTICLE& particle, float dt, float fade);
    // The rate for a scaler, or the rate in force when the scaler gives none.
    float rateFor(float scaler) const;

    IMemoryAllocator* m_allocator = nullptr;
    CCloudParticleTexture* m_atlas = nullptr;
    S_CLOUD_PARTICLE_FIELD m_field{};
    float m_wind[2] = {0.0f, 0.0f};
    float m_size = 10000.0f;
    // Amplitude of the random corner scales; nothing changes it.
    float m_cornerJitter = 0.0f;
    float m_thickness = 1.0f;
    Vector4 m_colours[4] = {Vector4(1.0f, 1.0f, 1.0f, 1.0f), Vector4(1.0f, 1.0f, 1.0f, 1.0f),
                            Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector4(0.5f, 0.5f, 0.5f, 1.0f)};
    uint32_t m_variant = kDefaultVariant;
    S_MATERIAL_TEXTURE_LIST m_binding{};
    uint32_t m_random = 1;
    float m_fadeRate = 1.0f;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_targetCount = 0;
    uint32_t m_liveCount = 0;
    S_CLOUD_PARTICLE* m_particles = nullptr;
};

} // namespace vxgl
