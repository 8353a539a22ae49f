// The fragment reinforcement screen's parts as its game mode drives them: the state stack (the
// screen's steps; it marks the mode done when the player leaves) and the window manager (the
// screen's windows, built with the request's argument). The equipment menus derive the real ones
// and install their factories; without them the mode runs empty parts that never finish. The
// screen's cursor is an RFSTPadConStrID (it decides without a sound: the screen plays its own).
#pragma once

#include <cstdint>

#include "camera/RFSTPadConStrID.h"

class GameModeReinforceFragment;

class ReinforceFragmentStateStack {
public:
    explicit ReinforceFragmentStateStack(GameModeReinforceFragment& mode) : m_mode(mode) {}
    virtual ~ReinforceFragmentStateStack() = default;
    ReinforceFragmentStateStack(const ReinforceFragmentStateStack&) = delete;
    ReinforceFragmentStateStack& operator=(const ReinforceFragmentStateStack&) = delete;

    // Clears the stack and greets the player.
    virtual void initialize() {}
    // 0 the fragment list, 1 the confirmation.
    virtual void push(int32_t state) {}
    virtual void animate(float dt) {}
    virtual void update(float dt) {}
    virtual void render() {}

protected:
    GameModeReinforceFragment& getMode() { return m_mode; }

private:
    GameModeReinforceFragment& m_mode;
};

class ReinforceFragmentWinManager {
public:
    explicit ReinforceFragmentWinManager(int64_t arg) : m_arg(arg) {}
    virtual ~ReinforceFragmentWinManager() = default;
    ReinforceFragmentWinManager(const ReinforceFragmentWinManager&) = delete;
    ReinforceFragmentWinManager& operator=(const ReinforceFragmentWinManager&) = delete;

    virtual void start() {}
    virtual void finish() {}
    virtual void update(float dt) {}
    // False stops the state stack's drawing for the frame.
    virtual bool render() { return true; }
    int64_t getArg() const { return m_arg; }

private:
    int64_t m_arg;
};

struct ReinforceFragmentFactory {
    ReinforceFragmentStateStack* (*createStates)(GameModeReinforceFragment& mode) = nullptr;
    ReinforceFragmentWinManager* (*createWindows)(int64_t arg) = nullptr;
};
// Installs the factories (null members: the empty parts).
void setReinforceFragmentFactory(const ReinforceFragmentFactory& factory);
