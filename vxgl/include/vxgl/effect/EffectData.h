// Effect files: one effect set, a head of 20 bytes, then containers, each a placement matrix, a
// clock record and a list of effect records (a type word, the 80-byte effect record and a
// position-independent body). CEffectData keeps the whole file image behind its own fields;
// effect objects are built from it any number of times, or read straight from a stream without
// keeping the file.
//
// The file comes from outside: CreateEffectData checks every offset, count and length against the
// stored total size and verifies each particle body before the image is handed out, so the set
// readers walk it without checks of their own. A refused file allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CEffect;
class IInputStream;

inline constexpr uint32_t kEffectFileMagic = 0x47314658;   // "XF1G"
inline constexpr uint32_t kEffectFileVersion = 0x30303235; // "5200"
inline constexpr uint32_t kEffectFileHeadBytes = 20;
// Matrix, clock record and effect count.
inline constexpr uint32_t kEffectContainerHeadBytes = 84;
// Type word, effect record and the body's length word.
inline constexpr uint32_t kEffectRecordHeadBytes = 88;
// Larger files are refused before anything is allocated.
inline constexpr uint32_t kMaxEffectFileBytes = 256u << 20;
// Bits 0-3 of the head's flag word go to the effect object.
inline constexpr uint16_t kEffectObjectFlagMask = 0xF;

struct S_EFFECT_FILE_HEAD {
    uint32_t magic;
    uint32_t version;
    uint32_t totalSize;
    uint16_t word12;
    uint16_t flags;
    uint32_t containerCount;
};
static_assert(sizeof(S_EFFECT_FILE_HEAD) == kEffectFileHeadBytes);

// True when the 20 bytes at head carry the magic and the one accepted version.
bool isEffectFileHead(const void* head);

// Checks a whole file image of `size` bytes: the stored total size equals the image (at least the
// head), the offset table and every container and effect record lie inside it, every body's length
// covers its length word, and every particle body passes the body verifier. Other effect types are
// only walked over (the set readers stop at them). Answers the number of effect records.
bool verifyEffectFile(const uint8_t* image, size_t size, uint32_t* effectCount, std::string* error);

class CEffectData final : public CResource {
public:
    // Reads one file from the stream; null (and the reason) on a short read, a wrong head, a size
    // outside [20, kMaxEffectFileBytes], a file that does not verify or a failed allocation. The
    // answer holds one reference. A null allocator means the engine system's.
    static CEffectData* CreateEffectData(IInputStream* stream, IMemoryAllocator* allocator,
                                         std::string* error = nullptr);

    const S_EFFECT_FILE_HEAD* getHeader() const { return reinterpret_cast<const S_EFFECT_FILE_HEAD*>(m_image); }
    const uint8_t* getImage() const { return m_image; }
    uint32_t getContainerCount() const { return m_image != nullptr ? getHeader()->containerCount : 0; }
    uint32_t getEffectCount() const { return m_effectCount; }
    // Container i's record (i below the count).
    const uint8_t* getContainer(uint32_t index) const;

    void destroySelf() override;

private:
    CEffectData() = default;
    ~CEffectData() override = default;

    IMemoryAllocator* m_allocator = nullptr;
    uint8_t* m_image = nullptr;
    uint32_t m_effectCount = 0;
};

// One container as the set readers deliver it: its matrix (row vectors, translation in 12 to 14),
// its clock record and the effects made from its records.
struct S_EFFECT_CONTAINER_HEAD {
    float matrix[16];
    uint32_t clock[4];
};
static_assert(sizeof(S_EFFECT_CONTAINER_HEAD) == 80);

struct EffectContainerRead {
    S_EFFECT_CONTAINER_HEAD head{};
    std::vector<CEffect*> effects;
};

// Builds every container of the set with its effects. An effect that cannot be made (a type other
// than 1, a refused body, no memory) ends its container with the effects made so far kept in it,
// and the answer is false; the caller releases what was delivered.
bool readEffectSet(const CEffectData& data, IMemoryAllocator* allocator, void* callbacks,
                   std::vector<EffectContainerRead>* out);
// The same straight from a stream: the head, then container records following one another from
// the first offset on (the bytes between the offset table's first entry and that offset are
// skipped; the other offsets are not read). objectFlags receives bits 0-3 of the head's flags.
bool readEffectSetFromStream(IInputStream* stream, IMemoryAllocator* allocator, void* callbacks,
                             std::vector<EffectContainerRead>* out, uint16_t* objectFlags);

} // namespace vxgl
