// A fixed set of K flags kept in the form the save sections store: byte i holds flags 8i to 8i+7,
// flag 8i+j in bit j (least significant first). StorageBytes may exceed ceil(K / 8) where a
// section keeps a larger in-memory block (the extra bytes stay 0). Indices outside 0..K-1 read
// as clear and change nothing, so callers fed by events and scripts cannot write past the set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

template <uint32_t K, uint32_t StorageBytes = (K + 7) / 8>
class SaveBitSet {
public:
    static_assert(StorageBytes >= (K + 7) / 8);
    static constexpr uint32_t kBits = K;
    static constexpr uint32_t kStoredBytes = (K + 7) / 8;
    static constexpr uint32_t kStorageBytes = StorageBytes;

    bool test(int32_t index) const {
        return isIndex(index) && (m_bytes[uint32_t(index) >> 3] >> (uint32_t(index) & 7) & 1) != 0;
    }
    void set(int32_t index, bool value = true) {
        if (!isIndex(index))
            return;
        const uint8_t mask = uint8_t(1u << (uint32_t(index) & 7));
        uint8_t& byte = m_bytes[uint32_t(index) >> 3];
        byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }
    void reset(int32_t index) { set(index, false); }
    void clear() { std::memset(m_bytes, 0, sizeof m_bytes); }
    uint32_t count() const {
        uint32_t n = 0;
        for (uint32_t i = 0; i < K; ++i)
            n += test(int32_t(i)) ? 1u : 0u;
        return n;
    }
    static bool isIndex(int32_t index) { return index >= 0 && uint32_t(index) < K; }

    uint8_t* bytes() { return m_bytes; }
    const uint8_t* bytes() const { return m_bytes; }

    bool operator==(const SaveBitSet& other) const { return std::memcmp(m_bytes, other.m_bytes, StorageBytes) == 0; }

private:
    uint8_t m_bytes[StorageBytes] = {};
};
