// Reading layout files forward only: the sequential reader reads the file header, walks the
// section headers to the section asked for and reads that section whole into a buffer, parsed
// from memory by its section reader; the loader keeps what it parses in five caches of records
// (texture references, panes, function curves, groups, animation tags), each record owning copies
// of its names and index lists. The records' contents and the building of a layout belong to the
// layout file loader; until it reads the format, opening a file succeeds at most up to the header
// and building answers null.
#pragma once

#include <cstdint>
#include <new>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {
class CDX11GraphicsDevice;
}

namespace vxgl::scl {

class CLayout;
class CLayoutSystem;
class CPaneBase;
class CPaneGroup;
struct S_TEXTURE_STAGE;

namespace prvt {

inline constexpr uint32_t kLayoutFileMagic = 0x5653434Cu;  // "LCSV"
inline constexpr uint32_t kLayoutVersion1300 = 0x30303331u;
inline constexpr uint32_t kSectionHeaderBytes = 28;
inline constexpr uint32_t kLayoutHeaderBytes = 76;
inline constexpr uint32_t kOldLayoutHeaderBytes = 100;

// A section header as stored (id, size with the header, record area size, dictionary area size,
// counts, offsets) and the stream position of the header.
struct S_SECTION_INFO {
    uint32_t words[7];
    uint32_t start;
    uint32_t id() const { return words[0]; }
    uint32_t size() const { return words[1]; }
};

// Parses one section; both instances share the layout.
template <typename T, typename S>
class CSectionReader {
public:
    struct S_DICTIONARY_INFO {
        uint64_t description[2];
        void* buffers[2];
    };

    CSectionReader() = default;
    ~CSectionReader() { release(); }
    CSectionReader(const CSectionReader&) = delete;
    CSectionReader& operator=(const CSectionReader&) = delete;

    // Takes a reference to the resource the dictionaries' buffers come from.
    void setup(CMemoryAllocatorRes* resource, S* stream) {
        release();
        if (resource != nullptr)
            resource->addRef();
        m_resource = resource;
        m_dictionaries.setAllocator(resource);
        m_stream = stream;
        m_open = 1;
    }
    // Frees each dictionary's buffers (null ones skipped), the table and the resource.
    void release() {
        if (m_resource != nullptr) {
            IMemoryAllocator* allocator = m_resource->getAllocator();
            for (uint32_t i = 0; i < m_dictionaries.getCount(); ++i)
                for (void* buffer : m_dictionaries[i].buffers)
                    if (buffer != nullptr && allocator != nullptr)
                        allocator->free(buffer);
            m_dictionaries.release();
            m_dictionaries.setAllocator(nullptr);
            CMemoryAllocatorRes* resource = m_resource;
            m_resource = nullptr;
            sclReleaseRes(resource);
        }
        m_stream = nullptr;
        m_position[0] = m_position[1] = 0;
        m_open = 0;
    }
    S_SCL_ARRAY_EX<S_DICTIONARY_INFO>& dictionaries() { return m_dictionaries; }
    CMemoryAllocatorRes* getResource() const { return m_resource; }
    S* getStream() const { return m_stream; }
    bool isOpen() const { return m_open != 0; }

private:
    CMemoryAllocatorRes* m_resource = nullptr;
    S* m_stream = nullptr;
    uint32_t m_position[2] = {};
    S_SCL_ARRAY_EX<S_DICTIONARY_INFO> m_dictionaries;
    uint32_t m_state[7] = {};
    uint8_t m_open = 0;
};

// Reads a layout file forward: header, section walk, sections read whole.
template <typename T, typename S>
class CVSCLFileReaderTemplate {
public:
    // Null: the engine's default allocator.
    explicit CVSCLFileReaderTemplate(IMemoryAllocator* allocator);
    virtual ~CVSCLFileReaderTemplate();
    CVSCLFileReaderTemplate(const CVSCLFileReaderTemplate&) = delete;
    CVSCLFileReaderTemplate& operator=(const CVSCLFileReaderTemplate&) = delete;

    // Reads the header and walks to the section with that id, then opens it. The stream's length,
    // when known, bounds the sections: one that claims more bytes than are left is refused.
    bool open(uint32_t sectionId, S* stream, uint64_t streamLength = UINT64_MAX);
    // Skips forward to the section's data and reads it whole. False for a section smaller than its
    // header or larger than the data left, before anything is allocated.
    bool openSection(const S_SECTION_INFO& info);
    // Resets the reader; afterwards it holds no allocator resource and is not opened again.
    void close();

    CMemoryAllocatorRes* getAllocatorRes() const { return m_resource; }
    void replaceAllocatorRes(CMemoryAllocatorRes* resource);
    const uint8_t* getHeader() const { return m_header; }
    uint32_t getHeaderSize() const { return m_headerSize; }
    const S_SECTION_INFO& getCurrentSection() const { return m_current; }
    const uint8_t* getSectionBuffer() const { return m_sectionBuffer; }
    bool isSectionOpen() const { return m_sectionOpen != 0; }
    CSectionReader<int, CByteArrayInputStream>& bufferedReader() { return m_bufferedReader; }
    CSectionReader<char, S>& streamingReader() { return m_streamingReader; }

private:
    bool readExact(void* buffer, uint64_t count);
    void releaseSection();

    CMemoryAllocatorRes* m_resource = nullptr;
    S* m_stream = nullptr;
    uint8_t* m_sectionBuffer = nullptr;
    S_SCL_ARRAY_EX<S_SECTION_INFO> m_sections;
    S_SECTION_INFO m_current{};
    uint64_t m_consumed = 0;
    uint64_t m_streamLength = UINT64_MAX;
    uint8_t m_header[kLayoutHeaderBytes] = {};
    uint32_t m_headerSize = 0;
    uint8_t m_sectionOpen = 0;
    uint8_t m_readWhole = 0;
    uint8_t m_extraFlag = 0;
    CByteArrayInputStream m_byteStream;
    CSectionReader<char, S> m_streamingReader;
    CSectionReader<int, CByteArrayInputStream> m_bufferedReader;
};

// A growable list of records of one kind in memory from an allocator resource; each record is
// copied in and destroyed on the way out.
template <typename R>
class CLoaderCache {
public:
    explicit CLoaderCache(CMemoryAllocatorRes* resource) : m_resource(resource) {
        if (m_resource != nullptr)
            m_resource->addRef();
    }
    ~CLoaderCache() {
        clear();
        if (m_records != nullptr && m_resource != nullptr)
            m_resource->getAllocator()->free(m_records);
        if (m_resource != nullptr)
            sclReleaseRes(m_resource);
    }
    CLoaderCache(const CLoaderCache&) = delete;
    CLoaderCache& operator=(const CLoaderCache&) = delete;

    bool add(const R& record) {
        if (m_count == m_capacity) {
            // The record may be one of ours: copy it before the records move.
            R held(record);
            if (!grow())
                return false;
            new (m_records + m_count) R(held);
        } else {
            new (m_records + m_count) R(record);
        }
        ++m_count;
        return true;
    }
    void clear() {
        for (uint32_t i = m_count; i > 0; --i)
            m_records[i - 1].~R();
        m_count = 0;
    }
    uint32_t getCount() const { return m_count; }
    R& operator[](uint32_t index) { return m_records[index]; }

private:
    bool grow() {
        if (m_resource == nullptr || m_resource->getAllocator() == nullptr)
            return false;
        const uint32_t capacity = m_capacity == 0 ? 8 : m_capacity * 2;
        auto* grown = static_cast<R*>(
            m_resource->getAllocator()->allocateAligned(uint64_t(capacity) * sizeof(R), alignof(R), layoutAllocTag()));
        if (grown == nullptr)
            return false;
        for (uint32_t i = 0; i < m_count; ++i) {
            new (grown + i) R(m_records[i]);
            m_records[i].~R();
        }
        if (m_records != nullptr)
            m_resource->getAllocator()->free(m_records);
        m_records = grown;
        m_capacity = capacity;
        return true;
    }

    CMemoryAllocatorRes* m_resource;
    R* m_records = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};

} // namespace prvt

template <typename S>
class CVSCLFileSequentialReader final : public prvt::CVSCLFileReaderTemplate<char, S> {
public:
    explicit CVSCLFileSequentialReader(IMemoryAllocator* allocator) : prvt::CVSCLFileReaderTemplate<char, S>(allocator) {}
};

// A function curve key as stored: copied as raw bytes.
struct S_VSCL_FCURVE_KEY_DATA {
    uint8_t bytes[36];
};

class CVSCLFileLoader {
public:
    struct RES_TEXTURE_DATA_CACHE {
        prvt::S_SCL_ARRAY_EX<char> name;
        uint8_t value = 0;
    };
    struct PANE_DATA_CACHE {
        struct TEX_STAGE {
            uint32_t words[4];
        };
        static constexpr int kStageSets = 10;
        CPaneBase* pane = nullptr;
        prvt::S_SCL_ARRAY_EX<char> name;
        prvt::S_SCL_ARRAY_EX<TEX_STAGE*> stages[kStageSets];
        prvt::S_SCL_ARRAY_EX<uint16_t> indices;
        uint16_t a = 0, b = 0, c = 0;
        int16_t d = 0;
        uint8_t bytes[5] = {};
        uint32_t e = 0;
        int16_t f = 0;
        uint16_t g = 0;
        int16_t h = 0;
    };
    struct FCURVE_DATA_CACHE {
        prvt::S_SCL_ARRAY_EX<S_VSCL_FCURVE_KEY_DATA> keys;
        uint32_t a = 0, b = 0;
        int16_t c = 0;
        uint64_t d = 0;
    };
    struct GROUP_DATA_CACHE {
        prvt::S_SCL_ARRAY_EX<char> name;
        prvt::S_SCL_ARRAY_EX<uint16_t> members;
        CPaneGroup* group = nullptr;
    };
    struct ANIMTAG_DATA_CACHE {
        prvt::S_SCL_ARRAY_EX<char> name;
        prvt::S_SCL_ARRAY_EX<uint16_t> indices;
        uint64_t value = 0;
    };

    // The reader and the caches take their memory from the load allocator (null: the allocator).
    CVSCLFileLoader(CDX11GraphicsDevice* device, CLayoutSystem* system, IMemoryAllocator* allocator,
                    IMemoryAllocator* loadAllocator);
    // Clears itself, then the caches go in the order animation tags, groups, curves, panes,
    // textures, then the reader.
    ~CVSCLFileLoader();
    CVSCLFileLoader(const CVSCLFileLoader&) = delete;
    CVSCLFileLoader& operator=(const CVSCLFileLoader&) = delete;

    // Reads and checks the header (section 0); false for a stream that is not a layout file.
    bool open(IInputStream* stream, int32_t option, uint64_t streamLength = UINT64_MAX);
    // The layout the file describes; null until the layout format is read.
    CLayout* build(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, bool option);
    // Empties the caches and closes the reader.
    void clear();

    CVSCLFileSequentialReader<IInputStream>& reader() { return *m_reader; }
    prvt::CLoaderCache<RES_TEXTURE_DATA_CACHE>& textures() { return *m_textures; }
    prvt::CLoaderCache<PANE_DATA_CACHE>& panes() { return *m_panes; }
    prvt::CLoaderCache<FCURVE_DATA_CACHE>& curves() { return *m_curves; }
    prvt::CLoaderCache<GROUP_DATA_CACHE>& groups() { return *m_groups; }
    prvt::CLoaderCache<ANIMTAG_DATA_CACHE>& animationTags() { return *m_animationTags; }
    uint32_t getCachedRecordCount() const;

private:
    CDX11GraphicsDevice* m_device;
    CLayoutSystem* m_system;
    IMemoryAllocator* m_allocator;
    alignas(16) unsigned char m_readerStorage[sizeof(CVSCLFileSequentialReader<IInputStream>)];
    alignas(16) unsigned char m_cacheStorage[5][sizeof(prvt::CLoaderCache<PANE_DATA_CACHE>)];
    CVSCLFileSequentialReader<IInputStream>* m_reader;
    prvt::CLoaderCache<RES_TEXTURE_DATA_CACHE>* m_textures;
    prvt::CLoaderCache<PANE_DATA_CACHE>* m_panes;
    prvt::CLoaderCache<FCURVE_DATA_CACHE>* m_curves;
    prvt::CLoaderCache<GROUP_DATA_CACHE>* m_groups;
    prvt::CLoaderCache<ANIMTAG_DATA_CACHE>* m_animationTags;
};

} // namespace vxgl::scl
