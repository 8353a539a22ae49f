// The Vulkan executor: one of the device executors (DeviceExecutor.h), chosen with
// NERITH_GPU=vulkan. It keeps the seam's resources on a Vulkan device (VulkanResources.h) and runs
// clears, copies, draws and dispatches there. A resource keeps CPU bytes only while the CPU reads
// or writes them: a dynamic or staging resource always (maps return them), any other from a CPU
// access until the device holds the same bytes again or writes the resource. Work the device
// leaves out (a frame NERITH_GPU_RENDER_FRAMES leaves out, a resource or a state it cannot hold)
// is done on the CPU bytes instead (ResourceBytes.h), so the next use on the device finds it.
//
// Work is recorded into one command buffer at a time and submitted at a flush, a present or when
// the CPU reads what the device wrote, and early when the device has run out of work (draw).
// Staging resources live in host memory, so what the device copies into one is read there once
// its submission is done; a copy out of bytes the CPU holds newest is made on the CPU. A draw from
// a state that changed only in part since the last draw takes what that one made of the rest
// (DrawMemo). Every image stays in the GENERAL layout; a global memory barrier separates each
// transfer, dispatch and render-pass instance from what came before, and draws to the same
// targets share one dynamic-rendering instance.
#pragma once

#include "CommandMemory.h"
#include "VulkanContext.h"
#include "VulkanPipelines.h"
#include "VulkanResources.h"

#include "../DeviceExecutor.h"
#include "../GpuTimeline.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <span>
#include <vector>

namespace platform::gpu::vulkan {

class ExecutorResolver;

class VulkanExecutor final : public DeviceExecutor, public std::enable_shared_from_this<VulkanExecutor> {
public:
    // Validation messages go to `sink` until detachDevice; queries the device does not run
    // complete on `timeline` (null: a device that runs no queries, as executorAvailable makes).
    static std::shared_ptr<VulkanExecutor> create(bool validation, std::shared_ptr<GpuTimeline> timeline,
                                                  VulkanContext::MessageSink sink, std::string* why);
    ~VulkanExecutor() override;
    VulkanExecutor(const VulkanExecutor&) = delete;
    VulkanExecutor& operator=(const VulkanExecutor&) = delete;

    // The executor's operations (DeviceExecutor.h).
    Executor kind() const override { return Executor::Vulkan; }
    // A new resource's device side. The subresources its creation filled go to the device now
    // and keep no CPU bytes where nothing on the CPU maps them; the others are zero, their
    // device objects made at first use.
    void adopt(Resource& resource, const std::vector<bool>& filled) override;
    void update(Resource& resource, uint32_t subresource, DeviceBytes bytes) override;
    void clearColor(View& view, const float color[4], std::span<const uint8_t> texel) override;
    void clearDepthStencil(View& view, uint32_t flags, float depth, uint8_t stencil) override;
    void copyResource(Resource& destination, Resource& source) override;
    void copyRegion(Resource& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y, uint32_t z,
                    Resource& source, uint32_t sourceSubresource, const Box* box) override;
    void streamOutTargets(const PipelineState& state) override;
    void draw(const PipelineState& state, Call call, const uint32_t* counts, int32_t baseVertex,
              Buffer* arguments) override;
    void dispatch(const PipelineState& state, const uint32_t* counts) override;
    // Events, timestamps and the disjoint query around them complete with the device's
    // submission of the work before their end (a timestamp writes the GPU clock); an occlusion
    // query counts the samples the device draws between its begin and end. A query whose end no
    // flush (Flush, a present, a read-back) has followed is not reached unless the call flushes,
    // even where the executor submitted that work early of its own accord. One a flush has
    // followed is waited for by a read that flushes; a read that does not flush never waits: it
    // finds the query reached once the device has done the work before its end, so what it
    // answers follows the device's pace, as on Direct3D. The disjoint query reports the
    // device's tick rate and a clock that never jumped, as Direct3D does on a device whose clock
    // runs steadily. An occlusion query the device did not run completes on the timeline.
    void beginQuery(Query& query) override;
    void endQuery(Query& query) override;
    Result queryData(Query& query, void* data, uint32_t size, bool flush) override;
    // Submits what is recorded.
    void flush() override;
    // The end of a frame: submits it and, when `counted`, counts the present
    // (NERITH_GPU_RENDER_FRAMES; SwapChain::presentCount says which presents count).
    void present(bool counted) override;
    // A Vulkan swapchain on the window's surface (VulkanPresent.h).
    std::unique_ptr<WindowOutput> showIn(WindowHandle window, std::string* why) override;
    ExecutorCounters counters() override;
    void detachDevice() override;

    VulkanContext& context() { return *m_context; }
    uint64_t timestampFrequency();
    // The device side of a resource: its CPU access (a read back of what the device wrote, or
    // the CPU's bytes taken as newer), and its retirement as it goes.
    void cpuAccess(VulkanResource& mirror, uint32_t subresource, ExecutorSide::Access access);
    void retire(VulkanResource& mirror);
    // Waits until the device has done everything submitted.
    void finish();
    // Under the submission lock: submits what is recorded and waits until the device is idle
    // (vkDeviceWaitIdle uses every queue, so no other thread may submit meanwhile).
    void waitIdle();

    // For the swap chain's window (VulkanPresent.h): a texture's device image, in the GENERAL layout.
    struct PresentSource {
        VkImage image = VK_NULL_HANDLE;
        VkFormat format = VK_FORMAT_UNDEFINED;
        VkExtent2D extent{};
        VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    };
    // With the submission lock held: brings the texture's first subresource up to date on the
    // device, submits the work recorded so far and calls `use` with its image (work `use` submits
    // to the queue comes after it). False, without calling `use`, for a texture the device cannot
    // hold.
    bool withPresentSource(Resource& texture, const std::function<void(const PresentSource&)>& use);

private:
    struct Chunk {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        uint8_t* mapped = nullptr;
        VkDeviceSize size = 0;
        VkDeviceSize used = 0;
    };
    // One command buffer in flight, with the upload memory its commands read.
    struct Slot {
        // What the pool's commands are allocated from (made before the pool, freed after it).
        std::unique_ptr<CommandMemory> memory;
        VkCommandPool pool = VK_NULL_HANDLE;
        VkCommandBuffer commands = VK_NULL_HANDLE;
        VkFence fence = VK_NULL_HANDLE;
        uint64_t serial = 0;
        std::vector<Chunk> chunks;
        size_t chunkAt = 0;
        std::vector<VkBufferView> bufferViews;
    };
    struct Retired {
        uint64_t serial;
        VkBuffer buffer;
        VkImage image;
        VkDeviceMemory memory;
        VkImage shadow;
        VkDeviceMemory shadowMemory;
        std::vector<VkImageView> imageViews;
        std::vector<VkBufferView> bufferViews;
    };
    // Where a buffer's bytes are on the device.
    struct BufferPlace {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceSize offset = 0;
    };

    VulkanExecutor() = default;
    friend class ExecutorResolver;
    void message(const std::string& text);
    void note(const std::string& text);
    // Whether the device executes work now (NERITH_GPU_RENDER_FRAMES can leave frames out).
    bool active();
    // The work on the device; false when it did not run there (the CPU bytes take it instead).
    // texel: the colour packed in the view's format, copied over the slices a volume's target view
    // covers when it covers only part of them.
    bool clearColorOnDevice(View& view, const float color[4], std::span<const uint8_t> texel);
    bool clearDepthStencilOnDevice(View& view, uint32_t flags, float depth, uint8_t stencil);
    // A clear that repeats what the image holds (VulkanResource::heldClears) is left out.
    static bool holdsClear(const VulkanResource& mirror, const std::vector<uint32_t>& subresources,
                           const VulkanResource::HeldClear& clear);
    static void holdClear(VulkanResource& mirror, uint32_t subresource, const VulkanResource::HeldClear& clear,
                          const VulkanResource::HeldClear& before);
    bool copyResourceOnDevice(Resource& destination, Resource& source);
    bool copyRegionOnDevice(Resource& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                            uint32_t z, Resource& source, uint32_t sourceSubresource, const Box* box);
    // Queries on the device: an end is noted with the submission it goes into and the flush count;
    // a timestamp writes the GPU clock. kOk with the value (ticks of timestampFrequency for a
    // timestamp), kFalse while no flush came after the query's end; a query in flushed work is
    // waited for by a read of `flush` (which flushes first) and never by one without it, which
    // answers kFalse until the device has done that work.
    void endOnDevice(uint32_t type, Query::Progress& progress);
    Result deviceQueryData(uint32_t type, const Query::Progress& progress, uint64_t* ticks, bool flush);
    // Occlusion queries: a begin counts the samples that pass the depth and stencil tests into
    // `slots` (cleared first) until its end; false when the device does not run it (a frame
    // NERITH_GPU_RENDER_FRAMES leaves out, no query pool). The count is read as an event is,
    // summed over the slots.
    bool beginOcclusion(Query& query, std::vector<uint32_t>& slots);
    void endOcclusion(Query& query, Query::Progress* progress);
    Result occlusionData(const Query::Progress& progress, uint64_t* samples, bool flush);
    // Whether a resource keeps CPU bytes while the device holds the same: what the CPU maps, and
    // what the device cannot hold.
    static bool keepsCpuBytes(const VulkanResource& mirror);
    // Copies made on the CPU bytes (copyResource, copyRegion).
    static bool cpuHoldsNewest(Resource& resource, uint32_t subresource);
    static void fedByCpu(Resource& resource);
    // The device holds the newest bytes of the subresource now: CPU bytes nothing maps go.
    void onDeviceOnly(VulkanResource& mirror, uint32_t subresource);
    bool start();
    VkCommandBuffer commands();
    void endRendering();
    void barrier();
    VkCommandBuffer transfer();
    // Submits what is recorded (`early`: on the executor's own account, not a flush of the calls
    // made, which the queries count) and, with `wait`, waits for it.
    void submit(bool wait, bool early = false);
    // Flushes so far, and whether work was recorded since the last (submitted early or not).
    uint64_t m_flushes = 1;
    bool m_unflushed = false;
    uint64_t flushOfEnd() const;
    // Whether the device has run every submission (the last one's fence has signalled).
    bool deviceIdle();
    bool m_submittedEarly = false;
    uint64_t m_drawsSinceSubmit = 0;
    static constexpr uint64_t kEarlyDraws = 256, kEarlyCheck = 64;
    void waitSlot(Slot& slot);
    void collect();
    bool allocate(VkDeviceSize size, VkDeviceSize alignment, Chunk*& chunk, VkDeviceSize& offset);
    bool makeBuffer(VkDeviceSize size, VkBufferUsageFlags usage, VkMemoryPropertyFlags required,
                    VkMemoryPropertyFlags preferred, VkBuffer& buffer, VkDeviceMemory& memory, uint8_t** mapped);
    // Every use on the device asks, so the made resource answers inline.
    bool make(VulkanResource& mirror) { return mirror.made ? !mirror.unusable : makeFirst(mirror); }
    bool makeFirst(VulkanResource& mirror);
    bool bindImageMemory(VkImage image, VkDeviceMemory& memory, VkDeviceSize* bytes);
    VulkanResource* mirrorOf(Resource* resource);
    // The device holds the newest bytes of the subresource (uploaded or cleared to zero when the CPU's were newer).
    bool upload(VulkanResource& mirror, uint32_t subresource);
    bool uploadAll(VulkanResource& mirror);
    void readBack(VulkanResource& mirror, uint32_t subresource);
    // Staging textures in host memory.
    static VkDeviceSize stagedBytes(const VulkanResource& mirror, uint32_t subresource);
    bool makeStaged(VulkanResource& mirror);
    bool uploadStaged(VulkanResource& mirror, uint32_t subresource);
    bool stagedRegions(const VulkanResource& staged, uint32_t subresource, uint32_t x, uint32_t y, uint32_t z,
                       VkImageSubresourceLayers layers, VkOffset3D offset, VkExtent3D extent,
                       std::vector<VkBufferImageCopy>& out) const;
    void waitForWrite(const VulkanResource& mirror);
    bool readBackMemory(VkDeviceSize size, VkBuffer& buffer, uint8_t*& mapped);
    void releaseReadBackMemory();
    void dropReadBackMemory();
    bool resolveForReadBack(VulkanResource& mirror, uint32_t subresource, VkImage& image, VkDeviceMemory& memory);
    bool bufferPlace(VulkanResource& mirror, BufferPlace& place);
    void written(VulkanResource& mirror, uint32_t subresource);
    // After a whole copy of a depth image into another of its format: the copy noted, and a
    // copy that brought the depth the destination already held counted as no change of it.
    static void copiedDepth(VulkanResource& to, const VulkanResource& from, uint64_t writesBefore);
    bool clearVolumeSlices(VulkanResource& mirror, uint32_t mip, uint32_t first, uint32_t count,
                           std::span<const uint8_t> texel);
    VkImageSubresourceRange range(const VulkanResource& mirror, uint32_t subresource) const;
    // colourCopy: a shader view of a depth reads its colour copy (when it has one).
    VkImageView imageView(VulkanResource& mirror, const ViewDesc& desc, uint32_t kind, bool attachment,
                          bool colourCopy = false);
    VkBufferView bufferView(VulkanResource& mirror, VkFormat format, VkDeviceSize offset, VkDeviceSize range);
    // A draw, in steps (each answers false with what stops the draw in `why`; an empty `why`:
    // the draw has nothing to execute).
    void drawGraphics(const PipelineState& state, Call call, const uint32_t* counts, int32_t baseVertex,
                      Buffer* arguments);
    // The last draw's state with only its shader-resource views, samplers, constant buffers or
    // vertex and index buffers bound anew (or streamed ones rewritten), in the same render-pass
    // instance: only those are prepared and pushed or bound, and the pipeline, targets and dynamic
    // state stay. False: the draw takes the whole way (drawGraphics), which it has left as it found.
    // `streamedMoves`: what new bytes in streamed buffers moved since the last draw (m_streamedMoves).
    bool drawWithNewViews(const PipelineState& state, Call call, const uint32_t* counts, int32_t baseVertex,
                          uint32_t streamedMoves);
    void skipDraw(const std::string& why);
    struct DrawTargets {
        TargetFormats formats;
        std::array<VkImageView, kRenderTargetSlots + 1> views{}; // the targets, then depth
        VkRenderingAttachmentInfo colors[kRenderTargetSlots] = {};
        VkRenderingAttachmentInfo depth{};
        VkRenderingAttachmentInfo stencil{};
        VkExtent2D extent{UINT32_MAX, UINT32_MAX};
        uint32_t layers = UINT32_MAX;
    };
    struct VertexInput {
        struct Place {
            uint32_t slot;
            BufferPlace place;
            VkDeviceSize stride;
        };
        Place vertices[kVertexBufferSlots];
        uint32_t vertexCount = 0;
        bool indexed = false;
        BufferPlace indices;
        VkIndexType indexType = VK_INDEX_TYPE_UINT16;
    };
    using StreamOutputs = std::array<VulkanResource*, kStreamOutSlots>;
    bool autoDrawSource(const PipelineState& state, VulkanResource*& source, std::string& why);
    bool prepareStreamOut(const PipelineState& state, const StreamOutput& output, StreamOutDeclaration& declaration,
                          StreamOutputs& outputs, std::string& why);
    bool attachTargets(const PipelineState& state, DrawTargets& targets, std::string& why);
    bool placeVertexInput(const PipelineState& state, const BoundPipeline& bound, Call call, VertexInput& input,
                          std::string& why);
    VkCommandBuffer beginRendering(const DrawTargets& targets);
    void bindVertexInput(VkCommandBuffer commandBuffer, const VertexInput& input);
    void recordDrawCommand(VkCommandBuffer commandBuffer, const PipelineState& state, Call call, const uint32_t* counts,
                           int32_t baseVertex, const BufferPlace& arguments, const VulkanResource* autoSource,
                           const StreamOutputs* outputs);
    void dispatchCompute(const PipelineState& state, const uint32_t* counts);
    // The parts of what a draw binds that prepareBindings brings to the device.
    static constexpr uint32_t kPrepareConstants = 1, kPrepareResources = 2, kPrepareTargets = 4,
                              kPrepareInput = 8, kPrepareAll = 15;
    bool prepareBindings(const PipelineState& state, bool compute, uint32_t parts);
    void markBindingsWritten(const PipelineState& state, bool compute);
    static uint32_t maskedTargets(const PipelineState& state);
    bool programsHaveCode(const PipelineState& state, bool compute);
    bool prepareShadow(VulkanResource& mirror);
    // Whether the device filters the depth image's format linearly (then its readers never need the
    // colour copy); asked of the device once per image.
    bool depthFilterable(VulkanResource& mirror);
    // Whether the program of `stage` reads the depth texture at register tN of `state` through its
    // colour copy: the device cannot filter the depth's format and the program may filter it, or
    // the draw writes the depth it reads. Otherwise it reads the depth image as it lies.
    bool readsColourCopy(VulkanResource& mirror, const PipelineState& state, int stage, uint32_t slot);
    // A program reads a depth image as it lies: writes into it since its last such read finish
    // first (a render-pass instance that may have written it ends, as the colour copy's transfer
    // would end it).
    void readDepthAsItLies(VulkanResource& mirror);
    // The depth target a draw writes depth values into (null: none).
    static VulkanResource* depthWritten(const PipelineState& state);
    void depthDrawn();
    // Whether the colour copy of a depth image may be behind its depth (prepareShadow has work).
    static bool shadowMayLag(const VulkanResource& mirror) {
        return mirror.shadowWrites != mirror.depthWrites && mirror.samples == VK_SAMPLE_COUNT_1_BIT &&
               isDepthFormat(mirror.format);
    }
    // NERITH_GPU_RENDER_FRAMES: whether work into the target runs in this frame (see the
    // definition), with the target noted as written in this frame.
    bool decideTarget(VulkanResource& mirror);
    // Whether work writing `targets` and reading `sources` runs in this frame.
    bool runsInto(VulkanResource* const* targets, size_t count, Resource* const* sources, size_t sourceCount);
    bool runsInto(Resource& target, Resource* source);
    bool runsInto(const PipelineState& state, bool compute);

    std::unique_ptr<VulkanContext> m_context;
    std::shared_ptr<GpuTimeline> m_timeline;
    std::mutex m_sinkLock;
    VulkanContext::MessageSink m_sink;
    // The submission lock: every recording, submission and mirror change holds it.
    std::recursive_mutex m_lock;
    ExecutorCounters m_counters;
    std::unique_ptr<PipelineCache> m_pipelines;
    static constexpr uint32_t kSlots = 3;
    std::array<Slot, kSlots> m_slots;
    uint32_t m_current = 0;
    bool m_recording = false;
    bool m_needBarrier = false;
    uint64_t m_nextSerial = 1;
    uint64_t m_completed = 0;
    std::vector<Retired> m_retired;
    // The render-pass instance open now and what it renders to.
    bool m_rendering = false;
    std::array<VkImageView, kRenderTargetSlots + 1> m_renderViews{}; // the targets, then depth
    // What the command buffer being recorded holds from its draws: the graphics pipeline bound
    // last, and the dynamic state and descriptors (see RecordedState). Forgotten at every new
    // command buffer and render-pass instance, and when retired objects are destroyed.
    // The vertex buffers (with strides) and index buffer bound since the pipeline was bound.
    VkPipeline m_boundPipeline = VK_NULL_HANDLE;
    struct BoundBuffer {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceSize offset = 0;
        uint64_t strideOrType = 0;
    };
    std::array<BoundBuffer, kVertexBufferSlots> m_boundVertices{};
    BoundBuffer m_boundIndices;
    RecordedState m_recorded;
    // The most storage images each graphics stage of the draws since the render-pass instance
    // began (or the command buffer) pushed: cleared when the next instance begins.
    GraphicsStageCounts m_heldStorageImages{};
    void forgetBoundBuffers() {
        m_boundVertices.fill(BoundBuffer{});
        m_boundIndices = BoundBuffer{};
    }
    void forgetRecordedState() {
        m_boundPipeline = VK_NULL_HANDLE;
        forgetBoundBuffers();
        m_recorded.reset();
        ++m_epoch;
    }
    // Calls other than draws (and new command buffers and render-pass instances) counted: the draw
    // memo holds while the count stays.
    uint64_t m_epoch = 0;
    // What the last draw made of the state it drew with: its targets, pipeline and vertex input,
    // by the versions of the state's groups (PipelineState::versions). The next draw from the same
    // state with no call outside draws in between takes what its groups left unchanged from here;
    // draws streaming out, drawing indirectly or with frames left out keep none.
    struct DrawMemo {
        bool valid = false;
        uint64_t identity = 0;
        uint64_t versions[PipelineState::kGroupCount] = {};
        uint64_t epoch = 0;
        bool indexed = false;
        // A depth texture is read: its colour copy follows the draws into it, so the resources
        // are prepared again each draw.
        bool depthSources = false;
        // The depth target the draw writes depth values into (null: none).
        VulkanResource* depthWriter = nullptr;
        DrawTargets targets;
        // The colour targets the last draw left unattached, its blend state masking them off.
        uint32_t maskedTargets = 0;
        BoundPipeline bound;
        VertexInput input;
    };
    DrawMemo m_memo;
    // The CPU wrote new bytes into a streamed constant buffer, or vertex or index buffer, since the
    // last draw: the groups binding such buffers are placed anew, whatever their versions say.
    static constexpr uint32_t kStreamedConstants = 1, kStreamedInput = 2;
    uint32_t m_streamedMoves = 0;
    // Timestamps: a pool of slots used in turn.
    VkQueryPool m_timestamps = VK_NULL_HANDLE;
    static constexpr uint32_t kTimestampSlots = 1024;
    uint32_t m_nextTimestamp = 0;
    // The host memory read-backs copy into (readBackMemory).
    struct ReadBackMemory {
        VkBuffer buffer = VK_NULL_HANDLE;
        VkDeviceMemory memory = VK_NULL_HANDLE;
        uint8_t* mapped = nullptr;
        VkDeviceSize size = 0;
    };
    ReadBackMemory m_readBack;
    static constexpr VkDeviceSize kKeptReadBackBytes = 16u << 20;
    // Zeros for the vertex-buffer slots a draw reads but nothing is bound to.
    static constexpr VkDeviceSize kZeroVertexBytes = 4096;
    VkBuffer m_zeroVertices = VK_NULL_HANDLE;
    VkDeviceMemory m_zeroVertexMemory = VK_NULL_HANDLE;
    // Occlusion queries: a pool of slots used in turn, and the queries begun and not yet ended
    // with their slots (a submit closes the open slot; the next command buffer opens another).
    VkQueryPool m_occlusion = VK_NULL_HANDLE;
    static constexpr uint32_t kOcclusionSlots = 1024;
    uint32_t m_nextOcclusion = 0;
    struct RunningOcclusion {
        Ref<Query> query;
        std::vector<uint32_t>* slots;
        bool open;
    };
    std::vector<RunningOcclusion> m_runningOcclusions;
    void openOcclusion(RunningOcclusion& running);
    void closeOcclusions();
    // NERITH_GPU_RENDER_FRAMES: the presents whose work runs on the device (empty: all).
    std::vector<uint64_t> m_renderFrames;
    uint64_t m_presents = 0;
    bool m_active = true;
    std::map<std::string, uint64_t> m_notes;
};

} // namespace platform::gpu::vulkan
