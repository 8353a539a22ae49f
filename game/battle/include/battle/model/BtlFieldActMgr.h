// Field actions in battle: battlefield-wide effects that play an optional macro and deal one hit
// whose effects put statuses on everybody. The manager keeps the action active in each of two
// slots (one for actions requested from the party side, one for the rest), records every status
// an action adds, and removes those statuses from everybody when another action takes the slot.
// It also counts healing while a slot's action has added the draining status.
#pragma once

#include <cstdint>
#include <functional>

#include "battle/model/chara/BtlDamageRequests.h"
#include "battle/model/chara/BtlFieldActNotices.h"
#include <vector>

#include "battle/model/chara/BtlHitRecord.h"

class BattleContext;

struct BtlFieldActRecord {
    int32_t zero = 0;
    int32_t actionId = -1;
    // Status kinds added while the action ran, each once.
    std::vector<int32_t> statuses;
};

class BtlFieldActMgr {
public:
    static constexpr int32_t kDrainStatus = 115;
    static constexpr int32_t kDrainRestartStatus = 245;

    // The damage rules execute and set up the action's hit.
    BtlFieldActMgr(BattleContext* context, const BtlDamageRequests& damage);
    virtual ~BtlFieldActMgr();
    BtlFieldActMgr(const BtlFieldActMgr&) = delete;
    BtlFieldActMgr& operator=(const BtlFieldActMgr&) = delete;

    // A skill effect asks for an action; it starts when the requesting character's hits end.
    // side 1: requested by a party character.
    void request(int32_t side, int32_t actionId) {
        m_pendingSide = side;
        m_pendingId = actionId;
    }
    bool hasPending() const { return m_pendingId != -1; }
    // The notices through which the characters tell this manager what happens (empty for none).
    static BtlFieldActNotices noticesTo(BtlFieldActMgr* fieldActs);
    int32_t getPendingId() const { return m_pendingId; }
    int32_t getPendingSide() const { return m_pendingSide; }
    void applyPending();
    // Replaces the slot's action (its statuses leave everybody) and prepares the new one's hit.
    void startFieldAction(int32_t side, int32_t actionId);
    // Deals the action's hit.
    void run();
    virtual bool isRunning() const { return m_running; }
    void setRunning(bool flag) { m_running = flag; }
    void recordStatus(int32_t kind);
    int32_t getHealCounter() const { return m_healCounter; }
    void resetHealCounter() { m_healCounter = 0; }
    int32_t addHealAmount(int32_t amount);
    bool hasDrainStatus() const;
    // The chain encounter's hook: nothing to do.
    void onChainEncount() {}

    const BtlFieldActRecord* getSlot(int32_t side) const { return side != 0 ? m_partySlot : m_otherSlot; }
    const BtlFieldActRecord* getCurrent() const { return m_current; }
    BtlHitRecord& getHit() { return m_hit; }
    // While set, a field action's hits do not show its name on the message line.
    bool isNameSuppressed() const { return m_nameSuppressed; }
    void setNameSuppressed(bool value) { m_nameSuppressed = value; }

private:
    void removeStatuses(const std::vector<int32_t>& statuses);

    BattleContext* m_context;
    std::function<void(BtlHitRecord&)> m_setUpHit;
    BtlFieldActRecord* m_partySlot = nullptr;
    BtlFieldActRecord* m_otherSlot = nullptr;
    BtlFieldActRecord* m_current = nullptr;
    bool m_running = false;
    bool m_nameSuppressed = false;
    BtlHitRecord m_hit;
    int32_t m_pendingId = -1;
    int32_t m_pendingSide = 0;
    int32_t m_healCounter = 0;
};
