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
//
// Drawing goes through the layout library's system once a graphics device exists: one system
// (layout mode 1, gamma and instanced drawing, 64-bone batches), five display lists and one
// renderer of a 1920 x 1080 view. Each list records its layouts into a master and the renderer
// draws the newest master at once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ambrix/layout/AXLayoutDescription.h"
#include "vxgl/system/SpinLock.h"

namespace vxgl {
class CDX11GraphicsDevice;
}

namespace vxgl::scl {
class CLayout;
class CLayoutDisplayList;
class CLayoutRenderer;
class CLayoutShader;
class CLayoutSystem;
} // namespace vxgl::scl

namespace ambrix {

class AXLayout;

// What the drawing did over the life of the last layout system, kept when it goes.
struct AXLayoutRunSummary {
    bool recorded = false;
    int32_t displayLists = 0;
    bool shader = false;
    uint64_t framesRendered = 0;
    uint64_t packetsDrawn = 0;
};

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

    // ---- drawing ----
    // The display lists as (masters, vertex bytes, index bytes, packets, scratch bytes, texture
    // slots, glyph-cache mapper 0 to 2 or -1 for none).
    struct DrawListSetup {
        int32_t masters, vertexBytes, indexBytes, packets, scratchBytes, textureSlots, mapper;
    };
    static const DrawListSetup kDrawListSetups[kDrawListCount];
    static constexpr int32_t kViewWidth = 1920;
    static constexpr int32_t kViewHeight = 1080;
    // Creates the layout library's system, its display lists and renderer on the device (the
    // shader may be null: nothing is drawn then). False when any of them cannot be made.
    bool setupDrawing(vxgl::CDX11GraphicsDevice* device, vxgl::scl::CLayoutShader* shader);
    // Done by the first render when a graphics device exists.
    bool ensureDrawing();
    void releaseDrawing();
    // Lets go of the drawing made on a device that is going away; the next render sets it up again
    // on whichever device exists then. Layouts and definitions stay.
    void detachFromDevice();
    vxgl::scl::CLayoutSystem* getLayoutLibrarySystem() const { return m_system; }
    vxgl::scl::CLayoutDisplayList* getDisplayList(int32_t list) const;
    vxgl::scl::CLayoutRenderer* getRenderer() const { return m_renderer; }
    bool hasLayoutShader() const { return m_hasShader; }
    // Frames in which a draw list was drawn, and packets drawn over all of them.
    uint64_t getFramesRendered() const { return m_framesRendered; }
    uint64_t getPacketsDrawn() const { return m_packetsDrawn; }
    static const AXLayoutRunSummary& getLastRunSummary();

    // ---- per frame ----
    // Gives back the layouts unloaded since the last update (the display lists forget their
    // recordings first, since those may still point into the layouts).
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
    vxgl::scl::CLayoutSystem* m_system = nullptr;
    vxgl::scl::CLayoutDisplayList* m_displayLists[kDrawListCount] = {};
    vxgl::scl::CLayoutRenderer* m_renderer = nullptr;
    bool m_hasShader = false;
    bool m_drawingTried = false;
    uint64_t m_framesRendered = 0;
    uint64_t m_packetsDrawn = 0;
    // Loads may come from the loading thread while the game thread draws.
    mutable SpinLock m_lock{10, 0};
};

} // namespace ambrix
