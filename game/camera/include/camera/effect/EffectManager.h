// The game's effect manager: the framework manager's 256 effect slots with stable handles for the
// effects started in them, the drawing groups it holds (the four shared resident groups or one of
// the three exclusive free groups), starts from several kinds of records, per-handle setters and
// movers, its render step with fixed render states, and the interpreter of the characters' effect
// commands. It also plays the characters' node effects (CharaEffectHost).
//
// Handles are serial numbers from 0x3fffffff up (wrapping back there after 0x7fffffff), never slot
// indices: callers keep them opaque and treat -1 as failure. A full manager recycles the slot of
// its newest effect (or the first unprotected one after it), so a start never fails for lack of
// slots. One thread runs a manager's frame, setters and look-ups; only handing out a slot and
// removing an effect are locked.
#pragma once

#include <cstdint>
#include <mutex>

#include "ambrix/model/AXEffectManager.h"
#include "camera/effect/EffectCreateParam.h"
#include "camera/effect/EffectObject.h"
#include "event/chara/CharaEffectSlot.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

class EventCmdArgList;
class MoveData;
struct ScreenEffectEntry;

namespace vxgl {
class CDX11SynergisticGraphicsContext;
}

// The effect system's drawing groups: 0 to 3 shared by every manager, 4 to 6 held by one at a time.
inline constexpr int32_t kEffectResidentGroupCount = 4;
inline constexpr int32_t kEffectFirstFreeGroup = 4;
inline constexpr int32_t kEffectGroupTotal = 7;
// Marks group g in use; false when it already was (or g is not a group).
bool acquireEffectGroup(int32_t g);
// Clears the mark; false when it was clear (or g is not a group).
bool releaseEffectGroup(int32_t g);

// Only attach kind 0 starts effects, and only of effect ids the effect lists hold.
bool isEffectAvailable(int32_t attachKind, int32_t effectId);

// Render states of the effect pass (the graphics context's codes).
inline constexpr int32_t kEffectDepthFunc = 3;
inline constexpr uint32_t kEffectBlendWord = 0x554400u;
inline constexpr int32_t kEffectCullMode = 1;

// Effect numbers of the effect commands.
inline constexpr int32_t kEffectCommandSlots = 60;

class EffectManager : public ambrix::AXEffectManager, public CharaEffectHost {
public:
    static constexpr int32_t kFirstHandle = 0x3fffffff;
    static constexpr int32_t kLastHandle = 0x7fffffff;
    // Group modes: none, the resident groups, one free group.
    static constexpr int32_t kGroupModeNone = -1;
    static constexpr int32_t kGroupModeResident = 0;
    static constexpr int32_t kGroupModeFree = 1;

    EffectManager();
    ~EffectManager() override;

    // The serial after h: one up, and back to the first after the last.
    static int32_t nextSerial(int32_t h) { return h >= kLastHandle ? kFirstHandle : h + 1; }

    // ---- groups ----
    void acquireResidentGroups();
    void acquireFreeGroup();
    void releaseGroups();
    int32_t getGroupMode() const { return m_groupMode; }

    // ---- starting effects: a handle, or -1 ----
    int32_t createEffect(int32_t effectId, const EffectCreateParam& param);
    int32_t createEffect(int32_t effectId) { return createEffect(effectId, EffectCreateParam{}); }
    // On a model node; rotation in degrees; a zero scale component becomes 1. -1 without a node,
    // for an attach kind other than 0 or an effect id the lists do not hold.
    int32_t createEffectOnNode(const ambrix::EffectParentNode* node, int32_t attachKind, int32_t effectId,
                               float lifeTime, float effectParam, const Vector3& position,
                               const Vector3& rotationDegrees, const Vector3& scale, const Vector4& colour,
                               int32_t group);
    int32_t createEffectOnNodeWithTransform(const ambrix::EffectParentNode* node, int32_t effectId,
                                            const EffectTransformParam& transform);
    int32_t createEffectWithTransform(int32_t effectId, const EffectTransformParam& transform);
    // Emits a screen-effect script entry at base (script pixels, y down) with its emission time
    // times scale and endOffset added to its end point; its sound plays even when no effect
    // starts. The handle, -1 for an entry without an effect or when none started.
    int32_t emitScreenEffectEntry(const ScreenEffectEntry& entry, const Vector3& base, float scale,
                                  const Vector3& endOffset);

    // ---- per handle: nothing (false, zero, null) when the handle finds no effect ----
    bool killEffect(int32_t handle);
    void killAllEffects();
    void fadeOutEffect(int32_t handle) override;
    void detachEffect(int32_t handle);
    void setEffectPosition(int32_t handle, const Vector3& position);
    // Radians.
    void setEffectRotation(int32_t handle, const Vector3& rotation);
    void setEffectScale(int32_t handle, const Vector3& scale);
    // The position, zero when no effect; false then.
    bool getEffectPosition(Vector3& out, int32_t handle);
    void setFollowTranslation(int32_t handle, const Matrix4& m);
    void setFollowRotation(int32_t handle, const Matrix4& m);
    void setEffectFollowMode(int32_t handle, int32_t mode);
    // The position mover takes the mover (owning it); without an effect the mover is destroyed.
    void setEffectPositionMove(int32_t handle, MoveData* data);
    void setEffectPreWait(int32_t handle, float seconds);
    bool isEffectPositionMoving(int32_t handle);
    bool isEffectRotationMoving(int32_t handle);
    bool isEffectScaleMoving(int32_t handle);
    bool isEffectMoving(int32_t handle);
    bool isEffectPreWaiting(int32_t handle);
    float getEffectLifeTime(int32_t handle);
    void setEffectLifeTime(int32_t handle, float seconds);
    void setEffectUserFlag(int32_t handle, uint8_t value);
    void protectEffect(int32_t handle);
    // Applies position, rotation, scale and follow matrices now, before the next frame.
    void refreshEffect(int32_t handle);
    EffectObject* getEffectObject(int32_t handle);
    // The effect of a slot 0 .. 255; null outside or for an empty slot.
    EffectObject* getSlotEffect(int32_t slot) const;
    int32_t getLiveCount() const;

    // ---- frame ----
    // The drawing pass: nothing without an update since the last render or without groups.
    void render(vxgl::CDX11SynergisticGraphicsContext& context);
    // A render manager's effect layer draws the groups through this manager's own drawing pass.
    void updateGroups(vxgl::CDX11SynergisticGraphicsContext& context) override { render(context); }

    // ---- effect commands ----
    // The base rotation (radians) the effects the add commands start next take, until it is set
    // again; zero at first. A battle character turns its effects toward where they are aimed.
    void setBaseRotation(const Vector3& rotation) { m_baseRotation = rotation; }
    const Vector3& getBaseRotation() const { return m_baseRotation; }
    // Performs the effect command read at the cursor (advancing it); true for the starts and the
    // mover set, false for every other code.
    bool execCommand(const EventCmdArgList& cmd, int32_t& cursor);
    // Whether the waiting part of the command is over; true for codes it does not know.
    bool isCommandDone(const EventCmdArgList& cmd, int32_t& cursor);
    // The handle effect number n last started; -1 for none or a number outside 0 .. 59.
    int32_t getCommandEffect(int32_t n) const;

    // ---- characters' node effects ----
    int32_t createNodeEffect(const Create& create) override;
    void startEffect(int32_t handle) override;
    void setEffectValue(int32_t handle, float value) override;
    // The first creation value the effect keeps (its life time); 0 when the handle names no
    // effect or one whose id the lists lack (it would never end), so a caller waiting for it to
    // end is not held by a missing one.
    float getEffectValue(int32_t handle);
    void setEffectAlpha(int32_t handle, float alpha) override;
    void removeEffect(int32_t handle) override { killEffect(handle); }
    bool isEffectAlive(int32_t handle) const override;
    bool execEffectCommand(const EventCmdArgList& cmd, int32_t& cursor) override { return execCommand(cmd, cursor); }
    bool isEffectCommandDone(const EventCmdArgList& cmd, int32_t& cursor) override {
        return isCommandDone(cmd, cursor);
    }
    int32_t createPlacedEffect(ambrix::AXEffectNode* node, int32_t effectId, const Placement& placement) override;
    int32_t createFreeEffect(int32_t effectId, float lifeTime, float effectParam, const Vector4& colour,
                             int32_t group) override;
    void setEffectFollow(int32_t handle, const Matrix4& translation, const Matrix4* rotation) override;

    // ---- for tests and the benchmark ----
    int32_t findSlot(int32_t handle);
    int32_t getCursor() const { return m_cursor; }
    int32_t getSlotHandle(int32_t slot) const { return slot >= 0 && slot < kSlots ? m_slotHandles[slot] : -1; }

private:
    // Hands out the next slot and handle (lock held); recycles when every slot is taken.
    int32_t allocateHandle();
    bool killSlot(int32_t slot);
    // Stores and plays a new object under the lock; the handle.
    int32_t startObject(EffectObject* object, int32_t effectId, const ambrix::EffectParentNode* node, float lifeTime,
                        float effectParam, const Vector4& colour, int32_t group, float preRoll);
    int32_t firstGroupOr(int32_t group) const;
    int32_t findSlotConst(int32_t handle) const;

    int32_t m_cursor = 0;
    int32_t m_serial = kFirstHandle;
    int32_t m_slotHandles[kSlots];
    bool m_slotProtected[kSlots] = {};
    int32_t m_commandEffects[kEffectCommandSlots];
    int32_t m_groupMode = kGroupModeNone;
    Vector3 m_baseRotation{0.0f, 0.0f, 0.0f};
    std::recursive_mutex m_lock;
};

// The effect manager of the current game modes (the event query 0x76000001); null when none answers.
EffectManager* getEventEffectManager();
inline constexpr uint32_t kQueryEventEffectManager = 0x76000001u;
