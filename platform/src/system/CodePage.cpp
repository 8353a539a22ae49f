// Code-page conversion over the C library's iconv.
#include "platform/system/CodePage.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

const char* iconvName(uint32_t codePage) {
    switch (codePage) {
    case kCodePageShiftJis:
        return "CP932";
    case kCodePageUtf8:
        return "UTF-8";
    default:
        return nullptr;
    }
}

// Bytes of the whole UTF-8 sequence at text, or 1 when it is not a complete valid sequence, so an
// unmappable character is skipped whole and a broken one byte by byte.
size_t utf8SequenceLength(const unsigned char* text, size_t left) {
    const unsigned char lead = text[0];
    size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    if (length > left)
        return 1;
    for (size_t i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

class IconvHandle {
public:
    IconvHandle(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~IconvHandle() {
        if (valid())
            iconv_close(m_handle);
    }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    bool valid() const { return m_handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_handle; }

private:
    iconv_t m_handle;
};

} // namespace

bool convertCodePage(uint32_t fromCodePage, uint32_t toCodePage, const char* text, size_t length, std::string& output,
                     Unconvertible policy) {
    output.clear();
    const char* fromName = iconvName(fromCodePage);
    const char* toName = iconvName(toCodePage);
    if (fromName == nullptr || toName == nullptr || (text == nullptr && length != 0))
        return false;
    if (fromCodePage == toCodePage) {
        output.assign(text, length);
        return true;
    }
    IconvHandle converter(toName, fromName);
    if (!converter.valid())
        return false;
    const char* replacement = toCodePage == kCodePageUtf8 ? "\xEF\xBF\xBD" : "?";

    char* in = const_cast<char*>(text);
    size_t inLeft = length;
    char chunk[1024];
    for (;;) {
        char* out = chunk;
        size_t outLeft = sizeof(chunk);
        // A null input flushes the converter's shift state once the text is consumed.
        const size_t result = inLeft > 0 ? iconv(converter.get(), &in, &inLeft, &out, &outLeft)
                                         : iconv(converter.get(), nullptr, nullptr, &out, &outLeft);
        const int error = errno;
        output.append(chunk, size_t(out - chunk));
        if (result != size_t(-1)) {
            if (inLeft == 0 && out == chunk)
                return true;
            continue;
        }
        if (error == E2BIG)
            continue;
        if ((error != EILSEQ && error != EINVAL) || policy == Unconvertible::fail) {
            output.clear();
            return false;
        }
        output.append(replacement);
        size_t skip = fromCodePage == kCodePageUtf8
                          ? utf8SequenceLength(reinterpret_cast<const unsigned char*>(in), inLeft)
                          : 1;
        in += skip;
        inLeft -= skip;
        iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    }
}

} // namespace platform
