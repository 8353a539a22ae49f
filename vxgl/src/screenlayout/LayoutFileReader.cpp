// The layout file sequential reader, its section readers and the loader's shell.
#include "screenlayout/LayoutFileReader.h"

#include <cstring>

#include "screenlayout/Layout.h"
#include "screenlayout/PaneGroup.h"
#include "vxgl/system/System.h"

namespace vxgl::scl {

namespace prvt {

namespace {

uint32_t readLayoutWord(const uint8_t* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

IMemoryAllocator* readerDefaultAllocator(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    return allocator;
}

} // namespace

template <typename T, typename S>
CVSCLFileReaderTemplate<T, S>::CVSCLFileReaderTemplate(IMemoryAllocator* allocator) {
    m_bufferedReader.release();
    m_streamingReader.release();
    close();
    if (IMemoryAllocator* chosen = readerDefaultAllocator(allocator))
        m_resource = sclCreateAllocatorRes(chosen, chosen);
    m_sections.setAllocator(m_resource);
}

template <typename T, typename S>
CVSCLFileReaderTemplate<T, S>::~CVSCLFileReaderTemplate() {
    close();
    m_bufferedReader.release();
    m_streamingReader.release();
    m_byteStream.reset();
    m_sections.release();
}

template <typename T, typename S>
void CVSCLFileReaderTemplate<T, S>::replaceAllocatorRes(CMemoryAllocatorRes* resource) {
    if (resource != nullptr)
        resource->addRef();
    if (m_resource != nullptr)
        sclReleaseRes(m_resource);
    m_resource = resource;
    m_sections.setAllocator(resource);
}

template <typename T, typename S>
bool CVSCLFileReaderTemplate<T, S>::readExact(void* buffer, uint64_t count) {
    if (m_stream == nullptr)
        return false;
    const uint64_t got = m_stream->read(buffer, 0, count);
    m_consumed += got;
    return got == count;
}

template <typename T, typename S>
void CVSCLFileReaderTemplate<T, S>::releaseSection() {
    if (m_sectionBuffer != nullptr && m_resource != nullptr && m_resource->getAllocator() != nullptr)
        m_resource->getAllocator()->free(m_sectionBuffer);
    m_sectionBuffer = nullptr;
    m_byteStream.reset();
    m_bufferedReader.release();
    m_streamingReader.release();
    m_sectionOpen = 0;
}

template <typename T, typename S>
bool CVSCLFileReaderTemplate<T, S>::open(uint32_t sectionId, S* stream, uint64_t streamLength) {
    if (stream == nullptr || m_resource == nullptr || m_stream != nullptr)
        return false;
    m_stream = stream;
    m_streamLength = streamLength;
    m_readWhole = 1;
    uint8_t raw[kOldLayoutHeaderBytes] = {};
    if (!readExact(raw, 8) || readLayoutWord(raw) != kLayoutFileMagic)
        return false;
    const uint32_t version = readLayoutWord(raw + 4);
    if (version >= kLayoutVersion1300) {
        if (!readExact(raw + 8, kLayoutHeaderBytes - 8))
            return false;
        std::memcpy(m_header, raw, kLayoutHeaderBytes);
        m_headerSize = kLayoutHeaderBytes;
    } else {
        if (!readExact(raw + 8, kOldLayoutHeaderBytes - 8))
            return false;
        std::memset(m_header, 0, sizeof(m_header));
        std::memcpy(m_header, raw, 16);
        // Counts of the old form move down; it has no window pane count.
        std::memcpy(m_header + 16, raw + 40, 10);
        std::memcpy(m_header + 28, raw + 52, 6);
        m_headerSize = kOldLayoutHeaderBytes;
    }
    const uint32_t sectionCount = readLayoutWord(m_header + 12);
    m_sections.reserve(sectionCount < 8 ? sectionCount : 8);
    for (uint32_t i = 0; i < sectionCount; ++i) {
        S_SECTION_INFO info{};
        if (!readExact(info.words, kSectionHeaderBytes))
            return false;
        info.start = uint32_t(m_consumed - kSectionHeaderBytes);
        m_sections.add(info);
        if (info.id() == sectionId)
            return openSection(info);
        const uint64_t skip = uint64_t(info.words[2]) + info.words[3];
        const uint64_t skipped = m_stream->skip(skip);
        m_consumed += skipped;
        if (skipped != skip)
            return false;
    }
    return false;
}

template <typename T, typename S>
bool CVSCLFileReaderTemplate<T, S>::openSection(const S_SECTION_INFO& info) {
    releaseSection();
    if (m_stream == nullptr || m_resource == nullptr)
        return false;
    // A section cannot be smaller than its header nor hold more than the stream has left.
    if (info.size() < kSectionHeaderBytes)
        return false;
    const uint64_t dataStart = uint64_t(info.start) + kSectionHeaderBytes;
    if (dataStart < m_consumed)
        return false;
    const uint64_t bytes = info.size() - kSectionHeaderBytes;
    if (m_streamLength != UINT64_MAX &&
        (dataStart > m_streamLength || bytes > m_streamLength - dataStart))
        return false;
    const uint64_t skip = dataStart - m_consumed;
    const uint64_t skipped = m_stream->skip(skip);
    m_consumed += skipped;
    if (skipped != skip)
        return false;
    if (m_readWhole != 0) {
        if (bytes != 0) {
            m_sectionBuffer =
                static_cast<uint8_t*>(m_resource->getAllocator()->allocateAligned(bytes, 16, layoutAllocTag()));
            if (m_sectionBuffer == nullptr)
                return false;
            if (!readExact(m_sectionBuffer, bytes)) {
                releaseSection();
                return false;
            }
            m_byteStream.setBuffer(m_sectionBuffer, 0, bytes);
        }
        m_bufferedReader.setup(m_resource, &m_byteStream);
    } else {
        m_streamingReader.setup(m_resource, m_stream);
    }
    m_current = info;
    m_sectionOpen = 1;
    return true;
}

template <typename T, typename S>
void CVSCLFileReaderTemplate<T, S>::close() {
    m_consumed = 0;
    std::memset(m_header, 0, sizeof(m_header));
    m_headerSize = 0;
    m_current = S_SECTION_INFO{};
    m_sections.release();
    m_sections.setAllocator(nullptr);
    m_sectionOpen = 0;
    m_readWhole = 0;
    m_stream = nullptr;
    if (m_resource != nullptr) {
        if (m_sectionBuffer != nullptr) {
            m_resource->getAllocator()->free(m_sectionBuffer);
            m_byteStream.reset();
        }
        sclReleaseRes(m_resource);
    }
    m_sectionBuffer = nullptr;
    m_extraFlag = 0;
    m_streamingReader.release();
    m_bufferedReader.release();
    m_resource = nullptr;
}

template class CVSCLFileReaderTemplate<char, IInputStream>;

} // namespace prvt

CVSCLFileLoader::CVSCLFileLoader(CDX11GraphicsDevice* device, CLayoutSystem* system, IMemoryAllocator* allocator,
                                 IMemoryAllocator* loadAllocator)
    : m_device(device), m_system(system), m_allocator(allocator) {
    IMemoryAllocator* load = loadAllocator != nullptr ? loadAllocator : allocator;
    m_reader = new (m_readerStorage) CVSCLFileSequentialReader<IInputStream>(allocator);
    prvt::CMemoryAllocatorRes* loadRes = load != nullptr ? prvt::sclCreateAllocatorRes(load, load) : nullptr;
    if (loadRes != nullptr)
        m_reader->replaceAllocatorRes(loadRes);
    m_textures = new (m_cacheStorage[0]) prvt::CLoaderCache<RES_TEXTURE_DATA_CACHE>(loadRes);
    m_panes = new (m_cacheStorage[1]) prvt::CLoaderCache<PANE_DATA_CACHE>(loadRes);
    m_curves = new (m_cacheStorage[2]) prvt::CLoaderCache<FCURVE_DATA_CACHE>(loadRes);
    m_groups = new (m_cacheStorage[3]) prvt::CLoaderCache<GROUP_DATA_CACHE>(loadRes);
    m_animationTags = new (m_cacheStorage[4]) prvt::CLoaderCache<ANIMTAG_DATA_CACHE>(loadRes);
    prvt::sclReleaseRes(loadRes);
}

CVSCLFileLoader::~CVSCLFileLoader() {
    clear();
    m_animationTags->~CLoaderCache();
    m_groups->~CLoaderCache();
    m_curves->~CLoaderCache();
    m_panes->~CLoaderCache();
    m_textures->~CLoaderCache();
    m_reader->~CVSCLFileSequentialReader();
}

bool CVSCLFileLoader::open(IInputStream* stream, int32_t, uint64_t streamLength) {
    return m_reader->open(0, stream, streamLength);
}

CLayout* CVSCLFileLoader::build(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, bool) {
    // The section records are not read yet, so nothing describes a layout.
    return nullptr;
}

void CVSCLFileLoader::clear() {
    m_animationTags->clear();
    m_groups->clear();
    m_curves->clear();
    m_panes->clear();
    m_textures->clear();
    m_reader->close();
}

uint32_t CVSCLFileLoader::getCachedRecordCount() const {
    return m_textures->getCount() + m_panes->getCount() + m_curves->getCount() + m_groups->getCount() +
           m_animationTags->getCount();
}

} // namespace vxgl::scl
