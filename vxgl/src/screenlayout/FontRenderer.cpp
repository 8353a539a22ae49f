// The font renderer: glyph cache bookkeeping for the texts the renderer draws.
#include "screenlayout/FontRenderer.h"

#include <new>
#include <unordered_set>

#include "screenlayout/Fontset.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/TextConverter.h"

namespace vxgl::scl::prvt {

namespace {

class CGlyphCacheFontRenderer final : public CFontRenderer {
public:
    CGlyphCacheFontRenderer(IMemoryAllocator* allocator, CFontsetWriter* writer) : m_allocator(allocator), m_writer(writer) {
        if (m_writer != nullptr)
            m_writer->addRef();
    }
    ~CGlyphCacheFontRenderer() override {
        end();
        if (m_writer != nullptr)
            m_writer->release();
    }
    void destroySelf() override {
        IMemoryAllocator* allocator = m_allocator;
        this->~CGlyphCacheFontRenderer();
        allocator->free(this);
    }

    bool begin(CFontsetCacheMapper* mapper) override {
        if (m_writer == nullptr || m_begun || mapper == nullptr)
            return false;
        mapper->addRef();
        m_mapper = mapper;
        m_begun = true;
        return true;
    }
    bool prepareGlyphs(const S_TEXT_STYLE&, const S_SCL_FONT_RENDER_CMD* commands, uint32_t count) override {
        if (!m_begun)
            return false;
        const uint32_t cells = m_mapper->getCellCount();
        for (uint32_t i = 0; i < count; ++i) {
            if (commands[i].words[0] != kFontCmdGlyph)
                continue;
            const uint64_t key = uint64_t(commands[i].words[2]) << 16 | (commands[i].words[1] & 0xFFFFu);
            if (m_cached.count(key) != 0)
                continue;
            if (m_cached.size() >= cells)
                return false;
            m_cached.insert(key);
        }
        return true;
    }
    bool drawTextElement(CFontsetCacheMapper*, const S_TEXT_STYLE&, const S_GLYPH_RECORD&, int32_t, int32_t,
                         const float[4], uint32_t, float) override {
        return m_begun;
    }
    bool drawTextPass(int32_t, CFontsetCacheMapper*, CDX11Texture* target, uint8_t, const S_TEXT_STYLE&,
                      const S_GLYPH_RECORD&) override {
        return m_begun && target != nullptr;
    }
    void end() override {
        if (m_mapper != nullptr)
            m_mapper->release();
        m_mapper = nullptr;
        m_begun = false;
    }
    void setMapper(CFontsetCacheMapper* mapper) override {
        // Another glyph cache: the cells this renderer filled belong to the old one.
        m_cached.clear();
        if (!m_begun)
            return;
        if (mapper != nullptr)
            mapper->addRef();
        if (m_mapper != nullptr)
            m_mapper->release();
        m_mapper = mapper;
    }

private:
    IMemoryAllocator* m_allocator;
    CFontsetWriter* m_writer;
    CFontsetCacheMapper* m_mapper = nullptr;
    bool m_begun = false;
    std::unordered_set<uint64_t> m_cached;
};

} // namespace

CFontRenderer* createFontRenderer(CDX11GraphicsDevice*, CFontsetWriter* writer, IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CGlyphCacheFontRenderer), alignof(CGlyphCacheFontRenderer),
                                                  layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* renderer = new (memory) CGlyphCacheFontRenderer(allocator, writer);
    renderer->addRef();
    return renderer;
}

} // namespace vxgl::scl::prvt
