// The buffered text dump file.
#include "vxgl/file/TextDumpFile.h"

#include <algorithm>
#include <cstdio>

namespace vxgl {

// Gathers formatted text in m_buffer and writes it to m_file in larger blocks. print hands over to
// printv, which flushes once the buffer grows past kFlushThreshold; close, also run by the
// destructor, writes the rest. Text still in the buffer is not yet in the file.
CTextDumpFile::CTextDumpFile() { m_buffer.reserve(kReserve); }

CTextDumpFile::~CTextDumpFile() { close(); }

bool CTextDumpFile::open(const char* name) {
    // Runs before the name check, so a null name still ends the previous dump.
    close();
    if (name == nullptr)
        return false;
    const std::string path = std::string("ROOT:") + name;
    return m_file.open(path.c_str(), 0, 2, 0);
}

void CTextDumpFile::print(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    printv(format, arguments);
    va_end(arguments);
}

void CTextDumpFile::printv(const char* format, va_list arguments) {
    if (!isOpen() || format == nullptr)
        return;
    char text[kPrintLimit + 1] = {};
    const int written = std::vsnprintf(text, sizeof text, format, arguments);
    if (written <= 0)
        return;
    // vsnprintf returns the full length the text would have had, even when it was cut to fit.
    // Without the minimum, append would read past the end of text.
    m_buffer.append(text, std::min(size_t(written), kPrintLimit));
    if (m_buffer.size() > kFlushThreshold)
        flush();
}

// The buffer is emptied even when the write falls short, so that text is lost rather than retried
// and the buffer cannot keep growing. An empty buffer counts as success.
bool CTextDumpFile::flush() {
    if (m_buffer.empty())
        return true;
    const bool whole = isOpen() && m_file.write(m_buffer.data(), 0, m_buffer.size()) == m_buffer.size();
    m_buffer.clear();
    return whole;
}

void CTextDumpFile::close() {
    if (!isOpen())
        return;
    // Must come before m_file.close(), because flush writes only while the file is open.
    flush();
    m_file.close();
}

} // namespace vxgl
