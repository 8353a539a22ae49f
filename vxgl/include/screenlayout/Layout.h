// One loaded screen layout: the flat list of its panes (the panes form trees through their
// parent and child links), the textures registered under names with the text elements panes
// refer to them by, the named animation sections, the named pane groups and the animators made
// on it. It lives at the start of a counted shared memory block with the objects made after it,
// and it is destroyed only when no pane or group it made still points back at it.
//
// The layout's containers hold the only references to what createPane, createPaneGroup and
// addAnimationSection make; callers keep borrowed pointers (or take a reference of their own).
#pragma once

#include <cstdint>

#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutObjectMemory.h"
#include "screenlayout/List.h"
#include "screenlayout/PaneMaker.h"
#include "screenlayout/ResourceForCircularRef.h"
#include "screenlayout/TextureSources.h"
#include "vxgl/math/Vector.h"

namespace vxgl::scl {

class CAnimatorBase;
class CLayoutSystem;
class CPaneBase;
class CPaneGroup;
class CNullPane;
class CPicturePane;
class CTextBoxPane;
class CWindowPane;

class CLayout : public prvt::CResourceForCircularRef {
public:
    static constexpr uint32_t kTextureNameBytes = 64;
    static constexpr uint32_t kTextureParameterCount = 10;
    // Layout flag bits.
    static constexpr uint32_t kFlagSortPanesByDepth = 1u << 0;
    static constexpr uint32_t kFlagGrowableContainers = 1u << 1;

    struct S_TEXTURE_REGISTER_INFO {
        prvt::S_LAYOUT_TEXELEM* element;
        uint32_t parameters[kTextureParameterCount];
        char name[kTextureNameBytes];
    };
    struct S_TEXTURE_INFO {
        const char* name = nullptr;
        prvt::S_LAYOUT_TEXELEM* element = nullptr;
    };
    struct S_PENDING_TEXTURE {
        const char* name = nullptr;
        uint32_t parameters[kTextureParameterCount] = {};
    };
    struct S_RESOURCE_COUNTS {
        uint64_t vertexBytes = 0;
        uint64_t indexBytes = 0;
        uint64_t copyBytes = 0;
        uint32_t drawParts = 0;
        uint32_t textures = 0;
    };

    // A layout at the start of a new shared block of extraBytes more, from allocator; count 1, or
    // null when the block cannot be had. The layout keeps a reference on system (may be null) until
    // its contents are released and takes its layout mode from it (0 without one); createContext
    // is where the panes it creates make their render targets (null: the system's device).
    static CLayout* create(IMemoryAllocator* allocator, CDX11GraphicsDevice* createContext, CLayoutSystem* system,
                           uint64_t extraBytes, bool growable);
    static uint64_t getObjectSize();
    // Bytes of the arena's data area (the layout object and what was made after it).
    uint64_t getArenaDataSize() const;
    CLayoutSystem* getLayoutSystem() const { return m_system; }
    CDX11GraphicsDevice* getCreateContext() const { return m_createContext; }
    // The size the container resource was made with by the layout builder; 0 when unknown.
    uint32_t getContainerResBytes() const { return m_containerResBytes; }
    void setContainerResBytes(uint32_t bytes) { m_containerResBytes = bytes; }

    ~CLayout() override;
    void releaseContents() override;
    void destroyInPlace() override;

    // Sizes every container once, before anything is added.
    bool setupMemory(prvt::CMemoryAllocatorRes* resource, uint32_t textureCount, uint32_t paneCount,
                     uint32_t groupCount, uint32_t sectionCount);
    prvt::CMemoryAllocatorRes* getAllocatorRes() const { return m_allocatorRes; }
    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }
    int32_t getLayoutMode() const { return m_layoutMode; }
    prvt::S_SHARED_MEMORY_ALLOCATOR& getObjectMemory() { return m_objectMemory; }

    // ---- panes ----
    uint32_t getPaneCount() const { return m_panes.getCount(); }
    // The size the layout was designed for: the root pane's width and height (0 and 0 without
    // panes).
    void getDesignSize(int32_t& width, int32_t& height) const;
    CPaneBase* getPane(uint32_t index) const;
    CPaneBase* findPane(const char* name) const;
    // Appends a pane made elsewhere (counting it); false when the pane list is full.
    bool addPane(CPaneBase* pane);
    bool insertPaneNextTo(CPaneBase* pane, CPaneBase* neighbour, bool after);
    CPaneBase* createPane(const char* name, uint8_t kind, int16_t width, int16_t height, uint32_t childCapacity,
                          uint32_t bindingCapacity = 0);
    // A copy of source (kind, size, placement, visibility, flags and shared curve bindings) under a
    // new name, directly after source in the pane list; null when the list is full.
    CPaneBase* clonePane(const char* name, CPaneBase* source);
    // The position of pane in the pane list; -1 when it is not there.
    int32_t findPaneIndex(const CPaneBase* pane) const;
    void updatePanes(const Vector3* eye);
    void applyAnimationsAt(double time);
    void setPaneBit9Clear(uint32_t value);
    uint32_t getPaneBit9Clear() const { return m_paneBit9Clear; }
    void getResourceCounts(S_RESOURCE_COUNTS* out) const;
    void setFileSettings(uint32_t a, uint32_t b) {
        m_fileSettings[0] = a;
        m_fileSettings[1] = b;
    }
    const uint32_t* getFileSettings() const { return m_fileSettings; }

    // ---- groups ----
    CPaneGroup* createPaneGroup(const char* name, uint32_t paneCapacity);
    CPaneGroup* findPaneGroup(const char* name) const;
    // Counts and appends a group; -1 when the group list is full.
    int32_t addPaneGroup(CPaneGroup* group);
    uint32_t getPaneGroupCount() const { return m_groups.getCount(); }
    CPaneGroup* getPaneGroup(uint32_t index) const { return index < m_groups.getCount() ? m_groups[index] : nullptr; }

    // ---- sections and animators ----
    CAnimationSectionInfo* addAnimationSection(const char* name, uint32_t groupCapacity);
    CAnimationSectionInfo* findAnimationSection(const char* name) const;
    bool addSection(CAnimationSectionInfo* section);
    uint32_t getAnimationSectionCount() const { return m_sections.getCount(); }
    CAnimationSectionInfo* getAnimationSection(uint32_t index) const {
        return index < m_sections.getCount() ? m_sections[index] : nullptr;
    }
    CAnimatorBase* createAnimator(const char* sectionName);
    CAnimatorBase* createAnimatorForPane(const char* sectionName, const char* paneName);
    CAnimatorBase* createAnimatorForGroup(const char* sectionName, const char* groupName);
    CAnimatorBase* createAnimatorForGroups(const char* sectionName, const char* const* groupNames, uint32_t count);
    void addAnimator(CAnimatorBase* animator);
    uint32_t getAnimatorCount() const { return m_animators.getCount(); }
    // Each animator applies a changed frame, then steps by dt seconds.
    void update(float dt);
    void preUpdateAnimators();
    void refreshAnimators();

    // ---- textures ----
    // Names of 64 characters and more are refused.
    prvt::S_LAYOUT_TEXELEM* registerTexture(const char* name, const prvt::S_TEXTURE_SOURCE& source,
                                            const uint32_t* parameters, bool replace);
    prvt::S_LAYOUT_TEXELEM* registerTextureHandle(const char* name, S_TEXTURE_HANDLE* handle, bool replace);
    prvt::S_LAYOUT_TEXELEM* registerTextureObject(const char* name, CTextureObject* texture, bool replace);
    prvt::S_LAYOUT_TEXELEM* registerSubTexture(const char* name, CSpriteSheetSubTexture* subTexture, bool replace);
    prvt::S_LAYOUT_TEXELEM* findTexture(const char* name) const;
    const prvt::S_LAYOUT_TEXELEM* findTextureBySource(const prvt::S_LAYOUT_TEXELEM* element, const char* name) const;
    uint32_t getTextureCount() const { return m_textures.getCount(); }
    uint64_t getTextureCapacity() const { return m_textures.getCapacity(); }
    // Makes room for n more registrations: the registry and its texture records grow by n. A
    // layout with fixed containers keeps its one block and answers false.
    bool growTextureRegistry(uint32_t n);
    const S_TEXTURE_REGISTER_INFO* getTextureRegistration(uint32_t index) const {
        return index < m_textures.getCount() ? &m_textures[index] : nullptr;
    }
    // The element of registered texture id; null for -1 or an id past the count.
    prvt::S_LAYOUT_TEXELEM* getTextureElement(int32_t id) const;
    bool getTextureInfo(uint32_t index, S_TEXTURE_INFO* out) const;
    void getFirstPendingTexture(S_PENDING_TEXTURE* out) const;
    bool resolveTextureHandle(const prvt::S_LAYOUT_TEXELEM* element, S_TEXTURE_HANDLE** out,
                              bool allowSubTexture) const;
    CTextureObject* getTextureObject(const prvt::S_LAYOUT_TEXELEM* element, bool allowSubTexture) const;
    bool areTexturesResolved() const { return m_pendingTextureCount == 0; }
    uint32_t getResolvedTextureCount() const { return m_resolvedTextureCount; }
    uint32_t getPendingTextureCount() const { return m_pendingTextureCount; }

private:
    CLayout(prvt::CSharedMemory* sharedMemory, IMemoryAllocator* allocator, CDX11GraphicsDevice* createContext,
            CLayoutSystem* system, bool growable);
    // The text converter panes made here measure with: the system's, or the published one for a
    // layout made without a system.
    CTextConverter* paneTextConverter() const;
    bool paneListFull() const;

    prvt::S_SCL_LIST<CPaneBase*> m_panes;
    prvt::S_SCL_ARRAY_EX<S_TEXTURE_REGISTER_INFO> m_textures;
    prvt::S_SCL_LIST<prvt::S_LAYOUT_TEXELEM> m_texElements;
    prvt::S_SCL_ARRAY_EX<CAnimationSectionInfo*> m_sections;
    prvt::S_SCL_ARRAY_EX<CPaneGroup*> m_groups;
    prvt::S_SCL_ARRAY_EX<CAnimatorBase*> m_animators;
    prvt::S_SHARED_MEMORY_ALLOCATOR m_objectMemory;
    prvt::CMemoryAllocatorRes* m_allocatorRes = nullptr;
    prvt::CSharedMemory* m_sharedMemory = nullptr;
    CDX11GraphicsDevice* m_createContext = nullptr;
    CLayoutSystem* m_system = nullptr; // counted
    uint32_t m_containerResBytes = 0;
    uint32_t m_resolvedTextureCount = 0;
    uint32_t m_pendingTextureCount = 0;
    int32_t m_layoutMode = 0;
    uint32_t m_paneBit9Clear = 1;
    uint32_t m_fileSettings[2] = {};
    uint32_t m_flags = 0;
    void* m_containerBlock = nullptr;
    prvt::CMemoryAllocatorRes* m_containerBlockRes = nullptr;  // counted while the block lives
};

// The pane itself when it is of that kind; null otherwise.
CNullPane* asNullPane(CPaneBase* pane);
CPicturePane* asPicturePane(CPaneBase* pane);
CTextBoxPane* asTextBoxPane(CPaneBase* pane);
CWindowPane* asWindowPane(CPaneBase* pane);

} // namespace vxgl::scl
