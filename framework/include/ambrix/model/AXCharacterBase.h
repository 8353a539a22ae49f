// The framework's animated character: a model with a motion player, an optional morph-shape set,
// an optional swing-bone set and the cloth sets of its model objects, a count of the effects
// playing on its nodes and a pending reset of its secondary motion (swing and cloth). It loads its
// extra resources by name from the same container as its model: ".bin" data, ".g1h" shapes and
// ".swg" swing bones. The game's event, battle and field characters derive from it.
//
// Per frame: animateIfActive (motion and pose), updateIfActive, updateSwing, updateCloth, in this
// order (updateCloth consumes the reset request that updateSwing also reads).
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "ambrix/model/AXModelBase.h"
#include "ambrix/model/FacialPlayer.h"
#include "ambrix/model/MotionController.h"
#include "vxgl/model/SwingStd.h"
#include "vxgl/system/SpinLock.h"

namespace vxgl {
class CShapeData;
class CShapeTable;
class ClothObjectSet;
} // namespace vxgl

namespace ambrix {

// Taken by every character around its calls into the model services its model data shares with
// other characters (the merged shape table and shape binding, the swing controllers), which the
// loading thread and the frame's job workers may reach at once. Spins 1000 times, then yields.
SpinLock& getCharacterBaseLock();

class AXCharacterBase : public virtual AXModelBase {
public:
    // Warm-up of the swing after a timed request: this long in steps of this size.
    static constexpr float kSwingWarmUpSeconds = 0.5f;
    static constexpr float kSwingWarmUpStep = 0.01f;
    // The step of a frame without time, which also resets swing and cloth.
    static constexpr float kZeroFrameStep = 0.001f;
    static constexpr uint32_t kBoneLimit = 128;

    AXCharacterBase();
    ~AXCharacterBase() override;

    // The character's own operation: the game's character answers its own record.
    virtual void* getUserObject() { return nullptr; }

    // ---- the model's operations the character overrides ----
    void releaseResources() override;
    bool isLoaded() override;
    bool load(vxgl::CScene* scene) override;
    void updateIfActive() override;
    void updateSwing(const FieldWindSource* wind) override;
    void updateCloth(const FieldWindSource* wind) override;
    vxgl::CResource* getExtraResource() override;
    void setSubModelVisible(bool visible, int32_t index) override;
    void setSubModelVisibleIfShown(bool visible, int32_t index) override;
    // The first sub-model whose name contains the text; -1 when none or for a null text.
    int32_t findSubModel(const char* name) override;
    bool hasAttachedEffects() override { return m_attachedEffects.load() > 0; }
    bool advanceMotion(float dt) override;
    void computePose() override;

    // ---- requests, motions, links ----
    // Copies the request and creates main model object 0 (draw group 0).
    void setModelRequest(const ModelResourceRequest& request);
    void playMotion(int32_t motionNo, float blendTime, float startTime, float endTime, bool loop,
                    float speed);
    int32_t getMotionNo() const { return m_motion.currentMotionId(); }
    void linkToCharacter(AXCharacterBase* other, int32_t node);
    void unlinkCharacter();
    void setVisibleIfShown(bool visible, const char* name);
    bool isSubModelEnabled(int32_t index) const;
    // Node index of the current model object; a negative index names a node of the object it
    // follows. Null beyond the node table.
    const Matrix4* getNodeWorldMatrix(int32_t index) const;
    // The matrix of the node with this identifier; null when the model has none.
    const Matrix4* findNodeMatrix(uint32_t id) const;
    const Matrix4* getNodeMatrix(uint32_t id) const { return findNodeMatrix(id); }
    // The node index of a name in the current model object: a model built with named nodes
    // answers from its own list (the name's hash); a model read from a file has none, and its
    // ".bin" object-id table names the node id, which the object's skeleton maps to its bone.
    // -1 when neither knows the name.
    int32_t findNodeIndexByName(const char* name) const;
    // Kind 2 is what the game asks for: a timed cloth reset, and a swing warm-up and reset.
    void setTimedRequest(int32_t kind, float time);
    // Drops a timed request not yet carried out (the swing warm-up with it).
    void clearTimedRequests();
    bool hasTimedRequest() const { return m_resetPending || m_swingWarmUpPending; }

    // ---- swing ----
    void resetSwingNow();
    void requestSwingReset();
    // Steps the swing by step (no reset) while the accumulated time is below duration; nothing
    // without a swing set or for a negative duration or a step that is not positive.
    void preSimulateSwing(float duration, float step);
    void enableSwingChains();
    void disableSwingChains();

    // ---- cloth (every cloth set of the current model object, then of the sub-models) ----
    void resetClothTimed(float time);
    void resetCloth();
    void resetClothTimed2(float time);
    // Flag A: the objects use their own teleport limits; flag B: their own inertia limits.
    void setClothFlagA(bool on);
    void setClothFlagB(bool on);
    // Pair A: the teleport limits (linear, angular); pair B: the inertia limits. Stored squared.
    void setClothPairA(float a, float b);
    void setClothPairB(float a, float b);
    // Nothing when a < 0 or b <= 0.
    void setClothElementPair(float a, float b);
    // Suspends (off) or resumes every object of every cloth set; a suspended object only tracks
    // its root.
    void setClothEnabled(bool on);
    // The current model object's cloth set only: every object drops its motion state; its cloth
    // objects run or pause (a paused object only follows its root); m_clothOff records it.
    void clearClothMotion();
    void setClothRunning(bool on);

    // Stage-light mode: the model is lit by the stage's own lights.
    void setStageLight(bool on) { m_stageLight = on; }
    bool isStageLight() const { return m_stageLight; }

    bool isBoneCountWithinLimit() const;
    uint64_t getBinarySize() const;
    MotionResource* getCurrentMotionResource();
    void copyPoseTo(std::vector<vxgl::S_POSE_BONE>* pose) const;
    // With look poses (frames 0 to 5 of a motion) the character turns its head toward the
    // camera through its own look state; null takes the look away.
    void setLookAtMotion(vxgl::CMotionData* motion) {
        m_motion.setLookAtMotion(motion);
        m_motion.setLookAt(motion != nullptr ? &m_lookAt : nullptr);
    }

    // The face motion file of the character's base, kept for the facial player; null for none.
    void setFacialMotion(vxgl::CMotionData* motion) { m_facialMotion = motion; }
    const vxgl::CMotionData* getFacialMotion() const { return m_facialMotion; }

    // The head bone the look toward the camera takes its reference from; negative: the default.
    void setSecondaryHeadNode(int32_t node) { m_lookAt.bone = node; }
    int32_t getSecondaryHeadNode() const { return m_lookAt.bone; }

    // ---- fields ----
    float m_lastDt = 0.0f;
    MotionController m_motion;
    LookAtState m_lookAt;
    FacialPlayer m_facial;
    vxgl::CMotionData* m_facialMotion = nullptr;
    Vector3 m_offset{0.0f, 0.0f, 0.0f};
    Vector3 m_offset2{0.0f, 0.0f, 0.0f};
    AXResourceHandle* m_extraHandle = nullptr;
    int32_t m_reserved = 0;
    vxgl::CResource* m_binary = nullptr;
    bool m_shapeOnModelData = true;
    vxgl::CShapeTable* m_shapeTable = nullptr;
    vxgl::CShapeData* m_shape = nullptr;
    // Changed by effect objects as they start and stop on this character's nodes.
    std::atomic<int32_t> m_attachedEffects{0};
    int32_t m_effectPackage = -1;
    std::vector<uint8_t> m_list1;
    std::vector<uint8_t> m_list2;
    bool m_secondaryMotionOff = false;
    // The cloth step does nothing while set; the swing step is not affected.
    bool m_clothOff = false;
    bool m_resetPending = false;
    int32_t m_resetKind = -1;
    float m_resetTime = -1.0f;
    Vector4 m_clothForce{0.0f, 0.0f, 0.0f, 0.0f};
    vxgl::SwingSet* m_swing = nullptr;
    bool m_swingWarmUpPending = false;
    float m_swingTimeScale = 1.0f;
    bool m_stageLight = false;

protected:
    // The cloth sets of the current model object and the sub-models, gathered fresh.
    std::vector<vxgl::ClothObjectSet*> gatherClothSets() const;
    // A swing set or a cloth set on the current model object or a sub-model.
    bool hasSecondaryMotion() const;

private:
    void destroySwing();
};

} // namespace ambrix
