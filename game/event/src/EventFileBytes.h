// Reading the flat int32 event files: little-endian words, 0 for a read past the end (a short
// read copies nothing, as the engine's file stream does), and counts held to the bytes left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "vxgl/system/Log.h"

class EventFileBytes {
public:
    EventFileBytes(std::span<const uint8_t> bytes, const char* what) : m_bytes(bytes), m_what(what) {}

    int32_t readInt() {
        if (left() < 4)
            return 0;
        const uint8_t* p = m_bytes.data() + m_position;
        m_position += 4;
        return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    // A count of items of at least itemBytes each, held to what the bytes left can hold; a
    // larger count is reported once (what follows it reads as zeros in any case).
    int32_t readCount(size_t itemBytes) {
        const int32_t count = readInt();
        if (count <= 0)
            return count;
        const size_t fits = left() / itemBytes;
        if (size_t(count) <= fits)
            return count;
        report(count, fits);
        return int32_t(fits);
    }
    // n bytes as text (nothing when fewer are left: the read copies nothing).
    std::string readText(int32_t n) {
        if (n <= 0)
            return {};
        if (size_t(n) > left()) {
            report(n, left());
            return {};
        }
        std::string text(reinterpret_cast<const char*>(m_bytes.data() + m_position), size_t(n));
        m_position += size_t(n);
        return text;
    }
    size_t left() const { return m_bytes.size() - m_position; }

private:
    void report(int64_t asked, size_t fits) {
        if (m_reported)
            return;
        m_reported = true;
        debugPrintf("event: %s: a count of %lld at byte %zu runs past the end of the file (%zu fit)\n",
                    m_what, static_cast<long long>(asked), m_position, fits);
    }

    std::span<const uint8_t> m_bytes;
    size_t m_position = 0;
    const char* m_what;
    bool m_reported = false;
};
