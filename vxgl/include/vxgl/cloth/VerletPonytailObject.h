// The particle form of the hair chain: the same record as the hair chain, simulated as one point
// at each segment's tip with position Verlet (one sub-step a frame), then one-sided distance moves
// towards the previous tip, 25-degree windows on each segment's direction around its rest
// direction, a roll correction that turns the cross axes back towards the rest orientation, and
// collision of the tips. The segment frames are rebuilt from the tips after the step.
//
// Model data never makes one (the set's list of them stays empty); createVerletPonytail builds
// one from a record with at least two joints.
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothRecordObject.h"
#include "vxgl/cloth/PonytailObject.h"

namespace vxgl {

// The eighteen values the object steps with, derived from the record.
struct VerletPonytailParams {
    float gravityScale;        // P0
    float drag;                // P1
    float distanceStiffness;   // P2: record offset 24 when inside (0.0011920929, 1), else 1
    float rollStiffness;       // P3
    float azimuthStiffness;    // P4
    float elevationStiffness;  // P5
    float slideFactor;         // P6
    float stepRate;            // P7 (the multiplier byte is not used)
    uint32_t unusedByte;       // P8
    float prerollTime;         // P9
    float prerollStep;         // P10
    float windNoiseAmplitude;  // P11
    float windNoiseFrequency;  // P12 (per cent)
    float motionLoss;          // P13: share of the tip's motion lost per sub-step
    uint32_t iterations;       // P14
    float rollTolerance;       // P15 (radians)
    float azimuthLimit;        // P16 (radians)
    float elevationLimit;      // P17 (radians)
};
VerletPonytailParams verletPonytailParams(const void* record);

struct VerletPonytailParticle {
    Vector4 position; // the segment's tip
    Vector4 previousPosition;
    Vector4 targetAxisY;
    Vector4 targetAxisZ;
    Matrix4 restLocal; // the bone's rest transform relative to its parent bone
    // The segment: frame (x from its root end to the tip), lengths, radii, inverse mass, bone.
    PonytailJoint segment;
    int32_t parent; // the particle whose tip is this segment's root end; -1 for the first
    uint32_t unused[3];
};
static_assert(sizeof(VerletPonytailParticle) % 16 == 0);

class CVerletPonytailObject : public CClothRecordObject {
public:
    CVerletPonytailObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, const void* record,
                          CModelData* modelData, IModelAttachment* boneSource, CModelData* secondModelData,
                          bool doubleBuffered);

    void updateVariantSkipMask() override;
    void stepFrame(float dt, const ClothPoseSnapshot* snapshot) override { updateVerletPonytail(dt, snapshot); }
    void restartRoot() override { restartVerletRoot(nullptr); }
    uint32_t arenaNeed() const override;

    void updateVerletPonytail(float dt, const ClothPoseSnapshot* snapshot);
    void stepVerletPonytail(float dt, const ClothPoseSnapshot* snapshot);
    void resetVerletPonytail(const ClothPoseSnapshot* snapshot, bool scaledPreroll);
    void restartVerletRoot(const ClothPoseSnapshot* snapshot);
    // The constraint passes of one iteration.
    void verletDistanceConstraints();
    void verletAngleLimits();
    void verletRollCorrection();

    uint32_t getParticleCount() const { return m_count; }
    VerletPonytailParticle* getParticles() const { return m_particles; }
    const VerletPonytailParams& getParams() const { return m_params; }
    const Matrix4* getEndOffset() const { return m_endOffset; }
    float getTimeRemainder() const { return m_timeRemainder; }
    uint64_t getStepCount() const { return m_steps; }

    static uint64_t headBytesFor(const void* record);

private:
    Vector4 rootEnd(uint32_t i) const;
    Matrix4 restFrameOf(uint32_t i) const;
    Vector4 endTarget(const ClothPoseSnapshot* snapshot) const;
    void attachEnd(const ClothPoseSnapshot* snapshot);
    void rebuildFrames();
    void publishFrames();

    VerletPonytailParams m_params;
    int32_t m_endBone;
    uint32_t m_count;
    float m_timeRemainder = 0.0f;
    float m_dragCoefficient;
    VerletPonytailParticle* m_particles;
    Matrix4* m_endOffset = nullptr;
    Matrix4 m_rootRestInverse;
    // Where an anchored end's tip goes: the end target in the root's space.
    Vector4 m_endTarget{0.0f, 0.0f, 0.0f, 1.0f};
    float m_simulatedTime = 0.0f;
    uint64_t m_steps = 0;
};

// One object for a ponytail record; null for fewer than two joints, a step rate not above 0, or
// when no block can be had.
CVerletPonytailObject* createVerletPonytail(ClothObjectSet* set, const void* record, CModelData* modelData,
                                            IModelAttachment* boneSource, CModelData* secondModelData,
                                            uint32_t extraColliders, bool doubleBuffered);

} // namespace vxgl
