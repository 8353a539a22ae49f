// The extras mode's own stack of states (ExtraStateBase.h): it owns them and runs only the top one.
#pragma once

#include <cstddef>
#include <vector>

class ExtraStateBase;

// The owned states, top last. States are made with createGameObject and destroyed here.
class ExtraStateStack {
public:
    ExtraStateStack() = default;
    ~ExtraStateStack() { popAll(); }
    ExtraStateStack(const ExtraStateStack&) = delete;
    ExtraStateStack& operator=(const ExtraStateStack&) = delete;

    // Takes ownership; null is ignored.
    void push(ExtraStateBase* state);
    // Destroys the top state, then removes it: while its destructor runs it is still the top, so
    // previous() answers the state below it. Nothing when empty.
    void pop();
    void popAll();
    // The state below the top; null with fewer than two states.
    ExtraStateBase* previous() const;
    ExtraStateBase* top() const { return m_states.empty() ? nullptr : m_states.back(); }
    void animateTop(float dt);
    void updateTop(float dt);
    void renderTop();
    bool isEmpty() const { return m_states.empty(); }
    size_t size() const { return m_states.size(); }

private:
    std::vector<ExtraStateBase*> m_states;
};
