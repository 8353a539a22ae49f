// Listing a layout file: a walk of its own over the header, the section headers, the dictionaries
// and the records, every offset checked against the bytes, so a damaged file gets a reason.
#include <cstring>
#include <map>
#include <sstream>

#include "LayoutFileWriter.h"
#include "screenlayout/LayoutFileFormat.h"

namespace layoutfile {

namespace {

using namespace vxgl::scl::vscl;

// One dictionary entry as a place in the file: offset is counted from the start of the file and
// points past the entry's 4-byte size word, at its first content byte. readSection stores an entry
// only once its whole range lies inside its section, and text and indices rely on that to read
// without checks of their own.
struct Entry {
    size_t offset;
    uint32_t size;
};

// What readSection gathers from one section. The dictionaries are keyed by the id in the file, and
// an entry's position in its list is the index the records use.
struct Section {
    S_VSCL_SECTION_HEADER header{};
    size_t data = 0; // file offset of the byte after the header
    std::map<uint32_t, std::vector<Entry>> dictionaries;
};

// Holds a reference to the file's bytes, not a copy, so the vector must outlive the walker.
// error() keeps the reason of the latest failure.
class Walker {
public:
    explicit Walker(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}

    bool fail(const std::string& reason) {
        m_error = reason;
        return false;
    }
    const std::string& error() const { return m_error; }

    // Zeroes *out first, so a failed read leaves zeros and a read with a smaller size leaves the
    // tail of the structure zero. The test of at comes before the subtraction, which would
    // otherwise wrap round for an offset past the end.
    template <typename T> bool read(size_t at, T* out, size_t size = sizeof(T)) {
        std::memset(out, 0, sizeof(T));
        if (size > sizeof(T) || at > m_bytes.size() || size > m_bytes.size() - at)
            return false;
        std::memcpy(out, m_bytes.data() + at, size);
        return true;
    }

    bool readSection(size_t at, Section* section) {
        if (!read(at, &section->header))
            return fail("section header at " + std::to_string(at) + " is cut short");
        const S_VSCL_SECTION_HEADER& h = section->header;
        section->data = at + kSectionHeaderBytes;
        // The size counts the header itself. The lower limit also guarantees that describeLayout
        // moves forward with each section, so its loop ends.
        if (h.size < kSectionHeaderBytes || h.size > m_bytes.size() - at)
            return fail("section " + std::to_string(h.id) + " claims more bytes than the file has");
        const size_t end = at + h.size;
        if (h.dictionaryCount == 0)
            return true;
        if (h.dictionaryOffset < kSectionHeaderBytes || h.dictionaryOffset > h.size)
            return fail("section " + std::to_string(h.id) + " has its dictionaries outside itself");
        // dictionaryOffset counts from the start of the section, not from the byte after its
        // header.
        size_t cursor = at + h.dictionaryOffset;
        for (uint32_t d = 0; d < h.dictionaryCount; ++d) {
            // The first word is the dictionary's id and the second its entry count; the third is
            // not used here.
            uint32_t head[3];
            if (cursor + 12 > end || !read(cursor, &head))
                return fail("section " + std::to_string(h.id) + ": dictionary " + std::to_string(d) + " is cut short");
            // An entry needs at least 8 bytes, 4 in the table after the head and 4 for its own
            // size word. With 64 bits the product cannot wrap, so a huge count is refused before
            // the loop starts.
            const uint64_t n = head[1];
            if (n * 8 > end - cursor - 12)
                return fail("section " + std::to_string(h.id) + ": dictionary " + std::to_string(head[0]) +
                            " counts more entries than it holds");
            // Skips the table of one word per entry; the entries are found by walking their sizes
            // instead. With cursor 100 and two entries of 3 and 5 bytes, the walk starts at 120,
            // the contents lie at 124 and 131, and the next dictionary starts at 136, with no
            // padding between.
            const size_t entries = cursor + 12 + 4 * n;
            std::vector<Entry> list;
            size_t walk = entries;
            for (uint64_t i = 0; i < n; ++i) {
                uint32_t size = 0;
                if (walk + 4 > end || !read(walk, &size) || size > end - walk - 4)
                    return fail("section " + std::to_string(h.id) + ": dictionary " + std::to_string(head[0]) +
                                " has an entry past its end");
                list.push_back({walk + 4, size});
                walk += 4 + size_t(size);
            }
            // emplace keeps the first dictionary of an id; a repeated one is still walked, to find
            // where the next starts, but its entries are not kept.
            section->dictionaries.emplace(head[0], std::move(list));
            cursor = walk;
        }
        return true;
    }

    // Takes the entry's bytes by their stored length, with no search for a terminating zero. An
    // absent dictionary or index gives a marker, so the listing goes on.
    std::string text(const Section& section, uint32_t dictionary, uint16_t index) const {
        const auto found = section.dictionaries.find(dictionary);
        if (found == section.dictionaries.end() || index >= found->second.size())
            return "<missing>";
        const Entry& entry = found->second[index];
        return std::string(reinterpret_cast<const char*>(m_bytes.data() + entry.offset), entry.size);
    }
    std::vector<uint16_t> indices(const Section& section, uint32_t dictionary, uint16_t index) const {
        std::vector<uint16_t> out;
        const auto found = section.dictionaries.find(dictionary);
        if (found == section.dictionaries.end() || index >= found->second.size())
            return out;
        const Entry& entry = found->second[index];
        // Pairs of bytes, low byte first: 05 00 0C 01 gives 5 and 268. An odd last byte is
        // ignored.
        for (uint32_t i = 0; i + 1 < entry.size; i += 2)
            out.push_back(uint16_t(m_bytes[entry.offset + i] | m_bytes[entry.offset + i + 1] << 8));
        return out;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    std::string m_error;
};

// Indexed by section id, so the order matters and the length must agree with the bound tested in
// describeLayout.
const char* kSectionNames[] = {"textures", "panes", "curves", "groups", "animation tags", "layout values"};
// Indexed by pane kind, but only where paneRecordBytes gives a size: a kind that gains a size
// there needs a name here.
const char* kKindNames[] = {"null", "picture", "text box", "window"};

std::string joined(const std::vector<uint16_t>& values) {
    std::string out;
    for (uint16_t value : values)
        out += (out.empty() ? "" : " ") + std::to_string(value);
    return out;
}

} // namespace

// Reads all the sections before listing any, so structural damage leaves only the reason in *text
// and returns false. Later problems, such as a missing name or a pane cut short, are shown within
// the listing, which still returns true.
bool describeLayout(const std::vector<uint8_t>& bytes, std::string* text) {
    Walker walker(bytes);
    uint32_t magic = 0, version = 0, sectionCount = 0;
    if (!walker.read(0, &magic) || magic != kMagic || !walker.read(4, &version) || !walker.read(12, &sectionCount)) {
        *text = "not a layout file (no \"LCSV\" header)";
        return false;
    }
    const size_t headerBytes = version >= kVersion1300 ? kHeaderBytes : kOldHeaderBytes;
    if (bytes.size() < headerBytes) {
        *text = "the header is cut short";
        return false;
    }
    std::ostringstream out;
    // The version word is printed as four characters, lowest byte first: 0x34333231 shows as 1234.
    const char digits[5] = {char(version), char(version >> 8), char(version >> 16), char(version >> 24), 0};
    out << "version " << digits << (isAcceptedVersion(version) ? "" : " (not accepted)") << ", header " << headerBytes
        << " bytes, " << sectionCount << " sections\n";
    size_t at = headerBytes;
    std::vector<Section> sections;
    for (uint32_t i = 0; i < sectionCount && at < bytes.size(); ++i) {
        Section section;
        if (!walker.readSection(at, &section)) {
            *text = walker.error();
            return false;
        }
        at += section.header.size;
        sections.push_back(std::move(section));
    }
    for (const Section& section : sections) {
        const S_VSCL_SECTION_HEADER& h = section.header;
        out << "section " << h.id;
        if (h.id < 6)
            out << " (" << kSectionNames[h.id] << ")";
        else if (h.id == kSectionFramework)
            out << " (framework)";
        out << ": " << h.recordCount << " records of " << (h.recordCount != 0 ? h.recordBytes / h.recordCount : 0)
            << " bytes, " << h.dictionaryCount << " dictionaries\n";
        // The step from record to record comes from the file, not from sizeof: 96 bytes in 4
        // records makes 24. Where the step is shorter than the structure, the reads below take
        // only that much and the remaining fields stay zero; where it is longer, the extra bytes
        // are skipped.
        const uint32_t recordSize = h.recordCount != 0 ? h.recordBytes / h.recordCount : 0;
        switch (h.id) {
        case kSectionTextures:
            for (uint32_t i = 0; i < h.recordCount; ++i) {
                S_VSCL_TEXTURE_DATA r;
                walker.read(section.data + size_t(i) * recordSize, &r, recordSize < sizeof(r) ? recordSize : sizeof(r));
                out << "  texture " << i << " " << walker.text(section, kDictTextureNames, r.nameEntry)
                    << (r.attribute != 0 ? " (shared)" : "") << "\n";
            }
            break;
        case kSectionPanes: {
            // recordOffset counts from the section's start while data lies past the header, hence
            // the subtraction. An offset that would fall inside the header is replaced by the
            // first byte after it.
            size_t offset = section.data + (h.recordOffset >= kSectionHeaderBytes ? h.recordOffset - kSectionHeaderBytes : 0);
            for (uint32_t i = 0; i < h.recordCount; ++i) {
                S_VSCL_PANE_DATA p;
                if (!walker.read(offset, &p)) {
                    out << "  pane " << i << ": cut short\n";
                    break;
                }
                // Panes differ in length by kind and version, so each one's place is known only
                // after the one before it has been read.
                const uint32_t size = paneRecordBytes(p.kind, version);
                out << "  pane " << i << " " << walker.text(section, kDictPaneNames, p.nameEntry) << " ("
                    << (size != 0 ? kKindNames[p.kind] : "unknown kind") << ") parent " << p.parent
                    << (p.visible != 0 ? "" : " hidden") << "\n";
                // Without a size the next pane cannot be found, so the list ends after naming this
                // one.
                if (size == 0)
                    break;
                offset += size;
            }
            break;
        }
        case kSectionCurves:
            for (uint32_t i = 0; i < h.recordCount; ++i) {
                S_VSCL_FCURVE_DATA r;
                walker.read(section.data + size_t(i) * recordSize, &r, recordSize < sizeof(r) ? recordSize : sizeof(r));
                const auto found = section.dictionaries.find(kDictCurveKeys);
                // A key takes 64 bytes, so an entry of 192 bytes counts as 3 keys. A missing entry
                // counts as none.
                const uint32_t keys = found != section.dictionaries.end() && r.keyEntry < found->second.size()
                                          ? found->second[r.keyEntry].size / 64
                                          : 0;
                out << "  curve " << i << " pane " << r.targetPane << " kind " << int(r.attributeKind) << " component "
                    << int(r.attributeComponent) << ", " << keys << " keys\n";
            }
            break;
        case kSectionGroups:
            for (uint32_t i = 0; i < h.recordCount; ++i) {
                S_VSCL_GROUP_DATA r;
                walker.read(section.data + size_t(i) * recordSize, &r, recordSize < sizeof(r) ? recordSize : sizeof(r));
                out << "  group " << i << " " << walker.text(section, kDictGroupNames, r.nameEntry) << ": panes "
                    << joined(walker.indices(section, kDictGroupPanes, r.paneListEntry)) << "\n";
            }
            break;
        case kSectionAnimationTags:
            for (uint32_t i = 0; i < h.recordCount; ++i) {
                S_VSCL_ANIMTAG_DATA r;
                walker.read(section.data + size_t(i) * recordSize, &r, recordSize < sizeof(r) ? recordSize : sizeof(r));
                out << "  tag " << i << " " << walker.text(section, kDictTagNames, r.nameEntry) << " frames "
                    << r.startFrame << "-" << r.endFrame;
                // kNoEntry marks a tag without a group list, which gets no groups part at all.
                if (r.groupListEntry != kNoEntry)
                    out << ": groups " << joined(walker.indices(section, kDictTagGroups, r.groupListEntry));
                out << "\n";
            }
            break;
        case kSectionFramework: {
            const auto found = section.dictionaries.find(kDictFrameworkSheet);
            if (found != section.dictionaries.end() && !found->second.empty())
                out << "  sprite sheet of " << found->second[0].size << " bytes\n";
            break;
        }
        default:
            break;
        }
    }
    *text = out.str();
    return true;
}

} // namespace layoutfile
