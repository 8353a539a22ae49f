// The sequence stack and the one place its requests are applied.
#include "ambrix/task/AXSequenceManager.h"

#include "ambrix/core/Framework.h"

namespace ambrix {

AXSequenceManager::AXSequenceManager() : AXTask(kOrder, kAllPhases, kTag) {}

AXSequenceManager::~AXSequenceManager() {
    while (!m_stack.empty())
        pop();
}

void AXSequenceManager::push(AXSequenceBase* sequence) {
    // An empty entry would stand on top and answer nothing; keep the stack to real sequences.
    if (sequence == nullptr)
        return;
    m_stack.push_back(sequence);
    // The new sequence's first frame should not carry the time its set-up took.
    if (AXFramework* framework = AXFramework::getInstance())
        framework->setFirstFrame();
}

void AXSequenceManager::pop() {
    if (m_stack.empty())
        return;
    AXSequenceBase* top = m_stack.back();
    m_stack.pop_back();
    delete top;
}

bool AXSequenceManager::updateSequences(float deltaTime) {
    if (m_stack.empty())
        return false;
    AXSequenceBase* top = m_stack.back();
    const int32_t request = top->getRequest();
    if (request != AXSequenceBase::REQUEST_NONE) {
        AXSequenceBase* next = top->getNextSequence();
        top->setNext(AXSequenceBase::REQUEST_NONE, nullptr);
        switch (request) {
        case AXSequenceBase::REQUEST_PUSH:
            push(next);
            break;
        case AXSequenceBase::REQUEST_POP:
            pop();
            break;
        case AXSequenceBase::REQUEST_REPLACE:
            pop();
            push(next);
            break;
        default:
            break;
        }
    }
    if (m_stack.empty())
        return false;
    return m_stack.back()->update(deltaTime);
}

bool AXSequenceManager::animateSequences(float deltaTime) {
    return m_stack.empty() ? false : m_stack.back()->animate(deltaTime);
}

bool AXSequenceManager::renderSequences() {
    return m_stack.empty() ? false : m_stack.back()->render();
}

} // namespace ambrix
