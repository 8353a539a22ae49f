// The layout file reader and its section readers.
#include "screenlayout/LayoutFileReader.h"

#include <cstring>
#include <type_traits>

#include "vxgl/system/Refusal.h"
#include "vxgl/system/System.h"

namespace vxgl::scl::prvt {

namespace {

IMemoryAllocator* readerDefaultAllocator(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    return allocator;
}

// A stream that can be set to a position moves back that way; one that can only skip cannot.
template <typename S> bool seekStream(S* stream, uint64_t position) {
    if constexpr (std::is_base_of_v<CByteArrayInputStream, S>)
        return stream->setPosition(position) == position;
    else
        return false;
}

// Sections of a stream of unknown length are read in steps of this many bytes at first.
constexpr uint64_t kSectionReadStep = 64 * 1024;

template <typename S> bool skipStream(S* stream, uint64_t count) {
    return count == 0 || stream->skip(count) == count;
}

} // namespace

// ---- section reader ----

template <typename T, typename S>
bool CSectionReader<T, S>::setup(CMemoryAllocatorRes* resource, S* stream, uint64_t dataStart,
                                 const vscl::S_VSCL_SECTION_HEADER& header, uint64_t dataBytes) {
    reset();
    if (resource != nullptr)
        resource->addRef();
    m_resource = resource;
    m_stream = stream;
    m_dataStart = dataStart;
    m_dataBytes = dataBytes;
    m_header = header;
    m_consumed = 0;
    m_dictionaries.setAllocator(resource);
    const bool read = readDictionaryTable();
    m_ready = 1;
    return read;
}

template <typename T, typename S> bool CSectionReader<T, S>::readDictionaryTable() {
    if (m_header.dictionaryCount == 0)
        return true;
    if (m_resource == nullptr || m_resource->getAllocator() == nullptr || m_stream == nullptr)
        return false;
    // The dictionary area must lie inside the section data.
    if (m_header.dictionaryOffset < vscl::kSectionHeaderBytes)
        return false;
    const uint64_t areaStart = uint64_t(m_header.dictionaryOffset) - vscl::kSectionHeaderBytes;
    const uint64_t areaEnd = areaStart + m_header.dictionaryBytes;
    if (areaEnd > m_dataBytes)
        return false;
    if (!m_dictionaries.reserve(m_header.dictionaryCount))
        return false;
    if (!moveTo(areaStart))
        return false;
    IMemoryAllocator* allocator = m_resource->getAllocator();
    for (uint32_t d = 0; d < m_header.dictionaryCount; ++d) {
        S_DICTIONARY_INFO dictionary{};
        dictionary.blockStart = uint32_t(m_consumed);
        uint32_t head[3];
        if (m_consumed + vscl::kDictionaryHeaderBytes > areaEnd || !readBytes(head, sizeof(head)))
            return false;
        dictionary.id = head[0];
        const uint64_t n = head[1];
        // Each entry needs its offset word and its size word inside the area.
        if (n * 8 > areaEnd - m_consumed)
            return false;
        dictionary.entryCount = uint32_t(n);
        if (n != 0) {
            dictionary.sizes = static_cast<uint32_t*>(allocator->allocate(n * 4, layoutAllocTag()));
            dictionary.positions = static_cast<uint32_t*>(allocator->allocate(n * 4, layoutAllocTag()));
            if (dictionary.sizes == nullptr || dictionary.positions == nullptr ||
                !readBytes(dictionary.positions, n * 4)) {
                freeDictionary(dictionary);
                return false;
            }
        }
        const uint64_t entriesStart = m_consumed;
        for (uint64_t i = 0; i < n; ++i) {
            uint32_t size = 0;
            if (m_consumed + 4 > areaEnd || !readBytes(&size, 4) || size > areaEnd - m_consumed ||
                !moveTo(m_consumed + size)) {
                freeDictionary(dictionary);
                return false;
            }
            dictionary.sizes[i] = size;
        }
        // Every entry's offset must name a size word and data inside this block's entries.
        const uint64_t entryBytes = m_consumed - entriesStart;
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t offset = dictionary.positions[i];
            if (offset + 4 + dictionary.sizes[i] > entryBytes) {
                freeDictionary(dictionary);
                return false;
            }
            dictionary.positions[i] = uint32_t(offset + 4 * n);
        }
        m_dictionaries.add(dictionary);
    }
    return true;
}

template <typename T, typename S> void CSectionReader<T, S>::freeDictionary(S_DICTIONARY_INFO& dictionary) {
    IMemoryAllocator* allocator = m_resource != nullptr ? m_resource->getAllocator() : nullptr;
    if (allocator != nullptr) {
        if (dictionary.sizes != nullptr)
            allocator->free(dictionary.sizes);
        if (dictionary.positions != nullptr)
            allocator->free(dictionary.positions);
    }
    dictionary.sizes = nullptr;
    dictionary.positions = nullptr;
}

template <typename T, typename S> void CSectionReader<T, S>::reset() {
    for (uint32_t i = 0; i < m_dictionaries.getCount(); ++i)
        freeDictionary(m_dictionaries[i]);
    m_dictionaries.release();
    m_dictionaries.setAllocator(nullptr);
    CMemoryAllocatorRes* resource = m_resource;
    m_resource = nullptr;
    sclReleaseRes(resource);
    m_stream = nullptr;
    m_consumed = 0;
    m_dataStart = 0;
    m_dataBytes = 0;
    m_header = vscl::S_VSCL_SECTION_HEADER{};
    m_ready = 0;
}

template <typename T, typename S> bool CSectionReader<T, S>::moveTo(uint64_t target) {
    if (m_stream == nullptr || target > m_dataBytes)
        return false;
    if (target >= m_consumed) {
        const uint64_t step = target - m_consumed;
        if (!skipStream(m_stream, step))
            return false;
        m_consumed = target;
        return true;
    }
    if (!seekStream(m_stream, m_dataStart + target))
        return false;
    m_consumed = target;
    return true;
}

template <typename T, typename S> bool CSectionReader<T, S>::readBytes(void* buffer, uint64_t count) {
    if (m_stream == nullptr || count > m_dataBytes - m_consumed)
        return false;
    const uint64_t got = m_stream->read(buffer, 0, count);
    m_consumed += got;
    return got == count;
}

template <typename T, typename S>
const typename CSectionReader<T, S>::S_DICTIONARY_INFO* CSectionReader<T, S>::findDictionary(uint32_t id) const {
    for (uint32_t i = 0; i < m_dictionaries.getCount(); ++i)
        if (m_dictionaries[i].id == id)
            return &m_dictionaries[i];
    return nullptr;
}

template <typename T, typename S> uint32_t CSectionReader<T, S>::getEntrySize(uint32_t dictionaryId, uint32_t index) const {
    const S_DICTIONARY_INFO* dictionary = findDictionary(dictionaryId);
    if (dictionary == nullptr || (index & vscl::kEntryInvalidBit) != 0 || index >= dictionary->entryCount)
        return vscl::kMissingEntrySize;
    return dictionary->sizes[index];
}

template <typename T, typename S> bool CSectionReader<T, S>::seekEntry(uint32_t dictionaryId, uint32_t index) {
    if (getEntrySize(dictionaryId, index) == vscl::kMissingEntrySize)
        return false;
    const S_DICTIONARY_INFO* dictionary = findDictionary(dictionaryId);
    return moveTo(uint64_t(dictionary->blockStart) + 16 + dictionary->positions[index]);
}

template <typename T, typename S>
bool CSectionReader<T, S>::readEntry(void* buffer, uint32_t dictionaryId, uint32_t index, uint64_t capacity) {
    const uint32_t size = getEntrySize(dictionaryId, index);
    if (size == vscl::kMissingEntrySize || size > capacity || !seekEntry(dictionaryId, index))
        return false;
    return size == 0 || (buffer != nullptr && readBytes(buffer, size));
}

template <typename T, typename S> uint32_t CSectionReader<T, S>::getRecordSize() const {
    return m_header.recordCount != 0 ? m_header.recordBytes / m_header.recordCount : 0;
}

template <typename T, typename S> bool CSectionReader<T, S>::seekRecord(uint32_t index) {
    if (index >= m_header.recordCount)
        return false;
    return moveTo(uint64_t(index) * getRecordSize());
}

template <typename T, typename S>
bool CSectionReader<T, S>::readRecord(void* buffer, uint32_t index, uint64_t capacity) {
    const uint32_t size = getRecordSize();
    if (index >= m_header.recordCount || capacity < size || !seekRecord(index))
        return false;
    return size == 0 || (buffer != nullptr && readBytes(buffer, size));
}

template <typename T, typename S>
bool CSectionReader<T, S>::readAt(void* buffer, uint64_t offset, uint64_t size, uint64_t capacity) {
    if (capacity < size || buffer == nullptr || m_header.recordOffset < vscl::kSectionHeaderBytes)
        return false;
    const uint64_t at = uint64_t(m_header.recordOffset) - vscl::kSectionHeaderBytes + offset;
    return moveTo(at) && readBytes(buffer, size);
}

// ---- reader ----

template <typename T, typename S>
CVSCLFileReaderTemplate<T, S>::CVSCLFileReaderTemplate(IMemoryAllocator* allocator) {
    if (IMemoryAllocator* chosen = readerDefaultAllocator(allocator))
        m_resource = sclCreateAllocatorRes(chosen, chosen);
}

template <typename T, typename S> CVSCLFileReaderTemplate<T, S>::~CVSCLFileReaderTemplate() {
    close();
    m_byteStream.reset();
}

template <typename T, typename S> void CVSCLFileReaderTemplate<T, S>::replaceAllocatorRes(CMemoryAllocatorRes* resource) {
    if (resource != nullptr)
        resource->addRef();
    sclReleaseRes(m_resource);
    m_resource = resource;
}

template <typename T, typename S> bool CVSCLFileReaderTemplate<T, S>::readExact(void* buffer, uint64_t count) {
    if (m_stream == nullptr)
        return false;
    const uint64_t got = m_stream->read(buffer, 0, count);
    m_position += got;
    return got == count;
}

template <typename T, typename S> bool CVSCLFileReaderTemplate<T, S>::moveTo(uint64_t target) {
    if (m_stream == nullptr)
        return false;
    if (target >= m_position) {
        const uint64_t step = target - m_position;
        const uint64_t skipped = step != 0 ? m_stream->skip(step) : 0;
        m_position += skipped;
        return skipped == step;
    }
    if (!seekStream(m_stream, m_base + target))
        return false;
    m_position = target;
    return true;
}

template <typename T, typename S> void CVSCLFileReaderTemplate<T, S>::releaseSection() {
    if (m_sectionBuffer != nullptr && m_resource != nullptr && m_resource->getAllocator() != nullptr)
        m_resource->getAllocator()->free(m_sectionBuffer);
    m_sectionBuffer = nullptr;
    m_byteStream.reset();
    m_bufferedReader.reset();
    m_streamingReader.reset();
}

template <typename T, typename S> bool CVSCLFileReaderTemplate<T, S>::readHeader() {
    if (m_open != 0 || m_headerRead != 0 || m_stream == nullptr)
        return false;
    uint8_t raw[vscl::kOldHeaderBytes] = {};
    uint32_t magic = 0;
    if (!readExact(raw, 8)) {
        noteRefusal("file shorter than its header");
        return false;
    }
    std::memcpy(&magic, raw, 4);
    if (magic != vscl::kMagic) {
        noteRefusal("bad magic");
        return false;
    }
    uint32_t version = 0;
    std::memcpy(&version, raw + 4, 4);
    vscl::S_VSCL_HEADER header{};
    if (version >= vscl::kVersion1300) {
        if (!readExact(raw + 8, vscl::kHeaderBytes - 8)) {
            noteRefusal("file shorter than its header");
            return false;
        }
        std::memcpy(&header, raw, vscl::kHeaderBytes);
        m_headerSize = vscl::kHeaderBytes;
    } else {
        if (!readExact(raw + 8, vscl::kOldHeaderBytes - 8)) {
            noteRefusal("file shorter than its header");
            return false;
        }
        // The old form keeps its counts further on and has no window pane count.
        std::memcpy(&header, raw, 16);
        std::memcpy(&header.textureCount, raw + vscl::kOldHeaderFirstCounts, 10);
        std::memcpy(&header.curveCount, raw + vscl::kOldHeaderLaterCounts, 6);
        m_headerSize = vscl::kOldHeaderBytes;
    }
    m_header = header;
    m_headerRead = 1;
    return true;
}

template <typename T, typename S>
bool CVSCLFileReaderTemplate<T, S>::open(uint32_t sectionId, S* stream, uint64_t streamLength, bool inMemory) {
    if (stream == nullptr || m_resource == nullptr || m_stream != nullptr || m_open != 0)
        return false;
    m_stream = stream;
    m_streamLength = streamLength;
    m_inMemory = inMemory ? 1 : 0;
    m_position = 0;
    if (!readHeader() || m_header.sectionCount == 0)
        return false;
    for (uint32_t i = 0; i < m_header.sectionCount; ++i) {
        S_SECTION_INFO info{};
        if (!readExact(&info.header, vscl::kSectionHeaderBytes))
            return false;
        info.start = uint32_t(m_position - vscl::kSectionHeaderBytes);
        if (info.id() == sectionId) {
            m_open = 1;
            if (beginSection(info))
                return true;
            m_open = 0;
            return false;
        }
        if (!moveTo(m_position + uint64_t(info.header.recordBytes) + info.header.dictionaryBytes))
            return false;
    }
    return false;
}

template <typename T, typename S> bool CVSCLFileReaderTemplate<T, S>::readSectionBytes(uint64_t bytes) {
    IMemoryAllocator* allocator = m_resource->getAllocator();
    // With the stream's length unknown the buffer grows with the bytes that really arrive, so a
    // section that claims more than the stream holds costs no more memory than the stream has.
    uint64_t capacity = m_streamLength != UINT64_MAX || bytes <= kSectionReadStep ? bytes : kSectionReadStep;
    m_sectionBuffer = static_cast<uint8_t*>(allocator->allocateAligned(capacity, 16, layoutAllocTag()));
    if (m_sectionBuffer == nullptr)
        return false;
    uint64_t have = 0;
    while (true) {
        if (!readExact(m_sectionBuffer + have, capacity - have))
            return false;
        have = capacity;
        if (have == bytes)
            return true;
        const uint64_t grown = bytes - have > have ? have * 2 : bytes;
        auto* larger = static_cast<uint8_t*>(allocator->allocateAligned(grown, 16, layoutAllocTag()));
        if (larger == nullptr)
            return false;
        std::memcpy(larger, m_sectionBuffer, have);
        allocator->free(m_sectionBuffer);
        m_sectionBuffer = larger;
        capacity = grown;
    }
}

template <typename T, typename S> bool CVSCLFileReaderTemplate<T, S>::beginSection(const S_SECTION_INFO& info) {
    // A streaming section reader's reads went past the reader's own position.
    if (m_inMemory == 0 && m_streamingReader.isReady())
        m_position += m_streamingReader.getConsumed();
    releaseSection();
    m_current = S_SECTION_INFO{};
    if (m_stream == nullptr || m_resource == nullptr || m_resource->getAllocator() == nullptr)
        return false;
    // A section cannot be smaller than its header, lie behind the reader (the stream may only
    // skip) nor hold more than the stream has left.
    if (info.size() < vscl::kSectionHeaderBytes)
        return false;
    const uint64_t dataStart = uint64_t(info.start) + vscl::kSectionHeaderBytes;
    const uint64_t bytes = info.size() - vscl::kSectionHeaderBytes;
    if (dataStart < m_position && !std::is_base_of_v<CByteArrayInputStream, S>)
        return false;
    if (m_streamLength != UINT64_MAX && (dataStart > m_streamLength || bytes > m_streamLength - dataStart))
        return false;
    if (!moveTo(dataStart))
        return false;
    if (m_inMemory != 0) {
        if (bytes != 0) {
            if (!readSectionBytes(bytes)) {
                releaseSection();
                return false;
            }
            m_byteStream.setBuffer(m_sectionBuffer, 0, bytes);
        }
        // A dictionary table that cannot be read shows later as missing entries.
        (void)m_bufferedReader.setup(m_resource, &m_byteStream, 0, info.header, bytes);
    } else {
        (void)m_streamingReader.setup(m_resource, m_stream, m_base + m_position, info.header, bytes);
    }
    m_current = info;
    return true;
}

template <typename T, typename S> bool CVSCLFileReaderTemplate<T, S>::nextSection() {
    if (m_open == 0)
        return false;
    if (m_inMemory == 0)
        m_position += m_streamingReader.getConsumed();
    const S_SECTION_INFO current = m_current;
    // The streaming reader's reads were counted above; the current section goes either way.
    releaseSection();
    m_current = S_SECTION_INFO{};
    if (m_tableMode != 0) {
        // The table entry after the first one that carries the current section's id.
        for (uint64_t i = 0; i < m_sections.getCount(); ++i) {
            if (m_sections[i].id() != current.id())
                continue;
            if (i + 1 >= m_sections.getCount())
                return false;
            const S_SECTION_INFO next = m_sections[i + 1];
            return beginSection(next);
        }
        return false;
    }
    if (current.size() < vscl::kSectionHeaderBytes || !moveTo(uint64_t(current.start) + current.size()))
        return false;
    S_SECTION_INFO info{};
    if (!readExact(&info.header, vscl::kSectionHeaderBytes))
        return false;
    info.start = uint32_t(m_position - vscl::kSectionHeaderBytes);
    return beginSection(info);
}

template <typename T, typename S> uint64_t CVSCLFileReaderTemplate<T, S>::getPosition() const {
    return m_base + m_position + (m_inMemory == 0 ? m_streamingReader.getConsumed() : 0);
}

template <typename T, typename S>
bool CVSCLFileReaderTemplate<T, S>::openTable(uint32_t sectionId, S* stream, uint64_t base, bool inMemory,
                                              uint64_t streamLength) {
    if (stream == nullptr || m_resource == nullptr || m_stream != nullptr || m_open != 0)
        return false;
    m_inMemory = inMemory ? 1 : 0;
    m_tableMode = 1;
    m_stream = stream;
    m_base = base;
    m_position = 0;
    if constexpr (std::is_base_of_v<CByteArrayInputStream, S>) {
        if (streamLength == UINT64_MAX)
            streamLength = stream->getLength() > base ? stream->getLength() - base : 0;
    }
    m_streamLength = streamLength;
    m_sections.setAllocator(m_resource);
    if (!readHeader())
        return false;
    // Every section header needs its bytes in the data before the table is reserved for it.
    if (m_streamLength != UINT64_MAX &&
        uint64_t(m_header.sectionCount) * vscl::kSectionHeaderBytes > m_streamLength - m_position)
        return false;
    if (m_header.sectionCount != 0 && !m_sections.reserve(m_header.sectionCount))
        return false;
    for (uint32_t i = 0; i < m_header.sectionCount; ++i) {
        S_SECTION_INFO info{};
        info.start = uint32_t(m_position);
        // A short header leaves its missing bytes zero.
        if (!readExact(&info.header, vscl::kSectionHeaderBytes)) {
            m_sections.add(info);
            break;
        }
        m_sections.add(info);
        if (!moveTo(m_position + uint64_t(info.header.recordBytes) + info.header.dictionaryBytes))
            break;
    }
    m_open = 1;
    return beginSectionById(sectionId);
}

template <typename T, typename S>
const S_SECTION_INFO* CVSCLFileReaderTemplate<T, S>::findSection(uint32_t sectionId) const {
    for (uint64_t i = m_sections.getCount(); i > 0; --i)
        if (m_sections[i - 1].id() == sectionId)
            return &m_sections[i - 1];
    return nullptr;
}

template <typename T, typename S> bool CVSCLFileReaderTemplate<T, S>::beginSectionById(uint32_t sectionId) {
    if (m_open == 0 || m_tableMode == 0)
        return false;
    const S_SECTION_INFO* found = findSection(sectionId);
    if (found == nullptr)
        return false;
    const S_SECTION_INFO info = *found;
    return beginSection(info);
}

template <typename T, typename S> bool CVSCLFileReaderTemplate<T, S>::seekEntry(uint32_t dictionaryId, uint32_t index) {
    if (m_open == 0)
        return false;
    if (m_inMemory == 0)
        return m_streamingReader.seekEntry(dictionaryId, index);
    if (!m_bufferedReader.seekEntry(dictionaryId, index))
        return false;
    return moveTo(uint64_t(m_current.start) + vscl::kSectionHeaderBytes + m_bufferedReader.getConsumed());
}

template <typename T, typename S> void CVSCLFileReaderTemplate<T, S>::close() {
    releaseSection();
    m_position = 0;
    m_header = vscl::S_VSCL_HEADER{};
    m_headerSize = 0;
    m_current = S_SECTION_INFO{};
    m_open = 0;
    m_inMemory = 0;
    m_headerRead = 0;
    m_tableMode = 0;
    m_base = 0;
    m_sections.release();
    m_sections.setAllocator(nullptr);
    m_stream = nullptr;
    m_streamLength = UINT64_MAX;
    CMemoryAllocatorRes* resource = m_resource;
    m_resource = nullptr;
    sclReleaseRes(resource);
}

template <typename T, typename S>
uint32_t CVSCLFileReaderTemplate<T, S>::getEntrySize(uint32_t dictionaryId, uint32_t index) const {
    if (m_open == 0)
        return vscl::kMissingEntrySize;
    return m_inMemory != 0 ? m_bufferedReader.getEntrySize(dictionaryId, index)
                           : m_streamingReader.getEntrySize(dictionaryId, index);
}

template <typename T, typename S>
bool CVSCLFileReaderTemplate<T, S>::readEntry(void* buffer, uint32_t dictionaryId, uint32_t index, uint64_t capacity) {
    if (m_open == 0)
        return false;
    return m_inMemory != 0 ? m_bufferedReader.readEntry(buffer, dictionaryId, index, capacity)
                           : m_streamingReader.readEntry(buffer, dictionaryId, index, capacity);
}

template <typename T, typename S> uint32_t CVSCLFileReaderTemplate<T, S>::getRecordSize() const {
    if (m_open == 0)
        return 0;
    return m_inMemory != 0 ? m_bufferedReader.getRecordSize() : m_streamingReader.getRecordSize();
}

template <typename T, typename S>
bool CVSCLFileReaderTemplate<T, S>::readRecord(void* buffer, uint32_t index, uint64_t capacity) {
    if (m_open == 0)
        return false;
    return m_inMemory != 0 ? m_bufferedReader.readRecord(buffer, index, capacity)
                           : m_streamingReader.readRecord(buffer, index, capacity);
}

template <typename T, typename S>
bool CVSCLFileReaderTemplate<T, S>::readAt(void* buffer, uint64_t offset, uint64_t size, uint64_t capacity) {
    if (m_open == 0)
        return false;
    return m_inMemory != 0 ? m_bufferedReader.readAt(buffer, offset, size, capacity)
                           : m_streamingReader.readAt(buffer, offset, size, capacity);
}

template class CSectionReader<char, IInputStream>;
template class CSectionReader<char, CByteArrayInputStream>;
template class CVSCLFileReaderTemplate<char, IInputStream>;
template class CVSCLFileReaderTemplate<char, CByteArrayInputStream>;
template class CSectionReader<int, CByteArrayInputStream>;
template class CVSCLFileReaderTemplate<int, CByteArrayInputStream>;

} // namespace vxgl::scl::prvt
