// The support-member help prompt of the battle; stepped once per update pass.
#pragma once

#include <cstdint>
#include <vector>

class BtlChara;
class BtlSupportChara;
class GameModeBattle;

// A support member's help that a reaction offers: who helps whom with which skill.
struct BtlHelpRequest {
    BtlChara* owner = nullptr;
    BtlSupportChara* support = nullptr;
    int32_t selector = -1;
    int32_t actionKind = 0;
    int32_t skillIndex = -1;
    int32_t supportIndex = -1;
    int32_t helpMode = 0;
    int32_t helpedId = -1;
    BtlChara* matched = nullptr;
};

class BtlHelpMgr {
public:
    explicit BtlHelpMgr(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlHelpMgr() = default;
    BtlHelpMgr(const BtlHelpMgr&) = delete;
    BtlHelpMgr& operator=(const BtlHelpMgr&) = delete;

    virtual void update(float) {}
    // Takes a help offered by a reaction; the prompt chooses among the offers of a moment.
    virtual void offerHelp(const BtlHelpRequest& request) { m_offers.push_back(request); }
    const std::vector<BtlHelpRequest>& getOffers() const { return m_offers; }
    void clearOffers() { m_offers.clear(); }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    std::vector<BtlHelpRequest> m_offers;
};
