// The push and pop steps the menu screens' state stacks share (the top of a stack is its back):
// a pushed state enters and is kept when its enter answers 0 or more, a refused one is deleted;
// a pop leaves and deletes the top. Both ask the owning mode for another update pass through
// requestRepeat, so the new top runs in the same frame.
#pragma once

#include <deque>

#include "core/gamemode/GameObjectHeap.h"

namespace menu_state_stack {

// Takes ownership of state (null: nothing but the repeat request).
template <class State, class RequestRepeat>
void pushEntered(std::deque<State*>& stack, State* state, RequestRepeat requestRepeat) {
    if (state != nullptr) {
        if (state->enter() >= 0) {
            requestRepeat();
            stack.push_back(state);
        } else {
            // A state that refuses to start is kept nowhere.
            destroyGameObject(state);
        }
    }
    requestRepeat();
}

// Leaves and deletes the top of a stack that is not empty; answers the new top, null when the
// stack is empty now. The caller resumes the new top or ends its screen.
template <class State, class RequestRepeat>
State* popTop(std::deque<State*>& stack, RequestRepeat requestRepeat) {
    State* top = stack.back();
    top->exit();
    stack.pop_back();
    destroyGameObject(top);
    requestRepeat();
    return stack.empty() ? nullptr : stack.back();
}

} // namespace menu_state_stack
