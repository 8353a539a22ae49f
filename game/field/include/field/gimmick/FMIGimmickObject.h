// The visual of a gimmick (a character model, a visual effect, an icon or nothing) as the gimmick,
// its behaviours and the gimmick manager drive it without knowing its kind. Every operation does
// nothing here and answers 0, false or null; the object kinds override what they show.
#pragma once

#include "vxgl/math/Vector.h"

class FMICharacter;

class FMIGimmickObject {
public:
    virtual ~FMIGimmickObject() = default;
    // Called once, right after construction; the gimmick rebuilds by deleting the object instead.
    virtual void create() {}
    virtual void release() {}
    virtual void rebuild(int /*variant*/) {}
    // Once per frame on a job worker.
    virtual void update(float /*dt*/) {}
    virtual void fadeOut() {}
    virtual void setRotationY(float /*radians*/) {}
    virtual void setObjectRotation(const Vector3& /*radians*/) {}
    virtual void setPosition(const Vector3& /*position*/) {}
    // (1, 1, 1) is no extra scale.
    virtual void setObjectScale(const Vector3& /*scale*/) {}
    virtual void setVisible(bool /*visible*/) {}
    // One flag with isBusy: what setBusy(true) sets stays until the object clears it.
    virtual void setBusy(bool /*busy*/) {}
    virtual void setEffectScale(float /*scale*/) {}
    virtual bool isBusy() const { return false; }
    virtual bool isAlternate() const { return false; }
    virtual void getEffectNodePosition(Vector3& out, int /*node*/) const { out.zero(); }
    virtual void getEffectNodeDirection(Vector3& out, int /*node*/) const { out.zero(); }
    virtual void playEffect(int /*effectId*/) {}
    // The camera distance hooks may be called every frame: cheap and idempotent.
    virtual void onNearView() {}
    virtual void onDisappear() {}
    virtual void onFarView() {}
    // Null for every object without a character model.
    virtual FMICharacter* getCharacter() const { return nullptr; }
};
