// The common implementation of every field gimmick: its placement record, its visual object, its
// behaviours, position, size and rotation with an oriented box, the access test, the camera-
// distance visibility step, the saved state and the execution request. The gimmick classes derive
// from it and override a few operations, mostly execute.
//
// update and updateMovingEntry run on the field world's job workers, one gimmick per worker at a
// time, and touch only the gimmick and its object; every other operation runs on the game thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "field/gimmick/FMIGimmick.h"

class FMGimmickBase;
class FMIGimmickBehaviorComponent;
struct FMGimmickTypeRecord;

// Builders of the visual object kinds; a null builder (or a null answer) gives the dummy object.
struct FMGimmickObjectMakers {
    // flag: 0 while a numbered event runs, 1 otherwise.
    FMIGimmickObject* (*character)(FMGimmickBase& gimmick, int32_t flag) = nullptr;
    // value: the effect object's start value (0 for most gimmicks).
    FMIGimmickObject* (*effect)(FMGimmickBase& gimmick, float value) = nullptr;
    FMIGimmickObject* (*icon)(FMGimmickBase& gimmick) = nullptr;
};

class FMGimmickBase : public FMIGimmick {
public:
    // Text id of the default access caption.
    static constexpr int32_t kDefaultActionTextId = 0x400033;
    // The camera counts as near within 50 units (squared).
    static constexpr float kNearViewDistanceSq = 2500.0f;
    // A gimmick beyond the far limit comes back 300 units inside it (squared difference).
    static constexpr float kFarReentryMarginSq = 90000.0f;
    // Players reach this far above and below the gimmick's height band.
    static constexpr float kHeightReach = 100.0f;
    // Sizes whose every component lies strictly inside this are made 0.001.
    static constexpr float kTinySize = 0.0011920929f;

    // The gimmick takes ownership of record.
    FMGimmickBase(int32_t index, int32_t state, FMGimmickProperty* record);
    ~FMGimmickBase() override;
    FMGimmickBase(const FMGimmickBase&) = delete;
    FMGimmickBase& operator=(const FMGimmickBase&) = delete;

    static void setObjectMakers(const FMGimmickObjectMakers& makers);

    // ---- FMIElement ----
    bool isActive() const override { return m_isActive; }
    void setActive(bool active, bool force) override;

    // ---- FMIGimmick ----
    void initialize() override;
    void finalize() override;
    void onPlaced() override {}
    void update(float dt) override;
    void lateUpdate() override {}
    bool canAccess() override;
    void execute() override {}
    void onLeaveRange() override {}
    bool isAutoExecute() const override { return false; }
    bool isExecutionComplete() const override { return true; }
    bool isRespawnDue(int32_t) const override { return false; }
    bool isAvailable() const override { return m_isAvailable; }
    bool isEnabled() const override;
    int32_t getRespawnDay() const override { return m_respawnDay; }
    bool isInRange() const override { return m_isInRange; }
    int32_t getState() const override { return m_state; }
    int32_t getTypeId() const override { return m_typeId; }
    int32_t getKind() const override;
    int32_t getInfoKind(bool second) const override;
    const FMGimmickProperty* getData() const override { return m_data; }
    FMIGimmickObject* getObject() const override { return m_object; }
    int32_t getIndex() const override { return m_index; }
    bool isDisappearing() const override { return m_isDisappearing; }
    bool hasDisappeared() const override;
    const int32_t* getParameters() const override;
    Vector3 getPosition() const override { return m_position; }
    float getRotationY() const override { return m_rotationY; }
    FMGimmickItemList* getItemList() override { return &m_itemList; }
    float getDistance(const Vector3& p) const override;
    float getDistanceXZ(const Vector3& p) const override;
    float getDistanceSq(const Vector3& p) const override;
    float getDistanceSqXZ(const Vector3& p) const override;
    Vector3 getSize() const override { return m_size; }
    const ambrix::OrientedBox* getBounds() const override { return m_bounds.get(); }
    int32_t getEnumTag() const override;
    void setAvailable(bool available) override { m_isAvailable = available; }
    void setEnabled(bool enabled) override { m_isEnabled = enabled; }
    void setRespawnDay(int32_t day) override { m_respawnDay = day; }
    void setInRange(bool inRange) override { m_isInRange = inRange; }
    void setState(int32_t state) override { m_state = state; }
    void setActiveQuiet(bool active) override;
    void setPosition(const Vector3& p, bool flag) override;
    void setRotationY(float radians) override;
    void setSize(const Vector3& size) override;
    bool isInAccessRange(const Vector3& pos, float radius, bool flag) const override;
    bool requestContentsRefresh(int32_t) override { return true; }
    void beginDisappear(int32_t mode) override;
    bool checkBehaviors(int32_t frontStateId) override;

    // ---- added by the base ----
    // The camera-distance step: eye is the camera, farLimitSq the squared display range (negative:
    // no far limit).
    virtual void updateMovingEntry(float dt, const Vector3& eye, float farLimitSq);
    virtual void onObjectCreated(bool) {}
    virtual bool reservedQuery() const { return false; }
    virtual bool isRespawnable() const { return false; }
    // Hands out the pending execution request and clears it (kind -1, behaviour 0).
    virtual void takeExecRequest(int32_t& kind, int32_t& behaviorIndex);
    virtual void reservedNotify(int32_t, int32_t) {}
    int32_t getActionTextId(int32_t) const override { return kDefaultActionTextId; }
    virtual void storeState(int32_t mapId);
    virtual bool isBehaviorEnabled(int32_t) const { return true; }
    virtual bool isEmpty() const { return false; }
    virtual void setItemCount(int32_t) {}
    int32_t getItemCount() const override { return -1; }
    virtual int32_t getMaxItemCount() const { return -1; }
    virtual int32_t reservedValue(int32_t) const { return 0; }
    virtual int32_t getSpareCount() const { return -1; }
    virtual void restoreState();
    virtual void createObject();

    // ---- non-virtual ----
    // The gimmick shows nothing until its object is made again; the gimmick itself stays.
    void deleteObject();
    // Takes the state, enabled and available flags and respawn day of the gimmick's save record on
    // map mapId, without touching its object; answers false (and changes nothing) when the record
    // is not saved or the map holds no save record of it.
    bool takeSavedState(int32_t mapId);
    void setExecRequest(int32_t kind, int32_t behaviorIndex) {
        m_execKind = kind;
        m_behaviorIndex = behaviorIndex;
    }
    void setUseItemId(int32_t itemId) override { m_useItemId = itemId; }
    int32_t getUseItemId() const { return m_useItemId; }
    // The footprint test of isInAccessRange: inside the rotated box, bounds included, height not
    // tested.
    bool isPointInBox(const Vector3& p) const;
    bool hasUsableBehavior() const;
    void applyRecordRotation();
    // The type's access mode is by button (the manager shows the info pane only for these).
    bool isManualAccess() const;
    void stopObjectEffect();
    // The type's row; null for a type id outside 0 .. 37.
    const FMGimmickTypeRecord* getTypeRecord() const;
    int32_t getAccessMode() const override;
    float getRadius() const { return m_radius; }
    int32_t getDisappearMode() const { return m_disappearMode; }
    void setDisappearMode(int32_t mode) { m_disappearMode = mode; }
    bool isPlaced() const { return m_isPlaced; }
    void setPlaced(bool placed) { m_isPlaced = placed; }
    const std::vector<FMIGimmickBehaviorComponent*>& getBehaviors() const { return m_behaviors; }

protected:
    // Deletes the current object and builds the one the record asks for; an effect object gets
    // the start value effectStart answers, asked only when an effect object is made.
    void createObjectWith(float (*effectStart)());
    // Whether the access mode lets the player in now: a button gimmick waits for the screen's fade
    // and a player who can act on the ground; automatic ones always allow it.
    bool accessModeAllows() const;
    void deleteBehaviors();

    FMGimmickProperty* m_data = nullptr;
    FMIGimmickObject* m_object = nullptr;
    std::unique_ptr<ambrix::OrientedBox> m_bounds;
    int32_t m_behaviorIndex = 0;
    int32_t m_state = 0;
    int32_t m_typeId = -1;
    int32_t m_execKind = -1;
    int32_t m_disappearMode = 0;
    FMGimmickItemList m_itemList;
    std::vector<FMIGimmickBehaviorComponent*> m_behaviors;
    int32_t m_useItemId = -1;
    Vector3 m_position{0.0f};
    Vector3 m_size{0.0f};
    int32_t m_index = 0;
    int32_t m_respawnDay = -1;
    // Degrees from construction until initialize converts it.
    float m_rotationY = 0.0f;
    float m_radius = 0.0f;
    bool m_isEnabled = true;
    bool m_isInRange = false;
    bool m_isAvailable = true;
    bool m_isDisappearing = false;
    bool m_isPlaced = false;
};
