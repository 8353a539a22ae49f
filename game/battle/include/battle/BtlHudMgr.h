// The battle HUD manager as far as the battle's set-up and frame need it: it sets its parts up at
// battle start, reports ready once its layouts are in, is updated and drawn every frame and
// releases its parts at the end. The HUD parts and layouts grow under it.
#pragma once

#include <cstdint>

class GameModeBattle;

class BtlHudMgr {
public:
    explicit BtlHudMgr(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlHudMgr() = default;
    BtlHudMgr(const BtlHudMgr&) = delete;
    BtlHudMgr& operator=(const BtlHudMgr&) = delete;

    // True once the HUD layouts are loaded (they have none to wait for yet).
    virtual bool isReady() const { return true; }
    virtual void setupParts() { m_partsSetUp = true; }
    virtual void releaseParts() {
        m_partsSetUp = false;
        ++m_releaseCount;
    }
    virtual void update(float) { ++m_updateCount; }
    virtual void draw() { ++m_drawCount; }

    bool arePartsSetUp() const { return m_partsSetUp; }
    int32_t getUpdateCount() const { return m_updateCount; }
    int32_t getDrawCount() const { return m_drawCount; }
    int32_t getReleaseCount() const { return m_releaseCount; }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    bool m_partsSetUp = false;
    int32_t m_updateCount = 0;
    int32_t m_drawCount = 0;
    int32_t m_releaseCount = 0;
};
