// The base of the engine's large water bodies: the virtual interface through which the renderer and
// the game update and draw a water body and ask it for the water height and normal at a point, the
// water-shading parameter block with its defaults, and the body's GPU objects. The river derives
// from it and owns one choppy water tile; the base's own operations are harmless defaults.
#pragma once

#include "vxgl/math/Vector.h"
#include "vxgl/system/Resource.h"

#include <cstdint>

namespace vxgl {

class CCamera;
class CDX11SynergisticGraphicsContext;

// The x/z rectangle a camera sees of a water plane.
struct S_OCEAN_RECT {
    float minX;
    float minZ;
    float maxX;
    float maxZ;
};

class COcean : public CResource {
public:
    static constexpr uint32_t kGpuObjectCount = 7;
    // The refractive index of water, the default of the refraction parameter.
    static constexpr float kWaterRefractiveIndex = 1.3329901f;

    COcean() = default;
    // Releases every GPU object that is set.
    ~COcean() override;

    virtual void Update(float frameTime) { (void)frameTime; }
    virtual void Draw(CDX11SynergisticGraphicsContext* context, const void* drawArguments) {
        (void)context;
        (void)drawArguments;
    }
    // Coarse height from the undisplaced grid; writes point.y in derived classes.
    virtual float GetHeight(Vector4& point) { (void)point; return 0.0f; }
    virtual float GetHeightAndNormal(Vector4& point, Vector4& normal) {
        (void)point;
        (void)normal;
        return 0.0f;
    }
    // Height on the displaced surface; false when none was found.
    virtual bool GetHeightExact(Vector4& point) { (void)point; return false; }
    virtual bool GetHeightAndNormalExact(Vector4& point, Vector4& normal) {
        (void)point;
        (void)normal;
        return false;
    }
    virtual float GetLargestOffset() { return 0.0f; }

    float GetBaseHeight() const { return m_baseHeight; }
    void SetBaseHeight(float height) { m_baseHeight = height; }
    // Holds one reference, released at destruction (a previous object is released).
    void SetGpuObject(uint32_t slot, CResource* object);
    CResource* GetGpuObject(uint32_t slot) const { return slot < kGpuObjectCount ? m_gpuObjects[slot] : nullptr; }

    // The shading parameter groups in their fixed order (read by the water shaders and the river).
    const float* GetFirstParameterGroup() const { return m_groupA; }
    const float* GetSecondParameterGroup() const { return m_groupB; }
    const float* GetThirdParameterGroup() const { return m_groupC; }
    const float* GetColourParameters() const { return m_colours; }
    float* GetColourParameters() { return m_colours; }
    int32_t GetIndexWord() const { return m_indexWord; }

protected:
    void* m_pointers[2] = {nullptr, nullptr};
    uint64_t m_word0 = 0;
    float m_baseHeight = 0.0f;
    uint64_t m_word1 = 0;
    // Five 1.0, three 0.1, 1.0 and 0.
    float m_groupA[10] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.1f, 0.1f, 1.0f, 0.0f};
    uint64_t m_word2 = 0;
    float m_scalar0 = 0.0f;
    // 1000, 1000, 1.0, 0, 0.1, 1.0, the refractive index, 100, 1.0.
    float m_groupB[9] = {1000.0f, 1000.0f, 1.0f, 0.0f, 0.1f, 1.0f, kWaterRefractiveIndex, 100.0f, 1.0f};
    uint16_t m_word3 = 0;
    // 1.0, then 1.0 and 0, then 0.
    float m_groupC[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    float m_colours[10] = {0.2f, 0.2f, 0.5f, 1.0f, 0.2f, 0.2f, 0.2f, 1.0f, 0.1f, 1.0f};
    CResource* m_gpuObjects[kGpuObjectCount] = {};
    int32_t m_indexWord = -1;
};

// The x/z rectangle of the plane y = the ocean's base height that the camera's view volume cuts:
// the points where the volume's twelve edges cross the plane, and corners lying on it. False
// (rect untouched) with fewer than three such points.
bool GetVisibleRect(const COcean& ocean, S_OCEAN_RECT& rect, const CCamera& camera);

} // namespace vxgl
