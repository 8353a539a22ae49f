// The star field of a field's sky in its least form: it keeps what it is given and counts its
// steps; star drawing comes with the full sky subsystem, which grows in this class. The cloud
// objects have files of their own (CloudPlane.h, CloudParticleTexture.h, CloudParticleObject.h,
// CloudDisplayList.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

class CDX11SynergisticGraphicsContext;
class CDX11TexContext;
class CDX11Texture;
class CShader;
struct S_CAMERA;

// The stars over a field, read from star data with their texture.
class CStarField {
public:
    // Null for empty data or no texture. The data's bytes are kept as they are.
    static std::unique_ptr<CStarField> create(const uint8_t* data, size_t size, CDX11TexContext* texture);
    void setRotation(const Matrix4& rotation) { m_rotation = rotation; }
    const Matrix4& getRotation() const { return m_rotation; }
    void setValues(float first, float second) {
        m_values[0] = first;
        m_values[1] = second;
    }
    const float* getValues() const { return m_values; }
    void advance(float dt) {
        m_time += dt;
        ++m_advances;
    }
    int32_t getAdvanceCount() const { return m_advances; }
    float getTime() const { return m_time; }
    CDX11TexContext* getTexture() const { return m_texture; }
    size_t getDataSize() const { return m_data.size(); }

private:
    std::vector<uint8_t> m_data;
    CDX11TexContext* m_texture = nullptr;
    Matrix4 m_rotation = Matrix4::identity();
    float m_values[2] = {};
    float m_time = 0.0f;
    int32_t m_advances = 0;
};

} // namespace vxgl
