// The layout service: set-up, loading from layout files with their sprite sheets, draw lists and
// their recording.
#include "ambrix/layout/AXLayoutSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "screenlayout/LayoutControls.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/resource/FontSetResources.h"
#include "ambrix/resource/TextTags.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/LayoutFileReader.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextConverter.h"
#include "screenlayout/VSLTFileReader.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/Refusal.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace ambrix {

namespace {

AXLayoutSystem* g_instance = nullptr;
AXLayoutRunSummary g_lastRunSummary;

// Bytes the loaded layouts may hold together.
constexpr uint64_t kLayoutMemoryBudget = 32ull << 20;
// The largest layout or sprite sheet file read: its bytes are copied into operator new's heap
// (User, 64 MiB) and what is built from them goes into the layout heap above, so a file may take
// half the layout heap at most. A larger file is refused as its stream opens.
constexpr uint64_t kMaxLayoutFileBytes = kLayoutMemoryBudget / 2;
constexpr int kLayoutHeapSizeClasses = 16;
constexpr int32_t kLayoutMode = 1;

// The resource over the layout heap. It keeps its reference as long as the heap lives (the whole
// process): layouts loaded before the drawing system installs its own shared and fallback
// resources still give their buffers back through it after those are replaced.
vxgl::scl::prvt::CMemoryAllocatorRes* g_layoutHeapResource = nullptr;

// The layout library's fallback and shared resources over the layout heap, where none is installed.
void installLayoutHeapResources(vxgl::IMemoryAllocator* heap) {
    g_layoutHeapResource = vxgl::scl::prvt::sclCreateAllocatorRes(heap, heap);
    if (vxgl::scl::prvt::sclGetGlobalAllocatorRes() == nullptr)
        vxgl::scl::prvt::sclSetGlobalAllocatorRes(g_layoutHeapResource);
    if (vxgl::scl::prvt::sclGetSharedLayoutAllocatorRes() == nullptr)
        vxgl::scl::prvt::sclSetSharedLayoutAllocatorRes(g_layoutHeapResource);
}

// The heap every loaded layout lives in, locked because the loading thread builds layouts while
// the game thread updates others. Process-wide and never freed: a layout may outlive the system
// that built it (a handle released after the system's shut-down gives its layout back itself).
vxgl::IMemoryAllocator* layoutAllocator() {
    static AXHeap* allocator = [] {
        auto* made = new (std::malloc(sizeof(AXHeap))) AXHeap();
        made->setMemory(std::malloc(kLayoutMemoryBudget), kLayoutMemoryBudget, kLayoutHeapSizeClasses);
        installLayoutHeapResources(made);
        return made;
    }();
    return allocator;
}

template <class T>
void releaseLayoutObject(T*& object) {
    if (object != nullptr)
        object->release();
    object = nullptr;
}

} // namespace

using SheetReader = vxgl::scl::CVSLTFileReader<vxgl::CByteArrayInputStream>;

namespace {

// Opens a sprite sheet at base in stream, with no stale refusal left from an earlier read.
bool openSheet(SheetReader& sheet, vxgl::CByteArrayInputStream& stream, uint32_t base) {
    vxgl::takeRefusal();
    return sheet.open(&stream, base, nullptr, nullptr, false);
}

// Registers each named texture of the sheet under its own name (skipping names the layout already
// holds when told to); answers how many the layout took.
uint32_t registerSheetTextures(vxgl::scl::CLayout* layout, SheetReader& sheet, bool skipHeldNames) {
    uint32_t bound = 0;
    for (int32_t i = 0; i < sheet.getTextureCount(); ++i) {
        const char* name = sheet.getTextureName(i);
        if (name == nullptr || (skipHeldNames && layout->findTexture(name) != nullptr))
            continue;
        vxgl::scl::CTextureObject* texture = sheet.createTexture(uint32_t(i));
        if (texture == nullptr)
            continue;
        if (layout->registerTextureObject(name, texture, false) != nullptr)
            ++bound;
        texture->release();
    }
    return bound;
}

} // namespace

const char16_t AXLayoutSystem::kNoLineStartChars[kNoLineStartCount] = {
    u'!', u')', u'?', u'}', u'\u3001', u'\u3002', u'\uFF1F', u'\uFF01', u'\u3015', u'\uFF3D', u'\uFF5D', u'\u3009',
    u'\u300B', u'\u300D', u'\u300F', u'\u3011', u'\'', u' ', u',', u'.', u'"', u'\uFF0C', u'\u3002',
};

const char16_t AXLayoutSystem::kNoLineEndChars[kNoLineEndCount] = {
    u'(',      u'[',      u'{',      u'\uFF08', u'\u3014', u'\uFF3B',
    u'\uFF5B', u'\u3008', u'\u300A', u'\u300C', u'\u300E', u'\u3010',
};

AXLayoutSystem::AXLayoutSystem() = default;

AXLayoutSystem* AXLayoutSystem::getInstance() {
    if (g_instance == nullptr)
        g_instance = new AXLayoutSystem();
    return g_instance;
}

AXLayoutSystem* AXLayoutSystem::findInstance() { return g_instance; }

void AXLayoutSystem::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

const AXLayoutSystem::DrawListSetup AXLayoutSystem::kDrawListSetups[kDrawListCount] = {
    {4, 131072, 131072, 1024, 1048576, 512, 0}, {4, 4096, 4096, 16, 16384, 16, 1},
    {4, 4096, 4096, 64, 65536, 64, 2},          {4, 20480, 20480, 256, 65536, 64, -1},
    {2, 1536, 128, 16, 4096, 4, -1},
};

const AXLayoutRunSummary& AXLayoutSystem::getLastRunSummary() { return g_lastRunSummary; }

AXLayoutSystem::~AXLayoutSystem() { terminate(); }

void AXLayoutSystem::recordRunSummary() {
    g_lastRunSummary.recorded = true;
    g_lastRunSummary.displayLists = 0;
    for (vxgl::scl::CLayoutDisplayList* list : m_displayLists)
        g_lastRunSummary.displayLists += list != nullptr ? 1 : 0;
    g_lastRunSummary.shader = m_hasShader;
    g_lastRunSummary.framesRendered = m_framesRendered;
    g_lastRunSummary.packetsDrawn = m_packetsDrawn;
    g_lastRunSummary.layoutsLoaded = uint32_t(m_loadStats.loadedFromFiles.size());
    std::string names;
    for (const std::string& name : m_loadStats.loadedFromFiles)
        names += (names.empty() ? "" : ", ") + name;
    std::snprintf(g_lastRunSummary.loadedNames, sizeof g_lastRunSummary.loadedNames, "%s", names.c_str());
    g_lastRunSummary.missing = m_loadStats.missing;
    g_lastRunSummary.texturesBound = m_loadStats.texturesBound;
    g_lastRunSummary.sharedBound = m_loadStats.sharedBound;
    std::snprintf(g_lastRunSummary.fontSet, sizeof g_lastRunSummary.fontSet, "%s", m_fontSetName.c_str());
}

void AXLayoutSystem::terminate() {
    // The run's summary is what the system held when it stopped; a second terminate (the
    // destructor's, after the owner's) finds everything released and changes nothing.
    if (m_terminated)
        return;
    m_terminated = true;
    recordRunSummary();
    for (vxgl::scl::CLayout* layout : m_pendingReleases)
        if (layout != nullptr)
            layout->release();
    m_pendingReleases.clear();
    for (SharedTexture& entry : m_sharedTextures)
        entry.texture->release();
    m_sharedTextures.clear();
    m_layoutFiles.clear();
    m_sheetFiles.clear();
    releaseDrawing();
    if (m_fonts != nullptr) {
        m_fonts->release();
        delete m_fonts;
        m_fonts = nullptr;
    }
}

void AXLayoutSystem::initialize(vxgl::CResource* resource, const char* rootFolder, const char* commonSheetName,
                                const char* fontSetName) {
    m_layoutResource = resource;
    m_rootFolder = rootFolder != nullptr ? rootFolder : "";
    m_commonSheetPath = m_rootFolder + (commonSheetName != nullptr ? commonSheetName : "");
    m_fontSetName.clear();
    // The font set needs a device for its glyph pages; without one text stays undrawn.
    if (fontSetName != nullptr && m_fonts == nullptr && vxgl::getGraphicsDevice() != nullptr) {
        m_fonts = new (std::nothrow) FontSetResources();
        if (m_fonts != nullptr && m_fonts->create((m_rootFolder + fontSetName).c_str())) {
            m_fonts->registerWithRenderer();
            m_fontSetName = fontSetName;
        } else {
            delete m_fonts;
            m_fonts = nullptr;
        }
    }
    {
        SpinLockGuard guard(&m_lock);
        ensureDrawing();
    }
    m_initialized.store(true, std::memory_order_release);
}

void AXLayoutSystem::applyTextSettings() {
    if (m_textSettingsApplied || m_system == nullptr)
        return;
    vxgl::scl::CTextConverter* converter = m_system->getTextConverter();
    if (converter == nullptr)
        return;
    // The framework's inline tags (line breaks, colours, icons) are laid out inside every
    // conversion; a handler installed before stays.
    converter->setTagCallback(handleTextTag, false);
    // The character lists take entries once the converter has its font set.
    vxgl::scl::CTextConverter::CharList& list = converter->getNoLineStartChars();
    if (list.getCount() == 0 && list.reserve(kNoLineStartCount))
        for (char16_t c : kNoLineStartChars)
            list.add(uint16_t(c));
    vxgl::scl::CTextConverter::CharList& ends = converter->getNoLineEndChars();
    if (ends.getCount() == 0 && ends.reserve(kNoLineEndCount))
        for (char16_t c : kNoLineEndChars)
            ends.add(uint16_t(c));
    m_textSettingsApplied = list.getCount() != 0 && ends.getCount() != 0;
}

AXLayout* AXLayoutSystem::createLayout() {
    SpinLockGuard guard(&m_lock);
    if (!m_initialized)
        return nullptr;
    return AXLayout::create();
}

bool AXLayoutSystem::getOption(int32_t index) const {
    return index >= 0 && index < kOptionCount && m_options[size_t(index)];
}

void AXLayoutSystem::setOption(int32_t index, bool value) {
    if (index >= 0 && index < kOptionCount)
        m_options[size_t(index)] = value;
}

bool AXLayoutSystem::setupDrawing(vxgl::CDX11GraphicsDevice* device, vxgl::scl::CLayoutShader* shader) {
    releaseDrawing();
    m_drawingTried = true;
    if (device == nullptr)
        return false;
    vxgl::IMemoryAllocator* heap = layoutAllocator();
    vxgl::scl::S_LAYOUT_SYSTEM_CREATE_PARAM param;
    param.layoutMode = kLayoutMode;
    param.renderFlags = 0x7;
    param.instancedVertex = 1;
    param.instancingBoneCount = 64;
    m_system = vxgl::scl::CLayoutSystem::create(device, shader, heap, param);
    if (m_system == nullptr) {
        installLayoutHeapResources(heap);
        return false;
    }
    m_hasShader = shader != nullptr;
    m_textSettingsApplied = false;
    const LayoutRendererFonts& fonts = layoutRendererFonts();
    if (fonts.fontset != nullptr)
        m_system->setFontSystem(fonts.fontset, fonts.mapper, fonts.writer);
    applyTextSettings();
    for (int32_t i = 0; i < kDrawListCount; ++i) {
        const DrawListSetup& setup = kDrawListSetups[i];
        vxgl::CFontsetCacheMapper* mapper = setup.mapper >= 0 ? fonts.listMappers[setup.mapper] : nullptr;
        m_displayLists[i] = m_system->createDisplayList(setup.masters, setup.vertexBytes, setup.indexBytes,
                                                        setup.packets, setup.scratchBytes, setup.textureSlots,
                                                        nullptr, mapper);
        if (m_displayLists[i] == nullptr) {
            releaseDrawing();
            return false;
        }
    }
    m_renderer = m_system->createRenderer(1, nullptr);
    if (m_renderer == nullptr) {
        releaseDrawing();
        return false;
    }
    m_renderer->setProjectionMode(vxgl::scl::CLayoutRenderer::PROJECTION_PERSPECTIVE);
    m_renderer->setViewSize(kViewWidth, kViewHeight);
    return true;
}

bool AXLayoutSystem::ensureDrawing() {
    if (m_system != nullptr) {
        // The font set loads after the first screens draw; its text waits until it is there.
        const LayoutRendererFonts& fonts = layoutRendererFonts();
        if (!m_system->isFontSystemReady() && fonts.fontset != nullptr)
            m_system->setFontSystem(fonts.fontset, fonts.mapper, fonts.writer);
        applyTextSettings();
        return true;
    }
    if (m_drawingTried)
        return false;
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (device == nullptr)
        return false;
    auto* shader = dynamic_cast<vxgl::scl::CLayoutShader*>(m_layoutResource);
    return setupDrawing(device, shader);
}

void AXLayoutSystem::releaseDrawing() {
    for (vxgl::scl::CLayoutDisplayList*& list : m_displayLists)
        if (list != nullptr)
            list->clearAllMasters();
    if (m_system != nullptr) {
        for (vxgl::scl::CLayoutDisplayList*& list : m_displayLists) {
            if (list == nullptr)
                continue;
            m_system->removeDisplayList(list);
            releaseLayoutObject(list);
        }
        if (m_renderer != nullptr)
            m_system->removeRenderer(m_renderer);
        releaseLayoutObject(m_renderer);
        releaseLayoutObject(m_system);
        // Layouts may outlive the drawing: their containers fall back on the layout heap again.
        installLayoutHeapResources(layoutAllocator());
    }
    m_hasShader = false;
}

void AXLayoutSystem::detachFromDevice() {
    SpinLockGuard guard(&m_lock);
    releaseDrawing();
    m_drawingTried = false;
}

vxgl::scl::ctrl::CListView* AXLayoutSystem::createListView() {
    SpinLockGuard guard(&m_lock);
    return m_system != nullptr ? m_system->createListView() : nullptr;
}

vxgl::scl::ctrl::CScrollView* AXLayoutSystem::createScrollView() {
    SpinLockGuard guard(&m_lock);
    return m_system != nullptr ? m_system->createScrollView() : nullptr;
}

vxgl::scl::CLayoutDisplayList* AXLayoutSystem::getDisplayList(int32_t list) const {
    return list >= 0 && list < kDrawListCount ? m_displayLists[list] : nullptr;
}

void AXLayoutSystem::update(float) {
    SpinLockGuard guard(&m_lock);
    if (!isInitialized())
        return;
    if (!m_pendingReleases.empty())
        for (vxgl::scl::CLayoutDisplayList* list : m_displayLists)
            if (list != nullptr)
                list->clearAllMasters();
    for (vxgl::scl::CLayout* layout : m_pendingReleases)
        if (layout != nullptr)
            layout->release();
    m_pendingReleases.clear();
}

void AXLayoutSystem::renderList(int32_t list) {
    // Copied first: a handle's render must not see the list change under it.
    std::vector<AXLayout*> handles;
    handles.swap(m_drawLists[list]);
    // A list no handle asked for this frame records nothing and draws nothing.
    if (handles.empty())
        return;
    vxgl::scl::CLayoutDisplayList* displayList = m_displayLists[list];
    if (displayList == nullptr) {
        // No drawing on this machine (no graphics device): the handles still take their frame,
        // so their list views keep up, with nothing recorded.
        for (AXLayout* handle : handles)
            handle->render(nullptr);
        return;
    }
    // With no free write buffer (the renderer still holds them all), or one that cannot begin,
    // the frame's recording is skipped and the newest complete buffer is drawn again.
    vxgl::scl::CLayoutDisplayListMaster* master = displayList->acquireForRecording();
    const bool recording = master != nullptr && master->beginRecording();
    if (recording)
        for (AXLayout* handle : handles)
            handle->render(master);
    if (recording)
        master->endRecording();
    if (master != nullptr)
        displayList->releaseRecording(recording);
    vxgl::scl::CLayoutDisplayListMaster* newest = displayList->acquireForDrawing(true);
    if (newest == nullptr)
        return;
    // The list's draws under one event inside its pass's: a capture (or the run's count of draws
    // by event) tells the lists apart.
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (device != nullptr)
        device->beginEventf("Layout list %d", int(list));
    if (m_renderer != nullptr && m_renderer->render(newest, nullptr) && m_hasShader)
        m_packetsDrawn += newest->getPacketCount();
    if (device != nullptr)
        device->endEvent();
    displayList->releaseDrawing();
}

namespace {

// The profile scope of a render pass: an event of the device the layouts draw on.
class PassScope {
public:
    template <class... Args>
    explicit PassScope(const char* format, Args... args) : m_device(vxgl::getGraphicsDevice()) {
        if (m_device != nullptr)
            m_device->beginEventf(format, args...);
    }
    ~PassScope() {
        if (m_device != nullptr)
            m_device->endEvent();
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    vxgl::CDX11GraphicsDevice* m_device;
};

} // namespace

void AXLayoutSystem::render(int32_t) {
    SpinLockGuard guard(&m_lock);
    if (!isInitialized())
        return;
    ensureDrawing();
    const PassScope scope(kRenderScope, static_cast<const void*>(this));
    for (int32_t list = 0; list < 3; ++list)
        renderList(list);
    if (m_system != nullptr)
        ++m_framesRendered;
}

void AXLayoutSystem::render3D() {
    SpinLockGuard guard(&m_lock);
    if (!isInitialized())
        return;
    ensureDrawing();
    const PassScope scope("%s", kRender3DScope);
    renderList(3);
}

void AXLayoutSystem::renderLoading() {
    SpinLockGuard guard(&m_lock);
    if (!isInitialized())
        return;
    ensureDrawing();
    const PassScope scope("%s", kRenderLoadingScope);
    // The loading list draws on the loading screen's thread whenever the game thread stalls on the
    // wall clock, so its packets stay out of the count, which repeats from run to run.
    const uint64_t counted = m_packetsDrawn;
    renderList(4);
    m_packetsDrawn = counted;
}

bool AXLayoutSystem::isDrawList3Empty() const {
    SpinLockGuard guard(&m_lock);
    return m_drawLists[3].empty();
}

bool AXLayoutSystem::draw(AXLayout* layout, int32_t list) {
    if (layout == nullptr || list < 0 || list >= kDrawListCount)
        return false;
    SpinLockGuard guard(&m_lock);
    m_drawLists[list].push_back(layout);
    return true;
}

bool AXLayoutSystem::drawLayouts(AXLayout* const* layouts, int32_t count, int32_t list) {
    if (list < 0 || list >= kDrawListCount)
        return false;
    SpinLockGuard guard(&m_lock);
    for (int32_t i = 0; i < count; ++i)
        if (layouts[i] != nullptr)
            m_drawLists[list].push_back(layouts[i]);
    return true;
}

const std::vector<uint8_t>* AXLayoutSystem::fileBytes(
    const std::map<std::string, std::vector<uint8_t>, std::less<>>& cache, const char* name, const char* extension,
    std::vector<uint8_t>& held) const {
    if (auto found = cache.find(name); found != cache.end())
        return &found->second;
    AXBufferedFileInputStreamMemory file;
    file.setSizeLimit(kMaxLayoutFileBytes);
    file.setCopiedToDefaultHeap(true);
    if (!file.open((m_rootFolder + name + extension).c_str()))
        return nullptr;
    held.assign(file.getData(), file.getData() + file.getSize());
    file.close();
    return &held;
}

void AXLayoutSystem::logRefusal(const std::string& file) {
    const std::string reason = vxgl::takeRefusal();
    if (reason.empty() || !m_refusedFiles.insert(file).second)
        return;
    debugPrintf("layout: %s is refused: %s\n", file.c_str(), reason.c_str());
}

void AXLayoutSystem::logUnboundTextures(const std::string& file, const std::string& what, size_t left) {
    const std::string reason = vxgl::takeRefusal();
    if (!m_refusedFiles.insert(file).second)
        return;
    const std::string why = reason.empty() ? what : what + " (" + reason + ")";
    debugPrintf("layout: %s: %s; %zu of its textures are left out\n", file.c_str(), why.c_str(), left);
}

vxgl::scl::CLayout* AXLayoutSystem::load(AXLayout*, std::vector<vxgl::scl::CTextureObject*>* sharedTextures,
                                         const char* name) {
    if (name == nullptr)
        return nullptr;
    SpinLockGuard guard(&m_lock);
    std::vector<uint8_t> held;
    const std::vector<uint8_t>* file = fileBytes(m_layoutFiles, name, ".vscl", held);
    if (file == nullptr) {
        ++m_loadStats.missing;
        return nullptr;
    }
    vxgl::CByteArrayInputStream stream;
    if (!stream.setBuffer(file->data(), 0, file->size()))
        return nullptr;
    vxgl::IMemoryAllocator* allocator = layoutAllocator();
    vxgl::scl::CLayout* layout = nullptr;
    {
        vxgl::scl::CVSCLFileLoader loader(vxgl::getGraphicsDevice(), m_system, allocator, allocator);
        vxgl::takeRefusal();
        if (loader.open(&stream, nullptr, file->size()))
            layout = loader.load(0, 0, 0, 0, 0, 0, 1);
        loader.reset();
    }
    if (layout == nullptr) {
        logRefusal(m_rootFolder + name + ".vscl");
        return nullptr;
    }
    if (std::find(m_loadStats.loadedFromFiles.begin(), m_loadStats.loadedFromFiles.end(), name) ==
        m_loadStats.loadedFromFiles.end())
        m_loadStats.loadedFromFiles.push_back(name);
    bindTextures(layout, *file, sharedTextures, m_rootFolder + name + ".vscl");
    return layout;
}

vxgl::scl::CTextureObject* AXLayoutSystem::sharedTexture(const char* name) {
    for (const SharedTexture& entry : m_sharedTextures)
        if (entry.name == name)
            return entry.texture;
    AXBufferedFileInputStreamMemory file;
    file.setSizeLimit(kMaxLayoutFileBytes);
    if (!file.open(m_commonSheetPath.c_str()))
        return nullptr;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.getData(), 0, file.getSize());
    SheetReader reader(vxgl::getGraphicsDevice(), layoutAllocator());
    vxgl::scl::CTextureObject* texture = nullptr;
    if (openSheet(reader, stream, 0))
        texture = reader.createTexture(name);
    else
        logRefusal(m_commonSheetPath);
    reader.close();
    if (texture != nullptr)
        m_sharedTextures.push_back({name, texture});
    return texture;
}

void AXLayoutSystem::bindTextures(vxgl::scl::CLayout* layout, const std::vector<uint8_t>& file,
                                  std::vector<vxgl::scl::CTextureObject*>* sharedTextures,
                                  const std::string& layoutPath) {
    // The layout's own sheet: the dictionary 1 entry that the framework section's record names.
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, file.size());
    vxgl::scl::CVSCLFileReader<vxgl::CByteArrayInputStream> sections(layoutAllocator());
    vxgl::scl::vscl::S_VSCL_FRAMEWORK_DATA record{};
    uint8_t value[4] = {};
    vxgl::takeRefusal();
    const bool found = sections.open(kFrameworkSectionId, &stream, 0, false) &&
                       sections.readRecord(&record, 0, sizeof(record)) &&
                       sections.readEntry(value, 0, record.valueEntry, sizeof(value)) &&
                       sections.seekEntry(1, record.spriteSheetEntry);
    if (!found) {
        // A layout with no texture to bind needs no sheet; one that names textures lacks them.
        if (layout->getPendingTextureCount() != 0)
            logUnboundTextures(layoutPath, "its sprite sheet cannot be found in the file", layout->getPendingTextureCount());
        return;
    }
    SheetReader sheet(vxgl::getGraphicsDevice(), layoutAllocator());
    if (!openSheet(sheet, stream, uint32_t(sections.getPosition()))) {
        logRefusal(layoutPath + " (its sprite sheet)");
        return;
    }
    // Pending slots one at a time; a name found nowhere, or a texture the layout refuses, ends it.
    while (layout->getPendingTextureCount() != 0) {
        vxgl::scl::CLayout::S_PENDING_TEXTURE pending;
        layout->getFirstPendingTexture(&pending);
        if (pending.name == nullptr)
            break;
        const std::string name = pending.name;
        const bool shared = pending.parameters[0] != 0;
        vxgl::takeRefusal();
        vxgl::scl::CTextureObject* texture = shared ? sharedTexture(name.c_str()) : sheet.createTexture(name.c_str());
        if (texture == nullptr) {
            logUnboundTextures(layoutPath,
                               "its texture " + name + " cannot be made from " +
                                   (shared ? std::string("the common sheet") : std::string("its sprite sheet")),
                               layout->getPendingTextureCount());
            break;
        }
        if (shared && sharedTextures != nullptr)
            sharedTextures->push_back(texture);
        const bool registered = layout->registerTextureObject(name.c_str(), texture, false) != nullptr;
        if (!shared)
            texture->release();
        if (!registered) {
            logUnboundTextures(layoutPath, "its texture " + name + " is not taken by the layout",
                               layout->getPendingTextureCount());
            break;
        }
        ++m_loadStats.texturesBound;
        m_loadStats.sharedBound += shared ? 1 : 0;
    }
    // Textures of the sheet no slot named are registered under their own names.
    m_loadStats.texturesBound += registerSheetTextures(layout, sheet, true);
}

namespace {

// Room in the layout's registry for every name of the sheet it does not hold yet, so a sheet read
// again takes no more.
void makeRoomForSheet(vxgl::scl::CLayout* layout, SheetReader& sheet) {
    uint32_t fresh = 0;
    for (int32_t i = 0; i < sheet.getTextureCount(); ++i) {
        const char* name = sheet.getTextureName(i);
        if (name != nullptr && layout->findTexture(name) == nullptr)
            ++fresh;
    }
    (void)layout->growTextureRegistry(fresh);
}

} // namespace

bool AXLayoutSystem::loadExternalTextures(vxgl::scl::CLayout* layout, const char* path) {
    if (path == nullptr)
        return false;
    SpinLockGuard guard(&m_lock);
    std::vector<uint8_t> held;
    const std::vector<uint8_t>* file = fileBytes(m_sheetFiles, path, ".vslt", held);
    if (file == nullptr)
        return false;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file->data(), 0, file->size());
    SheetReader sheet(vxgl::getGraphicsDevice(), layoutAllocator());
    if (layout != nullptr) {
        if (openSheet(sheet, stream, 0)) {
            makeRoomForSheet(layout, sheet);
            m_loadStats.texturesBound += registerSheetTextures(layout, sheet, false);
        } else {
            logRefusal(m_rootFolder + path + ".vslt");
        }
    }
    return true;
}

bool AXLayoutSystem::loadListViewTextures(vxgl::scl::ctrl::CListView* view, const char* path) {
    if (path == nullptr)
        return false;
    SpinLockGuard guard(&m_lock);
    // Always the file: a cached sheet of the same name is not looked at.
    AXBufferedFileInputStreamMemory file;
    file.setSizeLimit(kMaxLayoutFileBytes);
    if (!file.open((m_rootFolder + path + ".vslt").c_str()))
        return false;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.getData(), 0, file.getSize());
    SheetReader sheet(vxgl::getGraphicsDevice(), layoutAllocator());
    const bool opened = view != nullptr && openSheet(sheet, stream, 0);
    if (view != nullptr && !opened)
        logRefusal(m_rootFolder + path + ".vslt");
    if (opened) {
        for (uint32_t slot = 0; slot < view->getSlotCount(); ++slot)
            if (vxgl::scl::CLayout* layout = view->getSlotLayout(slot))
                makeRoomForSheet(layout, sheet);
        for (int32_t i = 0; i < sheet.getTextureCount(); ++i) {
            const char* name = sheet.getTextureName(i);
            vxgl::scl::CTextureObject* texture = name != nullptr ? sheet.createTexture(uint32_t(i)) : nullptr;
            if (texture == nullptr)
                continue;
            for (uint32_t slot = 0; slot < view->getSlotCount(); ++slot) {
                vxgl::scl::CLayout* layout = view->getSlotLayout(slot);
                if (layout != nullptr && layout->registerTextureObject(name, texture, false) != nullptr)
                    ++m_loadStats.texturesBound;
            }
            texture->release();
        }
    }
    file.close();
    return true;
}

bool AXLayoutSystem::loadExternalTexture(vxgl::scl::CLayout* layout, const char* path, const char* textureName,
                                         const char* registerName, int32_t flags) {
    if (path == nullptr || textureName == nullptr || registerName == nullptr)
        return false;
    SpinLockGuard guard(&m_lock);
    std::vector<uint8_t> held;
    const std::vector<uint8_t>* file = fileBytes(m_sheetFiles, path, ".vslt", held);
    if (file == nullptr)
        return false;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file->data(), 0, file->size());
    SheetReader sheet(vxgl::getGraphicsDevice(), layoutAllocator());
    if (layout == nullptr)
        return true;
    if (!openSheet(sheet, stream, 0)) {
        logRefusal(m_rootFolder + path + ".vslt");
        return true;
    }
    if (layout->findTexture(registerName) == nullptr)
        (void)layout->growTextureRegistry(1);
    vxgl::scl::CTextureObject* texture = sheet.createTexture(textureName);
    if (texture == nullptr)
        return false;
    if (layout->registerTextureObject(registerName, texture, flags != 0) != nullptr)
        ++m_loadStats.texturesBound;
    texture->release();
    return true;
}

namespace {

enum class CacheRead { kFailed, kCached, kRead };

// Opens the named file whole unless the cache already holds the name; the caller stores what
// was read through the same entry as data handed in from memory.
CacheRead readForCache(const std::map<std::string, std::vector<uint8_t>, std::less<>>& cache,
                       const std::string& root, const char* name, const char* extension,
                       AXBufferedFileInputStreamMemory& file) {
    if (name == nullptr)
        return CacheRead::kFailed;
    if (cache.find(name) != cache.end())
        return CacheRead::kCached;
    file.setSizeLimit(kMaxLayoutFileBytes);
    file.setCopiedToDefaultHeap(true);
    return file.open((root + name + extension).c_str()) ? CacheRead::kRead : CacheRead::kFailed;
}

bool cacheData(std::map<std::string, std::vector<uint8_t>, std::less<>>& cache, const char* name, const void* data,
               size_t size) {
    if (name == nullptr || (data == nullptr && size != 0))
        return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    cache[name].assign(bytes, bytes + size);
    return true;
}

bool forget(std::map<std::string, std::vector<uint8_t>, std::less<>>& cache, const char* name) {
    if (name == nullptr)
        return false;
    auto found = cache.find(name);
    if (found == cache.end())
        return false;
    cache.erase(found);
    return true;
}

} // namespace

bool AXLayoutSystem::cacheLayoutFile(const char* name) {
    AXBufferedFileInputStreamMemory file;
    const CacheRead read = readForCache(m_layoutFiles, m_rootFolder, name, ".vscl", file);
    return read == CacheRead::kRead ? cacheLayoutFileData(name, file.getData(), size_t(file.getSize()))
                                    : read == CacheRead::kCached;
}
bool AXLayoutSystem::cacheSpriteSheetFile(const char* name) {
    AXBufferedFileInputStreamMemory file;
    const CacheRead read = readForCache(m_sheetFiles, m_rootFolder, name, ".vslt", file);
    return read == CacheRead::kRead ? cacheSpriteSheetFileData(name, file.getData(), size_t(file.getSize()))
                                    : read == CacheRead::kCached;
}
bool AXLayoutSystem::cacheLayoutFileData(const char* name, const void* data, size_t size) {
    return cacheData(m_layoutFiles, name, data, size);
}
bool AXLayoutSystem::cacheSpriteSheetFileData(const char* name, const void* data, size_t size) {
    return cacheData(m_sheetFiles, name, data, size);
}
bool AXLayoutSystem::releaseLayoutFile(const char* name) { return forget(m_layoutFiles, name); }
bool AXLayoutSystem::releaseSpriteSheetFile(const char* name) { return forget(m_sheetFiles, name); }


bool AXLayoutSystem::unload(AXLayout* layout, vxgl::scl::CLayout* loaded,
                            const std::vector<vxgl::scl::CTextureObject*>* sharedTextures) {
    if (layout == nullptr)
        return false;
    SpinLockGuard guard(&m_lock);
    for (std::vector<AXLayout*>& list : m_drawLists) {
        auto found = std::find(list.begin(), list.end(), layout);
        if (found != list.end()) {
            list.erase(found);
            break;
        }
    }
    m_pendingReleases.push_back(loaded);
    // A shared texture only the cache still holds goes; the unloaded layout keeps its own
    // reference until the next update, so its textures stay cached at this unload.
    if (sharedTextures != nullptr)
        for (vxgl::scl::CTextureObject* texture : *sharedTextures) {
            auto entry = std::find_if(m_sharedTextures.begin(), m_sharedTextures.end(),
                                      [texture](const SharedTexture& e) { return e.texture == texture; });
            if (entry != m_sharedTextures.end() && texture->getRefCount() <= 1) {
                texture->release();
                m_sharedTextures.erase(entry);
            }
        }
    return true;
}

} // namespace ambrix
