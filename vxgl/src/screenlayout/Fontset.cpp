// Font set stand-ins.
#include "screenlayout/Fontset.h"

namespace vxgl {

CFontset* CFontset::load(IInputStream* stream, IMemoryAllocator*) {
    if (stream == nullptr)
        return nullptr;
    uint64_t size = 0;
    uint8_t byte = 0;
    while (stream->readByte(&byte) != 0)
        ++size;
    if (size == 0)
        return nullptr;
    auto* fontset = new CFontset;
    fontset->m_fileSize = size;
    fontset->addRef();
    return fontset;
}

CFontsetCacheMapper* CFontsetCacheMapper::create(CFontset* fontset, uint32_t cells, IMemoryAllocator*, int32_t) {
    if (fontset == nullptr)
        return nullptr;
    auto* mapper = new CFontsetCacheMapper;
    mapper->m_fontset = fontset;
    mapper->m_cells = cells;
    fontset->addRef();
    mapper->addRef();
    return mapper;
}

void CFontsetCacheMapper::setFontset(CFontset* fontset) {
    if (fontset != nullptr)
        fontset->addRef();
    if (m_fontset != nullptr)
        m_fontset->release();
    m_fontset = fontset;
}

void CFontsetCacheMapper::destroySelf() {
    for (CDX11Texture* page : m_pages) {
        if (page != nullptr)
            page->release();
    }
    if (m_fontset != nullptr)
        m_fontset->release();
    delete this;
}

void CFontsetCacheMapper::setPageTextures(CDX11Texture* const pages[kPageCount]) {
    bool allPresent = true;
    for (int i = 0; i < kPageCount; ++i) {
        if (i >= kAlwaysTakenPages && !allPresent)
            break;
        allPresent = allPresent && pages[i] != nullptr;
        if (pages[i] != nullptr) {
            pages[i]->addRef();
            m_pages[i] = pages[i];
        }
    }
}

CFontsetWriter* CFontsetWriter::create(uint32_t entries, IMemoryAllocator*) {
    auto* writer = new CFontsetWriter;
    writer->m_entries = entries;
    writer->addRef();
    return writer;
}

} // namespace vxgl
