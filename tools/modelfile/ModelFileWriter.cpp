// Model file writer and frame listing.
#include "ModelFileWriter.h"

#include <cstring>

#include "vxgl/model/ModelFile.h"

namespace modelfile {

namespace {

// Builds little-endian model files in memory and walks the chunks of finished ones. The add
// functions append a chunk to a ModelFile and raise the matching totals in its counts; the record
// functions return bytes for a block and raise totals too. writeModelFile comes last, because it
// writes those totals into a chunk ahead of the others. Sizes stored in the chunk, section and
// block frames include the frame itself, which is what lets chunkBoundaries and describeModelFile
// step from chunk to chunk.
uint32_t readWord(const std::vector<uint8_t>& bytes, size_t at) {
    // The bytes are widened before shifting so that the top one cannot land in a sign bit. There
    // is no bounds check: callers make sure that at + 4 lies within the data.
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// Takes the lowest byte as the first character, the order in which the tag's bytes lie in the
// file. Bytes outside printable ASCII become '?', so a damaged tag cannot upset the listing.
std::string tagText(uint32_t tag) {
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = char((tag >> (8 * i)) & 0xFF);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

} // namespace

Bytes& Bytes::u8(uint8_t value) {
    m_data.push_back(value);
    return *this;
}

// The low byte goes first, so 0x1234 is stored as 34 12. The wider writers are built on this one
// and keep the same order on any host.
Bytes& Bytes::u16(uint16_t value) { return u8(uint8_t(value)).u8(uint8_t(value >> 8)); }

Bytes& Bytes::u32(uint32_t value) { return u16(uint16_t(value)).u16(uint16_t(value >> 16)); }

Bytes& Bytes::f32(float value) {
    uint32_t bits;
    // Copies the bit pattern without a pointer cast, which the aliasing rules would forbid; 1.0f
    // is 0x3F800000 and is stored as 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    return u32(bits);
}

// Writes exactly width bytes: a short text is filled with zeros, a long one is cut, and one that
// fills the width has no terminator. With an empty text it serves as the zero padding throughout
// this code.
Bytes& Bytes::text(const std::string& value, size_t width) {
    for (size_t i = 0; i < width; ++i)
        u8(i < value.size() ? uint8_t(value[i]) : 0);
    return *this;
}

Bytes& Bytes::raw(const std::vector<uint8_t>& value) {
    m_data.insert(m_data.end(), value.begin(), value.end());
    return *this;
}

// Counts are read at this moment, so anything added to the file afterwards needs another call.
std::vector<uint8_t> writeModelFile(const ModelFile& file) {
    Bytes chunks;
    // The counts version decides how many words are written, and file.counts must hold at least
    // that many.
    const uint32_t recordBytes = vxgl::modelCountsRecordBytes(file.countsVersion);
    chunks.u32(word("FM1G")).u32(file.countsVersion).u32(12 + recordBytes);
    for (uint32_t i = 0; i < recordBytes / 4; ++i)
        chunks.u32(file.counts[i]);
    for (const Chunk& chunk : file.chunks)
        chunks.u32(chunk.tag).u32(chunk.version).u32(uint32_t(12 + chunk.body.size())).raw(chunk.body);
    // Six words make up the fixed header: tag, version, whole size, header size, a zero and the
    // chunk count. With no padding and 100 bytes of chunks, the whole size is 124. Padding moves
    // the first chunk back and is included in the header size.
    const uint32_t headerSize = 24 + file.headerPadding;
    // A negative override means the real number, where the 1 is the counts chunk. Zero or more is
    // written as given, so the header can be made to disagree with the chunks that follow.
    const uint32_t chunkCount =
        file.chunkCountOverride >= 0 ? uint32_t(file.chunkCountOverride) : uint32_t(1 + file.chunks.size());
    Bytes out;
    out.u32(word("_M1G")).u32(file.version).u32(uint32_t(headerSize + chunks.size())).u32(headerSize).u32(0);
    out.u32(chunkCount).text("", file.headerPadding).raw(chunks.data());
    return out.data();
}

// Appends one geometry chunk: bounds, then numbered sections in rising order. An empty list
// produces no section at all, rather than one with a zero count. Totals are added to those of
// earlier geometries in the same file, so a second call for the same geometry counts it twice.
void addGeometry(ModelFile& file, const Geometry& geometry) {
    // Offsets are bytes into the counts record, so count(16, n) raises counts[4].
    const auto count = [&file](uint32_t offset, size_t add) { file.counts[offset / 4] += uint32_t(add); };
    Bytes body;
    body.u32(0).u32(0);
    for (float value : geometry.boundsMin)
        body.f32(value);
    for (float value : geometry.boundsMax)
        body.f32(value);
    Bytes sections;
    uint32_t sectionCount = 0;
    // The size covers the section's own two words: 20 bytes of content are stored as 28. Sections
    // collect in a buffer of their own because their number has to stand before them in the body.
    const auto section = [&sections, &sectionCount](uint32_t type, const Bytes& content) {
        sections.u32(type).u32(uint32_t(8 + content.size())).raw(content.data());
        ++sectionCount;
    };
    if (!geometry.section1.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.section1.size())).u32(0);
        for (const auto& record : geometry.section1)
            content.raw(std::vector<uint8_t>(record.begin(), record.end()));
        section(1, content);
        count(16, geometry.section1.size());
    }
    if (!geometry.materials.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.materials.size()));
        for (const Material& material : geometry.materials) {
            content.u32(0).u32(uint32_t(material.textures.size())).u32(material.first).u32(material.second);
            for (const auto& texture : material.textures)
                content.raw(std::vector<uint8_t>(texture.begin(), texture.end()));
        }
        section(2, content);
        count(20, geometry.materials.size());
    }
    if (!geometry.parameterSets.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.parameterSets.size()));
        for (const auto& set : geometry.parameterSets) {
            content.u32(uint32_t(set.size()));
            for (const Parameter& parameter : set) {
                // A name is stored with its terminating zero, but an empty one takes no bytes at
                // all. The name "abc" with a 4-byte value gives 4 name bytes and a record of 16 +
                // 4 + 4 = 24.
                const size_t nameBytes = parameter.name.empty() ? 0 : parameter.name.size() + 1;
                content.u32(uint32_t(16 + nameBytes + parameter.value.size())).u32(uint32_t(nameBytes));
                content.u32(parameter.flags).u16(parameter.type).u16(parameter.count);
                content.text(parameter.name, nameBytes).raw(parameter.value);
                // These three totals run over the parameters of all sets; the number of sets is
                // counted once, after the loop.
                count(28, 1);
                count(32, nameBytes);
                count(36, parameter.value.size());
            }
        }
        section(3, content);
        count(24, geometry.parameterSets.size());
    }
    if (!geometry.vertexBuffers.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.vertexBuffers.size()));
        // Up to this version a buffer's head has three words; later versions add a flags word.
        // Index buffers below follow the same limit, with two words or three.
        const bool old = geometry.version <= word("0400");
        for (const VertexBuffer& buffer : geometry.vertexBuffers) {
            // The vertex count is derived from the data: 36 bytes at stride 12 give 3. A stride of
            // zero gives no vertices instead of a division by zero.
            const uint32_t vertices = buffer.stride != 0 ? uint32_t(buffer.bytes.size() / buffer.stride) : 0;
            content.u32(0).u32(buffer.stride).u32(vertices);
            if (!old)
                content.u32(buffer.flags);
            content.raw(buffer.bytes);
        }
        section(4, content);
        count(40, geometry.vertexBuffers.size());
    }
    if (!geometry.layouts.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.layouts.size()));
        for (const VertexLayout& layout : geometry.layouts) {
            content.u32(uint32_t(layout.buffers.size()));
            for (uint32_t buffer : layout.buffers)
                content.u32(buffer);
            content.u32(uint32_t(layout.elements.size()));
            // Eight bytes per element: two 16-bit values followed by four single bytes.
            for (const VertexElement& e : layout.elements)
                content.u16(e.stream).u16(e.offset).u8(e.type).u8(e.method).u8(e.usage).u8(e.usageIndex);
            // Buffer references are totalled over all layouts, separately from the number of
            // layouts.
            count(48, layout.buffers.size());
        }
        section(5, content);
        count(44, geometry.layouts.size());
    }
    if (!geometry.palettes.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.palettes.size()));
        for (const auto& palette : geometry.palettes) {
            content.u32(uint32_t(palette.size()));
            for (const PaletteEntry& entry : palette)
                content.u32(entry.index).u32(entry.first).u32(entry.second);
            count(56, palette.size());
        }
        section(6, content);
        count(52, geometry.palettes.size());
    }
    if (!geometry.indexBuffers.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.indexBuffers.size()));
        const bool old = geometry.version <= word("0400");
        for (const IndexBuffer& buffer : geometry.indexBuffers) {
            content.u32(uint32_t(buffer.indices.size())).u32(buffer.bits);
            if (!old)
                content.u32(buffer.flags);
            for (uint32_t index : buffer.indices) {
                if (buffer.bits == 8)
                    content.u8(uint8_t(index));
                else if (buffer.bits == 16)
                    content.u16(uint16_t(index));
                else
                    content.u32(index);
            }
            // Pads the indices to a multiple of 4 so that the next buffer starts on a word. Three
            // 16-bit indices take 6 bytes and get 2 more; three 32-bit ones take 12 and get none,
            // the outer % 4 turning a padding of 4 into 0.
            const size_t bytes = buffer.indices.size() * (buffer.bits / 8);
            content.text("", (4 - bytes % 4) % 4);
        }
        section(7, content);
        count(60, geometry.indexBuffers.size());
    }
    if (!geometry.submeshes.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.submeshes.size()));
        for (const Submesh& submesh : geometry.submeshes) {
            // Eight words are copied as given; the ninth, the number of ranges, comes from the
            // list.
            for (int i = 0; i < 8; ++i)
                content.u32(submesh.words[i]);
            content.u32(uint32_t(submesh.ranges.size()));
            for (const auto& range : submesh.ranges)
                for (uint32_t value : range)
                    content.u32(value);
            count(68, submesh.ranges.size());
        }
        section(8, content);
        count(64, geometry.submeshes.size());
    }
    if (!geometry.meshGroups.empty()) {
        Bytes content;
        content.u32(uint32_t(geometry.meshGroups.size()));
        // Mesh groups change form at a later version than the buffers do: up to this one the
        // group's ranges are left out.
        const bool old = geometry.version <= word("1400");
        for (const MeshGroup& group : geometry.meshGroups) {
            content.u32(uint32_t(group.skeleton)).u32(group.kind).u32(0);
            // Both lengths stand ahead of the entries, which then follow without a break, list 0
            // before list 1. A reader can split them only by these two numbers.
            content.u32(uint32_t(group.lists[0].size())).u32(uint32_t(group.lists[1].size()));
            if (!old)
                for (uint32_t value : group.ranges)
                    content.u32(value);
            for (const auto& list : group.lists)
                for (const MeshEntry& entry : list) {
                    // The name always fills 16 bytes, so a longer one is cut. An entry takes 28
                    // bytes plus 4 for each submesh index.
                    content.text(entry.name, 16).u16(entry.kind).u8(entry.value8).u8(entry.entryIndex);
                    content.u16(entry.value16).u16(0).u32(uint32_t(entry.submeshes.size()));
                    for (uint32_t submesh : entry.submeshes)
                        content.u32(submesh);
                    count(76, 1);
                    count(80, entry.submeshes.size());
                }
        }
        section(9, content);
        count(72, geometry.meshGroups.size());
    }
    // Written last, when the number of sections is known.
    body.u32(sectionCount).raw(sections.data());
    file.chunks.push_back(Chunk{word("GM1G"), geometry.version, body.data()});
}

// Appends one skeleton chunk: a short head, two lists of 16-bit values, padding and then the
// bones.
void addSkeleton(ModelFile& file, const Skeleton& skeleton) {
    Bytes body;
    const size_t listBytes = 2 * (skeleton.first.size() + skeleton.second.size());
    // Rounds the lists up to whole words so that the floats behind them stay aligned: one value in
    // first and none in second take 2 bytes, rounded up to 4.
    const size_t padded = (listBytes + 3) & ~size_t(3);
    // The first word is the distance from the start of the chunk to the bones: 12 bytes of frame,
    // 16 of head, the padded lists and the gap. With 4 bytes of lists and no gap it is 32. The
    // padding written below must match this sum, or the bones would not lie where it points.
    body.u32(uint32_t(12 + 16 + padded + skeleton.gap)).u32(skeleton.flags);
    body.u16(uint16_t(skeleton.bones.size())).u16(uint16_t(skeleton.first.size()));
    body.u16(uint16_t(skeleton.second.size())).u16(0);
    for (uint16_t value : skeleton.first)
        body.u16(value);
    for (uint16_t value : skeleton.second)
        body.u16(value);
    body.text("", padded - listBytes + skeleton.gap);
    for (const auto& bone : skeleton.bones)
        for (float value : bone)
            body.f32(value);
    file.chunks.push_back(Chunk{word("SM1G"), word("0200"), body.data()});
    // Bones are counted as skeletons times the largest skeleton.
    file.counts[4 / 4] += 1;
    // Keeps the maximum, not the sum: skeletons of 10 and 4 bones leave a skeleton count of 2 and
    // a bone count of 10.
    if (file.counts[8 / 4] < skeleton.bones.size())
        file.counts[8 / 4] = uint32_t(skeleton.bones.size());
    // The two lists, unlike the bones, are summed over the skeletons.
    file.counts[0] += uint32_t(skeleton.first.size());
    file.counts[124 / 4] += uint32_t(skeleton.second.size());
}

// Adds a one-bone skeleton to the file at once but only returns the geometry that goes with it.
// The caller can change that geometry first and must then pass it to addGeometry, or the file has
// no geometry chunk from here.
Geometry addTriangleSkeleton(ModelFile& file) {
    Skeleton skeleton;
    skeleton.first = {0};
    skeleton.bones.push_back({1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1});
    addSkeleton(file, skeleton);
    Geometry g;
    std::array<uint8_t, 64> format{};
    format[28] = 5;
    g.section1 = {format};
    Material plain;
    plain.textures.push_back({});
    g.materials = {plain};
    // 36 bytes at stride 12 make the three vertices that the indices 0, 1 and 2 below refer to.
    g.vertexBuffers = {{12, 0, std::vector<uint8_t>(36, 1)}};
    VertexLayout layout;
    layout.buffers = {0};
    layout.elements = {{0, 0, 2, 0, 0, 0}};
    g.layouts = {layout};
    g.palettes = {{{0, 0, 0}}};
    g.indexBuffers = {{16, 0, {0, 1, 2}}};
    g.submeshes.resize(1);
    g.submeshes[0].words[0] = 1;
    g.submeshes[0].words[4] = 2;
    g.submeshes[0].ranges = {{4, 0, 0, 0, 3}};
    return g;
}

// Writes the number of matrices and then 16 floats for each, in the order of the array, with no
// transposing.
void addMatrices(ModelFile& file, const std::vector<std::array<float, 16>>& matrices) {
    Bytes body;
    body.u32(uint32_t(matrices.size()));
    for (const auto& matrix : matrices)
        for (float value : matrix)
            body.f32(value);
    file.chunks.push_back(Chunk{word("MM1G"), word("0100"), body.data()});
    file.counts[12 / 4] += uint32_t(matrices.size());
}

// Puts the groups of one call into one chunk. A group without primitives is still written, with a
// zero count, so later groups keep their places.
void addCollision(ModelFile& file, const std::vector<CollisionGroup>& groups) {
    Bytes body;
    body.u32(1).u32(0).u32(0).u32(uint32_t(groups.size()));
    for (const CollisionGroup& group : groups) {
        body.u32(group.value).u32(uint32_t(group.primitives.size()));
        for (const auto& primitive : group.primitives)
            for (uint32_t value : primitive)
                body.u32(value);
        file.counts[88 / 4] += uint32_t(group.primitives.size());
    }
    file.chunks.push_back(Chunk{word("LLOC"), word("0100"), body.data()});
    file.counts[84 / 4] += uint32_t(groups.size());
}

// Wraps the records in a single block. The total is raised here because addBlockChunk leaves the
// counts alone.
void addExtra(ModelFile& file, const std::vector<std::array<uint8_t, 48>>& records) {
    Block block;
    for (const auto& record : records)
        block.records.emplace_back(record.begin(), record.end());
    addBlockChunk(file, word("RTXE"), word("0100"), {block});
    file.counts[128 / 4] += uint32_t(records.size());
}

// Frames records that are already in bytes, such as those of the record functions below. Those
// functions have raised the totals themselves, so counting here would count them twice.
void addBlockChunk(ModelFile& file, uint32_t tag, uint32_t version, const std::vector<Block>& blocks) {
    Bytes body;
    body.u32(uint32_t(blocks.size()));
    for (const Block& block : blocks) {
        // The block size covers its three words, the records and the extra zeros: two 48-byte
        // records and 4 extra bytes give 12 + 96 + 4 = 112. Records may differ in length, and no
        // length is stored for one alone.
        size_t bytes = 12 + block.extraBytes;
        for (const auto& record : block.records)
            bytes += record.size();
        body.u32(block.type).u32(uint32_t(bytes)).u32(uint32_t(block.records.size()));
        for (const auto& record : block.records)
            body.raw(record);
        body.text("", block.extraBytes);
    }
    file.chunks.push_back(Chunk{tag, version, body.data()});
}

namespace {

// Per point its rest position and its neighbours (a short list completed with points of no
// neighbours), then per pinned point its skinning: the arrays both sheet records share.
void appendSheetArrays(Bytes& bytes, const std::vector<std::array<float, 4>>& points,
                       const std::vector<ClothNeighbor>& neighbors, const std::vector<ClothPin>& pins) {
    for (const auto& point : points)
        for (float value : point)
            bytes.f32(value);
    for (size_t i = 0; i < points.size(); ++i) {
        // The loop runs over the points, so the neighbours always match them in number; entries
        // beyond the last point are not written.
        const ClothNeighbor n = i < neighbors.size() ? neighbors[i] : ClothNeighbor{};
        bytes.u32(uint32_t(n.left)).u32(uint32_t(n.right)).u32(uint32_t(n.up)).u32(uint32_t(n.down));
        bytes.f32(n.restRight).f32(n.restDown);
    }
    for (const ClothPin& pin : pins) {
        for (float value : pin.normal)
            bytes.f32(value);
        for (float value : pin.weights)
            bytes.f32(value);
        bytes.u32(pin.boneCount);
        // Four bone numbers share one word, the first in the lowest byte: 1, 2, 3 and 4 become
        // 0x04030201.
        bytes.u32(uint32_t(pin.bones[0]) | uint32_t(pin.bones[1]) << 8 | uint32_t(pin.bones[2]) << 16 |
                  uint32_t(pin.bones[3]) << 24);
        bytes.u32(0).u32(0);
    }
}

} // namespace

// Returns the record's bytes and counts the record in the file, so call it once for each record
// that goes into a block.
std::vector<uint8_t> clothRecordBytes(ModelFile& file, const ClothRecord& record) {
    // Works on a copy, in which the list sizes replace whatever the head held at those places. The
    // length is kept as given, so the head must have at least 24 bytes: the last size goes to
    // bytes 20 to 23.
    std::vector<uint8_t> head = record.head;
    const auto put = [&head](size_t at, size_t value) {
        for (int i = 0; i < 4; ++i)
            head[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    put(4, record.points.size());
    put(8, record.pins.size());
    put(12, record.columnStarts.size());
    put(16, record.rowStarts.size());
    put(20, record.colliderGroups.size());
    Bytes bytes;
    bytes.raw(head);
    appendSheetArrays(bytes, record.points, record.neighbors, record.pins);
    // Column and row starts share one total in the file, though the record's head keeps their
    // numbers apart.
    const size_t starts = record.columnStarts.size() + record.rowStarts.size();
    for (uint32_t index : record.columnStarts)
        bytes.u32(index);
    for (uint32_t index : record.rowStarts)
        bytes.u32(index);
    for (uint32_t index : record.colliderGroups)
        bytes.u32(index);
    file.counts[104 / 4] += 1;
    file.counts[108 / 4] += uint32_t(starts);
    file.counts[112 / 4] += uint32_t(record.points.size());
    file.counts[116 / 4] += uint32_t(record.pins.size());
    file.counts[120 / 4] += uint32_t(record.colliderGroups.size());
    return bytes.data();
}

std::vector<uint8_t> verletClothRecordBytes(ModelFile& file, const VerletClothRecord& record) {
    std::vector<uint8_t> head = record.head;
    // Fixes the head at 116 bytes, filling with zeros or cutting, so that the points always begin
    // there and the writes below stay inside it.
    head.resize(116);
    const auto put = [&head](size_t at, size_t value) {
        for (int i = 0; i < 4; ++i)
            head[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    // This record has no column or row starts, so the collider groups take the place at 12.
    put(4, record.points.size());
    put(8, record.pins.size());
    put(12, record.colliderGroups.size());
    Bytes bytes;
    bytes.raw(head);
    appendSheetArrays(bytes, record.points, record.neighbors, record.pins);
    for (uint32_t index : record.colliderGroups)
        bytes.u32(index);
    file.counts[132 / 4] += 1;
    file.counts[136 / 4] += uint32_t(record.colliderGroups.size());
    file.counts[140 / 4] += uint32_t(record.points.size());
    file.counts[144 / 4] += uint32_t(record.pins.size());
    return bytes.data();
}

std::vector<uint8_t> ponytailRecordBytes(ModelFile& file, const PonytailRecord& record) {
    std::vector<uint8_t> head = record.head;
    // The head is always 80 bytes, whatever length was given.
    head.resize(80);
    const auto put = [&head](size_t at, size_t value) {
        for (int i = 0; i < 4; ++i)
            head[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    // The words at 0 and 4 keep what the head holds; only the two list sizes are replaced.
    put(8, record.joints.size());
    put(12, record.colliderGroups.size());
    Bytes bytes;
    bytes.raw(head);
    for (const PonytailJoint& joint : record.joints) {
        // A joint takes 32 bytes: the bone and three zero words, then three measures and a zero.
        bytes.u32(uint32_t(joint.bone)).u32(0).u32(0).u32(0);
        bytes.f32(joint.length).f32(joint.halfWidthY).f32(joint.halfWidthZ).f32(0.0f);
    }
    for (uint32_t index : record.colliderGroups)
        bytes.u32(index);
    file.counts[92 / 4] += 1;
    file.counts[96 / 4] += uint32_t(record.colliderGroups.size());
    file.counts[100 / 4] += uint32_t(record.joints.size());
    return bytes.data();
}

std::vector<uint8_t> skinnedClothRecordBytes(ModelFile& file, const SkinnedClothRecord& record) {
    std::vector<uint8_t> head = record.head;
    head.resize(192);
    // The size of the float data has to be known before the head is written, so it is summed
    // ahead: chunks of 3 and 2 values give 20 bytes.
    size_t dataBytes = 0;
    for (const SkinnedClothChunk& chunk : record.chunks)
        dataBytes += 4 * chunk.values.size();
    const auto put = [&head](size_t at, size_t value) {
        for (int i = 0; i < 4; ++i)
            head[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    const size_t n = record.points.size();
    // The word at 8 is not derived from a list and keeps the head's value.
    put(4, n);
    put(12, record.colliderGroups.size());
    put(16, record.skins.size());
    put(20, record.chunks.size());
    put(24, dataBytes);
    put(28, record.ranges.size());
    Bytes bytes;
    bytes.raw(head);
    for (const auto& point : record.points)
        for (float value : point)
            bytes.f32(value);
    for (size_t i = 0; i < n; ++i) {
        // Particles and bones are written once per point: short lists are completed with a default
        // particle or bone 0, and surplus entries are left out. Otherwise the arrays behind them
        // would shift.
        const SkinnedClothParticle p = i < record.particles.size() ? record.particles[i] : SkinnedClothParticle{};
        bytes.u32(uint32_t(p.acrossNext)).u32(uint32_t(p.acrossPrev)).u32(uint32_t(p.parent)).u32(uint32_t(p.child));
        bytes.f32(p.acrossLength).f32(p.childLength).u32(p.flags).u32(0);
    }
    for (size_t i = 0; i < n; ++i)
        bytes.u32(uint32_t(i < record.bones.size() ? record.bones[i] : 0));
    for (uint32_t index : record.colliderGroups)
        bytes.u32(index);
    for (const SkinnedClothSkin& skin : record.skins) {
        bytes.u32(skin.particle).u32(skin.sourceCount);
        for (int32_t source : skin.sources)
            bytes.u32(uint32_t(source));
        for (float weight : skin.weights)
            bytes.f32(weight);
        bytes.u32(0).u32(0);
    }
    // Offsets count from the start of the float data, not of the record: chunks of 3 and 2 values
    // get 0 and 12. The values follow in a second pass, because the descriptions of all chunks
    // stand before the data.
    uint32_t offset = 0;
    for (const SkinnedClothChunk& chunk : record.chunks) {
        bytes.u32(chunk.tag).u32(offset).u32(0).u32(0);
        offset += uint32_t(4 * chunk.values.size());
    }
    for (const SkinnedClothChunk& chunk : record.chunks)
        for (float value : chunk.values)
            bytes.f32(value);
    for (const auto& range : record.ranges)
        bytes.u32(range[0]).u32(range[1]);
    file.counts[148 / 4] += 1;
    file.counts[152 / 4] += uint32_t(record.colliderGroups.size());
    file.counts[156 / 4] += uint32_t(n);
    file.counts[160 / 4] += uint32_t(record.skins.size());
    file.counts[164 / 4] += uint32_t(record.chunks.size());
    file.counts[168 / 4] += uint32_t(dataBytes);
    file.counts[172 / 4] += uint32_t(record.ranges.size());
    return bytes.data();
}

// Gives the start of each chunk found and then the end of the data: a 24-byte header with chunks
// of 100 and 50 bytes gives 24, 124 and 174. It follows the stored sizes and ignores the header's
// chunk count. Data shorter than a header gives an empty list.
std::vector<size_t> chunkBoundaries(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> places;
    if (bytes.size() < 24)
        return places;
    size_t at = readWord(bytes, 12);
    while (at + 12 <= bytes.size()) {
        places.push_back(at);
        const uint32_t size = readWord(bytes, at + 8);
        // A size below the frame's own 12 bytes cannot lead to a next chunk, and zero would keep
        // the loop in place forever.
        if (size < 12)
            break;
        at += size;
    }
    places.push_back(bytes.size());
    return places;
}

// Unlike chunkBoundaries, this goes by the header's chunk count and reports a chunk that does not
// fit. On such a failure out still holds the lines up to that point; without a valid header it is
// not touched.
bool describeModelFile(const std::vector<uint8_t>& bytes, std::string& out, std::string& error) {
    if (bytes.size() < 24 || readWord(bytes, 0) != word("_M1G")) {
        error = "not a model file (no \"_M1G\" header)";
        return false;
    }
    const uint32_t headerSize = readWord(bytes, 12);
    const uint32_t chunkCount = readWord(bytes, 20);
    out = "model file version " + tagText(readWord(bytes, 4)) + ", header " + std::to_string(headerSize) +
          " bytes, " + std::to_string(chunkCount) + " chunks\n";
    size_t at = headerSize;
    for (uint32_t i = 0; i < chunkCount; ++i) {
        if (at + 12 > bytes.size() || at < headerSize) {
            error = "chunk " + std::to_string(i) + ": the file ends before its frame";
            return false;
        }
        const uint32_t size = readWord(bytes, at + 8);
        // The line is added before the size is checked, so the listing also shows the chunk that
        // fails.
        out += "chunk " + std::to_string(i) + ": " + tagText(readWord(bytes, at)) + " version " +
               tagText(readWord(bytes, at + 4)) + ", " + std::to_string(size) + " bytes at " + std::to_string(at) +
               "\n";
        // The subtraction cannot wrap, because the test above has made sure that at + 12 lies
        // within the file.
        if (size < 12 || size > bytes.size() - at) {
            error = "chunk " + std::to_string(i) + ": its size does not fit the file";
            return false;
        }
        at += size;
    }
    return true;
}

// Builds a whole file around one mesh with no vertex or index buffers: a skeleton, a palette
// naming its bones, one submesh and one mesh entry. The lists left empty produce no sections, so
// the geometry holds just sections 6, 8 and 9.
std::vector<uint8_t> writeBufferlessModel(uint32_t boneCount, const std::string& meshName,
                                          const std::array<float, 3>& boundsMin,
                                          const std::array<float, 3>& boundsMax) {
    ModelFile file;
    Skeleton skeleton;
    Geometry geometry;
    geometry.palettes.emplace_back();
    for (uint32_t bone = 0; bone < boneCount; ++bone) {
        // List place and bone number are the same here; the list holds 16-bit values, so bone
        // numbers must stay below 65536.
        skeleton.first.push_back(uint16_t(bone));
        geometry.palettes.back().push_back(PaletteEntry{bone, 0, 0});
    }
    // The new bones have zeros for all their values.
    skeleton.bones.resize(boneCount);
    addSkeleton(file, skeleton);
    geometry.submeshes.resize(1);
    MeshEntry entry;
    entry.name = meshName;
    // Index 0 is the single submesh made above.
    entry.submeshes = {0};
    MeshGroup group;
    group.lists[0] = {entry};
    geometry.meshGroups = {group};
    for (int axis = 0; axis < 3; ++axis) {
        geometry.boundsMin[axis] = boundsMin[size_t(axis)];
        geometry.boundsMax[axis] = boundsMax[size_t(axis)];
    }
    addGeometry(file, geometry);
    return writeModelFile(file);
}

} // namespace modelfile
