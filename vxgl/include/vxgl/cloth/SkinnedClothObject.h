// The skinned cloth: a sheet or bundle of particles that drives bones of the model. Some particles
// are kinematic (skinned to bones, or interpolated from other particles, every frame); the others,
// in the record's ranges, are simulated with a damped Verlet step under the root's motion, air
// drag and turbulent wind, and held together by across, diagonal, rest-bend, angle-limit and child
// constraints with collision after each iteration. Every particle's frame (its child and across
// directions) is written into the bone the particle drives.
//
// Particle data lives in the root bone's space. At most one simulation sub-step runs per frame:
// frame time the step rate does not cover stays in a remainder.
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothRecordObject.h"

namespace vxgl {

struct S_CLOTH_COLLIDER;
struct S_CLOTH_CONTACT;

// The tuning block of a skinned cloth record (144 bytes at record byte 48).
struct SkinnedClothParams {
    float gravityScale;
    float totalDrag;
    float tangentialDrag;
    float damping;           // [0, 1]: the share of velocity lost per sub-step
    float acrossStiffness;   // [0, 1]
    float childStiffness;    // [0, 1]; also the rest-bend stiffness
    float diagonalStiffness; // [0, 1]
    float azimuthLower, azimuthUpper, azimuthGain; // radians
    float elevationLower, elevationUpper, elevationGain;
    float slideFactor;
    float stepRate; // sub-steps per second
    float prerollTime;
    float prerollStep;
    float turbulenceStrength;  // [0, 1]
    float turbulenceFrequency; // per cent
    uint8_t restBend;          // links leaving pinned particles bend back towards their rest direction
    uint8_t unused0;
    uint8_t iterations; // constraint iterations per sub-step
    uint8_t unused1;
    float windReduction; // 0 < f <= 1: the wind is scaled by 1 - f
    float unused2[15];
};
static_assert(sizeof(SkinnedClothParams) == 144);

// Chunk tag of the per-particle blend weights.
inline constexpr uint32_t kSkinnedClothBlendChunk = 0x424C5730u;
// Bit 0 of a particle's flags: pinned, never moved by constraints or blending.
inline constexpr uint32_t kSkinnedParticlePinned = 1u;

// A bone written as scale, rotation and translation (48 bytes).
struct S_CLOTH_BONE_TRANSFORM {
    float scale[4];
    float rotation[4]; // x, y, z, w
    float translation[4];
};
static_assert(sizeof(S_CLOTH_BONE_TRANSFORM) == 48);

class CSkinnedClothObject : public CClothRecordObject {
public:
    static constexpr uint32_t kDepthCurveCapacity = 16;

    CSkinnedClothObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, const void* record,
                        CModelData* modelData, IModelAttachment* boneSource, CModelData* secondModelData,
                        bool doubleBuffered);

    void stepFrame(float dt, const ClothPoseSnapshot* snapshot) override { stepSkinnedCloth(dt, snapshot); }
    void restartRoot() override { restartSkinnedRoot(nullptr); }

    // The frame entry: skin, simulate (or reset), build the particle frames.
    void stepSkinnedCloth(float dt, const ClothPoseSnapshot* snapshot);
    // Rest shape, pre-roll (scaled by prerollScale when asked), one final step; nothing while a
    // reset already runs.
    void resetSkinnedCloth(Vector4* normals, const ClothPoseSnapshot* snapshot, bool scalePreroll);
    void restartSkinnedRoot(const ClothPoseSnapshot* snapshot);
    // The kinematic particles from their skin records, in record order.
    void skinParticles(Vector4* positions, const ClothPoseSnapshot* snapshot);
    void simulateSkinnedCloth(Vector4* normals, const ClothPoseSnapshot* snapshot, float dt);
    // One pass of every particle's constraints.
    void solveSkinnedConstraints();
    void computeParticleFrames();

    // Frame i times the root matrix into the bone particle i drives (bit 31: the secondary
    // instance); a bone the variant's map lacks is not written.
    void writeSkinnedBones(IClothModelInstance* instance) const { writeDrivenBones(instance); }
    // The same bones as scale / rotation / translation records, indexed through boneMap (a local
    // bone index per model bone, -1 absent, mapLength entries); records holds recordCount entries.
    void writeSkinnedBoneTransforms(S_CLOTH_BONE_TRANSFORM* records, uint32_t recordCount, const int16_t* boneMap,
                                    uint32_t mapLength) const;

    void flipOutputBuffers(int32_t index);
    void setDepthCurve(uint32_t count, const float* values);
    void setDepthCurveScale(float scale) { m_depthCurveScale = scale; }
    float depthCurveFactor(uint32_t particle) const;
    // Parent steps from the particle to one without a parent (stops after the particle count, so
    // a parent loop in the data ends).
    uint32_t chainDepth(uint32_t particle) const;

    uint32_t getParticleCount() const { return m_count; }
    const SkinnedClothParams& getParams() const { return m_params; }
    Vector4* getPositions() const { return m_positions; }
    Vector4* getPreviousPositions() const { return m_previousPositions; }
    Vector4* getOutputBuffer(int i) const { return m_outputBuffers[i & 1]; }
    int32_t getOutputIndex() const { return m_outputIndex; }
    const Matrix4& getFrame(uint32_t i) const { return m_frames[i]; }
    const Matrix4& getRestFrame() const { return m_restFrame; }
    float getStepRemainder() const { return m_stepRemainder; }
    float getTurbulenceTime() const { return m_turbulenceTime; }
    const float* getBlendWeights() const { return m_blendWeights; }
    // Simulation sub-steps run so far (pre-roll included).
    uint64_t getSubStepCount() const { return m_subSteps; }
    // The scratch the collider shapes of one step take.
    uint32_t colliderScratchBytes() const { return 512u * m_colliderCapacity; }

private:
    const S_SKINNED_CLOTH_PARTICLE* particles() const;
    const Vector4* restPositions() const;
    bool isPinned(int32_t particle) const;
    void forEachRangeParticle(uint32_t* first, uint32_t* end, uint32_t range) const;
    void computeRangeNormals(Vector4* normals);
    void setRangesToRest();
    void computeRestFrame();
    const Matrix4* boneMatrix(uint32_t bone, const ClothPoseSnapshot* snapshot, Matrix4* scratch) const;

    uint32_t m_count;
    float m_stepRate;
    float m_normalDrag;
    float m_tangentialDrag;
    float m_slideFactor;
    float m_stepRemainder = 0.0f;
    Vector4* m_positions;
    Vector4* m_previousPositions;
    Vector4* m_otherPositions;
    float m_prerollTime;
    float m_prerollStep;
    float m_turbulenceTime = 0.0f;
    float m_turbulenceStrength;
    float m_turbulenceFrequency;
    Matrix4 m_restFrame;
    Matrix4 m_restFrameInverse;
    SkinnedClothParams m_params;
    int32_t m_outputIndex = 0;
    Vector4* m_outputBuffers[2];
    const float* m_blendWeights = nullptr;
    uint32_t m_depthCurveCount = 0;
    float m_depthCurve[kDepthCurveCapacity] = {};
    uint64_t m_subSteps = 0;
};

// One object for a skinned cloth record; null when no block can be had.
CSkinnedClothObject* createSkinnedCloth(ClothObjectSet* set, const void* record, CModelData* modelData,
                                        IModelAttachment* boneSource, CModelData* secondModelData,
                                        uint32_t extraColliders, bool doubleBuffered);

} // namespace vxgl
