// The cloth test model data builder and its helpers.
#include "cloth/ClothModelBuilder.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace clothtest {

using namespace vxgl;

// ---- CountingAllocator ----

void* CountingAllocator::allocate(uint64_t size, const S_ALLOC_TAG&) {
    // Counted before the refusal test, so a refused request still shows in the count and as the
    // last size, while the live count rises only for a block really handed out.
    ++m_allocations;
    m_lastSize = size;
    // Only requests below 64 KiB count towards the refusal, and only while a refusal is set. With
    // m_refuseAt 3 the third such request gets null; the count then moves past 3, so the fourth is
    // served again. Larger blocks pass without moving the count.
    if (size < 0x10000 && m_refuseAt != 0 && ++m_small == m_refuseAt)
        return nullptr;
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // 16: 20 bytes become 32, and 32 stay 32.
    void* p = std::aligned_alloc(16, size_t((size + 15) & ~uint64_t(15)));
    if (p != nullptr)
        ++m_live;
    return p;
}

void CountingAllocator::free(void* pointer) {
    // A null pointer leaves both the live count and the freed list as they are, since no block was
    // counted for it.
    if (pointer == nullptr)
        return;
    --m_live;
    // The address is noted before the block goes back to the heap. Entries are for comparing only,
    // and one address can appear twice when the heap hands it out again.
    freed.push_back(pointer);
    std::free(pointer);
}

// ---- TestBoneSource ----

TestBoneSource::TestBoneSource(uint32_t bones)
    : current(bones, Matrix4::identity()), rest(bones, Matrix4::identity()),
      secondCurrent(bones, Matrix4::identity()), secondRest(bones, Matrix4::identity()) {}

// The lookup behind all the matrix queries. The second-skeleton bit picks the pair of lists and is
// then masked off, so that bit with 3 added reads entry 3 of the second skeleton; restPose picks
// the list within the pair. An index past the chosen list gives null, which the callers pass on
// without writing their output.
const Matrix4* TestBoneSource::find(int32_t id, bool restPose) const {
    const bool second = (uint32_t(id) & kClothSecondSkeletonBit) != 0;
    const uint32_t index = uint32_t(id) & ~kClothSecondSkeletonBit;
    const std::vector<Matrix4>& list =
        second ? (restPose ? secondRest : secondCurrent) : (restPose ? rest : current);
    return index < list.size() ? &list[index] : nullptr;
}

Matrix4* TestBoneSource::getWorldMatrix(int32_t id, Matrix4* out) {
    // Noted before the lookup, so ids without a bone are recorded too. The other queries leave
    // this list alone.
    queries.push_back(id);
    const Matrix4* m = find(id, false);
    if (m == nullptr)
        return nullptr;
    *out = *m;
    return out;
}

Matrix4* TestBoneSource::getInverseWorldMatrix(int32_t id, Matrix4* out) {
    const Matrix4* m = find(id, false);
    if (m == nullptr)
        return nullptr;
    // Inverts the current pose, not the rest pose, and does so anew on each call, so a matrix
    // changed by a test takes effect at once.
    Matrix4::invertAffine(out, *m);
    return out;
}

Matrix4* TestBoneSource::multiplyWorldMatrix(int32_t id, Matrix4* out, const Matrix4& local) {
    const Matrix4* m = find(id, false);
    if (m == nullptr)
        return nullptr;
    // The local matrix is passed first and the bone's second. Translations sit in row 3 here, so
    // swapping the two would give a different placement.
    Matrix4::multiply(out, local, *m);
    return out;
}

Matrix4* TestBoneSource::getBindPoseWorldMatrix(int32_t id, Matrix4* out) {
    // Reads the rest lists, so moving a bone in the current pose leaves its bind pose unchanged.
    const Matrix4* m = find(id, true);
    if (m == nullptr)
        return nullptr;
    *out = *m;
    return out;
}

const Matrix4* TestBoneSource::getWorldMatrixPointer(int32_t id) {
    // Hands out the stored matrix itself, not a copy: later changes to the entry show through the
    // pointer, and resizing the list can leave it dangling.
    return find(id, false);
}

// ---- ClothRecordSpec ----

void ClothRecordSpec::setWord(uint32_t offset, uint32_t value) {
    // Offsets are in bytes from the start of the record, and all four bytes must lie inside the
    // head. Copying the bytes avoids any alignment or aliasing demand on the head's storage.
    std::memcpy(head.data() + offset, &value, 4);
}

void ClothRecordSpec::setFloat(uint32_t offset, float value) {
    std::memcpy(head.data() + offset, &value, 4);
}

float ClothRecordSpec::getFloat(uint32_t offset) const {
    float v;
    std::memcpy(&v, head.data() + offset, 4);
    return v;
}

uint32_t ClothRecordSpec::word(uint32_t offset) const {
    uint32_t v;
    std::memcpy(&v, head.data() + offset, 4);
    return v;
}

// ---- ClothModelBuilder ----

namespace {

// Points one unit apart along x with w 1: three points give x = 0, 1 and 2. Neighbouring points
// thus have a known distance of 1.
std::vector<Vector4> restRow(uint32_t n) {
    std::vector<Vector4> rest;
    for (uint32_t i = 0; i < n; ++i)
        rest.emplace_back(float(i), 0.0f, 0.0f, 1.0f);
    return rest;
}

// One entry per point with all four indices -1 and both floats 0, so points start unconnected
// until a test fills in links.
std::vector<S_CLOTH_NEIGHBOR> looseNeighbours(uint32_t n) {
    return std::vector<S_CLOTH_NEIGHBOR>(n, S_CLOTH_NEIGHBOR{-1, -1, -1, -1, 0.0f, 0.0f});
}

// Stores the raw address in the record, so the block it points to must live as long as the record
// is read. The blocks come from keep, which leaves them with the builder.
void setPointer(ClothRecordSpec& spec, uint32_t offset, const void* p) {
    std::memcpy(spec.head.data() + offset, &p, sizeof p);
}

// Record size in bytes, indexed by cloth kind. A size of 0 makes install skip that kind. Each
// record's head must hold at least its kind's size, because install copies that many bytes from
// it.
constexpr uint32_t kRecordBytes[kClothListCount] = {160, 96, 152, 0, 256, 256};

} // namespace

// Zeroed storage owned by the builder. Each block is its own allocation, so adding more never
// moves earlier ones and pointers between them stay valid until the builder is destroyed or
// replaced. The 16 extra bytes mean a request for 0 still gets a real block.
uint8_t* ClothModelBuilder::bytes(size_t n) {
    m_storage.push_back(std::make_unique<uint8_t[]>(n + 16));
    std::memset(m_storage.back().get(), 0, n + 16);
    return m_storage.back().get();
}

// Copies the list into builder storage, so later edits of the vector do not reach the copy. An
// empty list gives null, which goes with the count of 0 written beside it. T must be copyable byte
// by byte.
template <typename T> T* ClothModelBuilder::keep(const std::vector<T>& v) {
    if (v.empty())
        return nullptr;
    auto* p = reinterpret_cast<T*>(bytes(v.size() * sizeof(T)));
    std::memcpy(static_cast<void*>(p), v.data(), v.size() * sizeof(T));
    return p;
}

uint32_t ClothModelBuilder::addVariant(std::vector<int16_t> boneMap,
                                       std::vector<std::pair<uint16_t, uint16_t>> meshes) {
    // The index returned is also the variant's position in the mesh group table that install
    // writes.
    m_variants.push_back({std::move(boneMap), std::move(meshes)});
    return uint32_t(m_variants.size() - 1);
}

uint32_t ClothModelBuilder::addColliderGroup(uint32_t kind, std::vector<S_CLOTH_COLLIDER_DESC> shapes) {
    m_groups.emplace_back(kind, std::move(shapes));
    return uint32_t(m_groups.size() - 1);
}

int32_t ClothModelBuilder::addPalette(std::vector<std::array<int32_t, 3>> entries) {
    // The index returned is one less than the palette's place in the installed table, whose entry
    // 0 is left empty.
    m_palettes.push_back(std::move(entries));
    return int32_t(m_palettes.size()) - 1;
}

// Sets defaults only. The test can adjust the returned spec before install, which derives the
// counts and pointers from its lists.
ClothRecordSpec& ClothModelBuilder::addCloth(uint32_t rootBone, uint32_t points,
                                             std::vector<uint32_t> groups) {
    ClothRecordSpec& spec = m_records.emplace_back();
    spec.kind = kClothKindCloth;
    spec.setWord(0x00, rootBone);
    spec.setWord(0x20, 0xFFFFFFFFu);
    // The word is the bit pattern of 60.0f: exponent 2^5 and mantissa 1.875, and 1.875 x 32 = 60.
    spec.setWord(0x44, 0x42700000u); // step rate 60
    spec.rest = restRow(points);
    spec.neighbours = looseNeighbours(points);
    spec.groups = std::move(groups);
    return spec;
}

// Same start as addCloth with the record's own offsets, but no step rate is written here.
ClothRecordSpec& ClothModelBuilder::addVerletCloth(uint32_t rootBone, uint32_t points,
                                                   std::vector<uint32_t> groups) {
    ClothRecordSpec& spec = m_records.emplace_back();
    spec.kind = kClothKindVerletCloth;
    spec.setWord(0x00, rootBone);
    spec.setWord(0x10, 0xFFFFFFFFu);
    spec.rest = restRow(points);
    spec.neighbours = looseNeighbours(points);
    spec.groups = std::move(groups);
    return spec;
}

ClothRecordSpec& ClothModelBuilder::addPonytail(uint32_t rootBone, std::vector<int32_t> jointBones,
                                                std::vector<uint32_t> groups) {
    ClothRecordSpec& spec = m_records.emplace_back();
    spec.kind = kClothKindPonytail;
    spec.setWord(0, rootBone);
    spec.setWord(4, 0xFFFFFFFFu);
    spec.setFloat(48, 60.0f); // step rate
    spec.setByte(52, 1);      // step multiplier
    spec.setFloat(40, 1.5f);  // most stretch
    for (int32_t bone : jointBones) {
        // Joints start zeroed apart from bone and length, in the order the bones were given; two
        // bones make two joints of length 10.
        S_PONYTAIL_JOINT joint{};
        joint.bone = bone;
        joint.length = 10.0f;
        spec.joints.push_back(joint);
    }
    spec.groups = std::move(groups);
    return spec;
}

ClothRecordSpec& ClothModelBuilder::addSkinned(uint32_t rootBone, std::vector<int32_t> drivenBones,
                                               std::vector<uint32_t> groups) {
    ClothRecordSpec& spec = m_records.emplace_back();
    spec.kind = kClothKindSkinned;
    spec.setWord(0, rootBone);
    const uint32_t n = uint32_t(drivenBones.size());
    spec.rest = restRow(n);
    // Rest positions, particles and driven bones run in parallel, one per driven bone. Install
    // takes the count from the particles alone, so a test that resizes one list must resize the
    // others.
    spec.particles.assign(n, S_SKINNED_CLOTH_PARTICLE{-1, -1, -1, -1, 0.0f, 0.0f, 0, 0});
    spec.drivenBones = std::move(drivenBones);
    spec.setFloat(48 + 56, 60.0f); // step rate
    // One first-and-last pair covering all particles: four give {0, 3}. Without particles n - 1
    // would wrap round to 0xFFFFFFFF, so the list stays empty.
    if (n != 0)
        spec.ranges = {0, n - 1};
    spec.groups = std::move(groups);
    return spec;
}

ClothRecordSpec& ClothModelBuilder::addCloth2(uint32_t rootBone, uint32_t points,
                                              std::vector<uint32_t> groups) {
    ClothRecordSpec& spec = m_records.emplace_back();
    spec.kind = kClothKindCloth2;
    spec.setWord(0, rootBone);
    spec.setWord(16, 0xFFFFFFFFu);
    spec.rest = restRow(points);
    spec.neighbours = looseNeighbours(points);
    spec.groups = std::move(groups);
    return spec;
}

S_CLOTH_COLLIDER_DESC ClothModelBuilder::shape(uint32_t type, uint32_t bone, const Matrix4& local,
                                               float radius, float halfLength) {
    S_CLOTH_COLLIDER_DESC desc{};
    desc.type = type;
    desc.bone = bone;
    desc.params[0] = radius;
    desc.params[1] = halfLength;
    desc.local = local;
    return desc;
}

// Makes a model whose nodes form a single chain, each the child of the one before, then installs
// the tables. The model is given blocks the builder owns, so keep the builder until the model is
// released.
CModelData* ClothModelBuilder::build(uint32_t nodes) {
    S_MODEL_DATA_DESC desc;
    desc.nodes.resize(nodes);
    for (uint32_t i = 1; i < nodes; ++i)
        desc.nodes[i].parent = int32_t(i) - 1;
    // Binds for nodes beyond the count are ignored, and a later bind for the same node replaces an
    // earlier one.
    for (const NodeBind& b : m_binds)
        if (b.node < nodes) {
            desc.nodes[b.node].bind.rotation = b.rotation;
            desc.nodes[b.node].bind.translation = b.translation;
        }
    CModelData* model = CModelData::create(desc);
    if (model != nullptr)
        install(model);
    return model;
}

// Turns the collected specs into the tables a model reads. Counts are taken from the lists at this
// moment, so edits made afterwards need another install. A kind, group, palette or variant list
// with nothing in it leaves the model's table untouched.
void ClothModelBuilder::install(CModelData* model) {
    // Records of each kind: fill the counts and pointers, then the table.
    for (int kind = 0; kind < kClothListCount; ++kind) {
        std::vector<ClothRecordSpec*> specs;
        // Records keep the order they were added within their kind: cloth, ponytail, cloth gives a
        // cloth table of the first and third.
        for (ClothRecordSpec& spec : m_records)
            if (spec.kind == kind)
                specs.push_back(&spec);
        if (specs.empty() || kRecordBytes[kind] == 0)
            continue;
        for (ClothRecordSpec* s : specs) {
            ClothRecordSpec& spec = *s;
            const uint32_t groups = uint32_t(spec.groups.size());
            switch (kind) {
            case kClothKindCloth:
                spec.setWord(0x04, uint32_t(spec.rest.size()));
                spec.setWord(0x08, uint32_t(spec.pins.size()));
                // Two counts split one chain list. A split set by the test stays if it adds up, as
                // 3 + 2 for five chains; otherwise all go to the first count, 5 + 0.
                if (spec.word(0x0C) + spec.word(0x10) != spec.chains.size()) {
                    spec.setWord(0x0C, uint32_t(spec.chains.size()));
                    spec.setWord(0x10, 0);
                }
                spec.setWord(0x14, groups);
                setPointer(spec, 0x78, keep(spec.rest));
                setPointer(spec, 0x80, keep(spec.neighbours));
                setPointer(spec, 0x88, keep(spec.pins));
                setPointer(spec, 0x90, keep(spec.chains));
                setPointer(spec, 0x98, keep(spec.groups));
                break;
            case kClothKindVerletCloth:
                spec.setWord(0x04, uint32_t(spec.rest.size()));
                spec.setWord(0x08, uint32_t(spec.pins.size()));
                spec.setWord(0x0C, groups);
                setPointer(spec, 0x78, keep(spec.rest));
                setPointer(spec, 0x80, keep(spec.neighbours));
                setPointer(spec, 0x88, keep(spec.pins));
                setPointer(spec, 0x90, keep(spec.groups));
                break;
            case kClothKindPonytail:
                spec.setWord(8, uint32_t(spec.joints.size()));
                spec.setWord(12, groups);
                setPointer(spec, 80, keep(spec.joints));
                setPointer(spec, 88, keep(spec.groups));
                break;
            case kClothKindSkinned:
                spec.setWord(4, uint32_t(spec.particles.size()));
                spec.setWord(12, groups);
                spec.setWord(16, uint32_t(spec.skins.size()));
                // Ranges are stored flat as pairs, so the count is half the list's length.
                spec.setWord(28, uint32_t(spec.ranges.size() / 2));
                setPointer(spec, 192, keep(spec.rest));
                setPointer(spec, 200, keep(spec.particles));
                setPointer(spec, 208, keep(spec.drivenBones));
                setPointer(spec, 216, keep(spec.groups));
                setPointer(spec, 224, keep(spec.skins));
                setPointer(spec, 248, keep(spec.ranges));
                // Each chunk becomes a row of four words: tag, offset and two zeros. Without
                // chunks the count and pointer keep whatever the test put in the head.
                if (!spec.chunks.empty()) {
                    std::vector<uint32_t> table;
                    for (const auto& [tag, offset] : spec.chunks)
                        table.insert(table.end(), {tag, offset, 0u, 0u});
                    spec.setWord(20, uint32_t(spec.chunks.size()));
                    setPointer(spec, 232, keep(table));
                }
                spec.setWord(24, uint32_t(spec.chunkData.size()));
                setPointer(spec, 240, keep(spec.chunkData));
                break;
            case kClothKindCloth2:
                spec.setWord(4, uint32_t(spec.rest.size()));
                spec.setWord(8, uint32_t(spec.pins.size()));
                spec.setWord(12, groups);
                setPointer(spec, 216, keep(spec.rest));
                setPointer(spec, 224, keep(spec.neighbours));
                setPointer(spec, 232, keep(spec.pins));
                setPointer(spec, 240, keep(spec.groups));
                break;
            default:
                break;
            }
        }
        const uint32_t size = kRecordBytes[kind];
        // Eight bytes of table head, with the count in the first four, then the records back to
        // back. Two ponytail records take 8 + 2 x 96 = 200 bytes and start at 8 and 104.
        uint8_t* table = bytes(8 + size_t(size) * specs.size());
        const uint32_t count = uint32_t(specs.size());
        std::memcpy(table, &count, 4);
        // Must follow the loop above, since the heads are copied as they stand, counts and
        // pointers included.
        for (size_t i = 0; i < specs.size(); ++i)
            std::memcpy(table + 8 + i * size, specs[i]->head.data(), size);
        switch (kind) {
        case kClothKindCloth:
            model->setCloth(reinterpret_cast<S_MODEL_CLOTH_TABLE*>(table));
            break;
        case kClothKindPonytail:
            model->setClothSprings(reinterpret_cast<S_MODEL_CLOTH_SPRING_TABLE*>(table));
            break;
        case kClothKindVerletCloth:
            model->setClothV(reinterpret_cast<S_MODEL_CLOTH_V_TABLE*>(table));
            break;
        case kClothKindSkinned:
            model->setClothS(reinterpret_cast<S_MODEL_CLOTH_S_TABLE*>(table));
            break;
        case kClothKindCloth2:
            model->setClothType3(reinterpret_cast<S_MODEL_CLOTH3_TABLE*>(table));
            break;
        default:
            break;
        }
    }

    if (!m_groups.empty()) {
        auto* table = reinterpret_cast<S_MODEL_COLLISION_TABLE*>(bytes(8 + 16 * m_groups.size()));
        table->count = uint32_t(m_groups.size());
        for (size_t g = 0; g < m_groups.size(); ++g) {
            S_MODEL_COLLISION_GROUP& group = table->entries()[g];
            group.value = m_groups[g].first;
            group.primitiveCount = uint32_t(m_groups[g].second.size());
            // The collider shapes are read as collision primitives without conversion, so the two
            // structs must keep the same layout. A group without shapes gets count 0 and a null
            // pointer.
            group.primitives = reinterpret_cast<S_MODEL_COLLISION_PRIMITIVE*>(keep(m_groups[g].second));
        }
        model->setCollision(table);
    }

    if (!m_palettes.empty()) {
        // List entry 0 stays empty: palette index -1 means "none".
        const size_t entries = m_palettes.size() + 1;
        auto* table = reinterpret_cast<S_MODEL_PALETTE_TABLE*>(bytes(8 + 8 * entries));
        table->count = uint32_t(entries);
        for (size_t p = 0; p < m_palettes.size(); ++p) {
            // Four bytes for the count and twelve for each entry of three words: two entries take
            // 28 bytes.
            auto* palette = reinterpret_cast<S_MODEL_PALETTE*>(bytes(4 + 12 * m_palettes[p].size()));
            palette->entryCount = uint32_t(m_palettes[p].size());
            for (size_t e = 0; e < m_palettes[p].size(); ++e)
                palette->entries()[e] = {uint32_t(m_palettes[p][e][0]), uint32_t(m_palettes[p][e][1]),
                                         uint32_t(m_palettes[p][e][2])};
            // Shifted by one past the empty entry, so index 1 from addPalette lands in entry 2.
            table->palettes()[p + 1] = palette;
        }
        model->setBonePalettes(table);
    }

    if (!m_variants.empty()) {
        const size_t n = m_variants.size();
        auto* table =
            reinterpret_cast<S_MODEL_MESH_GROUP_TABLE*>(bytes(sizeof(S_MODEL_MESH_GROUP_TABLE) + 8 * n));
        table->count = uint32_t(n);
        // All variants are filed under kind 0, so that kind's first group is the start of the
        // whole list.
        table->kindCounts[0] = uint32_t(n);
        table->firstOfKind[0] = table->groups();
        for (size_t v = 0; v < n; ++v) {
            const Variant& variant = m_variants[v];
            auto* header = reinterpret_cast<S_MODEL_SKELETON_HEADER*>(bytes(12 + 2 * variant.map.size()));
            // Both lengths cover the whole bone map, which follows the 12-byte header. The second
            // is a signed 16-bit value, so a map must stay within 32767 bones.
            header->boneCount = uint16_t(variant.map.size());
            header->firstLength = int16_t(variant.map.size());
            std::memcpy(reinterpret_cast<uint8_t*>(header) + 12, variant.map.data(), 2 * variant.map.size());
            auto* group = reinterpret_cast<S_MODEL_MESH_GROUP*>(
                bytes(sizeof(S_MODEL_MESH_GROUP) + 8 * variant.meshes.size()));
            group->skeletonHeader = reinterpret_cast<const uint8_t*>(header);
            group->listCounts[0] = uint32_t(variant.meshes.size());
            for (size_t m = 0; m < variant.meshes.size(); ++m) {
                // The group holds pointers, so each mesh entry gets its own block; fields not set
                // here stay zero.
                auto* entry = reinterpret_cast<S_MODEL_MESH_ENTRY*>(bytes(sizeof(S_MODEL_MESH_ENTRY)));
                entry->meshKind = variant.meshes[m].first;
                entry->value16 = variant.meshes[m].second;
                group->entries()[m] = entry;
            }
            table->groups()[v] = group;
        }
        model->setMeshGroups(table);
    }
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 m = Matrix4::identity();
    // Translation belongs in row 3, the layout rotationY and scaled also use.
    m.row(3) = Vector4(x, y, z, 1.0f);
    return m;
}

ClothObjectSet* ClothSetScene::makeSet(bool doubleBuffered, bool meshMasks) {
    // Both model and set are overwritten here, so call clear before making a second set. The bone
    // count of 8 below has to match what instanceBones holds.
    model = builder.build();
    instance.primary.modelData = model;
    instance.primary.boneMatrices = instanceBones;
    instance.primary.boneMatrixCount = 8;
    set = createClothObjectSet(&instance, &bones, &heap, 0, doubleBuffered, meshMasks);
    return set;
}

void ClothSetScene::clear() {
    // Taken down in reverse order of making: the set that was built over the model, then the
    // model, and the builder last because its storage holds the tables the model was given.
    destroyClothObjectSet(set);
    set = nullptr;
    if (model != nullptr)
        model->release();
    model = nullptr;
    builder = ClothModelBuilder();
}

// Rows 0 to 2 are the images of the axes. A quarter turn has c = 0 and s = 1, so x goes to -z and
// z goes to +x; t is added after the turn.
Matrix4 rotationY(float radians, const Vector3& t) {
    const float c = std::cos(radians), s = std::sin(radians);
    return Matrix4(Vector4(c, 0.0f, -s, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f), Vector4(s, 0.0f, c, 0.0f),
                   Vector4(t[0], t[1], t[2], 1.0f));
}

// Scales first and then moves: with scales 2, 3, 4 and t (10, 0, 0), the point (1, 1, 1) ends at
// (12, 3, 4).
Matrix4 scaled(float sx, float sy, float sz, const Vector3& t) {
    return Matrix4(Vector4(sx, 0.0f, 0.0f, 0.0f), Vector4(0.0f, sy, 0.0f, 0.0f),
                   Vector4(0.0f, 0.0f, sz, 0.0f), Vector4(t[0], t[1], t[2], 1.0f));
}

} // namespace clothtest
