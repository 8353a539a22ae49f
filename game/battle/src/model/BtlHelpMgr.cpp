// The support-member help prompt.
#include "battle/model/BtlHelpMgr.h"

#include "ambrix/input/Input.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaActions.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/sound/SeRequest.h"

namespace {

// Buttons are read as newly pressed.
constexpr int kHelpNewlyPressed = 1;

} // namespace

// Holds one heap-made copy of a help request per support slot, lets the player pick one with a
// button and later turns the pick into an action of the request's owner. While the prompt is open,
// update reads the buttons and choose records the slot in m_selected, sends the choice to the
// battle and closes the prompt. startChosenHelp then fires that slot when the help mode matches.
// Only a run that succeeds frees the request and resets the selection.
BtlHelpMgr::~BtlHelpMgr() { clear(); }

void BtlHelpMgr::offerHelp(const BtlHelpRequest& request) {
    const int32_t slot = request.supportIndex;
    if (slot < 0 || slot >= kSlots)
        return;
    // The slot's earlier request is freed first, so a second offer for the same support replaces
    // the first.
    destroyGameObject(m_entries[slot]);
    m_entries[slot] = createGameObject<BtlHelpRequest>(request);
}

void BtlHelpMgr::clear() {
    for (BtlHelpRequest*& entry : m_entries) {
        destroyGameObject(entry);
        entry = nullptr;
    }
    m_promptOpen = false;
    m_selected = -1;
}

bool BtlHelpMgr::hasEntries() const {
    for (const BtlHelpRequest* entry : m_entries)
        if (entry != nullptr)
            return true;
    return false;
}


void BtlHelpMgr::update(float) {
    if (!m_promptOpen)
        return;
    bool pressed[kSlots];
    for (int32_t i = 0; i < kSlots; ++i)
        pressed[i] = m_entries[i] != nullptr && ambrix::isButtonInput(kSlotButtons[i], kHelpNewlyPressed);
    choose(pressed);
}

void BtlHelpMgr::choose(const bool pressed[kSlots]) {
    if (!m_promptOpen)
        return;
    // The loop does not stop at the first match, so with buttons 0 and 1 pressed together the
    // higher slot, 1, is chosen.
    m_selected = -1;
    for (int32_t i = 0; i < kSlots; ++i)
        if (m_entries[i] != nullptr && pressed[i])
            m_selected = i;
    if (m_selected == -1)
        return;
    if (m_context != nullptr)
        m_context->push(BattleEvent::helpChosen(m_selected));
    m_promptOpen = false;
    SoundUtil::playSe(kChosenSe);
}

bool BtlHelpMgr::startChosenHelp(int32_t helpMode) { return m_selected != -1 && fire(helpMode); }

bool BtlHelpMgr::fire(int32_t helpMode) {
    // Indexes with m_selected unchecked, so -1 must be ruled out before the call, as
    // startChosenHelp does.
    BtlHelpRequest* e = m_entries[m_selected];
    // A request for another help mode stays in its slot and stays selected, so a later call with
    // the matching mode can still fire it.
    if (e == nullptr || e->owner == nullptr || e->helpMode != helpMode)
        return false;
    // The action's id is its help mode, so the queue runs it at that moment.
    BtlCharaAction* action = e->owner->pushAction(e->actionKind, e->skillIndex, 0, nullptr, e->helpMode);
    if (action != nullptr) {
        action->setTargetId(e->helpedId);
        // A skill action remembers which support member helps with it.
        if (auto* skill = dynamic_cast<BtlCharaActionSkill*>(action))
            skill->setPartnerIndex(e->support != nullptr ? e->support->getSupportId() : -1);
    }
    if (!e->owner->runActionById(helpMode))
        return false;
    if (e->support != nullptr)
        e->support->resetCharge();
    BtlRunStats::countSupportHelp();
    destroyGameObject(m_entries[m_selected]);
    m_entries[m_selected] = nullptr;
    m_selected = -1;
    return true;
}
