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
    bool hasEntries() const { return !m_offers.empty(); }
    void clear() { m_offers.clear(); }
    // Starts the help the player chose for the timing (1 before the action, 3 after it); false
    // while no help was chosen, which is always so until the prompt offers a choice.
    virtual bool startChosenHelp(int32_t) { return false; }
    void setPromptOpen(bool open) { m_promptOpen = open; }
    bool isPromptOpen() const { return m_promptOpen; }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    std::vector<BtlHelpRequest> m_offers;
    bool m_promptOpen = false;
};
