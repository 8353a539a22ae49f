// The framework's single screen-layout service: it builds layouts by name for the handles that
// load them, collects each frame the handles that asked to be drawn into five draw lists, and
// records and draws those lists. Lists 0 to 2 are drawn by render (2 on top), 3 inside the 3D
// scene pass, 4 by the loading indicator. One process-wide instance, created on first use.
//
// Layout descriptions come from a catalogue by name; the layout file reader registers what it
// reads there, and tests register the layouts they need. A name without description does not load.
// A description is built into a real layout (panes in the layout's own memory, a group and an
// animation section per animation) through the calls the layout file loader makes. Layouts take
// their memory from one process-wide allocator, which also backs the layout library's global and
// shared allocator resources.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ambrix/layout/AXLayoutDescription.h"
#include "vxgl/system/SpinLock.h"

namespace vxgl::scl {
class CLayout;
}

namespace ambrix {

class AXLayout;

class AXLayoutSystem {
public:
    static constexpr int32_t kDrawListCount = 5;

    // The instance, created on first use; destroyInstance ends it.
    static AXLayoutSystem* getInstance();
    // The instance when it exists, without creating one.
    static AXLayoutSystem* findInstance();
    static void destroyInstance();

    AXLayoutSystem() = default;
    virtual ~AXLayoutSystem();
    AXLayoutSystem(const AXLayoutSystem&) = delete;
    AXLayoutSystem& operator=(const AXLayoutSystem&) = delete;

    // ---- catalogue of layout descriptions ----
    void addLayoutDefinition(const char* name, const AXLayoutDescription& definition);
    void removeLayoutDefinition(const char* name);
    bool hasLayoutDefinition(const char* name) const;

    // ---- per frame ----
    // Gives back the layouts unloaded since the last update.
    virtual void update(float dt);
    // Records and draws lists 0, 1 and 2 in that order; the argument is not used.
    virtual void render(int32_t unused);
    void render3D();
    void renderLoading();
    bool isDrawList3Empty() const;
    // Appends a handle to draw list 0..4 (other lists are refused).
    bool draw(AXLayout* layout, int32_t list);
    bool drawLayouts(AXLayout* const* layouts, int32_t count, int32_t list);
    // Handles waiting on a draw list (0 outside 0..4).
    size_t getDrawListSize(int32_t list) const;

    // ---- loading ----
    // Builds the named layout for the handle (count 1, the handle's); null when the catalogue has
    // no such name or memory runs out.
    vxgl::scl::CLayout* load(AXLayout* layout, const char* name);
    // Builds a layout from a description; null when memory runs out or it has no pane.
    static vxgl::scl::CLayout* buildLayout(const AXLayoutDescription& description);
    // Takes the handle off the draw lists and queues its layout reference for release at the next
    // update.
    void unload(AXLayout* layout, vxgl::scl::CLayout* loaded);
    size_t getPendingReleaseCount() const { return m_pendingReleases.size(); }

private:
    void renderList(int32_t list);

    std::map<std::string, AXLayoutDescription, std::less<>> m_definitions;
    std::vector<AXLayout*> m_drawLists[kDrawListCount];
    std::vector<vxgl::scl::CLayout*> m_pendingReleases;
    // Loads may come from the loading thread while the game thread draws.
    mutable SpinLock m_lock{10, 0};
};

} // namespace ambrix
