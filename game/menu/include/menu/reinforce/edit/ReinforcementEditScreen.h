// The reinforcement edit screen: one UI scene with three windows (an idle view, the board view of a
// support member's fragment panels, and the fragment selection) and a stack of window controllers
// that take turns driving them. Only the top controller runs; it may push another one above it,
// and a controller that reports finished leaves the stack (at most one per frame). The screen is
// finished once its stack is empty.
//
// The owner keeps one pointer and drives it through create, initialize, update, render,
// isFinished and destroy. Everything visible is drawn by the scene: the screen never calls the
// windows' own update and render.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class UIDataBase;
class RFIdleWindow;
class RFMainEquipWindow;
class RFSelectFragmentWindow;

// The base of the screen's controllers.
class RFWindowCtrlBase {
public:
    RFWindowCtrlBase() = default;
    virtual ~RFWindowCtrlBase() = default;
    RFWindowCtrlBase(const RFWindowCtrlBase&) = delete;
    RFWindowCtrlBase& operator=(const RFWindowCtrlBase&) = delete;

    // Called once when the screen pushes the controller.
    virtual void initialize() {}
    // Called once when the controller leaves the stack, before it is destroyed.
    virtual void terminate() {}
    // Called each frame while the controller is the top of the stack.
    virtual void update(float) {}
    virtual void render() {}
    virtual bool isFinished() const { return m_finished != 0; }

protected:
    uint8_t m_finished = 0;
};

class ReinforcementEditScreen {
public:
    static constexpr const char* kScenePath = "Saves/ui/scl_reinforce/uil_scl_reinforce_main.xml";

    // Allocates a screen (the scene created, no windows yet) into screen; null when no memory is
    // left.
    static void create(ReinforcementEditScreen*& screen);
    // Destroys the screen when there is one and clears the pointer.
    static void destroy(ReinforcementEditScreen*& screen);

    ReinforcementEditScreen();
    // Destroys the windows, the scene and the controllers still on the stack, in that order.
    ~ReinforcementEditScreen();
    ReinforcementEditScreen(const ReinforcementEditScreen&) = delete;
    ReinforcementEditScreen& operator=(const ReinforcementEditScreen&) = delete;

    // Loads the scene, builds and initialises the three windows on its nodes, runs the board
    // data's load hook and pushes the panel selection.
    void initialize();
    // Runs the top controller, lets it leave when it has finished, marks the screen finished when
    // no controller is left, and advances the scene.
    void update(float dt);
    void render();
    bool isFinished() const { return m_finished != 0; }

    // ---- what the controllers call ----
    void pushMainSelect();
    void pushSelectFragment();
    // The board-editing controller (panel choice, then a cursor across the three panels). Nothing
    // in the screen's own flow pushes it: the owner does when it wants the board edited, once the
    // panel selection has given the edit window back.
    void pushMainEquip();
    // The window for controller, which then holds it; null for a null controller, a window that
    // was not built or one another controller holds.
    RFMainEquipWindow* attachEditWindow(RFWindowCtrlBase* controller);
    RFSelectFragmentWindow* attachSelectWindow(RFWindowCtrlBase* controller);

    UIDataBase* getScene() const { return m_scene; }
    RFIdleWindow* getIdleWindow() const { return m_idle; }
    RFMainEquipWindow* getEditWindow() const { return m_edit; }
    RFSelectFragmentWindow* getSelectWindow() const { return m_select; }
    size_t getControllerCount() const { return m_controllers.size(); }
    // Null with an empty stack.
    RFWindowCtrlBase* getTopController() const { return m_controllers.empty() ? nullptr : m_controllers.back(); }

private:
    // Initialises the controller and puts it on top; nothing for null.
    void push(RFWindowCtrlBase* controller);

    uint8_t m_finished = 0;
    std::vector<RFWindowCtrlBase*> m_controllers;
    UIDataBase* m_scene = nullptr;
    RFIdleWindow* m_idle = nullptr;
    RFMainEquipWindow* m_edit = nullptr;
    RFSelectFragmentWindow* m_select = nullptr;
};
