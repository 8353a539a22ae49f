// Loading terrain files into their one block, the default buffer callback, and the terrain's
// lifetime (releasing what it owns and giving the block back).
#include "vxgl/terrain/Terrain.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "vxgl/collision/HeightField.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/material/TerrainShaders.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/shader/BlendMapTerrainShader.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

constexpr S_ALLOC_TAG kTerrainTag{ALLOC_CATEGORY_TERRAIN};
// Pieces in which data of unknown length is read, so memory follows what the stream really holds.
constexpr uint64_t kReadPiece = uint64_t(1) << 20;

// A size of zero succeeds without touching the stream, so empty tables need no special case. A
// short read counts as failure.
bool readExact(IInputStream* stream, void* destination, uint64_t size) {
    return size == 0 || stream->read(destination, 0, size) == size;
}

// Reads exactly size bytes, growing the buffer only as the bytes arrive.
bool readBounded(IInputStream* stream, uint64_t size, std::vector<uint8_t>& out) {
    out.clear();
    while (out.size() < size) {
        const uint64_t at = out.size();
        // A size of 2.5 MiB is read as 1, 1 and 0.5 MiB. If a header claims far more than the
        // stream holds, the read fails at the first short piece instead of reserving the full
        // claim.
        const uint64_t piece = std::min(kReadPiece, size - at);
        out.resize(size_t(at + piece));
        if (stream->read(out.data(), at, piece) != piece)
            return false;
    }
    return true;
}

// Takes the pointer by reference and nulls it, so a repeated call does nothing.
template <class T> void releaseInto(T*& pointer) {
    if (pointer != nullptr)
        pointer->release();
    pointer = nullptr;
}

// A cursor over the table bytes read ahead of the block.
struct TableCursor {
    const uint8_t* at;
    const uint8_t* end;
    bool take(void* destination, uint64_t size) {
        // Returns before memcpy, which must not be given null pointers even for a length of zero.
        if (size == 0)
            return true;
        // Compares with what remains instead of advancing first, so a huge size cannot push the
        // pointer past the end. On failure the cursor stays where it was.
        if (uint64_t(end - at) < size)
            return false;
        std::memcpy(destination, at, size_t(size));
        at += size;
        return true;
    }
};

} // namespace

// ---- default buffer callback ----

bool CCreateTerrainCallBack::createVertexStream(S_TERRAIN_STREAM* out, uint32_t size, IMemoryAllocator* staging,
                                                IInputStream* stream, CDX11GraphicsDevice* device) {
    if (out == nullptr || stream == nullptr || device == nullptr)
        return false;
    CDX11VertexStream* buffer = nullptr;
    // With a staging allocator the full size is reserved at once; without one the bytes gather in
    // a vector that grows as they arrive.
    if (staging != nullptr) {
        void* memory = staging->allocate(size, kTerrainTag);
        if (memory == nullptr)
            return false;
        if (readExact(stream, memory, size))
            buffer = device->createVertexStream(memory, size, 0);
        // Freed whether or not the read succeeded; by now the device call has had its use of the
        // memory.
        staging->free(memory);
    } else {
        std::vector<uint8_t> bytes;
        if (readBounded(stream, size, bytes))
            buffer = device->createVertexStream(bytes.data(), size, 0);
    }
    if (buffer == nullptr)
        return false;
    // The buffer holds this terrain alone, so its data starts at 0. A callback that places
    // terrains in a shared buffer would give its start here, and the loader adds that to its
    // draws.
    out->offset = 0;
    out->buffer = buffer;
    return true;
}

bool CCreateTerrainCallBack::createIndexStream(S_TERRAIN_STREAM* out, uint32_t size, int32_t indexFormat,
                                               IMemoryAllocator* staging, IInputStream* stream,
                                               CDX11GraphicsDevice* device) {
    if (out == nullptr || stream == nullptr || device == nullptr)
        return false;
    CDX11IndexStream* buffer = nullptr;
    // Follows the same two routes as the vertex stream and differs in passing the index format on.
    if (staging != nullptr) {
        void* memory = staging->allocate(size, kTerrainTag);
        if (memory == nullptr)
            return false;
        if (readExact(stream, memory, size))
            buffer = device->createIndexStream(memory, size, indexFormat, 0);
        staging->free(memory);
    } else {
        std::vector<uint8_t> bytes;
        if (readBounded(stream, size, bytes))
            buffer = device->createIndexStream(bytes.data(), size, indexFormat, 0);
    }
    if (buffer == nullptr)
        return false;
    // As with vertices, the buffer starts at 0. The terrain takes over the reference and releases
    // it in its destructor.
    out->offset = 0;
    out->buffer = buffer;
    return true;
}

// ---- loading ----

class CTerrainLoader {
public:
    // Chooses the class that is built and the section list and count layout that are read.
    enum Kind { BLEND_MAP, COVER };

    static CTerrain* load(Kind kind, uint32_t version, IInputStream* stream, CDX11GraphicsDevice* device,
                          IMemoryAllocator* allocator, IMemoryAllocator* staging, ICreateTerrainCallBack* callback);

private:
    static bool placeTables(CTerrain* terrain, TableCursor& cursor, uint8_t* tables, uint64_t leafBytes,
                            uint64_t branchBytes);
    static bool linkNodes(CTerrain* terrain, const std::vector<uint32_t>& offsets,
                          const std::vector<int32_t>& childIndices);
    static bool checkTables(const CTerrain* terrain);
};

// Reads the stream strictly forward: section words, counts, parameters, vertex layout, tables,
// vertex data, index data, then the optional texture sets and height field. The allocator and
// callback must not be null; the creation functions see to that. Until the block exists a failure
// just returns null; afterwards it releases the terrain, whose destructor gives back whatever was
// already made.
CTerrain* CTerrainLoader::load(Kind kind, uint32_t version, IInputStream* stream, CDX11GraphicsDevice* device,
                               IMemoryAllocator* allocator, IMemoryAllocator* staging,
                               ICreateTerrainCallBack* callback) {
    const bool blend = kind == BLEND_MAP;
    // Section flags: two unread words, then the present sections in file order.
    uint32_t sections[7] = {};
    // The oldest version of either kind lacks the last word. The array starts zeroed, so that
    // section, texture set 4, then counts as absent.
    const uint32_t sectionWords =
        blend ? (version > kBlendMapTerrainOldest ? 7 : 6) : (version > kCoverTerrainOldest ? 5 : 4);
    if (!readExact(stream, sections, sectionWords * 4))
        return nullptr;
    // Counts: flags (blend-map files above "0620" only), then the eight counts.
    uint32_t counts[9] = {};
    const bool countsFlags = blend && version > terrainWord("0620");
    // Files without the flags word fill the array from index 1, which leaves the flags at 0 and
    // every count at the same index.
    if (!readExact(stream, countsFlags ? counts : counts + 1, countsFlags ? 36 : 32))
        return nullptr;
    S_TERRAIN_PARAMETERS parameters;
    S_TERRAIN_VERTEX_LAYOUT layout;
    if (!readExact(stream, &parameters, sizeof parameters) || !readExact(stream, &layout, sizeof layout))
        return nullptr;

    // Cover terrains have no flags, so they get no layer extras.
    const uint32_t flags = blend ? counts[0] : 0;
    // Held in 64 bits so the size sums below cannot wrap: 2147483648 batches of 24 bytes are
    // 51539607552 bytes, far beyond 32 bits.
    const uint64_t layers = counts[1], materials = counts[2], nodes = counts[3], leaves = counts[4];
    const uint64_t chunks = counts[5], batches = counts[6];
    const uint8_t indexSize = parameters.indexSize();
    // leaves must not exceed nodes or the unsigned subtraction below would wrap, and the element
    // count is bounded by the layout's fixed array. The index size is used later as a divisor and
    // to choose the buffer format.
    if (leaves > nodes || layout.elementCount > S_TERRAIN_VERTEX_LAYOUT::kMaxElements ||
        (indexSize != 2 && indexSize != 4))
        return nullptr;
    const bool extras = (flags & CTerrain::kHasLayerExtras) != 0;
    const uint64_t branches = nodes - leaves;

    // Every table is read before the block is made, so a short file allocates nothing large.
    const uint64_t tableFileBytes = layers * sizeof(S_TERRAIN_LAYER) +
                                    (extras ? layers * sizeof(S_TERRAIN_LAYER_EXTRA) : 0) +
                                    materials * sizeof(S_TERRAIN_MATERIAL) +
                                    leaves * S_TERRAIN_NODE::kFileLeafBytes +
                                    branches * S_TERRAIN_NODE::kFileBranchBytes + chunks * 24 + batches * 24;
    std::vector<uint8_t> tableBytes;
    if (!readBounded(stream, tableFileBytes, tableBytes))
        return nullptr;

    const uint64_t objectSize = blend ? sizeof(CBlendMapTerrain) : sizeof(CCoverTerrain);
    // Differs from the file total because nodes, and possibly other records, have another size in
    // memory. It must add up to what placeTables lays out.
    const uint64_t tableBytesInBlock = layers * sizeof(S_TERRAIN_LAYER) + materials * sizeof(S_TERRAIN_MATERIAL) +
                                       leaves * S_TERRAIN_NODE::kLeafBytes + branches * S_TERRAIN_NODE::kBranchBytes +
                                       chunks * sizeof(S_TERRAIN_CHUNK) + batches * sizeof(S_TERRAIN_BATCH) +
                                       (extras ? layers * sizeof(S_TERRAIN_LAYER_EXTRA) : 0);
    // Rounds the object up to 16 bytes so the tables behind it start aligned.
    const uint64_t headBytes = (objectSize + 15) & ~uint64_t(15);
    // The zeroed block means that a field no table fills, such as a leaf's missing data, reads as
    // 0.
    auto* block = static_cast<uint8_t*>(allocator->allocateAlignedZero(headBytes + tableBytesInBlock, 16, kTerrainTag));
    if (block == nullptr)
        return nullptr;
    // The object sits at the start of the block, which lets destroySelf free object and tables
    // with one call.
    CTerrain* terrain = blend ? static_cast<CTerrain*>(new (block) CBlendMapTerrain())
                              : static_cast<CTerrain*>(new (block) CCoverTerrain());
    // This is the caller's reference. On a failure path it is the one that release gives up.
    terrain->addRef();
    // Set before anything can fail, because destroySelf returns the block through it.
    terrain->m_allocator = allocator;
    terrain->m_flags = flags;
    terrain->m_layerCount = counts[1];
    terrain->m_materialCount = counts[2];
    terrain->m_nodeCount = counts[3];
    terrain->m_leafCount = counts[4];
    terrain->m_chunkCount = counts[5];
    terrain->m_batchCount = counts[6];
    terrain->m_vertexDataSize = counts[7];
    terrain->m_indexDataSize = counts[8];
    terrain->m_parameters = parameters;
    terrain->m_vertexStride = layout.stride;

    TableCursor cursor{tableBytes.data(), tableBytes.data() + tableBytes.size()};
    // checkTables follows placeTables because it reads the finished tables, and it runs before
    // device objects are made for the terrain.
    if (!placeTables(terrain, cursor, block + headBytes, leaves * S_TERRAIN_NODE::kLeafBytes,
                     branches * S_TERRAIN_NODE::kBranchBytes) ||
        !checkTables(terrain)) {
        terrain->release();
        return nullptr;
    }
    tableBytes = {};

    ICreateTerrainCallBack* const make = callback;
    bool ok = true;
    // A layout without elements is accepted and leaves the declaration null.
    if (layout.elementCount != 0) {
        terrain->m_declaration = device->getVertexDeclaration(
            reinterpret_cast<const S_VERTEX_ELEMENT*>(layout.elements), layout.elementCount);
        ok = terrain->m_declaration != nullptr;
    }
    if (ok && terrain->m_vertexDataSize != 0) {
        S_TERRAIN_STREAM made;
        // The callback reads exactly its part of the stream, so the index data must come next. Its
        // buffer and start offset are kept for drawList.
        ok = make->createVertexStream(&made, terrain->m_vertexDataSize, staging, stream, device);
        terrain->m_vertexStream = static_cast<CDX11VertexStream*>(made.buffer);
        terrain->m_vertexBase = made.offset;
    }
    if (ok && terrain->m_indexDataSize != 0) {
        S_TERRAIN_STREAM made;
        // The format argument is 1 for two-byte indices and 2 for four-byte ones.
        ok = make->createIndexStream(&made, terrain->m_indexDataSize, indexSize == 2 ? 1 : 2, staging, stream,
                                     device);
        terrain->m_indexStream = static_cast<CDX11IndexStream*>(made.buffer);
        terrain->m_indexBase = made.offset;
    }
    // Texture sets and the height field, in file order.
    auto readSet = [&](CDX11TexContext** into) {
        *into = device->createTextureFromFile(stream);
        // A section marked as present must load, so a null texture fails the whole terrain.
        return *into != nullptr;
    };
    // Stores the height field in the terrain at once, so that a later failure releases it with the
    // rest.
    auto readHeightField = [&]() {
        terrain->m_heightField = CHeightField::create(*stream, allocator);
        return terrain->m_heightField != nullptr;
    };
    if (blend) {
        auto* blendMap = static_cast<CBlendMapTerrain*>(terrain);
        // The chain stops reading at the first failure, since the stream would no longer stand at
        // the start of the next section. A section word of 0 takes no bytes from the stream.
        ok = ok && (sections[2] == 0 || readSet(&terrain->m_textureSet1));
        ok = ok && (sections[3] == 0 || readSet(&blendMap->m_textureSet2));
        ok = ok && (sections[4] == 0 || readSet(&blendMap->m_textureSet3));
        ok = ok && (sections[5] == 0 || readHeightField());
        ok = ok && (sections[6] == 0 || readSet(&terrain->m_textureSet4));
        // Older files keep the physically based choice in bit 1; it moves to the shader option.
        if (version <= terrainWord("0720")) {
            uint8_t& byte79 = terrain->m_parameters.bytes[S_TERRAIN_PARAMETERS::kFlagsOffset];
            // Bit 0 is kept, bit 1 becomes kShaderOption and the other bits are cleared: a value
            // of 1 stays 1, and 3 becomes 1 combined with kShaderOption.
            byte79 = uint8_t((byte79 & 1) | ((byte79 & 2) != 0 ? S_TERRAIN_PARAMETERS::kShaderOption : 0));
        }
    } else {
        // Cover files have no texture sets 2 and 3, so the height field comes straight after set
        // 1.
        ok = ok && (sections[2] == 0 || readSet(&terrain->m_textureSet1));
        ok = ok && (sections[3] == 0 || readHeightField());
        ok = ok && (sections[4] == 0 || readSet(&terrain->m_textureSet4));
    }
    // onCreated comes last, when the terrain is complete, and is skipped after a failure. It can
    // still refuse the terrain.
    if (!ok || !terrain->onCreated(device)) {
        terrain->release();
        return nullptr;
    }
    return terrain;
}

bool CTerrainLoader::placeTables(CTerrain* terrain, TableCursor& cursor, uint8_t* tables, uint64_t leafBytes,
                                 uint64_t branchBytes) {
    // The pointers are laid out in block order, with the layer extras at the end, while the
    // reading below follows file order, where the extras come right after the layers.
    uint8_t* at = tables;
    terrain->m_layers = reinterpret_cast<S_TERRAIN_LAYER*>(at);
    at += uint64_t(terrain->m_layerCount) * sizeof(S_TERRAIN_LAYER);
    terrain->m_materials = reinterpret_cast<S_TERRAIN_MATERIAL*>(at);
    at += uint64_t(terrain->m_materialCount) * sizeof(S_TERRAIN_MATERIAL);
    // With no nodes the root stays null, which the culls test before they walk.
    terrain->m_nodes = terrain->m_nodeCount != 0 ? reinterpret_cast<S_TERRAIN_NODE*>(at) : nullptr;
    uint8_t* const nodeArea = at;
    at += leafBytes + branchBytes;
    terrain->m_chunks = reinterpret_cast<S_TERRAIN_CHUNK*>(at);
    at += uint64_t(terrain->m_chunkCount) * sizeof(S_TERRAIN_CHUNK);
    terrain->m_batches = reinterpret_cast<S_TERRAIN_BATCH*>(at);
    at += uint64_t(terrain->m_batchCount) * sizeof(S_TERRAIN_BATCH);
    if ((terrain->m_flags & CTerrain::kHasLayerExtras) != 0)
        terrain->m_layerExtras = reinterpret_cast<S_TERRAIN_LAYER_EXTRA*>(at);

    if (!cursor.take(terrain->m_layers, uint64_t(terrain->m_layerCount) * sizeof(S_TERRAIN_LAYER)))
        return false;
    if (terrain->m_layerExtras != nullptr &&
        !cursor.take(terrain->m_layerExtras, uint64_t(terrain->m_layerCount) * sizeof(S_TERRAIN_LAYER_EXTRA)))
        return false;
    if (!cursor.take(terrain->m_materials, uint64_t(terrain->m_materialCount) * sizeof(S_TERRAIN_MATERIAL)))
        return false;

    // Nodes: each placed at its in-memory size; child indices linked once all are placed.
    std::vector<uint32_t> offsets(terrain->m_nodeCount);
    // -1 stands for no child.
    std::vector<int32_t> childIndices(uint64_t(terrain->m_nodeCount) * 4, -1);
    uint64_t placed = 0;
    const uint64_t expected = leafBytes + branchBytes;
    for (uint32_t n = 0; n < terrain->m_nodeCount; ++n) {
        uint8_t head[S_TERRAIN_NODE::kFileHeadBytes];
        if (!cursor.take(head, sizeof head))
            return false;
        // The node's flags byte is read from the raw head, because the branch bit decides both how
        // many file bytes follow and how much room the node takes.
        const bool branch = (head[37] & S_TERRAIN_NODE::kBranch) != 0;
        const uint64_t size = branch ? S_TERRAIN_NODE::kBranchBytes : S_TERRAIN_NODE::kLeafBytes;
        // The area was sized from the header's leaf and branch counts, while sizes here follow the
        // nodes' own flags. If the two disagree, this stops the copy from running into the chunk
        // table.
        if (placed + size > expected)
            return false;
        int32_t words[9];
        // A leaf has five more words, a branch nine, of which the last four are child indices. The
        // first five are read past and not kept.
        if (!cursor.take(words, branch ? 36 : 20))
            return false;
        offsets[n] = uint32_t(placed);
        std::memcpy(nodeArea + placed, head, sizeof head);
        // Any negative index is stored as -1.
        if (branch)
            for (int c = 0; c < 4; ++c)
                childIndices[uint64_t(n) * 4 + c] = words[5 + c] < 0 ? -1 : words[5 + c];
        placed += size;
    }
    // Nodes that fill less than the area also contradict the header's counts, so the file is
    // refused.
    if (placed != expected)
        return false;
    // Linking waits until every node has its place, because a child may come later in the file
    // than its parent.
    if (!linkNodes(terrain, offsets, childIndices))
        return false;

    // A chunk's 24 file bytes come in two parts: 16 here, and 8 more after the whole batch table.
    for (uint32_t c = 0; c < terrain->m_chunkCount; ++c)
        if (!cursor.take(&terrain->m_chunks[c], 16))
            return false;
    if (!cursor.take(terrain->m_batches, uint64_t(terrain->m_batchCount) * sizeof(S_TERRAIN_BATCH)))
        return false;
    const uint32_t indexSize = terrain->m_parameters.indexSize();
    for (uint32_t c = 0; c < terrain->m_chunkCount; ++c) {
        uint32_t second[2];
        if (!cursor.take(second, sizeof second))
            return false;
        terrain->m_chunks[c].vertexOffset = second[0];
        // The file gives a byte offset and drawing needs an index count: 1200 bytes with two-byte
        // indices become 600. load has limited the divisor to 2 or 4.
        terrain->m_chunks[c].firstIndex = second[1] / indexSize;
    }
    return true;
}

// Turns child indices into pointers, then proves that the links reachable from node 0 form a tree.
// Nodes that the root does not reach are accepted.
bool CTerrainLoader::linkNodes(CTerrain* terrain, const std::vector<uint32_t>& offsets,
                               const std::vector<int32_t>& childIndices) {
    const uint32_t count = terrain->m_nodeCount;
    if (count == 0)
        return true;
    auto* base = reinterpret_cast<uint8_t*>(terrain->m_nodes);
    // Leaves and branches differ in size, so a node is found through its recorded offset, not by
    // array indexing.
    auto nodeAt = [&](uint32_t n) { return reinterpret_cast<S_TERRAIN_NODE*>(base + offsets[n]); };
    for (uint32_t n = 0; n < count; ++n) {
        S_TERRAIN_NODE* node = nodeAt(n);
        if (!node->isBranch())
            continue;
        for (int c = 0; c < 4; ++c) {
            const int32_t index = childIndices[uint64_t(n) * 4 + c];
            // Refused before nodeAt would look up an offset outside the table.
            if (index >= 0 && uint32_t(index) >= count)
                return false;
            node->children[c] = index < 0 ? nullptr : nodeAt(uint32_t(index));
        }
    }
    // The cull walks the tree from the root: a node reached twice (a cycle or a shared child)
    // would be drawn twice or recurse without end.
    std::vector<uint8_t> reached(count, 0);
    std::vector<uint32_t> pending{0};
    auto indexOf = [&](const S_TERRAIN_NODE* node) {
        // Goes from pointer back to index with a binary search. That works because nodes are
        // placed one after another, so the offsets rise strictly.
        const uint32_t offset = uint32_t(reinterpret_cast<const uint8_t*>(node) - base);
        return uint32_t(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
    };
    // An explicit stack, not recursion, so a long chain of nodes does not use up the call stack
    // here.
    while (!pending.empty()) {
        const uint32_t n = pending.back();
        pending.pop_back();
        // A second arrival means a cycle or a shared child. It also bounds the loop, since a node
        // can be expanded once at most.
        if (reached[n] != 0)
            return false;
        reached[n] = 1;
        const S_TERRAIN_NODE* node = nodeAt(n);
        for (uint32_t c = 0; c < node->childCount(); ++c)
            if (node->children[c] != nullptr)
                pending.push_back(indexOf(node->children[c]));
    }
    return true;
}

bool CTerrainLoader::checkTables(const CTerrain* terrain) {
    // Nodes that can be drawn name a chunk of the table.
    const uint8_t* at = reinterpret_cast<const uint8_t*>(terrain->m_nodes);
    // Steps through the nodes in order by their own sizes; placeTables has made sure that these
    // add up to the node area.
    for (uint32_t n = 0; n < terrain->m_nodeCount; ++n) {
        const auto* node = reinterpret_cast<const S_TERRAIN_NODE*>(at);
        // Nodes marked as having no geometry may carry any chunk index.
        if ((node->flags & S_TERRAIN_NODE::kNoGeometry) == 0 &&
            (node->chunkIndex < 0 || uint32_t(node->chunkIndex) >= terrain->m_chunkCount))
            return false;
        at += node->isBranch() ? S_TERRAIN_NODE::kBranchBytes : S_TERRAIN_NODE::kLeafBytes;
    }
    const uint64_t indexTotal = terrain->m_indexDataSize / terrain->m_parameters.indexSize();
    for (uint32_t c = 0; c < terrain->m_chunkCount; ++c) {
        const S_TERRAIN_CHUNK& chunk = terrain->m_chunks[c];
        // Lets drawList index the materials without a test of its own.
        if (chunk.material < 0 || uint32_t(chunk.material) >= terrain->m_materialCount)
            return false;
        // Every pass kind reads batches from the first one up to the largest bound.
        const uint64_t last = uint64_t(chunk.firstBatch) +
                              std::max<uint64_t>({1, chunk.endBound, chunk.split[0], chunk.split[1], chunk.split[2]});
        // The 1 in the maximum covers the depth passes, which draw the first batch whatever the
        // splits say. Beyond this check batchRange cannot lead outside the batch table.
        if (last > terrain->m_batchCount)
            return false;
        for (uint64_t b = chunk.firstBatch; b < last; ++b) {
            const S_TERRAIN_BATCH& batch = terrain->m_batches[b];
            // Negative values are refused before the casts to unsigned. The 64-bit sum cannot
            // wrap: a chunk start of 600, a batch start of 30 and a count of 60 need 690 indices
            // in the buffer.
            if (batch.firstIndex < 0 || batch.indexCount < 0 ||
                uint64_t(chunk.firstIndex) + uint64_t(batch.firstIndex) + uint64_t(batch.indexCount) > indexTotal)
                return false;
        }
    }
    // Covers the whole table, including batches no chunk refers to. Layers after the third are not
    // checked.
    for (uint32_t b = 0; b < terrain->m_batchCount; ++b) {
        const S_TERRAIN_BATCH& batch = terrain->m_batches[b];
        // The shaders read up to three layers of a batch.
        for (uint32_t l = 0; l < batch.layerCount && l < 3; ++l)
            if (batch.layers[l] >= terrain->m_layerCount)
                return false;
    }
    return true;
}

// ---- creation functions ----

namespace {

// Read straight from the stream as its first eight bytes.
struct Head {
    uint32_t magic = 0;
    uint32_t version = 0;
};

bool readHead(IInputStream* stream, Head* head) {
    return readExact(stream, head, sizeof *head);
}

// Both ends of the version range are included.
bool inWindow(uint32_t version, uint32_t oldest, uint32_t newest) {
    return version >= oldest && version <= newest;
}

// Falls back to the system's allocator. The result may still be null, for which the creation
// functions test.
IMemoryAllocator* engineAllocator(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    return allocator;
}

CTerrain* loadKind(CTerrainLoader::Kind kind, const Head& head, IInputStream* stream, CDX11GraphicsDevice* device,
                   IMemoryAllocator* allocator, IMemoryAllocator* staging, ICreateTerrainCallBack* callback) {
    // The default callback can live on the stack because load uses it only while it runs.
    CCreateTerrainCallBack fallback;
    return CTerrainLoader::load(kind, head.version, stream, device, allocator, staging,
                                callback != nullptr ? callback : &fallback);
}

} // namespace

// Picks the terrain class from the magic number, with a separate version range for each kind. The
// head has been consumed from the stream even when null is returned, so a retry needs the stream
// set back.
CTerrain* CTerrain::CreateTerrain(IInputStream* stream, CDX11GraphicsDevice* device, IMemoryAllocator* allocator,
                                  IMemoryAllocator* staging, ICreateTerrainCallBack* callback) {
    allocator = engineAllocator(allocator);
    Head head;
    if (stream == nullptr || device == nullptr || allocator == nullptr || !readHead(stream, &head))
        return nullptr;
    if (head.magic == kBlendMapTerrainMagic && inWindow(head.version, kBlendMapTerrainOldest, kBlendMapTerrainNewest))
        return loadKind(CTerrainLoader::BLEND_MAP, head, stream, device, allocator, staging, callback);
    if (head.magic == kCoverTerrainMagic && inWindow(head.version, kCoverTerrainOldest, kCoverTerrainNewest))
        return loadKind(CTerrainLoader::COVER, head, stream, device, allocator, staging, callback);
    return nullptr;
}

// Accepts blend-map files alone; a cover terrain gives null.
CBlendMapTerrain* CBlendMapTerrain::CreateBlendMapTerrain(IInputStream* stream, CDX11GraphicsDevice* device,
                                                          IMemoryAllocator* allocator, IMemoryAllocator* staging,
                                                          ICreateTerrainCallBack* callback) {
    allocator = engineAllocator(allocator);
    Head head;
    if (stream == nullptr || device == nullptr || allocator == nullptr || !readHead(stream, &head) ||
        head.magic != kBlendMapTerrainMagic || !inWindow(head.version, kBlendMapTerrainOldest, kBlendMapTerrainNewest))
        return nullptr;
    // The cast holds because BLEND_MAP makes the loader construct this class; null passes through
    // unchanged.
    return static_cast<CBlendMapTerrain*>(
        loadKind(CTerrainLoader::BLEND_MAP, head, stream, device, allocator, staging, callback));
}

// The counterpart for cover files, with the same checks against the cover magic and version range.
CCoverTerrain* CCoverTerrain::CreateCoverTerrain(IInputStream* stream, CDX11GraphicsDevice* device,
                                                 IMemoryAllocator* allocator, IMemoryAllocator* staging,
                                                 ICreateTerrainCallBack* callback) {
    allocator = engineAllocator(allocator);
    Head head;
    if (stream == nullptr || device == nullptr || allocator == nullptr || !readHead(stream, &head) ||
        head.magic != kCoverTerrainMagic || !inWindow(head.version, kCoverTerrainOldest, kCoverTerrainNewest))
        return nullptr;
    return static_cast<CCoverTerrain*>(loadKind(CTerrainLoader::COVER, head, stream, device, allocator, staging, callback));
}

// ---- lifetime ----

CTerrain::~CTerrain() {
    // Releases the shared objects only. Layers, nodes, chunks and batches lie in the terrain's own
    // block and go with it in destroySelf.
    releaseInto(m_textureSet1);
    releaseInto(m_textureSet4);
    releaseInto(m_heightField);
    releaseInto(m_declaration);
    releaseInto(m_vertexStream);
    releaseInto(m_indexStream);
}

void CTerrain::destroySelf() {
    // Copied before the destructor ends the member's life. Freeing this returns the tables too,
    // since the object heads the block.
    IMemoryAllocator* allocator = m_allocator;
    this->~CTerrain();
    if (allocator != nullptr)
        allocator->free(this);
}

// Chooses between two fixed biases by depth format number. A number not listed gets
// kShallowDepthBias, including the 0 that onCreated passes when it has no device.
float CBlendMapTerrain::depthBiasForFormat(int32_t depthFormat) {
    switch (depthFormat) {
    case 5: case 19: case 31: case 32: case 74: case 75: case 78: case 79: case 108: case 109:
        return kDeepDepthBias;
    default:
        return kShallowDepthBias;
    }
}

// Lets the base class go first and sets the bias only if that succeeds; preRender ignores the bias
// until it is marked valid.
bool CBlendMapTerrain::onCreated(CDX11GraphicsDevice* device) {
    if (!CTerrain::onCreated(device))
        return false;
    m_depthBias = depthBiasForFormat(device != nullptr ? device->getDisplayMode().depthFormat : 0);
    setDepthBiasValid(true);
    return true;
}

// The batch keys are not converted back as setShader does, because the batches disappear with the
// block. Sets 1 and 4 are left to the base destructor.
CBlendMapTerrain::~CBlendMapTerrain() {
    if (m_shader != nullptr)
        static_cast<CShader*>(m_shader)->release();
    m_shader = nullptr;
    if (m_shadowShader != nullptr)
        static_cast<CShader*>(m_shadowShader)->release();
    m_shadowShader = nullptr;
    releaseInto(m_textureSet2);
    releaseInto(m_textureSet3);
}

CCoverTerrain::~CCoverTerrain() {
    // Shaders are the one thing this class adds to what the base destructor releases.
    if (m_shader != nullptr)
        static_cast<CShader*>(m_shader)->release();
    if (m_shadowShader != nullptr)
        static_cast<CShader*>(m_shadowShader)->release();
}

// ---- technique keys and shader binding ----

uint32_t CBlendMapTerrain::getTechniqueKeys(uint32_t* out, uint32_t byteSize) const {
    // Sizes are in bytes but keys are 4-byte words: 15 bytes leave room for 3. The output starts
    // with the main and depth keys, followed by the other batch keys in rising order without
    // repeats.
    const uint32_t room = byteSize / 4;
    uint32_t written = 0;
    if (room >= 1)
        out[written++] = kKeyMainPass;
    if (room >= 2)
        out[written++] = kKeyDepthPass;
    // When the room runs out the remaining batches are skipped, and the result tells just how many
    // words were written.
    for (uint32_t b = 0; b < m_batchCount && written < room; ++b) {
        uint32_t key = m_batches[b].key;
        // With a shader bound the batch holds a state index, which is translated back to a key.
        if (m_shader != nullptr)
            key = uint32_t(m_shader->stateKeyAt(int32_t(key)));
        if (key == 0)
            continue;
        // Sorted insertion into the words from index 2 on.
        uint32_t low = 2, high = written;
        // Finds the first word not below key. With 5, 9, 12 at indices 2 to 4, key 9 ends at index
        // 3 and is skipped as a repeat, while key 10 ends at index 4 and pushes 12 up to 5.
        while (low < high) {
            const uint32_t middle = (low + high) / 2;
            if (out[middle] < key)
                low = middle + 1;
            else
                high = middle;
        }
        if (low < written && out[low] == key)
            continue;
        // Shifts from the back so no word is overwritten before it has moved. The loop condition
        // above ensures one free slot.
        for (uint32_t k = written; k > low; --k)
            out[k] = out[k - 1];
        out[low] = key;
        ++written;
    }
    return written;
}

// Reports fixed keys without looking at the batches; 12 bytes are needed for the full set of
// three.
uint32_t CCoverTerrain::getTechniqueKeys(uint32_t* out, uint32_t byteSize) const {
    if (byteSize >= 12) {
        out[0] = 0x70000000;
        out[1] = 0x10000000;
        out[2] = 0x30000000;
        return 3;
    }
    if (byteSize >= 4 && byteSize < 8) {
        out[0] = 0x70000000;
        return 1;
    }
    return 0;
}

// Changes the first upTo batches from state indices back to keys. m_shader must still be the
// shader that the indices were made for.
void CBlendMapTerrain::unmapKeys(uint32_t upTo) {
    for (uint32_t b = 0; b < upTo; ++b) {
        const int32_t key = m_shader->stateKeyAt(m_batches[b].key);
        // A state the shader cannot name is stored as 0xFFFF.
        m_batches[b].key = key < 0 ? uint16_t(0xFFFF) : uint16_t(uint32_t(key));
    }
}

// A batch's key field has two meanings: a technique key while no shader is bound, and a state
// index of m_shader while one is. The old shader is undone first, so a false return leaves the
// terrain without a shader and its batches holding keys.
bool CBlendMapTerrain::setShader(CBlendMapTerrainShader* shader) {
    if (m_shader != nullptr) {
        unmapKeys(m_batchCount);
        static_cast<CShader*>(m_shader)->release();
        m_shader = nullptr;
    }
    if (shader == nullptr)
        return true;
    // Tested before the batches are touched, so a shader of the wrong kind needs no undoing.
    if (shader->getTerrainShaderKind() != int32_t(m_parameters.shaderKind()))
        return false;
    for (uint32_t b = 0; b < m_batchCount; ++b) {
        // A key of 0 stands for the main pass.
        const uint32_t key = m_batches[b].key != 0 ? m_batches[b].key : kKeyMainPass;
        const int32_t index = shader->stateIndexOfKey(key);
        if (index < 0) {
            // Put the converted batches back as keys of this shader.
            for (uint32_t k = 0; k < b; ++k) {
                // Uses the new shader directly, because m_shader is null at this point and
                // unmapKeys would need it.
                const int32_t back = shader->stateKeyAt(m_batches[k].key);
                m_batches[k].key = back < 0 ? uint16_t(0xFFFF) : uint16_t(uint32_t(back));
            }
            return false;
        }
        m_batches[b].key = uint16_t(index);
    }
    // The reference is taken only after the last batch has converted, so the failure path above
    // has none to give back.
    static_cast<CShader*>(shader)->addRef();
    m_shader = shader;
    return true;
}

void CBlendMapTerrain::setShadowMapShader(CTerrainShadowMapShader* shader) {
    // The new reference is taken before the old one is dropped, so passing the shader already held
    // cannot destroy it in between.
    if (shader != nullptr)
        static_cast<CShader*>(shader)->addRef();
    if (m_shadowShader != nullptr)
        static_cast<CShader*>(m_shadowShader)->release();
    m_shadowShader = shader;
}

void CTerrain::setTextureSet4(CDX11TexContext* set) {
    // Same order as for the shaders: add first, then release. Null clears the set.
    if (set != nullptr)
        set->addRef();
    if (m_textureSet4 != nullptr)
        m_textureSet4->release();
    m_textureSet4 = set;
}

// Unlike the blend-map terrain, this leaves the batch keys alone and can neither convert them nor
// fail.
void CCoverTerrain::setShader(CBlendMapTerrainShader* shader) {
    if (shader != nullptr)
        static_cast<CShader*>(shader)->addRef();
    if (m_shader != nullptr)
        static_cast<CShader*>(m_shader)->release();
    m_shader = shader;
}

// Holds its own reference until it is replaced, cleared with null or released by the destructor.
void CCoverTerrain::setShadowMapShader(CTerrainShadowMapShader* shader) {
    if (shader != nullptr)
        static_cast<CShader*>(shader)->addRef();
    if (m_shadowShader != nullptr)
        static_cast<CShader*>(m_shadowShader)->release();
    m_shadowShader = shader;
}

namespace {

// A 1 x 1 four-byte texture whose texel is written once; null when either step fails.
CDX11Texture* createFilledTexel(CDX11GraphicsDevice* device, uint32_t texel) {
    constexpr int32_t kFormatBgra8 = 1;
    if (device == nullptr)
        return nullptr;
    CDX11Texture* texture = device->createTexture(1, 1, 1, kFormatBgra8, 0);
    if (texture == nullptr)
        return nullptr;
    void* texels = nullptr;
    // A lock result below 1 or a null pointer counts as failure. The texture is then released, so
    // the caller gets a filled texel or null.
    if (texture->lock(&texels, 0, GPU_LOCK_WRITE) < 1 || texels == nullptr) {
        texture->release();
        return nullptr;
    }
    // Copies the four bytes as they lie in memory, so on a little-endian machine the low byte of
    // texel is blue.
    std::memcpy(texels, &texel, sizeof texel);
    texture->unlock(0);
    return texture;
}

} // namespace

CDX11Texture* createTerrainFlatNormalTexture(CDX11GraphicsDevice* device) {
    // Blue is 255 and red and green are 128, the usual encoding of a normal that points straight
    // out of the surface.
    return createFilledTexel(device, 0xff8080ffu);
}

CDX11Texture* createTerrainWhiteTexture(CDX11GraphicsDevice* device) {
    // Every channel is at its maximum, so multiplying by this texture changes nothing.
    return createFilledTexel(device, 0xffffffffu);
}

} // namespace vxgl
