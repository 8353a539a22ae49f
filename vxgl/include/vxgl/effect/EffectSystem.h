// The engine effect system as far as the framework's effect service drives it: the system with its
// camera and special-pass feature mask and effect groups with their blend tables. A group is the
// effect display list: effects file primitive records with it (registerEffectPrimitive) and it
// builds them into its batch target through the batch builder. Until the effect library draws,
// groups count what they were given, drawEffectObject records the objects and cameras it is
// handed, and each system operation appends a line to the stand-in log.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/camera/Camera.h"
#include "vxgl/effect/EffectBatch.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11GraphicsDevice;
class CDX11Texture;
class CEffectCamera;
class CEffectObject;
class IEffectShader;

struct S_EFFECT_SYSTEM_DESC {
    uint32_t workBytes = 0;
    uint32_t option = 0;
};

inline constexpr int kEffectBlendKinds = 7;
using EffectBlendTable = uint32_t[kEffectBlendKinds][2];

class CEffectGroup : public CResource {
public:
    CEffectGroup(uint32_t first, uint32_t capacity, uint32_t vertexCapacity, int32_t mode)
        : m_first(first), m_capacity(capacity), m_vertexCapacity(vertexCapacity), m_mode(mode) {}
    void destroySelf() override { delete this; }

    uint32_t getFirst() const { return m_first; }
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getVertexCapacity() const { return m_vertexCapacity; }
    int32_t getMode() const { return m_mode; }
    EffectBlendTable& blendTable() { return m_blend; }
    bool hasEngineData() const { return m_engineData; }
    void releaseEngineData() { m_engineData = false; }

    // Files a primitive for the next build; the sort value is the depth's bit pattern.
    void registerEffectPrimitive(const S_EFFECT_PRIMITIVE_BASE* primitive, float sortDepth, void* userData);
    const std::vector<S_EFFECT_PRIMITIVE_ITEM>& primitives() const { return m_primitives; }
    void clearPrimitives() { m_primitives.clear(); }
    // The batch target: vertex memory for the vertex capacity, an entry per primitive of the
    // capacity, and the camera block it faces.
    S_EFFECT_BATCH_TARGET& batchTarget();
    CEffectBatchBuilder& batchBuilder() { return m_builder; }
    S_EFFECT_CAMERA_BLOCK& cameraBlock() { return m_cameraBlock; }
    // Builds the filed primitives into the batch target (at most the capacity entries).
    void buildBatches();
    // Draws one object of an effect with the given camera.
    void drawEffectObject(CEffectObject* effect, void* drawData, const CEffectCamera& camera);

    // What the stand-in answers and records.
    bool drawable = true;
    int32_t dataCount = 0;
    int32_t updates = 0;
    uint32_t lastUpdateValue = 0;
    const void* lastShader = nullptr;
    std::vector<CEffectObject*> drawn;
    int32_t submits = 0;
    struct DrawnObject {
        CEffectObject* effect;
        void* drawData;
        Matrix4 effectViewProjection;
    };
    std::vector<DrawnObject> drawnObjects;
    // Called by drawEffectObject (an effect filing its primitives while it draws).
    void (*drawHook)(CEffectGroup* group, CEffectObject* effect, const CEffectCamera& camera) = nullptr;

private:
    uint32_t m_first;
    uint32_t m_capacity;
    uint32_t m_vertexCapacity;
    int32_t m_mode;
    EffectBlendTable m_blend = {};
    bool m_engineData = true;
    std::vector<S_EFFECT_PRIMITIVE_ITEM> m_primitives;
    std::vector<uint8_t> m_vertexMemory;
    std::vector<S_EFFECT_DRAW_RECORD> m_entries;
    S_EFFECT_BATCH_TARGET m_target;
    S_EFFECT_CAMERA_BLOCK m_cameraBlock;
    CEffectBatchBuilder m_builder;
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

    // A capacity of 0 derives the vertex capacity as four times the capacity.
    CEffectGroup* createGroup(uint32_t first, uint32_t capacity, uint32_t vertexCapacity, int32_t mode,
                              IMemoryAllocator* allocator);
    void updateGroup(CEffectGroup* group, IEffectShader* shader, uint32_t value);
    // Whether anything of the group is drawn from this camera.
    bool prepareGroup(CEffectGroup* group, const CCamera& camera, const void* first, const void* second);
    void drawEffect(CEffectGroup* group, CEffectObject* effect);
    void submitGroup(CEffectGroup* group);
    // Writes the group's data into the three buffers from offset; answers the count written.
    int32_t writeGroupData(CEffectGroup* group, void* a, void* b, void* c, const void* extra, int32_t offset);
    static const EffectBlendTable& defaultBlendTable();

private:
    explicit CEffectSystem(const S_EFFECT_SYSTEM_DESC& desc) : m_desc(desc) {}

    S_EFFECT_SYSTEM_DESC m_desc;
    CCamera m_camera;
    uint32_t m_specialPassMask = 0;
};

} // namespace vxgl
