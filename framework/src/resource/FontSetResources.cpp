// Font-set resources of the framework layouts.
#include "ambrix/resource/FontSetResources.h"

#include <string>

#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/Refusal.h"

namespace ambrix {

namespace {

// Clears the pointer after the release, so a second call on the same member does nothing.
template <class T>
void drop(T*& resource) {
    if (resource != nullptr)
        resource->release();
    resource = nullptr;
}

} // namespace

LayoutRendererFonts& layoutRendererFonts() {
    static LayoutRendererFonts fonts;
    return fonts;
}

FontSetResources::~FontSetResources() { release(); }

// Builds everything or nothing: once the font set fails to load, or a mapper or the writer is
// null, release() undoes the earlier steps and false is returned. Calling it again replaces the
// previous set.
bool FontSetResources::create(const char* path) {
    release();
    // Glyph pages are written by the CPU: dynamic textures of four 8-bit channels (code 1).
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    for (auto& page : m_large) {
        // Without a device the pages stay null, which does not make create() fail by itself.
        page = device != nullptr ? device->createTexture(kLargePageSize, kLargePageSize, 1, 1, kDynamicUsage) : nullptr;
        if (page != nullptr)
            page->setFilters(1, 1, 2);
    }
    for (auto& page : m_small) {
        page = device != nullptr ? device->createTexture(kSmallPageSize, kSmallPageSize, 1, 1, kDynamicUsage) : nullptr;
        if (page != nullptr)
            page->setFilters(1, 1, 2);
    }
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_SCREEN_LAYOUT);
    AXBufferedFileInputStreamMemory stream;
    const bool opened = stream.open(path);
    // Discards a reason left by earlier work, so the one read after the load belongs to this path.
    vxgl::takeRefusal();
    m_fontset = vxgl::CFontset::load(&stream, heap);
    stream.close();
    // A missing font set is not worth a line (the layouts then draw no text); a damaged one is.
    if (const std::string reason = vxgl::takeRefusal(); m_fontset == nullptr && opened && !reason.empty())
        debugPrintf("layout: %s is refused: %s\n", path, reason.c_str());
    if (m_fontset == nullptr) {
        release();
        return false;
    }
    for (auto& mapper : m_mappers)
        mapper = vxgl::CFontsetCacheMapper::create(m_fontset, kCacheCells, heap, kCacheGap);
    // Each ring is read at indexes 0 to 5: the first two mappers share m_large, the second
    // starting kRingTextures pages in, and the third uses m_small.
    vxgl::CDX11Texture* const* rings[kMappers] = {m_large, m_large + kRingTextures, m_small};
    for (int i = 0; i < kMappers; ++i) {
        if (m_mappers[i] == nullptr) {
            release();
            return false;
        }
        vxgl::CDX11Texture* const* ring = rings[i];
        m_mappers[i]->setTextures(ring[0], ring[1], ring[2], ring[3], ring[4], ring[5]);
    }
    m_writer = vxgl::CFontsetWriter::create(kWriterEntries, heap);
    if (m_writer == nullptr) {
        release();
        return false;
    }
    return true;
}

// Adds no references, so the table is valid only until release(), which clears it.
void FontSetResources::registerWithRenderer() const {
    LayoutRendererFonts& fonts = layoutRendererFonts();
    fonts.fontset = m_fontset;
    fonts.mapper = m_mappers[0];
    fonts.writer = m_writer;
    for (int i = 0; i < 3; ++i)
        fonts.listMappers[i] = m_mappers[i];
}

void FontSetResources::release() {
    LayoutRendererFonts& fonts = layoutRendererFonts();
    // Clears the table only if it still shows this font set; one registered later by another
    // object stays. The null test keeps an empty object from matching an empty table.
    if (fonts.fontset == m_fontset && m_fontset != nullptr)
        fonts = {};
    // Users go before what they were built from: writer, mappers, font set, then pages.
    drop(m_writer);
    for (auto& mapper : m_mappers)
        drop(mapper);
    drop(m_fontset);
    for (auto& page : m_large)
        drop(page);
    for (auto& page : m_small)
        drop(page);
}

} // namespace ambrix
