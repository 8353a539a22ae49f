// What a character's action timeline and its effect track drive and read on the character that
// owns them, and on the characters it carries (its weapons, node characters and children): its
// ids, whether it is shown, its current motion, its effect manager and nodes. The character
// implements it; the timeline and the track know the character only through it.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"

namespace ambrix {
class AXEffectNode;
struct MotionState;
} // namespace ambrix
class CharaEffectHost;

class CharaActionOwner {
public:
    virtual int32_t actionCharaId() const = 0;
    // The base row whose action group the actions come from.
    virtual int32_t actionBaseId() const = 0;
    virtual bool isActionShown() const = 0;
    virtual void showForAction(bool shown) = 0;

    // The action's motion, blended in, without telling the timeline again.
    virtual void playActionMotion(int32_t motion, float blend) = 0;
    virtual void setActionMotionRange(float start, float end) = 0;
    virtual void setActionMotionLoop(bool loop) = 0;
    virtual const ambrix::MotionState& getActionMotion() const = 0;
    virtual bool isActionMotionAtEnd() const = 0;

    // Null without an effect manager.
    virtual CharaEffectHost* getActionEffectManager() const = 0;
    virtual ambrix::AXEffectNode* getActionEffectNode(int32_t node) = 0;
    virtual const Matrix4* getActionNodeWorldMatrix(int32_t node) const = 0;
    // The model's node of the name, -1 none.
    virtual int32_t findActionNode(const char* name) const = 0;
    // An effect another character's action put on this one, removed when this one is released.
    virtual void keepActionEffect(int32_t handle) = 0;

    // The carried characters, weapons first, then node characters, then children; an entry may
    // be null.
    virtual int32_t getCarriedCount() const = 0;
    virtual CharaActionOwner* getCarried(int32_t index) const = 0;

protected:
    ~CharaActionOwner() = default;
};
