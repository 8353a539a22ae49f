// The extras states' stack and the creators of the states the menus open.
#include "menu/extra/core/ExtraStateStack.h"

#include <array>

#include "core/gamemode/GameObjectHeap.h"
#include "menu/extra/core/ExtraStateBase.h"
#include "menu/extra/core/ExtraStateCreators.h"

namespace {

// Keeps a stack of extras states, where only the top one is animated, updated and rendered, and a
// table that maps a state kind to its creator. The stack owns what is pushed, since pop destroys
// it. The table is built on first use with null creators. An unregistered kind therefore makes
// createExtraState return null, and push ignores null.
std::array<ExtraStateCreator, EXTRA_STATE_KIND_COUNT>& extraStateCreators() {
    static std::array<ExtraStateCreator, EXTRA_STATE_KIND_COUNT> creators{};
    return creators;
}

} // namespace

void ExtraStateStack::push(ExtraStateBase* state) {
    if (state != nullptr)
        m_states.push_back(state);
}

void ExtraStateStack::pop() {
    if (m_states.empty())
        return;
    // Destroyed while still on the stack, so a destructor that calls previous() still finds the
    // state beneath it.
    destroyGameObject(m_states.back());
    m_states.pop_back();
}

void ExtraStateStack::popAll() {
    while (!m_states.empty())
        pop();
}

// With A, B and C pushed in that order this gives B; with one state or none it gives null.
ExtraStateBase* ExtraStateStack::previous() const {
    return m_states.size() < 2 ? nullptr : m_states[m_states.size() - 2];
}

void ExtraStateStack::animateTop(float dt) {
    if (ExtraStateBase* state = top())
        state->animate(dt);
}

void ExtraStateStack::updateTop(float dt) {
    if (ExtraStateBase* state = top())
        state->update(dt);
}

void ExtraStateStack::renderTop() {
    if (ExtraStateBase* state = top())
        state->render();
}

void setExtraStateCreator(int32_t kind, ExtraStateCreator creator) {
    if (kind >= 0 && kind < EXTRA_STATE_KIND_COUNT)
        extraStateCreators()[size_t(kind)] = creator;
}

ExtraStateCreator getExtraStateCreator(int32_t kind) {
    return kind >= 0 && kind < EXTRA_STATE_KIND_COUNT ? extraStateCreators()[size_t(kind)] : nullptr;
}

ExtraStateBase* createExtraState(int32_t kind, ExtraCore& core, int32_t argument) {
    ExtraStateCreator creator = getExtraStateCreator(kind);
    return creator != nullptr ? creator(core, argument) : nullptr;
}
