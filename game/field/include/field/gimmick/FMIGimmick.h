// The interface of field gimmicks: what the gimmick manager, the field states and the reaction
// stream ask of any gimmick. Every operation does nothing here and answers 0, false or null;
// FMGimmickBase gives the common behaviour and the gimmick classes override a few operations each.
#pragma once

#include <cstdint>
#include <vector>

#include "field/hud/FMItemLog.h"
#include "field/gimmick/FMIElement.h"
#include "vxgl/math/Vector.h"

class FMIGimmickObject;
struct FMGimmickProperty;
namespace ambrix {
struct OrientedBox;
}

// Item ids and counts a gimmick hands to a get-item reaction.
using FMGimmickItemList = std::vector<FMItemLogRecord>;

class FMIGimmick : public FMIElement {
public:
    bool isActive() const override { return false; }
    void setActive(bool, bool) override {}

    virtual void initialize() {}
    virtual void finalize() {}
    // The manager calls it right after initialize when it places the gimmick.
    virtual void onPlaced() {}
    virtual void update(float /*dt*/) {}
    virtual void lateUpdate() {}
    virtual bool canAccess() { return false; }
    // The gimmick's action: run by the gimmick-execution state, or at once for auto-executing
    // gimmicks while the player stands in range.
    virtual void execute() {}
    // Auto-executing gimmicks, each selection step while the player is out of range.
    virtual void onLeaveRange() {}
    virtual bool isAutoExecute() const { return false; }
    virtual bool isExecutionComplete() const { return false; }
    virtual bool isRespawnDue(int32_t /*day*/) const { return false; }
    virtual bool isAvailable() const { return false; }
    virtual bool isEnabled() const { return false; }
    virtual int32_t getRespawnDay() const { return 0; }
    virtual bool isInRange() const { return false; }
    virtual int32_t getState() const { return 0; }
    virtual int32_t getTypeId() const { return 0; }
    virtual int32_t getKind() const { return 0; }
    virtual int32_t getInfoKind(bool /*second*/) const { return 0; }
    virtual const FMGimmickProperty* getData() const { return nullptr; }
    virtual FMIGimmickObject* getObject() const { return nullptr; }
    virtual int32_t getIndex() const { return 0; }
    virtual bool isDisappearing() const { return false; }
    virtual bool hasDisappeared() const { return false; }
    virtual const int32_t* getParameters() const { return nullptr; }
    virtual Vector3 getPosition() const { return Vector3(0.0f); }
    virtual float getRotationY() const { return 0.0f; }
    virtual FMGimmickItemList* getItemList() { return nullptr; }
    virtual float getDistance(const Vector3& /*p*/) const { return 0.0f; }
    virtual float getDistanceXZ(const Vector3& /*p*/) const { return 0.0f; }
    virtual float getDistanceSq(const Vector3& /*p*/) const { return 0.0f; }
    virtual float getDistanceSqXZ(const Vector3& /*p*/) const { return 0.0f; }
    virtual Vector3 getSize() const { return Vector3(0.0f); }
    // The icon layer culls against it.
    virtual const ambrix::OrientedBox* getBounds() const { return nullptr; }
    virtual int32_t getEnumTag() const { return 0; }
    virtual void setAvailable(bool) {}
    virtual void setEnabled(bool) {}
    virtual void setRespawnDay(int32_t) {}
    virtual void setInRange(bool) {}
    virtual void setState(int32_t) {}
    virtual void setActiveQuiet(bool) {}
    virtual void setPosition(const Vector3& /*p*/, bool /*flag*/) {}
    virtual void setRotationY(float /*radians*/) {}
    virtual void setSize(const Vector3& /*size*/) {}
    virtual bool isInAccessRange(const Vector3& /*pos*/, float /*radius*/, bool /*flag*/) const { return false; }
    // ---- what the behaviours read and set of their gimmick ----
    // The caption of the action of a behaviour index.
    virtual int32_t getActionTextId(int32_t /*behaviorIndex*/) const { return 0; }
    virtual int32_t getItemCount() const { return -1; }
    // The type's access mode (the gimmick type table's).
    virtual int32_t getAccessMode() const { return 0; }
    // The item the player uses on the gimmick; -1 for none.
    virtual void setUseItemId(int32_t /*itemId*/) {}
    virtual bool requestContentsRefresh(int32_t /*flags*/) { return false; }
    virtual void beginDisappear(int32_t /*mode*/) {}
    // frontStateId: the field state in front, handed to each behaviour.
    virtual bool checkBehaviors(int32_t /*frontStateId*/) { return false; }
};
