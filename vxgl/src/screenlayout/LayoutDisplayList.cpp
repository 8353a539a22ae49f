// Layout display lists and their masters: hand-out of masters for recording and drawing, packet
// recording with copies in a scratch arena, batching, stream filling and sorting.
#include "screenlayout/LayoutDisplayList.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "screenlayout/Fontset.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "screenlayout/PaneBase.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

namespace vxgl::scl {

namespace {

// Shared by all masters and read at the time of use: setup decides on reserving batches by it,
// buildBatches takes its size limit from it and appendQuad its gamma step.
S_LAYOUT_RENDER_SETTINGS g_layoutRenderSettings;

// Marks a packet that wrote no vertices. Zero cannot serve, because it is the valid start of the
// first packet that writes.
constexpr uint32_t kNoVertices = 0xFFFFFFFFu;
constexpr uint32_t kLargestBatch = 255;
constexpr uint32_t kReservedBatches = 256;

// The draw type is tested before the cast, as getKind belongs to ISpriteDrawInfo and only geometry
// packets are treated as one.
bool isViewMaskPacket(const IDrawInfo* info) {
    return info->getDrawType() == kDrawTypeGeometry &&
           static_cast<const ISpriteDrawInfo*>(info)->getKind() == kDrawKindViewMask;
}

// Answers null for a null or non-geometry info, so callers test one pointer instead of the type.
const ISpriteDrawInfo* asSprite(const IDrawInfo* info) {
    return info != nullptr && info->getDrawType() == kDrawTypeGeometry ? static_cast<const ISpriteDrawInfo*>(info)
                                                                       : nullptr;
}

CDX11Texture* firstTexture(const ISpriteDrawInfo* info) {
    S_TEXTURE_ENTRY entry;
    info->getTexture(0, &entry);
    return entry.texture;
}

} // namespace

const S_LAYOUT_RENDER_SETTINGS& getLayoutRenderSettings() { return g_layoutRenderSettings; }
void setLayoutRenderSettings(const S_LAYOUT_RENDER_SETTINGS& settings) { g_layoutRenderSettings = settings; }

// ---- master ----

CLayoutDisplayListMaster* CLayoutDisplayListMaster::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        return nullptr;
    void* memory =
        allocator->allocateAlignedZero(sizeof(CLayoutDisplayListMaster), alignof(CLayoutDisplayListMaster),
                                       prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    return new (memory) CLayoutDisplayListMaster(allocator);
}

// A new master is linked to itself, a ring of one. getNext and getPrevious are therefore usable
// before linkAfter, and with a single master both answer the master itself.
CLayoutDisplayListMaster::CLayoutDisplayListMaster(IMemoryAllocator* allocator)
    : m_allocator(allocator), m_self(this), m_next(this), m_previous(this) {
    if (prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(allocator, allocator)) {
        m_batches.setAllocator(resource);
        prvt::sclReleaseRes(resource);
    }
}

CLayoutDisplayListMaster::~CLayoutDisplayListMaster() {
    releaseStreams();
    m_batches.release();
    if (m_allocator != nullptr) {
        // The sort buffer and the vertex starts lie inside the packet block, so freeing that block
        // covers all three.
        m_allocator->free(m_packets);
        if (m_ownsScratch)
            m_allocator->free(m_scratch);
    }
    if (m_context != nullptr)
        m_context->release();
    if (m_working != nullptr)
        m_working->release();
    m_context = nullptr;
    m_working = nullptr;
    m_packets = nullptr;
    m_sortBuffer = nullptr;
    m_vertexStarts = nullptr;
    m_scratch = nullptr;
}

void CLayoutDisplayListMaster::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CLayoutDisplayListMaster();
    if (allocator != nullptr)
        allocator->free(this);
}

// Puts this master between two neighbours. initialize passes the first master as next every time,
// so the ring stays closed while it grows: 0-1-0, then 0-1-2-0.
void CLayoutDisplayListMaster::linkAfter(CLayoutDisplayListMaster* previous, CLayoutDisplayListMaster* next) {
    m_previous = previous;
    m_next = next;
    previous->m_next = this;
    next->m_previous = this;
}

// Whatever was obtained is stored in the members at once, so after a failure the destructor gives
// it back and no clean-up is needed here.
bool CLayoutDisplayListMaster::setup(CDX11GraphicsDevice* device, CLayoutDisplayList* list, uint32_t vertexBytes,
                                     uint32_t indexBytes, uint32_t packetCapacity, uint32_t scratchBytes,
                                     int32_t textureSlots) {
    if (m_allocator == nullptr || device == nullptr || packetCapacity == 0 || textureSlots < 0)
        return false;
    // Packets, the sort's second half and the vertex starts in one zeroed block.
    const uint64_t packetBytes = uint64_t(packetCapacity) * sizeof(prvt::S_DRAW_PACKET);
    // With room for n packets, the sort buffer starts n packets into the block and the vertex
    // starts 2n packets in. The sizes are computed in 64 bits so that a large capacity does not
    // wrap.
    auto* block = static_cast<uint8_t*>(m_allocator->allocateAlignedZero(
        2 * packetBytes + uint64_t(packetCapacity) * sizeof(uint32_t), 16, prvt::layoutAllocTag()));
    if (block == nullptr)
        return false;
    m_packets = reinterpret_cast<prvt::S_DRAW_PACKET*>(block);
    m_sortBuffer = reinterpret_cast<prvt::S_DRAW_PACKET*>(block + packetBytes);
    m_vertexStarts = reinterpret_cast<uint32_t*>(block + 2 * packetBytes);
    m_packetCapacity = packetCapacity;
    if (getLayoutRenderSettings().instancedVertex != 0)
        m_batches.reserve(kReservedBatches);
    if (scratchBytes != 0) {
        m_scratch = static_cast<uint8_t*>(m_allocator->allocateAlignedZero(scratchBytes, 16, prvt::layoutAllocTag()));
        if (m_scratch == nullptr)
            return false;
        m_scratchCapacity = scratchBytes;
        m_scratchUsed = 0;
        m_ownsScratch = true;
    }
    // The device's texture context of the slot count, and the working copy recordings fill.
    m_context = device->createTexContext(textureSlots);
    m_working = m_context != nullptr ? device->copyTexContext(m_context) : nullptr;
    // One test covers both failures, since the working copy stays null when the context could not
    // be created.
    if (m_working == nullptr)
        return false;
    m_vertexCapacity = vertexBytes;
    m_indexCapacity = indexBytes;
    m_list = list;
    return true;
}

void CLayoutDisplayListMaster::clearContents() {
    m_packetCount = 0;
    m_batches.clear();
    // This member holds the index of the last mask, not a count: -1 stands for no mask and 0 for
    // one.
    m_viewMaskCount = -1;
}

// Drops the previous recording and opens a new one. A master that is already recording is left
// alone and answers false.
bool CLayoutDisplayListMaster::beginRecording() {
    if (m_recording != 0)
        return false;
    // Rewinding the arena lets new copies overwrite the old ones, so packet and resource copies of
    // the last recording must no longer be used from here on.
    if (m_ownsScratch)
        m_scratchUsed = 0;
    clearContents();
    if (m_list != nullptr) {
        // Runs the destruction jobs that have been taken in. A null queue means there is no job
        // manager or the queue could not be taken; recording then starts without this step.
        if (prvt::JobQueue* queue = m_list->lockDestructionJobQueue()) {
            while (queue->front() != nullptr) {
                prvt::IPerformReliablyJob* job = queue->dequeue();
                if (job != nullptr)
                    job->destroy();
            }
            m_list->unlockDestructionJobQueue();
        }
    }
    m_registeredTextures = 0;
    // Cleared so that the working context does not carry texture records over from the previous
    // recording.
    S_TEXTURE_DATA** slots = m_working->getEntries();
    for (int32_t i = 0; i < m_working->getCount(); ++i)
        slots[i] = nullptr;
    m_recording = 1;
    return true;
}

bool CLayoutDisplayListMaster::recordLayout(CLayout* layout) {
    // Outside a recording there is nothing to add, and that counts as success.
    if (m_recording == 0)
        return true;
    if (layout == nullptr)
        return false;
    bool all = true;
    for (uint32_t i = 0; i < layout->getPaneCount(); ++i) {
        CPaneBase* pane = layout->getPane(i);
        // Drawing starts at panes without a parent. A failing pane does not stop the others, but
        // the final answer becomes false.
        if (pane != nullptr && pane->getParent() == nullptr && !pane->draw(this))
            all = false;
    }
    return all;
}

// Cuts blocks off the arena one after another; they are not freed singly but all at once in
// beginRecording. With 20 bytes used, a request for 40 starts at 32 and leaves 72 used.
void* CLayoutDisplayListMaster::takeScratch(uint64_t bytes) {
    // Offsets stay within the capacity, so neither sum can overflow.
    const uint64_t start = (m_scratchUsed + 15u) & ~uint64_t(15);
    // The start is compared first, because the subtraction would wrap if rounding up had carried
    // it past the capacity.
    if (start > m_scratchCapacity || bytes > m_scratchCapacity - start)
        return nullptr;
    m_scratchUsed = start + bytes;
    return m_scratch + start;
}

// Gives the texture one slot in the working context however often it is used. A null texture needs
// no slot and succeeds; a full context fails, and addDrawInfo then rejects the packet.
bool CLayoutDisplayListMaster::registerTexture(CDX11Texture* texture) {
    if (texture == nullptr)
        return true;
    if (findTexture(texture) >= 0)
        return true;
    if (m_working == nullptr || m_registeredTextures >= m_working->getCount())
        return false;
    m_working->getEntries()[m_registeredTextures++] = &texture->getData();
    return true;
}

bool CLayoutDisplayListMaster::registerTextures(const IDrawInfo* drawInfo) {
    const ISpriteDrawInfo* sprite = asSprite(drawInfo);
    if (sprite == nullptr)
        return true;
    switch (sprite->getKind()) {
    case kDrawKindText:
        // A text sprite may lack any of the three textures, as registerTexture accepts null.
        return registerTexture(sprite->getTextTexture()) && registerTexture(sprite->getShadowTexture()) &&
               registerTexture(sprite->getOutlineTexture());
    case kDrawKindSprite: {
        const uint32_t count = sprite->getTextureCount();
        // At most the first three stages are registered, even when the sprite reports more.
        for (uint32_t stage = 0; stage < count && stage < 3; ++stage) {
            S_TEXTURE_ENTRY entry;
            sprite->getTexture(stage, &entry);
            if (!registerTexture(entry.texture))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

int32_t CLayoutDisplayListMaster::findTexture(const CDX11Texture* texture) const {
    if (texture == nullptr || m_working == nullptr)
        return -1;
    // The slots hold the address of the texture's data record, so the search compares that address
    // and not the texture pointer.
    const S_TEXTURE_DATA* record = &texture->getData();
    S_TEXTURE_DATA* const* slots = m_working->getEntries();
    for (int32_t i = 0; i < m_registeredTextures; ++i)
        if (slots[i] == record)
            return i;
    return -1;
}

// Every test that can fail comes before the packet is stored, so a rejected call leaves the packet
// list as it was. Arena space and texture slots already taken stay in use until the next
// beginRecording.
bool CLayoutDisplayListMaster::addDrawInfo(IGraphicsResource* resource, IDrawInfo* drawInfo, bool copyResource) {
    if (drawInfo == nullptr || m_packetCount >= m_packetCapacity)
        return false;
    const bool viewMask = isViewMaskPacket(drawInfo);
    // The member is the last mask's index, so adding 1 gives the number of masks recorded.
    if (viewMask && m_viewMaskCount + 1 >= kMaxViewMasks)
        return false;
    IDrawInfo* packetInfo = drawInfo;
    // With an arena the packet keeps a copy, and the caller may change or drop its own draw info
    // afterwards. Without one the packet points at the caller's object, which must then outlive
    // the use of this recording.
    if (m_scratch != nullptr) {
        const uint64_t size = drawInfo->getCopySize();
        void* block = size != 0 ? takeScratch(size) : nullptr;
        packetInfo = block != nullptr ? drawInfo->copyTo(block) : nullptr;
        if (packetInfo == nullptr)
            return false;
    }
    if (!registerTextures(packetInfo))
        return false;
    IGraphicsResource* packetResource = resource;
    if (resource != nullptr && copyResource) {
        // A copy is made on request only; otherwise the packet refers to the caller's resource,
        // which has to stay alive until prepareStreams has called writeVertices on it.
        if (!resource->canCopy())
            return false;
        void* block = takeScratch(resource->getCopySize());
        packetResource = block != nullptr ? resource->copyTo(block) : nullptr;
        if (packetResource == nullptr)
            return false;
    }
    const prvt::S_DRAW_PACKET packet{packetInfo, packetResource, 0.0f};
    if (viewMask) {
        // Masks come first, in their recording order.
        const uint32_t at = uint32_t(m_viewMaskCount + 1);
        // With 2 masks among 5 packets, the new mask goes to place 2 and the 3 packets behind move
        // up by one. The capacity test at the top guarantees the extra place. A mask's place thus
        // equals the index that panes are tagged with.
        std::memmove(m_packets + at + 1, m_packets + at, (m_packetCount - at) * sizeof(prvt::S_DRAW_PACKET));
        m_packets[at] = packet;
        ++m_viewMaskCount;
    } else {
        m_packets[m_packetCount] = packet;
    }
    ++m_packetCount;
    return true;
}

// Decides whether the candidate can be drawn in one call with the packet that opened the batch.
// Comparing with the opener is enough, since everything already accepted matches it in the same
// respects.
bool CLayoutDisplayListMaster::batchAccepts(const prvt::S_DRAW_PACKET& opener,
                                            const prvt::S_DRAW_PACKET& candidate) const {
    const ISpriteDrawInfo* first = asSprite(opener.drawInfo);
    const ISpriteDrawInfo* next = asSprite(candidate.drawInfo);
    // Only sprites share a draw: a view mask or a text sprite is drawn on its own.
    if (first == nullptr || next == nullptr || first->getKind() != kDrawKindSprite ||
        next->getKind() != kDrawKindSprite)
        return false;
    if (next->isDrawCallSuppressed() != first->isDrawCallSuppressed() ||
        next->hasShaderParameters() != first->hasShaderParameters())
        return false;
    if (firstTexture(next) != firstTexture(first))
        return false;
    S_DRAW_BLEND_INFO a, b;
    first->getBlendInfo(&a);
    next->getBlendInfo(&b);
    // The blend alpha is left out on purpose: prepareStreams multiplies it into the vertex
    // colours, so sprites of different alpha can share a batch.
    if (a.blendDescription != b.blendDescription || a.alphaTestFunction != b.alphaTestFunction ||
        a.alphaTestReference != b.alphaTestReference)
        return false;
    if (next->hasShaderParameters()) {
        if (first->getTextureCount() != 1 || next->getTextureCount() != 1)
            return false;
        uint32_t ca[2] = {0, 0}, cb[2] = {0, 0};
        first->getInterpolationColours(ca);
        next->getInterpolationColours(cb);
        // One draw has one pair of interpolation colours, so sprites with shader parameters must
        // agree on both.
        if (ca[0] != cb[0] || ca[1] != cb[1])
            return false;
    }
    return true;
}

// Joins neighbouring packets into runs of a start and a count, without reordering, so the drawing
// order is kept. A mask, two matching sprites and one with another texture become (0, 1), (1, 2)
// and (3, 1).
void CLayoutDisplayListMaster::buildBatches() {
    m_batches.clear();
    if (m_packetCount == 0) {
        // An empty recording still gets one entry, with a count of 0, so the list holds at least
        // one batch.
        m_batches.add(S_DRAW_CALL_BATCHING_INFO{0, 0});
        return;
    }
    // The instanced shader variant holds the instancing bone count of matrices: no batch is larger.
    const int32_t bones = getLayoutRenderSettings().instancingBoneCount;
    // A bone count of 60 limits batches to 60; a count of 0 or 300 gives 255.
    const uint32_t limit = bones > 0 && uint32_t(bones) < kLargestBatch ? uint32_t(bones) : kLargestBatch;
    uint32_t i = 0;
    while (i < m_packetCount) {
        // Packets of other types belong to no batch. They also end a run, because batchAccepts
        // refuses them.
        if (m_packets[i].drawInfo->getDrawType() != kDrawTypeGeometry) {
            ++i;
            continue;
        }
        S_DRAW_CALL_BATCHING_INFO batch{int32_t(i), 1};
        uint32_t j = i + 1;
        while (j < m_packetCount && uint32_t(batch.count) < limit && batchAccepts(m_packets[i], m_packets[j])) {
            ++batch.count;
            ++j;
        }
        m_batches.add(batch);
        i = j;
    }
}

// Closes the recording. Batches refer to packets by position, so they are built after the masks
// are back in front; sorting has to be done before this call.
void CLayoutDisplayListMaster::endRecording() {
    if (m_recording == 0)
        return;
    if (m_viewMaskCount >= 0) {
        // Sorting may have moved masks back: bring them to the front in their order.
        const uint32_t masks = uint32_t(m_viewMaskCount + 1);
        uint32_t front = 0;
        for (uint32_t i = 0; i < m_packetCount && front < masks; ++i) {
            if (!isViewMaskPacket(m_packets[i].drawInfo))
                continue;
            if (i != front) {
                const prvt::S_DRAW_PACKET mask = m_packets[i];
                // Shifting the packets in between, rather than swapping, keeps their sorted order:
                // A, M0, B, M1 becomes M0, A, B, M1 and then M0, M1, A, B.
                std::memmove(m_packets + front + 1, m_packets + front, (i - front) * sizeof(prvt::S_DRAW_PACKET));
                m_packets[front] = mask;
            }
            ++front;
        }
    }
    if (isInstancedVertexMode())
        buildBatches();
    m_recording = 0;
}

void CLayoutDisplayListMaster::releaseStreams() {
    if (m_vertexStream != nullptr)
        m_vertexStream->release();
    if (m_indexStream != nullptr)
        m_indexStream->release();
    m_vertexStream = nullptr;
    m_indexStream = nullptr;
}

// Fills the next stream set from the recorded packets, then in instanced mode adds what each batch
// needs. It relies on the batches from endRecording. False means that no streams could be had or
// locked, or that a packet failed to write.
bool CLayoutDisplayListMaster::prepareStreams() {
    m_vertexUsed = 0;
    m_indexUsed = 0;
    CLayoutDisplayList::S_STREAM_SET* set = m_list != nullptr ? m_list->nextStreamSet() : nullptr;
    if (set == nullptr || set->vertices == nullptr || set->indices == nullptr)
        return false;
    // The new references are taken before the old ones are dropped. With a single stream set both
    // are the same objects, which could otherwise be destroyed in between.
    set->vertices->addRef();
    set->indices->addRef();
    releaseStreams();
    m_vertexStream = set->vertices;
    m_indexStream = set->indices;
    void* vertices = nullptr;
    void* indices = nullptr;
    m_vertexStream->lock(&vertices, GPU_LOCK_DISCARD);
    if (vertices == nullptr)
        return false;
    m_indexStream->lock(&indices, GPU_LOCK_DISCARD);
    if (indices == nullptr) {
        // The vertex stream is already locked at this point and must not stay so after the
        // failure.
        m_vertexStream->unlock();
        return false;
    }
    m_vertexWrite = static_cast<uint8_t*>(vertices);
    m_indexWrite = static_cast<uint8_t*>(indices);
    const uint32_t capacity = uint32_t(m_vertexStream->getSize()) < m_vertexCapacity ? uint32_t(m_vertexStream->getSize())
                                                                             : m_vertexCapacity;
    const uint32_t indexCapacity =
        m_indexStream->getByteSize() < m_indexCapacity ? m_indexStream->getByteSize() : m_indexCapacity;
    // The capacities are lowered to the real stream sizes while packets write, as appendQuad tests
    // against the members. The values from setup are put back at the end.
    const uint32_t savedVertexCapacity = m_vertexCapacity;
    const uint32_t savedIndexCapacity = m_indexCapacity;
    m_vertexCapacity = capacity;
    m_indexCapacity = indexCapacity;
    bool ok = true;
    for (uint32_t i = 0; i < m_packetCount && ok; ++i) {
        m_vertexStarts[i] = kNoVertices;
        if (m_packets[i].resource == nullptr)
            continue;
        const uint32_t before = m_vertexUsed;
        // The packet's resource writes into the locked memory through this master. Comparing the
        // used bytes before and after tells whether it wrote anything and where its vertices
        // begin.
        ok = m_packets[i].resource->writeVertices(m_self);
        if (m_vertexUsed != before)
            m_vertexStarts[i] = before;
    }
    if (ok && isInstancedVertexMode()) {
        auto* base = static_cast<uint8_t*>(vertices);
        const uint32_t stride = kLayoutInstancedVertexBytes;
        uint32_t packet = 0;
        for (uint32_t b = 0; b < m_batches.getCount(); ++b) {
            // Skips the same packets that buildBatches left out, which keeps the packet position
            // in step with the batches.
            while (packet < m_packetCount && m_packets[packet].drawInfo->getDrawType() != kDrawTypeGeometry)
                ++packet;
            const int32_t count = m_batches[b].count;
            for (int32_t j = 0; j < count && packet < m_packetCount; ++j, ++packet) {
                if (m_vertexStarts[packet] == kNoVertices)
                    continue;
                S_DRAW_BLEND_INFO blend;
                static_cast<const ISpriteDrawInfo*>(m_packets[packet].drawInfo)->getBlendInfo(&blend);
                // The position within the batch, starting at 0 for each one, goes into every
                // vertex of the packet as a float at byte 40, behind the colour at byte 36.
                const float instance = float(j);
                for (uint32_t v = 0; v < kQuadVertices; ++v) {
                    uint8_t* vertex = base + m_vertexStarts[packet] + v * stride;
                    std::memcpy(vertex + 40, &instance, sizeof(float));
                    uint32_t colour;
                    std::memcpy(&colour, vertex + 36, sizeof(colour));
                    // Scales the vertex alpha by the sprite's own, as sprites in one batch may
                    // differ in it: 200 with a blend alpha of 128 gives 25600 / 255 = 100. The
                    // result replaces just the top byte.
                    const uint32_t alpha = (colour >> 24) * blend.alpha / 255u;
                    colour = (colour & 0x00FFFFFFu) | alpha << 24;
                    std::memcpy(vertex + 36, &colour, sizeof(colour));
                }
            }
        }
    }
    m_vertexStream->unlock();
    m_indexStream->unlock();
    // Null write pointers make appendQuad refuse further quads once the memory is unlocked.
    m_vertexWrite = nullptr;
    m_indexWrite = nullptr;
    m_vertexCapacity = savedVertexCapacity;
    m_indexCapacity = savedIndexCapacity;
    return ok;
}

bool CLayoutDisplayListMaster::appendQuad(const float size[2], uint8_t anchor, const S_UV coords[3][4],
                                          const uint32_t colours[4]) {
    const uint32_t stride = getVertexStride();
    // Room in both streams is checked before either is written, so a refused quad leaves no
    // half-written data. The used sizes are compared first to keep the subtractions from wrapping.
    if (m_vertexWrite == nullptr || m_indexWrite == nullptr || m_vertexUsed > m_vertexCapacity ||
        m_vertexCapacity - m_vertexUsed < kQuadVertices * stride || m_indexUsed > m_indexCapacity ||
        m_indexCapacity - m_indexUsed < kQuadIndexBytes)
        return false;
    const float hx = size[0] * 0.5f;
    const float hy = size[1] * 0.5f;
    // The high four bits of the anchor choose left (0), right (2) or centre, the low four bits top
    // (0), bottom (2) or centre. A 100 by 40 quad with anchor 0x00 spans x 0 to 100 and y -40 to
    // 0; with 0x12 it spans x -50 to 50 and y 0 to 40.
    const uint32_t horizontal = anchor >> 4;
    const uint32_t vertical = anchor & 0x0Fu;
    const float cx = horizontal == 0 ? hx : (horizontal == 2 ? -hx : 0.0f);
    const float cy = vertical == 0 ? -hy : (vertical == 2 ? hy : 0.0f);
    const float left = cx - hx, right = cx + hx, bottom = cy - hy, top = cy + hy;
    // Corners run top-left, top-right, bottom-left, bottom-right; coords and colours are indexed
    // in the same order.
    const float cornerX[4] = {left, right, left, right};
    const float cornerY[4] = {top, top, bottom, bottom};
    const bool gamma = (getLayoutRenderSettings().renderFlags & kRenderFlagGammaVertices) != 0;
    // Two triangles: (top-left, bottom-left, bottom-right) and (top-left, bottom-right, top-right).
    static constexpr uint32_t kCorners[kQuadVertices] = {0, 2, 3, 0, 3, 1};
    uint8_t* out = m_vertexWrite + m_vertexUsed;
    for (uint32_t v = 0; v < kQuadVertices; ++v) {
        const uint32_t corner = kCorners[v];
        // Nine floats make 36 bytes: three for the position and a pair for each of three texture
        // coordinate sets. The colour follows at byte 36, so prepareStreams depends on this
        // layout.
        float floats[9] = {cornerX[corner], cornerY[corner], 0.0f};
        for (int set = 0; set < 3; ++set) {
            floats[3 + 2 * set] = coords[set][corner].u;
            floats[4 + 2 * set] = coords[set][corner].v;
        }
        const uint32_t colour = gamma ? gammaCorrectColor(colours[corner]) : colours[corner];
        std::memcpy(out, floats, sizeof(floats));
        std::memcpy(out + 36, &colour, sizeof(colour));
        // The wider vertex has four more bytes, zeroed here and filled with the batch position by
        // prepareStreams.
        if (stride == kLayoutInstancedVertexBytes)
            std::memset(out + 40, 0, 4);
        out += stride;
    }
    m_vertexUsed += kQuadVertices * stride;
    // Indices take two bytes, and each quad has as many indices as vertices, so half the used
    // bytes is also the number of vertices before this quad. After one quad 12 bytes are used and
    // the next gets indices 6 to 11.
    const uint16_t base = uint16_t(m_indexUsed / 2);
    uint16_t indices[6];
    for (uint16_t k = 0; k < 6; ++k)
        indices[k] = uint16_t(base + k);
    std::memcpy(m_indexWrite + m_indexUsed, indices, sizeof(indices));
    m_indexUsed += kQuadIndexBytes;
    return true;
}

namespace {

// Top-down stable merge sort of packets [lo, hi), splitting at the middle; a right-hand key moves
// ahead only when it is beyond the tolerance on the sorted side.
void mergeSortPackets(prvt::S_DRAW_PACKET* packets, prvt::S_DRAW_PACKET* buffer, uint32_t lo, uint32_t hi,
                      bool descending) {
    if (hi - lo < 2)
        return;
    const uint32_t mid = lo + (hi - lo) / 2;
    mergeSortPackets(packets, buffer, lo, mid, descending);
    mergeSortPackets(packets, buffer, mid, hi, descending);
    const auto rightFirst = [descending](float left, float right) {
        if (std::fabs(left - right) <= kSortKeyTolerance)
            return false;
        return descending ? right > left : right < left;
    };
    uint32_t a = lo, b = mid, k = lo;
    // On a tie the left packet is taken, which keeps packets with nearly equal keys in their
    // recorded order.
    while (a < mid && b < hi)
        buffer[k++] = rightFirst(packets[a].sortKey, packets[b].sortKey) ? packets[b++] : packets[a++];
    while (a < mid)
        buffer[k++] = packets[a++];
    while (b < hi)
        buffer[k++] = packets[b++];
    // The buffer is used at the same positions as the packets, so the merged range is copied
    // straight back and the caller finds it sorted in place.
    std::memcpy(packets + lo, buffer + lo, (hi - lo) * sizeof(prvt::S_DRAW_PACKET));
}

} // namespace

void CLayoutDisplayListMaster::sortPackets(bool descending) {
    mergeSortPackets(m_packets, m_sortBuffer, 0, m_packetCount, descending);
}

// Sorts by the straight distance between the point and the translation in the matrix's fourth row:
// a point at the origin and a translation of (3, 4, 0) give 5. It works only while recording,
// because endRecording then restores the masks and builds the batches on the new order.
void CLayoutDisplayListMaster::sortByDistance(const float point[3], bool descending) {
    if (m_recording == 0)
        return;
    for (uint32_t i = 0; i < m_packetCount; ++i) {
        const Matrix4* world = m_packets[i].drawInfo->getWorldMatrix();
        // A packet without a world matrix keeps the key it has, 0.0f from addDrawInfo unless it
        // was changed since, and is sorted by that.
        if (world == nullptr)
            continue;
        const float dx = world->at(3, 0) - point[0];
        const float dy = world->at(3, 1) - point[1];
        const float dz = world->at(3, 2) - point[2];
        m_packets[i].sortKey = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    sortPackets(descending);
}

void CLayoutDisplayListMaster::sortByDepth(bool descending) {
    if (m_recording == 0)
        return;
    for (uint32_t i = 0; i < m_packetCount; ++i) {
        const Matrix4* world = m_packets[i].drawInfo->getWorldMatrix();
        // The key is the plain z of the translation, sign included, and not a distance from a
        // viewer.
        if (world != nullptr)
            m_packets[i].sortKey = world->at(3, 2);
    }
    sortPackets(descending);
}

// ---- display list ----

CLayoutDisplayList* CLayoutDisplayList::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CLayoutDisplayList), alignof(CLayoutDisplayList),
                                                  prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    return new (memory) CLayoutDisplayList(allocator);
}

CLayoutDisplayList::CLayoutDisplayList(IMemoryAllocator* allocator) : m_allocator(allocator) {
    if (prvt::CMemoryAllocatorRes* resource = prvt::sclCreateAllocatorRes(allocator, allocator)) {
        m_masters.setAllocator(resource);
        m_streamSets.setAllocator(resource);
        prvt::sclReleaseRes(resource);
    }
}

CLayoutDisplayList::~CLayoutDisplayList() {
    // Has to run before the lists are released, since it walks them to release masters and
    // streams.
    finalize();
    m_masters.release();
    m_streamSets.release();
}

void CLayoutDisplayList::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CLayoutDisplayList();
    if (allocator != nullptr)
        allocator->free(this);
}

void CLayoutDisplayList::finalize() {
    for (uint32_t i = 0; i < m_masters.getCount(); ++i)
        m_masters[i]->release();
    m_masters.clear();
    for (uint32_t i = 0; i < m_streamSets.getCount(); ++i) {
        if (m_streamSets[i].vertices != nullptr)
            m_streamSets[i].vertices->release();
        if (m_streamSets[i].indices != nullptr)
            m_streamSets[i].indices->release();
    }
    m_streamSets.clear();
    m_lock.destroy();
    if (m_jobs != nullptr) {
        // The job manager's reference count is changed under the system lock, here as well as in
        // initialize.
        SystemLockScope scope;
        m_jobs->release();
    }
    m_jobs = nullptr;
    if (m_mapper != nullptr)
        m_mapper->release();
    m_mapper = nullptr;
    m_currentSet = nullptr;
    m_recordingSlot = m_lastDrawn = m_reader = m_writer = nullptr;
    m_masterCount = 0;
    m_creators = nullptr;
}

bool CLayoutDisplayList::initialize(CDX11GraphicsDevice* device, uint32_t masterCount, uint32_t vertexBytes,
                                    uint32_t indexBytes, uint32_t packetCapacity, uint32_t scratchBytes,
                                    int32_t textureSlots, prvt::CPerformReliablyJobQueueManager* jobs,
                                    const prvt::S_JOB_CREATOR_REGISTRY* creators, CFontsetCacheMapper* mapper) {
    // Starting from an empty list allows a second initialize. If a step below fails, whatever was
    // made stays in the lists until the next finalize releases it.
    finalize();
    // The count is stored in eight bits, which sets the upper bound of 255.
    if (device == nullptr || masterCount == 0 || masterCount > 255)
        return false;
    m_masters.reserve(masterCount);
    m_streamSets.reserve(masterCount);
    for (uint32_t i = 0; i < masterCount; ++i) {
        CLayoutDisplayListMaster* master = CLayoutDisplayListMaster::create(m_allocator);
        if (master == nullptr)
            return false;
        master->addRef();
        m_masters.add(master);
        if (m_masters.getCount() != i + 1) {
            master->release();
            return false;
        }
        if (!master->setup(device, this, vertexBytes, indexBytes, packetCapacity, scratchBytes, textureSlots))
            return false;
        if (i > 0)
            master->linkAfter(m_masters[i - 1], m_masters[0]);
    }
    for (uint32_t i = 0; i < masterCount; ++i) {
        S_STREAM_SET set{device->createVertexStream(nullptr, vertexBytes, 1),
                         device->createIndexStream(nullptr, indexBytes, 1, 1), nullptr};
        // Added before the null test, so that finalize releases the one stream that was created
        // when the other was not.
        m_streamSets.add(set);
        if (set.vertices == nullptr || set.indices == nullptr)
            return false;
    }
    // The sets are linked after the last one is added, as adding may move the elements and leave
    // earlier pointers stale. With 3 sets the last points back to the first.
    for (uint32_t i = 0; i < masterCount; ++i)
        m_streamSets[i].next = &m_streamSets[(i + 1) % masterCount];
    if (jobs != nullptr) {
        SystemLockScope scope;
        jobs->addRef();
    }
    m_jobs = jobs;
    if (mapper != nullptr)
        mapper->addRef();
    m_mapper = mapper;
    m_creators = creators;
    if (!m_lock.create())
        return false;
    m_masterCount = uint8_t(masterCount);
    m_recordingSlot = m_masters[0];
    return true;
}

// Hands out the slot's master to one writer at a time. Null means that a writer is active or the
// master is in use, and the caller may try again later. A successful call is ended with
// releaseRecording.
CLayoutDisplayListMaster* CLayoutDisplayList::acquireForRecording() {
    m_lock.enter();
    CLayoutDisplayListMaster* answer = nullptr;
    if (m_writer == nullptr && m_recordingSlot != nullptr && m_recordingSlot->tryTake()) {
        m_writer = m_recordingSlot;
        answer = m_writer;
    }
    m_lock.leave();
    return answer;
}

// Ends a recording. Publishing moves the recording slot on, which makes the recorded master the
// slot's predecessor, where acquireForDrawing looks for the newest one. Without publish the slot
// stays and its master is recorded again.
void CLayoutDisplayList::releaseRecording(bool publish) {
    m_lock.enter();
    if (publish && m_recordingSlot != nullptr) {
        CLayoutDisplayListMaster* recorded = m_recordingSlot;
        CLayoutDisplayListMaster* next = recorded->getNext();
        bool advance = true;
        // The next master was drawn last. If a reader is at work the slot stays put, and the next
        // recording replaces the one just made. Otherwise the drawn master is about to be
        // overwritten, so it is forgotten.
        if (next == m_lastDrawn) {
            if (m_reader != nullptr)
                advance = false;
            else
                m_lastDrawn = nullptr;
        }
        // Taken and given back at once: this only probes whether the next master is free. With a
        // single master the slot has nowhere to go.
        if (advance && next != recorded && next->tryTake()) {
            m_recordingSlot = next;
            next->giveBack();
        }
        if (m_jobs != nullptr)
            m_jobs->takeInPendingJobs();
    }
    if (m_writer != nullptr) {
        m_writer->giveBack();
        m_writer = nullptr;
    }
    m_lock.leave();
}

// Hands out one master to one reader at a time. With newest it takes the latest published master;
// otherwise it steps through them in order. With 4 masters, the slot at 3 and master 0 drawn last,
// newest answers 2 and stepping answers 1.
CLayoutDisplayListMaster* CLayoutDisplayList::acquireForDrawing(bool newest) {
    m_lock.enter();
    CLayoutDisplayListMaster* answer = nullptr;
    if (m_reader == nullptr && m_recordingSlot != nullptr) {
        if (newest || m_lastDrawn == nullptr || m_masterCount < 3) {
            CLayoutDisplayListMaster* published = m_recordingSlot->getPrevious();
            if (published->tryTake()) {
                m_reader = published;
                m_lastDrawn = published;
                answer = published;
            }
        } else if (m_lastDrawn->getNext() == m_recordingSlot) {
            // Nothing was published since the last drawing, so the same master is drawn again.
            if (m_lastDrawn->tryTake()) {
                m_reader = m_lastDrawn;
                answer = m_reader;
            }
        } else {
            CLayoutDisplayListMaster* next = m_lastDrawn->getNext();
            if (next->tryTake()) {
                m_reader = next;
                m_lastDrawn = next;
                answer = next;
            }
        }
    }
    m_lock.leave();
    return answer;
}

// The last drawn master stays remembered, as the next acquireForDrawing steps on from it.
void CLayoutDisplayList::releaseDrawing() {
    m_lock.enter();
    if (m_reader != nullptr) {
        m_reader->giveBack();
        m_reader = nullptr;
    }
    m_lock.leave();
}

// Waits for each master in turn until it is free. The calling thread must not hold one itself, or
// the loop never ends.
void CLayoutDisplayList::clearAllMasters() {
    m_lock.enter();
    const uint32_t count = m_masterCount;
    m_lock.leave();
    for (uint32_t i = 0; i < count; ++i) {
        CLayoutDisplayListMaster* master = m_masters[i];
        for (;;) {
            m_lock.enter();
            const bool taken = master->tryTake();
            // The lock is released before waiting because the holder needs it to give the master
            // back.
            m_lock.leave();
            if (taken)
                break;
            platform::Sleep(0);
        }
        master->clearContents();
        m_lock.enter();
        master->giveBack();
        m_lock.leave();
    }
}

// Goes round the stream sets, one per call, starting with the first. With several sets, those
// filled before are left alone until their turn comes again; with one set it is the same each
// time, and with none the answer is null.
CLayoutDisplayList::S_STREAM_SET* CLayoutDisplayList::nextStreamSet() {
    m_lock.enter();
    if (m_currentSet == nullptr)
        m_currentSet = m_streamSets.getCount() != 0 ? &m_streamSets[0] : nullptr;
    else if (m_streamSets.getCount() > 1)
        m_currentSet = m_currentSet->next;
    S_STREAM_SET* answer = m_currentSet;
    m_lock.leave();
    return answer;
}

// The lock covers just the attempt to take the queue, so jobs run without blocking the other
// methods. After a non-null answer the caller must call unlockDestructionJobQueue, as
// beginRecording does.
prvt::JobQueue* CLayoutDisplayList::lockDestructionJobQueue() {
    m_lock.enter();
    prvt::JobQueue* queue = m_jobs != nullptr ? m_jobs->tryTakeDestructionJobs() : nullptr;
    m_lock.leave();
    return queue;
}

void CLayoutDisplayList::unlockDestructionJobQueue() {
    m_lock.enter();
    if (m_jobs != nullptr)
        m_jobs->giveBackDestructionJobs();
    m_lock.leave();
}

// Works like lockDestructionJobQueue for the work jobs, and unlockReliableJobQueue gives the queue
// back.
prvt::JobQueue* CLayoutDisplayList::lockReliableJobQueue() {
    m_lock.enter();
    prvt::JobQueue* queue = m_jobs != nullptr ? m_jobs->tryTakeWorkJobs() : nullptr;
    m_lock.leave();
    return queue;
}

void CLayoutDisplayList::unlockReliableJobQueue() {
    m_lock.enter();
    if (m_jobs != nullptr)
        m_jobs->giveBackWorkJobs();
    m_lock.leave();
}

// Takes in pending jobs without a recording being published; otherwise releaseRecording does this.
void CLayoutDisplayList::flushReliableJobs() {
    m_lock.enter();
    if (m_jobs != nullptr)
        m_jobs->takeInPendingJobs();
    m_lock.leave();
}

// No reference is added for the caller, so the list's own is what keeps the mapper alive, and
// finalize drops it.
CFontsetCacheMapper* CLayoutDisplayList::getFontsetCacheMapper() {
    m_lock.enter();
    CFontsetCacheMapper* mapper = m_mapper;
    m_lock.leave();
    return mapper;
}

// The master is only looked up, not taken, so nothing stops it from being recorded again
// meanwhile. Drawing goes through acquireForDrawing instead.
CLayoutDisplayListMaster* CLayoutDisplayList::getNewestMaster() {
    m_lock.enter();
    CLayoutDisplayListMaster* master = m_recordingSlot != nullptr ? m_recordingSlot->getPrevious() : nullptr;
    m_lock.leave();
    return master;
}

CLayoutDisplayListMaster* CLayoutDisplayList::getRecordingMaster() {
    m_lock.enter();
    CLayoutDisplayListMaster* master = m_recordingSlot;
    m_lock.leave();
    return master;
}

uint32_t CLayoutDisplayList::getMasterCount() {
    m_lock.enter();
    const uint32_t count = m_masterCount;
    m_lock.leave();
    return count;
}

const prvt::S_JOB_CREATOR_REGISTRY* CLayoutDisplayList::getJobCreatorRegistry() {
    m_lock.enter();
    const prvt::S_JOB_CREATOR_REGISTRY* creators = m_creators;
    m_lock.leave();
    return creators;
}

} // namespace vxgl::scl
