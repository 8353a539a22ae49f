// The first-generation cloth sheet (a skirt, a cape, a sleeve): a grid of points whose first points
// are pinned to the skeleton by linear-blend skinning through the record's bone palette, while the
// others move under gravity, turbulent wind, air drag and the inertia of the moving character,
// three families of springs (bend, shear and pin, built once from the rest shape), exact length
// projections along the grid's rows and columns (ClothChains.h), collision and an optional speed
// limit. The step runs a fixed number of sub-steps per second (semi-implicit: forces predict,
// constraints and collision correct, velocities are re-derived from the corrected motion); a
// reset puts the sheet back to its rest shape and pre-rolls it.
//
// Units are the model's: centimetres and seconds. Point data lives in the root bone's space. The
// model drawing reads pointCount() points of 16 bytes from getOutputPositions(); when the object
// is double-buffered that array holds the previous step's result while a step writes the other.
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothRecordObject.h"

namespace vxgl {

struct S_CLOTH_CHAIN;
struct S_CLOTH_COLLIDER;
struct S_CLOTH_CONTACT;
struct S_CLOTH_SOLVER_ROW;
struct S_MODEL_PALETTE;

// A bend spring pushes the outer points a and b apart while a, mid, b form an angle.
struct S_CLOTH_BEND_SPRING {
    int16_t a, b, mid, unused;
    float k, c;
};
static_assert(sizeof(S_CLOTH_BEND_SPRING) == 16);

// A shear spring keeps both diagonals of a grid cell (the point, its right and lower neighbours
// and the opposite corner) near their rest lengths.
struct S_CLOTH_SHEAR_SPRING {
    int16_t p0, p1, p2, p3;
    float a0, a1, a2, a3;
    float k, c;
};
static_assert(sizeof(S_CLOTH_SHEAR_SPRING) == 32);

// A pin spring turns the first segment from a pinned point until the sheet's local normal agrees
// with the bone-driven normal of the point.
struct S_CLOTH_PIN_SPRING {
    int16_t pin, partner, u, v;
    float k, c;
};
static_assert(sizeof(S_CLOTH_PIN_SPRING) == 16);

// The tuning of a cloth record, as the head holds it.
struct ClothSheetSettings {
    float gravityScale;
    float airDrag;
    float tangentDrag;
    float horizontalBend;
    float verticalBend;
    float shear;
    float stretchLimit;
    float slideFactor;
    float stepRate;
    uint16_t stepMultiplier;
    uint8_t pinSprings;
    float prerollTime;
    float prerollStep;
    float noiseAmplitude;
    float noiseFrequency;
    float loopRelaxation;
    float windShield;
};
ClothSheetSettings readClothSheetSettings(const void* record);

// Spring counts of a record, as construction creates them.
struct ClothSpringCounts {
    uint32_t bend = 0;
    uint32_t shear = 0;
    uint32_t pin = 0;
};
ClothSpringCounts countClothSprings(const void* record);

class CClothObject : public CClothRecordObject {
public:
    // The block: the object head, positions, velocities, output positions (double-buffered), the
    // three spring arrays, then the collider area.
    CClothObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, const void* record,
                 CModelData* modelData, IModelAttachment* boneSource, CModelData* secondModelData,
                 const ClothSpringCounts& springs, bool doubleBuffered);

    void updateVariantSkipMask() override;
    void stepFrame(float dt, const ClothPoseSnapshot* snapshot) override { update(dt, snapshot); }
    void restartRoot() override { restartClothRoot(nullptr); }
    uint32_t arenaNeed() const override;

    // The frame entry: pinned points follow the skeleton, the free ones are simulated (or the sheet
    // is reset and pre-rolled).
    void update(float dt, const ClothPoseSnapshot* snapshot);
    void resetCloth(Vector4* normals, const ClothPoseSnapshot* snapshot, bool scaledPreroll, float dt);
    // Whole sub-steps of 1 / substep rate; the rest of the time is carried to the next call.
    void stepSubsteps(Vector4* normals, const ClothPoseSnapshot* snapshot, float dt);
    // Exactly dt in one step, without springs, wind shield or speed limit.
    void stepOnce(Vector4* normals, const ClothPoseSnapshot* snapshot, float dt);
    // Root captured again and every velocity zero; positions kept.
    void restartClothRoot(const ClothPoseSnapshot* snapshot);
    // Skinned positions and normals of the pinned points into the first P entries.
    void skinPinnedPoints(Vector4* positions, Vector4* normals, const ClothPoseSnapshot* snapshot);
    // Bend, shear and pin forces added into forces (one per point).
    void applySpringForces(Vector4* forces, const Vector4* normals) const;
    // velocities[i] becomes the predicted position (pinned points: their position).
    void predictPositions(uint32_t pinned, uint32_t count, const Vector4* forces, float h);
    // Velocities from the corrected positions at rate; positions take them (w 1).
    void commitPositions(uint32_t first, uint32_t count, float rate);

    // The tuning block's first word in the record (ClothSheetSettings in record order), and its
    // re-read after the record was written.
    static constexpr uint32_t kTuningOffset = 0x24;
    void reloadTuning();
    // The points' neighbour links in the record, for edits such as joining row ends.
    S_CLOTH_NEIGHBOR* editNeighbours();

    uint32_t pointCount() const { return m_count; }
    const Vector4* getOutputPositions() const { return m_outputPositions; }
    uint32_t getPinnedCount() const { return m_pinned; }
    bool isPinned(uint32_t point) const { return point < m_pinned; }
    Vector4* getPositions() const { return m_positions; }
    Vector4* getVelocities() const { return m_velocities; }
    const Vector4& getRestPosition(uint32_t point) const { return restPositions()[point]; }
    const S_CLOTH_NEIGHBOR& getNeighbor(uint32_t point) const { return neighbours()[point]; }
    const S_CLOTH_PIN& getPin(uint32_t point) const { return pins()[point]; }
    uint32_t getVerticalChainCount() const { return m_verticalChains; }
    uint32_t getHorizontalChainCount() const { return m_horizontalChains; }
    const int32_t* getChainStarts() const;
    const ClothSheetSettings& getSettings() const { return m_settings; }
    uint32_t getBendSpringCount() const { return m_springCounts.bend; }
    uint32_t getShearSpringCount() const { return m_springCounts.shear; }
    uint32_t getPinSpringCount() const { return m_springCounts.pin; }
    const S_CLOTH_BEND_SPRING* getBendSprings() const { return m_bendSprings; }
    const S_CLOTH_SHEAR_SPRING* getShearSprings() const { return m_shearSprings; }
    const S_CLOTH_PIN_SPRING* getPinSprings() const { return m_pinSprings; }
    float getSubstepRate() const { return m_substepRate; }
    float getTimeRemainder() const { return m_timeRemainder; }
    float getNoiseClock() const { return m_noiseClock; }
    uint32_t getChainWorkspaceBytes() const { return m_chainBytes; }
    uint32_t getLongestChain() const { return m_longestChain; }
    // Sub-steps run so far (pre-roll included).
    uint64_t getSubstepCount() const { return m_substeps; }
    // Sub-steps run by every cloth sheet of the process so far.
    static uint64_t substepsRunInProcess();

    // Bytes of the head and arrays of an object for the record.
    static uint64_t headBytesFor(const void* record, const ClothSpringCounts& springs, bool doubleBuffered);

private:
    // What one step takes from the work arena.
    struct StepScratch {
        S_CLOTH_COLLIDER* colliders = nullptr;
        S_CLOTH_CONTACT* contacts = nullptr;
        Vector4* forces = nullptr;
        S_CLOTH_CHAIN* chains = nullptr;
        S_CLOTH_CHAIN* chainsEnd = nullptr;
        S_CLOTH_SOLVER_ROW* rows = nullptr;
        uint32_t pushes = 0;
        bool collide = false;
    };
    bool takeStepScratch(StepScratch* scratch, float time, uint32_t subSteps, const ClothPoseSnapshot* snapshot);
    void giveBackStepScratch(StepScratch* scratch);
    void runStep(const StepScratch& scratch, Vector4* normals, const ClothFrameMotion& motion, float h, float rate,
                 bool springs, bool speedLimit);
    void projectChains(const StepScratch& scratch, bool velocities);

    const Vector4* restPositions() const;
    const S_CLOTH_NEIGHBOR* neighbours() const;
    void deriveTuning();
    const S_CLOTH_PIN* pins() const;
    const S_MODEL_PALETTE* palette() const;
    void buildSprings();

    ClothSheetSettings m_settings;
    uint32_t m_count;
    uint32_t m_pinned;
    uint32_t m_verticalChains;
    uint32_t m_horizontalChains;
    float m_substepRate;
    float m_normalDrag;
    float m_tangentialDrag;
    float m_slideFactor;
    uint32_t m_chainBytes = 0;
    uint32_t m_longestChain = 0;
    ClothSpringCounts m_springCounts;
    S_CLOTH_BEND_SPRING* m_bendSprings;
    S_CLOTH_SHEAR_SPRING* m_shearSprings;
    S_CLOTH_PIN_SPRING* m_pinSprings;
    float m_timeRemainder = 0.0f;
    Vector4* m_velocities;
    Vector4* m_positions;
    Vector4* m_outputPositions;
    float m_prerollTime;
    float m_prerollStep;
    float m_stretchExcess;
    float m_loopRelaxation;
    float m_noiseClock = 0.0f;
    float m_noiseAmplitude;
    float m_noiseFrequency;
    uint64_t m_substeps = 0;
    // The last root inverse the pinned points were skinned with.
    Matrix4 m_pinRootInverse = Matrix4::identity();
};

// One object for a cloth record; null when no block can be had.
CClothObject* createClothObject(ClothObjectSet* set, const void* record, CModelData* modelData,
                                IModelAttachment* boneSource, CModelData* secondModelData,
                                uint32_t extraColliders, bool doubleBuffered);

} // namespace vxgl
