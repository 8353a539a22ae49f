// The cut-in part of the battle HUD (part 11): a list of timed battle effects, each started once
// when the battle's time reaches its start.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/presentation/hud/BtlHud.h"
#include "vxgl/math/Vector.h"

class BattleView;

struct BtlHudCutinEntry {
    float startTime = 0.0f;
    int32_t effectId = -1;
    float effectParam = 0.0f;
    char name[16] = {};
    Vector4 effectVector{0.0f, 0.0f, 0.0f, 0.0f};
    char effectTag[16] = {};
    // The started effect's handle; negative until started.
    int32_t handle = -1;

    // Starts the effect once time has reached startTime; true when it started now.
    bool trigger(BattleView* battle, float time);
};

class BtlHudCutin final : public BtlHud {
public:
    explicit BtlHudCutin(BattleView* battle) : BtlHud(0), m_battle(battle) {}

    void close(BtlHudMgr*) override {
        m_entries.clear();
        setRequested(false);
    }
    std::vector<BtlHudCutinEntry>& getEntries() { return m_entries; }

private:
    BattleView* m_battle;
    std::vector<BtlHudCutinEntry> m_entries;
};
