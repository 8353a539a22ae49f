// Font set stand-ins.
#include "screenlayout/Fontset.h"

#include <cstring>

namespace vxgl {

CFontset* CFontset::load(IInputStream* stream, IMemoryAllocator*) {
    if (stream == nullptr)
        return nullptr;
    std::vector<uint8_t> bytes;
    constexpr uint64_t kChunk = 64 * 1024;
    for (;;) {
        const uint64_t at = bytes.size();
        bytes.resize(at + kChunk);
        const uint64_t got = stream->read(bytes.data(), at, kChunk);
        bytes.resize(at + got);
        if (got == 0)
            break;
    }
    // Some streams read nothing when less than a whole chunk is left: the tail comes bytewise.
    uint8_t byte = 0;
    while (stream->readByte(&byte) != 0)
        bytes.push_back(byte);
    return create(bytes.data(), bytes.size());
}

CFontset* CFontset::create(const uint8_t* data, uint64_t size) {
    if (data == nullptr || size == 0)
        return nullptr;
    auto* fontset = new CFontset;
    fontset->m_data.assign(data, data + size);
    fontset->addRef();
    return fontset;
}

uint32_t CFontset::getFontCount() const {
    constexpr uint64_t kHeaderBytes = 32;
    if (m_data.size() < kHeaderBytes)
        return 0;
    uint32_t count;
    std::memcpy(&count, m_data.data() + 28, sizeof(count));
    return count;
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
