// Writes terrain files from their description.
#include "TerrainFileWriter.h"
#include "TextureFileWriter.h"

#include <cstring>

namespace terrainfile {

namespace {

// Builds terrain descriptions, turns them into the bytes of a file and reads a file's head back.
// gridTerrain fills a TerrainDesc through buildNode, writeTerrainFile appends it block by block to
// one byte vector, and readTerrainInfo walks the same layout with a running offset, so a change to
// the block order, a record size or a version condition has to be made in both. Versions compare
// as the numbers word makes of them, first character lowest: "0820" gives 0x30323830 and "0620"
// gives 0x30323630. That order follows the second character as long as the other three are equal.
uint32_t word(const std::string& text) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && i < text.size(); ++i)
        value |= uint32_t(uint8_t(text[i])) << (8 * i);
    return value;
}

// Copies the object's memory as it stands, so T has to be trivially copyable, and the file gets
// the host's byte order and any padding inside T. The argument's type sets the width written,
// hence the casts at the calls.
template <class T> void put(std::vector<uint8_t>& out, const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

void putBytes(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Appends the nodes of a square of `span` leaves at (x0, z0) in depth-first order; answers the
// index of the node made.
int32_t buildNode(TerrainDesc& desc, uint32_t x0, uint32_t z0, uint32_t span, uint32_t level, float cellSize,
                  uint32_t& chunkCursor) {
    // The index is taken before the recursion, so a parent stands before its children in
    // desc.nodes. The record is filled in a local because the calls below grow the vector, which
    // can move its elements; the reserved slot is overwritten at the end.
    const auto index = int32_t(desc.nodes.size());
    desc.nodes.emplace_back();
    Node node;
    // With x0 4, span 2 and cells of 64 units, half is 64 and the centre lies at 4 * 64 + 64 =
    // 320, so the box covers 256 to 384. Its height is fixed at 0 to 8.
    const float half = 0.5f * float(span) * cellSize;
    node.center[0] = float(x0) * cellSize + half;
    node.center[1] = 4.0f;
    node.center[2] = float(z0) * cellSize + half;
    node.halfExtent[0] = half;
    node.halfExtent[1] = 4.0f;
    node.halfExtent[2] = half;
    // The recursion ends at exactly 1, so the span has to be a power of two. A leaf keeps flags 0
    // and its four children at -1.
    if (span == 1) {
        node.chunk = int32_t(chunkCursor++);
        desc.nodes[size_t(index)] = node;
        return index;
    }
    node.flags = vxgl::S_TERRAIN_NODE::kBranch;
    // A branch has a chunk of its own: the reduced geometry of its square.
    node.chunk = int32_t(chunkCursor++);
    // The quarters go with x changing first, then z: span 4 at (0, 0) visits (0, 0), (2, 0), (0,
    // 2) and (2, 2).
    const uint32_t h = span / 2;
    const uint32_t corners[4][2] = {{x0, z0}, {x0 + h, z0}, {x0, z0 + h}, {x0 + h, z0 + h}};
    for (int c = 0; c < 4; ++c)
        node.children[c] = buildNode(desc, corners[c][0], corners[c][1], h, level + 1, cellSize, chunkCursor);
    desc.nodes[size_t(index)] = node;
    return index;
}

} // namespace

// buildNode takes one node index and one chunk number per call, so the two run together: a 2 x 2
// grid gives 5 nodes and 5 chunks, with the root as number 0 of both.
TerrainDesc gridTerrain(uint32_t leavesPerSide, float cellSize, bool cover) {
    TerrainDesc desc;
    desc.cover = cover;
    desc.version = cover ? "0300" : "0820";
    // The root counts as a level: 16 leaves per side halve four times, which gives 5.
    uint32_t levels = 1;
    for (uint32_t n = leavesPerSide; n > 1; n /= 2)
        ++levels;
    uint32_t chunkCount = 0;
    buildNode(desc, 0, 0, leavesPerSide, 0, cellSize, chunkCount);

    vxgl::S_TERRAIN_LAYER layer{};
    layer.values[0] = 1.0f;
    layer.values[1] = 2.0f;
    desc.layers.push_back(layer);
    vxgl::S_TERRAIN_MATERIAL material{};
    material.heightScale = 1.0f;
    material.texture = -1;
    desc.materials.push_back(material);

    // Each chunk: four positions of a cell and five batches of a four-index strip.
    constexpr uint32_t kBatchesPerChunk = 5;
    constexpr uint32_t kIndicesPerBatch = 4;
    // Batches and vertex and index bytes are appended in step with the chunks, so the offsets are
    // plain multiples of c. Chunk 3 starts at batch 15, at vertex byte 3 * 48 = 144 and at index
    // byte 3 * 40 = 120.
    for (uint32_t c = 0; c < chunkCount; ++c) {
        Chunk chunk;
        chunk.firstBatch = c * kBatchesPerChunk;
        // The split values and the end bound count batches from the chunk's own first one, which
        // is why they do not depend on c.
        chunk.split[0] = 2;
        chunk.split[1] = 3;
        chunk.split[2] = 4;
        chunk.endBound = kBatchesPerChunk;
        chunk.flags = 0x07;
        // The level of a chunk is its node's depth; the tree is written depth first, so it is
        // filled in from the nodes below.
        chunk.vertexOffset = c * 4 * 12;
        chunk.indexByteOffset = c * kBatchesPerChunk * kIndicesPerBatch * 2;
        desc.chunks.push_back(chunk);
        for (uint32_t b = 0; b < kBatchesPerChunk; ++b) {
            vxgl::S_TERRAIN_BATCH batch{};
            // Batch 0 gets key 0; batches 1 to 4 alternate between 0x2001 and 0x1001.
            batch.key = uint16_t(b == 0 ? 0 : 0x1000 * (b % 2 + 1) + 1);
            batch.layerCount = 1;
            // Counted in indices from the start of the chunk's own index range: 0, 4, 8, 12 and
            // 16.
            batch.firstIndex = int32_t(b * kIndicesPerBatch);
            batch.indexCount = int32_t(kIndicesPerBatch);
            desc.batches.push_back(batch);
        }
        // The corners stand in strip order: triangles 0, 1, 2 and 1, 2, 3 share a diagonal and
        // together fill the cell.
        const float corners[4][3] = {{0, 0, 0}, {cellSize, 0, 0}, {0, 0, cellSize}, {cellSize, 0, cellSize}};
        for (const auto& corner : corners)
            for (float v : corner)
                put(desc.vertexData, v);
        for (uint32_t b = 0; b < kBatchesPerChunk; ++b)
            for (uint16_t i = 0; i < kIndicesPerBatch; ++i)
                put(desc.indexData, uint16_t(c * 4 + i));
    }
    // Chunk levels from the depth of their nodes.
    std::vector<uint8_t> depth(desc.nodes.size(), 0);
    // One pass is enough because a parent has a lower index than its children, so depth[n] is
    // final when n is reached. In a 2 x 2 grid node 0 passes depth 1 on to nodes 1 to 4.
    for (size_t n = 0; n < desc.nodes.size(); ++n) {
        const Node& node = desc.nodes[n];
        if (node.chunk >= 0)
            desc.chunks[size_t(node.chunk)].level = depth[n];
        if ((node.flags & vxgl::S_TERRAIN_NODE::kBranch) != 0)
            for (int32_t child : node.children)
                if (child >= 0)
                    depth[size_t(child)] = uint8_t(depth[n] + 1);
    }

    // The parameters are a raw block of bytes with named offsets; memcpy puts a float at an offset
    // without asking for alignment.
    auto setFloat = [&](uint32_t offset, float value) { std::memcpy(desc.parameters.bytes + offset, &value, 4); };
    setFloat(vxgl::S_TERRAIN_PARAMETERS::kMaterialScaleOffset, 1.0f);
    setFloat(vxgl::S_TERRAIN_PARAMETERS::kLodBaseSizeOffset, cellSize);
    setFloat(vxgl::S_TERRAIN_PARAMETERS::kSecondSizeOffset, cellSize);
    desc.parameters.bytes[vxgl::S_TERRAIN_PARAMETERS::kLodLevelsOffset] = uint8_t(levels);
    desc.parameters.bytes[vxgl::S_TERRAIN_PARAMETERS::kIndexSizeOffset] = 2;
    // The stride is the three floats put into vertexData per corner. The 12 in each chunk's
    // vertexOffset is the same figure, so the two change together.
    desc.layout.stride = 12;
    desc.layout.elementCount = 1;
    // One element: stream 0, offset 0, three floats, position.
    const uint8_t position[8] = {0, 0, 0, 0, 2, 0, 0, 0};
    std::memcpy(desc.layout.elements[0], position, 8);
    return desc;
}

// Writes the description without checking it: chunk numbers, offsets and counts that do not fit
// together go into the file as they are.
std::vector<uint8_t> writeTerrainFile(const TerrainDesc& desc) {
    std::vector<uint8_t> out;
    const uint32_t version = word(desc.version);
    const char* magic = desc.cover ? "CFXV" : "KFXV";
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(magic[i]));
    put(out, version);
    // Section flags: two words the reader skips, then one per section.
    const bool longFlags = desc.cover ? version > word("0100") : version > word("0420");
    put(out, uint32_t(0));
    put(out, uint32_t(0));
    // The flags have to stand in the order in which the sections are appended at the end. A cover
    // file has no place for texture sets 2 and 3, so they are left out even when filled.
    if (desc.cover) {
        put(out, uint32_t(!desc.textureSet1.empty()));
        put(out, uint32_t(!desc.heightField.empty()));
        // For a version without this flag, texture set 4 is dropped here and at the end alike,
        // which keeps flags and data in agreement.
        if (longFlags)
            put(out, uint32_t(!desc.textureSet4.empty()));
    } else {
        put(out, uint32_t(!desc.textureSet1.empty()));
        put(out, uint32_t(!desc.textureSet2.empty()));
        put(out, uint32_t(!desc.textureSet3.empty()));
        put(out, uint32_t(!desc.heightField.empty()));
        if (longFlags)
            put(out, uint32_t(!desc.textureSet4.empty()));
    }
    // A reader needs this count to size the node table, as leaf and branch records differ in
    // length. An override goes into the head whatever the nodes say.
    uint32_t leaves = 0;
    for (const Node& node : desc.nodes)
        leaves += (node.flags & vxgl::S_TERRAIN_NODE::kBranch) == 0 ? 1 : 0;
    if (desc.leafCountOverride >= 0)
        leaves = uint32_t(desc.leafCountOverride);
    // The flags word makes the block of counts nine words, 36 bytes, instead of eight words, 32
    // bytes.
    const bool countsFlags = !desc.cover && version > word("0620");
    if (countsFlags)
        put(out, desc.countsFlags);
    const bool extras = countsFlags && (desc.countsFlags & 1) != 0;
    put(out, uint32_t(desc.layers.size()));
    put(out, uint32_t(desc.materials.size()));
    put(out, uint32_t(desc.nodes.size()));
    put(out, leaves);
    put(out, uint32_t(desc.chunks.size()));
    put(out, uint32_t(desc.batches.size()));
    put(out, uint32_t(desc.vertexData.size()));
    put(out, uint32_t(desc.indexData.size()));
    put(out, desc.parameters);
    put(out, desc.layout);
    for (const auto& layer : desc.layers)
        put(out, layer);
    // One extra has to follow for each layer, since the reader multiplies by the layer count.
    // Layers beyond the end of layerExtras get a value-initialized one.
    if (extras)
        for (size_t i = 0; i < desc.layers.size(); ++i)
            put(out, i < desc.layerExtras.size() ? desc.layerExtras[i] : vxgl::S_TERRAIN_LAYER_EXTRA{});
    for (const auto& material : desc.materials)
        put(out, material);
    // A node comes to 60 bytes, or 76 with the child indices of a branch. readTerrainInfo reckons
    // with kFileLeafBytes and kFileBranchBytes, which have to match.
    for (const Node& node : desc.nodes) {
        for (int i = 0; i < 3; ++i)
            put(out, node.center[i]);
        put(out, 1.0f);
        for (int i = 0; i < 3; ++i)
            put(out, node.halfExtent[i]);
        put(out, 0.0f);
        put(out, node.chunk);
        const uint8_t tail[4] = {0, node.flags, 0, 0};
        out.insert(out.end(), tail, tail + 4);
        for (int i = 0; i < 5; ++i)
            put(out, int32_t(0));
        if ((node.flags & vxgl::S_TERRAIN_NODE::kBranch) != 0)
            for (int32_t child : node.children)
                put(out, child);
    }
    // Chunks are split over two tables with the batches between them: 16 bytes each here and 8
    // bytes of offsets each after the batches. Together they are the 24 bytes per chunk that
    // readTerrainInfo counts.
    for (const Chunk& chunk : desc.chunks) {
        put(out, chunk.firstBatch);
        put(out, chunk.endBound);
        for (uint16_t s : chunk.split)
            put(out, s);
        put(out, chunk.material);
        put(out, chunk.level);
        put(out, chunk.flags);
    }
    for (const auto& batch : desc.batches)
        put(out, batch);
    for (const Chunk& chunk : desc.chunks) {
        put(out, chunk.vertexOffset);
        put(out, chunk.indexByteOffset);
    }
    putBytes(out, desc.vertexData);
    putBytes(out, desc.indexData);
    if (desc.cover) {
        putBytes(out, desc.textureSet1);
        putBytes(out, desc.heightField);
        if (longFlags)
            putBytes(out, desc.textureSet4);
    } else {
        putBytes(out, desc.textureSet1);
        putBytes(out, desc.textureSet2);
        putBytes(out, desc.textureSet3);
        putBytes(out, desc.heightField);
        if (longFlags)
            putBytes(out, desc.textureSet4);
    }
    return out;
}

// Both pointers are written through without a test. On false, info may be partly filled, so its
// fields count only after true.
bool readTerrainInfo(const std::vector<uint8_t>& bytes, TerrainInfo* info, std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = why;
        return false;
    };
    // Four to seven bytes with a known magic are reported as a cut terrain file, anything else
    // this short as no terrain file.
    if (bytes.size() < 8) {
        const bool terrainMagic = bytes.size() >= 4 && (std::memcmp(bytes.data(), "KFXV", 4) == 0 ||
                                                        std::memcmp(bytes.data(), "CFXV", 4) == 0);
        return fail(terrainMagic
                        ? "cut short: the file holds " + std::to_string(bytes.size()) + " bytes, inside its 8-byte head"
                        : std::string("shorter than a terrain file's head"));
    }
    info->magic.assign(reinterpret_cast<const char*>(bytes.data()), 4);
    info->version.assign(reinterpret_cast<const char*>(bytes.data()) + 4, 4);
    const bool cover = info->magic == "CFXV";
    if (!cover && info->magic != "KFXV")
        return fail("not a terrain file (magic '" + info->magic + "')");
    const uint32_t version = word(info->version);
    // Both counts include the two skipped words, so they have to equal the number of flag words
    // writeTerrainFile puts out for the same version.
    const uint32_t flagWords = cover ? (version > word("0100") ? 5 : 4) : (version > word("0420") ? 7 : 6);
    const bool countsFlags = !cover && version > word("0620");
    // For a "0820" file this is 8 + 28 + 36 = 72 bytes plus the two blocks. The copies and byte
    // reads up to the counts and parameters rely on this one check.
    const size_t need = 8 + flagWords * 4 + (countsFlags ? 36 : 32) + sizeof(vxgl::S_TERRAIN_PARAMETERS) +
                        sizeof(vxgl::S_TERRAIN_VERTEX_LAYOUT);
    if (bytes.size() < need)
        return fail("cut short: the file holds " + std::to_string(bytes.size()) + " bytes, inside its " +
                    std::to_string(need) + " bytes of head blocks");
    uint32_t words[16] = {};
    std::memcpy(words, bytes.data() + 8, flagWords * 4);
    info->presentSections = 0;
    for (uint32_t i = 2; i < flagWords; ++i)
        info->presentSections += words[i] != 0 ? 1 : 0;
    size_t at = 8 + flagWords * 4;
    uint32_t counts[9] = {};
    // Without a flags word the eight counts land from counts[1] on, so each keeps its index and
    // counts[0] stays 0.
    std::memcpy(countsFlags ? counts : counts + 1, bytes.data() + at, countsFlags ? 36 : 32);
    at += countsFlags ? 36 : 32;
    info->countsFlags = counts[0];
    info->layers = counts[1];
    info->materials = counts[2];
    info->nodes = counts[3];
    info->leaves = counts[4];
    info->chunks = counts[5];
    info->batches = counts[6];
    info->vertexBytes = counts[7];
    info->indexBytes = counts[8];
    // The parameter block follows the counts directly, so its named offsets are added to the
    // position reached here.
    info->lodLevels = bytes[at + vxgl::S_TERRAIN_PARAMETERS::kLodLevelsOffset];
    info->indexSize = bytes[at + vxgl::S_TERRAIN_PARAMETERS::kIndexSizeOffset];
    info->shaderFlags = bytes[at + vxgl::S_TERRAIN_PARAMETERS::kFlagsOffset];

    // What the game's reader takes after the head, in file order: a cut file is short of one.
    if (info->leaves > info->nodes)
        return fail("it counts " + std::to_string(info->leaves) + " leaves among " + std::to_string(info->nodes) +
                    " nodes");
    const bool extras = countsFlags && (info->countsFlags & 1) != 0;
    // This cannot wrap, because a file with more leaves than nodes has been refused above.
    const uint64_t branches = uint64_t(info->nodes) - info->leaves;
    uint64_t end = need;
    // Moves end over a block only when the whole block lies in the file; on failure end stays and
    // the message names the block. So end never passes bytes.size(), which the reads below depend
    // on.
    auto take = [&](uint64_t length, const std::string& what) {
        if (end + length > bytes.size())
            return fail("cut short: " + what + " (" + std::to_string(length) + " bytes from byte " +
                        std::to_string(end) + ") run past the end of the file's " + std::to_string(bytes.size()) +
                        " bytes");
        end += length;
        return true;
    };
    // The factors are widened to 64 bits before the multiplication, so large counts from a damaged
    // head do not wrap to a small size that would pass.
    const uint64_t tableBytes =
        uint64_t(info->layers) * (sizeof(vxgl::S_TERRAIN_LAYER) + (extras ? sizeof(vxgl::S_TERRAIN_LAYER_EXTRA) : 0)) +
        uint64_t(info->materials) * sizeof(vxgl::S_TERRAIN_MATERIAL) +
        uint64_t(info->leaves) * vxgl::S_TERRAIN_NODE::kFileLeafBytes +
        branches * vxgl::S_TERRAIN_NODE::kFileBranchBytes + uint64_t(info->chunks) * 24 + uint64_t(info->batches) * 24;
    if (!take(tableBytes, "the tables") || !take(info->vertexBytes, "the vertex data") ||
        !take(info->indexBytes, "the index data"))
        return false;
    // The sections present, in file order: texture files and the height field.
    static const char* const kBlendSections[5] = {"texture set 1", "texture set 2", "texture set 3", "the height field",
                                                  "texture set 4"};
    static const char* const kCoverSections[3] = {"texture set 1", "the height field", "texture set 4"};
    for (uint32_t i = 2; i < flagWords; ++i) {
        if (words[i] == 0)
            continue;
        const std::string what = cover ? kCoverSections[i - 2] : kBlendSections[i - 2];
        if (what == "the height field") {
            // The first 16 bytes are taken only to make sure the size in their last word can be
            // read. That size includes the header, so end goes back by 16 before the whole field
            // is taken: a field of 4096 bytes at byte 1000 ends at 5096.
            if (!take(16, what + "'s header"))
                return false;
            uint32_t fieldBytes = 0;
            std::memcpy(&fieldBytes, bytes.data() + end - 4, 4);
            end -= 16;
            if (fieldBytes < 32)
                return fail(what + " at byte " + std::to_string(end) + " gives a size of " +
                            std::to_string(fieldBytes) + " bytes, less than its header");
            if (!take(fieldBytes, what))
                return false;
            continue;
        }
        uint64_t consumed = 0;
        std::string problem;
        // A section carries no length of its own in the terrain file, so the texture file has to
        // be walked to find where the next section starts.
        if (!texfile::textureFileStreamBytes(bytes.data() + end, bytes.size() - end, &consumed, &problem))
            return fail(what + " at byte " + std::to_string(end) + ": " + problem);
        end += consumed;
    }
    // Bytes left over after the last section do not make the file fail.
    return true;
}

} // namespace terrainfile
