// Reading pack archives: header and directory validation, the name table, on-demand entry loads,
// listings, and the six archive slots.
#include "ambrix/file/PackArchive.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/file/PathStrings.h"
#include "vxgl/file/FileDeviceTypes.h"
#include "vxgl/system/Log.h"
#include "vxgl/file/SimpleFileStream.h"

namespace ambrix {

namespace {

// Serves files out of pack archives. Mounting reads and checks the directory only and builds a
// hash index over the names; an entry's bytes are read from the archive, and unscrambled if
// needed, when someone asks for them. The free functions at the end put names into one case form
// and try the slots in order, so the lowest slot holding a readable file wins. A name is then
// resolved and cut down to its path below the root, the form in which the directory stores names.
constexpr uint32_t kArchiveOpenFlags = vxgl::kOpenRead;
constexpr int32_t kArchivePriority = 2;
// The descrambler works in runs of this many bytes: a whole number of key repeats and of 64-byte
// cache lines.
constexpr size_t kScrambleRun = 320;

uint32_t readArchiveU32(const uint8_t* p) {
    // Least significant byte first on any machine: 78 56 34 12 gives 0x12345678. Each byte is
    // widened before its shift so that the top one cannot overflow a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint64_t readU64(const uint8_t* p) { return uint64_t(readArchiveU32(p)) | uint64_t(readArchiveU32(p + 4)) << 32; }

// Reads exactly count bytes; false on a short read.
bool readExact(vxgl::IInputStream& stream, void* buffer, uint64_t count) {
    uint64_t done = 0;
    // A stream may deliver less than asked in one call, so reading goes on until the count is met;
    // zero bytes means nothing more is coming.
    while (done < count) {
        const uint64_t got = stream.read(buffer, done, count - done);
        if (got == 0)
            return false;
        done += got;
    }
    return true;
}

// Path splitting of the run-time library: directory through the last separator, then the file
// name, then the extension from the last '.' of what remains.
struct SplitPath {
    std::string directory;
    std::string name;
    std::string extension;
};
SplitPath splitPath(const char* path) {
    SplitPath parts;
    const char* slash = nullptr;
    for (const char* p = path; *p != 0; ++p) {
        if (*p == '\\' || *p == '/')
            slash = p;
    }
    const char* rest = slash != nullptr ? slash + 1 : path;
    parts.directory.assign(path, rest);
    // Searching after the last separator keeps a dot in a directory name from counting.
    // "data/ui.old/menu.tar.gz" splits into "data/ui.old/", "menu.tar" and ".gz".
    const char* dot = std::strrchr(rest, '.');
    if (dot != nullptr) {
        parts.name.assign(rest, dot);
        parts.extension = dot;
    } else {
        parts.name = rest;
    }
    return parts;
}

uint64_t loadWord(const char* p) {
    uint64_t word;
    // Copying avoids an unaligned read, since names may start at any address.
    std::memcpy(&word, p, 8);
    return word;
}

// Hash of a name for the look-up index: sixteen bytes a round, two words folded in by independent
// multiplies so the rounds do not wait on each other's products. The last bytes are read as the
// name's last eight (overlapping bytes already taken) rather than one at a time.
uint64_t hashName(const char* name, size_t length) {
    // The length is part of the seed, so short names that differ only in trailing zero bytes start
    // from different values. buildIndex and findEntry must hash alike; the value is kept in memory
    // only.
    uint64_t a = 0x9E3779B97F4A7C15ull ^ length;
    uint64_t b = 0xD6E8FEB86659FD93ull;
    size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        a = (a ^ loadWord(name + i)) * 0xFF51AFD7ED558CCDull;
        b = (b ^ loadWord(name + i + 8)) * 0xC4CEB9FE1A85EC53ull;
        a ^= a >> 32;
        b ^= b >> 29;
    }
    uint64_t first = 0, second = 0;
    // With length 30 the loop takes bytes 0 to 15, first takes 16 to 23 and second takes 22 to 29.
    // With length 20 only 4 bytes remain, so first stays zero and second takes 12 to 19.
    if (length >= 8) {
        if (length - i > 8)
            first = loadWord(name + i);
        second = loadWord(name + length - 8);
    } else {
        // A name under eight bytes is gathered byte by byte, because loading a whole word would
        // read past its end.
        for (size_t k = 0; k < length; ++k)
            second |= uint64_t(static_cast<unsigned char>(name[k])) << (8 * k);
    }
    a = (a ^ first) * 0xFF51AFD7ED558CCDull;
    b = (b ^ second) * 0xC4CEB9FE1A85EC53ull;
    const uint64_t h = (a ^ (b >> 31) ^ (b << 17)) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
}

vxgl::IMemoryAllocator* archiveDataHeap() { return getHeapByKind(HEAP_KIND_VXGL_SYSTEM); }

// The slots own their archives, from setupArchiveSlots until destroyArchiveSlots.
AXPackArchive* g_slots[kArchiveSlotCount] = {};
bool g_slotsCreated = false;

} // namespace

void descramblePackBytes(uint8_t* data, size_t length, const uint8_t* key) {
    // The key repeated over one run, so each run is a fixed-length XOR of two arrays the compiler
    // turns into vector instructions; the tail goes byte by byte.
    // Runs start at multiples of the key length, so the tail lines up with the run as well.
    alignas(64) uint8_t run[kScrambleRun];
    // The run length must stay a multiple of the key size, or the last copy would write past the
    // run.
    for (size_t k = 0; k < kScrambleRun; k += kPackKeySize)
        std::memcpy(run + k, key, kPackKeySize);
    size_t i = 0;
    for (; i + kScrambleRun <= length; i += kScrambleRun) {
        uint8_t* block = data + i;
        for (size_t j = 0; j < kScrambleRun; ++j)
            block[j] ^= run[j];
    }
    // For 700 bytes two runs cover 0 to 639 and the last 60 start again at run[0], which is right
    // because 640 is a whole number of keys. XOR undoes itself, so the same call also scrambles.
    for (size_t j = 0; i + j < length; ++j)
        data[i + j] ^= run[j];
}

AXPackArchive::~AXPackArchive() { unmount(); }

void AXPackArchive::unmount() {
    m_entries.clear();
    // Clearing alone keeps the vectors' memory; shrinking asks for it to be given back, as the
    // slot may stay unmounted for long.
    m_entries.shrink_to_fit();
    m_nodes.clear();
    m_nodes.shrink_to_fit();
    m_index.clear();
    m_index.shrink_to_fit();
    // The bucket heads are not reset here. Look-ups stop at this flag, and the next mount rebuilds
    // the table.
    m_mounted = false;
    m_flags = 0;
}

bool AXPackArchive::mount(int32_t mode, const char* path) {
    m_mountProblem[0] = '\0';
    vxgl::CSimpleFileInputStream stream;
    if (path == nullptr || !stream.open(path, kArchiveOpenFlags, kArchivePriority, 0)) {
        m_mode = mode;
        m_lastMountResult = MountResult::Missing;
        return false;
    }
    // Set in advance so that each early return below reports a damaged archive; only the end of
    // the function changes it to mounted.
    m_lastMountResult = MountResult::Damaged;
    const uint64_t fileSize = stream.getSize();
    // An empty file is refused only for a whole-image request; on demand it mounts as an archive
    // without entries.
    if (mode == kModeWholeImage && fileSize == 0) {
        stream.close();
        std::snprintf(m_mountProblem, sizeof m_mountProblem, "it is empty and cannot be mounted whole");
        return false;
    }
    const bool read = readDirectory(stream, fileSize, path);
    stream.close();
    // A failed mount leaves the directory and path of an archive mounted earlier as they were,
    // since both are replaced only after every check has passed.
    if (!read)
        return false;
    // The path is kept because loadFile opens the archive again for each entry.
    std::snprintf(m_path, sizeof m_path, "%s", path);
    // The whole-image mode is never entered from a file: such requests are served on demand.
    m_mode = kModeOnDemand;
    m_lastMountResult = MountResult::Mounted;
    return true;
}

bool AXPackArchive::readDirectory(vxgl::IInputStream& stream, uint64_t fileSize, const char* name) {
    m_mountProblem[0] = '\0';
    uint32_t flags = 0;
    uint64_t refused = 0;
    // Filled apart from m_entries and moved in at the end, so a directory that breaks off halfway
    // changes nothing.
    std::vector<PackEntry> entries;
    // An empty file is an archive without entries.
    if (fileSize != 0) {
        uint8_t header[kPackHeaderSize];
        if (fileSize < kPackHeaderSize || !readExact(stream, header, sizeof header)) {
            std::snprintf(m_mountProblem, sizeof m_mountProblem, "its header is short (%llu bytes)",
                          (unsigned long long)fileSize);
            return false;
        }
        const uint64_t count = readArchiveU32(header + kPackHeaderCountOffset);
        flags = readArchiveU32(header + kPackHeaderFlagsOffset);
        // The count is a 32-bit value held in 64 bits, so the product cannot wrap. Comparing it
        // with the file size before the resize keeps a wrong count from asking for more entries
        // than the file could hold.
        const uint64_t dataStart = kPackHeaderSize + count * kPackEntrySize;
        if (dataStart > fileSize) {
            std::snprintf(m_mountProblem, sizeof m_mountProblem,
                          "its directory of %llu entries passes the end of its %llu bytes", (unsigned long long)count,
                          (unsigned long long)fileSize);
            return false;
        }
        const uint64_t dataSize = fileSize - dataStart;
        entries.resize(count);
        uint8_t raw[kPackEntrySize];
        for (uint64_t i = 0; i < count; ++i) {
            if (!readExact(stream, raw, sizeof raw)) {
                std::snprintf(m_mountProblem, sizeof m_mountProblem, "its directory is short at entry %llu",
                              (unsigned long long)i);
                return false;
            }
            PackEntry& entry = entries[i];
            entry.size = readArchiveU32(raw + kPackEntrySizeOffset);
            std::memcpy(entry.key, raw + kPackEntryKeyOffset, kPackKeySize);
            entry.offset = readU64(raw + kPackEntryDataOffset);
            entry.flags = readArchiveU32(raw + kPackEntryFlagsOffset);
            std::memcpy(entry.name, raw, kPackNameSize);
            // Names are always scrambled with their entry's key; the archive's flag decides only
            // about the data.
            descramblePackBytes(reinterpret_cast<uint8_t*>(entry.name), kPackNameSize, entry.key);
            // A bad entry is refused alone: it keeps its place in the directory (the data area
            // starts after all of them) but no name, so nothing finds it; the others still serve.
            const char* refusal = nullptr;
            // The bounds test subtracts instead of adding, so large values cannot wrap. With a
            // data area of 1000 bytes, offset 900 and size 200, only 100 bytes remain and the
            // entry is refused.
            if (std::memchr(entry.name, 0, kPackNameSize) == nullptr)
                refusal = "has a name without an end";
            else if (entry.offset > dataSize || entry.size > dataSize - entry.offset)
                refusal = "lies outside the data area";
            // The field's last byte is always a terminator: bytes after a name's end are not kept
            // as if they could be read.
            entry.name[kPackNameSize - 1] = 0;
            if (refusal != nullptr) {
                // The name may be any bytes: only printable ones go into the log.
                for (char* c = entry.name; *c != 0; ++c)
                    if (static_cast<unsigned char>(*c) < 0x20 || static_cast<unsigned char>(*c) >= 0x7F)
                        *c = '?';
                debugPrintf("pack: %s: entry %llu (%s) %s and is left out\n", name, (unsigned long long)i,
                            entry.name, refusal);
                // Later passes skip entries without a name, so clearing the record is enough to
                // hide it while the entry numbers stay the same.
                entry = PackEntry{};
                ++refused;
            }
        }
    }
    m_entries = std::move(entries);
    m_refusedEntries = refused;
    m_flags = flags;
    // Has to follow the move into m_entries, because the table refers to entries by their number
    // there.
    buildNameTable();
    m_mounted = true;
    return true;
}

int AXPackArchive::bucketOf(const char* key, size_t length) {
    // Adds the first, last and middle characters as signed bytes: "abc" gives 97 + 99 + 98 = 294.
    // An empty name has no last character, so callers must pass at least one.
    const int sum = int(int8_t(key[0])) + int(int8_t(key[length - 1])) + int(int8_t(key[(length - 1) / 2]));
    // Bytes from 0x80 up count as negative and can make the sum negative, as can the remainder;
    // adding the bucket count and taking the remainder again brings it into range.
    return ((sum % kPackNameBuckets) + kPackNameBuckets) % kPackNameBuckets;
}

void AXPackArchive::buildNameTable() {
    for (int32_t& head : m_buckets)
        head = -1;
    m_nodes.clear();
    m_nodes.reserve(m_entries.size());
    for (uint32_t i = 0; i < m_entries.size(); ++i) {
        const char* name = m_entries[i].name;
        const size_t length = fastStrlen(name);
        if (length == 0)
            continue;
        const int bucket = bucketOf(name, length);
        int32_t node = m_buckets[bucket];
        // Looks for a node with the same name; node ends at -1 when the chain has none.
        for (; node >= 0; node = m_nodes[node].next) {
            if (size_t(m_nodes[node].length) == length && fastStrcmp(m_entries[m_nodes[node].entry].name, name) == 0)
                break;
        }
        if (node >= 0) {
            // A repeated name reuses its node and the later entry wins: with copies at 2 and 7,
            // look-ups find 7.
            m_nodes[node].entry = i;
        } else {
            // The new node points at the old chain head and then becomes the head itself.
            m_nodes.push_back(NameNode{i, int32_t(length), m_buckets[bucket]});
            m_buckets[bucket] = int32_t(m_nodes.size() - 1);
        }
    }
    // Comes last because the index copies the final entry number of each node.
    buildIndex();
}

void AXPackArchive::buildIndex() {
    size_t capacity = 16;
    // The capacity is a power of two, so a mask can replace the remainder, and at least twice the
    // node count, so empty slots always remain. 100 nodes need 200 and get 256; no nodes still get
    // 16.
    while (capacity < 2 * m_nodes.size())
        capacity *= 2;
    m_index.assign(capacity, IndexSlot{0, 0});
    const size_t mask = capacity - 1;
    for (uint32_t n = 0; n < m_nodes.size(); ++n) {
        const uint64_t h = hashName(m_entries[m_nodes[n].entry].name, size_t(m_nodes[n].length));
        size_t slot = size_t(h) & mask;
        // On a collision the name moves to the next free slot, wrapping at the end; findEntry
        // walks the same way.
        while (m_index[slot].entry != 0)
            slot = (slot + 1) & mask;
        // The entry number is stored plus one, since 0 marks an empty slot. The upper half of the
        // hash is kept as a tag to spare most string comparisons.
        m_index[slot] = IndexSlot{uint32_t(h >> 32), m_nodes[n].entry + 1};
    }
}

const PackEntry* AXPackArchive::findEntry(const char* key) const {
    if (!m_mounted || key == nullptr)
        return nullptr;
    const size_t length = fastStrlen(key);
    // A stored name ends within its field.
    if (length == 0 || length >= kPackNameSize)
        return nullptr;
    // The index holds every node of the name table, so a name it lacks is not in the table.
    const uint64_t h = hashName(key, length);
    const uint32_t tag = uint32_t(h >> 32);
    // A mounted archive has an index of at least 16 slots, so the mask is valid here.
    const size_t mask = m_index.size() - 1;
    // The walk needs no counter: it ends at the name or at an empty slot, and the index is never
    // more than half full.
    for (size_t slot = size_t(h) & mask;; slot = (slot + 1) & mask) {
        const IndexSlot& s = m_index[slot];
        if (s.entry == 0)
            return nullptr;
        if (s.hash == tag) {
            // Names end within their field, so comparing the terminator as well compares lengths.
            const PackEntry& entry = m_entries[s.entry - 1];
            if (std::memcmp(entry.name, key, length + 1) == 0)
                return &entry;
        }
    }
}

bool AXPackArchive::buildLookupKey(const char* name, char* key, size_t capacity) {
    if (name == nullptr || capacity == 0)
        return false;
    // The resolver gets the smaller of the caller's room and its own path limit.
    const int32_t resolveCapacity = int32_t(capacity < size_t(kResolvedPathCapacity) ? capacity : kResolvedPathCapacity);
    if (!resolvePath(name, key, resolveCapacity))
        return false;
    const std::string root = expandPathAlias(kAliasRoot);
    // Directory names are relative to the root. If the root were "app/", a name resolved to
    // "app/data/x.bin" would become "data/x.bin".
    replaceAll(key, capacity, root.c_str(), "");
    return true;
}

uint8_t* AXPackArchive::loadFile(const char* name, uint64_t* size) const {
    char key[kArchiveNameCapacity];
    if (!m_mounted || !buildLookupKey(name, key, sizeof key))
        return nullptr;
    const PackEntry* entry = findEntry(key);
    // An entry of size zero is answered like a missing one, so no caller receives a null-sized
    // buffer.
    if (entry == nullptr || entry->size == 0)
        return nullptr;
    vxgl::IMemoryAllocator* heap = archiveDataHeap();
    if (heap == nullptr)
        return nullptr;
    // On success the block passes to the caller, who has to free it into this same heap.
    auto* buffer = static_cast<uint8_t*>(allocateMemory(entry->size, heap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW}));
    if (buffer == nullptr) {
        debugPrintf("pack: %s: entry %s (%u bytes) does not fit into its heap; not read\n", m_path, key,
                    entry->size);
        return nullptr;
    }
    // Each load uses a stream of its own, so no file position is shared between loads.
    vxgl::CSimpleFileInputStream stream;
    bool read = false;
    if (stream.open(m_path, kArchiveOpenFlags, kArchivePriority, 0)) {
        // Entry offsets count from the end of the directory, not from the start of the file.
        const uint64_t position = getDataStart() + entry->offset;
        stream.seekTo(position);
        // The position is compared after the seek, so a seek that did not get there fails the load
        // instead of reading another entry's bytes.
        read = stream.getPosition() == position && readExact(stream, buffer, entry->size);
        stream.close();
    }
    if (!read) {
        debugPrintf("pack: %s: entry %s could not be read whole\n", m_path, key);
        freeMemory(buffer, heap);
        return nullptr;
    }
    if ((m_flags & kPackFlagScrambledData) != 0)
        descramblePackBytes(buffer, entry->size, entry->key);
    // Written only on success; on a miss the caller's size keeps its old value.
    if (size != nullptr)
        *size = entry->size;
    return buffer;
}

uint32_t AXPackArchive::entrySize(const char* name) const {
    char key[kArchiveNameCapacity];
    if (!m_mounted || !buildLookupKey(name, key, sizeof key))
        return 0;
    const PackEntry* entry = findEntry(key);
    // Zero stands for a missing entry as well as an empty one.
    return entry != nullptr ? entry->size : 0;
}

void AXPackArchive::listMatching(const char* pattern, std::vector<std::string>& names) const {
    if (!m_mounted || pattern == nullptr)
        return;
    const char* colon = std::strchr(pattern, ':');
    if (colon == nullptr)
        return;
    // The alias up to and including the colon is kept, so that the results can be given in the
    // caller's own form.
    const std::string prefix(pattern, colon + 1);
    char relative[kAliasDirectoryCapacity];
    std::snprintf(relative, sizeof relative, "%s", expandPathAlias(prefix.c_str()).c_str());
    // What remains is the alias's directory below the root, the part that has to be taken out of
    // the stored names again.
    replaceAll(relative, sizeof relative, expandPathAlias(kAliasRoot).c_str(), "");

    char key[kArchiveNameCapacity];
    if (!buildLookupKey(pattern, key, sizeof key))
        return;
    const SplitPath wanted = splitPath(key);
    for (const PackEntry& entry : m_entries) {
        if (entry.name[0] == 0)
            continue;
        const SplitPath parts = splitPath(entry.name);
        // Directories must be equal, so wildcards do not reach into subdirectories; name and
        // extension are matched separately.
        if (parts.directory != wanted.directory || !wildcardMatch(wanted.name.c_str(), parts.name.c_str()) ||
            !wildcardMatch(wanted.extension.c_str(), parts.extension.c_str()))
            continue;
        char remainder[kPackNameSize];
        std::memcpy(remainder, entry.name, sizeof remainder);
        // If "ui:" stood for "data/ui/" below the root, the entry "data/ui/a.png" would be listed
        // as "ui:a.png". The replacement edits in place, hence the copy.
        replaceAll(remainder, sizeof remainder, relative, "");
        names.push_back(prefix + remainder);
    }
}

void AXPackArchive::findContaining(const char* text, std::vector<std::string>& names) const {
    char key[kArchiveNameCapacity];
    if (!m_mounted || !buildLookupKey(text, key, sizeof key))
        return;
    for (const PackEntry& entry : m_entries) {
        // Matches the text anywhere in the stored name and returns that name as it stands, without
        // the alias prefix listMatching puts on.
        if (entry.name[0] != 0 && std::strstr(entry.name, key) != nullptr)
            names.emplace_back(entry.name);
    }
}

// ---- slots ----

void setupArchiveSlots() {
    for (AXPackArchive*& slot : g_slots) {
        // Existing archives are kept, so calling this again only fills gaps. A failed allocation
        // leaves the slot null, which the users of the slots check for.
        if (slot == nullptr)
            slot = new (std::nothrow) AXPackArchive();
    }
    g_slotsCreated = true;
}

void destroyArchiveSlots() {
    for (AXPackArchive*& slot : g_slots) {
        // Deleting an archive unmounts it; the cleared pointer makes getArchiveSlot answer null
        // afterwards.
        delete slot;
        slot = nullptr;
    }
    g_slotsCreated = false;
}

AXPackArchive* getArchiveSlot(int slot) {
    return slot >= 0 && slot < kArchiveSlotCount ? g_slots[slot] : nullptr;
}

bool mountArchive(int slot, const char* path) {
    AXPackArchive* archive = getArchiveSlot(slot);
    return archive != nullptr && archive->mount(AXPackArchive::kModeOnDemand, path);
}

bool mountArchiveWhole(int slot, const char* path) {
    AXPackArchive* archive = getArchiveSlot(slot);
    // Ends up on demand like mountArchive once mounted; the difference is that an empty file is
    // refused.
    return archive != nullptr && archive->mount(AXPackArchive::kModeWholeImage, path);
}

bool isAnyArchiveMounted() {
    if (!g_slotsCreated)
        return false;
    for (const AXPackArchive* slot : g_slots) {
        if (slot != nullptr)
            return true;
    }
    return false;
}

uint8_t* findInArchives(const char* name, uint64_t* size, int32_t* mode) {
    if (name == nullptr)
        return nullptr;
    char normalised[kArchiveNameCapacity];
    normalisePathCase(name, normalised, sizeof normalised);
    for (const AXPackArchive* slot : g_slots) {
        if (slot == nullptr || !slot->isMounted())
            continue;
        // If an archive has the entry but cannot deliver it, the search goes on, so a later slot
        // may still supply the file.
        if (uint8_t* data = slot->loadFile(normalised, size)) {
            if (mode != nullptr)
                *mode = slot->getMode();
            return data;
        }
    }
    return nullptr;
}

uint32_t existsInArchives(const char* name) {
    if (name == nullptr)
        return 0;
    char normalised[kArchiveNameCapacity];
    normalisePathCase(name, normalised, sizeof normalised);
    for (const AXPackArchive* slot : g_slots) {
        if (slot == nullptr || !slot->isMounted())
            continue;
        // The answer is the size, which doubles as the yes; an empty entry gives 0 and the search
        // moves to the next slot.
        if (const uint32_t size = slot->entrySize(normalised))
            return size;
    }
    return 0;
}

void listInArchives(const char* pattern, std::vector<std::string>& names) {
    if (pattern == nullptr)
        return;
    char normalised[kArchiveNameCapacity];
    normalisePathCase(pattern, normalised, sizeof normalised);
    for (const AXPackArchive* slot : g_slots) {
        if (slot != nullptr)
            slot->listMatching(normalised, names);
    }
}

void findContainingInArchives(const char* text, std::vector<std::string>& names) {
    if (text == nullptr)
        return;
    char normalised[kArchiveNameCapacity];
    // The text gets the same case treatment as file names, because the comparison with stored
    // names is exact.
    normalisePathCase(text, normalised, sizeof normalised);
    for (const AXPackArchive* slot : g_slots) {
        if (slot != nullptr)
            slot->findContaining(normalised, names);
    }
}

} // namespace ambrix
