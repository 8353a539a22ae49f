// The effect table of the game's effect manager.
#include "core/EffectManager.h"

// Manages a fixed table of effects in which a handle is the index of a slot and of the object
// beside it. Creation takes the lowest free slot, and the setters do nothing for an effect that is
// not alive. Killing only clears the alive flag, so the slot's data stays until the slot is
// reused; drop a handle after the kill, because the same number may later name another effect.
int32_t EffectManager::createEffect(int32_t effectId, const CreateRecord& record) {
    for (int32_t i = 0; i < kEffectCount; ++i) {
        if (m_slots[i].alive)
            continue;
        // Slot and object are both cleared, so nothing of the previous effect carries over.
        m_slots[i] = Slot{};
        m_slots[i].alive = true;
        m_slots[i].effectId = effectId;
        m_slots[i].record = record;
        m_objects[i].reset();
        return i;
    }
    // The table is full; no running effect is replaced.
    return -1;
}

void EffectManager::killEffect(int32_t handle) {
    if (isHandle(handle))
        m_slots[handle].alive = false;
}

void EffectManager::killAllEffects() {
    for (Slot& slot : m_slots)
        slot.alive = false;
}

void EffectManager::setEffectPosition(int32_t handle, const Vector4& position) {
    if (isAlive(handle))
        m_objects[handle].setPosition(position);
}

void EffectManager::setEffectRotation(int32_t handle, const Vector4& rotation) {
    if (isAlive(handle))
        m_objects[handle].setRotation(rotation);
}

void EffectManager::setEffectScale(int32_t handle, const Vector4& scale) {
    if (isAlive(handle))
        m_objects[handle].setScale(scale);
}

bool EffectManager::getEffectPosition(int32_t handle, Vector4& out) const {
    // out keeps its old value when the effect is not alive.
    if (!isAlive(handle))
        return false;
    out = m_objects[handle].getPosition();
    return true;
}

void EffectManager::setEffectNeverCull(int32_t handle, bool flag) {
    if (isAlive(handle))
        m_objects[handle].setNeverCull(flag);
}

int32_t EffectManager::getLiveCount() const {
    int32_t count = 0;
    for (const Slot& slot : m_slots)
        count += slot.alive ? 1 : 0;
    return count;
}

int32_t EffectManager::createNodeEffect(const Create& create) {
    CreateRecord record;
    // Only the x component is used, as one uniform scale.
    record.scale = create.scale.getX();
    for (int i = 0; i < 4; ++i)
        record.colour[i] = float(create.colour[i]) / 255.0f;
    // Maps 0 to 255 onto 0 to 1: 51 becomes 0.2.
    const int32_t handle = createEffect(create.number, record);
    if (handle != -1) {
        // Value and position must follow createEffect, which resets the object.
        m_objects[handle].setValue(create.value1);
        setEffectPosition(
            handle, Vector4(create.position.getX(), create.position.getY(), create.position.getZ(), 1.0f));
    }
    return handle;
}

void EffectManager::setEffectValue(int32_t handle, float value) {
    if (isAlive(handle))
        m_objects[handle].setValue(value);
}

void EffectManager::setEffectAlpha(int32_t handle, float alpha) {
    if (isAlive(handle))
        m_slots[handle].record.colour[3] = alpha;
}
