// The font set of the framework's layouts with everything it draws through: twelve 1024 x 1024 and
// six 512 x 512 CPU-written glyph textures, three glyph caches with a ring of six of them each and
// a glyph writer.
#pragma once

#include <cstdint>

#include "screenlayout/Fontset.h"
#include "vxgl/dx11/Texture.h"

namespace ambrix {

// What the layout renderer draws text with (registered by the font-set resources).
struct LayoutRendererFonts {
    vxgl::CFontset* fontset = nullptr;
    vxgl::CFontsetCacheMapper* mapper = nullptr;
    vxgl::CFontsetWriter* writer = nullptr;
    // The glyph-cache mappers of the three text-drawing display lists.
    vxgl::CFontsetCacheMapper* listMappers[3] = {};
};
LayoutRendererFonts& layoutRendererFonts();

class FontSetResources {
public:
    static constexpr int kLargePages = 12;
    static constexpr int kSmallPages = 6;
    static constexpr uint16_t kLargePageSize = 1024;
    static constexpr uint16_t kSmallPageSize = 512;
    static constexpr int kMappers = 3;
    static constexpr int kRingTextures = 6;
    static constexpr uint32_t kCacheCells = 1024;
    static constexpr uint32_t kCacheGap = 1;
    static constexpr int32_t kDynamicUsage = 1;
    static constexpr uint32_t kWriterEntries = 1024;

    FontSetResources() = default;
    ~FontSetResources();
    FontSetResources(const FontSetResources&) = delete;
    FontSetResources& operator=(const FontSetResources&) = delete;

    // Pages, the font set from path, the caches and the writer; false (everything released)
    // when the font set cannot be loaded or a cache or the writer cannot be made.
    bool create(const char* path);
    // Hands the font set, the first mapper and the writer to the layout renderer.
    void registerWithRenderer() const;
    // Drops every reference held (and the renderer's registration of them).
    void release();

    vxgl::CFontset* getFontset() const { return m_fontset; }
    vxgl::CFontsetCacheMapper* getMapper(int index) const { return m_mappers[index]; }
    vxgl::CFontsetWriter* getWriter() const { return m_writer; }
    vxgl::CDX11Texture* getLargePage(int index) const { return m_large[index]; }
    vxgl::CDX11Texture* getSmallPage(int index) const { return m_small[index]; }

private:
    vxgl::CDX11Texture* m_large[kLargePages] = {};
    vxgl::CDX11Texture* m_small[kSmallPages] = {};
    vxgl::CFontset* m_fontset = nullptr;
    vxgl::CFontsetCacheMapper* m_mappers[kMappers] = {};
    vxgl::CFontsetWriter* m_writer = nullptr;
};

} // namespace ambrix
