// A directory listing over the engine file device: the current entry of a find request and the
// questions callers ask of it.
#pragma once

#include "vxgl/file/FileDeviceTypes.h"

#include <cstdint>

namespace vxgl {

class CFileFind {
public:
    virtual ~CFileFind();

    // -11 while a listing is held; fills the first entry.
    virtual int32_t findFirst(const char* pattern, uint32_t flags, int32_t priority, bool noWait);
    virtual int32_t findNext(bool noWait);
    virtual int32_t close(bool noWait);
    virtual int32_t abort();
    virtual int32_t cancel(bool noWait);
    virtual int32_t getState(int32_t* error);
    virtual int32_t wait(int32_t* state);
    virtual int32_t setPriority(int32_t priority);
    virtual int32_t getPriority();
    // The entry's device path; null before the first entry.
    virtual const char* getPath() const;
    // The text after the last "/" of the path; null without one or before the first entry.
    virtual const char* getFileName() const;
    virtual bool isDirectory() const { return (m_entry.kind & 2) != 0; }
    virtual bool isDotEntry() const;
    virtual bool hasKindFlag4() const { return (m_entry.kind & 4) != 0; }
    virtual uint64_t getSize() const { return m_entry.kind != kFileKindNone ? m_entry.size : 0; }
    virtual const S_FILE_INFO* getEntry() const { return m_entry.kind != kFileKindNone ? &m_entry : nullptr; }

    uint64_t getHandle() const { return m_handle; }

private:
    uint64_t m_handle = 0;
    S_FILE_INFO m_entry;
};

} // namespace vxgl
