// The dropped items of a won battle.
#include "battle/flow/state/BtlStateResultDropItem.h"

#include "ambrix/input/Input.h"
#include "battle/model/BtlBoss.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/BtlTreasure.h"
#include "battle/presentation/hud/BtlHudResult.h"
#include "data/text/PadCaptions.h"

namespace {

constexpr int32_t kDropDirectionDecide = 4;
constexpr int32_t kDropNewlyPressed = 1;
// The decide button's captions: showing the items, then closing the panel.
constexpr int32_t kShowItemsCaption = 4718616;
constexpr int32_t kCloseCaption = 4718606;

} // namespace

void BtlStateResultDropItem::enter() {
    GameModeBattle* battle = getBattle();
    const BtlBoss* boss = battle->getBoss();
    if (battle->checkResult() != 0 || (boss != nullptr && boss->isBossBattle())) {
        setTransition(BTL_TRANSITION_RESET, kAfterBattleState);
        return;
    }
    BtlHudMgr* hud = battle->getHudMgr();
    m_panel = hud != nullptr ? dynamic_cast<BtlHudResult*>(hud->openPart(kResultPart)) : nullptr;
    m_step = 0;
    // The victory's event may still play: the panel takes no input until its end clears the
    // wait. Set with no event running, nothing would ever clear it.
    setWaitingEvent(battle->isEventEndPending());
}

bool BtlStateResultDropItem::update(float) {
    if (m_step == 0) {
        if (isWaitingEvent() || !checkPadDirection(kDropDirectionDecide, kDropNewlyPressed, kShowItemsCaption))
            return true;
        if (const BtlTreasure* treasure = getBattle()->getTreasure()) {
            if (m_panel != nullptr) {
                // The panel waits on the list it is given now.
                m_panel->setPending(true);
                m_panel->showItems(treasure->getItems());
            }
            treasure->commit();
        }
        m_step = 1;
        // The same press must not close the panel too, should another update pass run in this
        // frame.
        ambrix::flushInput();
        return true;
    }
    if (checkPadDirection(kDropDirectionDecide, kDropNewlyPressed, kCloseCaption))
        setTransition(BTL_TRANSITION_RESET, kAfterBattleState);
    return true;
}
