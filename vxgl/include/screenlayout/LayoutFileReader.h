// Reading the container structure of layout files: the reader checks and converts the file
// header, walks the section headers to a section, begins it and hands it to a section reader that
// serves its fixed records, its pane records (by offset) and its dictionary entries. In in-memory
// mode a section is read whole into a buffer and served from there in any order; in streaming mode
// the section reader reads the file stream itself, so a stream that can only skip is read in file
// order and a read that would have to go back fails.
//
// Sizes, counts and offsets from the file are checked before use: a section must lie inside the
// data, a dictionary's entry count and entry offsets inside the dictionary area, and every read
// inside the section, so a damaged file fails its reads instead of reaching other memory.
#pragma once

#include <cstdint>
#include <new>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutFileFormat.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl::scl {

namespace prvt {

inline constexpr uint32_t kLayoutFileMagic = vscl::kMagic;
inline constexpr uint32_t kLayoutVersion1300 = vscl::kVersion1300;
inline constexpr uint32_t kSectionHeaderBytes = vscl::kSectionHeaderBytes;
inline constexpr uint32_t kLayoutHeaderBytes = vscl::kHeaderBytes;
inline constexpr uint32_t kOldLayoutHeaderBytes = vscl::kOldHeaderBytes;

// A section header as read and the file position of its first byte.
struct S_SECTION_INFO {
    vscl::S_VSCL_SECTION_HEADER header;
    uint32_t start;
    uint32_t id() const { return header.id; }
    uint32_t size() const { return header.size; }
};

// Serves one section's records and dictionary entries from a stream positioned at the section
// data (the first byte after its header).
template <typename T, typename S>
class CSectionReader {
public:
    struct S_DICTIONARY_INFO {
        uint32_t id;
        uint32_t blockStart; // offset of the dictionary block in the section data
        uint32_t entryCount;
        uint32_t* sizes;
        // Entry i's data starts at blockStart + 16 + positions[i].
        uint32_t* positions;
    };

    CSectionReader() = default;
    ~CSectionReader() { reset(); }
    CSectionReader(const CSectionReader&) = delete;
    CSectionReader& operator=(const CSectionReader&) = delete;

    // Keeps the stream (positioned at the data start, dataStart being that position), reads the
    // dictionary table and marks the reader ready. dataBytes bounds every read. False when the
    // table cannot be read whole; the dictionaries read before stay.
    bool setup(CMemoryAllocatorRes* resource, S* stream, uint64_t dataStart, const vscl::S_VSCL_SECTION_HEADER& header,
               uint64_t dataBytes);
    // Frees every dictionary's arrays and forgets the section.
    void reset();

    // The size of an entry; 0xFFFFFFFF when no dictionary has the id, the index has bit 15 set
    // or is not below the dictionary's entry count. The first dictionary with the id wins.
    uint32_t getEntrySize(uint32_t dictionaryId, uint32_t index) const;
    bool seekEntry(uint32_t dictionaryId, uint32_t index);
    // Reads the whole entry; false (nothing read) when it is missing or larger than capacity.
    bool readEntry(void* buffer, uint32_t dictionaryId, uint32_t index, uint64_t capacity);
    // Record area size / record count; 0 without records.
    uint32_t getRecordSize() const;
    uint32_t getRecordCount() const { return m_header.recordCount; }
    bool seekRecord(uint32_t index);
    // False when capacity is below the record size or the index is not below the record count.
    bool readRecord(void* buffer, uint32_t index, uint64_t capacity);
    // size bytes at offset from the start of the record area.
    bool readAt(void* buffer, uint64_t offset, uint64_t size, uint64_t capacity);

    uint32_t getConsumed() const { return uint32_t(m_consumed); }
    uint32_t getDictionaryCount() const { return m_dictionaries.getCount(); }
    const S_DICTIONARY_INFO& getDictionary(uint32_t i) const { return m_dictionaries[i]; }
    const vscl::S_VSCL_SECTION_HEADER& getHeader() const { return m_header; }
    bool isReady() const { return m_ready != 0; }
    bool isOpen() const { return m_ready != 0; }

private:
    const S_DICTIONARY_INFO* findDictionary(uint32_t id) const;
    bool moveTo(uint64_t target);
    bool readBytes(void* buffer, uint64_t count);
    bool readDictionaryTable();
    void freeDictionary(S_DICTIONARY_INFO& dictionary);

    CMemoryAllocatorRes* m_resource = nullptr;
    S* m_stream = nullptr;
    uint64_t m_consumed = 0;
    uint64_t m_dataStart = 0;
    uint64_t m_dataBytes = 0;
    S_SCL_ARRAY_EX<S_DICTIONARY_INFO> m_dictionaries;
    vscl::S_VSCL_SECTION_HEADER m_header{};
    uint8_t m_ready = 0;
};

// Reads a layout file: header, section walk, sections begun one after the other.
template <typename T, typename S>
class CVSCLFileReaderTemplate {
public:
    // Null: the engine's default allocator.
    explicit CVSCLFileReaderTemplate(IMemoryAllocator* allocator);
    virtual ~CVSCLFileReaderTemplate();
    CVSCLFileReaderTemplate(const CVSCLFileReaderTemplate&) = delete;
    CVSCLFileReaderTemplate& operator=(const CVSCLFileReaderTemplate&) = delete;

    // Reads the header, walks to the section with that id and begins it. The stream's length, when
    // known, bounds the sections: one that claims more bytes than are left is refused before
    // anything is allocated. inMemory false serves the sections from the stream itself.
    bool open(uint32_t sectionId, S* stream, uint64_t streamLength = UINT64_MAX, bool inMemory = true);
    // Table mode: the file starts at base in the stream (which stands there); every section header
    // is read into a table first, then the last section with the id is begun. Positions are
    // relative to base; a stream that can be set to a position moves back to base + target.
    bool openTable(uint32_t sectionId, S* stream, uint64_t base, bool inMemory,
                   uint64_t streamLength = UINT64_MAX);
    // Begins the last table section with the id (table mode only).
    bool beginSectionById(uint32_t sectionId);
    const S_SECTION_INFO* findSection(uint32_t sectionId) const;
    uint32_t getSectionCount() const { return uint32_t(m_sections.getCount()); }
    // Moves to an entry's data; in in-memory mode the file stream follows, so that it stands at the
    // entry's bytes in the file and can be handed on.
    bool seekEntry(uint32_t dictionaryId, uint32_t index);
    bool readHeader();
    // Positions on the section and sets up its section reader. False for a section smaller than
    // its header, behind the reader or larger than the data left.
    bool beginSection(const S_SECTION_INFO& info);
    // Begins the section after the current one.
    bool nextSection();
    // Frees the section and forgets the stream; the reader also lets its allocator resource go
    // and is not opened again.
    void close();

    CMemoryAllocatorRes* getAllocatorRes() const { return m_resource; }
    void replaceAllocatorRes(CMemoryAllocatorRes* resource);
    const vscl::S_VSCL_HEADER& getHeader() const { return m_header; }
    uint32_t getHeaderSize() const { return m_headerSize; }
    uint32_t getVersion() const { return m_header.version; }
    const S_SECTION_INFO& getCurrentSection() const { return m_current; }
    uint32_t getRecordCount() const { return m_current.header.recordCount; }
    // The stream position of the next byte the reader would read (base included).
    uint64_t getPosition() const;
    const uint8_t* getSectionBuffer() const { return m_sectionBuffer; }
    bool isOpen() const { return m_open != 0; }
    bool isInMemory() const { return m_inMemory != 0; }

    // Served by the section reader of the current mode; 0xFFFFFFFF or false while not open.
    uint32_t getEntrySize(uint32_t dictionaryId, uint32_t index) const;
    bool readEntry(void* buffer, uint32_t dictionaryId, uint32_t index, uint64_t capacity);
    uint32_t getRecordSize() const;
    bool readRecord(void* buffer, uint32_t index, uint64_t capacity);
    bool readAt(void* buffer, uint64_t offset, uint64_t size, uint64_t capacity);

    CSectionReader<T, CByteArrayInputStream>& bufferedReader() { return m_bufferedReader; }
    CSectionReader<T, S>& streamingReader() { return m_streamingReader; }

private:
    bool readExact(void* buffer, uint64_t count);
    // Reads the section's bytes into a new section buffer.
    bool readSectionBytes(uint64_t bytes);
    bool moveTo(uint64_t target);
    void releaseSection();

    CMemoryAllocatorRes* m_resource = nullptr;
    S* m_stream = nullptr;
    uint8_t* m_sectionBuffer = nullptr;
    S_SECTION_INFO m_current{};
    uint64_t m_position = 0;
    uint64_t m_base = 0;
    uint64_t m_streamLength = UINT64_MAX;
    S_SCL_ARRAY_EX<S_SECTION_INFO> m_sections;
    uint8_t m_tableMode = 0;
    vscl::S_VSCL_HEADER m_header{};
    uint32_t m_headerSize = 0;
    uint8_t m_open = 0;
    uint8_t m_inMemory = 0;
    uint8_t m_headerRead = 0;
    CByteArrayInputStream m_byteStream;
    CSectionReader<T, S> m_streamingReader;
    CSectionReader<T, CByteArrayInputStream> m_bufferedReader;
};

} // namespace prvt

// The framework's random-access reader: a section table, sections found by id, entries sought in
// any order, over a stream that can be set to a position.
template <typename S>
class CVSCLFileReader final : public prvt::CVSCLFileReaderTemplate<int, S> {
public:
    explicit CVSCLFileReader(IMemoryAllocator* allocator = nullptr)
        : prvt::CVSCLFileReaderTemplate<int, S>(allocator) {}
    bool open(uint32_t sectionId, S* stream, uint32_t base, bool inMemory) {
        return this->openTable(sectionId, stream, base, inMemory);
    }
};

// The loader's reader: walks the sections of a stream one after the other.
template <typename S>
class CVSCLFileSequentialReader final : public prvt::CVSCLFileReaderTemplate<char, S> {
public:
    explicit CVSCLFileSequentialReader(IMemoryAllocator* allocator) : prvt::CVSCLFileReaderTemplate<char, S>(allocator) {}
};

} // namespace vxgl::scl
