// The handle through which a game screen uses one screen layout: load it by name, look up panes,
// create animators for animation tags and find them again by name, update it once per frame with
// the frame time and ask for it to be drawn. The handle owns what it loaded and gives it back in
// one step (release); screens own their handles.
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

class AXLayout {
public:
    AXLayout();
    ~AXLayout();
    AXLayout(const AXLayout&) = delete;
    AXLayout& operator=(const AXLayout&) = delete;

    // A new handle in the User heap; null when the allocation fails.
    static AXLayout* create();

    // Loads by name; a failed load leaves the handle not ready. A loaded handle is released first.
    void load(const char* name);
    void load3D(const char* name);
    void release();

    bool isReady() const;
    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setDrawList(int32_t list) { m_drawList = list; }
    int32_t getDrawList() const { return m_drawList; }

    // Advances the animators by dt seconds, then updates the pane trees (nothing unless ready).
    void update(float dt);
    // Queues the handle on its draw list; false when not ready.
    bool draw();
    // Called by the layout system while it records a draw list.
    bool render();
    // Recordings of the loaded layout into a draw list, so a headless run can tell what was on
    // screen; a load starts again at 0.
    uint32_t getDrawCount() const { return m_drawCount; }

    vxgl::scl::CLayout* getLayout() const { return m_pLayout; }
    // The name of the last load (empty before one).
    const char* getName() const { return m_name.c_str(); }
    vxgl::scl::CPaneBase* findPane(const char* name) const;
    vxgl::scl::CPaneBase* getPane(int32_t index) const;
    // The group whose name agrees with name over the shorter of the two lengths; null for an
    // empty name or none.
    vxgl::scl::CPaneGroup* findPaneGroup(const char* name) const;
    // A texture registered in the layout under the name; null when none.
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* findTexture(const char* name) const;
    // Registers every texture of the sprite sheet "External/" + name in the loaded layout; the
    // name is kept. False without a layout or when the sheet cannot be opened.
    bool loadExternal(const char* name);
    static constexpr const char* kExternalFolder = "External/";
    // The common-sheet textures the loads gave the layout (kept across a release, as the layout
    // system's shared cache expects).
    const std::vector<vxgl::scl::CTextureObject*>& getSharedTextures() const { return m_sharedTextures; }
    const std::vector<std::string>& getExternalSets() const { return m_externalSets; }

    // A copy of the source pane's subtree, each copy named prefix + its source's name (names that
    // do not fit in 64 characters are cut), the copies of panes that belong to one of the given
    // groups joining that group. The copy's root hangs under no pane. Recorded as a clone of the
    // source in use; null when the layout cannot take the panes.
    vxgl::scl::CPaneBase* clonePane(const char* prefix, vxgl::scl::CPaneBase* source,
                                    vxgl::scl::CPaneGroup* const* groups, int32_t groupCount);
    // A recorded clone of the source that is free, now marked in use; null when none.
    vxgl::scl::CPaneBase* takeClonedPane(vxgl::scl::CPaneBase* source);
    // Hides the clone and marks it free; false when it is not a recorded clone.
    bool releaseClonedPane(vxgl::scl::CPaneBase* clone);
    size_t getClonedPaneCount() const { return m_clones.size(); }

    // A list view (or scroll view) with this handle's layout as its window and the other handle's
    // layout as its item (or content), bound and kept by this handle: updated after the layout in
    // update, recorded after it, released with it. Null when the layout library's system is not
    // there yet, either handle has no layout or binding fails.
    vxgl::scl::ctrl::CListView* createListView(const AXLayout& itemLayout);
    vxgl::scl::ctrl::CScrollView* createScrollView(const AXLayout& contentLayout);
    size_t getViewCount() const { return m_listViews.size() + m_scrollViews.size(); }
    // Records the kept views into the master (called by the layout system after the layout);
    // false when one could not be recorded.
    bool recordViews(vxgl::scl::CLayoutDisplayListMaster* master);

    // A new animator on the animation tag, recorded under the hash of its name; null (and nothing
    // recorded) when the layout has no such tag.
    vxgl::scl::CAnimatorBase* createAnimator(const char* name);
    // The first recorded animator whose name hashes like this one; null when none.
    vxgl::scl::CAnimatorBase* findAnimator(const char* name) const;
    // A new animator of the animation tag driving only the named pane group, recorded under
    // recordName (so that clones can keep animators of their own); null (and nothing recorded)
    // when the tag or the group is missing.
    vxgl::scl::CAnimatorBase* createGroupAnimator(const char* tagName, const char* groupName, const char* recordName);
    // A new, empty pane group with room for capacity panes; null when the layout cannot take it.
    vxgl::scl::CPaneGroup* createPaneGroup(const char* name, uint32_t capacity);
    vxgl::scl::CAnimatorBase* getAnimator(const char* name) const { return findAnimator(name); }

private:
    struct AnimatorRecord {
        vxgl::scl::CAnimatorBase* animator;
        uint32_t nameHash;
    };

    struct CloneRecord {
        vxgl::scl::CPaneBase* source;
        vxgl::scl::CPaneBase* clone;
        bool inUse;
    };

    void releaseViews();
    vxgl::scl::CPaneBase* cloneSubtree(const char* prefix, vxgl::scl::CPaneBase* source,
                                       vxgl::scl::CPaneGroup* const* groups, int32_t groupCount);

    vxgl::scl::CLayout* m_pLayout = nullptr;
    std::string m_name;
    std::vector<std::string> m_externalSets;
    std::vector<vxgl::scl::CTextureObject*> m_sharedTextures;
    std::vector<CloneRecord> m_clones;
    std::vector<AnimatorRecord> m_animators;
    std::vector<vxgl::scl::ctrl::CListView*> m_listViews;      // one reference each
    std::vector<vxgl::scl::ctrl::CScrollView*> m_scrollViews;  // one reference each
    bool m_enabled = true;
    AXLayoutSystem* m_pLayoutSystem;
    int32_t m_drawList = 0;
    uint32_t m_drawCount = 0;
};

// Destroys a handle made by AXLayout::create and nulls the pointer; nothing for null.
void deleteLayout(AXLayout*& layout);

// The 32-bit FNV-1a hash of a name, its bytes sign-extended.
uint32_t calcNameHash(const char* name);

} // namespace ambrix
