// File objects, the open-files table and the file system start-up and shut-down.
#include "ambrix/file/AXFileObject.h"

#include <cstring>
#include <map>
#include <new>

#include "ambrix/file/FileWorker.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"

namespace ambrix {

namespace {

using OpenFiles = std::map<uint32_t, AXFileObject>;

// After the counter reaches this, ids continue from kFileIdRestart + 1.
constexpr uint32_t kIdWrapLimit = 0xFFFFFFFEu;
constexpr uint32_t kFileIdRestart = 10000;
// Starting capacities only; longer names still fit and make the strings grow.
constexpr size_t kBaseNameReserve = 48;
constexpr size_t kNameReserve = 128;
constexpr const char* kDefaultPrefix = "ROOT:";

struct FileSystemState {
    // Heap for file buffers. objectHeap() evaluates it on each call, so it must not change while a
    // buffer is allocated, or the block would be freed to another heap.
    vxgl::IMemoryAllocator* objectHeap = nullptr;
    // The heap the tables and the prototype came from; null when made with the host allocator.
    vxgl::IMemoryAllocator* tableHeap = nullptr;
    // A map keeps its elements in place, so pointers given out by openFileObject survive the
    // insertion and removal of other entries.
    OpenFiles* openFiles = nullptr;
    // Filled by setup and copied into the table for each new file. It is never opened itself, so
    // its copies start without a buffer.
    AXFileObject* prototype = nullptr;
    uint32_t idCounter = 0;
    bool workerStarted = false;
};
FileSystemState g_files;

vxgl::IMemoryAllocator* objectHeap() {
    return g_files.objectHeap != nullptr ? g_files.objectHeap : getHeapByKind(HEAP_KIND_VXGL_SYSTEM);
}

template <class T>
T* createTableObject() {
    if (g_files.tableHeap != nullptr)
        return createObject<T>(g_files.tableHeap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT});
    return new (std::nothrow) T();
}

// Has to take the same branch as createTableObject, so tableHeap must stay unchanged between the
// two.
template <class T>
void destroyTableObject(T* object) {
    if (g_files.tableHeap != nullptr)
        destroyObject(object, g_files.tableHeap);
    else
        delete object;
}

} // namespace

// Cuts after the last slash or backslash: "a/b.bin" gives "b.bin" and "a/" gives an empty string.
// A colon does not separate, so "ROOT:b.bin" stays whole.
std::string fileBaseName(const char* name) {
    if (name == nullptr)
        return {};
    const char* base = name;
    for (const char* p = name; *p != 0; ++p) {
        if (*p == '\\' || *p == '/')
            base = p + 1;
    }
    return base;
}

AXFileObject::AXFileObject() {
    m_baseName.reserve(kBaseNameReserve);
    m_name.reserve(kNameReserve);
}

AXFileObject::~AXFileObject() = default;

void AXFileObject::setup(const char* name, uint32_t id, int32_t userValue, int32_t priority, void*,
                         const char* baseName) {
    m_id = id;
    m_references = 1;
    m_filled = 0;
    m_userValue = userValue;
    m_state = kStateNotOpen;
    m_priority = priority;
    m_name = name != nullptr ? name : "";
    m_cursor = 0;
    m_baseName = baseName != nullptr ? std::string(baseName) : fileBaseName(name);
}

// The result of the stream's open is not tested; a size of 0 stands for failure. Without a buffer
// m_size is 0 too, so readNext and read never touch a null buffer.
void AXFileObject::open(uint32_t flags) {
    m_openFlags |= flags;
    m_stream.open(m_name.c_str(), m_openFlags, m_priority, m_deviceUser);
    const uint64_t size = m_stream.getSize();
    // Whole-file buffers are addressed with 32-bit sizes; a larger file is treated as unreadable.
    m_size = size <= UINT32_MAX ? uint32_t(size) : 0;
    m_buffer = m_size != 0 ? static_cast<uint8_t*>(allocateMemory(m_size, objectHeap(),
                                                                  vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW}))
                           : nullptr;
    if (m_buffer == nullptr)
        m_size = 0;
    m_state = kStateReady;
}

// Makes at most one read per call and reports completion one call later: the call that fetches the
// last bytes still sets kStateReading, and the next one finds m_filled equal to m_size and sets
// kStateReady.
void AXFileObject::readNext() {
    if (m_stream.getState() != 1)
        return;
    if (m_filled < m_size) {
        // Only the bytes still missing: the buffer holds exactly the file.
        m_filled += uint32_t(m_stream.read(m_buffer, m_filled, m_size - m_filled));
        m_state = kStateReading;
    } else {
        m_state = kStateReady;
    }
}

void AXFileObject::update() {
    if (m_state == kStateReading)
        readNext();
}

uint32_t AXFileObject::read(void* destination, uint32_t count) {
    // advance can move the cursor up to m_size, beyond what has been loaded so far; the test keeps
    // the subtraction from wrapping.
    const uint32_t left = m_filled > m_cursor ? m_filled - m_cursor : 0;
    const uint32_t copied = count < left ? count : left;
    if (copied != 0)
        std::memcpy(destination, m_buffer + m_cursor, copied);
    m_cursor += copied;
    return copied;
}

// Returns the new cursor, not the length. The text ends at the first zero byte, but the cursor
// passes all bytes copied: 8 bytes holding "abc" and zeros give "abc" and move it by 8.
uint32_t AXFileObject::readString(std::string& text, uint32_t count) {
    char scratch[kMaxStringBytes + 1] = {};
    const uint32_t copied = read(scratch, count < kMaxStringBytes ? count : kMaxStringBytes);
    scratch[copied] = 0;
    text = scratch;
    return m_cursor;
}

uint32_t AXFileObject::advance(uint32_t count) {
    // Stops at the end without overflow: with size 100 and cursor 90, a count of 20 gives 100.
    m_cursor = count > m_size - (m_cursor < m_size ? m_cursor : m_size) ? m_size : m_cursor + count;
    return m_cursor;
}

// Drops one reference and returns how many remain. At 0 the object is gone, and the caller's
// pointer with it.
int32_t AXFileObject::release() {
    if (--m_references > 0)
        return m_references;
    m_stream.close();
    if (m_buffer != nullptr)
        freeMemory(m_buffer, objectHeap());
    m_buffer = nullptr;
    if (g_files.openFiles != nullptr)
        g_files.openFiles->erase(m_id); // destroys this object
    return 0;
}

AXFileObject* openFileObject(const char* name, int32_t userValue, int32_t priority, void* deviceUser) {
    if (g_files.openFiles == nullptr || g_files.prototype == nullptr || name == nullptr)
        return nullptr;
    const std::string baseName = fileBaseName(name);
    for (auto& [id, object] : *g_files.openFiles) {
        // Matches the base name alone, so the directory plays no part. A hit shares the existing
        // object and ignores the other arguments of this call.
        if (object.getBaseName() == baseName) {
            ++object.m_references;
            return &object;
        }
    }
    if (g_files.idCounter >= kIdWrapLimit)
        g_files.idCounter = kFileIdRestart;
    // Incremented before use, so the first id after start-up is 1 and the first after a restart of
    // the counter is 10001.
    const uint32_t id = ++g_files.idCounter;
    // A name with a colon is taken as already carrying its device; "data/x.bin" becomes
    // "ROOT:data/x.bin".
    const std::string qualified = std::strchr(name, ':') != nullptr ? std::string(name) : kDefaultPrefix + std::string(name);
    g_files.prototype->setup(qualified.c_str(), id, userValue, priority, deviceUser, baseName.c_str());
    AXFileObject& object = g_files.openFiles->insert_or_assign(id, *g_files.prototype).first->second;
    // Opens the table's element, not the prototype, so the stream and the buffer belong to the
    // entry that release later erases.
    object.open(AXFileObject::kOpenFlagRead);
    object.readNext();
    object.update();
    return &object;
}

void updateFileObjects() {
    if (g_files.openFiles == nullptr)
        return;
    for (auto& entry : *g_files.openFiles)
        entry.second.update();
}

size_t getFileObjectCount() { return g_files.openFiles != nullptr ? g_files.openFiles->size() : 0; }

// The next new file gets value + 1, unless the value has reached the wrap limit.
void setFileObjectIdCounter(uint32_t value) { g_files.idCounter = value; }

bool initFileSystem(vxgl::IMemoryAllocator* heap) {
    g_files.objectHeap = heap;
    // Must be set before the first createTableObject call, which chooses its allocator by it.
    g_files.tableHeap = getHeapByKind(HEAP_KIND_USER);
    g_files.idCounter = 0;
    if (!createPathAliasTable())
        return false;
    g_files.openFiles = createTableObject<OpenFiles>();
    g_files.prototype = createTableObject<AXFileObject>();
    if (g_files.openFiles == nullptr || g_files.prototype == nullptr) {
        // Either object may exist at this point; the shut-down also removes the alias table made
        // above.
        shutdownFileSystem();
        return false;
    }
    // A worker that fails to start does not fail the start-up; the flag only tells
    // shutdownFileSystem whether there is one to stop.
    g_files.workerStarted = startFileWorker();
    setupArchiveSlots();
    return true;
}

void shutdownFileSystem() {
    destroyArchiveSlots();
    if (g_files.workerStarted)
        stopFileWorker();
    g_files.workerStarted = false;
    // Runs whatever the reference counts are, so pointers still held by callers end here. The
    // destructor is defaulted and frees no buffer, hence the explicit loop before clear.
    if (g_files.openFiles != nullptr) {
        // The objects' buffers go back to the object heap while it still exists.
        for (auto& entry : *g_files.openFiles) {
            if (entry.second.getBuffer() != nullptr)
                freeMemory(const_cast<uint8_t*>(entry.second.getBuffer()), objectHeap());
        }
        g_files.openFiles->clear();
    }
    destroyPathAliasTable();
    destroyTableObject(g_files.prototype);
    destroyTableObject(g_files.openFiles);
    // Comes last because objectHeap() and destroyTableObject still read the heap pointers it
    // resets.
    g_files = FileSystemState{};
}

} // namespace ambrix
