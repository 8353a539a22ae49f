// The task that drives the game's top-level flow: a stack of sequences whose top receives the
// frame's phases. The application pushes and pops directly; requests a sequence stores are applied
// only at the start of the manager's update phase, which the frame loop itself does not run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "ambrix/task/AXSequenceBase.h"
#include "ambrix/task/AXTask.h"

namespace ambrix {

class AXSequenceManager : public AXTask {
public:
    static constexpr uint32_t kOrder = 0;
    static constexpr int32_t kTag = 7;

    AXSequenceManager();
    // Pops every sequence, the top first.
    ~AXSequenceManager() override;

    // Takes ownership and makes the next frame's delta time 0. Null is refused.
    void push(AXSequenceBase* sequence);
    // Deletes the top sequence; nothing on an empty stack.
    void pop();
    // The same at once, for a sequence ending itself from its own update (it touches nothing of
    // itself afterwards).
    void popSequence() { pop(); }
    AXSequenceBase* getCurrent() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    std::size_t getDepth() const { return m_stack.size(); }

    // The phases' answers: false on an empty stack, else the top sequence's. update applies the
    // top's request first.
    bool updateSequences(float deltaTime);
    bool animateSequences(float deltaTime);
    bool renderSequences();

    void update(float deltaTime) override { updateSequences(deltaTime); }
    void animate(float deltaTime) override { animateSequences(deltaTime); }
    void render() override { renderSequences(); }

private:
    std::deque<AXSequenceBase*> m_stack;
};

} // namespace ambrix
