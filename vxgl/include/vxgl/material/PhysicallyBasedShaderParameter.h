// The physically based material scalars a scene's physically based shaders share: two factors of
// the ambient source, two ambient-occlusion ratios and the ambient diffuse and specular scales.
// The render manager owns one and fills it from the environment; each shader that holds it turns
// it into its ambient rows at begin. Every float is 1.0 by default, which leaves a shader's own
// values as they are.
#pragma once

#include "vxgl/math/Vector.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class IMemoryAllocator;

class CPhysicallyBasedShaderParameter final : public CResource {
public:
    // Null allocator: the engine's. One reference for the caller; null when allocation fails.
    static CPhysicallyBasedShaderParameter* create(IMemoryAllocator* allocator);
    CPhysicallyBasedShaderParameter() = default;
    // Stores the allocator and puts the twelve floats back to 1.0.
    void reset(IMemoryAllocator* allocator);
    void destroySelf() override;

    float getAmbientScaleX() const { return m_ambientScaleX; }
    float getAmbientScaleY() const { return m_ambientScaleY; }
    float getOcclusionRatio0() const { return m_occlusionRatio0; }
    float getOcclusionRatio1() const { return m_occlusionRatio1; }
    const Vector4& getAmbientDiffuseScale() const { return m_ambientDiffuseScale; }
    const Vector4& getAmbientSpecularScale() const { return m_ambientSpecularScale; }
    void setAmbientScaleX(float value) { m_ambientScaleX = value; }
    void setAmbientScaleY(float value) { m_ambientScaleY = value; }
    void setOcclusionRatio0(float value) { m_occlusionRatio0 = value; }
    void setOcclusionRatio1(float value) { m_occlusionRatio1 = value; }
    void setAmbientDiffuseScale(const Vector4& value) { m_ambientDiffuseScale = value; }
    void setAmbientSpecularScale(const Vector4& value) { m_ambientSpecularScale = value; }

private:
    IMemoryAllocator* m_allocator = nullptr;
    float m_ambientScaleX = 1.0f;
    float m_ambientScaleY = 1.0f;
    float m_occlusionRatio0 = 1.0f;
    float m_occlusionRatio1 = 1.0f;
    Vector4 m_ambientDiffuseScale{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_ambientSpecularScale{1.0f, 1.0f, 1.0f, 1.0f};
};

} // namespace vxgl
