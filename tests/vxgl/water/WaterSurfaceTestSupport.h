// The water shader tests' pieces: a water body whose values the test sets, a texture list over
// records the test owns, cameras, and a shader file with the water texture slots.
#pragma once

#include "../material/MaterialShaderTestSupport.h"

#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/water/RiverShaders.h"

#include <new>
#include <vector>

namespace watertest {

// The values a water body hands its shader, as plain fields.
class FakeRiver final : public vxgl::IRiverSurface {
public:
    void getWaterSurface(vxgl::S_WATER_SURFACE& out) const override { out = water; }
    void getRiverSurface(vxgl::S_RIVER_SURFACE& out) const override { out = river; }

    vxgl::S_WATER_SURFACE water;
    vxgl::S_RIVER_SURFACE river;
};

// Only the water values: what an ocean hands over.
class FakeOcean final : public vxgl::IWaterSurface {
public:
    void getWaterSurface(vxgl::S_WATER_SURFACE& out) const override { out = water; }
    vxgl::S_WATER_SURFACE water;
};

// A texture list over count records; the test keeps a reference, so the shaders' releases never
// destroy it.
class TextureList {
public:
    explicit TextureList(int32_t count) : m_records(size_t(count)) {
        m_list = new (m_memory) vxgl::CDX11TexContext(nullptr, nullptr, count);
        m_list->addRef();
        for (int32_t i = 0; i < count; ++i) {
            m_records[size_t(i)] = vxgl::S_TEXTURE_DATA{};
            m_records[size_t(i)].width = 64;
            m_list->getEntries()[i] = &m_records[size_t(i)];
        }
    }
    ~TextureList() { m_list->~CDX11TexContext(); }
    TextureList(const TextureList&) = delete;
    TextureList& operator=(const TextureList&) = delete;
    vxgl::CDX11TexContext* get() const { return m_list; }
    const vxgl::S_TEXTURE_DATA* record(int32_t i) const { return &m_records[size_t(i)]; }

private:
    alignas(16) uint8_t m_memory[sizeof(vxgl::CDX11TexContext) + 16 * sizeof(void*)];
    vxgl::CDX11TexContext* m_list;
    std::vector<vxgl::S_TEXTURE_DATA> m_records;
};

inline vxgl::S_CAMERA camera(const Vector4& eye, const Vector3& target,
                             const Vector3& up = Vector3(0.0f, 1.0f, 0.0f), float roll = 0.0f,
                             float fov = 1.0f, float nearClip = 1.0f, float farClip = 1000.0f,
                             float aspect = 1.5f) {
    vxgl::CCamera c;
    c.setLookAt(eye, target, up, roll, fov, nearClip, farClip, aspect, 0.0f);
    return c.getBlock();
}

class WaterShaderTest : public materialoverrides::MaterialShaderOverridesTest {
protected:
    // One pass whose slot block puts the shoaling kind on pixel slot 12; twoSets adds the file's
    // second parameter set, drawn with a second pixel program. The file's "OcWave" block carries
    // the shoaling switch and the "Unreflected" switch (the set of the surface without the
    // reflection's look-up) where they are not negative, and is absent when both are.
    template <class T> T* makeWaterShader(int32_t shoaling = -1, bool twoSets = false, int32_t unreflected = -1) {
        shaderfile::ShaderFileDesc desc;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        shaderfile::TextureSlotBlock block;
        block.entries = {{int16_t(vxgl::COceanShader::kShoalingTextureKind), 0, 12, 8, "sShoaling"}};
        desc.blocks.push_back(block);
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        if (twoSets) {
            desc.programs[1].push_back(shaderfile::programContainer(1));
            desc.parameterSetSize = 4;
            desc.parameterSets = {shaderfile::wordRecord({0}), shaderfile::wordRecord({1})};
            desc.techniques.push_back({0, 1, -1, -1, -1, -1, 0});
        }
        shaderfile::Accessory wave{"OcWave", 0, {}};
        if (shoaling >= 0)
            wave.options.push_back({int32_t(vxgl::hashShaderName("Shoaling")), shoaling});
        if (unreflected >= 0)
            wave.options.push_back({int32_t(vxgl::hashShaderName("Unreflected")), unreflected});
        if (!wave.options.empty())
            desc.accessories.push_back(wave);
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        return static_cast<T*>(
            vxgl::createShader<T>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    void draw(vxgl::CShader* shader) {
        ASSERT_TRUE(shader->begin());
        ASSERT_TRUE(shader->setPass(0));
        shader->apply();
        shader->clearPass2();
        shader->end();
    }
    static std::vector<float> param(const vxgl::COceanShader* shader, uint32_t k, uint32_t count = 4) {
        return materialoverrides::rowFloats(shader->getParameterTable(), k, count);
    }
};

} // namespace watertest
