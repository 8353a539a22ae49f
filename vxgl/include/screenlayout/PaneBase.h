// The base of every pane of a screen layout: its name, its place in the pane tree, placement
// (translation, rotation, scale, size, origin and anchor), visibility and alpha, local and world
// matrices, and the animation curves bound to its properties. It applies animation values, keeps
// the matrices up to date (a translation-only fast path for unrotated trees), converts placement
// when re-parented, and releases its children, curves and memory. Panes are counted; a pane
// counts as a back reference on its layout, which therefore lives as long as any of its panes.
#pragma once

#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutObjectMemory.h"
#include "screenlayout/TextFormat.h"
#include "screenlayout/TextureSources.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl::scl {

class CFunctionCurve;
class CLayout;
class CTextureStageMinConfigProperty;
struct S_TEXTURE_STAGE;

// Four floats, w = 1 when made from x, y, z.
struct S_FLOAT_VECTOR4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// The blend block of a drawn pane part.
struct S_BLEND_INFO {
    uint32_t blendDescription = 0x00554400u;
    uint8_t alphaTestFunction = 7;
    uint8_t alphaTestReference = 0;
    uint8_t alpha = 255;
};

// Placement and colour writes within this tolerance change nothing.
inline constexpr float kLayoutTolerance = 0.0011920929f;
inline constexpr int32_t kAnimationKindCount = 57;

// The attribute group (0 to 6) of an animation kind; -1 outside 0 to 56.
int32_t animationGroupOfKind(int32_t kind);

class CLayoutDisplayListMaster;

class IDrawingObject {
public:
    virtual ~IDrawingObject() = default;
    // Records the object (and what it draws beneath it) into the master; false when a packet was
    // refused. Objects that draw nothing answer true.
    virtual bool draw(CLayoutDisplayListMaster* master) { return true; }
};

class CPaneBase : public IDrawingObject, public CResource {
public:
    enum Kind : uint8_t {
        KIND_NULL = 0,
        KIND_PICTURE = 1,
        KIND_TEXT_BOX = 2,
        KIND_WINDOW = 3,
        KIND_RESET = 4,
    };
    // Flag bits.
    enum : int32_t {
        kFlagAlphaToChildren = 0,
        kFlagBlendOff = 1,
        kFlagLocalValid = 2,
        kFlagWorldValid = 3,
        kFlagTranslationChanged = 4,
        kFlagOffered = 5,
        kFlagHidden = 6,
        kFlagLayoutMode = 7,
        kFlagPrepared = 8,
        kFlagFullRebuild = 9,
        kFlagRotated = 10,
        kFlagOwnerCounted = 11,
        kFlagFactoryMade = 12,
        kFlagTextureEvents = 13,
        kFlagDrawAlways = 14,
        kFlagGrowable = 15,
        kFlagStoragePrepared = 16,
    };

    struct S_ANIMATION_BOUND_INFO {
        CFunctionCurve* curve;
        int32_t part;
        int16_t kind;
    };

    // The owner is where the pane's memory came from (a counted shared block or an allocator).
    CPaneBase(const prvt::S_OBJECT_MEMORY_OWNER& owner, const char* name, uint8_t kind, Matrix4* world,
              Matrix4* local, bool growable, uint8_t partCount, CLayout* layout);
    ~CPaneBase() override;
    CPaneBase(const CPaneBase&) = delete;
    CPaneBase& operator=(const CPaneBase&) = delete;

    // ---- drawing-object operations ----
    virtual uint32_t getVertexColour(uint32_t corner) const { return 0; }
    virtual void setVertexColour(uint32_t corner, uint32_t colour) {}
    void setVertexColourTree(uint32_t corner, uint32_t colour);
    virtual bool getTexCoord(uint32_t stage, uint32_t corner, uint32_t part, float* u, float* v) const { return false; }
    virtual void setTexCoord(uint32_t stage, uint32_t corner, float u, float v, uint32_t part) {}
    // Black then white colour of a part; null when the pane has none.
    virtual uint32_t* getInterpolationColours(uint32_t part) { return nullptr; }
    virtual S_BLEND_INFO* getBlendInfo(uint32_t part) { return nullptr; }
    virtual float* getIndirectTextureScale(uint32_t part) { return nullptr; }
    virtual const char16_t* getText() const { return nullptr; }
    virtual void setText(const char16_t* text, uint32_t length) {}
    virtual void updateDrawState(const Vector3* eye);
    // Answers whether the world matrix was recomputed.
    virtual bool updateWorldMatrix(const Matrix4* extra);
    virtual uint32_t getVertexColourCount() const { return 0; }
    Matrix4* getWorldMatrix() const { return m_world; }
    Matrix4* getLocalMatrix() const { return m_local; }
    virtual uint32_t getTextureStageCount(uint32_t part) const { return 0; }
    // The texture handle of a stage; panes with texture stages answer theirs.
    virtual S_TEXTURE_HANDLE* getStageTextureHandle(uint32_t stage, uint32_t part) const { return nullptr; }
    virtual bool supportsAnimationGroup(int32_t part, int32_t group) const { return false; }
    virtual uint32_t getDrawPartCount() const { return 0; }
    virtual uint64_t getVertexBytes() const { return 0; }
    virtual uint64_t getIndexBytes() const { return 0; }
    virtual uint64_t getCopyBytes() const { return 0; }
    // Sizes the children and bindings containers once after construction.
    virtual bool prepareContainers(prvt::CMemoryAllocatorRes* resource, uint32_t childCapacity,
                                   uint32_t bindingCapacity);
    // A stage's texture changed: event names "TextureHandle" (the values address the old and new
    // element pointers) and "TextureHandleByID" (they address the old and new texture ids).
    virtual void onTextureStageChanged(const char* propertyName, uint32_t stage, int32_t part, const void* oldValue,
                                       const void* newValue);
    virtual void applySubTextureCoords();
    virtual void onAddedToLayout() {}

    // ---- what draw information reads; the panes that draw answer their own ----
    // The stage record of a part's texture stage; null without one.
    virtual S_TEXTURE_STAGE* getTextureStage(uint32_t stage, uint32_t part) const { return nullptr; }
    // The property of a part's texture stage (its bound texture and pattern list); null without one.
    virtual CTextureStageMinConfigProperty* getTextureStageProperty(uint32_t stage, uint32_t part) const {
        return nullptr;
    }
    // The render targets a text box draws its text, shadow and outline into.
    virtual CDX11Texture* getTextTexture() const { return nullptr; }
    virtual CDX11Texture* getShadowTexture() const { return nullptr; }
    virtual CDX11Texture* getOutlineTexture() const { return nullptr; }
    // The text as drawn (a marquee may show part of it).
    virtual const char16_t* getDrawText() const { return getText(); }
    virtual void getTextAttributes(S_TEXT_ATTRIBUTES* out) const {
        if (out != nullptr)
            *out = S_TEXT_ATTRIBUTES{};
    }
    // True while a marquee runs and no longer waits: the scroll edges then apply.
    virtual bool isMarqueeScrolling() const { return false; }
    // False while a text box waits for its text to be drawn into its targets.
    virtual bool isDrawInfoReady() const { return true; }
    // Bit 0 shader parameters, bit 1 uses a view mask.
    uint32_t getMaskWord() const { return m_maskFlags; }
    void setMaskWord(uint32_t word) { m_maskFlags = word; }
    int32_t getMaskIndex() const { return m_maskIndex; }
    void setMaskIndex(int32_t index) { m_maskIndex = index; }
    // Releases children, curves, the fixed block and the layout (factory-made panes only), then
    // resets the pane.
    virtual void releaseResources();

    void destroySelf() override;

    // ---- non-virtual ----
    const char* getName() const { return m_name != nullptr ? m_name : ""; }
    uint8_t getKind() const { return m_kind; }
    uint8_t getPartCount() const { return m_partCount; }
    uint32_t getFlags() const { return m_flags; }
    void setFlag(int32_t bit, bool on) {
        if (bit < 0 || bit >= 32)
            return;
        if (on)
            m_flags |= 1u << bit;
        else
            m_flags &= ~(1u << bit);
    }
    bool testFlag(int32_t bit) const { return bit >= 0 && bit < 32 && (m_flags >> bit & 1u) != 0; }
    void setVisible(bool visible) { setFlag(kFlagHidden, !visible); }
    // The pane's own visibility (bit 6 clear).
    bool isVisible() const { return !testFlag(kFlagHidden); }
    bool isVisibleInTree() const;

    S_FLOAT_VECTOR4 getPosition() const;
    void setPosition(const S_FLOAT_VECTOR4& position);
    const float* getRotation() const { return m_rotation; }
    void setRotation(const float rotation[4]);
    const float* getScale() const { return m_scale; }
    void setScale(float x, float y);
    const int16_t* getSize() const { return m_size; }
    void setSize(int16_t width, int16_t height) {
        m_size[0] = width;
        m_size[1] = height;
    }
    const float* getWorldScale() const { return m_worldScale; }
    // With a parent link: the translation of the refreshed world transform, w = 1; without one the
    // local position.
    S_FLOAT_VECTOR4 getWorldPosition();
    bool hasParentLink() const { return m_parent != nullptr; }
    uint8_t getOrigin() const { return m_origin; }
    void setOrigin(uint8_t origin) { m_origin = origin; }
    uint8_t getAnchor() const { return m_anchor; }
    void setAnchor(uint8_t anchor) { m_anchor = anchor; }
    uint8_t getEffectiveAlpha() const { return m_effectiveAlpha; }
    float getDepthKey() const { return m_depthKey; }

    CLayout* getLayout() const { return m_layout; }
    void setLayout(CLayout* layout);
    bool hasLiveLayout() const;
    CPaneBase* getParent() const { return m_parent; }
    uint32_t getChildCount() const { return m_children.getCount(); }
    CPaneBase* getChild(uint32_t index) const { return index < m_children.getCount() ? m_children[index] : nullptr; }
    // Room in the children container (children attach without growing it until it is full).
    uint32_t getChildCapacity() const { return uint32_t(m_children.getCapacity()); }
    // Makes room for n more children; false when the container cannot grow.
    bool reserveChildren(uint32_t n);
    // Puts the children in the order the layout's depth sort gives its pane list (the deepest
    // first, so the nearest is drawn last), keeping the order of children of equal depth. Children
    // draw in their order; a layout's depth sort orders only its list of panes, so a caller whose
    // overlapping children change depth asks for this after their depth keys are updated.
    void sortChildrenByDepth();
    int16_t getListIndex() const { return m_listIndex; }
    void setListIndex(int16_t index) { m_listIndex = index; }
    void* getListNode() const { return m_listNode; }
    void setListNode(void* node) { m_listNode = node; }

    void rebuildLocalMatrix();
    // Appends child to parent (counting it); with keepPlacement the child keeps its screen place.
    // Null when either is missing or the parent's children are full.
    static CPaneBase* attachTo(CPaneBase* parent, CPaneBase* child, bool keepPlacement);
    void updateTree(const Matrix4* extra);
    void updateDrawStateTree(const Vector3* eye);

    // The twelve enables: groups 0 to 3, stage transforms 0 to 2, the indirect scale, stage
    // patterns 0 to 2, visibility.
    void applyAnimation(double frame, const bool enables[12]);
    void applyAnimationValue(int32_t part, int32_t group, int32_t kind, double value);
    bool bindCurve(int32_t kind, CFunctionCurve* curve, bool overwrite, int32_t part);
    bool copyBindings(CPaneBase* source, bool overwrite, bool share, int32_t part);
    bool findBinding(int32_t kind, int32_t part) const;
    CFunctionCurve* getBoundCurve(int32_t kind, int32_t part) const;
    uint32_t getBindingCount() const { return m_bindings.getCount(); }
    const S_ANIMATION_BOUND_INFO* getBinding(uint32_t index) const {
        return index < m_bindings.getCount() ? m_bindings.at(index) : nullptr;
    }
    void remapTexCoords(const prvt::S_LAYOUT_TEXELEM* newElement, const prvt::S_LAYOUT_TEXELEM* oldElement,
                        uint32_t stage, uint32_t part);

protected:
    // Extra bytes a subclass wants in the fixed container block.
    virtual uint64_t getExtraContainerBytes() const { return 0; }
    virtual void onExtraContainerBytes(void* extra) {}

private:
    const S_ANIMATION_BOUND_INFO* findBindingRecord(int32_t kind, int32_t part) const;
    void setBinding(int32_t kind, CFunctionCurve* curve, int32_t part);
    void anchorOffset(const CPaneBase* parent, float* x, float* y) const;
    void resetFields();

    prvt::S_SCL_ARRAY_EX<CPaneBase*> m_children;
    prvt::S_SCL_ARRAY_EX<S_ANIMATION_BOUND_INFO> m_bindings;
    uint32_t m_maskFlags = 0;
    int32_t m_maskIndex = -1;
    float m_rotation[4] = {};
    prvt::S_OBJECT_MEMORY_OWNER m_owner;
    const char* m_name = nullptr;
    void* m_listNode = nullptr;
    CPaneBase* m_parent = nullptr;
    CLayout* m_layout = nullptr;
    Matrix4* m_world = nullptr;
    Matrix4* m_local = nullptr;
    int16_t m_size[2] = {};
    float m_scale[2] = {1.0f, 1.0f};
    float m_worldScale[2] = {1.0f, 1.0f};
    uint32_t m_flags = 0;
    float m_depthKey = 0.0f;
    uint8_t m_origin = 0x11;
    uint8_t m_anchor = 0x11;
    int16_t m_listIndex = -1;
    uint8_t m_kind = KIND_RESET;
    uint8_t m_effectiveAlpha = 255;
    uint8_t m_partCount = 0;
    void* m_fixedBlock = nullptr;
};

} // namespace vxgl::scl
