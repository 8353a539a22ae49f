// Support for the layout drawing tests: a pane that draws like a picture pane or a text box from
// values a test sets (texture stages with their records, corner colours, blend block, text
// targets), and a texture that stands for a bound texture.
#pragma once

#include "TestTextures.h"
#include <cstdint>
#include <new>

#include "screenlayout/DrawInfo.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"
#include "vxgl/dx11/Texture.h"

namespace scldraw {

// Answers the queries of layout drawing code from plain public fields, so a test sets a value and
// the next getter call returns it. The constructor builds up to three texture stages inside the
// pane's own storage and ties their properties back to the pane; the destructor releases them
// again. Queries about a part other than 0 get zero, null or false where the part is looked at.
// BoundTexture supplies a real texture for such a stage through an element that points at a
// handle, and both must outlive the drawing that uses them.
class DrawTestPane final : public vxgl::scl::CPaneBase {
public:
    // The base receives the addresses of two matrices that are constructed after it, so their
    // values are set in the body.
    DrawTestPane(const char* name, uint8_t kind, uint32_t stages)
        : CPaneBase(vxgl::scl::prvt::S_OBJECT_MEMORY_OWNER{}, name, kind, &m_world, &m_local, true, 1, nullptr),
          m_stageCount(stages) {
        m_world = Matrix4::identity();
        m_local = Matrix4::identity();
        for (uint32_t i = 0; i < stages && i < 3; ++i) {
            m_stages[i] = vxgl::scl::constructTextureStage(&m_stageMemory[i], nullptr, nullptr);
            // Owner, handler and stage number together let a change on the property be traced to
            // this pane and this stage.
            m_stages[i]->property->owner = this;
            m_stages[i]->property->handler = vxgl::scl::paneTextureStageChanged;
            m_stages[i]->property->stage = int32_t(i);
        }
    }
    ~DrawTestPane() override {
        for (vxgl::scl::S_TEXTURE_STAGE* stage : m_stages)
            vxgl::scl::releaseTextureStage(stage);
    }

    uint32_t getTextureStageCount(uint32_t part) const override { return part == 0 ? m_stageCount : 0; }
    vxgl::scl::S_TEXTURE_STAGE* getTextureStage(uint32_t stage, uint32_t part) const override {
        return part == 0 && stage < 3 ? m_stages[stage] : nullptr;
    }
    // On false, u and v are left as the caller had them.
    bool getTexCoord(uint32_t stage, uint32_t corner, uint32_t, float* u, float* v) const override {
        if (stage >= m_stageCount || corner > 3 || m_stages[stage] == nullptr)
            return false;
        *u = m_stages[stage]->corners[corner].u;
        *v = m_stages[stage]->corners[corner].v;
        return true;
    }
    uint32_t getVertexColourCount() const override { return vertexColourCount; }
    uint32_t getVertexColour(uint32_t corner) const override { return corner < 4 ? colours[corner] : 0; }
    vxgl::scl::S_BLEND_INFO* getBlendInfo(uint32_t part) override { return part == 0 ? &blend : nullptr; }
    uint32_t* getInterpolationColours(uint32_t part) override { return part == 0 ? interpolation : nullptr; }
    float* getIndirectTextureScale(uint32_t part) override { return part == 0 ? indirect : nullptr; }
    vxgl::CDX11Texture* getTextTexture() const override { return textTexture; }
    vxgl::CDX11Texture* getShadowTexture() const override { return shadowTexture; }
    vxgl::CDX11Texture* getOutlineTexture() const override { return outlineTexture; }
    // Part 0 supports each group except 4, which follows animatesStages.
    bool supportsAnimationGroup(int32_t part, int32_t group) const override {
        return part == 0 && (group != 4 || animatesStages);
    }
    void getTextAttributes(vxgl::scl::S_TEXT_ATTRIBUTES* out) const override { *out = attributes; }
    bool isMarqueeScrolling() const override { return marquee; }
    const char16_t* getDrawText() const override { return text; }

    vxgl::scl::S_TEXTURE_STAGE* stage(uint32_t i) { return m_stages[i]; }
    // Writes straight into the matrix the base was given; the local matrix stays identity.
    void setWorldTranslation(float x, float y, float z) {
        m_world.at(3, 0) = x;
        m_world.at(3, 1) = y;
        m_world.at(3, 2) = z;
    }

    uint32_t vertexColourCount = 4;
    // Four different values, so a swapped corner shows; the last also has a top byte of 0x80
    // instead of 0xFF.
    uint32_t colours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80FFFFFFu};
    vxgl::scl::S_BLEND_INFO blend;
    uint32_t interpolation[2] = {0x11223344u, 0x55667788u};
    float indirect[2] = {0.25f, 0.5f};
    vxgl::CDX11Texture* textTexture = nullptr;
    vxgl::CDX11Texture* shadowTexture = nullptr;
    vxgl::CDX11Texture* outlineTexture = nullptr;
    bool animatesStages = false;
    bool marquee = false;
    vxgl::scl::S_TEXT_ATTRIBUTES attributes;
    const char16_t* text = nullptr;

private:
    Matrix4 m_world;
    Matrix4 m_local;
    uint32_t m_stageCount;
    vxgl::scl::S_TEXTURE_STAGE* m_stages[3] = {};
    // m_stages points into this array, so the stages live exactly as long as the pane's storage.
    alignas(16) vxgl::scl::S_TEXTURE_STAGE m_stageMemory[3];
};

// Binds a texture object's handle to a stage through a layout-less element.
struct BoundTexture {
    // The element points at the handle and the handle at the texture; copying is deleted because a
    // copy's element would still point into the first object.
    explicit BoundTexture(uint16_t size = 8) : texture(testsupport::makeTestTexture(size, size)) {
        handle.texture = texture;
        element.kind = vxgl::scl::prvt::kTexElemHandle;
        element.source = &handle;
    }
    ~BoundTexture() { texture->release(); }
    BoundTexture(const BoundTexture&) = delete;
    BoundTexture& operator=(const BoundTexture&) = delete;

    vxgl::CDX11Texture* texture;
    vxgl::scl::S_TEXTURE_HANDLE handle;
    vxgl::scl::prvt::S_LAYOUT_TEXELEM element;
};

} // namespace scldraw
