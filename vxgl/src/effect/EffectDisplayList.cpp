/*
 * Collects a frame's effect drawables, orders them from far to near and turns them into vertices
 * and draw records. begin() takes the next frame of a ring, registrations place drawables in depth
 * buckets, the last end() chains the buckets and builds the records, and draw() uploads the staged
 * vertices and draws them. An atomic state in each frame passes it between the filling and the
 * drawing side, while registrations of drawables, decals and graphics objects share one lock. A
 * separate batch path gathers primitives and builds them into a target in ordinary memory.
 */
#include "vxgl/effect/EffectDisplayList.h"

#include "EffectDisplayListRecords.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/Effect.h"
#include "vxgl/effect/EffectAttributeWriters.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/EffectShaderBase.h"
#include "vxgl/effect/EffectSpriteDrawers.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// The three sprite classes (camera-facing, oriented, on their own axes) and the trails (drawn by
// their kinds' callbacks) are built in; the other classes are installed by their kinds.

} // namespace

namespace displaylistrecords {

// Indexed by the 16-bit class at the start of a drawable, so the order of the entries matters.
// Entries not listed start as null, and buildRecords() skips drawables of such a class. The
// entries are atomic so that a lookup can run while a drawer is being installed.
std::atomic<EffectDrawableDrawer> g_drawers[kEffectDrawableClasses] = {
    &drawSpriteDrawable, &drawOrientedSpriteDrawable, &drawAxisSpriteDrawable, &drawTrailDrawable};

} // namespace displaylistrecords

namespace {

using displaylistrecords::g_drawers;

// The mask works only when a is a power of two: alignUp(20, 16) is 35 with its low four bits
// cleared, 32.
constexpr uint64_t alignUp(uint64_t n, uint64_t a) {
    return (n + a - 1) & ~(a - 1);
}

// Copies the bytes instead of casting the pointer, so the offset need not be aligned for T.
template <typename T>
T readAt(const uint8_t* record, uint32_t offset) {
    T value;
    std::memcpy(&value, record + offset, sizeof(T));
    return value;
}

} // namespace

// Built once on first use. Each list copies the table in its constructor, so changing one list's
// states leaves the others alone.
const EffectBlendTable& effectDefaultBlendTable() {
    static const EffectBlendTable table = {
        {0x554400, 0x114400, 0x111100, 0x114422, 0x111122, 0x1100, 0x1100},
        {0x551100, 0x111100, 0x111100, 0x111122, 0x111122, 0x1100, 0x1100},
    };
    return table;
}

// Null stands both for a class out of range and for one with no drawer installed, so callers need
// a single test.
EffectDrawableDrawer getEffectDrawableDrawer(int32_t primitiveClass) {
    return primitiveClass >= 0 && primitiveClass < kEffectDrawableClasses ? g_drawers[primitiveClass].load() : nullptr;
}

// A piecewise linear approximation of log2, exact at powers of two: 8 splits into 0.5 and 4 and
// gives 1 + 4 - 2 = 3, while 6 gives 1.5 + 3 - 2 = 2.5. It keeps rising with x, which is what the
// bucket order needs. Zero, negative numbers and NaN give -128.
float effectDepthLog(float x) {
    if (!(x > 0.0f))
        return -128.0f;
    int e = 0;
    const float m = std::frexp(x, &e);
    return 2.0f * m + float(e) - 2.0f;
}

// ---- registration interface ----

int32_t CDX11EffectDisplayList::CEffectRegister::registerDrawable(const void* drawable, float depthKey) {
    return m_list->registerDrawable(drawable, depthKey);
}

int32_t CDX11EffectDisplayList::CEffectRegister::registerDecal(const void* record) {
    return m_list->registerDecal(record);
}

// Goes to the batch path's list, not to the depth buckets that registerDrawable() fills.
void CDX11EffectDisplayList::CEffectRegister::registerPrimitive(const S_EFFECT_PRIMITIVE_BASE* primitive,
                                                                float sortDepth) {
    m_list->registerEffectPrimitive(primitive, sortDepth, nullptr);
}

// ---- creation and release ----

CDX11EffectDisplayList::CDX11EffectDisplayList(IMemoryAllocator* allocator, uint32_t buckets, uint32_t capacity,
                                               uint32_t vertexCapacity, uint32_t frames,
                                               const S_EFFECT_DISPLAY_LIST_OPTIONS& options)
    : m_register(this), m_allocator(allocator), m_capacity(capacity), m_frameCount(frames), m_bucketCount(buckets),
      m_vertexCapacity(vertexCapacity), m_graphicsPerFrame(options.graphicsObjectsPerFrame),
      m_decalCapacity(options.decalCapacity) {
    std::memcpy(m_blend, effectDefaultBlendTable(), sizeof(m_blend));
    platform::InitializeCriticalSection(&m_lock);
}

CDX11EffectDisplayList::~CDX11EffectDisplayList() {
    platform::DeleteCriticalSection(&m_lock);
}

// Returns null for a missing device or allocator, a zero size or a failed allocation; otherwise
// the caller gets the list with one reference. Null options select the defaults.
CDX11EffectDisplayList* CDX11EffectDisplayList::CreateEffectDisplayList(CDX11GraphicsDevice* device, uint32_t buckets,
                                                                        uint32_t capacity, uint32_t vertexCapacity,
                                                                        uint32_t frames, IMemoryAllocator* allocator,
                                                                        const S_EFFECT_DISPLAY_LIST_OPTIONS* options) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (device == nullptr || buckets == 0 || capacity == 0 || frames == 0 || allocator == nullptr)
        return nullptr;
    const S_EFFECT_DISPLAY_LIST_OPTIONS chosen = options != nullptr ? *options : S_EFFECT_DISPLAY_LIST_OPTIONS{};
    // The shared vertex buffer's byte size must fit its 32-bit description.
    const uint64_t vertexBytes = uint64_t(vertexCapacity) * sizeof(S_EFFECT_VERTEX);
    if (vertexCapacity == 0 || vertexBytes > UINT32_MAX)
        return nullptr;

    // One block: the list, its frames, buckets, items, then per frame the staging vertices, the
    // draw records and the graphics-object array, then the decal records.
    const uint64_t objectBytes = alignUp(sizeof(CDX11EffectDisplayList), 16);
    const uint64_t framesAt = objectBytes;
    const uint64_t bucketsAt = alignUp(framesAt + uint64_t(frames) * sizeof(S_EFFECT_LIST_FRAME), 16);
    const uint64_t itemsAt = alignUp(bucketsAt + uint64_t(buckets) * sizeof(S_EFFECT_DISPLAY_ITEM*), 16);
    const uint64_t perFrameAt = alignUp(itemsAt + uint64_t(capacity) * sizeof(S_EFFECT_DISPLAY_ITEM), 16);
    const uint64_t stagingBytes = vertexBytes;
    const uint64_t recordBytes = uint64_t(capacity) * sizeof(S_EFFECT_DRAW_RECORD);
    const uint64_t graphicsBytes = alignUp(uint64_t(chosen.graphicsObjectsPerFrame) * sizeof(CEffectObject*), 16);
    const uint64_t perFrameBytes = stagingBytes + recordBytes + graphicsBytes;
    const uint64_t decalsAt = perFrameAt + uint64_t(frames) * perFrameBytes;
    const uint64_t total = decalsAt + uint64_t(chosen.decalCapacity) * kEffectDecalRecordBytes;

    S_ALLOC_TAG tag;
    tag.category = kEffectAllocCategory;
    // The memory arrives zeroed, so items and graphics-object slots start null without a pass over
    // them.
    auto* block = static_cast<uint8_t*>(allocator->allocateAlignedZero(total, 16, tag));
    if (block == nullptr)
        return nullptr;
    auto* list = new (block) CDX11EffectDisplayList(allocator, buckets, capacity, vertexCapacity, frames, chosen);
    // Taken before the vertex buffer is created, so that the release on failure drops the last
    // reference and frees the block through destroySelf().
    list->addRef();
    list->m_frames = reinterpret_cast<S_EFFECT_LIST_FRAME*>(block + framesAt);
    list->m_buckets = reinterpret_cast<S_EFFECT_DISPLAY_ITEM**>(block + bucketsAt);
    list->m_items = reinterpret_cast<S_EFFECT_DISPLAY_ITEM*>(block + itemsAt);
    list->m_decals = block + decalsAt;
    for (uint32_t f = 0; f < frames; ++f) {
        auto* frame = new (list->m_frames + f) S_EFFECT_LIST_FRAME;
        uint8_t* own = block + perFrameAt + uint64_t(f) * perFrameBytes;
        frame->staging = reinterpret_cast<S_EFFECT_VERTEX*>(own);
        frame->records.records = reinterpret_cast<S_EFFECT_DRAW_RECORD*>(own + stagingBytes);
        frame->records.capacity = capacity;
        frame->graphicsObjects = reinterpret_cast<CEffectObject**>(own + stagingBytes + recordBytes);
        frame->display.records = frame->records.records;
        // The frames point at the list's own table instead of copying it, so a change to m_blend
        // reaches them all.
        frame->display.renderStates = &list->m_blend[0][0];
    }
    list->m_device = device;
    list->m_vertexBuffer = device->createVertexStream(nullptr, uint32_t(vertexBytes), 1);
    if (list->m_vertexBuffer == nullptr) {
        list->release();
        return nullptr;
    }
    list->m_vertexBuffer->setStride(int32_t(sizeof(S_EFFECT_VERTEX)));
    for (uint32_t f = 0; f < frames; ++f)
        list->m_frames[f].display.vertexBuffer = list->m_vertexBuffer;
    return list;
}

// Waits for frames still being filled before giving up their objects. The null tests matter
// because a creation that failed to get its vertex buffer ends here too. The arrays share the
// list's block, so the last free returns them as well.
void CDX11EffectDisplayList::destroySelf() {
    if (m_frames != nullptr) {
        for (uint32_t f = 0; f < m_frameCount; ++f) {
            waitWhileWriting(m_frames[f]);
            releaseGraphicsObjects(m_frames[f]);
            m_frames[f].~S_EFFECT_LIST_FRAME();
        }
    }
    if (m_vertexBuffer != nullptr) {
        // A device that still has the buffer on a vertex stream lets go of it first, so its cache
        // keeps no pointer to a freed buffer.
        if (m_device != nullptr) {
            for (uint32_t slot = 0; slot < uint32_t(CDX11SynergisticGraphicsContext::kVertexSlots); ++slot)
                if (m_device->getRecordCache().streams[slot] == m_vertexBuffer)
                    m_device->setVertexStream(slot, nullptr, 0, 0);
        }
        m_vertexBuffer->release();
    }
    IMemoryAllocator* allocator = m_allocator;
    this->~CDX11EffectDisplayList();
    allocator->free(this);
}

// A frame stays in the writing state from begin() to the closing end(). A thread that calls this
// on its own open frame waits for ever, unless another thread closes it.
void CDX11EffectDisplayList::waitWhileWriting(const S_EFFECT_LIST_FRAME& frame) {
    while (frame.state.load(std::memory_order_acquire) == EFFECT_FRAME_WRITING)
        platform::Sleep(0);
}

// Waits until the frame is in one of the two accepted states, then swaps in the next one. The weak
// exchange may fail without cause or lose to another thread; in both cases the loop reads the
// state afresh.
void CDX11EffectDisplayList::takeFrame(S_EFFECT_LIST_FRAME& frame, uint32_t first, uint32_t second, uint32_t next) {
    // One exchange, so the filling and the drawing thread never both take the frame.
    for (;;) {
        uint32_t state = frame.state.load(std::memory_order_acquire);
        if ((state == first || state == second) &&
            frame.state.compare_exchange_weak(state, next, std::memory_order_acq_rel))
            return;
        platform::Sleep(0);
    }
}

void CDX11EffectDisplayList::releaseGraphicsObjects(S_EFFECT_LIST_FRAME& frame) {
    for (uint32_t i = 0; i < frame.graphicsCount; ++i)
        frame.graphicsObjects[i]->release();
    // Cleared so that a second call does not release the same objects again.
    frame.graphicsCount = 0;
}

// ---- one frame ----

bool CDX11EffectDisplayList::begin(int32_t mode, const S_CAMERA* view, const S_FOG_RECORD* parameters,
                                   const S_EFFECT_LIGHT_SET* lightSet) {
    // An open list is refused, because the resets below would wipe the frame being filled.
    if (m_openCounter > 0 || view == nullptr)
        return false;
    // The depth keys map through log(far / near): a view without a positive near distance and a
    // far one beyond it has no such range.
    if (!(view->nearPlane > 0.0f) || !(view->farPlane > view->nearPlane))
        return false;

    const uint32_t previous = m_currentFrame.load(std::memory_order_relaxed);
    // Even a closed frame can be in the writing state while exportDecals() runs. The decal store
    // is shared by all frames and emptied below, so the export has to finish first.
    waitWhileWriting(m_frames[previous]);
    const uint32_t next = (previous + 1) % m_frameCount;
    S_EFFECT_LIST_FRAME& frame = m_frames[next];
    // A ready frame that was never drawn is overwritten; one being drawn is waited for.
    takeFrame(frame, EFFECT_FRAME_FREE, EFFECT_FRAME_READY, EFFECT_FRAME_WRITING);
    m_currentFrame.store(next, std::memory_order_release);
    frame.records.used = 0;
    frame.records.back = 0;
    frame.records.backSeparate = 0;
    frame.records.front = 0;
    frame.verticesWritten = 0;

    // Zeroed first, so that without a directional block no light remains from the frame's earlier
    // use.
    std::fill(std::begin(frame.light), std::end(frame.light), 0.0f);
    if (lightSet != nullptr && lightSetCount(lightSet->counts, 0) > 0 && lightSetCount(lightSet->content, 0) > 0) {
        if (const uint8_t* directional = lightSetBlock(*lightSet, 0))
            std::memcpy(frame.light, directional, sizeof(frame.light));
    }

    // Copied, so the frame is drawn with the camera as it was here even if the caller's view
    // changes later.
    frame.view = *view;
    frame.display.camera = &frame.view;
    // Without parameters the frame keeps its block with the fog kind cleared: the shaders still
    // get a block to read, one that asks for no fog.
    if (parameters != nullptr)
        frame.parameters = *parameters;
    else
        frame.parameters.kind = 0;
    frame.display.parameters = &frame.parameters;
    frame.display.hasValue = m_frameWords[0] != 0;
    frame.display.value = m_frameWords[1];

    Matrix4::inverse(&frame.inverseCamera, view->view);
    m_camera.bind(view);
    // The mode is the number of end() calls needed to close the list: with 2 the first one only
    // counts down and the second closes.
    m_openCounter = mode;

    // Maps the view's depth range to a width of 1. With near 1 and far 256 the log is 8 and the
    // scale 1/8.
    m_depthScale = 1.0f / effectDepthLog(view->farPlane / view->nearPlane);
    m_highestBucket = 0;
    m_itemsUsed = 0;
    m_refusals = 0;
    m_registeredObjects = 0;
    m_chain = nullptr;
    std::fill(m_buckets, m_buckets + m_bucketCount, nullptr);

    // Objects from the frame's last use are held until this point, since a frame may be drawn more
    // than once before it is refilled.
    releaseGraphicsObjects(frame);
    m_decalCount = 0;
    return true;
}

// The key is a fraction of the far distance. With near 1 and far 256 a key of 0.25 gives -2/8 + 1
// = 0.75, bucket 48 of 64; a key of 1 gives c = 1 and is refused. Returns 1 when the drawable is
// held. Only its pointer is stored, so it must stay alive until the closing end() has built the
// records.
int32_t CDX11EffectDisplayList::registerDrawable(const void* drawable, float depthKey) {
    const float c = effectDepthLog(depthKey) * m_depthScale + 1.0f;
    if (!(c >= 0.0f && c < 1.0f))
        return 0;
    platform::EnterCriticalSection(&m_lock);
    // c < 1 can still round to the bucket count in the product.
    const uint32_t b = std::min(uint32_t(float(m_bucketCount) * c), m_bucketCount - 1);
    S_EFFECT_DISPLAY_ITEM* item = nullptr;
    if (m_itemsUsed < m_capacity) {
        item = &m_items[m_itemsUsed++];
        m_highestBucket = std::max(m_highestBucket, b);
    } else {
        // Counts displaced drawables as well as rejected ones, so end() can record the full
        // demand: 130 registrations in range against a capacity of 100 count as 130.
        ++m_refusals;
        // A drawable in the farthest filled bucket or beyond gains nothing by replacing another,
        // so it is dropped.
        if (b >= m_highestBucket) {
            platform::LeaveCriticalSection(&m_lock);
            return 0;
        }
        // The farthest drawable held gives way to the nearer one.
        item = m_buckets[m_highestBucket];
        m_buckets[m_highestBucket] = item->next;
        // Steps down past emptied buckets, so that the highest one holds an item whenever a
        // replacement is needed. Stopping at b is enough, as the item is linked there below.
        while (m_highestBucket > b && m_buckets[m_highestBucket] == nullptr)
            --m_highestBucket;
    }
    item->drawable = drawable;
    item->textures = m_registeringTextures;
    item->key = c;
    // Linked in at the front, so within a bucket the latest registration comes first.
    item->next = m_buckets[b];
    m_buckets[b] = item;
    platform::LeaveCriticalSection(&m_lock);
    return 1;
}

// Copies kEffectDecalRecordBytes from the record, so the caller may reuse its memory at once.
// Returns 0 for null or when the store is full; unlike drawables, decals do not displace each
// other.
int32_t CDX11EffectDisplayList::registerDecal(const void* record) {
    if (record == nullptr)
        return 0;
    platform::EnterCriticalSection(&m_lock);
    int32_t held = 0;
    if (m_decalCount < m_decalCapacity) {
        std::memcpy(m_decals + uint64_t(m_decalCount) * kEffectDecalRecordBytes, record, kEffectDecalRecordBytes);
        ++m_decalCount;
        held = 1;
    }
    platform::LeaveCriticalSection(&m_lock);
    return held;
}

// Joins the buckets into one list from the highest down to 0, which is far to near. It reuses the
// items' next pointers, so afterwards one bucket's list runs on into the next until begin()
// empties them.
void CDX11EffectDisplayList::chainBuckets() {
    S_EFFECT_DISPLAY_ITEM* head = nullptr;
    S_EFFECT_DISPLAY_ITEM** tail = &head;
    for (int64_t b = int64_t(m_highestBucket); b >= 0; --b) {
        for (S_EFFECT_DISPLAY_ITEM* item = m_buckets[b]; item != nullptr; item = item->next) {
            *tail = item;
            tail = &item->next;
        }
        // The bucket's last item now links on to the next bucket's first.
    }
    *tail = nullptr;
    m_chain = head;
}

// Points the renderer at the frame's staging vertices and records, then hands each chained
// drawable to the drawer of its class. The camera words must be prepared before the loop, since
// the normals kept with the frame come from them.
void CDX11EffectDisplayList::buildRecords(CEffectRenderer& renderer, S_EFFECT_LIST_FRAME& frame) {
    renderer.bindFrame(&frame.records, frame.staging, m_vertexCapacity);
    std::memcpy(renderer.camera, &frame.inverseCamera, sizeof(renderer.camera));
    prepareCameraWords(renderer);
    std::memcpy(frame.cameraNormals, renderer.wordN, sizeof(frame.cameraNormals));
    for (const S_EFFECT_DISPLAY_ITEM* item = m_chain; item != nullptr; item = item->next) {
        if (item->drawable == nullptr)
            continue;
        const int16_t primitiveClass = readAt<int16_t>(static_cast<const uint8_t*>(item->drawable), 0);
        EffectDrawableDrawer drawer = getEffectDrawableDrawer(primitiveClass);
        if (drawer == nullptr)
            continue;
        // The chain mixes drawables of different objects, so the texture set noted at registration
        // is put back for each item.
        renderer.setSavedMaterial(uint64_t(reinterpret_cast<uintptr_t>(item->textures)));
        renderer.setMaterialEnabled(true);
        drawer(renderer, item->drawable);
    }
    renderer.setMaterialEnabled(false);
    frame.verticesWritten = renderer.getUsed();
    // Overflow is added so that the peak shows the vertices asked for, not just those that fitted.
    m_peakVertices = std::max(m_peakVertices, renderer.getUsed() + renderer.getOverflow());
}

// Returns true only for the call that closes the list. Without a renderer the frame still becomes
// ready, with the zero record counts that begin() set.
bool CDX11EffectDisplayList::end(CEffectRenderer* renderer) {
    platform::EnterCriticalSection(&m_lock);
    // A close without an open leaves the counter at 0 rather than opening the list for ever.
    if (m_openCounter <= 0 || --m_openCounter > 0) {
        platform::LeaveCriticalSection(&m_lock);
        return false;
    }
    chainBuckets();
    platform::LeaveCriticalSection(&m_lock);

    S_EFFECT_LIST_FRAME& frame = currentFrame();
    if (renderer != nullptr)
        buildRecords(*renderer, frame);
    // The back records occupy the tail of the array: with a capacity of 1000 and 40 of them, the
    // first is at 960.
    frame.display.firstBack = frame.records.capacity - frame.records.back;
    frame.display.backCount = frame.records.back;
    frame.display.backSeparateCount = frame.records.backSeparate;
    frame.display.frontCount = frame.records.front;
    m_peakRegistrations = std::max(m_peakRegistrations, m_itemsUsed + m_refusals);
    m_graphicsNeedPreparation = frame.graphicsCount > 0;
    // Must come last. The release store pairs with the acquire in takeFrame(), so a drawing thread
    // that sees the ready state also sees the finished vertices and counts.
    frame.state.store(EFFECT_FRAME_READY, std::memory_order_release);
    return true;
}

// Call it after begin(), which moves on to another frame and drops that frame's old objects. The
// frame keeps a reference until it is filled again. Returns false for null, for an object with
// nothing left to run and when the frame's array is full.
bool CDX11EffectDisplayList::addGraphicsObject(CEffectObject* object) {
    if (object == nullptr || m_graphicsPerFrame == 0)
        return false;
    // An object whose containers have all finished has nothing left to run.
    bool unfinished = false;
    for (uint32_t i = 0; i < object->getContainerCount() && !unfinished; ++i)
        unfinished = !object->getContainer(i)->isFinishedBusy();
    if (!unfinished)
        return false;
    platform::EnterCriticalSection(&m_lock);
    S_EFFECT_LIST_FRAME& frame = currentFrame();
    bool added = false;
    if (frame.graphicsCount < m_graphicsPerFrame) {
        object->addRef();
        frame.graphicsObjects[frame.graphicsCount++] = object;
        added = true;
    }
    platform::LeaveCriticalSection(&m_lock);
    return added;
}

bool CDX11EffectDisplayList::draw(CEffectRenderer* renderer, IEffectShader* shader, const S_EFFECT_LIGHT_SET* lightSet,
                                  void* user, const S_CAMERA* camera, bool drawBack, bool drawFront,
                                  int32_t backFilter) {
    if (renderer == nullptr)
        return false;
    S_EFFECT_LIST_FRAME& frame = beginFrameDraw();
    // The frames share one vertex buffer, so the current frame's staging vertices are copied in
    // again for each draw. The size is capped at the buffer's own.
    const uint64_t bytes =
        std::min<uint64_t>(uint64_t(frame.verticesWritten) * sizeof(S_EFFECT_VERTEX), m_vertexBuffer->getSize());
    if (bytes > 0) {
        void* out = nullptr;
        m_vertexBuffer->lockRange(&out, 3, 0, uint32_t(bytes));
        if (out != nullptr) {
            std::memcpy(out, frame.staging, bytes);
            m_vertexBuffer->unlock();
        }
    }
    bool drawn =
        renderer->drawFrame(&frame.display, shader, lightSet, user, nullptr, camera, drawBack, drawFront, backFilter);
    // The second switch also draws the objects that run graphics-processor particles.
    if (drawFront)
        drawn = drawGraphicsObjects(frame, *renderer, shader, lightSet, user, camera) || drawn;
    endFrameDraw(frame);
    return drawn;
}

// A free frame is accepted too, so the latest frame can be drawn again when no new one is ready.
// It waits while the frame is being filled, and has to be paired with endFrameDraw() or later
// takers wait for ever.
S_EFFECT_LIST_FRAME& CDX11EffectDisplayList::beginFrameDraw() {
    S_EFFECT_LIST_FRAME& frame = currentFrame();
    takeFrame(frame, EFFECT_FRAME_READY, EFFECT_FRAME_FREE, EFFECT_FRAME_DRAWING);
    return frame;
}

// Only the state changes; the contents remain for another draw until begin() takes the frame.
void CDX11EffectDisplayList::endFrameDraw(S_EFFECT_LIST_FRAME& frame) {
    frame.state.store(EFFECT_FRAME_FREE, std::memory_order_release);
}

// The returned state is a snapshot, which another thread may change right after.
uint32_t CDX11EffectDisplayList::waitFrame() {
    const S_EFFECT_LIST_FRAME& frame = currentFrame();
    waitWhileWriting(frame);
    return frame.state.load(std::memory_order_acquire);
}

// Takes the frame in the writing state, which keeps begin() from emptying the decal store during
// the export. It must run after the closing end(), as an open frame would be waited for. Returns
// the number of decals exported.
uint32_t CDX11EffectDisplayList::exportDecals(S_EFFECT_DECAL_TARGET& target) {
    S_EFFECT_LIST_FRAME& frame = currentFrame();
    takeFrame(frame, EFFECT_FRAME_READY, EFFECT_FRAME_FREE, EFFECT_FRAME_WRITING);
    // Class 0 selects decals with bit 1, class 1 those with bit 2, and other values accept either
    // bit.
    const uint16_t classMask = target.targetClass == 0 ? 1 : target.targetClass == 1 ? 2 : 3;
    uint32_t written = 0;
    for (uint32_t i = 0; i < m_decalCount; ++i) {
        const uint8_t* record = m_decals + uint64_t(i) * kEffectDecalRecordBytes;
        if ((readAt<uint16_t>(record, kDecalMaskOffset) & classMask) == 0)
            continue;
        // The index follows the decal's place in the store, so skipped decals leave gaps: with
        // base 10 and the second of three skipped, 10 and 12 are written.
        const int32_t index = target.base + int32_t(i);
        float rows[3][4];
        std::memcpy(rows, record + kDecalMatrixOffset, sizeof(rows));
        float position[4];
        std::memcpy(position, record + kDecalMatrixOffset + 48, sizeof(position));
        float size[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(size, record + kDecalSizeOffset, 3 * sizeof(float));
        if (target.writeBox != nullptr) {
            Matrix4 orientation = Matrix4::identity();
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    orientation.at(r, c) = rows[r][c];
            target.writeBox(target.boxRows, target.boxForm, index, position, size, orientation);
        }
        if (target.words != nullptr)
            target.words[index] = readAt<uint16_t>(record, kDecalWordOffset);

        // W = diag(size) x orientation, translated to the position; its first three rows are
        // orthogonal axes, so column j of the inverse is row j over its squared length.
        S_EFFECT_DECAL_ENTRY entry{};
        // For a unit x axis, size 2 and position x = 6, the axis is (2, 0, 0) and its squared
        // length 4. The column then holds 0.5 and the translation -12/4 = -3, so a point at x = 8
        // maps to 1, one size away from the centre.
        for (int j = 0; j < 3; ++j) {
            float axis[3];
            for (int k = 0; k < 3; ++k)
                axis[k] = size[j] * rows[j][k];
            const float lengthSquared = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
            for (int k = 0; k < 3; ++k)
                entry.matrix[k * 4 + j] = axis[k] / lengthSquared;
            entry.matrix[12 + j] =
                -(position[0] * axis[0] + position[1] * axis[1] + position[2] * axis[2]) / lengthSquared;
        }
        entry.matrix[15] = 1.0f;
        float rect[4];
        std::memcpy(rect, record + kDecalRectOffset, sizeof(rect));
        // The whole part of the rectangle's first value is added to the four texture words: a
        // value of 2.25 raises each by 2, and one below 1 leaves them unchanged.
        const float raise = rect[0] >= 1.0f ? std::floor(rect[0]) : 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float word = float(readAt<uint16_t>(record, kDecalTextureOffset + 2 * k)) + raise;
            entry.texture[k] = target.negate ? -word : word;
        }
        std::memcpy(entry.colour, record + kDecalColourOffset, sizeof(entry.colour));
        // Corners become extent and origin: (0.25, 0.5, 0.75, 1.0) is stored as (0.5, 0.5, 0.25,
        // 0.5).
        entry.rect[0] = rect[2] - rect[0];
        entry.rect[1] = rect[3] - rect[1];
        entry.rect[2] = rect[0];
        entry.rect[3] = rect[1];
        std::memcpy(entry.values, record + kDecalValuesOffset, sizeof(entry.values));
        if (target.writeEntry != nullptr)
            target.writeEntry(target.entries, index, entry);
        ++written;
    }
    // Ready is set whether the frame was ready or free before, so it can still be drawn.
    frame.state.store(EFFECT_FRAME_READY, std::memory_order_release);
    return written;
}

// ---- the batch path ----

void CDX11EffectDisplayList::registerEffectPrimitive(const S_EFFECT_PRIMITIVE_BASE* primitive, float sortDepth,
                                                     void*) {
    // Only the pointer is kept, so the primitive must live until buildBatches() has run. The depth
    // is stored as its raw bits, not converted to an integer.
    if (primitive != nullptr)
        m_primitives.push_back(S_EFFECT_PRIMITIVE_ITEM{primitive, std::bit_cast<uint32_t>(sortDepth)});
}

// Sets up its memory on first use, so a list that never builds batches does not pay for it. The
// target points into the two vectors, so resizing them later would leave it with stale pointers.
// The byte count fits 32 bits because creation has checked the vertex capacity.
S_EFFECT_BATCH_TARGET& CDX11EffectDisplayList::batchTarget() {
    if (m_target.entries.records == nullptr && m_capacity > 0) {
        m_vertexMemory.resize(uint64_t(m_vertexCapacity) * sizeof(S_EFFECT_VERTEX));
        m_entries.resize(m_capacity);
        m_target.vertexMemory = m_vertexMemory.data();
        m_target.vertexBytes = uint32_t(m_vertexMemory.size());
        m_target.entries.records = m_entries.data();
        m_target.entries.capacity = m_capacity;
        m_target.camera = &m_cameraBlock;
    }
    return m_target;
}

void CDX11EffectDisplayList::buildBatches() {
    S_EFFECT_BATCH_TARGET& target = batchTarget();
    m_builder.build(m_primitives.data(), uint32_t(m_primitives.size()), target, m_capacity);
}

// Lets each container of the object register what is visible to the given camera. The address of
// its texture list is stored with the drawables registered here, so the object must outlive the
// closing end().
void CDX11EffectDisplayList::drawEffectObject(CEffectObject* effect, IEffectEngine* drawData, const CEffectCamera& camera) {
    if (effect == nullptr)
        return;
    // The object's drawables index the records of its bundle's texture set.
    setRegisteringTextures(&effect->getTextureList());
    // Without an engine from the caller, the containers register into this list through its own
    // interface, so the list should be open.
    IEffectEngine* engine = drawData != nullptr ? drawData : &m_register;
    // The containers cull and key their instances against this camera, not the list's own.
    CEffectCameraVXGL view(camera);
    for (uint32_t i = 0; i < effect->getContainerCount(); ++i)
        effect->getContainer(i)->collectVisible(engine, &view);
}

} // namespace vxgl
