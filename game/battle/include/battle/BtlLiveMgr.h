// The live commentary of the battle; started at battle set-up.
#pragma once

#include <cstdint>

class BtlHud;
class GameModeBattle;

class BtlLiveMgr {
public:
    explicit BtlLiveMgr(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlLiveMgr() = default;
    BtlLiveMgr(const BtlLiveMgr&) = delete;
    BtlLiveMgr& operator=(const BtlLiveMgr&) = delete;

    virtual void setupForBattle() {}
    // A moment the commentary may remark on (0 battle start, 1 a party command, 3 the turn wait,
    // 4 the periodic remark, 5 a full turn plan); the lines themselves are not chosen yet.
    virtual void trigger(int32_t timing) {
        m_lastTiming = timing;
        ++m_triggerCount;
    }
    // Before every action: the lines of the last one are forgotten.
    virtual void reset() {}
    // Takes the HUD's live part, through which the commentary shows.
    void bindHud(BtlHud* part) { m_hud = part; }
    BtlHud* getHud() const { return m_hud; }
    int32_t getLastTiming() const { return m_lastTiming; }
    int32_t getTriggerCount() const { return m_triggerCount; }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    BtlHud* m_hud = nullptr;
    int32_t m_lastTiming = -1;
    int32_t m_triggerCount = 0;
};
