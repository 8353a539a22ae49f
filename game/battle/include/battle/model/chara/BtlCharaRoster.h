// The battle's characters as their owner answers for them: lookups by battle and character id,
// group selections, the role slots of the running action, and the few creations and removals a
// character, an action, a command target or a skill effect asks for. The character manager
// implements it and the context hands it out, so those parts never reach the manager itself.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

class BtlChara;
class BtlHitRecord;

class BtlCharaRoster {
public:
    // ---- lookup ----
    virtual BtlChara* findByBattleId(int32_t battleId) const = 0;
    virtual BtlChara* findByCharaId(int32_t charaId) const = 0;
    // The character a special id (actor, target, partners, event slots) names, or null.
    virtual BtlChara* resolveSpecialId(int32_t id) const = 0;
    virtual const std::vector<BtlChara*>& getCharas() const = 0;
    // Appends the characters of a selection code that pass isInState(stateMask).
    virtual void collectCharas(std::vector<BtlChara*>& out, int32_t selection, int32_t stateMask) const = 0;
    virtual void countAlive(int32_t& outParty, int32_t& outMonsters) const = 0;

    // ---- role slots ----
    virtual BtlChara* getActor() const = 0;
    virtual void setActor(BtlChara* chara) = 0;
    virtual BtlChara* getTarget() const = 0;
    virtual void setTarget(BtlChara* chara) = 0;
    virtual void setChosenTarget(BtlChara* chara) = 0;
    // Slot 0 .. 59; other slots are ignored.
    virtual void registerEventChara(BtlChara* chara, int32_t slot) = 0;

    // ---- what the characters ask to be made or removed ----
    virtual int32_t createEffectChara(int32_t charaId, const Vector3& position) = 0;
    // The owner's hit record is set to one hit; the weapon takes a copy of it.
    virtual int32_t createRemoteWeapon(int32_t charaId, const Vector3& position, BtlHitRecord& ownerHit,
                                       int32_t value) = 0;
    virtual void queueRemoval(BtlChara* chara) = 0;
    // Every character's per-turn counters start afresh.
    virtual void clearTurnCounters() = 0;

protected:
    ~BtlCharaRoster() = default;
};
