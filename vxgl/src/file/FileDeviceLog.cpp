// Wide-character diagnostics of the file layer: a printf-style formatter over UTF-16 text with
// the host wide printf's conversions, and the log entry that converts the result to the ANSI
// code page for the engine log.
#include "vxgl/file/FileDeviceLog.h"

#include "vxgl/system/Log.h"

#include "platform/files/Files.h"

#include <cstdio>
#include <cstring>

namespace vxgl {

namespace {

constexpr int32_t kNumberBufferSize = 512;
// Longest printf conversion we rebuild for a number: "%" flags width "." precision length
// conversion, with room to spare.
constexpr int32_t kSpecBufferSize = 64;
constexpr WChar kNullText[] = u"(null)";

bool isHighSurrogate(WChar c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// Appends to a bounded buffer; once full every further unit is dropped.
class CWideSink {
public:
    CWideSink(WChar* buffer, int32_t capacity) : m_buffer(buffer), m_capacity(capacity) {}

    void put(WChar c) {
        if (m_length + 1 < m_capacity)
            m_buffer[m_length++] = c;
        else
            m_truncated = true;
    }
    void pad(int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            put(u' ');
    }
    int32_t finish() {
        if (m_capacity <= 0)
            return 0;
        // A pair cut in half would leave a lone high surrogate that converts to nothing valid.
        if (m_truncated && m_length > 0 && isHighSurrogate(m_buffer[m_length - 1]))
            --m_length;
        m_buffer[m_length] = 0;
        return m_length;
    }

private:
    WChar* m_buffer;
    int32_t m_capacity;
    int32_t m_length = 0;
    bool m_truncated = false;
};

struct S_FORMAT_SPEC {
    char flags[8] = {};
    int32_t flagCount = 0;
    bool leftAlign = false;
    int32_t width = -1;
    int32_t precision = -1;
    char length[4] = {};
    int32_t lengthCount = 0;
    bool narrow = false; // "h" given to a character or string conversion
    bool wide = false;   // "l" or "w" given to a character or string conversion
};

bool isDigit(WChar c) {
    return c >= u'0' && c <= u'9';
}

int32_t readNumber(const WChar*& p) {
    int32_t value = 0;
    while (isDigit(*p)) {
        if (value < 100000)
            value = value * 10 + int32_t(*p - u'0');
        ++p;
    }
    return value;
}

// Writes text (count units) padded to the conversion's width.
void putPadded(CWideSink& sink, const S_FORMAT_SPEC& spec, const WChar* text, int32_t count) {
    const int32_t padding = spec.width > count ? spec.width - count : 0;
    if (!spec.leftAlign)
        sink.pad(padding);
    for (int32_t i = 0; i < count; ++i)
        sink.put(text[i]);
    if (spec.leftAlign)
        sink.pad(padding);
}

void putWideText(CWideSink& sink, const S_FORMAT_SPEC& spec, const WChar* text) {
    if (text == nullptr)
        text = kNullText;
    int32_t count = 0;
    while (text[count] != 0 && (spec.precision < 0 || count < spec.precision))
        ++count;
    // A precision that ends inside a pair keeps neither half.
    if (count > 0 && text[count] != 0 && isHighSurrogate(text[count - 1]))
        --count;
    putPadded(sink, spec, text, count);
}

void putNarrowText(CWideSink& sink, const S_FORMAT_SPEC& spec, const char* text) {
    WChar wide[kLogBufferSize];
    if (text == nullptr) {
        putWideText(sink, spec, kNullText);
        return;
    }
    if (platform::MultiByteToWideChar(platform::kCodePageAnsi, text, -1, wide, kLogBufferSize) == 0) {
        // Too long or not valid in the ANSI page: plain bytes, "?" for anything not ASCII.
        int32_t i = 0;
        for (; text[i] != 0 && i + 1 < kLogBufferSize; ++i)
            wide[i] = static_cast<unsigned char>(text[i]) < 0x80 ? WChar(text[i]) : u'?';
        wide[i] = 0;
    }
    putWideText(sink, spec, wide);
}

// Rebuilds the narrow printf conversion and formats one number argument with it.
void putNumber(CWideSink& sink, const S_FORMAT_SPEC& spec, char conversion, va_list& arguments) {
    char format[kSpecBufferSize];
    int32_t n = 0;
    format[n++] = '%';
    for (int32_t i = 0; i < spec.flagCount; ++i)
        format[n++] = spec.flags[i];
    if (spec.width >= 0)
        n += std::snprintf(format + n, sizeof format - size_t(n), "%d", int(spec.width));
    if (spec.precision >= 0)
        n += std::snprintf(format + n, sizeof format - size_t(n), ".%d", int(spec.precision));
    const bool isFloat = std::strchr("eEfFgGaA", conversion) != nullptr;
    const bool isPointer = conversion == 'p';
    if (!isPointer) {
        for (int32_t i = 0; i < spec.lengthCount; ++i)
            format[n++] = spec.length[i];
    }
    format[n++] = conversion;
    format[n] = 0;

    char text[kNumberBufferSize];
    int written = 0;
    const char* length = spec.length;
    if (isPointer) {
        written = std::snprintf(text, sizeof text, format, va_arg(arguments, void*));
    } else if (isFloat) {
        if (std::strcmp(length, "L") == 0)
            written = std::snprintf(text, sizeof text, format, va_arg(arguments, long double));
        else
            written = std::snprintf(text, sizeof text, format, va_arg(arguments, double));
    } else if (std::strcmp(length, "ll") == 0 || std::strcmp(length, "j") == 0) {
        written = std::snprintf(text, sizeof text, format, va_arg(arguments, long long));
    } else if (std::strcmp(length, "l") == 0 || std::strcmp(length, "z") == 0 || std::strcmp(length, "t") == 0) {
        written = std::snprintf(text, sizeof text, format, va_arg(arguments, long));
    } else {
        // int and everything narrower arrive promoted to int.
        written = std::snprintf(text, sizeof text, format, va_arg(arguments, int));
    }
    if (written < 0)
        return;
    for (int32_t i = 0; text[i] != 0; ++i)
        sink.put(WChar(static_cast<unsigned char>(text[i])));
}

// Reads the length modifier; the host's "I64" and "I32" map onto "ll" and nothing.
void readLength(const WChar*& p, S_FORMAT_SPEC& spec) {
    auto add = [&spec](const char* text) {
        for (; *text != 0 && spec.lengthCount < 3; ++text)
            spec.length[spec.lengthCount++] = *text;
        spec.length[spec.lengthCount] = 0;
    };
    if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
        add("ll");
        p += 3;
    } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
        p += 3;
    } else if (p[0] == u'h' && p[1] == u'h') {
        add("hh");
        p += 2;
    } else if (p[0] == u'l' && p[1] == u'l') {
        add("ll");
        p += 2;
    } else if (p[0] == u'h') {
        add("h");
        spec.narrow = true;
        ++p;
    } else if (p[0] == u'l' || p[0] == u'w') {
        add("l");
        spec.wide = true;
        ++p;
    } else if (p[0] == u'L' || p[0] == u'z' || p[0] == u'j' || p[0] == u't') {
        const char modifier[2] = {char(p[0]), 0};
        add(modifier);
        ++p;
    }
}

} // namespace

int32_t formatWide(WChar* buffer, int32_t capacity, const WChar* format, va_list arguments) {
    if (buffer == nullptr || capacity <= 0)
        return 0;
    CWideSink sink(buffer, capacity);
    if (format == nullptr)
        return sink.finish();
    va_list args;
    va_copy(args, arguments);
    for (const WChar* p = format; *p != 0;) {
        if (*p != u'%') {
            sink.put(*p++);
            continue;
        }
        const WChar* specStart = p++;
        S_FORMAT_SPEC spec;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') {
            if (*p == u'-')
                spec.leftAlign = true;
            if (spec.flagCount < int32_t(sizeof spec.flags) - 1)
                spec.flags[spec.flagCount++] = char(*p);
            ++p;
        }
        if (*p == u'*') {
            spec.width = va_arg(args, int);
            if (spec.width < 0) {
                spec.leftAlign = true;
                if (spec.flagCount < int32_t(sizeof spec.flags) - 1)
                    spec.flags[spec.flagCount++] = '-';
                spec.width = spec.width == INT32_MIN ? INT32_MAX : -spec.width;
            }
            ++p;
        } else if (isDigit(*p)) {
            spec.width = readNumber(p);
        }
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                spec.precision = va_arg(args, int);
                if (spec.precision < 0)
                    spec.precision = -1;
                ++p;
            } else {
                spec.precision = readNumber(p);
            }
        }
        // Widths beyond a line's length only waste time; a line holds kLogBufferSize units.
        if (spec.width > kLogBufferSize)
            spec.width = kLogBufferSize;
        if (spec.precision > kNumberBufferSize / 2 && !(*p == u's' || *p == u'S'))
            spec.precision = kNumberBufferSize / 2;
        readLength(p, spec);
        const WChar conversion = *p;
        if (conversion == 0) {
            // A lone "%" at the end is written as it stands.
            for (const WChar* q = specStart; q < p; ++q)
                sink.put(*q);
            break;
        }
        ++p;
        switch (conversion) {
        case u'%':
            sink.put(u'%');
            break;
        case u's':
        case u'S':
            if ((conversion == u's') != spec.narrow && !(conversion == u'S' && spec.wide))
                putWideText(sink, spec, va_arg(args, const WChar*));
            else
                putNarrowText(sink, spec, va_arg(args, const char*));
            break;
        case u'c':
        case u'C': {
            const int value = va_arg(args, int);
            const bool narrowChar = (conversion == u'c') == spec.narrow && !(conversion == u'C' && spec.wide);
            WChar c = WChar(value);
            if (narrowChar)
                c = static_cast<unsigned char>(value) < 0x80 ? WChar(static_cast<unsigned char>(value)) : u'?';
            putPadded(sink, spec, &c, 1);
            break;
        }
        case u'n':
            // Writing through an argument pointer is never done.
            (void)va_arg(args, void*);
            break;
        case u'd':
        case u'i':
        case u'u':
        case u'o':
        case u'x':
        case u'X':
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
        case u'p':
            putNumber(sink, spec, char(conversion), args);
            break;
        default:
            // Unknown conversions are written as they stand and take no argument.
            for (const WChar* q = specStart; q < p; ++q)
                sink.put(*q);
            break;
        }
    }
    va_end(args);
    return sink.finish();
}

void fileLogPrint(int32_t level, bool suppress, const char* file, uint32_t line, const WChar* format, ...) {
    if (level < kLogLevelFirst || level > kLogLevelLast || suppress || !isLogFlagSet(1u << level))
        return;
    WChar wide[kLogBufferSize];
    va_list arguments;
    va_start(arguments, format);
    formatWide(wide, kLogBufferSize, format, arguments);
    va_end(arguments);

    // Character by character, so one that does not convert costs only itself and the text is
    // cut at a character boundary when the narrow form is longer.
    char narrow[kLogBufferSize];
    int32_t used = 0;
    for (int32_t i = 0; wide[i] != 0;) {
        const int32_t units = isHighSurrogate(wide[i]) && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF ? 2 : 1;
        char bytes[8];
        int converted =
            platform::WideCharToMultiByte(platform::kCodePageAnsi, wide + i, units, bytes, int(sizeof bytes));
        if (converted <= 0) {
            bytes[0] = '?';
            converted = 1;
        }
        if (used + converted >= kLogBufferSize)
            break;
        std::memcpy(narrow + used, bytes, size_t(converted));
        used += converted;
        i += units;
    }
    narrow[used] = 0;
    logPrint(level, false, file, line, kFileLogTag, "%s", narrow);
}

} // namespace vxgl
