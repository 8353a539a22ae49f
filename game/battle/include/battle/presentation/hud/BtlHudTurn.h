// The turn timeline display (part 0): the panes of the bar on which every fighter's card moves
// towards its next turn, in the basic layout. The battle's timeline owns order and positions; it
// creates a card per entry through this part, moves and colours the cards, and points the turn
// arrow, the next markers, the target marker and the focus highlights at cards. Whenever the part
// changes which panes show or where they sit in depth it asks the layout to sort its panes by
// depth until the next frame has been drawn (the HUD manager clears the request after drawing).
#pragma once

#include <cstdint>

#include "battle/model/BtlTurnCards.h"
#include "battle/presentation/hud/BtlHud.h"

class BtlChara;
class BattleView;
namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
struct S_FLOAT_VECTOR4;
} // namespace vxgl::scl

class BtlHudTurn final : public BtlHud, public BtlTurnCards {
public:
    explicit BtlHudTurn(BattleView* battle);

    // Puts the turn arrow, the target marker and the next markers on the cards they follow. The
    // part's update does it, and the HUD manager before its layouts' update: the cards move before
    // that (the timeline) and after the HUD's update (the turn wait's intro drops them below the
    // bar), and a marker placed after the layouts had computed their panes' places would be drawn
    // one frame behind its card.
    void followCards();
    bool update(float dt) override;
    void open(BtlHudMgr* hud) override;
    void close(BtlHudMgr* hud) override;
    void show(float) override;
    void hide(float) override;

    vxgl::scl::CPaneBase* createCard(vxgl::scl::CPaneBase* cardTemplate, int32_t n, int32_t kind) override;
    void attachToTimeline(vxgl::scl::CPaneBase* card);
    vxgl::scl::CPaneBase* findFocusPane(int32_t n, int32_t kind) const override;
    vxgl::scl::CPaneBase* findNumberPane(int32_t n, int32_t kind) const override;
    vxgl::scl::CPaneBase* findEtherPane(int32_t n, int32_t kind) const override;
    vxgl::scl::CPaneBase* findKoPane(int32_t n) const override;
    void setEnemyIcon(int32_t n, const BtlChara* monster) override;
    void setSkillIcon(int32_t n, const BtlChara* chara, int32_t skillIndex) override;
    void setWaitNumber(vxgl::scl::CPaneBase* pane, int32_t n) override;
    // -1 off, 0 play the in animations, 1 loop.
    void setFocusState(int32_t state);
    void startFocus() override { setFocusState(0); }
    void stopFocus() override { setFocusState(-1); }
    int32_t getFocusState() const { return m_focusState; }
    void showArrowAt(vxgl::scl::CPaneBase* card) override;
    void hideArrow() override;
    void setNextMarker(vxgl::scl::CPaneBase* card, bool isParty) override;
    void showTargetAt(vxgl::scl::CPaneBase* card) override;
    void hideTarget() override;
    void setPaneVisible(vxgl::scl::CPaneBase* pane, bool visible) override;
    void setPaneVisibleSorted(vxgl::scl::CPaneBase* pane, bool visible) override;
    void setPanePosition(int32_t n, const vxgl::scl::S_FLOAT_VECTOR4& position, vxgl::scl::CPaneBase* pane) override;
    void setPaneAlpha(int32_t n, vxgl::scl::CPaneBase* pane, int32_t alpha) override;
    void setPaneDepth(vxgl::scl::CPaneBase* card, vxgl::scl::CPaneBase* pane) override;
    void setHidden(bool hidden);
    bool isHidden() const { return m_isHidden; }
    void setLayoutDirty(bool dirty) { m_isLayoutDirty = dirty; }
    bool isLayoutDirty() const { return m_isLayoutDirty; }
    vxgl::scl::CPaneBase* getArrowPane() const { return m_arrowPane; }
    vxgl::scl::CPaneBase* getTargetPane() const { return m_targetPane; }
    vxgl::scl::CPaneBase* getPartyNextMarker() const { return m_partyNextMarker; }
    vxgl::scl::CPaneBase* getMonsterNextMarker() const { return m_monsterNextMarker; }
    vxgl::scl::CPaneBase* getTimelineRoot() const { return m_timelineRoot; }

private:
    void markLayoutDirty();
    void placeNextMarkers();

    BattleView* m_battle;
    ambrix::AXLayout* m_layout = nullptr;
    bool m_isHidden = false;
    bool m_isLayoutDirty = false;
    float m_arrowOffsetY = 0.0f;
    float m_targetOffsetY = 0.0f;
    int32_t m_focusState = -1;
    vxgl::scl::CPaneBase* m_timelineRoot = nullptr;
    vxgl::scl::CPaneBase* m_timeflagRoot = nullptr;
    vxgl::scl::CPaneBase* m_arrowPane = nullptr;
    vxgl::scl::CPaneBase* m_partyNextMarker = nullptr;
    vxgl::scl::CPaneBase* m_monsterNextMarker = nullptr;
    vxgl::scl::CPaneBase* m_etherTemplate = nullptr;
    vxgl::scl::CPaneBase* m_koTemplate = nullptr;
    vxgl::scl::CPaneBase* m_targetPane = nullptr;
    vxgl::scl::CPaneBase* m_arrowFollow = nullptr;
    vxgl::scl::CPaneBase* m_nextFollow = nullptr;
    vxgl::scl::CPaneBase* m_targetFollow = nullptr;
    vxgl::scl::CAnimatorBase* m_arrowLoop = nullptr;
    vxgl::scl::CAnimatorBase* m_nextPartyIn = nullptr;
    vxgl::scl::CAnimatorBase* m_nextMonsterIn = nullptr;
    vxgl::scl::CAnimatorBase* m_focusIn[2] = {};
    vxgl::scl::CAnimatorBase* m_focusLoop[2] = {};
    vxgl::scl::CAnimatorBase* m_etherLoop = nullptr;
};
