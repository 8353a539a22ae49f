// Writer of shader files and of the program containers they carry.
#include "ShaderFileWriter.h"
#include "TextureFileWriter.h"

#include "platform/gpu/GpuProgram.h"

#include "shaderprograms/ShaderPrograms.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace shaderfile {

namespace {

// Serialises shader files, scene files and BRDF atlas blocks from plain descriptions, builds or
// fetches the program containers they carry, and turns shader files and atlases back into text.
// The file writers share one growing byte buffer: a zeroed header goes in first, tables are
// appended behind it, and each table's position is patched into a header word once it is known. A
// table that is left out therefore keeps a zero offset. The atlas writer works out its offsets
// beforehand instead. The describe functions check sizes and offsets against the bytes they hold
// before printing, and on failure return the reason in the same string.
class ShaderByteWriter {
public:
    std::vector<uint8_t> bytes;

    uint32_t size() const { return uint32_t(bytes.size()); }
    // Pads with zeros up to the next multiple of `to`, counted from the start of the buffer: at
    // 233 bytes, align(4) adds three and align(16) adds seven. `to` must not be zero.
    void align(uint32_t to) {
        while (bytes.size() % to != 0)
            bytes.push_back(0);
    }
    void append(const void* data, size_t length) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + length);
    }
    // Integers are copied in the machine's own byte order, and the describe functions read them
    // back the same way.
    void u16(uint16_t v) { append(&v, 2); }
    void u32(uint32_t v) { append(&v, 4); }
    void str(const std::string& s) {
        append(s.data(), s.size());
        bytes.push_back(0);
    }
    // Overwrites bytes that already exist and does not grow the buffer, so the four bytes at `at`
    // must have been reserved earlier, by the zeroed header or by a placeholder u32(0).
    void put32(uint32_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    void put16(uint32_t at, uint16_t v) { std::memcpy(bytes.data() + at, &v, 2); }
};

// Packs the version's characters in memory order, so storing the word with put32 leaves the text
// itself in the file: "3000" becomes the bytes '3' '0' '0' '0'. Shorter text is padded with zeros,
// longer text is cut to four characters.
uint32_t versionWord(const std::string& version) {
    uint32_t word = 0;
    std::memcpy(&word, version.data(), std::min<size_t>(4, version.size()));
    return word;
}

// Header positions of the program count, table offset and profile code, indexed by stage as
// vertex, pixel, hull, domain, geometry, compute. Vertex and pixel lie inside the shortest header
// of 184 bytes. The others lie behind it, so an access has to be checked against the header size
// of the version first.
const uint32_t kCountAt[6] = {104, 108, 196, 200, 204, 224};
const uint32_t kTableAt[6] = {152, 156, 208, 212, 216, 228};
const uint32_t kProfileAt[6] = {52, 56, 184, 188, 192, 220};
// Translates that stage order into the numbering ProgramBuilder is given, where hull, domain and
// geometry come before pixel: stage 1 (pixel) becomes 4, and stage 2 (hull) becomes 1.
const int kContainerStage[6] = {0, 4, 1, 2, 3, 5};

} // namespace

// The size decides which header words exist, so the writer and describeShaderFile compare field
// positions with it instead of testing versions by name. Zero doubles as the sign of an unknown
// version.
uint32_t headerSizeOf(const std::string& version) {
    if (version == "1000")
        return 220;
    if (version == "2000")
        return 232;
    if (version == "3000")
        return 256;
    if (version == "7110")
        return 184;
    return 0;
}

std::vector<uint8_t> wordRecord(std::vector<int32_t> words) {
    std::vector<uint8_t> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

// `stage` indexes kContainerStage directly and must be 0 to 5. `inputs` matters for stage 0 only,
// and VertexInputs::None declares no input at all.
std::vector<uint8_t> programContainer(int stage, const std::vector<std::string>& constants,
                                      VertexInputs inputs) {
    platform::gpu::ProgramBuilder builder(kContainerStage[stage]);
    if (!constants.empty()) {
        // Each name takes 16 bytes in list order, so three names give a 48-byte buffer with
        // variables at 0, 16 and 32. An empty list declares no buffer.
        builder.constantBuffer("Constants", uint32_t(16 * constants.size()), 0);
        for (size_t i = 0; i < constants.size(); ++i)
            builder.variable(constants[i], uint32_t(16 * i), 16);
    }
    if (stage == 0 && inputs == VertexInputs::Position)
        builder.input("POSITION", 0, 0);
    else if (stage == 0 && inputs == VertexInputs::VertexId)
        builder.systemValueInput("SV_VertexID", platform::gpu::kSystemValueVertexId, 0);
    else if (stage == 0 && inputs == VertexInputs::PositionColourTexture)
        builder.input("POSITION", 0, 0).input("COLOR", 0, 1).input("TEXCOORD", 0, 2, 3, 0x3);
    else if (stage == 0 && inputs == VertexInputs::EffectVertex)
        builder.input("POSITION", 0, 0).input("COLOR", 0, 1).input("COLOR", 1, 2).input("TEXCOORD", 0, 3, 3, 0x3);
    if (stage == 2)
        builder.controlPoints(3, 3);
    return builder.build();
}

// Declares no vertex inputs and no control points, unlike programContainer, whatever the stage.
std::vector<uint8_t> programContainerSized(int stage, const std::vector<std::pair<std::string, uint32_t>>& constants) {
    platform::gpu::ProgramBuilder builder(kContainerStage[stage]);
    uint32_t total = 0;
    for (const auto& constant : constants)
        total += (constant.second + 15) / 16 * 16;
    if (total > 0) {
        builder.constantBuffer("Constants", total, 0);
        uint32_t offset = 0;
        for (const auto& [name, bytes] : constants) {
            // The variable keeps its unrounded size; only the start of the next one is rounded.
            builder.variable(name, offset, bytes);
            offset += (bytes + 15) / 16 * 16;
        }
    }
    return builder.build();
}

std::vector<uint8_t> compiledProgram(std::string_view name) {
    const std::span<const uint8_t> program = shaderprograms::findProgram(name);
    // An empty span is how a failed lookup shows, and it becomes an exception so that a misspelt
    // name cannot end up as an empty program in a file.
    if (program.empty())
        throw std::invalid_argument("no compiled program named " + std::string(name));
    return std::vector<uint8_t>(program.begin(), program.end());
}

std::vector<uint8_t> writeSceneFile(const SceneFileDesc& d) {
    ShaderByteWriter w;
    w.bytes.assign(68, 0);
    std::memcpy(w.bytes.data(), d.magic.data(), std::min<size_t>(4, d.magic.size()));
    w.put32(4, versionWord(d.version));
    w.put32(52, d.mapperKind);
    w.put32(56, d.flags);
    w.put32(64, uint32_t(d.entries.size()));
    // One zero word per entry stands between the 68-byte header and the first entry, so with two
    // entries the first begins at 76.
    for (size_t i = 0; i < d.entries.size(); ++i)
        w.u32(0);
    for (const SceneEntry& e : d.entries) {
        w.u32(e.slot);
        // The field is zero-filled first, so a short name is padded and leaves no stray bytes in
        // the file.
        char name[16] = {};
        std::memcpy(name, e.name.data(), std::min<size_t>(16, e.name.size()));
        w.append(name, 16);
        // The shader file follows with no padding. Its internal offsets and alignment count from
        // its own first byte, because it was built in a buffer of its own.
        w.append(e.shaderFile.data(), e.shaderFile.size());
    }
    return w.bytes;
}

std::vector<uint8_t> writeShaderFile(const ShaderFileDesc& d) {
    // The version must be one headerSizeOf knows: the writes below go straight into these `c`
    // zeroed bytes. The tool tests for zero before it gets here.
    const uint32_t c = headerSizeOf(d.version);
    const bool old = d.version == "7110";
    ShaderByteWriter w;
    w.bytes.assign(c, 0);
    std::memcpy(w.bytes.data(), old ? "LHSV" : "_S2G", 4);
    w.put32(4, versionWord(d.version));
    w.put16(14, d.targetCode);
    // The name field runs from 16 up to the vertex profile word at 52, which is 36 bytes. Allowing
    // at most 35 characters keeps a terminating zero from the cleared header.
    if (d.inlineName && d.name.size() < 36)
        std::memcpy(w.bytes.data() + 16, d.name.data(), d.name.size());
    w.put32(60, d.passCount);
    std::memcpy(w.bytes.data() + 64, &d.usageMask, 8);
    for (int t = 0; t < 6; ++t)
        w.put32(72 + 4 * t, uint32_t(d.states[t].size()));
    w.put32(96, uint32_t(d.parameterSets.size()));
    w.put32(100, d.parameterSetSize);
    w.put32(112, uint32_t(d.accessories.size()));
    // Stages the layout has no header words for cannot be written.
    for (int s = 0; s < 6; ++s) {
        // The count word has to end inside the header. With "1000" (220 bytes) the geometry count
        // ends at 208 and is written, while the compute count would end at 228 and is skipped. A
        // stage's profile word lies before its count word, so this one test covers both.
        if (kCountAt[s] + 4 <= c) {
            w.put32(kCountAt[s], uint32_t(d.programs[s].size()));
            // Hull, domain, geometry and compute store profile 0 when they have no programs;
            // vertex and pixel keep their profile code even then.
            w.put32(kProfileAt[s], d.programs[s].empty() && s >= 2 ? 0 : d.profiles[s]);
        }
    }
    if (!d.inlineName) {
        // The offset is taken before the string is appended, so it points at the first character.
        // The same order is used wherever a position is patched in.
        w.put32(116, w.size());
        w.str(d.name);
    }
    static const uint32_t kRecordSizes[6] = {48, 4, 16, 8, 40, 4};
    for (int t = 0; t < 6; ++t) {
        w.align(4);
        if (d.states[t].empty())
            continue;
        w.put32(120 + 4 * t, w.size());
        for (const auto& record : d.states[t]) {
            std::vector<uint8_t> padded = record;
            // Forces the record to the fixed size of its table, adding zeros to a short one and
            // cutting a long one. Records carry no length, so one odd size would shift the ones
            // after it.
            padded.resize(kRecordSizes[t], 0);
            w.append(padded.data(), padded.size());
        }
    }
    w.align(4);
    if (!d.parameterSets.empty()) {
        w.put32(144, w.size());
        for (const auto& set : d.parameterSets) {
            std::vector<uint8_t> padded = set;
            // Sets are stored back to back at the size given in the header word at 100, so they
            // are padded or cut to it as well.
            padded.resize(d.parameterSetSize, 0);
            w.append(padded.data(), padded.size());
        }
    }
    // Texture-slot blocks first, so the pass records can name them.
    std::vector<uint32_t> blockAt;
    for (const TextureSlotBlock& block : d.blocks) {
        w.align(4);
        // Remembers where each block starts, by its index in d.blocks, for the pass records to
        // look up later. Blocks without entries are recorded too, which keeps the indices in step.
        blockAt.push_back(w.size());
        w.u16(uint16_t(block.entries.size()));
        w.u16(block.extraSlots);
        for (const TextureSlotEntry& e : block.entries) {
            w.u16(uint16_t(e.firstCode));
            w.u16(uint16_t(e.secondCode));
            w.u16(uint16_t(e.slot));
            w.u16(uint16_t(e.valueSlot));
            // Placeholder for the name's offset. Names go behind all entries of the block so that
            // the entries stay a plain array of 12-byte records.
            w.u32(0);
        }
        for (size_t i = 0; i < block.entries.size(); ++i) {
            if (block.entries[i].name.empty())
                continue;
            // Skips the 4-byte block head and the earlier entries, then 8 bytes into this one: for
            // entry 1 that is 4 + 12 + 8 = 24 bytes from the block's start. The stored offset
            // counts from the start of the file, and an entry without a name keeps 0.
            w.put32(blockAt.back() + 4 + 12 * uint32_t(i) + 8, w.size());
            w.str(block.entries[i].name);
        }
    }
    w.align(4);
    w.put32(148, w.size());
    // A record takes 8 bytes in the "7110" layout and 16 in the others, which add the four further
    // stages. A program index of -1 is stored as 0xFFFF, whereas a missing or out-of-range block
    // becomes offset 0.
    for (const PassRecord& p : d.techniques) {
        const uint32_t block =
            p.block >= 0 && size_t(p.block) < blockAt.size() ? blockAt[size_t(p.block)] : 0;
        w.u16(uint16_t(p.vertex));
        w.u16(uint16_t(p.pixel));
        w.u32(block);
        if (!old) {
            w.u16(uint16_t(p.hull));
            w.u16(uint16_t(p.domain));
            w.u16(uint16_t(p.geometry));
            w.u16(uint16_t(p.compute));
        }
    }
    if (!d.accessories.empty()) {
        w.align(4);
        const uint32_t table = w.size();
        w.put32(160, table);
        for (size_t i = 0; i < d.accessories.size(); ++i)
            w.u32(0);
        for (size_t i = 0; i < d.accessories.size(); ++i) {
            w.align(4);
            const Accessory& a = d.accessories[i];
            // Accessory offsets count from the start of this offset table, not from the start of
            // the file. With two accessories the first one lies at 8.
            w.put32(table + 4 * uint32_t(i), w.size() - table);
            // Hash of the name, multiplied by 27 per character and wrapping at 32 bits: "ab" gives
            // 97 * 27 + 98 = 2717. Characters are taken as signed on every platform, so a byte of
            // 0xFF adds -1; reading it as unsigned would change the hash of non-ASCII names.
            uint32_t h = 0;
            for (char ch : a.name)
                h = h * 27u + uint32_t(int32_t(int8_t(ch)));
            w.u32(h);
            w.u32(a.flags);
            w.u32(uint32_t(a.options.size()));
            for (const auto& [hash, value] : a.options) {
                w.u32(uint32_t(hash));
                w.u32(uint32_t(value));
            }
            w.str(a.name);
        }
    }
    // The block is written on request even when both lists are empty. Otherwise the header word at
    // 172 stays 0.
    if (d.hasDefaults) {
        w.align(4);
        const uint32_t block = w.size();
        w.put32(172, block);
        w.u32(0);
        w.u32(versionWord(d.defaultsVersion));
        w.u32(uint32_t(d.defaults.size()));
        w.u32(uint32_t(d.textureItems.size()));
        w.u32(0);
        // Offset of the table of defaults from the start of the block, which is the size of these
        // seven words. The word after it is patched further down, once the position of the texture
        // items is known.
        w.u32(28);
        w.u32(0);
        const uint32_t table = w.size();
        for (size_t i = 0; i < d.defaults.size(); ++i)
            w.u32(0);
        for (size_t i = 0; i < d.defaults.size(); ++i) {
            // Entries start on 16-byte boundaries of the file, so gaps can follow a name or a
            // value array. The table offsets are taken after this padding.
            w.align(16);
            const DefaultEntry& e = d.defaults[i];
            const uint32_t at = w.size();
            w.put32(table + 4 * uint32_t(i), at - table);
            w.u32(e.flags);
            w.u32(e.kind);
            w.u32(e.count);
            w.u32(0);
            // Offset of the name from the start of the entry: nine words make 36 bytes. The last
            // of them, at 32, is the offset of the values and stays 0 for an entry without any.
            w.u32(36);
            w.u32(0);
            w.u32(0);
            w.u32(0);
            w.u32(0);
            w.str(e.name);
            if (!e.values.empty()) {
                w.align(16);
                w.put32(at + 32, w.size() - at);
                w.append(e.values.data(), e.values.size() * 4);
            }
        }
        w.align(4);
        const uint32_t items = w.size();
        w.put32(block + 24, items - block);
        for (size_t i = 0; i < d.textureItems.size(); ++i)
            w.u32(0);
        for (size_t i = 0; i < d.textureItems.size(); ++i) {
            w.align(4);
            const TextureItem& t = d.textureItems[i];
            const uint32_t at = w.size();
            // Item offsets count from the start of the item table, in the way the offsets of the
            // defaults count from theirs.
            w.put32(items + 4 * uint32_t(i), at - items);
            w.u32(t.flags);
            w.u32(uint32_t(t.firstKind));
            w.u32(uint32_t(t.secondKind));
            w.u32(0);
            w.u32(0);
            w.u32(uint32_t(t.bindFlags));
            w.u32(uint32_t(t.slot));
            // Offset of the name from the start of the item, behind its eight words.
            w.u32(32);
            w.str(t.name);
        }
    }
    if (!d.brdfAtlas.empty()) {
        w.align(16);
        w.put32(164, w.size());
        w.put32(168, uint32_t(d.brdfAtlas.size()));
        w.append(d.brdfAtlas.data(), d.brdfAtlas.size());
    }
    // Works on a copy, since the description is const. Words whose register-slot table is empty
    // keep the value given in the description.
    int32_t reservedWords[5];
    std::copy(std::begin(d.reserved232), std::end(d.reserved232), reservedWords);
    for (int t = 0; t < 3; ++t) {
        if (d.registerSlots[t].empty())
            continue;
        w.align(4);
        // Tables go to words 0, 4 and 2 for vertex, compute and domain, so the compute table's
        // offset lands in the header at 232 + 16 = 248. Words 1 and 3 are left as given.
        reservedWords[t == 0 ? 0 : (t == 1 ? 4 : 2)] = int32_t(w.size());
        w.u16(uint16_t(d.registerSlots[t].size()));
        w.u16(0);
        for (const auto& [code, slot] : d.registerSlots[t]) {
            w.u16(uint16_t(code));
            w.u16(0);
            w.u16(uint16_t(slot));
            w.u16(0);
            w.u32(0);
        }
    }
    // Program tables, then the program section at the end.
    uint32_t sectionOffset = 0;
    // Zero marks a stage whose table was not written. It cannot be mistaken for a real position
    // because the header occupies the start of the file.
    std::vector<uint32_t> tableAt(6, 0);
    for (int s = 0; s < 6; ++s) {
        if (d.programs[s].empty() || kTableAt[s] + 4 > c)
            continue;
        w.align(4);
        tableAt[size_t(s)] = w.size();
        w.put32(kTableAt[s], w.size());
        for (size_t n = 0; n < d.programs[s].size(); ++n) {
            // Reserves an offset and a size per program, to be filled in once the section is laid
            // out. All tables must be finished before the section begins, because the section ends
            // the file.
            w.u32(0);
            w.u32(0);
        }
    }
    w.align(16);
    // The section starts past the newest header's size even for the shortest files.
    while (w.size() <= 256)
        w.u32(0);
    // Padding stops at the first word past 256, so a file that reached 240 gets five zero words
    // and its section starts at 260.
    const uint32_t section = w.size();
    for (int s = 0; s < 6; ++s) {
        if (tableAt[size_t(s)] == 0)
            continue;
        for (size_t n = 0; n < d.programs[s].size(); ++n) {
            w.align(4);
            // Program offsets count from the start of the section, so the first program written
            // has offset 0. The size is the program's own length without the padding in front of
            // the next one.
            w.put32(tableAt[size_t(s)] + 8 * uint32_t(n), w.size() - section);
            w.put32(tableAt[size_t(s)] + 8 * uint32_t(n) + 4, uint32_t(d.programs[s][n].size()));
            w.append(d.programs[s][n].data(), d.programs[s][n].size());
        }
    }
    sectionOffset = section;
    w.put32(176, sectionOffset);
    // The section and file sizes can only be taken here, after the last program has been appended.
    // Nothing may be appended after them, or describeShaderFile would see sizes that no longer
    // match.
    w.put32(180, w.size() - sectionOffset);
    w.put32(8, w.size());
    // The "3000" header alone reaches past 232; in a shorter one these words would overwrite table
    // data.
    if (c == 256) {
        for (uint32_t k = 0; k < 5; ++k)
            w.put32(232 + 4 * k, uint32_t(reservedWords[k]));
    }
    return w.bytes;
}

namespace {

// Bytes of a header tag as text, with anything unprintable (a line break, a zero) shown as '?'.
std::string printable(std::string tag) {
    // Bytes from 0x80 up are replaced whether char is signed or not: they compare as negative in
    // the first test or as greater than 0x7E in the second.
    for (char& c : tag)
        if (c < 0x20 || c > 0x7E)
            c = '?';
    return tag;
}

} // namespace

bool describeShaderFile(const std::vector<uint8_t>& bytes, std::string* text) {
    std::ostringstream out;
    // 184 bytes is the shortest header of the known versions, so past this point the words up to
    // 180 can be read before the version has been identified.
    if (bytes.size() < 184) {
        const bool shaderMagic = bytes.size() >= 4 && (std::memcmp(bytes.data(), "_S2G", 4) == 0 ||
                                                       std::memcmp(bytes.data(), "LHSV", 4) == 0);
        *text = (shaderMagic ? "cut short: the file holds " : "not a shader file: ") + std::to_string(bytes.size()) +
                " bytes" + (shaderMagic ? ", inside its header" : "");
        return false;
    }
    // Reads a word at any position, aligned or not, and gives 0 for one that runs past the end.
    auto word = [&](uint32_t at) {
        uint32_t v = 0;
        if (at + 4 <= bytes.size())
            std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    const std::string magic(reinterpret_cast<const char*>(bytes.data()), 4);
    const std::string version(reinterpret_cast<const char*>(bytes.data()) + 4, 4);
    const uint32_t c = headerSizeOf(version);
    if ((magic != "_S2G" && magic != "LHSV") || c == 0) {
        *text = "not a shader file: magic " + printable(magic) + " version " + printable(version);
        return false;
    }
    // The game reads the header, the tables up to the program section and the section itself,
    // which ends the file the header's size gives: a file cut anywhere is short of one of them.
    const uint64_t fileBytes = word(8);
    // Added in 64 bits: an offset of 0xFFFFFFF0 with a size of 0x20 would wrap to 0x10 in 32 bits
    // and pass the test below.
    const uint64_t sectionEnd = uint64_t(word(176)) + word(180);
    if (c > bytes.size()) {
        *text = "cut short: the file holds " + std::to_string(bytes.size()) + " bytes, inside its " +
                std::to_string(c) + "-byte header";
        return false;
    }
    // Only a file shorter than its recorded size is refused; extra bytes at the end are accepted.
    if (fileBytes > bytes.size()) {
        *text = "cut short: the header gives " + std::to_string(fileBytes) + " bytes, the file holds " +
                std::to_string(bytes.size());
        return false;
    }
    if (sectionEnd > bytes.size()) {
        *text = "cut short: the program section (" + std::to_string(word(180)) + " bytes at " +
                std::to_string(word(176)) + ") runs past the end of the file's " + std::to_string(bytes.size()) +
                " bytes";
        return false;
    }
    // An offset of 0 means there is no atlas, so its size word is not tested in that case. The
    // atlas is only located here; describeBrdfAtlas reads the contents of one passed on its own.
    if (word(164) != 0 && uint64_t(word(164)) + word(168) > bytes.size()) {
        *text = "cut short: the BRDF atlas (" + std::to_string(word(168)) + " bytes at " + std::to_string(word(164)) +
                ") runs past the end of the file's " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    // The target code is the 16-bit value at 14, which is the upper half of the little-endian word
    // at 12.
    out << "magic " << magic << " version " << version << " header " << c << " bytes, file " << word(8)
        << " bytes, target " << (word(12) >> 16) << "\n";
    // The 64-bit mask is joined from its low word at 64 and its high word at 68. Hex output stays
    // on in the stream until std::dec, and the counts that follow must print in decimal.
    out << "passes " << word(60) << ", usage mask 0x" << std::hex << (uint64_t(word(68)) << 32 | word(64))
        << std::dec << "\n";
    static const char* const kTables[6] = {"light configurations", "feature masks",   "skinning",
                                           "vertex formats",       "texture layouts", "three-byte codes"};
    for (int t = 0; t < 6; ++t)
        out << "state table " << t << " (" << kTables[t] << "): " << word(72 + 4 * t) << " at "
            << word(120 + 4 * t) << "\n";
    out << "parameter sets: " << word(96) << " of " << word(100) << " bytes at " << word(144) << "\n";
    out << "techniques at " << word(148) << ", accessories " << word(112) << " at " << word(160)
        << ", defaults at " << word(172) << "\n";
    if (word(164) != 0 && word(168) != 0)
        out << "BRDF atlas: " << word(168) << " bytes at " << word(164) << "\n";
    static const char* const kStages[6] = {"vertex", "pixel", "hull", "domain", "geometry", "compute"};
    for (int s = 0; s < 6; ++s) {
        // Leaves out stages whose words lie beyond this version's header, where table data would
        // be read as counts: "7110" lists vertex and pixel only, "1000" all but compute.
        if (kCountAt[s] + 4 > c)
            continue;
        out << kStages[s] << " programs: " << word(kCountAt[s]) << " at " << word(kTableAt[s])
            << ", profile 0x" << std::hex << word(kProfileAt[s]) << std::dec << "\n";
    }
    out << "program section: " << word(176) << " + " << word(180) << " bytes\n";
    *text = out.str();
    return true;
}

namespace {

// Writes into space that already exists, so `out` must have its full size before this is called.
void putAtlasWord(std::vector<uint8_t>& out, uint32_t offset, uint32_t value) {
    std::memcpy(out.data() + offset, &value, 4);
}
void putAtlasFloats(std::vector<uint8_t>& out, uint32_t offset, const float* values, uint32_t count) {
    std::memcpy(out.data() + offset, values, 4 * count);
}

} // namespace

std::vector<uint8_t> writeBrdfAtlas(const BrdfAtlasDesc& desc) {
    const uint32_t count = uint32_t(desc.records.size());
    // The layout is fixed before anything is written: a 32-byte header, 96 bytes per record, the
    // names, then the texture. Two records named "a" and "bc" put the names at 224, and their 5
    // bytes put the texture at 229, with no alignment.
    const uint32_t nameOffset = 32 + 96 * count;
    std::string names;
    for (const std::string& name : desc.names)
        names += name + '\0';
    const uint32_t textureOffset = nameOffset + uint32_t(names.size());
    std::vector<uint8_t> out(textureOffset, 0);
    std::memcpy(out.data(), desc.magic.data(), std::min<size_t>(4, desc.magic.size()));
    std::memcpy(out.data() + 4, desc.version.data(), std::min<size_t>(4, desc.version.size()));
    putAtlasWord(out, 12, count);
    putAtlasWord(out, 16, nameOffset);
    putAtlasWord(out, 20, uint32_t(names.size()));
    putAtlasWord(out, 24, textureOffset);
    for (uint32_t i = 0; i < count; ++i) {
        const BrdfRecord& r = desc.records[i];
        const uint32_t at = 32 + 96 * i;
        // The four groups cover bytes 4 to 47 and 80 to 95 of the record; the first float and
        // bytes 48 to 79 stay zero. The describing function relies on the same positions, as
        // floats 1, 4, 8 and 20.
        putAtlasFloats(out, at + 4, r.scale, 3);
        putAtlasFloats(out, at + 16, r.offset, 4);
        putAtlasFloats(out, at + 32, r.size, 4);
        putAtlasFloats(out, at + 80, r.ambient, 4);
    }
    std::memcpy(out.data() + nameOffset, names.data(), names.size());
    out.insert(out.end(), desc.texture.begin(), desc.texture.end());
    return out;
}

bool describeBrdfAtlas(const std::vector<uint8_t>& bytes, std::string* text) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "BCLS", 4) != 0) {
        *text = "no BRDF atlas (magic BCLS)";
        return false;
    }
    if (bytes.size() < 32) {
        *text = "cut short: the atlas holds " + std::to_string(bytes.size()) + " bytes, inside its 32-byte header";
        return false;
    }
    uint32_t words[8];
    std::memcpy(words, bytes.data(), 32);
    // Records, names and the texture file behind them: a cut atlas is short of one of them.
    const uint64_t recordEnd = 32 + 96 * uint64_t(words[3]);
    if (recordEnd > bytes.size()) {
        *text = "cut short: " + std::to_string(words[3]) + " records need " + std::to_string(recordEnd) +
                " bytes, the atlas holds " + std::to_string(bytes.size());
        return false;
    }
    if (uint64_t(words[4]) + words[5] > bytes.size()) {
        *text = "cut short: the names (" + std::to_string(words[5]) + " bytes at " + std::to_string(words[4]) +
                ") run past the end of the atlas's " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    // Must come before the subtraction in the call below, which would wrap for an offset past the
    // end. An offset equal to the size passes and hands over zero bytes.
    if (words[6] > bytes.size()) {
        *text = "cut short: the texture at " + std::to_string(words[6]) + " lies past the end of the atlas's " +
                std::to_string(bytes.size()) + " bytes";
        return false;
    }
    std::string textureText, textureProblem;
    if (!texfile::describeTextureFile(bytes.data() + words[6], bytes.size() - words[6], &textureText,
                                      &textureProblem)) {
        *text = "the texture at " + std::to_string(words[6]) + ": " + textureProblem;
        return false;
    }
    std::ostringstream out;
    out << "BRDF atlas version " << std::string(reinterpret_cast<const char*>(bytes.data()) + 4, 4) << ": "
        << words[3] << " records, names at " << words[4] << " (" << words[5] << " bytes), texture at " << words[6]
        << " (" << (words[6] <= bytes.size() ? bytes.size() - words[6] : 0) << " bytes)\n";
    const uint64_t records = std::min<uint64_t>(words[3], (bytes.size() - 32) / 96);
    const uint64_t nameEnd = std::min<uint64_t>(uint64_t(words[4]) + words[5], bytes.size());
    uint64_t name = words[4];
    for (uint64_t i = 0; i < records; ++i) {
        // A record is 24 floats. They are copied out because the vector's bytes are not addressed
        // as floats directly.
        float v[24];
        std::memcpy(v, bytes.data() + 32 + 96 * i, 96);
        out << "  record " << i << ": scale " << v[1] << " " << v[2] << " " << v[3] << ", offset " << v[4] << " "
            << v[5] << ", size " << v[8] << " " << v[9] << ", ambient " << v[20] << " " << v[21] << " " << v[22];
        // Names carry no index and are matched to records by order alone, so `name` moves through
        // the block across iterations. When the block runs out early, the remaining records print
        // without a name.
        if (name < nameEnd) {
            std::string s;
            // Stops at the end of the block as well as at a zero, so a last name without a
            // terminator does not run on into the texture.
            while (name < nameEnd && bytes[name] != 0)
                s += char(bytes[name++]);
            ++name;
            out << ", name \"" << s << "\"";
        }
        out << "\n";
    }
    *text = out.str();
    return true;
}

} // namespace shaderfile
