// A file as a stream of the io library: an open file handle and the hook table it was opened with,
// so a file keeps working through the same back end even if the embedder installs other hooks later.
#pragma once

#include "SQStream.h"
#include "sqstdio.h"

namespace sqstd {

class SQFileStream final : public SQStream {
public:
    SQFileStream(SQFILE handle, bool owns, const SQFileHooks& hooks);
    ~SQFileStream() override;
    SQFileStream(const SQFileStream&) = delete;
    SQFileStream& operator=(const SQFileStream&) = delete;

    SQInteger read(void* buffer, SQInteger size) override;
    SQInteger write(const void* buffer, SQInteger size) override;
    SQInteger flush() override;
    SQInteger tell() override;
    SQInteger len() override;
    SQInteger seek(SQInteger offset, SQInteger origin) override;
    bool isValid() override { return m_handle != nullptr; }
    bool eos() override;

    SQFILE handle() const { return m_handle; }
    void close();

private:
    SQFILE m_handle;
    bool m_owns;
    SQFileHooks m_hooks;
};

// Type tag of the file class.
extern const char kFileTypeTag[];

} // namespace sqstd
