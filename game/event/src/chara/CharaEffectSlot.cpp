// A character's attached effect: its node, and playing, stopping and removing its effect.
#include "event/chara/CharaEffectSlot.h"

#include <algorithm>

#include "event/chara/Chara.h"

namespace {

// Ties one running effect to an effect node that the slot owns. Parameters stored in the slot fill
// a create request for the manager passed in, and the handle it returns is what stopping, removing
// and the alive check work on. A handle of -1 means the slot holds no effect, so stopping and
// removing then do nothing.
uint8_t effectColourByte(float component) {
    // Clamped before the cast, since converting a float outside the byte's range is undefined; 0.5
    // gives 127.5, which is cut to 127.
    return uint8_t(std::clamp(component * 255.0f, 0.0f, 255.0f));
}

} // namespace

CharaEffectSlot* CharaEffectSlot::create(Chara* chara, int32_t nodeIndex) {
    CharaEffectSlot* slot = new CharaEffectSlot();
    slot->m_node = new ambrix::AXEffectNode();
    if (chara != nullptr) {
        slot->m_node->modelPointer = static_cast<ambrix::AXModelBase*>(chara);
        slot->m_node->modelObject = chara->getCurrentModelObject();
    }
    // Without the lower bound of 0, the cast to unsigned would turn -1 into 4294967295.
    slot->m_node->attachment = uint32_t(std::max(nodeIndex, 0));
    return slot;
}

CharaEffectSlot::~CharaEffectSlot() {
    delete m_node;
}

void CharaEffectSlot::play(CharaEffectHost* manager, CharaEffectParams* params) {
    if (manager == nullptr)
        return;
    // The slot keeps a single handle, so the running effect goes first; overwriting the handle
    // would put that effect out of reach of stop and kill.
    if (m_handle != -1)
        kill(manager);
    if (params != nullptr) {
        // Set on the caller's object and then copied, so a slot once played with parameters passes
        // the test in playIfAuto until its parameters are replaced.
        params->automatic = true;
        m_params = *params;
    }
    // A negative number means no effect is assigned. The previous effect has already been removed
    // by this point.
    if (m_params.number < 0)
        return;
    CharaEffectHost::Create create;
    create.node = m_node;
    create.group = m_params.group;
    create.number = m_params.number;
    create.value1 = m_params.value1;
    create.value2 = m_params.value2;
    create.position = m_params.position;
    create.rotation = m_params.rotation;
    create.scale = m_params.scale;
    for (int i = 0; i < 4; ++i)
        create.colour[i] = effectColourByte(m_params.colour[i]);
    create.drawGroup = m_params.mode == 0 ? 1 : 0;
    m_handle = manager->createNodeEffect(create);
    if (m_handle != -1)
        manager->startEffect(m_handle);
}

void CharaEffectSlot::playIfAuto(CharaEffectHost* manager, CharaEffectParams* params) {
    if (m_params.automatic)
        play(manager, params);
}

void CharaEffectSlot::stop(CharaEffectHost* manager) {
    if (manager == nullptr || m_handle == -1)
        return;
    manager->setEffectValue(m_handle, 0.0f);
    manager->fadeOutEffect(m_handle);
    // The handle is given up as the fade begins, so the slot counts as not playing while the
    // effect may still be fading.
    m_handle = -1;
}

void CharaEffectSlot::kill(CharaEffectHost* manager) {
    if (manager == nullptr || m_handle == -1)
        return;
    manager->removeEffect(m_handle);
    m_handle = -1;
}

bool CharaEffectSlot::isPlaying(CharaEffectHost* manager) const {
    return manager != nullptr && m_handle != -1 && manager->isEffectAlive(m_handle);
}
