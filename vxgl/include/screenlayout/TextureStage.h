// Texture stages of panes: the record a pane owns per stage (corner texture coordinates, the
// texture transform and the stage property), and the two property classes. The full property
// keeps the texture bound now and the textures the stage can switch between, and tells its pane
// whenever the bound texture changes; the minimal one (text boxes) carries the blend settings
// only.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/TextureSources.h"

namespace vxgl {
class CDX11Texture;
}

namespace vxgl::scl {

class CPaneBase;

// A stage's settings as the layout shader reads them, padded to 8 bytes.
struct S_TEXTURE_STAGE_SETTINGS {
    uint8_t colourBlendMode = 4;
    uint8_t alphaBlendMode = 0;
    uint8_t reserved[6] = {};
};
static_assert(sizeof(S_TEXTURE_STAGE_SETTINGS) == 8);

// A texture and the settings of the stage it is drawn in.
struct S_TEXTURE_ENTRY {
    CDX11Texture* texture = nullptr;
    S_TEXTURE_STAGE_SETTINGS settings;
};

// What a stage property tells its pane: the values address element pointers for "TextureHandle"
// and int32 texture indices for "TextureHandleByID".
struct S_TEXTURE_STAGE_EVENT {
    uint32_t stage;
    int32_t part;
    const void* oldValue;
    const void* newValue;
};
using TextureStageChangedHandler = void (*)(void* receiver, const char* propertyName,
                                            const S_TEXTURE_STAGE_EVENT& event);
// The pane's handler entry: forwards to the receiver's onTextureStageChanged.
void paneTextureStageChanged(void* receiver, const char* propertyName, const S_TEXTURE_STAGE_EVENT& event);

class CTextureStageMinConfigProperty {
public:
    using ElementList = prvt::S_SCL_ARRAY_EX<prvt::S_LAYOUT_TEXELEM*>;

    CTextureStageMinConfigProperty() = default;
    CTextureStageMinConfigProperty(const CTextureStageMinConfigProperty&) = delete;
    CTextureStageMinConfigProperty& operator=(const CTextureStageMinConfigProperty&) = delete;

    virtual prvt::S_LAYOUT_TEXELEM* getTextureHandle() const { return nullptr; }
    virtual uint32_t getElementCount() const { return 0; }
    virtual prvt::S_LAYOUT_TEXELEM* getElement(uint32_t index) const { return nullptr; }
    virtual void setTextureHandle(prvt::S_LAYOUT_TEXELEM* element) {}
    virtual void setTextureHandleByID(int32_t index) {}
    virtual void addElement(prvt::S_LAYOUT_TEXELEM* element) {}
    virtual ElementList* getElementList() { return nullptr; }
    virtual ~CTextureStageMinConfigProperty() = default;
    virtual void setAllocator(prvt::CMemoryAllocatorRes* resource) {}
    virtual prvt::CMemoryAllocatorRes* getAllocator() const { return nullptr; }
    virtual void reserveElements(uint32_t count) {}
    // Fills {texture null, colour blend mode, alpha blend mode}.
    virtual void getStageSettings(S_TEXTURE_ENTRY* out) const;

    // Texture pattern animation: binds the element at the truncated value; outside the list
    // nothing is selected (a property without elements ignores every value).
    void applyPattern(double value);

    uint8_t colourBlendMode = 4;
    uint8_t alphaBlendMode = 0;
};

class CTextureStageProperty final : public CTextureStageMinConfigProperty {
public:
    CTextureStageProperty() = default;
    ~CTextureStageProperty() override;

    prvt::S_LAYOUT_TEXELEM* getTextureHandle() const override { return m_texture; }
    uint32_t getElementCount() const override { return m_elements.getCount(); }
    prvt::S_LAYOUT_TEXELEM* getElement(uint32_t index) const override;
    // Binds the element and notifies, even when it is already bound.
    void setTextureHandle(prvt::S_LAYOUT_TEXELEM* element) override;
    // Unbinds and notifies with the old index (-1 when nothing was bound) and the given one.
    void setTextureHandleByID(int32_t index) override;
    void addElement(prvt::S_LAYOUT_TEXELEM* element) override;
    ElementList* getElementList() override { return &m_elements; }
    void setAllocator(prvt::CMemoryAllocatorRes* resource) override;
    prvt::CMemoryAllocatorRes* getAllocator() const override { return m_elements.getPreferredRes(); }
    void reserveElements(uint32_t count) override { m_elements.expand(count); }

    CPaneBase* owner = nullptr;
    TextureStageChangedHandler handler = nullptr;
    int32_t ownerAdjustment = 0;
    int32_t stage = 0;
    int32_t part = 0;

private:
    void notify(const char* name, const void* oldValue, const void* newValue);

    ElementList m_elements;
    prvt::S_LAYOUT_TEXELEM* m_texture = nullptr;
};

struct S_TEXTURE_STAGE_TRANSFORM {
    float translateU = 0.0f;
    float translateV = 0.0f;
    // Read by no drawing operation; the file reader fills them.
    float unread[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    float rotationDegrees = 0.0f;
    float reserved = 0.0f;
    float scaleU = 1.0f;
    float scaleV = 1.0f;
};

struct S_TEXTURE_STAGE {
    CTextureStageProperty* property = nullptr;
    // Corners 0 to 3: top-left, top-right, bottom-left, bottom-right.
    S_UV corners[4];
    S_TEXTURE_STAGE_TRANSFORM transform;
    // Frees the record; null when the record lies inside a pane's fixed block.
    IMemoryAllocator* recordAllocator = nullptr;
    alignas(16) unsigned char propertyStorage[sizeof(CTextureStageProperty)];
};

// A record from the first resource with room (the given one, the pane's layout's, the global),
// aligned to 16; null when none has room or the allocation fails.
S_TEXTURE_STAGE* allocateTextureStage(CPaneBase* pane, prvt::CMemoryAllocatorRes* resource);
S_TEXTURE_STAGE* constructTextureStage(void* memory, IMemoryAllocator* recordAllocator,
                                       prvt::CMemoryAllocatorRes* resource);
void releaseTextureStage(S_TEXTURE_STAGE* record);

} // namespace vxgl::scl
