// The steps of the fragment reinforcement screen as a stack of states over the screen's windows.
// The state on top reads the input; only it is animated, updated and drawn. A push builds and
// enters a state (one whose enter answers negative is dropped), a pop leaves and deletes the top
// and resumes the one below; both ask the game-mode manager for another update pass in the same
// frame. A state asks for the confirmation (confirmRequested) or for its own removal
// (endRequested); the manager acts on both at the end of its update. The pop that empties the
// stack ends the mode, which removes itself at its next update.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "core/smallmode/ReinforceFragmentScreens.h"

class GameModeReinforceFragment;
class ReinforceFragmentStateManager;
class ReinforceFragmentWinSet;

class ReinforceFragmentStateBase {
public:
    explicit ReinforceFragmentStateBase(GameModeReinforceFragment& owner) : m_owner(owner) {}
    virtual ~ReinforceFragmentStateBase() = default;
    ReinforceFragmentStateBase(const ReinforceFragmentStateBase&) = delete;
    ReinforceFragmentStateBase& operator=(const ReinforceFragmentStateBase&) = delete;

    // 0 or more keeps the state on the stack.
    virtual int32_t enter() { return 0; }
    virtual int32_t exit() { return 0; }
    // The state above left.
    virtual int32_t resume() { return 0; }
    virtual bool animate(float) { return true; }
    virtual bool update(float) { return true; }
    virtual bool draw() { return true; }
    virtual bool isBusy() const { return false; }
    // 0 the list, 1 the confirmation; -1 a state that cannot be removed on request.
    virtual int32_t getEndCode() const { return -1; }

    GameModeReinforceFragment& getOwner() const { return m_owner; }
    // The owner's state manager and window set; null when the mode runs other parts.
    ReinforceFragmentStateManager* getStateManager() const;
    ReinforceFragmentWinSet* getWindows() const;

    bool isConfirmRequested() const { return m_confirmRequested; }
    void resetConfirmRequest() { m_confirmRequested = false; }
    bool isEndRequested() const { return m_endRequested; }

protected:
    bool m_confirmRequested = false;
    bool m_endRequested = false;

private:
    GameModeReinforceFragment& m_owner;
};

class ReinforceFragmentStateManager final : public ReinforceFragmentStateStack {
public:
    static constexpr int32_t kStateList = 0;
    static constexpr int32_t kStateConfirm = 1;
    // The greeting played once per start.
    static constexpr int32_t kGreetingVoice = 10085;

    explicit ReinforceFragmentStateManager(GameModeReinforceFragment& owner) : ReinforceFragmentStateStack(owner) {}
    ~ReinforceFragmentStateManager() override;

    // The mode's start: not finished, the greeting, an empty stack.
    void initialize() override;
    // Builds and enters state 0 (the list) or 1 (the confirmation); other ids change nothing.
    void push(int32_t id) override;
    // Enters a built state, owned from now on (a state whose enter answers negative is deleted).
    void push(ReinforceFragmentStateBase* state);
    // Leaves and deletes the top. 1 on an empty stack and when the stack becomes empty (the mode's
    // end is requested then); otherwise the new top's resume().
    int32_t pop();
    // Deletes every state without leaving it.
    void clear();

    void animate(float dt) override;
    void update(float dt) override;
    void render() override;

    ReinforceFragmentStateBase* getTop() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    size_t getDepth() const { return m_stack.size(); }
    bool isFinished() const { return m_finished; }

private:
    void requestRepeat();

    std::deque<ReinforceFragmentStateBase*> m_stack;
    bool m_finished = false;
};

// Installs (true) or removes (false) the screen's states and windows as the parts of the
// fragment reinforcement mode.
void installReinforceFragmentScreens(bool install);
