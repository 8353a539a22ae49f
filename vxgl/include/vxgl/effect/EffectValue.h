// Value records of effect messages: a value held directly (an integer or a float), or a callback
// that produces it in whatever form the receiver asks for. Receivers read values only through the
// typed readers here, which convert between integer and float storage and tell a callback the
// size and type they want. The value table lays a list of value records from effect data out in
// one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

struct S_EFFECT_VALUE;
// Writes the value, in the size and type the record now names, to out.
using EffectValueCallback = void (*)(S_EFFECT_VALUE* record, void* out);

struct S_EFFECT_VALUE {
    int32_t selector = 0;
    uint16_t size = 0;
    // Without a callback: 0 the payload is an integer, anything else a float.
    uint16_t type = 0;
    // A 32-bit value in the low half, or the address of a 16-byte vector or a 64-byte matrix.
    uint64_t payload = 0;
    EffectValueCallback callback = nullptr;
};
static_assert(sizeof(S_EFFECT_VALUE) == 24);

// The size and type word a reader writes before calling a callback (size low, type high).
inline constexpr uint32_t kValueRequestInt32 = 0x00000004;
inline constexpr uint32_t kValueRequestFloat = 0x00010004;
inline constexpr uint32_t kValueRequestUint32 = 0x00020004;
inline constexpr uint32_t kValueRequestVector = 0x00030010;
inline constexpr uint32_t kValueRequestMatrix = 0x00040040;
inline constexpr uint32_t kValueRequestUint8 = 0x00050001;
inline constexpr uint32_t kValueRequestInt16 = 0x00060002;
inline constexpr uint32_t kValueRequestUint16 = 0x00070002;

S_EFFECT_VALUE intValue(int32_t value, int32_t selector = 0);
S_EFFECT_VALUE floatValue(float value, int32_t selector = 0);

// Each stores its result in out (which may be null) and answers it. A float is truncated toward
// zero where an integer is asked for (NaN gives 0).
int32_t readInt32(S_EFFECT_VALUE& record, int32_t* out);
float readFloat(S_EFFECT_VALUE& record, float* out);
uint32_t readUint32(S_EFFECT_VALUE& record, uint32_t* out);
// 16 or 64 bytes from the payload address (zeros for a null address).
void readVector(S_EFFECT_VALUE& record, float out[4]);
void readMatrix(S_EFFECT_VALUE& record, float out[16]);
uint8_t readUint8(S_EFFECT_VALUE& record, uint8_t* out);
int16_t readInt16(S_EFFECT_VALUE& record, int16_t* out);
uint16_t readUint16(S_EFFECT_VALUE& record, uint16_t* out);
// As readUint8, but a float f in 0..1 gives trunc(f * 255 + 0.5).
uint8_t readColourByte(S_EFFECT_VALUE& record, uint8_t* out);
// The four int32 (type 0) or floats (type 1) at the payload address as floats; zeros otherwise.
void readVector4(const S_EFFECT_VALUE& record, float out[4]);
// Zeroes the size, the type and the payload's low half.
void clearValueType(S_EFFECT_VALUE& record);

// Value tables. The data list: uint32 total size, uint32 count, then per entry a 16-byte head (a
// 64-bit word whose byte 4 is the entry type, then 8 bytes) and the entry's payload. The table is
// one block of the list's total size: int32 total size, a 64-bit zero, int32 count, 16-byte
// entries {the head's word, the value's address}, then the payloads, each 16-byte aligned.
inline constexpr uint32_t kValueTableHeadBytes = 16;
struct S_EFFECT_VALUE_TABLE_ENTRY {
    uint64_t word;
    const void* value;
};
static_assert(sizeof(S_EFFECT_VALUE_TABLE_ENTRY) == 16);

// Builds the table from the list at cursor (`available` bytes may be read) and moves the cursor
// behind the last entry. Null and the reason when the list runs past the bytes given, its
// payloads do not fit its total size, or the block cannot be allocated. The table's entries of
// types other than 2, 3, 5 and 6 (and the element bytes of arrays of types other than 3 and 4)
// point into the list, which must outlive the table. Free the block through the allocator.
uint8_t* buildValueTable(const uint8_t*& cursor, size_t available, IMemoryAllocator* allocator,
                         std::string* error = nullptr);
uint32_t valueTableCount(const uint8_t* table);

} // namespace vxgl
