// Layout display lists: where the screen layouts of one draw list are recorded for drawing. A
// display list keeps a ring of masters, so that one master is recorded while another is drawn.
// A master records draw packets (a pane's draw information with its graphics resource), groups
// runs of packets that can share a draw call into batches when recording ends, and, when it is
// drawn, writes the packets' quads into the next pair of dynamic vertex and index streams.
#pragma once

#include <atomic>
#include <cstdint>

#include "screenlayout/DrawInfo.h"
#include "screenlayout/LayoutLock.h"
#include "screenlayout/LayoutRenderSettings.h"
#include "screenlayout/ReliableJobQueue.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11GraphicsDevice;
class CDX11IndexStream;
class CDX11TexContext;
class CDX11Texture;
class CDX11VertexStream;
class CFontsetCacheMapper;
} // namespace vxgl

namespace vxgl::scl {

class CLayout;
class CLayoutDisplayList;

namespace prvt {
// The draw information is an ISpriteDrawInfo for draw type 0 and an ITextDrawInfo for draw type 1.
struct S_DRAW_PACKET {
    IDrawInfo* drawInfo = nullptr;
    IGraphicsResource* resource = nullptr;
    float sortKey = 0.0f;
};
} // namespace prvt

// Layout vertices: position, three texture coordinate pairs, packed colour (alpha in the top
// byte), and in instanced mode the packet's place in its batch.
inline constexpr uint32_t kLayoutVertexBytes = 40;
inline constexpr uint32_t kLayoutInstancedVertexBytes = 44;
inline constexpr uint32_t kQuadVertices = 6;
inline constexpr uint32_t kQuadIndexBytes = 12;
// More view masks than this in one recording are refused.
inline constexpr int32_t kMaxViewMasks = 33;
// Sort keys this close count as equal.
inline constexpr float kSortKeyTolerance = 0.0011920929f;

class CLayoutDisplayListMaster final : public CResource {
public:
    struct S_DRAW_CALL_BATCHING_INFO {
        int32_t first;
        int32_t count;
    };

    static CLayoutDisplayListMaster* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    bool setup(CDX11GraphicsDevice* device, CLayoutDisplayList* list, uint32_t vertexBytes, uint32_t indexBytes,
               uint32_t packetCapacity, uint32_t scratchBytes, int32_t textureSlots);

    bool beginRecording();
    // Asks each top-level pane of the layout to draw itself into the master.
    bool recordLayout(CLayout* layout);
    // Without scratch the caller keeps the draw information alive until the master is drawn.
    bool addDrawInfo(IGraphicsResource* resource, IDrawInfo* drawInfo, bool copyResource);
    void endRecording();
    bool prepareStreams();
    // Corners and coordinate sets in the order top-left, top-right, bottom-left, bottom-right.
    bool appendQuad(const float size[2], uint8_t anchor, const S_UV coords[3][4], const uint32_t colours[4]);
    int32_t findTexture(const CDX11Texture* texture) const;
    void sortByDistance(const float point[3], bool descending);
    void sortByDepth(bool descending);
    // Empties packets and batches (the display list's clear).
    void clearContents();

    CLayoutDisplayListMaster* getNext() const { return m_next; }
    CLayoutDisplayListMaster* getPrevious() const { return m_previous; }
    // The device texture context the master's packets fill: slot i holds the record of the i-th
    // distinct texture they use (null past the registered count).
    CDX11TexContext* getTextureContext() const { return m_working; }
    int32_t getRegisteredTextureCount() const { return m_registeredTextures; }
    bool isRecording() const { return m_recording != 0; }
    bool isInstancedVertexMode() const { return getLayoutRenderSettings().instancedVertex != 0; }
    uint32_t getVertexStride() const { return isInstancedVertexMode() ? kLayoutInstancedVertexBytes : kLayoutVertexBytes; }
    CLayoutDisplayList* getDisplayList() const { return m_list; }

    uint32_t getPacketCount() const { return m_packetCount; }
    const prvt::S_DRAW_PACKET& getPacket(uint32_t index) const { return m_packets[index]; }
    uint32_t getBatchCount() const { return m_batches.getCount(); }
    const S_DRAW_CALL_BATCHING_INFO& getBatch(uint32_t index) const { return m_batches[index]; }
    int32_t getViewMaskCount() const { return m_viewMaskCount + 1; }
    CDX11VertexStream* getVertexStream() const { return m_vertexStream; }
    CDX11IndexStream* getIndexStream() const { return m_indexStream; }
    uint32_t getVertexBytesUsed() const { return m_vertexUsed; }
    uint32_t getIndexBytesUsed() const { return m_indexUsed; }
    uint64_t getScratchUsed() const { return m_scratchUsed; }
    uint64_t getScratchCapacity() const { return m_scratchCapacity; }

    // The in-use flag, taken and given back under the display list's lock.
    bool tryTake() { return prvt::takeBusyWord(m_inUse); }
    void giveBack() { prvt::giveBusyWord(m_inUse); }
    bool isInUse() const { return m_inUse.load() != 0; }
    void linkAfter(CLayoutDisplayListMaster* previous, CLayoutDisplayListMaster* next);

private:
    explicit CLayoutDisplayListMaster(IMemoryAllocator* allocator);
    ~CLayoutDisplayListMaster() override;

    void* takeScratch(uint64_t bytes);
    bool registerTextures(const IDrawInfo* drawInfo);
    bool registerTexture(CDX11Texture* texture);
    void buildBatches();
    void sortPackets(bool descending);
    void releaseStreams();
    bool batchAccepts(const prvt::S_DRAW_PACKET& opener, const prvt::S_DRAW_PACKET& candidate) const;

    IMemoryAllocator* m_allocator;
    CLayoutDisplayList* m_list = nullptr;
    prvt::S_DRAW_PACKET* m_packets = nullptr;
    // The merge sort's second half, allocated with the packets.
    prvt::S_DRAW_PACKET* m_sortBuffer = nullptr;
    // Where each packet's vertices start in the mapped stream (kNoVertices without any).
    uint32_t* m_vertexStarts = nullptr;
    uint32_t m_packetCount = 0;
    uint32_t m_packetCapacity = 0;
    prvt::S_SCL_ARRAY_EX<S_DRAW_CALL_BATCHING_INFO> m_batches;
    uint8_t* m_scratch = nullptr;
    uint64_t m_scratchUsed = 0;
    uint64_t m_scratchCapacity = 0;
    bool m_ownsScratch = false;
    CLayoutDisplayListMaster* m_self;
    CDX11TexContext* m_context = nullptr;
    CDX11TexContext* m_working = nullptr;
    int32_t m_registeredTextures = 0;
    CDX11VertexStream* m_vertexStream = nullptr;
    CDX11IndexStream* m_indexStream = nullptr;
    uint8_t* m_vertexWrite = nullptr;
    uint8_t* m_indexWrite = nullptr;
    uint32_t m_vertexCapacity = 0;
    uint32_t m_indexCapacity = 0;
    uint32_t m_vertexUsed = 0;
    uint32_t m_indexUsed = 0;
    std::atomic<int32_t> m_inUse{0};
    int32_t m_viewMaskCount = -1;
    uint8_t m_recording = 0;
    CLayoutDisplayListMaster* m_next;
    CLayoutDisplayListMaster* m_previous;
};

class CLayoutDisplayList final : public CSafeResource {
public:
    struct S_STREAM_SET {
        CDX11VertexStream* vertices;
        CDX11IndexStream* indices;
        S_STREAM_SET* next;
    };

    static CLayoutDisplayList* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    bool initialize(CDX11GraphicsDevice* device, uint32_t masterCount, uint32_t vertexBytes, uint32_t indexBytes,
                    uint32_t packetCapacity, uint32_t scratchBytes, int32_t textureSlots,
                    prvt::CPerformReliablyJobQueueManager* jobs, const prvt::S_JOB_CREATOR_REGISTRY* creators,
                    CFontsetCacheMapper* mapper);
    void finalize();

    CLayoutDisplayListMaster* acquireForRecording();
    void releaseRecording(bool publish);
    CLayoutDisplayListMaster* acquireForDrawing(bool newest);
    void releaseDrawing();
    void clearAllMasters();
    S_STREAM_SET* nextStreamSet();

    prvt::JobQueue* lockDestructionJobQueue();
    void unlockDestructionJobQueue();
    prvt::JobQueue* lockReliableJobQueue();
    void unlockReliableJobQueue();
    void flushReliableJobs();

    CFontsetCacheMapper* getFontsetCacheMapper();
    CLayoutDisplayListMaster* getNewestMaster();
    CLayoutDisplayListMaster* getRecordingMaster();
    uint32_t getMasterCount();
    const prvt::S_JOB_CREATOR_REGISTRY* getJobCreatorRegistry();
    CLayoutDisplayListMaster* getMaster(uint32_t index) const {
        return index < m_masters.getCount() ? m_masters[index] : nullptr;
    }
    IMemoryAllocator* getAllocator() const { return m_allocator; }

private:
    explicit CLayoutDisplayList(IMemoryAllocator* allocator);
    ~CLayoutDisplayList() override;

    IMemoryAllocator* m_allocator;
    prvt::S_SCL_ARRAY_EX<CLayoutDisplayListMaster*> m_masters;
    prvt::S_SCL_ARRAY_EX<S_STREAM_SET> m_streamSets;
    CFontsetCacheMapper* m_mapper = nullptr;
    S_STREAM_SET* m_currentSet = nullptr;
    prvt::CLayoutLock m_lock;
    prvt::CPerformReliablyJobQueueManager* m_jobs = nullptr;
    CLayoutDisplayListMaster* m_recordingSlot = nullptr;
    CLayoutDisplayListMaster* m_lastDrawn = nullptr;
    CLayoutDisplayListMaster* m_reader = nullptr;
    CLayoutDisplayListMaster* m_writer = nullptr;
    uint8_t m_masterCount = 0;
    const prvt::S_JOB_CREATOR_REGISTRY* m_creators = nullptr;
};

} // namespace vxgl::scl
