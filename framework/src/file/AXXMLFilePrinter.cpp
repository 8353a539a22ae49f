// Printing a tinyxml2 document into an output stream.
#include "ambrix/file/AXXMLFilePrinter.h"

#include <cstdarg>
#include <cstdio>

namespace ambrix {

// Formats the document's text into an in-memory block and hands that to the output stream in
// larger writes. Print and Putc both end in Write, which flushes once kFlushSize bytes are
// waiting. A failure is remembered and later text is dropped, so finish, called after printing,
// tells whether everything arrived.
AXXMLFilePrinter::AXXMLFilePrinter(vxgl::IOutputStream& output, bool compact)
    : tinyxml2::XMLPrinter(nullptr, compact), m_output(output) {
    m_pending.reserve(kFlushSize);
}

AXXMLFilePrinter::~AXXMLFilePrinter() { flushPending(); }

bool AXXMLFilePrinter::finish() {
    flushPending();
    return !m_failed;
}

void AXXMLFilePrinter::Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The first formatting pass uses up args, so the second pass for a long piece needs this copy,
    // taken beforehand.
    va_list again;
    va_copy(again, args);
    char piece[kPieceBufferSize];
    const int length = std::vsnprintf(piece, sizeof(piece), format, args);
    va_end(args);
    if (length < 0) {
        m_failed = true;
    } else if (size_t(length) < sizeof(piece)) {
        Write(piece, size_t(length));
    } else {
        // Longer pieces (long attribute values) get a buffer of their own rather than being cut.
        std::vector<char> large(size_t(length) + 1);
        std::vsnprintf(large.data(), large.size(), format, again);
        Write(large.data(), size_t(length));
    }
    va_end(again);
}

void AXXMLFilePrinter::Write(const char* data, size_t size) {
    if (m_failed || size == 0)
        return;
    m_pending.insert(m_pending.end(), data, data + size);
    if (m_pending.size() >= kFlushSize)
        flushPending();
}

void AXXMLFilePrinter::Putc(char ch) { Write(&ch, 1); }

void AXXMLFilePrinter::flushPending() {
    if (m_pending.empty())
        return;
    // After a failure the waiting bytes are discarded unwritten, and the block is emptied either
    // way.
    if (!m_failed && m_output.write(m_pending.data(), 0, m_pending.size()) != m_pending.size())
        m_failed = true;
    m_pending.clear();
}

} // namespace ambrix
