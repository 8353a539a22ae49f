// The live commentary of a boss battle. At six kinds of moments (timings) the battle offers the
// commentary a chance to speak: the entries of that timing whose condition holds and whose
// priority is the best present are chosen, their lines whose story window is open, whose speaker
// is in the battle and that were not said at the last seven chances become candidates, and one is
// drawn weighted by its entry's rate (a sum below 100 leaves a chance of silence). The line shows
// in the HUD's live part; no other line can start while it plays in.
//
// One manager per battle; while it lives it is the singleton instance.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "ambrix/core/AXSingleton.h"

class BtlHud;
class BtlHudLive;
class BattleView;
struct BtlLiveEntry;
struct BtlLiveLine;

enum BtlLiveTiming : int32_t {
    BTL_LIVE_TIMING_PHASE_START = 0,
    BTL_LIVE_TIMING_PC_TURN_BEGIN = 1,
    BTL_LIVE_TIMING_TURN = 2,
    BTL_LIVE_TIMING_TURN_END = 3,
    BTL_LIVE_TIMING_MOVE_TIMELINE = 4,
    BTL_LIVE_TIMING_LINK_ENABLE = 5,
};

class BtlLiveMgr : public ambrix::AXSingleton<BtlLiveMgr> {
public:
    static constexpr int32_t kHistoryDepth = 8;

    explicit BtlLiveMgr(BattleView* battle);
    ~BtlLiveMgr() override = default;

    // Commentary runs only in a boss battle.
    void setupForBattle();
    // Takes the HUD's live part (null or another part: no part).
    void bindHud(BtlHud* part);
    // Cuts a showing line short.
    void reset();
    bool isShowing() const;
    // One chance to speak; true when a line is shown.
    bool trigger(int32_t timing);

    bool checkCondition(const BtlLiveEntry& entry);
    // The position of the drawn candidate; -1 when none is drawn.
    static int32_t pickWeighted(const std::vector<const BtlLiveLine*>& candidates);

    void initHistory();
    bool isInHistory(int32_t messageNo) const;
    void rememberLine(int32_t messageNo);
    const std::deque<int32_t>& getHistory() const { return m_history; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // Lines shown in this battle.
    int32_t getLinesShown() const { return m_linesShown; }
    // Chances offered by the battle (whether or not they could speak) and the last timing offered.
    int32_t getTriggerCount() const { return m_triggerCount; }
    int32_t getLastTiming() const { return m_lastTiming; }
    BattleView* getBattle() const { return m_battle; }

private:
    // The tests' reader of the private state (tests/support/battle).
    friend struct BattleProbe;
    void ageHistory();

    BattleView* m_battle;
    BtlHudLive* m_hud = nullptr;
    std::deque<int32_t> m_history;
    bool m_enabled = false;
    int32_t m_linesShown = 0;
    int32_t m_triggerCount = 0;
    int32_t m_lastTiming = -1;
};
