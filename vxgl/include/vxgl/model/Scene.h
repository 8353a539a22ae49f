// The scene and its coordinators as far as the render passes call them: a scene begins with a
// coordinator and a camera block, a coordinator draws a list of objects, the scene's current
// shader is set and ended; a scene context takes the light lists the shaders read. Until the model
// subsystem exists, each call is logged to the stand-in
// log and answers what the test asked for.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

// The light lists of a scene, as uploaded; each list is truncated to the context's capacity.
class CSceneContext {
public:
    struct DirectionalRecord {
        Vector4 direction;
        Vector4 color;
    };
    struct PointRecord {
        Vector4 position;
        Vector4 color;
        Vector4 secondColor;
        Vector4 attenuation;
    };
    struct HemisphereRecord {
        Vector4 direction;
        Vector4 halfDifference;
        Vector4 middle;
    };
    static_assert(sizeof(DirectionalRecord) == 32 && sizeof(PointRecord) == 64 && sizeof(HemisphereRecord) == 48);

    CSceneContext(bool ambientSlot, int32_t directionalCapacity, int32_t pointCapacity, int32_t hemisphereCapacity);

    bool hasAmbientSlot() const { return m_hasAmbient; }
    // Written only when the context has an ambient slot.
    void setAmbientColor(const Vector4& color);
    void setDirectionalLights(int32_t count, const DirectionalRecord* records);
    void setPointLights(int32_t count, const PointRecord* records);
    // Answers the count kept.
    int32_t setHemisphereLightCount(int32_t count);
    void setHemisphereLights(int32_t count, const HemisphereRecord* records);

    int32_t getDirectionalCapacity() const { return m_directionalCapacity; }
    int32_t getPointCapacity() const { return m_pointCapacity; }
    int32_t getHemisphereCapacity() const { return m_hemisphereCapacity; }
    const Vector4& getAmbientColor() const { return m_ambient; }
    const std::vector<DirectionalRecord>& getDirectionalLights() const { return m_directional; }
    const std::vector<PointRecord>& getPointLights() const { return m_point; }
    int32_t getHemisphereCount() const { return m_hemisphereCount; }
    const std::vector<HemisphereRecord>& getHemisphereLights() const { return m_hemisphere; }

private:
    bool m_hasAmbient;
    int32_t m_directionalCapacity;
    int32_t m_pointCapacity;
    int32_t m_hemisphereCapacity;
    Vector4 m_ambient{0.0f, 0.0f, 0.0f, 0.0f};
    std::vector<DirectionalRecord> m_directional;
    std::vector<PointRecord> m_point;
    int32_t m_hemisphereCount = 0;
    std::vector<HemisphereRecord> m_hemisphere;
};

class CSceneCoordinator {
public:
    explicit CSceneCoordinator(std::string name) : m_name(std::move(name)) {}
    // Draws the objects of a draw list.
    void draw(const std::vector<const void*>& objects);
    const std::string& getName() const { return m_name; }

private:
    std::string m_name;
};

class CModelObject;
class CDX11SynergisticGraphicsContext;
class CShader;
class CShadowMapper;
class IMemoryAllocator;

class CScene : public CResource {
public:
    static constexpr uint32_t kSlotCount = 256;
    static constexpr uint32_t kSlotNameLength = 33;

    CScene() = default;
    // Takes its state table back out of the shader state manager when it is installed there, and
    // drops its shaders, its shadow mapper and its context.
    ~CScene() override;
    // A scene of reference count 1 over the context (a reference) from the allocator (null: the
    // engine's); null when the allocation fails.
    static CScene* create(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator);
    void destroySelf() override;

    // Drops the mapper held before and keeps a reference on the new one (may be null).
    void setShadowMapper(CShadowMapper* mapper);
    CShadowMapper* getShadowMapper() const { return m_shadowMapper; }
    // Names slot index (below kSlotCount; others are ignored) by the slot-name hash of name.
    void setNamedSlot(uint32_t index, const char* name);
    uint32_t getSlotName(uint32_t index) const { return index < kSlotCount ? m_slotNames[index] : 0; }
    // h = c0 + the sum of c_k * 31^(k+1) over at most maxLength characters (signed bytes, 32-bit
    // wrap-around), stopping at a zero.
    static uint32_t hashSlotName(const char* name, uint32_t maxLength);
    // Ends the current shader's link, drops slot index's shader and keeps a reference on the new one.
    void setShader(uint32_t index, CShader* shader);
    CShader* getShader(uint32_t index) const { return index < kSlotCount ? m_shaders[index] : nullptr; }
    CDX11SynergisticGraphicsContext* getContext() const { return m_context; }
    // Binds each mesh of the object to its shader in the scene (asking the scene's shader-request
    // callback once for a missing one); with perInstance, the object's per-instance parameter
    // blocks are registered with those shaders too. False when a shader stays missing.
    bool bindMaterials(CModelObject* object, bool perInstance);
    // False when the scene cannot begin (answer set by tests through setBeginResult). A scene that
    // begins installs its state table in the shader state manager, when there is one.
    bool beginScene(CSceneCoordinator* coordinator, const void* cameraBlock);
    // The scene's environment as shaders read it: light lists, ambient colour, fog, camera, shadow
    // provider and, with occlusion, the per-light occlusion values.
    S_SHADER_STATE_TABLE& getStateTable() { return m_stateTable; }
    void setUsesOcclusion(bool on) { m_usesOcclusion = on; }
    void endScene();
    // Sets (null: ends) the scene's current shader; answers whether a shader was current.
    bool setCurrentShader(const void* shader);

    void setBeginResult(bool result) { m_beginResult = result; }
    void setCurrentShaderForTest(const void* shader) { m_currentShader = shader; }

private:
    bool m_beginResult = true;
    const void* m_currentShader = nullptr;
    S_SHADER_STATE_TABLE m_stateTable{};
    bool m_usesOcclusion = false;
    CDX11SynergisticGraphicsContext* m_context = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    bool m_allocated = false;
    CShadowMapper* m_shadowMapper = nullptr;
    CShader* m_shaders[kSlotCount] = {};
    uint32_t m_slotNames[kSlotCount] = {};
};

} // namespace vxgl
