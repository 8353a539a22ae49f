// The framework effect manager: up to 256 playing effects in slots, advanced once per frame,
// destroyed when none of their emitters is active any more, and drawn group by group through the
// effect service. The game's manager allocates the slots and claims the groups. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/model/AXEffectObject.h"

namespace vxgl {
class CDX11SynergisticGraphicsContext;
class CSceneContext;
struct S_FOG_RECORD;
}

namespace ambrix {

class AXCamera;

class AXEffectManager {
public:
    static constexpr int32_t kSlots = 256;

    AXEffectManager() = default;
    virtual ~AXEffectManager();
    AXEffectManager(const AXEffectManager&) = delete;
    AXEffectManager& operator=(const AXEffectManager&) = delete;

    // Once per frame (a second call before updateGroups does nothing): hands the camera to the
    // service, updates every visible effect that is not paused and destroys the finished ones.
    virtual void update(float dt, const AXCamera* camera);
    // Draws the display lists the last draw built into the context, group by group.
    virtual void updateGroups(vxgl::CDX11SynergisticGraphicsContext& context);
    // Builds the display lists: each listed group's visible effects that are not paused.
    virtual void draw(const AXCamera* camera, const void* firstRecord, const void* secondRecord);
    // A 3D view's preparation of its effects for drawing: the display lists built with the view's
    // camera and scene fog (the scene context's lights are the effect system's own).
    void prepareDraw(const AXCamera* camera, const vxgl::S_FOG_RECORD* fog, const vxgl::CSceneContext* sceneContext);

    bool isIdle() const;
    // The slot's effect or null; null outside 0 .. 255.
    AXEffectObject* getEffect(int32_t slot) const;
    // Puts the effect in a free slot (the manager owns it from here); the slot index, or -1 when
    // the slot is outside 0 .. 255 or taken (the caller keeps the effect).
    int32_t setEffect(int32_t slot, AXEffectObject* effect);
    // Destroys the slot's effect; nothing outside the slots.
    void killEffect(int32_t slot);
    std::vector<int32_t>& groups() { return m_groups; }
    bool isUpdated() const { return m_updated; }

protected:
    AXEffectObject* m_effects[kSlots] = {};
    std::vector<int32_t> m_groups;
    uint64_t m_reserved = 0;
    bool m_updated = false;
};

} // namespace ambrix
