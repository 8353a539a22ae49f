// The Verlet cloth sheet: the same grid as the cloth sheet (pinned points skinned to the skeleton,
// neighbours left, right, up and down), but the free points move by damped position Verlet under
// the root's motion, drag and turbulent wind, and are then corrected directly: row distances,
// cell diagonals, the rest bend below pinned points, angle limits of each column link and column
// distances, several passes a step, each followed by collision. At most one step runs per frame;
// time the step rate does not cover stays in a remainder.
//
// Point data lives in the root bone's space; the drawing reads pointCount() points of 16 bytes
// from getOutputPositions().
#pragma once

#include <cstdint>

#include "vxgl/cloth/ClothRecordObject.h"

namespace vxgl {

struct S_MODEL_PALETTE;

// The record's parameter block (24 words from record byte 0x14).
struct VerletClothParams {
    float gravityScale;
    float airDrag;
    float tangentDrag;
    float damping;           // [0, 1] when used
    float acrossStiffness;   // [0, 1] when used
    float childStiffness;    // [0, 1] when used; also the rest-bend stiffness
    float diagonalStiffness; // [0, 1] when used
    float azimuthLower, azimuthUpper, azimuthGain;
    float elevationLower, elevationUpper, elevationGain;
    float slideFactor;
    float stepRate;
    float prerollTime;
    float prerollStep;
    float noiseAmplitude;
    float noiseFrequency; // per cent
    uint8_t restBend;
    uint8_t unused0;
    uint8_t iterations;
    uint8_t unused1;
    float windShield;
    float unused2[3];
};
static_assert(sizeof(VerletClothParams) == 96);

class CVerletClothObject : public CClothRecordObject {
public:
    CVerletClothObject(uint32_t blockSize, uint32_t headSize, ClothObjectSet* set, const void* record,
                       CModelData* modelData, IModelAttachment* boneSource, CModelData* secondModelData,
                       bool doubleBuffered);

    void updateVariantSkipMask() override;
    void stepFrame(float dt, const ClothPoseSnapshot* snapshot) override { update(dt, snapshot); }
    void restartRoot() override { restartVerletRoot(nullptr); }
    uint32_t arenaNeed() const override;

    void update(float dt, const ClothPoseSnapshot* snapshot);
    void stepVerletCloth(Vector4* normals, const ClothPoseSnapshot* snapshot, float dt);
    void resetVerletCloth(Vector4* normals, const ClothPoseSnapshot* snapshot, bool scaledPreroll, float dt);
    // Root captured again; the previous positions take the current ones, so all motion stops.
    void restartVerletRoot(const ClothPoseSnapshot* snapshot);
    void skinPinnedPoints(Vector4* positions, Vector4* normals, const ClothPoseSnapshot* snapshot);
    // One pass of every point's constraints, in point order.
    void solveVerletConstraints();

    // The tuning block (VerletClothParams) in the record, and its re-read after the record was
    // written.
    static constexpr uint32_t kTuningOffset = 0x14;
    void reloadTuning();
    // The points' neighbour links in the record, for edits such as joining row ends.
    S_CLOTH_NEIGHBOR* editNeighbours();

    uint32_t pointCount() const { return m_count; }
    const Vector4* getOutputPositions() const { return m_outputPositions; }
    uint32_t getPinnedCount() const { return m_pinned; }
    bool isPinned(uint32_t point) const { return point < m_pinned; }
    Vector4* getPositions() const { return m_positions; }
    Vector4* getPreviousPositions() const { return m_previousPositions; }
    const Vector4& getRestPosition(uint32_t point) const { return restPositions()[point]; }
    const S_CLOTH_NEIGHBOR& getNeighbor(uint32_t point) const { return neighbours()[point]; }
    const VerletClothParams& getParams() const { return m_params; }
    const Matrix4& getRestFrame() const { return m_restFrame; }
    // False for a sheet whose rest frame has no inverse: it runs without angle limits.
    bool hasRestFrameInverse() const { return m_hasRestFrameInverse; }
    float getTimeRemainder() const { return m_timeRemainder; }
    float getNoiseClock() const { return m_noiseClock; }
    float getNoiseAmplitude() const { return m_noiseAmplitude; }
    // Steps run so far (pre-roll included).
    uint64_t getStepCount() const { return m_steps; }

private:
    const Vector4* restPositions() const;
    const S_CLOTH_NEIGHBOR* neighbours() const;
    const S_MODEL_PALETTE* palette() const;
    void computeRestFrame();

    VerletClothParams m_params;
    uint32_t m_count;
    uint32_t m_pinned;
    float m_normalDrag;
    float m_tangentialDrag;
    float m_timeRemainder = 0.0f;
    Vector4* m_positions;
    Vector4* m_previousPositions;
    Vector4* m_outputPositions;
    float m_noiseClock = 0.0f;
    float m_noiseAmplitude;
    Matrix4 m_restFrame;
    Matrix4 m_restFrameInverse;
    bool m_hasRestFrameInverse = false;
    uint64_t m_steps = 0;
    // The last root inverse the pinned points were skinned with.
    Matrix4 m_pinRootInverse = Matrix4::identity();
};

// One object for a Verlet cloth record; null when no block can be had.
CVerletClothObject* createVerletClothObject(ClothObjectSet* set, const void* record, CModelData* modelData,
                                            IModelAttachment* boneSource, CModelData* secondModelData,
                                            uint32_t extraColliders, bool doubleBuffered);

} // namespace vxgl
