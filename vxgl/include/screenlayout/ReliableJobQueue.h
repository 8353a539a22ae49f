// Render-side jobs of the layout library and their queue manager. The main side wraps work that
// must happen on the render side (drawing a text box's text into its targets, switching renderers
// to a new font set, destroying a resource a draw may still use) in a job and posts it; when a
// recording is published the pending jobs move into the work queue, sorted by priority; the render
// side performs them, and a job that cannot be done yet is performed again in a later pass, as
// often as needed. Finished jobs come back to the main side to be destroyed.
#pragma once

#include <atomic>
#include <cstdint>

#include "screenlayout/ArrayEx.h"
#include "screenlayout/FontRenderer.h"
#include "screenlayout/LayoutLock.h"
#include "screenlayout/QueueStack.h"
#include "screenlayout/TextFormat.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11Texture;
class CFontset;
class CFontsetCacheMapper;
} // namespace vxgl

namespace vxgl::scl {

class CLayoutDisplayList;
class CLayoutRenderer;

namespace prvt {

// Job kinds; no job has kind 2.
enum : int32_t { kJobDrawText = 0, kJobResetFontSystem = 1, kJobDeleteGraphicsResource = 3, kJobKindCount = 4 };
// Answers of perform.
enum : int32_t { kJobDone = 0, kJobDoneWithoutEffect = 1, kJobRetry = 2 };

class IPerformReliablyJob {
public:
    virtual int32_t getJobKind() const { return 0; }
    virtual int32_t getRendererIndex() const { return 0; }
    virtual int32_t getPriority() const { return 0; }
    virtual int32_t perform(CLayoutRenderer* renderer) { return 0; }
    // Runs the destructor and frees the job through the allocator it came from.
    virtual void destroy() {}
    virtual ~IPerformReliablyJob() = default;
};

using JobQueue = S_SCL_QUEUE<IPerformReliablyJob*>;

class CPerformReliablyJobQueueManager final : public CResource {
public:
    static constexpr uint32_t kDefaultCapacity = 512;

    // Zero-filled from owner (tag 40), set up with the job allocator and 512, 512.
    static CPerformReliablyJobQueueManager* create(IMemoryAllocator* owner, IMemoryAllocator* jobAllocator);
    void destroySelf() override;

    bool setup(IMemoryAllocator* jobAllocator, uint32_t pendingCapacity, uint32_t workCapacity);
    // Destroys every queued job (the work and destruction queues only when they can be taken).
    void teardown();

    // Producers enqueue between the two.
    JobQueue* lockPendingJobs();
    void unlockPendingJobs();

    void discardPendingJobsOfKind(int32_t kind);
    void discardAllPendingJobs();
    // Wait (Sleep(0)) for the work queue.
    void discardWorkJobsOfKind(int32_t kind);
    void discardAllWorkJobs();
    // Destroys the queue's jobs of a kind; the others keep their order.
    static void discardJobsOfKind(JobQueue* queue, int32_t kind);

    // Moves pending jobs into the work queue while it has room, then sorts it by priority; does
    // nothing when the work queue is held.
    void takeInPendingJobs();
    void destroyFinishedJobs();

    // The busy words through which the display list and the renderer take the queues.
    JobQueue* tryTakeWorkJobs();
    void giveBackWorkJobs();
    JobQueue* tryTakeDestructionJobs();
    void giveBackDestructionJobs();

    uint32_t getPendingCount() const { return m_pendingJobs.getCount(); }
    uint32_t getWorkCapacity() const { return m_workCapacity; }
    IMemoryAllocator* getJobAllocator() const { return m_jobAllocator; }

    // Sorts places start to end (inclusive) of an array of jobs by priority, highest first; jobs of
    // equal priority keep their order.
    static void sortByPriority(IPerformReliablyJob** jobs, int64_t start, int64_t end);

private:
    explicit CPerformReliablyJobQueueManager(IMemoryAllocator* owner) : m_ownerAllocator(owner) {}
    ~CPerformReliablyJobQueueManager() override;
    static void destroyAll(JobQueue* queue);

    IMemoryAllocator* m_ownerAllocator;
    IMemoryAllocator* m_jobAllocator = nullptr;
    std::atomic<int32_t> m_workBusy{0};
    std::atomic<int32_t> m_destructionBusy{0};
    CLayoutLock m_lock;
    uint32_t m_workCapacity = 0;
    JobQueue m_pendingJobs;
    JobQueue m_workJobs;
    JobQueue m_destructionJobs;
};

// Creation contexts.
struct S_CREATE_CONTEXT_BASE {
    virtual const char* getTypeName() const { return "unknown"; }
    virtual ~S_CREATE_CONTEXT_BASE() = default;
};

struct S_DRAW_TEXT_JOB_CREATE_CTX : S_CREATE_CONTEXT_BASE {
    const char* getTypeName() const override { return "S_DRAW_TEXT_JOB_CREATE_CTX"; }
    int32_t rendererIndex = -1;
    uint8_t primary = 1;
    CTextConverter* textConverter = nullptr;
    CDX11Texture* textTexture = nullptr;
    CDX11Texture* shadowTexture = nullptr;
    CDX11Texture* outlineTexture = nullptr;
    const S_TEXT_STYLE* style = nullptr;
};

struct S_RESET_FONTSYSTEM_JOB_CREATE_CTX : S_CREATE_CONTEXT_BASE {
    static constexpr int kMaxDisplayLists = 32;
    const char* getTypeName() const override { return "S_RESET_FONTSYSTEM_JOB_CREATE_CTX"; }
    int32_t rendererIndex = -1;
    CFontset* fontset = nullptr;
    CFontsetCacheMapper* mapper = nullptr;
    CLayoutDisplayList* displayLists[kMaxDisplayLists] = {};
};

struct S_DELETE_GRAPHICS_RESOURCE_JOB_CREATE_CTX : S_CREATE_CONTEXT_BASE {
    const char* getTypeName() const override { return "S_DELETE_GRAPHICS_RESOURCE_JOB_CREATE_CTX"; }
    CResource* resource = nullptr;
};

class CPerformReliablyDrawTextJob final : public IPerformReliablyJob {
public:
    // One block with the job, its text draw parameters and the text; null on failure.
    static CPerformReliablyDrawTextJob* allocate(IMemoryAllocator* allocator, const char16_t* text);
    // Lays the text out for the text texture's size; false when that fails.
    bool init(int32_t rendererIndex, CDX11Texture* textTexture, CDX11Texture* shadowTexture,
              CDX11Texture* outlineTexture, uint8_t primary, const S_TEXT_STYLE& format, CTextConverter* converter);

    int32_t getJobKind() const override { return kJobDrawText; }
    int32_t getRendererIndex() const override { return m_rendererIndex; }
    int32_t getPriority() const override { return 2; }
    int32_t perform(CLayoutRenderer* renderer) override;
    void destroy() override;

    const S_TEXT_STYLE* getParameters() const { return m_parameters; }
    CDX11Texture* getTextTexture() const { return m_textTexture; }
    uint32_t getCommandCount() const { return m_commands.getCount(); }
    int32_t getPrimary() const { return m_primary; }

private:
    CPerformReliablyDrawTextJob() = default;
    ~CPerformReliablyDrawTextJob() override;

    S_SCL_QUEUE<S_SCL_FONT_RENDER_CMD> m_commands;
    S_SCL_ARRAY_EX<char> m_chars;
    CDX11Texture* m_textTexture = nullptr;
    CDX11Texture* m_shadowTexture = nullptr;
    CDX11Texture* m_outlineTexture = nullptr;
    S_TEXT_STYLE* m_parameters = nullptr;
    char16_t* m_text = nullptr;
    uint32_t m_textUnits = 0;
    IMemoryAllocator* m_allocator = nullptr;
    int32_t m_rendererIndex = -1;
    int32_t m_primary = 1;
};

class CPerformReliablyResetFontSystemJob final : public IPerformReliablyJob {
public:
    static CPerformReliablyResetFontSystemJob* create(IMemoryAllocator* allocator,
                                                      const S_RESET_FONTSYSTEM_JOB_CREATE_CTX& context);
    int32_t getJobKind() const override { return kJobResetFontSystem; }
    CLayoutDisplayList* getDisplayList(int32_t index) const {
        return index >= 0 && index < S_RESET_FONTSYSTEM_JOB_CREATE_CTX::kMaxDisplayLists ? m_displayLists[index]
                                                                                         : nullptr;
    }
    CFontset* getFontset() const { return m_fontset; }
    int32_t getRendererIndex() const override { return m_rendererIndex; }
    int32_t getPriority() const override { return 2; }
    int32_t perform(CLayoutRenderer* renderer) override;
    void destroy() override;

private:
    CPerformReliablyResetFontSystemJob() = default;
    ~CPerformReliablyResetFontSystemJob() override = default;

    IMemoryAllocator* m_allocator = nullptr;
    CFontset* m_fontset = nullptr;
    CFontsetCacheMapper* m_fontsetCacheMapper = nullptr;
    int32_t m_rendererIndex = -1;
    CLayoutDisplayList* m_displayLists[S_RESET_FONTSYSTEM_JOB_CREATE_CTX::kMaxDisplayLists] = {};
};

class CPerformReliablyDeleteGrpResJob final : public IPerformReliablyJob {
public:
    static constexpr int32_t kFramesToWait = 3;
    // The job owns the reference its creator gives up.
    static CPerformReliablyDeleteGrpResJob* create(IMemoryAllocator* allocator, CResource* resource);
    int32_t getJobKind() const override { return kJobDeleteGraphicsResource; }
    int32_t getRendererIndex() const override { return -1; }
    int32_t getPriority() const override { return 0; }
    int32_t perform(CLayoutRenderer* renderer) override;
    void destroy() override;

private:
    CPerformReliablyDeleteGrpResJob() = default;
    ~CPerformReliablyDeleteGrpResJob() override = default;

    IMemoryAllocator* m_allocator = nullptr;
    CResource* m_resource = nullptr;
    int32_t m_framesToWait = kFramesToWait;
};

// The creators the layout system keeps by job kind; null for kind 2 and on failure.
IPerformReliablyJob* createDrawTextJob(IMemoryAllocator* allocator, const S_CREATE_CONTEXT_BASE& context);
IPerformReliablyJob* createResetFontSystemJob(IMemoryAllocator* allocator, const S_CREATE_CONTEXT_BASE& context);
IPerformReliablyJob* createDeleteGrpResJob(IMemoryAllocator* allocator, const S_CREATE_CONTEXT_BASE& context);
using JobCreator = IPerformReliablyJob* (*)(IMemoryAllocator* allocator, const S_CREATE_CONTEXT_BASE& context);
// The creator of a kind; null for kind 2 and outside 0 to 3.
JobCreator getJobCreator(int32_t kind);

// The layout system's table of job creators, with the allocator jobs are built in.
struct S_JOB_CREATOR_REGISTRY {
    IMemoryAllocator* allocator = nullptr;
    JobCreator creators[kJobKindCount] = {createDrawTextJob, createResetFontSystemJob, nullptr,
                                          createDeleteGrpResJob};
    // A new job of the kind, or null.
    IPerformReliablyJob* create(int32_t kind, const S_CREATE_CONTEXT_BASE& context) const {
        return kind >= 0 && kind < kJobKindCount && creators[kind] != nullptr ? creators[kind](allocator, context)
                                                                              : nullptr;
    }
};

} // namespace prvt
} // namespace vxgl::scl
