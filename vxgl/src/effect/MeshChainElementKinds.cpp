// Kind 7, one mesh of a shared effect mesh container per instance, chosen anew at every cull by
// view distance, by a stored slot or by a looped time table; and kind 9, a chain joining the live
// instances pairwise into segments drawn from the record of each segment's first instance.
#include "vxgl/effect/ElementKinds.h"
#include "ElementKindSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "vxgl/effect/EffectCamera.h"
#include "vxgl/effect/EffectConversions.h"
#include "vxgl/effect/EffectMesh.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/InstanceUpdate.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/effect/TrailGeometry.h"

namespace vxgl {

using effectwords::load32;
using effectwords::loadFloat;
using effectwords::loadU32;
using effectwords::storeFloat;
using namespace kinds;

namespace {

// --- Kind 7 ---

constexpr uint32_t kMeshAgeOffset = 44;
// Like the age word at 44, this is a place in the element, not in the instance: the word found
// there gives the byte offset of the float within an instance record. The sizes and the world
// matrix below are offsets into the instance itself.
constexpr uint32_t kMeshLifeOffset = 48;
constexpr uint32_t kMeshSizes = 52;
constexpr uint32_t kMeshWorld = 80;
// These offsets, like the shading word at 152, count from the element's parameter block.
constexpr uint32_t kMeshBlockWords[4] = {48, 52, 56, 60};
constexpr uint32_t kMeshShadingWord = 152;
// Shading types 150 + i whose bit i is set here take their shading word from record word 11.
constexpr uint32_t kMeshWordElevenTypes = 0x2F8CF;

uint16_t meshKeyCount(const uint8_t* element) {
    uint16_t n;
    std::memcpy(&n, element + kMeshKeyCount, 2);
    return n;
}

// The pointer is borrowed from the element, which holds the reference; a caller that keeps it
// longer must take its own.
CEffectMeshContainer* meshContainerOf(const uint8_t* element) {
    return static_cast<CEffectMeshContainer*>(loadPointer(element + kMeshContainer));
}

bool shadingWordFromEleven(const uint8_t* element) {
    // The parameter block is reached by a link relative to its own word, so the value at
    // kElementParameters is added to that word's address. Only the low byte of the shading type
    // takes part in the choice.
    const uint32_t type = uint32_t(reinterpret_cast<const S_EFFECT_RENDER_STATE*>(
                                       const_cast<uint8_t*>(element) + load32(element + kElementParameters) +
                                       kElementParameters + kParameterRenderState)
                                       ->shadingType) &
                          0xFF;
    // The range test comes first because the shift is defined only for a small non-negative count.
    // Type 154 tests bit 4, which is clear, so it uses word 10; type 156 tests bit 6, which is
    // set, so it uses word 11.
    return type >= 150 && type < 168 && ((kMeshWordElevenTypes >> (type - 150)) & 1) != 0;
}

// Operation 16 writes the mesh parameters and 17 reads them back through the same offsets, so a
// record that was read can be written again. Other operations go to row 2 with the whole code,
// although only its low byte is compared here.
void meshHandleMessage(uint8_t* element, uint32_t code, void* value) {
    const uint32_t operation = code & 0xFF;
    if (operation != 16 && operation != 17) {
        builtElementOps(2)->handleMessage(element, code, value);
        return;
    }
    auto* record = valueRecord<uint32_t>(value);
    if (record == nullptr)
        return;
    uint8_t* block = elementParameters(element);
    if (operation == 16) {
        setPlainParameters(element, record, kMeshBlockWords, 4);
        std::memcpy(block + kMeshShadingWord, &record[shadingWordFromEleven(element) ? 11 : 10], 4);
        setDrawMode(element, record[12]);
        return;
    }
    getPlainParameters(element, record, kMeshBlockWords, 4);
    // Both candidate words get a fixed value first, then the stored shading word replaces the one
    // this shading type uses. A type on word 11 therefore reports 64 in word 10, and a type on
    // word 10 reports 0 in word 11.
    record[10] = 64;
    record[11] = 0;
    std::memcpy(&record[shadingWordFromEleven(element) ? 11 : 10], block + kMeshShadingWord, 4);
    record[12] = drawModeNumber(element);
}

void meshUpdateInstances(uint8_t* element, float dt, int32_t advance) { walkInstances(element, dt, advance, false); }

// Reads an attribute whose position the element describes. An offset that is negative or whose
// four bytes pass the end of the record gives 0, so with 64-byte records an offset of 60 is read
// and one of 62 is not.
float instanceFloat(uint8_t* element, const uint8_t* instance, uint32_t offsetAt) {
    const int32_t at = load32(element + offsetAt);
    return at >= 0 && at + 4 <= instanceRecordSize(element) ? loadFloat(instance + at) : 0.0f;
}

// Replaces the element's container; a null word just drops the old one. The new reference is taken
// before the old is released, because both may be the same object, and releasing first could
// destroy it before it is stored again.
void meshNotify(uint8_t* element, void* word) {
    auto* container = static_cast<CEffectMeshContainer*>(word);
    CEffectMeshContainer* old = meshContainerOf(element);
    if (container != nullptr)
        container->addRef();
    if (old != nullptr)
        old->release();
    storePointer(element + kMeshContainer, container);
}

// The container pointer still in the element after the leaf clear gets a reference of its own,
// which meshNotify gives back when the container is replaced. Every call with a container adds
// one, so calls must match the number of holders.
void meshClearRuntime(uint8_t* element) {
    leafElementOps().clearRuntime(element);
    if (CEffectMeshContainer* container = meshContainerOf(element))
        container->addRef();
}

void meshCullAndSubmit(uint8_t* element, void* drawList, void* view) {
    const uint32_t n = meshKeyCount(element);
    CEffectMeshContainer* container = meshContainerOf(element);
    // A failure here leaves before the instance walk, so nothing is submitted and nothing is
    // culled either. The record must reach past the selection word, since the record is written to
    // below.
    if (n == 0 || container == nullptr || view == nullptr || !recordHolds(element, kMeshInstanceSelection + 4))
        return;
    const S_EFFECT_VIEW_TERMS terms = effectViewTerms(*static_cast<CEffectCameraVXGL*>(view));
    const uint8_t* indices = resolveLink(element, kMeshIndexTable);
    // Slot and lod live outside the walk and are shared by the instances. When selectMeshSlot
    // finds no match, the instance takes the slot left by the one before it, or the first table
    // entry if there was none; -1 stands for no table.
    int32_t slot = indices != nullptr ? load32(indices) : -1;
    int32_t lod = 0;
    const float scale[3] = {loadFloat(element + kMeshBoxScale), loadFloat(element + kMeshBoxScale + 4),
                            loadFloat(element + kMeshBoxScale + 8)};
    forEachLiveInstance(element, [&](uint8_t* instance, S_EFFECT_POOL_BLOCK* block) {
        float world[16];
        std::memcpy(world, instance + kMeshWorld, sizeof world);
        float axes[3][4];
        // Each of the first three matrix rows is scaled by the instance's size on that axis and
        // the element's box scale, giving the axes of the box around the position in the fourth
        // row. A row (1, 0, 0) with size 2 and scale 0.5 stays (1, 0, 0).
        for (int r = 0; r < 3; ++r) {
            const float size = loadFloat(instance + kMeshSizes + 4 * r) * scale[r];
            for (int c = 0; c < 4; ++c)
                axes[r][c] = world[4 * r + c] * size;
        }
        float key = 0.0f;
        float clipW = 0.0f;
        const bool inView = viewTestBox(terms, world + 12, axes, 3, &key, &clipW);
        if (inView && (instance[kInstanceFlags] & kInstanceDraw) != 0) {
            // The selection runs only for instances that are in view and marked for drawing; the
            // others keep the entry pointer from an earlier cull. The w from the box test is
            // multiplied by the far plane to get the distance that the keys are compared with.
            selectMeshSlot(element, instance, clipW * terms.farPlane, &slot, &lod);
            // A negative slot selects no entry either.
            const S_EFFECT_MESH_ENTRY* entry = slot >= 0 ? container->getEntry(uint32_t(slot)) : nullptr;
            storePointer(instance + kMeshInstanceSelected, entry);
        }
        // This runs for each live instance, in view or not, and comes after the entry is stored so
        // that a submitted instance already carries the mesh chosen for this view.
        submitOrCull(element, instance, block, drawList, inView, key);
    });
}

// --- Kind 9 ---

constexpr uint32_t kChainWords[2] = {64, 72};
// The offsets here have different bases: the callback pair lies in a parameter or draw record, the
// options word in the element, side and opacity in an instance, and the shape options in the shape
// block.
constexpr uint32_t kChainCallback = 48;
constexpr uint32_t kChainCallbackContext = 56;
constexpr uint32_t kChainOptions = 528;
constexpr uint32_t kChainSide = 96;
constexpr uint32_t kChainOpacity = 67;
constexpr uint32_t kShapeOptions = 34;
constexpr uint8_t kShapeFacingFactors = 0x2;
constexpr float kChainEpsilon = 1.1920929e-05f;

// Record words 0 and 1 map to block bytes 64 and 72, which are not adjacent, so they are copied
// one at a time. Word 2 is the draw mode and goes through its own conversion both ways.
void chainHandleMessage(uint8_t* element, uint32_t code, void* value) {
    switch (code & 0xFF) {
    case 16:
        if (auto* record = valueRecord<uint32_t>(value)) {
            uint8_t* block = elementParameters(element);
            std::memcpy(block + kChainWords[0], &record[0], 4);
            std::memcpy(block + kChainWords[1], &record[1], 4);
            setDrawMode(element, record[2]);
        }
        return;
    case 17:
        if (auto* record = valueRecord<uint32_t>(value)) {
            const uint8_t* block = elementParameters(element);
            std::memcpy(&record[0], block + kChainWords[0], 4);
            std::memcpy(&record[1], block + kChainWords[1], 4);
            record[2] = drawModeNumber(element);
        }
        return;
    default:
        builtElementOps(2)->handleMessage(element, code, value);
        return;
    }
}

// The context is copied from the element at this moment. After the element's context changes,
// records filled earlier keep the old value until they are bound again.
void storeChainCallback(uint8_t* element, uint8_t* record) {
    storePointer(record + kChainCallback, reinterpret_cast<void*>(&drawChainSegment));
    storePointer(record + kChainCallbackContext, loadPointer(element + kChainContext));
}

// The leaf reset runs first so that the callback and the class written here are the values that
// remain.
void chainResetState(uint8_t* element, uint64_t a, uint64_t b, uint64_t c) {
    leafElementOps().resetState(element, a, b, c);
    uint8_t* block = elementParameters(element);
    if (block == nullptr)
        return;
    storeChainCallback(element, block);
    // A chain segment is drawn through its callback, whatever class the file stored: its own
    // shading comes from the shape block when the callback runs.
    const int16_t trailClass = kEffectTrailClass;
    std::memcpy(block + kParameterRenderState, &trailClass, sizeof trailClass);
}

// The list holds a 32-bit count at byte 0 and pointers of eight bytes from byte 8, so two records
// have their pointers at 8 and 16. Each pointer must lead to a record, since it is written through
// at once.
void chainBindDrawCallbacks(uint8_t* element, void* records) {
    if (records == nullptr)
        return;
    const auto* list = static_cast<const uint8_t*>(records);
    const uint32_t count = loadU32(list);
    for (uint32_t i = 0; i < count; ++i)
        storeChainCallback(element, static_cast<uint8_t*>(loadPointer(list + 8 + 8 * i)));
}

struct V3 {
    float x, y, z;
};
V3 load3(const uint8_t* at) {
    V3 v;
    std::memcpy(&v, at, 12);
    return v;
}
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float length(V3 a) { return std::sqrt(dot(a, a)); }
V3 normalise(V3 a) {
    const float l = length(a);
    // A vector without length is returned as it is instead of being divided by zero. A segment
    // whose ends coincide thus yields a zero normal and a facing factor of 0.
    return l > 0.0f ? V3{a.x / l, a.y / l, a.z / l} : a;
}

// Turns the cosine between the normal and the direction to the eye into 16 bits, ignoring which
// side is seen. Cosine 1 gives 65535, 0.5 gives 32767 and an edge-on view 0. The clamp matters
// because rounding can lift the cosine just above 1, which would spill out of its half of the
// packed word.
uint32_t facingFactor(V3 normal, V3 eye, V3 at) {
    const float f = std::fabs(dot(normal, normalise(sub(eye, at)))) * 65535.0f;
    return uint32_t(std::clamp(f, 0.0f, 65535.0f)) & 0xFFFF;
}

// Copies the second instance's start values into the end fields of the first, so that one record
// describes the whole segment. The word at kChainFacingFactors has two uses, either the fourth
// position word of r or the packed factors, and the flag must be false for the latter.
void copySegmentEnd(uint8_t* q, const uint8_t* r, bool fourthWord) {
    std::memcpy(q + kChainEndColour, r + kChainStartColour, 4);
    std::memcpy(q + kChainEndWidth, r + kChainStartWidth, 4);
    std::memcpy(q + kChainEndPosition, r + kChainPosition, 12);
    if (fourthWord)
        std::memcpy(q + kChainFacingFactors, r + kChainPosition + 12, 4);
}

// Set up once per cull and then used for the whole chain. The mode decides which member counts:
// facing for 0, matrixAt for 1, viewData for 2 and 3.
struct ChainOrientation {
    int32_t mode = 0;
    uint32_t matrixAt = 0;
    float viewData[4] = {};
    S_CHAIN_FACING_STATE facing{};
};

void orient(ChainOrientation& o, const std::vector<uint8_t*>& chain, size_t k) {
    uint8_t* q = chain[k];
    uint8_t* r = chain[k + 1];
    switch (o.mode) {
    case 0:
        o.facing.current = q;
        o.facing.next = r;
        // The last segment has no instance beyond its end, which is passed on as null. The caller
        // must keep k + 1 inside the chain.
        o.facing.following = k + 2 < chain.size() ? chain[k + 2] : nullptr;
        chainFrameFacingEye(&o.facing);
        break;
    case 1:
        chainFrameFromInstances(q, r, o.matrixAt);
        break;
    default:
        chainFrameFromView(q, o.viewData);
        break;
    }
}

void chainCullAndSubmit(uint8_t* element, void* drawList, void* view) {
    S_EFFECT_POOL_BLOCK* first = firstPoolBlock(element);
    if (first == nullptr || view == nullptr || !recordHolds(element, kChainShapeBlock + 8))
        return;
    const auto& camera = *static_cast<CEffectCameraVXGL*>(view);
    // The live list is copied before any work, because the loop below may kill instances and so
    // change the links. Numbers, texture coordinates and neighbours all come from this copy and do
    // not shift when a segment dies.
    std::vector<uint8_t*> chain;
    for (uint8_t* instance = first->liveHead; instance != nullptr;
         instance = static_cast<uint8_t*>(loadPointer(instance + kInstanceNext)))
        chain.push_back(instance);
    if (chain.size() < 2)
        return;
    const int32_t n = countLiveInstances(element);
    ChainOrientation o;
    // The first instance's mode governs the whole chain. A value outside 0 to 3 submits nothing.
    o.mode = load32(chain[0] + kChainOrientationMode);
    if (o.mode < 0 || o.mode > 3)
        return;
    const S_EFFECT_VIEW_TERMS terms = effectViewTerms(camera);
    Matrix4 inverseView = camera.getView();
    Matrix4::inverse(&inverseView, camera.getView());
    if (o.mode == 0) {
        std::memcpy(o.facing.eye, camera.getEye().raw(), 12);
    } else if (o.mode == 1) {
        const int32_t at = attributeOffset(element, kAttributeMatrix);
        o.matrixAt = at >= 0 ? uint32_t(at) : 80;
    } else if (o.mode == 2) {
        std::memcpy(o.viewData, inverseView.raw(), 12);
    } else {
        // Mode 3 faces the chain along the view's down axis: the negated second (up) row.
        for (int c = 0; c < 3; ++c)
            o.viewData[c] = -inverseView.at(1, c);
    }
    // Texture coordinates along the chain.
    const bool byLength = (loadU32(element + kChainDrawOptions) & kChainTextureByLength) != 0;
    std::vector<float> u(chain.size(), 0.0f);
    if (byLength) {
        float total = 0.0f;
        for (size_t i = 1; i < chain.size(); ++i) {
            // Distances are summed first and divided by the total afterwards. Instances at 0, 1
            // and 4 on a line give sums 0, 1 and 4, hence coordinates 0, 0.25 and 1. If all of
            // them coincide, the total is 0 and every coordinate is 0.
            total += length(sub(load3(chain[i] + kChainPosition), load3(chain[i - 1] + kChainPosition)));
            u[i] = total;
        }
        for (float& value : u)
            value = total > 0.0f ? value / total : 0.0f;
    } else {
        // Here the spacing is even whatever the distances: five live instances give 0, 0.25, 0.5,
        // 0.75 and 1.
        for (size_t i = 0; i < chain.size(); ++i)
            u[i] = n > 1 ? float(i) / float(n - 1) : 0.0f;
    }
    const uint32_t options = loadU32(element + kChainOptions);
    const V3 eye = load3(reinterpret_cast<const uint8_t*>(camera.getEye().raw()));
    V3 previousEnd{0.0f, 0.0f, 0.0f};
    uint8_t* previous = nullptr;
    for (size_t k = 0; k + 1 < chain.size(); ++k) {
        uint8_t* q = chain[k];
        uint8_t* r = chain[k + 1];
        // Either end can keep the segment visible: opacities 0 and 40 draw it, while 0 and 1 do
        // not. The flag is changed on the first instance, which stands for the segment, and must
        // be settled before the draw tests below.
        if ((options & kUpdateDrawFollowsOpacity) != 0)
            setInstanceDrawn(q, q[kChainOpacity] > 1 || r[kChainOpacity] > 1);
        storeFloat(q + kChainStartU, u[k]);
        storeFloat(q + kChainEndU, u[k + 1]);
        // The count is that of instances, not segments: three instances give segment numbers 0 and
        // 1, both with count 3.
        const uint16_t segment = uint16_t(k), count = uint16_t(n);
        std::memcpy(q + kChainSegmentNumber, &segment, 2);
        std::memcpy(q + kChainInstanceCount, &count, 2);
        // The bounds of the segment.
        const auto* shape = static_cast<const uint8_t*>(loadPointer(q + kChainShapeBlock));
        const float h = shape != nullptr ? 0.5f * loadFloat(shape + kShapeWidth) : 0.0f;
        const V3 start = load3(q + kChainPosition), end = load3(r + kChainPosition);
        const float qw = loadFloat(q + kChainPosition + 12);
        // The centre is the midpoint of the segment and the first axis runs from there to the end,
        // so ends at x 0 and 10 give centre 5 and axis 5. The fourth component treats the end as
        // having w 1.
        const float centre[4] = {0.5f * (start.x + end.x), 0.5f * (start.y + end.y), 0.5f * (start.z + end.z),
                                 0.5f * qw + 0.5f};
        float axes[3][4] = {{end.x - centre[0], end.y - centre[1], end.z - centre[2], 1.0f - centre[3]}};
        const uint8_t* sides[2] = {q, r};
        for (int s = 0; s < 2; ++s) {
            // Each end adds an axis of its own, its side vector times half the shape width times
            // its width factor, so the box allows for both ends when they differ in width or
            // direction. Without a shape both axes are zero.
            const float factor = h * loadFloat(sides[s] + kChainStartWidth);
            for (int c = 0; c < 4; ++c)
                axes[1 + s][c] = loadFloat(sides[s] + kChainSide + 4 * c) * factor;
        }
        float key = 0.0f;
        bool inView;
        const bool facingFactors = shape != nullptr && (shape[kShapeOptions] & kShapeFacingFactors) != 0;
        if (facingFactors) {
            copySegmentEnd(q, r, false);
            // In this branch segments out of view are oriented too, because the next segment
            // blends its normal with this one's end normal. The frame must be made before the side
            // vectors are read back from the record.
            orient(o, chain, k);
            const V3 d = sub(end, start);
            V3 normal = normalise(cross(d, load3(q + kChainStartSide)));
            // At a joint the normal is averaged with the end normal of the segment before.
            // Opposite normals such as (0, 0, 1) and (0, 0, -1) cancel to a sum without direction,
            // and then the segment's own normal stands.
            if (k > 0 && length(add(normal, previousEnd)) > kChainEpsilon)
                normal = normalise(add(normal, previousEnd));
            const uint32_t startFactor = facingFactor(normal, eye, start);
            // The whole word is overwritten, with the start factor in the low half and the high
            // half cleared, ready for the end factor to be merged in later.
            effectwords::store32(q + kChainFacingFactors, int32_t(startFactor));
            // The end factor of the segment before equals this start factor, which keeps the joint
            // continuous: a low half of 0x4000 joined by 0x8000 becomes 0x80004000. That segment
            // may already be submitted, so its payload has to be read after this loop.
            if (previous != nullptr)
                effectwords::store32(previous + kChainFacingFactors,
                                     int32_t(loadU32(previous + kChainFacingFactors) | (startFactor << 16)));
            previousEnd = normalise(cross(d, load3(q + kChainEndSide)));
            // No later segment will fill the high half for the last one, so it uses its own end
            // normal.
            if (k + 2 == chain.size())
                effectwords::store32(q + kChainFacingFactors, int32_t(loadU32(q + kChainFacingFactors) |
                                                                      (facingFactor(previousEnd, eye, end) << 16)));
            inView = viewTestBox(terms, centre, axes, 3, &key);
            if (inView && (q[kInstanceFlags] & kInstanceDraw) != 0)
                submitEffectDrawable(drawList, instancePayload(q), key);
        } else {
            inView = viewTestBox(terms, centre, axes, 3, &key);
            // Without facing factors no segment depends on its neighbour's result, so the copying
            // and orienting are spared for those that are not drawn.
            if (inView && (q[kInstanceFlags] & kInstanceDraw) != 0) {
                copySegmentEnd(q, r, true);
                orient(o, chain, k);
                submitEffectDrawable(drawList, instancePayload(q), key);
            }
        }
        previous = q;
        // Only the first instance of the segment is killed. The last instance of the chain starts
        // no segment and is therefore not killed here.
        if (!inView && (options & kUpdateKillCulled) != 0) {
            if (S_EFFECT_POOL_BLOCK* block = poolBlockOf(element, q))
                killInstance(element, q, block);
            // The next segment must not write its start factor into a record that has just been
            // killed.
            previous = nullptr;
        }
    }
}

void chainUpdateInstances(uint8_t* element, float dt, int32_t advance) { walkInstances(element, dt, advance, false); }

// The row begins as a copy of the leaf row, so operations not replaced here keep the leaf
// behaviour.
S_EFFECT_ELEMENT_OPS makeMeshRow() {
    S_EFFECT_ELEMENT_OPS row = leafElementOps();
    row.handleMessage = meshHandleMessage;
    row.updateInstances = meshUpdateInstances;
    row.cullAndSubmit = meshCullAndSubmit;
    row.getVertexCount = [](uint8_t*) { return 2; };
    row.notify = meshNotify;
    row.clearRuntime = meshClearRuntime;
    return row;
}

S_EFFECT_ELEMENT_OPS makeChainRow() {
    S_EFFECT_ELEMENT_OPS row = leafElementOps();
    row.handleMessage = chainHandleMessage;
    row.resetState = chainResetState;
    row.updateInstances = chainUpdateInstances;
    row.cullAndSubmit = chainCullAndSubmit;
    row.getVertexCount = [](uint8_t*) { return 2; };
    // Byte 64 is also where message 16 puts its first word in the parameter block.
    row.getParameterColour = [](uint8_t*, uint8_t* record) { return record + 64; };
    row.bindDrawCallbacks = chainBindDrawCallbacks;
    return row;
}

} // namespace

// Both results are in and out: the slot keeps its former value whenever no entry matches, and lod
// is where the distance search resumes. Callers must set both beforehand.
void selectMeshSlot(uint8_t* element, uint8_t* instance, float distance, int32_t* slot, int32_t* lod) {
    const int32_t n = meshKeyCount(element);
    const uint8_t* keys = resolveLink(element, kMeshKeyTable);
    const uint8_t* meshes = resolveLink(element, kMeshIndexTable);
    if (n == 0 || keys == nullptr || meshes == nullptr)
        return;
    auto key = [&](int32_t i) { return loadFloat(keys + 4 * i); };
    auto mesh = [&](int32_t i) { return load32(meshes + 4 * i); };
    // Takes the first key strictly above t. A NaN compares false with every key and so leaves the
    // slot alone, which covers a zero period or a zero life.
    auto firstAbove = [&](float t) {
        for (int32_t i = 0; i < n; ++i)
            if (key(i) > t) {
                *slot = mesh(i);
                return;
            }
    };
    uint16_t mode;
    std::memcpy(&mode, element + kMeshSelectionMode, 2);
    const float age = instanceFloat(element, instance, kMeshAgeOffset);
    const float life = instanceFloat(element, instance, kMeshLifeOffset);
    // The last key is the length of the loop. With keys 0.2, 0.5 and 1.0 an age of 2.3 wraps to
    // 0.3, and the first key above it is 0.5, so the second mesh is chosen.
    const float period = key(n - 1);
    const bool hasSelection = int32_t(kMeshInstanceSelection + 4) <= instanceRecordSize(element);
    // The same four bytes are read as an integer slot for mode 1 and as a float offset for modes 3
    // and 5; the mode decides which reading is used.
    const int32_t selection = hasSelection ? load32(instance + kMeshInstanceSelection) : 0;
    const float offset = hasSelection ? loadFloat(instance + kMeshInstanceSelection) : 0.0f;
    switch (mode) {
    case 0: {
        if (n < 2)
            return;
        // Walks from the last lod to the first key above the distance, assuming ascending keys.
        // With keys 10, 20 and 40, distance 15 gives index 1, exactly 10 also gives 1, and 50
        // stays at the last index, 2. The clamp keeps the starting index inside this table.
        int32_t c = std::clamp(*lod, 0, n - 1);
        while (c > 0 && key(c - 1) > distance)
            --c;
        if (distance >= key(c)) {
            while (c < n - 1) {
                ++c;
                if (key(c) > distance)
                    break;
            }
        }
        *lod = c;
        *slot = mesh(c);
        return;
    }
    case 1:
        // A stored slot outside the table selects nothing.
        if (selection >= 0 && selection < n)
            *slot = mesh(selection);
        return;
    case 2:
        firstAbove(std::fmod(age, period));
        return;
    case 3:
        firstAbove(std::fmod(offset + age, period));
        return;
    case 4:
        firstAbove(std::fmod(age / life, period));
        return;
    case 5:
        firstAbove(std::fmod(age / life + offset, period));
        return;
    default:
        return;
    }
}

const S_EFFECT_ELEMENT_OPS& meshElementOps() {
    // The row is built on the first call and lives until the program ends, so callers may keep the
    // reference.
    static const S_EFFECT_ELEMENT_OPS row = makeMeshRow();
    return row;
}

const S_EFFECT_ELEMENT_OPS& chainElementOps() {
    static const S_EFFECT_ELEMENT_OPS row = makeChainRow();
    return row;
}

} // namespace vxgl
