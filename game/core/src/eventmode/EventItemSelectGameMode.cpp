// The item-select mode: its commands, the choice by decide or cancel and the chosen-item query.
#include "core/eventmode/EventItemSelectGameMode.h"

#include <algorithm>

#include "ambrix/input/Input.h"
#include "core/gamemode/GameModeType.h"
#include "ui/nodes/UIScreenPointer.h"
#include "ui/overlays/ItemInfo.h"

namespace {
// Lets an event show an item panel and wait for the player to take or refuse the item. The set
// commands fill and open the panel, animate() turns a button press into m_chosenItem and m_chosen,
// and updateCommand() holds the choose command until m_chosen is set. The query then hands out the
// item. Each mode enters itself in a static list in its constructor and leaves it in its
// destructor.
std::vector<EventItemSelectGameMode*>& itemSelectRegistry() {
    static std::vector<EventItemSelectGameMode*> modes;
    return modes;
}
} // namespace

EventItemSelectGameMode::EventItemSelectGameMode(GameModeManager* manager)
    : EventExecGameModeBase(manager, GAME_MODE_TYPE_EVENT_ITEM_SELECT) {
    itemSelectRegistry().push_back(this);
    m_itemInfo = std::make_unique<ItemInfo>(-1, false, kPanelPath);
}

EventItemSelectGameMode::~EventItemSelectGameMode() {
    m_itemInfo.reset();
    std::vector<EventItemSelectGameMode*>& modes = itemSelectRegistry();
    if (auto it = std::find(modes.begin(), modes.end(), this); it != modes.end())
        modes.erase(it);
}

const std::vector<EventItemSelectGameMode*>& EventItemSelectGameMode::getRegistry() { return itemSelectRegistry(); }

bool EventItemSelectGameMode::animate(float) {
    // The open panel takes the player's decision; a decision already made stands until it opens
    // again.
    if (m_open && !m_chosen) {
        // Tested first, so circle wins when both buttons come in the same frame.
        if (ambrix::isButtonInput(ambrix::INPUT_CIRCLE, 1)) {
            m_chosenItem = m_itemInfo->getItemId();
            m_chosen = true;
        } else if (ambrix::isButtonInput(ambrix::INPUT_CROSS, 1)) {
            // -1 is what the query reports for a cancel.
            m_chosenItem = -1;
            m_chosen = true;
        }
    }
    return true;
}

bool EventItemSelectGameMode::update(float dt) {
    if (m_itemInfo != nullptr)
        m_itemInfo->update(dt);
    return true;
}

bool EventItemSelectGameMode::render() {
    if (m_open)
        m_itemInfo->render();
    UIScreenPointer::update(0.0f);
    return true;
}

bool EventItemSelectGameMode::isMyCommand(const EventCmdArgList& cmd) {
    // A range test: the codes of this mode's commands must stay between these two.
    return cmd.getCode() >= kSetItem && cmd.getCode() <= kNothing;
}

bool EventItemSelectGameMode::execCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kSetItem:
        m_itemInfo->setItem(cmd.getIntOr(1, -1));
        break;
    case kSetOpen:
        m_open = cmd.getIntOr(1, 0) != 0;
        m_itemInfo->setActive(m_open);
        // Only opening clears the decision. Closing keeps it, so the query can still be answered
        // after the panel has gone.
        if (m_open)
            m_chosen = false;
        break;
    default:
        break;
    }
    return true;
}

bool EventItemSelectGameMode::updateCommand(float, const EventCmdArgList& cmd) {
    // With the panel closed the command ends at once, since animate() takes no decision then and
    // the event would wait for good.
    if (cmd.getCode() == kChoose && m_open)
        return m_chosen;
    return true;
}

bool EventItemSelectGameMode::execQuery(const EventCmdArgList& cmd, EventQueryResult& result) {
    if (cmd.getCode() != kChosenQuery)
        return false;
    result.words[1] = m_chosenItem;
    return true;
}
