// The battle HUD manager as far as the battle's set-up and frame need it: it holds the 17 HUD parts
// by number, sets them up at battle start, reports ready once its layouts are in, updates the
// parts every frame (terminating a part that asks for it), draws, and releases the parts at the
// end. The parts and the layouts grow under it; a number whose part is not built holds none.
#pragma once

#include <cstdint>

class BtlHud;
class BtlHudChain;
class GameModeBattle;

class BtlHudMgr {
public:
    static constexpr int32_t kPartCount = 17;

    explicit BtlHudMgr(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlHudMgr();
    BtlHudMgr(const BtlHudMgr&) = delete;
    BtlHudMgr& operator=(const BtlHudMgr&) = delete;

    // True once the HUD layouts are loaded (there are none to wait for yet).
    virtual bool isReady() const { return true; }
    virtual void setupParts();
    virtual void releaseParts();
    virtual void update(float dt);
    virtual void draw() { ++m_drawCount; }

    // Part n, null outside 0 .. 16 or while the part is not built.
    BtlHud* getPart(int32_t n) const { return n >= 0 && n < kPartCount ? m_parts[n] : nullptr; }
    BtlHud* openPart(int32_t n);
    void closePart(int32_t n);

    bool arePartsSetUp() const { return m_partsSetUp; }
    // The chain counter part (null until the parts are set up).
    BtlHudChain* getChain() const;
    // Hides or shows the turn timeline and the party panels.
    void setBasicHidden(bool hidden);
    bool isBasicHidden() const { return m_basicHidden; }
    // The special skill of a boss phase was taken (the after-skill state shows it).
    virtual void onSpecialSkillTaken() { ++m_specialSkillNotices; }
    int32_t getSpecialSkillNotices() const { return m_specialSkillNotices; }
    int32_t getUpdateCount() const { return m_updateCount; }
    int32_t getDrawCount() const { return m_drawCount; }
    int32_t getReleaseCount() const { return m_releaseCount; }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    BtlHud* m_parts[kPartCount] = {};
    bool m_partsSetUp = false;
    bool m_basicHidden = false;
    int32_t m_updateCount = 0;
    int32_t m_drawCount = 0;
    int32_t m_releaseCount = 0;
    int32_t m_specialSkillNotices = 0;
};
