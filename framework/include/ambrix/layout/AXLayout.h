// The handle through which a game screen uses one screen layout: load it by name, look up panes,
// create animators for animation tags and find them again by name, clone pane subtrees, make list
// and scroll views, update it once per frame with the frame time and ask for it to be drawn. The
// handle owns what it made on the layout and gives it all back in one step (release); screens own
// their handles.
#pragma once

#include <cstdint>
#include <vector>

#include <string>

namespace vxgl::scl {
class CTextureObject;
class CAnimatorBase;
class CLayout;
class CLayoutDisplayListMaster;
class CPaneBase;
class CPaneGroup;
class CAnimationSectionInfo;
namespace ctrl {
class CListView;
class CScrollView;
} // namespace ctrl
namespace prvt {
struct S_LAYOUT_TEXELEM;
}
} // namespace vxgl::scl

namespace ambrix {

class AXLayoutSystem;
class AXLayoutBuffer;

// One animation tag of a loaded layout: its name and the pane groups it drives.
class AXAnimationTagRef {
public:
    explicit AXAnimationTagRef(vxgl::scl::CAnimationSectionInfo* tag) : m_tag(tag) {}
    const char* getName() const;
    uint32_t getGroupCount() const;
    vxgl::scl::CPaneGroup* getGroup(uint32_t index) const;
    vxgl::scl::CAnimationSectionInfo* getTag() const { return m_tag; }

private:
    vxgl::scl::CAnimationSectionInfo* m_tag;
};

class AXLayout {
public:
    AXLayout();
    ~AXLayout();
    AXLayout(const AXLayout&) = delete;
    AXLayout& operator=(const AXLayout&) = delete;

    // A new handle in the User heap; null when the allocation fails.
    static AXLayout* create();

    // Loads by name; a failed load leaves the handle not ready. A loaded handle is released first.
    // load3D puts the handle on draw list 3 (drawn inside the 3D scene pass), also when it fails.
    void load(const char* name);
    void load3D(const char* name);
    // Wraps a layout made elsewhere (a list view's row) without loading; the caller gives the
    // handle its own reference on it.
    void setLayout(vxgl::scl::CLayout* layout) { m_pLayout = layout; }
    // Gives back the tag references, the clone pool, the pane groups, clones, animators and views,
    // then the layout. Harmless twice; the next load makes a new clone pool.
    void release();

    bool isReady() const;
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setDrawList(int32_t list) { m_drawList = list; }
    int32_t getDrawList() const { return m_drawList; }

    // Advances the animators by dt seconds, updates the pane trees, then the list views and the
    // scroll views in creation order (nothing unless ready).
    void update(float dt);
    // Queues the handle on its draw list; false when not ready.
    bool draw();
    // Called by the layout system while it records a draw list: each list view and scroll view is
    // updated and recorded, then the layout itself. False when not ready. A null master records
    // nothing (the handle still counts the draw).
    bool render(vxgl::scl::CLayoutDisplayListMaster* master);
    // The first two steps of update followed by render; false when disabled, without a master or
    // without panes.
    bool updateAndRender(float dt, vxgl::scl::CLayoutDisplayListMaster* master);
    // Recordings of the loaded layout into a draw list, so a headless run can tell what was on
    // screen; a load starts again at 0.
    uint32_t getDrawCount() const { return m_drawCount; }
    // Draw packets the loaded layout's panes (and its views) put into the masters it was recorded
    // into; a load starts again at 0.
    uint64_t getPacketsRecorded() const { return m_packetsRecorded; }

    vxgl::scl::CLayout* getLayout() const { return m_pLayout; }
    // The name of the last load (empty before one).
    const char* getName() const { return m_name.c_str(); }
    vxgl::scl::CPaneBase* findPane(const char* name) const;
    vxgl::scl::CPaneBase* getPane(int32_t index) const;
    // The pane group of exactly that name; null when none.
    vxgl::scl::CPaneGroup* findPaneGroup(const char* name) const;
    // One reference per animation tag of the loaded layout, in the layout's tag order.
    const std::vector<AXAnimationTagRef*>& getAnimationTags() const { return m_animationTags; }
    // A texture registered in the layout under the name; null when none.
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* findTexture(const char* name) const;
    // Registers every texture of the sprite sheet "External/" + name in the loaded layout; the
    // name is kept. False without a layout or when the sheet cannot be opened.
    bool loadExternal(const char* name);
    static constexpr const char* kExternalFolder = "External/";
    // The texture of the sheet "External/" + sheetName named textureName, registered under
    // registerName (the texture name when null); false for a null texture name, without a layout,
    // or when the sheet cannot be opened or lacks the texture. Flags other than 0 replace a texture
    // already bound under the register name.
    bool loadExternalTexture(const char* sheetName, const char* textureName, const char* registerName,
                             int32_t flags);
    // The common-sheet textures the loads gave the layout (kept across a release, as the layout
    // system's shared cache expects).
    const std::vector<vxgl::scl::CTextureObject*>& getSharedTextures() const { return m_sharedTextures; }
    const std::vector<std::string>& getExternalSets() const { return m_externalSets; }

    // A copy of the source pane's subtree, each copy named prefix + its source's name (names that
    // do not fit in 64 characters are cut), attached to the copy of its parent at its source's
    // position; the copies of panes that belong to one of the given groups join that group. The
    // copy's root hangs under no pane. Recorded in the clone pool, in use; null when the layout
    // cannot take the panes (the pool records the null copy as well).
    vxgl::scl::CPaneBase* clonePane(const char* prefix, vxgl::scl::CPaneBase* source,
                                    vxgl::scl::CPaneGroup* const* groups, int32_t groupCount);
    // The first clone, in cloning order, whose name is exactly name; null when none.
    vxgl::scl::CPaneBase* findClonedPane(const char* name) const;
    // A free recorded clone of the source, now in use; null when none.
    vxgl::scl::CPaneBase* acquireClonedPane(vxgl::scl::CPaneBase* source);
    // Hides the clone and marks it free; false when it is not a recorded clone.
    bool releaseClonedPane(vxgl::scl::CPaneBase* clone);
    size_t getClonedPaneCount() const { return m_clonedPanes.size(); }
    AXLayoutBuffer* getBuffer() const { return m_pBuffer; }

    // Called on the item layout with the list layout: a list view whose window is the list
    // layout's root pane and whose rows are copies of this handle's layout, kept by this handle
    // (updated and recorded with it, released with it). The view is kept and answered also when
    // it cannot be bound (a layout missing, or a root that does not fit); null only when the
    // layout library's system is not there yet.
    vxgl::scl::ctrl::CListView* createListView(AXLayout& listLayout);
    // Called on the content layout with the view layout: a scroll view moving this handle's layout
    // through the view layout's root pane; kept like a list view.
    vxgl::scl::ctrl::CScrollView* createScrollView(AXLayout& viewLayout);
    size_t getViewCount() const { return m_listViews.size() + m_scrollViews.size(); }

    // A new animator on the animation tag, recorded under the hash of its name; null (and nothing
    // recorded) when the layout has no such tag.
    vxgl::scl::CAnimatorBase* createAnimator(const char* name);
    // The first recorded animator whose name hashes like this one; null when none.
    vxgl::scl::CAnimatorBase* findAnimator(const char* name) const;
    // A new animator of the animation tag driving only the named pane group, recorded under the
    // tag's name, or under key (so that clones can keep animators of their own); null (and
    // nothing recorded) when the tag or the group is missing.
    vxgl::scl::CAnimatorBase* createGroupAnimator(const char* tagName, const char* groupName);
    vxgl::scl::CAnimatorBase* createGroupAnimator(const char* tagName, const char* key, const char* groupName);
    // A new animator of the tag driving count pane groups, recorded under the tag's name.
    vxgl::scl::CAnimatorBase* createGroupArrayAnimator(const char* tagName, const char* const* groupNames,
                                                       int32_t count);
    // A new, empty pane group with room for capacity panes, kept by the handle; null (nothing
    // kept) when the layout cannot take it.
    vxgl::scl::CPaneGroup* createPaneGroup(const char* name, uint32_t capacity);
    vxgl::scl::CAnimatorBase* getAnimator(const char* name) const { return findAnimator(name); }

private:
    struct AnimatorRecord {
        vxgl::scl::CAnimatorBase* animator;
        uint32_t nameHash;
    };

    void releaseViews();
    void buildAnimationTags();
    void recordAnimator(vxgl::scl::CAnimatorBase* animator, const char* name);
    vxgl::scl::CPaneBase* cloneSubtree(const char* prefix, vxgl::scl::CPaneBase* source,
                                       vxgl::scl::CPaneGroup* const* groups, int32_t groupCount);

    vxgl::scl::CLayout* m_pLayout = nullptr;
    std::string m_name;
    std::vector<std::string> m_externalSets;
    std::vector<vxgl::scl::CTextureObject*> m_sharedTextures;
    // Clones, pane groups and animators belong to the layout (its containers hold the only
    // references); the handle keeps borrowed pointers and forgets them on release.
    std::vector<vxgl::scl::CPaneBase*> m_clonedPanes;
    std::vector<vxgl::scl::CPaneGroup*> m_paneGroups;
    std::vector<AnimatorRecord> m_animators;
    std::vector<vxgl::scl::ctrl::CListView*> m_listViews;      // one reference each
    std::vector<vxgl::scl::ctrl::CScrollView*> m_scrollViews;  // one reference each
    std::vector<AXAnimationTagRef*> m_animationTags;           // owned
    AXLayoutBuffer* m_pBuffer = nullptr;                       // owned
    bool m_enabled = true;
    AXLayoutSystem* m_pLayoutSystem;
    int32_t m_drawList = 0;
    uint32_t m_drawCount = 0;
    uint64_t m_packetsRecorded = 0;
};

// Destroys a handle made by AXLayout::create and nulls the pointer; nothing for null.
void deleteLayout(AXLayout*& layout);

// The 32-bit FNV-1a hash of a name, its bytes sign-extended.
uint32_t calcNameHash(const char* name);

} // namespace ambrix
