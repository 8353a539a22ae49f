// The overdrive level choice.
#include "battle/flow/state/BtlStateSelectOverDrive.h"

#include "ambrix/input/Input.h"
#include "battle/presentation/camera/BtlCameraMgr.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/hud/BtlHudBgEff.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/presentation/hud/BtlHudSkill.h"
#include "data/sound/SeRequest.h"

namespace {

constexpr int32_t kOverDriveDirectionDecide = 4;
constexpr int32_t kOverDriveDirectionCancel = 5;
constexpr int32_t kOverDriveNewlyPressed = 1;
constexpr int32_t kCommandPart = 5;

BtlHudSkill* levelPanel(const GameModeBattle* battle) {
    const BtlHudMgr* hud = battle->getHudMgr();
    return hud != nullptr ? hud->getPartAs<BtlHudSkill>(BTL_HUD_SKILL) : nullptr;
}

} // namespace

// m_level counts from zero, while the panel, the payment and the granted actions use m_level + 1.
// Without an ether manager there are no levels: the arrows do nothing and a decision is refused.
void BtlStateSelectOverDrive::enter() {
    m_level = 0;
    const BtlEtherMgr* ether = getBattle()->getEtherMgr();
    m_levelCount = ether != nullptr ? ether->getOverDriveLevels() : 0;
    m_decided = false;
    // The skill panel opens without list or caption, showing the first level, over the
    // background effect's second level.
    if (BtlHudMgr* hud = getBattle()->getHudMgr()) {
        // The cast is unchecked, so it holds only while BTL_HUD_SKILL names a BtlHudSkill part;
        // the test catches just a null part.
        if (auto* panel = static_cast<BtlHudSkill*>(hud->openPart(BTL_HUD_SKILL))) {
            panel->setListVisible(false);
            panel->setDetailVisible(false);
            panel->showOverdriveNumber(1);
        }
        if (BtlHudBgEff* background = hud->getPartAs<BtlHudBgEff>(BTL_HUD_BG_EFF))
            background->playTransition(1, false);
    }
}

// Reads all the input of this state until a level is bought. From then on m_decided turns it off,
// and update() finishes the state once the macro's event is over.
bool BtlStateSelectOverDrive::animate(float) {
    if (m_decided)
        return true;
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    if (ambrix::isDirectionInput(kOverDriveDirectionDecide, kOverDriveNewlyPressed)) {
        BtlEtherMgr* ether = battle->getEtherMgr();
        // The payment comes before any other change. If it fails, nothing has to be undone and the
        // player can pick another level or go back.
        if (ether == nullptr || !ether->payOverDrive(m_level + 1, actor)) {
            SoundUtil::playSe(kRefusedSe);
            return true;
        }
        // Level index 1 adds 2 actions; together with the one granted by the command menu that
        // makes 3.
        if (BtlPartyList* plan = battle->getPartyList())
            plan->addActions(m_level + 1);
        BtlRunStats::countOverdrive(m_level + 1);
        // The index is held within 0 to 2, so any higher level uses the last of these sounds.
        SoundUtil::playSe(kLevelSe[m_level < 0 ? 0 : m_level > 2 ? 2 : m_level]);
        if (auto* commands = dynamic_cast<BtlHudCommand*>(battle->getHudMgr() != nullptr
                                                              ? battle->getHudMgr()->getPart(kCommandPart)
                                                              : nullptr)) {
            // The command menu is rebuilt here, after the payment and the grant, because its state
            // only shows it again on resume.
            commands->setupForChara(actor);
            commands->selectFirstOffered();
        }
        m_decided = true;
        if (BtlCameraMgr* camera = battle->getCameraMgr()) {
            camera->reset();
            camera->resetCommandQueue();
        }
        btlskill::playMacro(contextOf(battle), battle->getBattleVar(41) != 0 ? kOverDriveMacro2 : kOverDriveMacro, nullptr, true,
                            false);
        // Holds update() back, so the panel closes and the state pops only after the wait for the
        // macro has ended.
        setWaitingEvent(true);
        if (BtlHudSkill* panel = levelPanel(battle))
            panel->playOverdriveEnter();
        ambrix::flushInput();
        return true;
    }
    if (ambrix::isDirectionInput(kOverDriveDirectionCancel, kOverDriveNewlyPressed)) {
        // Nothing has been paid at this point, so leaving needs no refund.
        if (BtlHudSkill* panel = levelPanel(battle))
            panel->cancelMenu();
        ambrix::flushInput();
        SoundUtil::playSe(kCancelSe);
        setTransition(BTL_TRANSITION_POP, -1);
        return true;
    }
    // Zero levels must stop here, since m_levelCount is the divisor of the wrap below.
    if (m_levelCount <= 0)
        return true;
    const int32_t old = m_level;
    int32_t step = 0;
    BtlHudSkill* panel = levelPanel(battle);
    if (ambrix::isButtonInput(kButtonUp, kOverDriveNewlyPressed)) {
        if (panel != nullptr)
            panel->playArrowUp();
        step = 1;
    }
    // Down wins when both are pressed: one level down.
    if (ambrix::isButtonInput(kButtonDown, kOverDriveNewlyPressed)) {
        if (panel != nullptr)
            panel->playArrowDown();
        // Going down is written as a step of count - 1, which keeps the sum from turning negative:
        // with 3 levels, level 0 gives (0 + 2) % 3 = 2, the top one. With a single level the step
        // is 0 and nothing changes.
        step = m_levelCount - 1;
    }
    if (step != 0)
        m_level = (m_level + step) % m_levelCount;
    // With one level, up wraps back to the same index, so the arrow plays but the number and the
    // sound do not.
    if (m_level != old) {
        if (panel != nullptr)
            panel->showOverdriveNumber(m_level + 1);
        SoundUtil::playSe(kCursorSe);
    }
    return true;
}

// Does nothing until a level has been bought and the macro's wait is over. It then turns the
// camera back to the actor and returns to the command menu; the cancel path pops from animate()
// instead.
bool BtlStateSelectOverDrive::update(float) {
    if (!m_decided || isWaitingEvent())
        return true;
    GameModeBattle* battle = getBattle();
    if (BtlCameraMgr* camera = battle->getCameraMgr())
        camera->watchChara(battle->getCharaMgr() != nullptr ? battle->getCharaMgr()->getActor() : nullptr);
    // The bought level's panel closes with the state; the command menu shows the new count.
    if (BtlHudMgr* hud = battle->getHudMgr())
        hud->closePart(BTL_HUD_SKILL);
    setTransition(BTL_TRANSITION_POP, -1);
    return true;
}
