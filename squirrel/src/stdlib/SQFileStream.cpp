// File stream of the io library: forwards to the hook table the file was opened with; operations the
// back end does not offer (null hooks) fail instead of reaching another back end with its handle.
#include "SQFileStream.h"

namespace sqstd {

SQFileStream::SQFileStream(SQFILE handle, bool owns, const SQFileHooks& hooks)
    : m_handle(handle), m_owns(owns), m_hooks(hooks)
{
}

SQFileStream::~SQFileStream() { close(); }

void SQFileStream::close()
{
    if (m_handle && m_owns && m_hooks.close) {
        m_hooks.close(m_handle);
    }
    m_handle = nullptr;
}

SQInteger SQFileStream::read(void* buffer, SQInteger size)
{
    if (!m_handle || !m_hooks.read || size <= 0) {
        return 0;
    }
    return m_hooks.read(buffer, 1, size, m_handle);
}

SQInteger SQFileStream::write(const void* buffer, SQInteger size)
{
    if (!m_handle || !m_hooks.write || size <= 0) {
        return 0;
    }
    return m_hooks.write(const_cast<void*>(buffer), 1, size, m_handle);
}

SQInteger SQFileStream::flush()
{
    return m_handle && m_hooks.flush ? m_hooks.flush(m_handle) : -1;
}

SQInteger SQFileStream::tell()
{
    return m_handle && m_hooks.tell ? m_hooks.tell(m_handle) : -1;
}

SQInteger SQFileStream::len()
{
    SQInteger pos = tell();
    if (pos < 0 || seek(0, SQ_SEEK_END) != 0) {
        return -1;
    }
    SQInteger size = tell();
    seek(pos, SQ_SEEK_SET);
    return size;
}

SQInteger SQFileStream::seek(SQInteger offset, SQInteger origin)
{
    return m_handle && m_hooks.seek ? m_hooks.seek(m_handle, offset, origin) : -1;
}

bool SQFileStream::eos()
{
    return !m_handle || !m_hooks.eof || m_hooks.eof(m_handle) != 0;
}

} // namespace sqstd
