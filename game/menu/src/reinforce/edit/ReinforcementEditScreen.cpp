// The reinforcement edit screen: its scene, windows and controller stack.
#include "menu/reinforce/edit/ReinforcementEditScreen.h"

#include "core/gamemode/GameObjectHeap.h"
#include "menu/reinforce/ReinforcementBoardData.h"
#include "menu/reinforce/edit/RFEditControllers.h"
#include "menu/reinforce/edit/RFEditWindows.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UINode.h"

// Builds the edit screen from one scene file and runs it through a stack of controllers.
// initialize() hands the scene's window nodes to three window objects kept as parts of the holder,
// then pushes the first controller. Each frame only the top controller is updated, a finished one
// is removed, and the holder's flag is raised once the stack is empty. Controllers reach the edit
// and select windows through the attach methods, which refuse a window that is already attached.
void ReinforcementEditScreen::create(ReinforcementEditScreen*& screen) {
    screen = createGameObject<ReinforcementEditScreen>();
}

void ReinforcementEditScreen::destroy(ReinforcementEditScreen*& screen) {
    destroyGameObject(screen);
    screen = nullptr;
}

RFMainEquipWindow* ReinforcementEditScreen::getEditWindow() const {
    // The cast is unchecked: it relies on initialize() putting this window type, and no other, in
    // that slot.
    return static_cast<RFMainEquipWindow*>(m_holder.getPart(kEditPart));
}

RFSelectFragmentWindow* ReinforcementEditScreen::getSelectWindow() const {
    return static_cast<RFSelectFragmentWindow*>(m_holder.getPart(kSelectPart));
}

RFWindowCtrlBase* ReinforcementEditScreen::getTopController() const {
    const std::vector<ReinforceMenuHolder::Part*>& stack = m_holder.getList();
    return stack.empty() ? nullptr : static_cast<RFWindowCtrlBase*>(stack.back());
}

void ReinforcementEditScreen::initialize() {
    UINode* top = nullptr;
    UIDataBase* scene = m_holder.getScene();
    if (scene != nullptr && scene->load(kScenePath))
        top = UINode::findNode(scene->getRoot(), "top");
    // If the scene does not load, the windows are still created, on null nodes, which they
    // tolerate.
    auto under = [top](const char* name) { return top != nullptr ? UINode::findNode(top, name) : nullptr; };
    m_holder.setPart(kIdlePart, createGameObject<RFIdleWindow>(under("win_idle")));
    m_holder.setPart(kEditPart, createGameObject<RFMainEquipWindow>(under("win_edit")));
    m_holder.setPart(kSelectPart, createGameObject<RFSelectFragmentWindow>(under("win_select")));
    for (int32_t part = 0; part < ReinforceMenuHolder::kPartCount; ++part) {
        if (auto* window = static_cast<RFWindowBase*>(m_holder.getPart(part)))
            window->initialize();
    }
    if (ReinforcementBoardData* board = ReinforcementBoardData::getInstance())
        board->onLoaded();
    // This comes last because push() runs the controller's initialize() at once, when the windows
    // must already be in place and set up.
    pushMainSelect();
}

void ReinforcementEditScreen::update(float dt) {
    // The top may push another controller while it runs; the one that leaves is whichever is on
    // top afterwards.
    if (RFWindowCtrlBase* top = getTopController())
        top->update(dt);
    // At most one controller leaves per frame. If A pushes B during its update, B is the one
    // tested here, and A stays below it, even if finished, until B has gone.
    if (RFWindowCtrlBase* leaving = getTopController(); leaving != nullptr && leaving->isFinished()) {
        leaving->terminate();
        m_holder.getList().pop_back();
        destroyGameObject(leaving);
    }
    if (m_holder.getList().empty())
        m_holder.setFlag(true);
    // The scene advances after the controllers, so an animation they start moves in the same
    // frame.
    if (UIDataBase* scene = m_holder.getScene())
        scene->update(dt);
}

void ReinforcementEditScreen::render() {
    if (UIDataBase* scene = m_holder.getScene())
        scene->render(false, false);
}

void ReinforcementEditScreen::push(RFWindowCtrlBase* controller) {
    if (controller == nullptr)
        return;
    // The controller is not on the stack yet while it initializes: getTopController() still gives
    // the one before, and anything pushed from in there would end up below it.
    controller->initialize();
    m_holder.getList().push_back(controller);
}

void ReinforcementEditScreen::pushMainSelect() { push(createGameObject<RFMainSelectCtrl>(this)); }

void ReinforcementEditScreen::pushSelectFragment() { push(createGameObject<RFSelectFragmentCtrl>(this)); }

void ReinforcementEditScreen::pushMainEquip() { push(createGameObject<RFMainEquipCtrl>(this)); }

namespace {

template <class Window>
Window* rfEditAttach(Window* window, RFWindowCtrlBase* controller) {
    // Null covers all three refusals, so the caller cannot tell a missing window from one that
    // another controller holds.
    if (window == nullptr || controller == nullptr || window->isAttached())
        return nullptr;
    window->attach(controller);
    return window;
}

} // namespace

RFMainEquipWindow* ReinforcementEditScreen::attachEditWindow(RFWindowCtrlBase* controller) {
    return rfEditAttach(getEditWindow(), controller);
}

RFSelectFragmentWindow* ReinforcementEditScreen::attachSelectWindow(RFWindowCtrlBase* controller) {
    return rfEditAttach(getSelectWindow(), controller);
}
