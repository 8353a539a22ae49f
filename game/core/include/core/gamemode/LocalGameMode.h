// Screens that run inside one game mode: a local game mode finishes itself, asks for a nested
// local mode above it, or hands over to a follower; the local manager keeps them on a stack,
// runs the top one and deletes finished ones. The manager is itself a local mode, so stacks nest.
// Local modes are made with createGameObject (the manager destroys them into the User heap).
#pragma once

#include <cstddef>
#include <deque>

class LocalGameModeBase {
public:
    explicit LocalGameModeBase(LocalGameModeBase* parent) : m_parent(parent) {}
    // Tells the parent (when there is one) that this local mode has ended.
    virtual ~LocalGameModeBase();
    LocalGameModeBase(const LocalGameModeBase&) = delete;
    LocalGameModeBase& operator=(const LocalGameModeBase&) = delete;

    virtual void init() {}
    virtual void term() {}
    virtual bool animate(float dt) { return true; }
    virtual bool update(float dt) { return true; }
    virtual bool draw() { return true; }
    // A local mode to run above this one (taken over by the manager); null when none.
    virtual LocalGameModeBase* getRequestedMode() { return nullptr; }
    // The follower that replaces this local mode; null when none.
    virtual LocalGameModeBase* getNextMode() { return m_next; }
    virtual void onResume() {}
    virtual bool isFinished() const { return m_finished; }
    virtual void finish() { m_finished = true; }
    // The follower gets this local mode's parent.
    virtual void setNextMode(LocalGameModeBase* follower);
    // The game mode that owns the tree; null without a parent.
    virtual void* getOwnerMode() { return m_parent != nullptr ? m_parent->getOwnerMode() : nullptr; }

    LocalGameModeBase* getParent() const { return m_parent; }
    LocalGameModeBase* getRoot() { return m_parent != nullptr ? m_parent->getRoot() : this; }
    // The manager clears the link of a local mode that hands over, so its end tells no parent.
    void clearParent() { m_parent = nullptr; }

private:
    friend class LocalGameModeManager;
    void setParent(LocalGameModeBase* parent) { m_parent = parent; }

    LocalGameModeBase* m_parent;
    LocalGameModeBase* m_next = nullptr;
    bool m_finished = false;
};

class LocalGameModeManager : public LocalGameModeBase {
public:
    explicit LocalGameModeManager(LocalGameModeBase* parent) : LocalGameModeBase(parent) {}
    ~LocalGameModeManager() override;

    // Deletes the stacked local modes, top first.
    void term() override;
    // The top local mode's animate; false with an empty stack.
    bool animate(float dt) override;
    // Runs the top local mode, and in the same call the one it uncovers, requests or hands to.
    bool update(float dt) override;
    // Every stacked local mode, bottom to top.
    bool draw() override;
    LocalGameModeBase* getRequestedMode() override { return nullptr; }

    // Appends a local mode (taken over) to the stack.
    void pushSubMode(LocalGameModeBase* localMode);
    size_t getStackSize() const { return m_stack.size(); }
    LocalGameModeBase* getTop() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    // The local mode at a stack position (0 the bottom); null outside the stack.
    LocalGameModeBase* getSubMode(size_t index) const { return index < m_stack.size() ? m_stack[index] : nullptr; }

private:
    std::deque<LocalGameModeBase*> m_stack;
};
