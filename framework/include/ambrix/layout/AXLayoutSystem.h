// The framework's single screen-layout service: it builds layouts by name for the handles that
// load them, collects each frame the handles that asked to be drawn into five draw lists, and
// records and draws those lists. Lists 0 to 2 are drawn by render (2 on top), 3 inside the 3D
// scene pass, 4 by the loading indicator. One process-wide instance, created on first use.
//
// Layouts load by name from layout files: root folder + name + ".vscl" (or the bytes cached under
// the name), built by the layout library's file loader. The file's framework section (id 256) holds
// the layout's own sprite sheet; textures the file marks as shared come from the common sheet
// through a cache of textures shared by every layout that names them. Layouts take their memory from
// one process-wide allocator, which also backs the layout library's global and shared allocator
// resources.
//
// Drawing goes through the layout library's system once a graphics device exists: one system
// (layout mode 1, gamma and instanced drawing, 64-bone batches), five display lists and one
// renderer of a 1920 x 1080 view. Each list records its layouts into a master and the renderer
// draws the newest master at once.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vxgl/system/SpinLock.h"

struct FrameworkProbe;

namespace vxgl {
class CDX11GraphicsDevice;
class CResource;
}

namespace vxgl::scl {
class CTextureObject;
class CLayout;
class CLayoutDisplayList;
class CLayoutRenderer;
class CLayoutShader;
class CLayoutSystem;
namespace ctrl {
class CListView;
class CScrollView;
} // namespace ctrl
} // namespace vxgl::scl

namespace ambrix {

class AXLayout;
class FontSetResources;


// What the layout loads did, for the run's summary line.
struct AXLayoutLoadStats {
    std::vector<std::string> loadedFromFiles;  // names, in load order, each once
    uint32_t missing = 0;                      // loads of names no file or cache had
    uint32_t texturesBound = 0;                // texture registrations of loads and external sheets
    uint32_t sharedBound = 0;                  // of which from the common sheet
};

// What the drawing did over the life of the last layout system, kept when it goes.
// Plain storage: the summary outlives the heaps the game's strings live in.
struct AXLayoutRunSummary {
    uint32_t layoutsLoaded = 0;
    char loadedNames[512] = {};  // ", "-separated, cut to fit
    uint32_t missing = 0;
    uint32_t texturesBound = 0;
    uint32_t sharedBound = 0;
    char fontSet[64] = {};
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

    static constexpr int32_t kOptionCount = 5;
    static constexpr int32_t kNoLineStartCount = 23;
    // The characters that may not begin a line, in the order they are handed to the converter.
    static const char16_t kNoLineStartChars[kNoLineStartCount];
    // The characters that may not end a line: the opening brackets of the closing ones above, so
    // that a bracket wraps with the word it opens ("(level 2)" stays together).
    static constexpr int32_t kNoLineEndCount = 12;
    static const char16_t kNoLineEndChars[kNoLineEndCount];
    static constexpr const char* kCommonSheetName = "SLECommonTextures.vslt";
    static constexpr const char* kFontSetName = "default.g1n";
    static constexpr uint32_t kFrameworkSectionId = 256;
    // The profile scopes of the three render passes (the first takes the system's address).
    static constexpr const char* kRenderScope = "AXLayoutSystem::Impl::Render this=%p";
    static constexpr const char* kRender3DScope = "AXLayoutSystem::Impl::Render3D";
    static constexpr const char* kRenderLoadingScope = "AXLayoutSystem::Impl::RenderLoading";

    AXLayoutSystem();
    virtual ~AXLayoutSystem();
    AXLayoutSystem(const AXLayoutSystem&) = delete;
    AXLayoutSystem& operator=(const AXLayoutSystem&) = delete;

    // ---- set-up ----
    // Root folder (the language's layout folder), common sheet path, the font set loaded from the
    // root folder, then (when a graphics device exists) the layout library's system, its display
    // lists and renderer, and the text settings. Until it has run, update and the three render
    // entry points do nothing. The resource is the layout shader the layout library's system is
    // made with (the loaded resource named "LAYOUT"); without one the system draws with no layout
    // shader.
    void initialize(vxgl::CResource* resource, const char* rootFolder, const char* commonSheetName,
                    const char* fontSetName);
    bool isInitialized() const { return m_initialized.load(std::memory_order_acquire); }
    std::string getRootFolder() const { return m_rootFolder; }
    const std::string& getCommonSheetPath() const { return m_commonSheetPath; }
    // The font set loaded by initialize (empty when none could be).
    const std::string& getFontSetName() const { return m_fontSetName; }
    // A new unloaded handle the caller owns; null before initialize.
    AXLayout* createLayout();
    // Five general flags, false at start; indices outside 0..4 are refused (false, nothing set).
    bool getOption(int32_t index) const;
    void setOption(int32_t index, bool value);
    bool getForce3DPass() const { return m_force3DPass; }
    void setForce3DPass(bool value) { m_force3DPass = value; }
    const AXLayoutLoadStats& getLoadStats() const { return m_loadStats; }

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
    // Done by initialize when a graphics device exists, and again by a render after the drawing
    // was let go of (detachFromDevice) or when no device existed at initialize.
    bool ensureDrawing();
    void releaseDrawing();
    // Lets go of the drawing made on a device that is going away; the next render sets it up again
    // on whichever device exists then. Layouts and definitions stay.
    void detachFromDevice();
    vxgl::scl::CLayoutSystem* getLayoutLibrarySystem() const { return m_system; }
    // A new, unbound list or scroll view from the layout library's system (one reference, the
    // caller's); null before the drawing is set up.
    vxgl::scl::ctrl::CListView* createListView();
    vxgl::scl::ctrl::CScrollView* createScrollView();
    // Registers every texture of the sprite sheet at root folder + path + ".vslt" under its own
    // name in every slot layout of the view. Read from the file, never from the cache; false when
    // the file cannot be opened.
    bool loadListViewTextures(vxgl::scl::ctrl::CListView* view, const char* path);
    // Releases the pending layouts, the shared textures, the file caches, the drawing and the
    // fonts, and records the run's summary. Only destruction follows; the destructor runs it too.
    void terminate();
    vxgl::scl::CLayoutDisplayList* getDisplayList(int32_t list) const;
    vxgl::scl::CLayoutRenderer* getRenderer() const { return m_renderer; }
    bool hasLayoutShader() const { return m_hasShader; }
    vxgl::CResource* getLayoutResource() const { return m_layoutResource; }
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

    // ---- loading ----
    // Builds the named layout for the handle (count 1, the handle's) from the cached file of that
    // name or root folder + name + ".vscl", binding its textures (shared ones are appended to
    // sharedTextures); null when no file has the name or the library cannot build it.
    vxgl::scl::CLayout* load(AXLayout* layout, std::vector<vxgl::scl::CTextureObject*>* sharedTextures,
                             const char* name);
    // Registers every texture of the sheet (cached under path, else root folder + path + ".vslt")
    // in the layout under its own name; false only when the sheet cannot be opened.
    bool loadExternalTextures(vxgl::scl::CLayout* layout, const char* path);
    // The sheet's texture named textureName under registerName, replacing a texture bound there
    // when flags is not 0; false when the sheet cannot be opened or has no such texture.
    bool loadExternalTexture(vxgl::scl::CLayout* layout, const char* path, const char* textureName,
                             const char* registerName, int32_t flags = 0);
    // Whole files kept in memory under their names (without folder or extension); true when cached
    // or read, false when the file cannot be opened. The data variants store given bytes.
    bool cacheLayoutFile(const char* name);
    bool cacheSpriteSheetFile(const char* name);
    bool cacheLayoutFileData(const char* name, const void* data, size_t size);
    bool cacheSpriteSheetFileData(const char* name, const void* data, size_t size);
    bool releaseLayoutFile(const char* name);
    bool releaseSpriteSheetFile(const char* name);
    // Takes the handle off the first draw list holding it, queues its layout reference (possibly
    // null) for release at the next update and drops the shared textures nobody else uses; false
    // for a null handle.
    bool unload(AXLayout* layout, vxgl::scl::CLayout* loaded,
                const std::vector<vxgl::scl::CTextureObject*>* sharedTextures = nullptr);
    size_t getPendingReleaseCount() const { return m_pendingReleases.size(); }

private:
    // The tests' reader of the private state (tests/support/framework).
    friend struct ::FrameworkProbe;
    struct SharedTexture {
        std::string name;
        vxgl::scl::CTextureObject* texture;  // one reference
    };
    void renderList(int32_t list);
    void applyTextSettings();
    void recordRunSummary();
    // The file's bytes: the cached copy, else the file read whole into held; null when neither.
    const std::vector<uint8_t>* fileBytes(const std::map<std::string, std::vector<uint8_t>, std::less<>>& cache,
                                          const char* name, const char* extension, std::vector<uint8_t>& held) const;
    vxgl::scl::CTextureObject* sharedTexture(const char* name);
    // Logs the reason a reader noted for file's refusal, unless that file was logged before.
    void logRefusal(const std::string& file);
    // Names, once per file, textures of a layout left unbound: what stopped the binding (with the
    // reader's refusal when it noted one) and how many of the layout's textures are left out.
    void logUnboundTextures(const std::string& file, const std::string& what, size_t left);
    // layoutPath names the layout file in the log when its sprite sheet is refused.
    void bindTextures(vxgl::scl::CLayout* layout, const std::vector<uint8_t>& file,
                      std::vector<vxgl::scl::CTextureObject*>* sharedTextures, const std::string& layoutPath);

    std::vector<AXLayout*> m_drawLists[kDrawListCount];
    std::vector<vxgl::scl::CLayout*> m_pendingReleases;
    vxgl::scl::CLayoutSystem* m_system = nullptr;
    vxgl::scl::CLayoutDisplayList* m_displayLists[kDrawListCount] = {};
    vxgl::scl::CLayoutRenderer* m_renderer = nullptr;
    bool m_hasShader = false;
    // The layout shader given to initialize; the shader table owns it.
    vxgl::CResource* m_layoutResource = nullptr;
    bool m_terminated = false;
    bool m_drawingTried = false;
    // Set last by initialize (the loading thread); the render entry points read it on theirs.
    std::atomic<bool> m_initialized{false};
    bool m_textSettingsApplied = false;
    bool m_force3DPass = false;
    std::array<bool, kOptionCount> m_options{};
    std::string m_rootFolder;
    std::string m_commonSheetPath;
    std::string m_fontSetName;
    FontSetResources* m_fonts = nullptr;
    std::vector<SharedTexture> m_sharedTextures;
    std::map<std::string, std::vector<uint8_t>, std::less<>> m_layoutFiles;
    std::map<std::string, std::vector<uint8_t>, std::less<>> m_sheetFiles;
    AXLayoutLoadStats m_loadStats;
    // The files whose refusal was logged: a damaged file asked for again is not logged again.
    std::set<std::string, std::less<>> m_refusedFiles;
    uint64_t m_framesRendered = 0;
    uint64_t m_packetsDrawn = 0;
    // Loads may come from the loading thread while the game thread draws.
    mutable SpinLock m_lock{10, 0};
};

} // namespace ambrix
