// The game's effect manager as the screens that own one use it: built empty, then it takes the
// resident effect groups. The effect system grows the groups and their effects on this base. It
// plays the characters' attached effects too (CharaEffectHost).
#pragma once

#include <cstdint>

#include "core/EffectObject.h"
#include "event/chara/CharaEffectSlot.h"
#include "vxgl/math/Vector.h"

class EffectManager : public CharaEffectHost {
public:
    static constexpr int32_t kResidentGroupCount = 4;
    // Effects alive at once; handles are their slots 0 .. 255, -1 none.
    static constexpr int32_t kEffectCount = 256;

    EffectManager() = default;
    ~EffectManager() override = default;
    EffectManager(const EffectManager&) = delete;
    EffectManager& operator=(const EffectManager&) = delete;

    // Releases its groups, then takes the global groups 0 to 3 and records them.
    virtual void acquireResidentGroups() { m_residentGroups = kResidentGroupCount; }
    int32_t getResidentGroupCount() const { return m_residentGroups; }
    // Takes one free group for effects of its own.
    virtual void acquireFreeGroup() { m_freeGroups = 1; }
    int32_t getFreeGroupCount() const { return m_freeGroups; }

    // What an effect is created with: its overall scale and its colour; the field passes its two
    // look values, its group switch and an option value through as well.
    struct CreateRecord {
        float scale = 1.0f;
        Vector4 colour{1.0f, 1.0f, 1.0f, 1.0f};
        float value1 = -1.0f;
        float value2 = 0.0f;
        int32_t groupSwitch = 1;
        float option = 0.0f;
    };
    // A new effect of a resource id in the lowest free slot; -1 when all 256 are in use.
    int32_t createEffect(int32_t effectId) { return createEffect(effectId, CreateRecord{}); }
    int32_t createEffect(int32_t effectId, const CreateRecord& record);
    // The record of a live effect (the default record for any other handle).
    CreateRecord getEffectRecord(int32_t handle) const { return isAlive(handle) ? m_slots[handle].record : CreateRecord{}; }
    // Ends the effect of a handle; -1 and handles of no live effect are ignored.
    void killEffect(int32_t handle);
    void killAllEffects();
    // True for the handle of a live effect.
    bool isAlive(int32_t handle) const { return isHandle(handle) && m_slots[handle].alive; }
    int32_t getEffectId(int32_t handle) const { return isAlive(handle) ? m_slots[handle].effectId : -1; }
    void setEffectPosition(int32_t handle, const Vector4& position);
    void setEffectRotation(int32_t handle, const Vector4& rotation);
    void setEffectScale(int32_t handle, const Vector4& scale);
    bool getEffectPosition(int32_t handle, Vector4& out) const;
    // Exempts a live effect from distance culling (or ends the exemption).
    void setEffectNeverCull(int32_t handle, bool flag);
    // The effect object of a live effect; null for any other handle.
    EffectObject* getEffectObject(int32_t handle) { return isAlive(handle) ? &m_objects[handle] : nullptr; }
    const EffectObject* getEffectObject(int32_t handle) const {
        return isAlive(handle) ? &m_objects[handle] : nullptr;
    }
    // Effects play until they are killed.
    bool isEffectPlaying(int32_t handle) const { return isAlive(handle); }
    int32_t getLiveCount() const;
    // Nothing to draw.
    bool isIdle() const { return getLiveCount() == 0; }

    // ---- characters' attached effects ----
    // An effect of the number at the node's place, its scale the x of the given scale and its
    // colour the given bytes; effects run from their creation, so starting adds nothing.
    int32_t createNodeEffect(const Create& create) override;
    void startEffect(int32_t) override {}
    void setEffectValue(int32_t handle, float value) override;
    float getEffectValue(int32_t handle) const { return isAlive(handle) ? m_objects[handle].getValue() : 0.0f; }
    void setEffectAlpha(int32_t handle, float alpha) override;
    // Effects end at once here: they have no emitters to run out.
    void fadeOutEffect(int32_t handle) override { killEffect(handle); }
    void removeEffect(int32_t handle) override { killEffect(handle); }
    bool isEffectAlive(int32_t handle) const override { return isAlive(handle); }

private:
    struct Slot {
        bool alive = false;
        int32_t effectId = -1;
        CreateRecord record;
    };
    static bool isHandle(int32_t handle) { return handle >= 0 && handle < kEffectCount; }

    int32_t m_residentGroups = 0;
    int32_t m_freeGroups = 0;
    Slot m_slots[kEffectCount];
    EffectObject m_objects[kEffectCount];
};
