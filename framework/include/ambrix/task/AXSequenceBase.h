// The base of the game's top-level sequences (boot, title, game, tests). A sequence asks the
// sequence manager for a change of the stack by storing a request and the sequence to push; the
// manager applies it at the start of its next update phase.
#pragma once

#include <cstdint>

namespace ambrix {

class AXSequenceBase {
public:
    enum Request : int32_t {
        REQUEST_NONE = -1,
        REQUEST_PUSH = 0,
        REQUEST_POP = 1,
        REQUEST_REPLACE = 2,
    };

    AXSequenceBase() = default;
    virtual ~AXSequenceBase() = default;
    AXSequenceBase(const AXSequenceBase&) = delete;
    AXSequenceBase& operator=(const AXSequenceBase&) = delete;

    virtual bool update(float deltaTime) { return false; }
    // The per-frame work of a sequence.
    virtual bool animate(float deltaTime) { return false; }
    virtual bool render() { return false; }

    void setNext(int32_t request, AXSequenceBase* next) {
        m_request = request;
        m_nextSequence = next;
    }
    int32_t getRequest() const { return m_request; }
    AXSequenceBase* getNextSequence() const { return m_nextSequence; }

private:
    int32_t m_request = REQUEST_NONE;
    AXSequenceBase* m_nextSequence = nullptr;
};

} // namespace ambrix
