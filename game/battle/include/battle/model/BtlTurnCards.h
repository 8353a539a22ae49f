// The cards of the turn-order bar as the timeline drives them: the timeline owns order, waits and
// card positions, and asks for a card per entry, moves, fades and marks it through this interface;
// the HUD's turn part implements it over the panes of the basic layout.
#pragma once

#include <cstdint>

class BtlChara;
namespace vxgl::scl {
class CPaneBase;
struct S_FLOAT_VECTOR4;
} // namespace vxgl::scl

class BtlTurnCards {
public:
    // Card kinds: 0 to 2 the party members in slots 0 to 2, 3 a monster, 4 a skill card.
    static constexpr int32_t kCardMonster = 3;
    static constexpr int32_t kCardSkill = 4;

    virtual ~BtlTurnCards() = default;

    virtual vxgl::scl::CPaneBase* createCard(vxgl::scl::CPaneBase* cardTemplate, int32_t n, int32_t kind) = 0;
    virtual vxgl::scl::CPaneBase* findFocusPane(int32_t n, int32_t kind) const = 0;
    virtual vxgl::scl::CPaneBase* findNumberPane(int32_t n, int32_t kind) const = 0;
    virtual vxgl::scl::CPaneBase* findEtherPane(int32_t n, int32_t kind) const = 0;
    virtual vxgl::scl::CPaneBase* findKoPane(int32_t n) const = 0;
    virtual void setEnemyIcon(int32_t n, const BtlChara* monster) = 0;
    virtual void setSkillIcon(int32_t n, const BtlChara* chara, int32_t skillIndex) = 0;
    virtual void setWaitNumber(vxgl::scl::CPaneBase* pane, int32_t n) = 0;
    virtual void startFocus() = 0;
    virtual void stopFocus() = 0;
    virtual void showArrowAt(vxgl::scl::CPaneBase* card) = 0;
    virtual void hideArrow() = 0;
    virtual void setNextMarker(vxgl::scl::CPaneBase* card, bool isParty) = 0;
    virtual void showTargetAt(vxgl::scl::CPaneBase* card) = 0;
    virtual void hideTarget() = 0;
    virtual void setPaneVisible(vxgl::scl::CPaneBase* pane, bool visible) = 0;
    virtual void setPaneVisibleSorted(vxgl::scl::CPaneBase* pane, bool visible) = 0;
    virtual void setPanePosition(int32_t n, const vxgl::scl::S_FLOAT_VECTOR4& position, vxgl::scl::CPaneBase* pane) = 0;
    virtual void setPaneAlpha(int32_t n, vxgl::scl::CPaneBase* pane, int32_t alpha) = 0;
    virtual void setPaneDepth(vxgl::scl::CPaneBase* card, vxgl::scl::CPaneBase* pane) = 0;
};
