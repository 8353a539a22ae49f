// File objects: shared, reference-counted whole-file buffers kept in the table of open files and
// advanced once per frame. Objects are shared by base name, so two paths ending in the same file
// name give the same object.
#pragma once

#include <cstdint>
#include <string>

#include "ambrix/file/AXFileInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace ambrix {

class AXFileObject {
public:
    static constexpr int32_t kStateNotOpen = 0;
    static constexpr int32_t kStateReady = 1;
    static constexpr int32_t kStateReading = 2;
    static constexpr int32_t kDefaultPriority = 2;
    static constexpr uint32_t kOpenFlagRead = 1;
    // readString copies at most this many bytes.
    static constexpr uint32_t kMaxStringBytes = 511;

    AXFileObject();
    virtual ~AXFileObject();
    AXFileObject(const AXFileObject&) = default;
    AXFileObject& operator=(const AXFileObject&) = default;

    // Prepares an unopened object; the base name is derived from the name when none is given.
    void setup(const char* name, uint32_t id, int32_t userValue, int32_t priority, void* deviceUser,
               const char* baseName);
    // Opens the file, records its size and allocates the whole-file buffer from the object heap.
    // A name that cannot be opened gives size 0 and no buffer.
    void open(uint32_t flags);
    // Reads the rest of the file when the stream's last request is done.
    void readNext();
    void update();
    // Copies up to count bytes from the cursor, never past the bytes read; answers the count.
    uint32_t read(void* destination, uint32_t count);
    // Assigns up to count (at most 511) bytes from the cursor to text; answers the new cursor.
    uint32_t readString(std::string& text, uint32_t count);
    // Moves the cursor by count, held to the size; answers the new cursor.
    uint32_t advance(uint32_t count);
    // Drops one reference; the last closes the file, frees the buffer and leaves the table.
    // Answers the references left.
    int32_t release();

    uint32_t getId() const { return m_id; }
    int32_t getReferences() const { return m_references; }
    uint32_t getSize() const { return m_size; }
    uint32_t getFilled() const { return m_filled; }
    int32_t getState() const { return m_state; }
    uint32_t getCursor() const { return m_cursor; }
    const uint8_t* getBuffer() const { return m_buffer; }
    const std::string& getBaseName() const { return m_baseName; }
    const std::string& getName() const { return m_name; }

private:
    friend AXFileObject* openFileObject(const char*, int32_t, int32_t, void*);

    AXFileInputStream m_stream;
    uint8_t* m_buffer = nullptr;
    uint32_t m_id = 0;
    int32_t m_references = 0;
    uint32_t m_size = 0;
    uint32_t m_filled = 0;
    int32_t m_userValue = 0;
    int32_t m_state = kStateNotOpen;
    int32_t m_priority = kDefaultPriority;
    uint32_t m_openFlags = 0;
    std::string m_baseName;
    std::string m_name;
    uint32_t m_cursor = 0;
    void* m_deviceUser = nullptr;
};

// The text after the last '\' or '/' (the whole name without either).
std::string fileBaseName(const char* name);

// The object for a name: an open object with the same base name gains a reference; otherwise a
// new one is opened and read. Never fails: a missing file gives size 0 and state 1.
AXFileObject* openFileObject(const char* name, int32_t userValue = 0,
                             int32_t priority = AXFileObject::kDefaultPriority, void* deviceUser = nullptr);
// Runs update on every open object in id order (once per frame, game thread).
void updateFileObjects();
// Open objects (diagnostics and tests).
size_t getFileObjectCount();
// The id counter: the next object gets counter + 1, or 10001 once it reached 0xFFFFFFFE.
void setFileObjectIdCounter(uint32_t value);

// ---- the file system service ----
// Fetches the file device, keeps the object heap (whole-file buffers of file objects), creates
// the alias table, the open-files table and the prototype object, starts the file worker and
// creates the six archive slots. False when a table cannot be had.
bool initFileSystem(vxgl::IMemoryAllocator* objectHeap);
void shutdownFileSystem();

} // namespace ambrix
