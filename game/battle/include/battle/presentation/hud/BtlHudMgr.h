// The battle head-up display: the twenty screen layouts of the battle, the five layout lists built
// from them and the seventeen HUD parts. The battle mode loads it at the battle's start, updates
// and draws it every frame and releases it at the end; the battle states open, close, show and
// hide parts by index through it and play the basic HUD's in and out animations.
//
// A layout whose description cannot be loaded stays not ready: the parts find none of its panes
// and the battle runs without drawing it.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/presentation/hud/BtlHudLayouts.h"
#include "vxgl/system/SpinLock.h"

namespace ambrix {
class AXLayout;
class AXLayoutList;
class AXLayoutSystem;
class AXResourceHandle;
} // namespace ambrix
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
class CPaneGroup;
} // namespace vxgl::scl

class BattleEvents;
class BtlHud;
class BtlHudChain;
class BtlHudDamage;
class BtlHudTargetBase;
class BattleView;

// Part indices.
enum BtlHudPart : int32_t {
    BTL_HUD_TURN = 0,
    BTL_HUD_PARAM_PARTY = 1,
    BTL_HUD_TARGET_MONSTER = 2,
    BTL_HUD_TARGET_PARTY = 3,
    BTL_HUD_SUPPORT_CHARA = 4,
    BTL_HUD_COMMAND = 5,
    BTL_HUD_RESULT = 6,
    BTL_HUD_DAMAGE = 7,
    BTL_HUD_SKILL = 8,
    BTL_HUD_MESSAGE = 9,
    BTL_HUD_CHAIN = 10,
    BTL_HUD_CUTIN = 11,
    BTL_HUD_LIVE = 12,
    BTL_HUD_INFO = 13,
    BTL_HUD_ETHER = 14,
    BTL_HUD_BG_EFF = 15,
    BTL_HUD_ACTIVE_COMMAND = 16,
};

class BtlHudMgr : public BtlHudLayouts {
public:
    static constexpr int32_t kPartCount = 17;
    static constexpr int32_t kLayoutCount = 20;
    static constexpr int32_t kListCount = 5;

    // The names the layouts load, by index.
    static const char* getLayoutName(int32_t index);
    static bool isBasicPart(int32_t index);

    explicit BtlHudMgr(BattleView* battle);
    virtual ~BtlHudMgr();
    BtlHudMgr(const BtlHudMgr&) = delete;
    BtlHudMgr& operator=(const BtlHudMgr&) = delete;

    // Creates and loads the layouts, the lists and the parts and hands parts to the damage
    // manager, the timeline and the live manager.
    void load();
    // Deletes the parts, lists and layouts with the global UI switch off meanwhile.
    void releaseAll();
    void clearRequests();
    void clearAllRequests();
    bool isLoaded() const { return m_isLoaded; }

    bool update(float dt);
    bool draw();

    // The part at index 0 to 16; null outside that range or while the part is not created.
    BtlHud* getPart(int32_t index) const {
        return index >= 0 && index < kPartCount ? m_parts[index] : nullptr;
    }
    // The part at index as its own class; null when it is missing or of another class.
    template <class Part>
    Part* getPartAs(int32_t index) const {
        return dynamic_cast<Part*>(getPart(index));
    }
    BtlHud* openPart(int32_t index);
    void closePart(int32_t index);
    BtlHudChain* getChain() const;
    // The damage-number part; null while it is not created.
    BtlHudDamage* getDamage() const;
    // Shows what the step's battle events report: numbers and reaction texts, chain hits, action
    // names, the basic layout hidden, the ether buttons and the charge gauge. Nothing while the HUD
    // is not loaded.
    void takeEvents(const BattleEvents& events);
    ambrix::AXLayout* getLayout(int32_t index) const override;
    ambrix::AXLayoutList* getLayoutList(int32_t index) const override;
    vxgl::scl::CAnimatorBase* createLayoutAnimator(int32_t index, const char* name);
    static void setPaneGroupVisible(vxgl::scl::CPaneGroup* group, bool visible);
    // Layouts that loaded (ready to draw).
    int32_t countLoadedLayouts() const;
    int32_t countParts() const;

    // ---- the basic HUD ----
    void showBasic(float dt);
    void hideBasic(float dt);
    void playBasicIn();
    void playBasicOut();
    void finishBasicIn();
    void finishBasicOut();
    bool isTimelineInPlaying() const;
    // The frame's show animations (the basic frame's and the turn bar's) still play.
    bool isFrameShowing() const;
    bool isBasicOutPlaying() const;
    bool isBasicOpen() const { return m_isBasicOpen; }
    void setBasicHidden(bool hidden);

    // ---- texture loads ----
    void addTextureLoad(const char* name);
    bool isTextureLoadDone() const;

    // The end of the battle (or of a boss phase): the damage numbers go, the action line hides and
    // the chain count closes with its count reset.
    void resetForEnd();

    // The target panel the target choice works with (party or monster), null before any choice and
    // once the parts are released.
    void setCurrentTargetPanel(BtlHudTargetBase* panel) { m_currentTargetPanel = panel; }
    BtlHudTargetBase* getCurrentTargetPanel() const { return m_currentTargetPanel; }

    // The special skill of a boss phase was taken (the after-skill state shows it).
    virtual void onSpecialSkillTaken() { ++m_specialSkillNotices; }
    int32_t getSpecialSkillNotices() const { return m_specialSkillNotices; }
    int32_t getUpdateCount() const { return m_updateCount; }
    int32_t getDrawCount() const { return m_drawCount; }
    int32_t getReleaseCount() const { return m_releaseCount; }
    BattleView* getBattle() const { return m_battle; }

private:
    void createBasicAnimators();
    void loadExternalTextures();
    void createParts();

    BattleView* m_battle;
    BtlHud* m_parts[kPartCount] = {};
    std::vector<ambrix::AXResourceHandle*> m_textureLoads;
    bool m_isLoaded = false;
    bool m_isBasicOpen = false;
    vxgl::scl::CAnimatorBase* m_basicIn = nullptr;
    vxgl::scl::CAnimatorBase* m_basicOut = nullptr;
    vxgl::scl::CAnimatorBase* m_timelineIn = nullptr;
    vxgl::scl::CAnimatorBase* m_timelineOut = nullptr;
    ambrix::AXLayoutSystem* m_layoutSystem;
    ambrix::AXLayout* m_layouts[kLayoutCount] = {};
    ambrix::AXLayoutList* m_lists[kListCount] = {};
    SpinLock m_lock{-1, 0};
    int32_t m_updateCount = 0;
    int32_t m_drawCount = 0;
    int32_t m_releaseCount = 0;
    int32_t m_specialSkillNotices = 0;
    BtlHudTargetBase* m_currentTargetPanel = nullptr;
};
