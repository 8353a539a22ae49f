// The second-generation cloth: a grid of particles whose first P are skinned to the skeleton
// through a bone palette (pinned) while the rest hang from them. Every frame advances the free
// particles by one fixed tick of 1/60 s whatever the frame time: they take along a share (the
// follow factor) of the root bone's motion over the tick, feel gravity, wind and the rotating
// frame's inertia in a Verlet update, then a position-based solver (distance, shear, rest
// direction and dihedral bending) alternates with collision for the configured iterations. A
// reset puts the sheet in its rest shape, pushes it out of the shapes and warms it up in fixed
// ticks.
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothRecordObject.h"

namespace vxgl {

struct S_CLOTH_COLLIDER;
struct S_CLOTH_CONTACT;

// The tuning block of a Cloth2 record (176 bytes at record byte 40).
struct S_CLOTH2_PARAMS {
    uint32_t unused0[2];
    float gravityScale;
    float damping;             // velocity kept per tick: 1 - damping, clamped to [0, 1]
    float horizontalStiffness; // right neighbour distance
    float verticalStiffness;   // down neighbour distance, and the first free row's rest direction
    float shearStiffness;      // diagonals
    float bendingStiffness;    // dihedral bending, used when > 0
    float windDrag;            // acceleration per unit of wind velocity
    float warmUpTime;          // seconds simulated in fixed ticks on reset
    float windReduction;       // 0 < f <= 1: wind scaled by 1 - f
    float followFactor;        // share of the root's motion the particles take along
    uint8_t ownTeleportLimits;
    uint8_t ownInertiaLimits;
    uint8_t overspeedCarry;
    uint8_t ownStepLimit;
    float overspeedLinearThreshold;
    float overspeedAngularThreshold;
    float unused1[3];
    float overspeedLinearMagnitude;
    float overspeedAngularMagnitude;
    float unused2;
    float angularResponse;
    float unused3;
    float slideFactor;
    uint8_t iterations; // solver passes per tick; 0: no solver and no collision
    uint8_t unused4[79];
};
static_assert(sizeof(S_CLOTH2_PARAMS) == 176);

class CCloth2Object : public CClothRecordObject {
public:
    CCloth2Object(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, const void* record,
                  CModelData* modelData, IModelAttachment* boneSource, CModelData* secondModelData,
                  bool doubleBuffered);

    void updateVariantSkipMask() override;
    void stepFrame(float dt, const ClothPoseSnapshot* snapshot) override { stepCloth2(dt, snapshot); }
    void restartRoot() override { restartCloth2Root(nullptr); }
    // The larger of a tick's need (normals, contacts, swept colliders) and the skinning's (normals,
    // one matrix per palette entry).
    uint32_t arenaNeed() const override;

    void stepCloth2(float dt, const ClothPoseSnapshot* snapshot);
    void resetCloth2(Vector4* normals, const ClothPoseSnapshot* snapshot, bool preroll, float dt);
    void simulateCloth2Tick(Vector4* normals, const ClothPoseSnapshot* snapshot, float dt);
    bool evaluateCloth2RootMotion(ClothFrameMotion* motion, float a, float b, const ClothPoseSnapshot* snapshot,
                                  bool* rebased);
    void skinPinnedParticles(Vector4* positions, const ClothPoseSnapshot* snapshot);
    void buildCloth2Colliders(uint32_t count, S_CLOTH_COLLIDER* out, float dt, uint32_t subSteps,
                              const ClothPoseSnapshot* snapshot);
    // One solver pass over all particles; withContacts only changes the vertical constraint.
    void solveCloth2Constraints(bool withContacts);
    void restartCloth2Root(const ClothPoseSnapshot* snapshot);
    void flipOutputBuffers(uint32_t index);

    uint32_t getParticleCount() const { return m_count; }
    uint32_t getPinnedCount() const { return m_pinned; }
    const S_CLOTH2_PARAMS& getParams() const { return m_params; }
    Vector4* getPositions() const { return m_positions; }
    Vector4* getPreviousPositions() const { return m_previousPositions; }
    // The last step's result as the drawing reads it (the positions themselves when single-buffered).
    const Vector4* getPublishedPositions() const { return m_publishedPositions; }
    Vector4* getOutputBuffer(int i) const { return m_outputBuffers[i & 1]; }
    uint32_t getOutputIndex() const { return m_outputIndex; }
    const float* getRestAngles() const { return m_restAngles; }
    const Matrix4& getPreviousRootMatrix() const { return m_previousRootMatrix; }
    const Matrix4& getRootCorrection() const { return m_rootCorrection; }
    float getFixedStep() const { return m_fixedStep; }
    // Ticks run so far (warm-up included), solver passes, and collision passes that advanced their
    // shapes.
    uint64_t getTickCount() const { return m_ticks; }
    uint64_t getSolverPassCount() const { return m_solverPasses; }
    uint64_t getCollisionPassCount() const { return m_collisionPasses; }
    uint64_t getAdvancingCollisionPassCount() const { return m_advancingPasses; }

private:
    const S_CLOTH_NEIGHBOR* neighbours() const;
    const Vector4* restPositions() const;
    const S_MODEL_PALETTE* palette() const;
    void computeRestAngles();
    void solveParticle(uint32_t i, bool withContacts, float kh, float kv, float ks);

    uint32_t m_count;
    uint32_t m_pinned;
    float m_stepRate = 60.0f;
    Vector4* m_positions;
    Vector4* m_previousPositions;
    Vector4* m_publishedPositions;
    float m_fixedStep = 1.0f / 60.0f;
    S_CLOTH2_PARAMS m_params;
    uint32_t m_outputIndex = 0;
    Vector4* m_outputBuffers[2];
    float* m_restAngles;
    Matrix4 m_previousRootMatrix = Matrix4::identity();
    Matrix4 m_rootCorrection = Matrix4::identity();
    uint64_t m_ticks = 0;
    uint64_t m_solverPasses = 0;
    uint64_t m_collisionPasses = 0;
    uint64_t m_advancingPasses = 0;
    // The last root inverse the pinned points were skinned with.
    Matrix4 m_pinRootInverse = Matrix4::identity();
};

// One object for a Cloth2 record; null when no block can be had.
CCloth2Object* createCloth2(ClothObjectSet* set, const void* record, CModelData* modelData,
                            IModelAttachment* boneSource, CModelData* secondModelData,
                            uint32_t extraColliders, bool doubleBuffered);

} // namespace vxgl
