// The layout file loader: turns one layout file into a layout. The read phase walks sections 0 to 5
// with the sequential reader, creates the panes, curves, groups and animation sections in the new
// layout's object memory and keeps everything else (names, texts, index lists, texture stages) in
// five caches on the work allocator; the build phase then sizes the layout's container resource,
// gives the layout its containers, registers the textures, adds and links the panes, binds the
// curves and fills the groups and animation sections.
//
// Every index the file gives (parents, curve targets, group panes, tag groups, stage textures and
// frame lists) is checked against its section while reading, so the build never meets bad data.
// Any failure drops the new layout; reset() lets go of everything the caches still hold.
#pragma once

#include <cstdint>
#include <new>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/LayoutFileFormat.h"
#include "screenlayout/LayoutFileReader.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/file/Stream.h"
#include "vxgl/memory/MemoryAllocator.h"

struct VxglProbe;

namespace vxgl {
class CDX11GraphicsDevice;
}

namespace vxgl::scl {

class CAnimationSectionInfo;
class CFunctionCurve;
class CLayout;
class CLayoutSystem;
class CPaneBase;
class CPaneGroup;

namespace prvt {

// A list of records of one kind on an allocator resource. Records are copied in and destroyed on
// the way out; the records' own destructors release only what they own by value.
template <typename R>
class CLoaderCache {
public:
    explicit CLoaderCache(CMemoryAllocatorRes* resource) : m_resource(resource) {
        if (m_resource != nullptr)
            m_resource->addRef();
    }
    ~CLoaderCache() {
        release();
        if (m_resource != nullptr)
            sclReleaseRes(m_resource);
    }
    CLoaderCache(const CLoaderCache&) = delete;
    CLoaderCache& operator=(const CLoaderCache&) = delete;

    bool add(const R& record) {
        if (m_count == m_capacity) {
            // The record may be one of ours: copy it before the records move.
            R held(record);
            if (!grow(m_capacity == 0 ? 8 : m_capacity * 2))
                return false;
            new (m_records + m_count) R(held);
        } else {
            new (m_records + m_count) R(record);
        }
        ++m_count;
        return true;
    }
    // Room for n records in all, so that adding up to n never moves them.
    bool reserve(uint32_t n) { return n <= m_capacity || grow(n); }
    void clear() {
        for (uint32_t i = m_count; i > 0; --i)
            m_records[i - 1].~R();
        m_count = 0;
    }
    // Clears and frees the storage.
    void release() {
        clear();
        if (m_records != nullptr && m_resource != nullptr)
            m_resource->getAllocator()->free(m_records);
        m_records = nullptr;
        m_capacity = 0;
    }
    uint32_t getCount() const { return m_count; }
    R& operator[](uint32_t index) { return m_records[index]; }
    const R& operator[](uint32_t index) const { return m_records[index]; }

private:
    bool grow(uint32_t capacity) {
        if (m_resource == nullptr || m_resource->getAllocator() == nullptr)
            return false;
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

class CVSCLFileLoader {
public:
    static constexpr uint32_t kMaxParts = 10;

    struct RES_TEXTURE_DATA_CACHE {
        prvt::S_SCL_ARRAY_EX<char> name; // cut at its last '.'
        uint8_t attribute = 0;
    };
    struct PANE_DATA_CACHE {
        struct TEX_STAGE {
            vscl::S_VSCL_STAGE_ROW_DATA rows{};
            uint16_t textureIndex = 0;
            uint8_t mode0 = 0;
            uint8_t mode1 = 0;
            prvt::S_SCL_ARRAY_EX<uint16_t> frames;
        };
        CPaneBase* pane = nullptr; // counted until the build hands it to the layout
        prvt::S_SCL_ARRAY_EX<char> name;
        prvt::S_SCL_ARRAY_EX<TEX_STAGE*> stages[kMaxParts];
        prvt::S_SCL_ARRAY_EX<uint16_t> text; // with a terminating 0; empty: no text
        uint16_t curveCapacity = 0;
        uint16_t childCapacity = 0;
        uint16_t partCount = 0;
        int16_t parent = -1;
        uint8_t scrollEnabled = 0;
        uint8_t secondControlEnabled = 0;
        uint8_t scrollOnlyWhenNotFitting = 0;
        uint8_t scrollDirection = 0;
        uint8_t scrollMode = 0;
        float scrollSpeed = 0.0f;
        uint16_t scrollStartWait = 0;
        uint16_t scrollValueB = 0;
        uint16_t secondControlValue = 0;
    };
    struct FCURVE_DATA_CACHE {
        prvt::S_SCL_ARRAY_EX<vscl::S_VSCL_FCURVE_KEY_DATA> keys;
        int32_t attributeKind = 0;
        uint32_t attributeComponent = 0;
        uint16_t targetPane = 0;
        CFunctionCurve* curve = nullptr; // counted until bound
    };
    struct GROUP_DATA_CACHE {
        prvt::S_SCL_ARRAY_EX<char> name;
        prvt::S_SCL_ARRAY_EX<uint16_t> panes;
        CPaneGroup* group = nullptr; // counted until added
    };
    struct ANIMTAG_DATA_CACHE {
        prvt::S_SCL_ARRAY_EX<char> name;
        prvt::S_SCL_ARRAY_EX<uint16_t> groups;
        CAnimationSectionInfo* section = nullptr; // counted until added
    };

    // The layout allocator gives each layout its object arena and container resource; the work
    // allocator (null: the layout allocator) holds the reader's sections and the caches.
    CVSCLFileLoader(CDX11GraphicsDevice* device, CLayoutSystem* system, IMemoryAllocator* layoutAllocator,
                    IMemoryAllocator* workAllocator);
    ~CVSCLFileLoader();
    CVSCLFileLoader(const CVSCLFileLoader&) = delete;
    CVSCLFileLoader& operator=(const CVSCLFileLoader&) = delete;

    // Opens the reader at section 0 and accepts the file's version; extra is kept and not used.
    // The stream's length, when known, bounds what the file may claim.
    bool open(IInputStream* stream, void* extra, uint64_t streamLength = UINT64_MAX);
    // The layout with one reference, or null (nothing kept). Each container gets the larger of its
    // minimum and the file's count; mode 1 growable containers, 0 fixed. The two integers are not
    // used.
    CLayout* load(uint32_t minTextures, uint32_t minPanes, uint32_t minGroups, uint32_t minSections, int32_t,
                  int32_t, int32_t mode);
    // Lets go of every cached object and record and closes the reader; a loader is reset once
    // after its load, whatever the load answered.
    void reset();

    const vscl::S_VSCL_HEADER& getHeader() const { return m_header; }
    uint32_t getVersion() const { return m_version; }
    CVSCLFileSequentialReader<IInputStream>& reader() { return m_reader; }
    prvt::CLoaderCache<RES_TEXTURE_DATA_CACHE>& textures() { return m_textures; }
    prvt::CLoaderCache<PANE_DATA_CACHE>& panes() { return m_panes; }
    prvt::CLoaderCache<FCURVE_DATA_CACHE>& curves() { return m_curves; }
    prvt::CLoaderCache<GROUP_DATA_CACHE>& groups() { return m_groups; }
    prvt::CLoaderCache<ANIMTAG_DATA_CACHE>& animationTags() { return m_animationTags; }

    // Object bytes of a layout with the header's counts (names of 20 characters assumed); the
    // pane counts are limited to what a stream of streamLength bytes can hold.
    static uint64_t estimateObjectBytes(const vscl::S_VSCL_HEADER& header, uint64_t streamLength);
    // The bytes the build places in the container resource for what the caches hold, with the
    // layout's containers sized for at least the given capacities.
    uint64_t getContainerBytes(bool growable, uint32_t minTextures = 0, uint32_t minPanes = 0,
                               uint32_t minGroups = 0, uint32_t minSections = 0) const;

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    bool readSections(CLayout* layout);
    bool readTextureSection();
    bool readPaneSection(CLayout* layout);
    bool readCurveSection(CLayout* layout);
    bool readGroupSection(CLayout* layout);
    bool readAnimTagSection(CLayout* layout);
    void readLayoutSection(CLayout* layout);
    bool checkPaneTree() const;
    bool buildLayout(CLayout* layout, uint32_t minTextures, uint32_t minPanes, uint32_t minGroups,
                     uint32_t minSections);

    bool readName(uint32_t dictionary, uint16_t entry, prvt::S_SCL_ARRAY_EX<char>* out);
    bool readIndexList(uint32_t dictionary, uint16_t entry, prvt::S_SCL_ARRAY_EX<uint16_t>* out);
    bool readStageList(uint16_t entry, PANE_DATA_CACHE& cache, uint32_t part);
    void freeStages(PANE_DATA_CACHE& cache);

    IMemoryAllocator* m_layoutAllocator;
    // Counted by the loader, the reader and every cache.
    prvt::CMemoryAllocatorRes* m_work;
    CLayoutSystem* m_system;
    vscl::S_VSCL_HEADER m_header{};
    uint32_t m_version = 0;
    CDX11GraphicsDevice* m_device;
    IInputStream* m_stream = nullptr;
    void* m_extra = nullptr;
    uint64_t m_streamLength = UINT64_MAX;
    CVSCLFileSequentialReader<IInputStream> m_reader;
    prvt::CLoaderCache<RES_TEXTURE_DATA_CACHE> m_textures;
    prvt::CLoaderCache<PANE_DATA_CACHE> m_panes;
    prvt::CLoaderCache<FCURVE_DATA_CACHE> m_curves;
    prvt::CLoaderCache<GROUP_DATA_CACHE> m_groups;
    prvt::CLoaderCache<ANIMTAG_DATA_CACHE> m_animationTags;
};

} // namespace vxgl::scl
