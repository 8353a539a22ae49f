// The event information overlay.
#include "core/devtools/EventInformationMode.h"

#include <cstdio>

#include "ambrix/input/Input.h"
#include "core/event/Event.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "event/EventTables.h"
#include "ui/text/UIText.h"

EventInformationMode::EventInformationMode(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_EVENT_INFORMATION) {
    m_scene.reset(true);
    if (UINode* root = m_scene.getRoot())
        root->setName("root");
}

EventInformationMode::~EventInformationMode() {
    if (m_pLabel != nullptr)
        m_scene.deleteNode(m_pLabel);
    m_pLabel = nullptr;
}

bool EventInformationMode::animate(float) {
    // Only the drawing is switched. update() follows the events while hidden, so the label is
    // current when shown again.
    if (ambrix::isButtonInput(kButtonToggle, 1))
        m_visible = !m_visible;
    return true;
}

void EventInformationMode::rebuildLabel(int32_t eventIndex, int32_t conditionNo) {
    if (m_pLabel != nullptr)
        m_scene.deleteNode(m_pLabel);
    // Cleared at once, so that a failed creation below leaves no pointer to the deleted node.
    m_pLabel = nullptr;
    char condition[16];
    std::snprintf(condition, sizeof condition, "%d", int(conditionNo));
    const char* name = getEventIdName(eventIndex);
    m_text = std::string(name != nullptr ? name : "") + " CondNo:" + condition;
    UINode* node = m_scene.createNodeOfKind(UI_NODE_KIND_TEXT);
    UIText* label = node != nullptr ? node->asText() : nullptr;
    if (label == nullptr)
        return;
    label->setName("parent");
    label->attachTo(m_scene.getRoot(), true);
    label->setColour(0xFFF080FFu);  // red 255, green 240, blue 128, opaque
    label->setPosition(Vector3(20.0f, 50.0f, 0.0f));
    // m_text is a member, so the characters outlive this call.
    label->setString(m_text.c_str());
    m_pLabel = label;
}

bool EventInformationMode::update(float dt) {
    EventManager* events = getManager() != nullptr ? getManager()->getEventManager() : nullptr;
    const Event* running = events != nullptr ? events->getRunningEvent() : nullptr;
    // Without a running event the last label stays as it was, and so does m_shownEvent.
    if (running == nullptr)
        return true;
    const int32_t number = running->getEventIndex();
    // Rebuilds only when the number changes. An unnumbered event (-1) keeps the old label but is
    // still recorded below, so the sequence 5, -1, 5 rebuilds the label at the second 5.
    if (number != m_shownEvent && number != -1)
        rebuildLabel(number, running->getConditionNo());
    m_shownEvent = number;
    m_scene.update(dt);
    return true;
}

bool EventInformationMode::render() {
    if (m_visible)
        m_scene.render(0, 0);
    return true;
}
