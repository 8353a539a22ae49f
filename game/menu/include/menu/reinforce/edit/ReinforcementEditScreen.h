// The reinforcement edit screen: one UI scene with three windows (an idle view, the board view of a
// support member's fragment panels, and the fragment selection) and a stack of window controllers
// that take turns driving them. Only the top controller runs; it may push another one above it,
// and a controller that reports finished leaves the stack (at most one per frame). The screen is
// finished once its stack is empty.
//
// The owner keeps one pointer and drives it through create, initialize, update, render,
// isFinished and destroy. Everything visible is drawn by the scene: the screen never calls the
// windows' own update and render.
//
// What the screen keeps is the reinforcement menu's holder: its flag is the finished mark, its list
// the controller stack (last entry on top), its scene the screen's scene and its three parts the
// idle, edit and selection windows. Destroying the screen destroys the windows, the scene and the
// controllers still on the stack, in that order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "camera/ReinforceMenuHolder.h"

class UIDataBase;
class RFIdleWindow;
class RFMainEquipWindow;
class RFSelectFragmentWindow;

// The base of the screen's controllers (entries of the holder's list).
class RFWindowCtrlBase : public ReinforceMenuHolder::Part {
public:
    RFWindowCtrlBase() = default;
    ~RFWindowCtrlBase() override = default;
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

    ReinforcementEditScreen() = default;
    ReinforcementEditScreen(const ReinforcementEditScreen&) = delete;
    ReinforcementEditScreen& operator=(const ReinforcementEditScreen&) = delete;

    // Loads the scene, builds and initialises the three windows on its nodes, runs the board
    // data's load hook and pushes the panel selection.
    void initialize();
    // Runs the top controller, lets it leave when it has finished, marks the screen finished when
    // no controller is left, and advances the scene.
    void update(float dt);
    void render();
    bool isFinished() const { return m_holder.getFlag(); }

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

    UIDataBase* getScene() const { return m_holder.getScene(); }
    RFMainEquipWindow* getEditWindow() const;
    RFSelectFragmentWindow* getSelectWindow() const;
    size_t getControllerCount() const { return m_holder.getList().size(); }
    // Null with an empty stack.
    RFWindowCtrlBase* getTopController() const;
    const ReinforceMenuHolder& getHolder() const { return m_holder; }

private:
    // The holder's places of the three windows.
    enum WindowPart : int32_t { kIdlePart = 0, kEditPart = 1, kSelectPart = 2 };

    // Initialises the controller and puts it on top; nothing for null.
    void push(RFWindowCtrlBase* controller);

    ReinforceMenuHolder m_holder;
};
