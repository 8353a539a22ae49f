// Loading and saving scripts through the file hooks: tells a compiled script (the bytecode tag) from
// source text and its encodings (UTF-8 with or without byte-order mark, UTF-16 of either byte order),
// compiles or reads it, runs it, and serializes closures to files.
#include "sqstdio.h"

#include <cstdint>
#include <new>

namespace {

constexpr uint16_t kUtf8BomStart = 0xBBEF; // bytes EF BB, followed by BF
constexpr uint8_t kUtf8BomLast = 0xBF;
constexpr uint16_t kUtf16LeBom = 0xFEFF;   // bytes FF FE
constexpr uint16_t kUtf16BeBom = 0xFFFE;   // bytes FE FF
constexpr SQInteger kChunkSize = 4096;
constexpr uint32_t kReplacementChar = 0xFFFD;

enum class Encoding { Bytes, Utf16Le, Utf16Be };

// Feeds the compiler one byte at a time. Reads the file in chunks; a back end that reads all or
// nothing returns nothing for the last partial chunk, so after a short chunk the rest is read byte by
// byte. UTF-16 text is handed on as UTF-8.
class SourceReader {
public:
    SourceReader(SQFILE file, Encoding encoding) : m_file(file), m_encoding(encoding) {}

    static SQInteger feed(SQUserPointer up) { return static_cast<SourceReader*>(up)->next(); }

private:
    int nextFileByte()
    {
        if (m_pos < m_len) {
            return m_buf[m_pos++];
        }
        if (m_atEnd) {
            return -1;
        }
        m_pos = 0;
        if (!m_byteMode) {
            m_len = sqstd_fread(m_buf, 1, kChunkSize, m_file);
            if (m_len < kChunkSize) {
                m_byteMode = true;
            }
        } else {
            m_len = 0;
        }
        if (m_len <= 0) {
            m_len = sqstd_fread(m_buf, 1, 1, m_file) == 1 ? 1 : 0;
        }
        if (m_len <= 0) {
            m_atEnd = true;
            return -1;
        }
        return m_buf[m_pos++];
    }

    int32_t nextUnit()
    {
        int a = nextFileByte();
        int b = a < 0 ? -1 : nextFileByte();
        if (b < 0) {
            return -1;
        }
        return m_encoding == Encoding::Utf16Le ? (a | (b << 8)) : ((a << 8) | b);
    }

    void encodeUtf8(uint32_t cp)
    {
        m_pendingPos = 0;
        if (cp < 0x80) {
            m_pending[0] = static_cast<uint8_t>(cp);
            m_pendingLen = 1;
        } else if (cp < 0x800) {
            m_pending[0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
            m_pending[1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            m_pendingLen = 2;
        } else if (cp < 0x10000) {
            m_pending[0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
            m_pending[1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            m_pending[2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            m_pendingLen = 3;
        } else {
            m_pending[0] = static_cast<uint8_t>(0xF0 | (cp >> 18));
            m_pending[1] = static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F));
            m_pending[2] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            m_pending[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            m_pendingLen = 4;
        }
    }

    SQInteger next()
    {
        if (m_encoding == Encoding::Bytes) {
            int c = nextFileByte();
            return c < 0 ? 0 : c;
        }
        if (m_pendingPos < m_pendingLen) {
            return m_pending[m_pendingPos++];
        }
        int32_t unit = m_heldUnit >= 0 ? m_heldUnit : nextUnit();
        m_heldUnit = -1;
        if (unit < 0) {
            return 0;
        }
        uint32_t cp = static_cast<uint32_t>(unit);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            int32_t low = nextUnit();
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) + (static_cast<uint32_t>(low) - 0xDC00);
            } else {
                cp = kReplacementChar;
                m_heldUnit = low;
            }
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            cp = kReplacementChar;
        }
        if (cp == 0) {
            return 0;
        }
        encodeUtf8(cp);
        return m_pending[m_pendingPos++];
    }

    SQFILE m_file;
    Encoding m_encoding;
    uint8_t m_buf[kChunkSize];
    SQInteger m_len = 0;
    SQInteger m_pos = 0;
    bool m_byteMode = false;
    bool m_atEnd = false;
    uint8_t m_pending[4] = {};
    int m_pendingLen = 0;
    int m_pendingPos = 0;
    int32_t m_heldUnit = -1;
};

SQInteger readBytecode(SQUserPointer file, SQUserPointer buffer, SQInteger size)
{
    if (size <= 0) {
        return 0;
    }
    return sqstd_fread(buffer, 1, size, file);
}

SQInteger writeBytecode(SQUserPointer file, SQUserPointer buffer, SQInteger size)
{
    return sqstd_fwrite(buffer, 1, size, file);
}

SQRESULT loadOpenFile(HSQUIRRELVM v, SQFILE file, const SQChar* filename, SQBool printerror)
{
    uint8_t head[2] = {0, 0};
    SQInteger got = sqstd_fread(head, 1, 2, file);
    uint16_t tag = got == 2 ? static_cast<uint16_t>(head[0] | (head[1] << 8)) : 0;
    Encoding encoding = Encoding::Bytes;
    switch (tag) {
    case SQ_BYTECODE_STREAM_TAG:
        if (sqstd_fseek(file, 0, SQ_SEEK_SET) != 0) {
            return sq_throwerror(v, _SC("cannot seek the file"));
        }
        return sq_readclosure(v, readBytecode, file);
    case kUtf16LeBom:
        encoding = Encoding::Utf16Le;
        break;
    case kUtf16BeBom:
        encoding = Encoding::Utf16Be;
        break;
    case kUtf8BomStart: {
        uint8_t last = 0;
        if (sqstd_fread(&last, 1, 1, file) != 1 || last != kUtf8BomLast) {
            return sq_throwerror(v, _SC("Unrecognozed ecoding"));
        }
        break;
    }
    default:
        if (sqstd_fseek(file, 0, SQ_SEEK_SET) != 0) {
            return sq_throwerror(v, _SC("cannot seek the file"));
        }
        break;
    }
    SourceReader* reader = new (std::nothrow) SourceReader(file, encoding);
    if (!reader) {
        return sq_throwerror(v, _SC("out of memory"));
    }
    SQRESULT result = sq_compile(v, SourceReader::feed, reader, filename, printerror);
    delete reader;
    return result;
}

} // namespace

SQRESULT sqstd_loadfile(HSQUIRRELVM v, const SQChar* filename, SQBool printerror)
{
    SQFILE file = sqstd_fopen(filename, _SC("rb"));
    if (!file) {
        return sq_throwerror(v, _SC("cannot open the file"));
    }
    SQRESULT result = loadOpenFile(v, file, filename, printerror);
    sqstd_fclose(file);
    return result;
}

SQRESULT sqstd_dofile(HSQUIRRELVM v, const SQChar* filename, SQBool retval, SQBool printerror)
{
    if (SQ_FAILED(sqstd_loadfile(v, filename, printerror))) {
        return SQ_ERROR;
    }
    sq_push(v, -2);
    if (SQ_FAILED(sq_call(v, 1, retval, SQTrue))) {
        sq_poptop(v);
        return SQ_ERROR;
    }
    if (retval) {
        sq_remove(v, -2);
    } else {
        sq_poptop(v);
    }
    return SQ_OK;
}

SQRESULT sqstd_writeclosuretofile(HSQUIRRELVM v, const SQChar* filename)
{
    SQFILE file = sqstd_fopen(filename, _SC("wb+"));
    if (!file) {
        return sq_throwerror(v, _SC("cannot open the file"));
    }
    SQRESULT result = sq_writeclosure(v, writeBytecode, file);
    if (sqstd_fclose(file) != 0 && SQ_SUCCEEDED(result)) {
        result = sq_throwerror(v, _SC("cannot write the file"));
    }
    return result;
}
