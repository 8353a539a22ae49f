// The reinforcement edit screen: its scene, windows and controller stack.
#include "menu/reinforce/edit/ReinforcementEditScreen.h"

#include "core/gamemode/GameObjectHeap.h"
#include "menu/reinforce/ReinforcementBoardData.h"
#include "menu/reinforce/edit/RFEditControllers.h"
#include "menu/reinforce/edit/RFEditWindows.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UINode.h"

void ReinforcementEditScreen::create(ReinforcementEditScreen*& screen) {
    screen = createGameObject<ReinforcementEditScreen>();
}

void ReinforcementEditScreen::destroy(ReinforcementEditScreen*& screen) {
    destroyGameObject(screen);
    screen = nullptr;
}

ReinforcementEditScreen::ReinforcementEditScreen() : m_scene(createGameObject<UIDataBase>()) {}

ReinforcementEditScreen::~ReinforcementEditScreen() {
    destroyGameObject(m_idle);
    destroyGameObject(m_edit);
    destroyGameObject(m_select);
    destroyGameObject(m_scene);
    for (RFWindowCtrlBase* controller : m_controllers)
        destroyGameObject(controller);
}

void ReinforcementEditScreen::initialize() {
    UINode* top = nullptr;
    if (m_scene != nullptr && m_scene->load(kScenePath))
        top = UINode::findNode(m_scene->getRoot(), "top");
    auto under = [top](const char* name) { return top != nullptr ? UINode::findNode(top, name) : nullptr; };
    m_idle = createGameObject<RFIdleWindow>(under("win_idle"));
    m_edit = createGameObject<RFMainEquipWindow>(under("win_edit"));
    m_select = createGameObject<RFSelectFragmentWindow>(under("win_select"));
    for (RFWindowBase* window : {static_cast<RFWindowBase*>(m_idle), static_cast<RFWindowBase*>(m_edit),
                                 static_cast<RFWindowBase*>(m_select)}) {
        if (window != nullptr)
            window->initialize();
    }
    if (ReinforcementBoardData* board = ReinforcementBoardData::getInstance())
        board->onLoaded();
    pushMainSelect();
}

void ReinforcementEditScreen::update(float dt) {
    if (!m_controllers.empty()) {
        // The top may push another controller while it runs; the one that leaves is whichever is
        // on top afterwards.
        RFWindowCtrlBase* top = m_controllers.back();
        top->update(dt);
    }
    if (!m_controllers.empty() && m_controllers.back()->isFinished()) {
        RFWindowCtrlBase* leaving = m_controllers.back();
        leaving->terminate();
        m_controllers.pop_back();
        destroyGameObject(leaving);
    }
    if (m_controllers.empty())
        m_finished = 1;
    if (m_scene != nullptr)
        m_scene->update(dt);
}

void ReinforcementEditScreen::render() {
    if (m_scene != nullptr)
        m_scene->render(false, false);
}

void ReinforcementEditScreen::push(RFWindowCtrlBase* controller) {
    if (controller == nullptr)
        return;
    controller->initialize();
    m_controllers.push_back(controller);
}

void ReinforcementEditScreen::pushMainSelect() { push(createGameObject<RFMainSelectCtrl>(this)); }

void ReinforcementEditScreen::pushSelectFragment() { push(createGameObject<RFSelectFragmentCtrl>(this)); }

void ReinforcementEditScreen::pushMainEquip() { push(createGameObject<RFMainEquipCtrl>(this)); }

namespace {

template <class Window>
Window* rfEditAttach(Window* window, RFWindowCtrlBase* controller) {
    if (window == nullptr || controller == nullptr || window->isAttached())
        return nullptr;
    window->attach(controller);
    return window;
}

} // namespace

RFMainEquipWindow* ReinforcementEditScreen::attachEditWindow(RFWindowCtrlBase* controller) {
    return rfEditAttach(m_edit, controller);
}

RFSelectFragmentWindow* ReinforcementEditScreen::attachSelectWindow(RFWindowCtrlBase* controller) {
    return rfEditAttach(m_select, controller);
}
