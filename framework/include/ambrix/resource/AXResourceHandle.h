// One entry of the resource cache: the engine resource loaded for a file name, its reference
// count, its load state (polled without the lock from any thread) and, for a framework container,
// the header, the section table and one child entry per section. Entries live in the resource
// loader's map; handles are pointers to them and stay valid while the count is above zero.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/system/Resource.h"
#include "vxgl/file/Stream.h"

namespace ambrix {

class AXResourceHandle;

// Builds the engine resource of a file from stream (positioned at the file's data; for a
// container, just after its section table). params is the loader's copy of the caller's block.
// Answers the resource with one reference, or null.
using ResourceCreateFunc = vxgl::CResource* (*)(vxgl::IInputStream* stream, AXResourceHandle* entry,
                                                 uint32_t paramsLength, const void* params);

// The seven header words of a container file.
struct S_CONTAINER_HEADER {
    uint32_t magic;
    uint32_t version;
    uint32_t dataLength;
    uint32_t dataOffsetA;
    uint32_t dataOffsetB;
    uint32_t sectionCount;
    uint32_t reserved;
};
static_assert(sizeof(S_CONTAINER_HEADER) == 28);

// A section record as held in memory (version 0 records are widened to this).
struct S_CONTAINER_SECTION {
    static constexpr uint32_t kNameBytes = 48;
    uint32_t word0;
    // Bytes of the section's data; 0 means the section is absent.
    uint32_t size;
    char name[kNameBytes];
};
static_assert(sizeof(S_CONTAINER_SECTION) == 56);

class AXResourceHandle {
public:
    enum State : uint32_t {
        kStateCancelled = 0,
        kStateCreated = 1,
        kStateLoading = 3,
        kStateDone = 4,
        kStateOpenFailed = 5,
        kStateQueued = 6,
    };

    AXResourceHandle(int32_t channel, uint32_t id) : m_channel(channel), m_id(id) {}
    ~AXResourceHandle();
    AXResourceHandle(const AXResourceHandle&) = delete;
    AXResourceHandle& operator=(const AXResourceHandle&) = delete;

    // ---- reference counting (under the global resource lock) ----
    void addRef();
    // Drops one reference; at the last one the children lose theirs, the engine resource is
    // released and the entry is erased. Answers the new count; at 0 the entry is gone.
    int32_t release();
    // Drops one reference and releases the engine resource when the count reaches 0 or force is
    // set; the entry itself stays. Answers the new count.
    int32_t forceRelease(bool force);
    // Drops the container's reference on every child (the caller holds the lock).
    void releaseChildren();
    // Read under the global resource lock, like every change of the count.
    int32_t getRefCount() const;

    // ---- load state (atomic) ----
    uint32_t getState() const;
    void setState(uint32_t state);
    // False while the entry is created, queued or loading; then wakes the loader channels that
    // have work.
    bool isSettled() const;
    // Polls every millisecond until settled or the framework quits; answers true.
    bool waitUntilSettled() const;
    // Removes a queued request; true when it was removed (the state is then 0).
    bool cancel();
    // True when settled; otherwise the answer of cancel.
    bool settleOrCancel();
    // Before letting go of a handle: a request still queued is taken back, one being read is
    // waited for (until settled or the framework quits).
    void cancelOrWaitUntilSettled();

    // ---- contents ----
    vxgl::CResource* getResource() const { return m_resource; }
    void setResource(vxgl::CResource* resource) { m_resource = resource; }
    ResourceCreateFunc getCreateFunc() const { return m_createFunc; }
    void setCreateFunc(ResourceCreateFunc function) { m_createFunc = function; }
    uint32_t getId() const { return m_id; }
    int32_t getChannel() const { return m_channel; }
    const std::string& getName() const { return m_name; }
    void setName(const std::string& name) { m_name = name; }
    bool isCompressed() const { return m_compressed != 0; }
    void setCompressed(bool compressed) { m_compressed = compressed ? 1 : 0; }
    bool isContainer() const { return m_container != 0; }
    void setContainer(bool container) { m_container = container ? 1 : 0; }

    // Container parts, filled by the loader thread before the creation function runs.
    S_CONTAINER_HEADER& header() { return m_header; }
    const S_CONTAINER_HEADER& header() const { return m_header; }
    // True once a container header and its whole section table were read.
    bool hasContainerTable() const { return m_tableRead; }
    void setContainerTableRead(bool read) { m_tableRead = read; }
    // Set when a section's data ends before its size (the file is cut short); the loader then
    // settles the container as an open failure.
    bool isContainerDamaged() const { return m_damaged; }
    void setContainerDamaged(bool damaged) { m_damaged = damaged; }
    std::vector<S_CONTAINER_SECTION>& sections() { return m_sections; }
    const std::vector<S_CONTAINER_SECTION>& sections() const { return m_sections; }
    // One entry per section handled, null for an absent one.
    std::vector<AXResourceHandle*>& children() { return m_children; }
    const std::vector<AXResourceHandle*>& children() const { return m_children; }
    // The engine resource of child i, or null.
    vxgl::CResource* getChildResource(size_t index) const;

private:
    friend class ResourceLoaderAccess;

    int32_t m_refCount = 1;
    std::atomic<uint32_t> m_state{kStateCreated};
    vxgl::CResource* m_resource = nullptr;
    int32_t m_channel;
    uint32_t m_id;
    ResourceCreateFunc m_createFunc = nullptr;
    std::string m_name;
    uint8_t m_compressed = 0;
    uint8_t m_container = 0;
    bool m_tableRead = false;
    bool m_damaged = false;
    S_CONTAINER_HEADER m_header{};
    std::vector<S_CONTAINER_SECTION> m_sections;
    std::vector<AXResourceHandle*> m_children;
};

// Five handles held together by a framework model object; any may be null.
struct ResourceHandleSet {
    static constexpr int kCount = 5;
    AXResourceHandle* handles[kCount] = {};

    void clear();
    void copyFrom(const ResourceHandleSet& other);
    // Releases and nulls every handle held.
    void release();
    // Settles or cancels every handle in order, waiting for those being loaded; stops at once
    // when the framework quits.
    void finish();
};

} // namespace ambrix
