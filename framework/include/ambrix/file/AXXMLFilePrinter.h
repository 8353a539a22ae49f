// A tinyxml2 printer that sends the document text to an output stream instead of a C library
// file, noting whether every byte was taken.
#pragma once

#include <cstddef>
#include <vector>

#include <tinyxml2.h>

#include "vxgl/file/Stream.h"

namespace ambrix {

class AXXMLFilePrinter : public tinyxml2::XMLPrinter {
public:
    // Room for one formatted piece before the printer falls back to a piece-sized buffer.
    static constexpr size_t kPieceBufferSize = 2560;
    // Text is handed to the stream in runs of about this size rather than piece by piece.
    static constexpr size_t kFlushSize = 0x10000;

    AXXMLFilePrinter(vxgl::IOutputStream& output, bool compact = false);
    ~AXXMLFilePrinter() override;

    // Hands the text still held to the stream; false when any part of the text was not taken.
    bool finish();
    bool failed() const { return m_failed; }

protected:
    using tinyxml2::XMLPrinter::Write;
    void Print(const char* format, ...) override;
    void Write(const char* data, size_t size) override;
    void Putc(char ch) override;

private:
    void flushPending();

    vxgl::IOutputStream& m_output;
    std::vector<char> m_pending;
    bool m_failed = false;
};

} // namespace ambrix
