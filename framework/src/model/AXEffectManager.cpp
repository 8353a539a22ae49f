// The effect manager's slots, its once-per-frame update and its group-by-group drawing.
#include "ambrix/model/AXEffectManager.h"

#include "ambrix/model/AXEffectService.h"

namespace ambrix {

AXEffectManager::~AXEffectManager() {
    for (AXEffectObject*& effect : m_effects) {
        delete effect;
        effect = nullptr;
    }
}

void AXEffectManager::update(float dt, const AXCamera* camera) {
    if (m_updated)
        return;
    setEffectCamera(camera);
    for (AXEffectObject*& effect : m_effects) {
        if (effect == nullptr || effect->isPaused())
            continue;
        effect->refreshVisibility();
        if (!effect->isVisible())
            continue;
        effect->update(dt);
        if (!effect->isAnyEmitterActive()) {
            delete effect;
            effect = nullptr;
        }
    }
    m_updated = true;
}

void AXEffectManager::updateGroups(vxgl::CDX11SynergisticGraphicsContext& context) {
    for (int32_t group : m_groups)
        updateEffectGroup(context, group, 0);
    m_updated = false;
}

void AXEffectManager::draw(const AXCamera* camera, const void* firstRecord, const void* secondRecord) {
    for (int32_t group : m_groups) {
        if (!beginEffectGroupDraw(group, camera, firstRecord, secondRecord))
            continue;
        for (AXEffectObject* effect : m_effects) {
            if (effect != nullptr && !effect->isPaused() && effect->isVisible() && effect->getGroup() == group)
                drawEngineEffect(effect->getEngineEffect());
        }
        endEffectGroupDraw();
    }
}

void AXEffectManager::prepareDraw(const AXCamera* camera, const vxgl::S_FOG_RECORD* fog, const vxgl::CSceneContext*) {
    draw(camera, fog, nullptr);
}

bool AXEffectManager::isIdle() const {
    for (const AXEffectObject* effect : m_effects) {
        if (effect != nullptr)
            return false;
    }
    return true;
}

AXEffectObject* AXEffectManager::getEffect(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? m_effects[slot] : nullptr;
}

int32_t AXEffectManager::setEffect(int32_t slot, AXEffectObject* effect) {
    if (slot < 0 || slot >= kSlots || m_effects[slot] != nullptr || effect == nullptr)
        return -1;
    m_effects[slot] = effect;
    return slot;
}

void AXEffectManager::killEffect(int32_t slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    delete m_effects[slot];
    m_effects[slot] = nullptr;
}

} // namespace ambrix
