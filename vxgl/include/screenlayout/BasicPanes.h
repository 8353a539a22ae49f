// The concrete panes a layout creates by kind, other than the text box: null panes (grouping and
// placement only), picture panes (one textured quad with up to three texture stages) and window
// panes (a frame of nine quads laid out from the pane's size and four border widths, or one row of
// three in the three-part mode). Picture panes and window parts hand the display list their draw
// information and a graphics resource that writes their quads.
#pragma once

#include <cstdint>

#include "screenlayout/DrawInfo.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace vxgl::scl {

inline constexpr uint32_t kMaxPaneTextureStages = 3;

class CNullPane final : public CPaneBase {
public:
    CNullPane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world, Matrix4* local,
              bool growable, CLayout* layout)
        : CPaneBase(owner, name, KIND_NULL, world, local, growable, 1, layout) {}

    S_BLEND_INFO* getBlendInfo(uint32_t part) override { return part == 0 ? &m_blend : nullptr; }
    uint32_t getVertexColourCount() const override { return 4; }
    bool supportsAnimationGroup(int32_t, int32_t group) const override { return group >= 0 && group < 3; }
    // Null panes draw nothing themselves; their children still draw.
    bool draw(CLayoutDisplayListMaster* master) override;

private:
    S_BLEND_INFO m_blend;
};

class CPicturePane final : public CPaneBase {
public:
    CPicturePane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world, Matrix4* local,
                 bool growable, CLayout* layout);
    ~CPicturePane() override;

    bool draw(CLayoutDisplayListMaster* master) override;
    bool drawSelf(CLayoutDisplayListMaster* master);

    uint32_t getVertexColour(uint32_t corner) const override { return corner < 4 ? m_vertexColours[corner] : 0; }
    void setVertexColour(uint32_t corner, uint32_t colour) override {
        if (corner < 4)
            m_vertexColours[corner] = colour;
    }
    bool getTexCoord(uint32_t stage, uint32_t corner, uint32_t part, float* u, float* v) const override;
    void setTexCoord(uint32_t stage, uint32_t corner, float u, float v, uint32_t part) override;
    uint32_t* getInterpolationColours(uint32_t part) override { return part == 0 ? m_interpolation : nullptr; }
    S_BLEND_INFO* getBlendInfo(uint32_t part) override { return part == 0 ? &m_blend : nullptr; }
    float* getIndirectTextureScale(uint32_t part) override { return part == 0 ? m_indirectScale : nullptr; }
    CTextureStageProperty* getTextureStageProperty(uint32_t stage, uint32_t part) const override;
    S_TEXTURE_STAGE* getTextureStage(uint32_t stage, uint32_t part) const override;
    uint32_t getTextureStageCount(uint32_t) const override { return m_stageCount; }
    // At most three stages; without a live layout (and before the containers exist) the stages are
    // made later by prepareContainers.
    void setTextureStageCount(uint32_t count);
    uint32_t getAllocatedStageCount() const { return m_allocatedStageCount; }
    uint32_t getVertexColourCount() const override { return 4; }
    bool supportsAnimationGroup(int32_t, int32_t group) const override { return group >= 0 && group < 7; }
    uint32_t getDrawPartCount() const override { return 1; }
    uint64_t getVertexBytes() const override;
    uint64_t getIndexBytes() const override { return 24; }
    uint64_t getCopyBytes() const override;
    bool prepareContainers(prvt::CMemoryAllocatorRes* resource, uint32_t childCapacity,
                           uint32_t bindingCapacity) override;
    void releaseResources() override;

    prvt::CPaneGraphicsResource* getGraphicsResource() const { return m_resource; }
    prvt::CPaneDrawInfo* getDrawInfo() const { return m_drawInfo; }

protected:
    uint64_t getExtraContainerBytes() const override;
    void onExtraContainerBytes(void* extra) override;

private:
    void releaseOwnResources();
    void setupStage(S_TEXTURE_STAGE* record, uint32_t index);
    prvt::CMemoryAllocatorRes* stageResource() const;

    uint32_t m_vertexColours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t m_interpolation[2] = {0u, 0x01010101u};
    S_BLEND_INFO m_blend;
    float m_indirectScale[2] = {1.0f, 1.0f};
    S_TEXTURE_STAGE* m_stages[kMaxPaneTextureStages] = {};
    prvt::CPaneGraphicsResource* m_resource = nullptr;
    prvt::CPaneDrawInfo* m_drawInfo = nullptr;
    uint8_t m_stageCount = 0;
    uint8_t m_allocatedStageCount = 0;
    alignas(16) unsigned char m_resourceStorage[sizeof(prvt::CPaneGraphicsResource)];
    alignas(16) unsigned char m_drawInfoStorage[sizeof(prvt::CPaneDrawInfo)];
};

class CWindowPane;

namespace prvt {

// Writes one window part's quad; a copy reads its snapshot.
class CWindowPartGraphicsResource final : public IGraphicsResource {
public:
    static constexpr uint8_t kFlagCopy = 1;
    static constexpr uint8_t kFlagStageTransforms = 2;

    struct S_SNAPSHOT {
        void* unused;
        S_UV* coords;
        int16_t width;
        int16_t height;
        uint8_t vertexColourCount;
        uint8_t stageCount;
        uint8_t reserved;
        uint8_t positionCode;
        uint32_t colours[4];
    };

    explicit CWindowPartGraphicsResource(void* part) : m_part(part) {}
    ~CWindowPartGraphicsResource() override;

    bool writeVertices(CLayoutDisplayListMaster* master) override;
    bool canCopy() const override { return true; }
    IGraphicsResource* copyTo(void* memory) const override;
    // 80 bytes plus 32 per stage.
    uint64_t getCopySize() const override;
    uint8_t getFlags() const { return m_flags; }

private:
    void* m_part;
    S_SNAPSHOT* m_snapshot = nullptr;
    uint8_t m_flags = 0;
    uint8_t m_flip = 0;
};

// The live draw information of a window part: the part's matrix, blend block, stages and indirect
// scale, the pane's alpha and mask; black 0 and white 0xFFFFFFFF interpolation colours.
class CWindowPanePartsDrawInfo final : public ISpriteDrawInfo {
public:
    explicit CWindowPanePartsDrawInfo(void* part) : m_part(part) {}
    ~CWindowPanePartsDrawInfo() override { m_part = nullptr; }

    int32_t getDrawType() const override { return kDrawTypeGeometry; }
    bool usesMask() const override;
    int32_t getMaskIndex() const override;
    const Matrix4* getWorldMatrix() const override;
    IDrawInfo* copyTo(void* memory) const override;
    uint64_t getCopySize() const override { return sizeof(CSpriteDrawInfo); }
    int32_t getKind() const override { return kDrawKindSprite; }
    bool hasShaderParameters() const override;
    uint32_t getTextureCount() const override;
    void getInterpolationColours(uint32_t out[2]) const override;
    void getBlendInfo(S_DRAW_BLEND_INFO* out) const override;
    void getTexture(uint32_t stage, S_TEXTURE_ENTRY* out) const override;
    void getShaderVector(float out[2]) const override;
    bool isPrimary() const override { return true; }

private:
    void* m_part;
};

} // namespace prvt

class CWindowPane final : public CPaneBase {
public:
    static constexpr uint8_t kPartCount = 10;
    static constexpr uint32_t kFrameParts = 9;

    struct S_WINDOW_FRAME {
        float top = 16.0f;
        float bottom = 16.0f;
        float left = 16.0f;
        float right = 16.0f;
        // 0 nine parts; any other value the middle row only (parts 2, 5 and 8).
        int32_t mode = 0;
    };

    class CParts {
    public:
        uint32_t colours[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
        S_BLEND_INFO blend;
        float indirectScale[2] = {1.0f, 1.0f};
        int16_t size[2] = {0, 0};
        float position[2] = {0.0f, 0.0f};
        float unused[2] = {0.0f, 1.0f};
        S_TEXTURE_STAGE* stages[kMaxPaneTextureStages] = {};
        CWindowPane* owner = nullptr;
        prvt::CWindowPanePartsDrawInfo* drawInfo = nullptr;
        prvt::CWindowPartGraphicsResource* resource = nullptr;
        Matrix4* world = nullptr;
        int32_t partIndex = 10;
        int32_t positionIndex = 9;
        uint8_t stageCount = 0;
        uint8_t positionCode = 0x11;
        uint8_t enabled = 1;
        Matrix4 worldStorage;
        alignas(16) unsigned char drawInfoStorage[sizeof(prvt::CWindowPanePartsDrawInfo)];
        alignas(16) unsigned char resourceStorage[sizeof(prvt::CWindowPartGraphicsResource)];

        // Back to the reset values (part index 10, position index 9, code 0x11, enabled).
        void reset();
        // The stage's corner coordinates; the corner defaults beyond the stage count.
        S_UV getCoord(uint32_t stage, uint32_t corner) const;
    };

    CWindowPane(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, Matrix4* world, Matrix4* local,
                bool growable, CLayout* layout);
    ~CWindowPane() override;

    bool draw(CLayoutDisplayListMaster* master) override;
    bool drawSelf(CLayoutDisplayListMaster* master);

    uint32_t getVertexColour(uint32_t corner) const override;
    void setVertexColour(uint32_t corner, uint32_t colour) override;
    bool getTexCoord(uint32_t stage, uint32_t corner, uint32_t part, float* u, float* v) const override;
    void setTexCoord(uint32_t stage, uint32_t corner, float u, float v, uint32_t part) override;
    S_BLEND_INFO* getBlendInfo(uint32_t part) override;
    float* getIndirectTextureScale(uint32_t part) override;
    CTextureStageProperty* getTextureStageProperty(uint32_t stage, uint32_t part) const override;
    S_TEXTURE_STAGE* getTextureStage(uint32_t stage, uint32_t part) const override;
    uint32_t getTextureStageCount(uint32_t part) const override;
    void setTextureStageCount(uint32_t count, uint32_t part);
    S_WINDOW_FRAME* getWindowFrame() { return &m_frame; }
    // Lays out the parts, updates the pane's matrix, then the parts' matrices.
    bool updateWorldMatrix(const Matrix4* extra) override;
    // False (nothing changed) when the borders do not fit the pane.
    bool layoutParts();
    uint32_t getVertexColourCount() const override { return 4; }
    bool supportsAnimationGroup(int32_t part, int32_t group) const override {
        return part == 0 && (group == 0 || group == 1 || group == 2 || group == 6);
    }
    uint32_t getDrawPartCount() const override { return kFrameParts; }
    uint64_t getVertexBytes() const override;
    uint64_t getIndexBytes() const override { return 216; }
    uint64_t getCopyBytes() const override;
    bool prepareContainers(prvt::CMemoryAllocatorRes* resource, uint32_t childCapacity,
                           uint32_t bindingCapacity) override;
    void releaseResources() override;

    // Parts 1 to 9; null otherwise or after release.
    CParts* getPart(uint32_t part) const { return part >= 1 && part <= kFrameParts ? m_parts[part - 1] : nullptr; }

protected:
    uint64_t getExtraContainerBytes() const override;
    void onExtraContainerBytes(void* extra) override;

private:
    void releaseOwnResources();
    void buildParts();
    void setupStage(S_TEXTURE_STAGE* record, uint32_t stage, int32_t part);

    S_BLEND_INFO m_blend;
    S_WINDOW_FRAME m_frame;
    CParts* m_parts[kFrameParts] = {};
    CParts m_partStorage[kFrameParts];
};

} // namespace vxgl::scl
