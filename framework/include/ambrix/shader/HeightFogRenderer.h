// The height-fog pass of the deferred frame: it lays up to two layers of height fog over the lit
// scene with the height fog shader drawn over a full-screen plane, and hands the same description
// to every material carrying the height fog accessory. The render manager owns one, copies the
// environment's height fog into it and runs it in its height-fog step; the field world gives it
// the camera height each frame.
#pragma once

#include <cstdint>

#include "ambrix/render/RenderManager.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11Texture;
class CFigurePlane;
class CHeightFogShader;
} // namespace vxgl

namespace ambrix {

class HeightFogRenderer {
public:
    static constexpr const char* kShaderPath = "RES:Shader/HeightFog.g1s";
    static constexpr uint32_t kPlaneColor = 0xFFFFFFFFu;

    HeightFogRenderer() = default;
    ~HeightFogRenderer();
    HeightFogRenderer(const HeightFogRenderer&) = delete;
    HeightFogRenderer& operator=(const HeightFogRenderer&) = delete;

    // Releases what it holds, then loads the shader on the device (null: the system's) and, when
    // the file opens, starts with layer 0 a white fog from height 150 down to -1 with a fade-in
    // from 410 to 1000 switched off, and makes the plane. A missing file leaves shader, plane and
    // layers empty.
    void create(vxgl::CDX11GraphicsDevice* device = nullptr);
    void release();
    void setEnvironment(const EnvDataHeightFog& block) { m_layers = block; }
    void setHeightOffset(float height) { m_heightOffset = height; }
    // Writes the accessories' fog description: kinds (modes 1/4, 2/5, 3/6 give 0, 1, 2; any other
    // mode no fog type), colours, ranges (raised by the height offset for modes 4-6), the fade-in
    // as the second range, fluctuation speeds and waves.
    void applyToAccessories() const;
    // The accessories' fog types of layers 0-2 back to none.
    static void resetFogTypes();
    void setBackgroundVariant(int32_t value);
    // Pushes target with the depth input as depth target, then draws every pass of the shader over
    // the plane with the colour source and depth input, the fade-in of layer 0 and both layers at
    // their stored heights; fill mode and target set are put back. Without a shader only the push
    // and pop are recorded. Answers whether the plane was drawn.
    // Where layer 0's fade-in is on with start < end, the fog leaves every pixel nearer than the
    // start as it is: draw then tests the plane's depth (at the start) against the depth input, so
    // those pixels run no program and keep what the target held, which the caller fills with the
    // colour source beforehand (fadesInFromStart says when). With the background variant set,
    // a pass whose key the shader file stores no set for draws nothing (the scene set's program,
    // which such a key falls back to, leaves the background's pixels as they are).
    bool draw(vxgl::CDX11Texture* target, vxgl::CDX11Texture* colorSource, vxgl::CDX11Texture* depthInput);
    bool fadesInFromStart() const;

    vxgl::CHeightFogShader* getShader() const { return m_shader; }
    vxgl::CFigurePlane* getPlane() const { return m_plane; }
    const EnvDataHeightFog& getLayers() const { return m_layers; }
    float getHeightOffset() const { return m_heightOffset; }

private:
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CHeightFogShader* m_shader = nullptr;
    vxgl::CFigurePlane* m_plane = nullptr;
    EnvDataHeightFog m_layers{};
    float m_heightOffset = 0.0f;
    int32_t m_backgroundVariant = 0;
};

} // namespace ambrix
