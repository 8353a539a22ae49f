// The extras states' stack, the list-page operations the galleries share, and the creators of the
// states the menus open.
#include <array>

#include "camera/portrait/BucManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/core/ExtraStateBase.h"
#include "menu/extra/core/ExtraStateCreators.h"
#include "menu/extra/menu/ExtraMenuPages.h"

namespace {

constexpr float kExtraPictureFadeSeconds = 0.2f;
constexpr int32_t kExtraClearedPortrait = 3;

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
    destroyGameObject(m_states.back());
    m_states.pop_back();
}

void ExtraStateStack::popAll() {
    while (!m_states.empty())
        pop();
}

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

void ExtraStateBase::showListPage() {
    ExtraMenuArtSelect* list = m_core != nullptr ? m_core->getListPage() : nullptr;
    if (list == nullptr)
        return;
    list->setDecideEnabled(true);
    list->enter();
    list->setFreezeAfterDecision(false);
}

void ExtraStateBase::hideListPage() {
    if (m_core == nullptr)
        return;
    if (ExtraMenuArtSelect* list = m_core->getListPage()) {
        list->setDecideEnabled(false);
        list->exit();
    }
    if (ExtraMenuArt* categories = m_core->getArtPage())
        categories->setDecideEnabled(true);
}

void ExtraStateBase::clearPicture() {
    if (m_core == nullptr)
        return;
    if (IpuManager* pictures = m_core->getIpuManager())
        if (Ipu* front = pictures->getFront())
            front->fadeOut(kExtraPictureFadeSeconds);
    if (BucManager* portraits = m_core->getBucManager())
        portraits->setPortrait(kExtraClearedPortrait, -1);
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
