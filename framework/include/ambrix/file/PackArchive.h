// Pack archives: the game's data files bundled into a few large archives, each a 16-byte header,
// a directory of 168-byte entries and a data area. Entry names (and, with header bit 0, entry
// data) are stored scrambled with a 20-byte per-entry key. Six slots hold the mounted archives;
// lookups go through them in slot order and the first hit wins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/file/Stream.h"

namespace ambrix {

// ---- the archive format (little-endian) ----
inline constexpr uint64_t kPackHeaderSize = 16;
inline constexpr uint64_t kPackHeaderCountOffset = 4;
inline constexpr uint64_t kPackHeaderFlagsOffset = 12;
inline constexpr uint32_t kPackFlagScrambledData = 1u << 0;
inline constexpr uint64_t kPackEntrySize = 168;
inline constexpr size_t kPackNameSize = 128;
inline constexpr uint64_t kPackEntrySizeOffset = 128;
inline constexpr size_t kPackKeySize = 20;
inline constexpr uint64_t kPackEntryKeyOffset = 132;
inline constexpr uint64_t kPackEntryDataOffset = 152;
inline constexpr uint64_t kPackEntryFlagsOffset = 160;

inline constexpr int kArchiveSlotCount = 6;
inline constexpr int kPackNameBuckets = 128;
// The archive path field holds at most this many bytes with its terminator.
inline constexpr size_t kPackPathCapacity = 64;

// XORs byte i of data with key[i mod 20]. Scrambling and descrambling are the same operation.
void descramblePackBytes(uint8_t* data, size_t length, const uint8_t* key);

// One directory entry once read and its name descrambled.
struct PackEntry {
    char name[kPackNameSize] = {};
    uint32_t size = 0;
    uint8_t key[kPackKeySize] = {};
    uint64_t offset = 0;
    uint32_t flags = 0;
};

class AXPackArchive {
public:
    // What the last mount found: the archive mounted, no file at the path, or a damaged file.
    enum class MountResult { None, Mounted, Missing, Damaged };

    // 0: whole image in memory (not entered by mount, see mount); 1: header and directory in
    // memory, entry data read from the file on demand.
    static constexpr int32_t kModeWholeImage = 0;
    static constexpr int32_t kModeOnDemand = 1;

    AXPackArchive() = default;
    virtual ~AXPackArchive();
    AXPackArchive(const AXPackArchive&) = delete;
    AXPackArchive& operator=(const AXPackArchive&) = delete;

    // Opens the archive file and reads its header and directory. A missing file records the mode
    // and answers false. A non-empty file asked for in whole-image mode is mounted on demand; an
    // empty one then fails. A damaged archive (header or directory past the end, short reads) is
    // refused, leaving the slot as it was; getLastMountProblem says why, for the caller's line. A
    // damaged entry (data outside the data area, an offset and size that wrap, a 128-byte name
    // without its end) is left out alone, with one line naming the archive; the other entries are
    // served.
    bool mount(int32_t mode, const char* path);
    // Reads header and directory from a stream of fileSize bytes; the file-independent part of
    // mount, also used to check archive images held elsewhere (named in the lines as `name`).
    // False (slot unchanged) when the archive is damaged.
    bool readDirectory(vxgl::IInputStream& stream, uint64_t fileSize, const char* name = "the pack archive");
    void unmount();

    // The entry data for a case-normalised name, in a fresh buffer from the VXGL-System heap that
    // the caller frees there; null when absent, empty, or when it cannot be read whole.
    uint8_t* loadFile(const char* name, uint64_t* size) const;
    // The entry size for a case-normalised name; 0 when absent.
    uint32_t entrySize(const char* name) const;
    // Appends "<prefix>:<path below the prefix's directory>" for every entry directly in the
    // pattern's directory whose file name and extension match the pattern's.
    void listMatching(const char* pattern, std::vector<std::string>& names) const;
    // Appends the stored name of every entry whose name contains the text's lookup key.
    void findContaining(const char* text, std::vector<std::string>& names) const;

    // The entry stored under a lookup key (already relative to ROOT), or null.
    const PackEntry* findEntry(const char* key) const;
    // Builds the key of a case-normalised prefixed name: its native path without the ROOT
    // directory. False when the name does not resolve.
    static bool buildLookupKey(const char* name, char* key, size_t capacity);
    // The name-table bucket of a non-empty key.
    static int bucketOf(const char* key, size_t length);

    bool isMounted() const { return m_mounted; }
    MountResult getLastMountResult() const { return m_lastMountResult; }
    // Why the last mount refused a damaged archive ("its header is short (12 bytes)"); empty otherwise.
    const char* getLastMountProblem() const { return m_mountProblem; }
    int32_t getMode() const { return m_mode; }
    const char* getPath() const { return m_path; }
    uint32_t getFlags() const { return m_flags; }
    size_t getEntryCount() const { return m_entries.size(); }
    // Directory entries left out as damaged at the last mount.
    uint64_t getRefusedEntryCount() const { return m_refusedEntries; }
    const PackEntry& getEntry(size_t index) const { return m_entries[index]; }
    // Byte offset of the data area in the file.
    uint64_t getDataStart() const { return kPackHeaderSize + m_entries.size() * kPackEntrySize; }

private:
    struct NameNode {
        uint32_t entry;
        int32_t length;
        int32_t next;
    };
    // One slot of the look-up index: the upper half of the name's hash and the entry the name
    // table holds for it, plus one (0 for an empty slot).
    struct IndexSlot {
        uint32_t hash;
        uint32_t entry;
    };
    // Rebuilds the name table from the entries; a later entry of the same name replaces the node's
    // entry, an entry without a name is left out. Then builds the look-up index over its nodes.
    void buildNameTable();
    void buildIndex();

    std::vector<PackEntry> m_entries;
    std::vector<NameNode> m_nodes;
    // Open-addressed hash index over the name table's nodes, a power of two at least twice their
    // count, so a look-up hashes the whole name once and mostly compares a single entry.
    std::vector<IndexSlot> m_index;
    int32_t m_buckets[kPackNameBuckets] = {};
    bool m_mounted = false;
    uint64_t m_refusedEntries = 0;
    uint32_t m_flags = 0;
    char m_path[kPackPathCapacity] = {};
    char m_mountProblem[160] = {};
    int32_t m_mode = kModeOnDemand;
    MountResult m_lastMountResult = MountResult::None;
};

// ---- the six slots ----
void setupArchiveSlots();
void destroyArchiveSlots();
// The archive of a slot, or null before setup or for an index outside 0..5.
AXPackArchive* getArchiveSlot(int slot);
bool mountArchive(int slot, const char* path);
bool mountArchiveWhole(int slot, const char* path);
// True once the slot objects exist, whether or not they hold archives.
bool isAnyArchiveMounted();
// The data of the first slot holding a non-empty entry for the name (case-normalised here), in a
// VXGL-System heap buffer the caller frees; null when none. size and mode may be null.
uint8_t* findInArchives(const char* name, uint64_t* size, int32_t* mode);
// The entry size from the first mounted slot with a non-empty entry for the name; 0 when none.
uint32_t existsInArchives(const char* name);
void listInArchives(const char* pattern, std::vector<std::string>& names);
void findContainingInArchives(const char* text, std::vector<std::string>& names);

} // namespace ambrix
