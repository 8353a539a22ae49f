// The item information state.
#include "battle/flow/state/BtlStateSelectItem.h"

#include "battle/presentation/hud/BtlHud.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "ui/nodes/UIScreenPointer.h"
#include "ui/overlays/ItemInfo.h"

namespace {
constexpr int32_t kMenuPartUnderItems = 5;
}

BtlStateSelectItem::BtlStateSelectItem(GameModeBattle* battle) : BtlState(battle) {}

BtlStateSelectItem::~BtlStateSelectItem() = default;

void BtlStateSelectItem::enter() {
    GameModeBattle* battle = getBattle();
    // The command menu is only hidden, not closed; BtlStateSelectCommand::resume() shows it again.
    if (BtlHudMgr* hud = battle->getHudMgr())
        if (BtlHud* menu = hud->getPart(kMenuPartUnderItems))
            menu->hide(kMenuFadeSeconds);
    // Frees an earlier panel before the new one is built. The assignment below alone would
    // construct the new ItemInfo while the old one still existed.
    m_info.reset();
    BtlCharaMgr* charas = battle->getCharaMgr();
    m_chara = charas != nullptr ? charas->getActor() : nullptr;
    m_info = std::make_unique<ItemInfo>(-1, true, kLayoutPath);
}

void BtlStateSelectItem::exit() { m_info.reset(); }

bool BtlStateSelectItem::render() {
    // A time step of zero refreshes the pointer without advancing its time from the render pass.
    UIScreenPointer::update(0.0f);
    if (m_info != nullptr)
        m_info->render();
    return true;
}
