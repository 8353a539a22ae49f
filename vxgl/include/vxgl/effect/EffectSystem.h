// The engine effect system as far as the framework's effect service drives it: the system with its
// camera and special-pass feature mask, and the effect display list of each effect group
// (EffectDisplayList.h). Until the system draws the lists itself, its group operations count what
// they were given and each system operation appends a line to the stand-in log.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/camera/Camera.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CEffectObject;
class IEffectShader;

struct S_EFFECT_SYSTEM_DESC {
    uint32_t workBytes = 0;
    uint32_t option = 0;
};

class CEffectSystem {
public:
    // Null when refused (see refuseNextCreate).
    static CEffectSystem* create(CDX11GraphicsDevice* device, const S_EFFECT_SYSTEM_DESC& desc,
                                 IMemoryAllocator* allocator);
    void destroy();
    // The next create fails (tests).
    static void refuseNextCreate();

    CCamera& camera() { return m_camera; }
    uint32_t getSpecialPassFeatureMask() const { return m_specialPassMask; }
    void setSpecialPassFeatureMask(uint32_t mask) { m_specialPassMask = mask; }
    const S_EFFECT_SYSTEM_DESC& getDesc() const { return m_desc; }

    // A display list of buckets depth buckets, capacity drawables and frames buffers on the
    // system's device; a vertex capacity of 0 is four times the capacity. Null when the list
    // cannot be made.
    CDX11EffectDisplayList* createGroup(uint32_t buckets, uint32_t capacity, uint32_t vertexCapacity, int32_t frames,
                                        IMemoryAllocator* allocator);
    void updateGroup(CDX11EffectDisplayList* group, IEffectShader* shader, uint32_t value);
    // Whether anything of the group is drawn from this camera.
    bool prepareGroup(CDX11EffectDisplayList* group, const CCamera& camera, const void* first, const void* second);
    void drawEffect(CDX11EffectDisplayList* group, CEffectObject* effect);
    void submitGroup(CDX11EffectDisplayList* group);
    // Writes the group's data into the three buffers from offset; answers the count written.
    int32_t writeGroupData(CDX11EffectDisplayList* group, void* a, void* b, void* c, const void* extra, int32_t offset);
    static const EffectBlendTable& defaultBlendTable();

private:
    CEffectSystem(CDX11GraphicsDevice* device, const S_EFFECT_SYSTEM_DESC& desc) : m_device(device), m_desc(desc) {}

    CDX11GraphicsDevice* m_device;
    S_EFFECT_SYSTEM_DESC m_desc;
    CCamera m_camera;
    uint32_t m_specialPassMask = 0;
};

} // namespace vxgl
