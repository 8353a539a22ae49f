// The reliable job queue manager and its three jobs.
#include "screenlayout/ReliableJobQueue.h"

#include <cstring>
#include <new>

#include "screenlayout/Fontset.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutUtils.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/dx11/Texture.h"

#include "platform/threads/Threads.h"

namespace vxgl::scl::prvt {

// ---- manager ----

CPerformReliablyJobQueueManager* CPerformReliablyJobQueueManager::create(IMemoryAllocator* owner,
                                                                         IMemoryAllocator* jobAllocator) {
    // Two allocators are at work here: owner supplies the block of the manager itself, while
    // jobAllocator is passed on to setup() for the storage of the three queues.
    if (owner == nullptr)
        return nullptr;
    void* memory = owner->allocateAlignedZero(sizeof(CPerformReliablyJobQueueManager),
                                              alignof(CPerformReliablyJobQueueManager), layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* manager = new (memory) CPerformReliablyJobQueueManager(owner);
    if (!manager->setup(jobAllocator, kDefaultCapacity, kDefaultCapacity)) {
        // The object was built in place, so its destructor has to be run by hand before the block
        // goes back to owner. Freeing the block alone would skip the release of whatever setup()
        // had already reserved.
        manager->~CPerformReliablyJobQueueManager();
        owner->free(memory);
        return nullptr;
    }
    return manager;
}

// The releases after teardown() cover the queues it did not reach: all three if an allocator was
// missing, or one whose busy word could not be taken.
CPerformReliablyJobQueueManager::~CPerformReliablyJobQueueManager() {
    teardown();
    m_pendingJobs.release();
    m_workJobs.release();
    m_destructionJobs.release();
}

void CPerformReliablyJobQueueManager::destroySelf() {
    // The owner is copied out first because the member may not be read once the destructor has
    // run.
    IMemoryAllocator* owner = m_ownerAllocator;
    this->~CPerformReliablyJobQueueManager();
    if (owner != nullptr)
        owner->free(this);
}

// A false result at any stage makes create() destroy the manager, so a partly completed setup
// needs no undoing here.
bool CPerformReliablyJobQueueManager::setup(IMemoryAllocator* jobAllocator, uint32_t pendingCapacity,
                                            uint32_t workCapacity) {
    if (jobAllocator == nullptr)
        return false;
    CMemoryAllocatorRes* resource = sclCreateAllocatorRes(m_ownerAllocator, jobAllocator);
    if (resource == nullptr)
        return false;
    // teardown() tests this pointer to decide whether there are queues and a lock to take down, so
    // it stays unset when setup() stops above.
    m_jobAllocator = jobAllocator;
    m_pendingJobs.setAllocator(resource);
    m_workJobs.setAllocator(resource);
    m_destructionJobs.setAllocator(resource);
    m_pendingJobs.reserve(pendingCapacity);
    m_workJobs.reserve(workCapacity);
    // Half the sum of the other two capacities: 64 and 32 would give 48. Widening to 64 bits first
    // keeps the sum of two large 32-bit values from wrapping.
    m_destructionJobs.reserve((uint64_t(pendingCapacity) + workCapacity) / 2);
    // This is the limit takeInPendingJobs() compares against, so the work queue is not filled
    // beyond what was reserved for it.
    m_workCapacity = workCapacity;
    sclReleaseRes(resource);
    return m_lock.create();
}

// Empties the queue from the front. Each entry is taken out before its job is destroyed, so the
// queue does not hold a pointer to a dead job, and null entries are simply dropped. The caller
// must already hold whatever guards the queue.
void CPerformReliablyJobQueueManager::destroyAll(JobQueue* queue) {
    while (IPerformReliablyJob** front = queue->front()) {
        IPerformReliablyJob* job = *front;
        queue->dequeue();
        if (job != nullptr)
            job->destroy();
    }
}

// The pending queue is guarded by the lock, the work and destruction queues each by a busy word,
// so each is emptied under its own guard. The lock is destroyed last, after its final use.
void CPerformReliablyJobQueueManager::teardown() {
    if (m_ownerAllocator != nullptr && m_jobAllocator != nullptr) {
        m_lock.enter();
        destroyAll(&m_pendingJobs);
        m_lock.leave();
        m_pendingJobs.release();
        if (takeBusyWord(m_workBusy)) {
            destroyAll(&m_workJobs);
            m_workJobs.release();
            giveBusyWord(m_workBusy);
        }
        if (takeBusyWord(m_destructionBusy)) {
            destroyAll(&m_destructionJobs);
            m_destructionJobs.release();
            giveBusyWord(m_destructionBusy);
        }
        m_lock.destroy();
    }
    // With this pointer cleared, a second call skips the whole block above, which is what happens
    // when the destructor runs after an explicit teardown.
    m_jobAllocator = nullptr;
    m_workBusy.store(0);
    m_destructionBusy.store(0);
}

// Returns with the lock still held. The caller must finish with the queue and then call
// unlockPendingJobs(); until then, posting and takeInPendingJobs() wait.
JobQueue* CPerformReliablyJobQueueManager::lockPendingJobs() {
    m_lock.enter();
    return &m_pendingJobs;
}

void CPerformReliablyJobQueueManager::unlockPendingJobs() { m_lock.leave(); }

// Makes one turn through the queue, destroying matches and putting the others back at the end.
// After a full turn the survivors stand in their former order: kinds 0, 1, 0, 2 with kind 0
// discarded leave 1, 2. The caller must hold the queue's guard.
void CPerformReliablyJobQueueManager::discardJobsOfKind(JobQueue* queue, int32_t kind) {
    if (queue == nullptr)
        return;
    // The count is taken once, before the loop. Survivors are enqueued again, so testing for an
    // empty queue instead would go round forever as soon as one job was kept.
    const uint32_t count = queue->getCount();
    for (uint32_t i = 0; i < count; ++i) {
        IPerformReliablyJob* job = queue->dequeue();
        if (job == nullptr)
            continue;
        if (job->getJobKind() == kind)
            job->destroy();
        else
            queue->enqueue(job);
    }
}

void CPerformReliablyJobQueueManager::discardPendingJobsOfKind(int32_t kind) {
    m_lock.enter();
    discardJobsOfKind(&m_pendingJobs, kind);
    m_lock.leave();
}

void CPerformReliablyJobQueueManager::discardAllPendingJobs() {
    m_lock.enter();
    // One turn per kind, all under a single hold of the lock, so no job can be posted between the
    // turns. A job reporting a kind outside 0 to kJobKindCount - 1 would stay queued.
    for (int32_t kind = 0; kind < kJobKindCount; ++kind)
        discardJobsOfKind(&m_pendingJobs, kind);
    m_lock.leave();
}

void CPerformReliablyJobQueueManager::discardWorkJobsOfKind(int32_t kind) {
    // Unlike takeInPendingJobs(), which gives up when the queue is busy, this waits and yields its
    // time slice between tries, so the discard has been carried out by the time it returns.
    while (!takeBusyWord(m_workBusy))
        platform::Sleep(0);
    discardJobsOfKind(&m_workJobs, kind);
    giveBusyWord(m_workBusy);
}

void CPerformReliablyJobQueueManager::discardAllWorkJobs() {
    while (!takeBusyWord(m_workBusy))
        platform::Sleep(0);
    // The busy word is held over all the turns, so nobody can take the work queue while it is half
    // emptied.
    for (int32_t kind = 0; kind < kJobKindCount; ++kind)
        discardJobsOfKind(&m_workJobs, kind);
    giveBusyWord(m_workBusy);
}

// Puts the highest priority first. Both start and end are inclusive, and the jobs between them
// must lie next to each other in memory. Priorities 1, 3, 2 become 3, 1, 2 after the first round
// and 3, 2, 1 after the second.
void CPerformReliablyJobQueueManager::sortByPriority(IPerformReliablyJob** jobs, int64_t start, int64_t end) {
    if (jobs == nullptr || start >= end)
        return;
    // An insertion sort: jobs of equal priority keep the order they were posted in. A text box
    // posts its text and then a marquee's wrapped copy drawn over it without clearing the target;
    // run the other way round, the first copy's clear wipes the second. The queue holds a few jobs
    // of two or three priorities, so each job moves past little.
    for (int64_t i = start + 1; i <= end; ++i) {
        IPerformReliablyJob* job = jobs[i];
        const int32_t priority = job->getPriority();
        int64_t place = i;
        // The strict comparison is what keeps equal priorities in posting order; with <= a later
        // job would move ahead of its equals.
        while (place > start && jobs[place - 1]->getPriority() < priority) {
            jobs[place] = jobs[place - 1];
            --place;
        }
        jobs[place] = job;
    }
}

// Moves posted jobs into the work queue and orders them. If someone else holds the work queue
// nothing is moved, and the jobs remain pending for a later call.
void CPerformReliablyJobQueueManager::takeInPendingJobs() {
    if (!takeBusyWord(m_workBusy))
        return;
    m_lock.enter();
    const uint32_t pending = m_pendingJobs.getCount();
    for (uint32_t n = 0; n < pending; ++n) {
        // Jobs that do not fit stay at the front of the pending queue in their order. With a
        // capacity of 4, 3 jobs at work and 2 pending, one moves and one waits.
        if (m_workJobs.getCount() >= m_workCapacity)
            break;
        m_workJobs.enqueue(*m_pendingJobs.front());
        m_pendingJobs.dequeue();
    }
    m_lock.leave();
    // Sorting needs only the busy word, so the lock is released beforehand and posting threads are
    // not held up. Jobs left from earlier calls are sorted along with the new ones and, standing
    // in front of them, keep their lead at equal priority.
    if (m_workJobs.getCount() > 1)
        sortByPriority(m_workJobs.at(0), 0, int64_t(m_workJobs.getCount()) - 1);
    giveBusyWord(m_workBusy);
}

// Does nothing when the destruction queue is busy; its jobs then wait for a later call.
void CPerformReliablyJobQueueManager::destroyFinishedJobs() {
    if (!takeBusyWord(m_destructionBusy))
        return;
    destroyAll(&m_destructionJobs);
    giveBusyWord(m_destructionBusy);
}

// Null means the queue is held elsewhere, not that it is empty. A caller that gets a pointer must
// hand the queue back with giveBackWorkJobs(), or discardWorkJobsOfKind() would wait endlessly.
JobQueue* CPerformReliablyJobQueueManager::tryTakeWorkJobs() { return takeBusyWord(m_workBusy) ? &m_workJobs : nullptr; }
void CPerformReliablyJobQueueManager::giveBackWorkJobs() { giveBusyWord(m_workBusy); }
// Follows the same contract as tryTakeWorkJobs(), paired with giveBackDestructionJobs().
JobQueue* CPerformReliablyJobQueueManager::tryTakeDestructionJobs() {
    return takeBusyWord(m_destructionBusy) ? &m_destructionJobs : nullptr;
}
void CPerformReliablyJobQueueManager::giveBackDestructionJobs() { giveBusyWord(m_destructionBusy); }

// ---- draw text ----

namespace {

// The alignment must be a power of two, since the mask clears the low bits: alignUp(13, 8) is 20
// with its low three bits cleared, which is 16.
constexpr uint64_t alignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

// A null text and a negative count both become 0, so the result can be used directly in size
// calculations.
uint32_t textUnitsWithTags(const char16_t* text) {
    const int32_t units = text != nullptr ? countTextUnits(text, -1, true) : 0;
    return uint32_t(units > 0 ? units : 0);
}

} // namespace

// Places the job, its style and its text in one block, in that order, so that a single free() in
// destroy() returns all three. The text's length must be known here, because the block does not
// grow later.
CPerformReliablyDrawTextJob* CPerformReliablyDrawTextJob::allocate(IMemoryAllocator* allocator, const char16_t* text) {
    if (allocator == nullptr)
        return nullptr;
    const uint32_t units = textUnitsWithTags(text);
    const uint64_t parametersAt = alignUp(sizeof(CPerformReliablyDrawTextJob), alignof(S_TEXT_STYLE));
    const uint64_t textAt = alignUp(parametersAt + sizeof(S_TEXT_STYLE), alignof(char16_t));
    // Two bytes per unit plus one unit for the terminator: a text of 5 units takes 12 bytes.
    const uint64_t size = textAt + 2 * (uint64_t(units) + 1);
    void* memory = allocator->allocateAlignedZero(size, 16, layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* job = new (memory) CPerformReliablyDrawTextJob();
    auto* bytes = static_cast<uint8_t*>(memory);
    job->m_parameters = new (bytes + parametersAt) S_TEXT_STYLE();
    job->m_text = reinterpret_cast<char16_t*>(bytes + textAt);
    job->m_textUnits = units;
    job->m_parameters->text = job->m_text;
    job->m_allocator = allocator;
    // The resource lets the command and character arrays grow by themselves; they lie outside the
    // job's block and are released by the destructor.
    CMemoryAllocatorRes* resource = sclCreateAllocatorRes(allocator, allocator);
    if (resource != nullptr) {
        job->m_commands.setAllocator(resource);
        job->m_commands.reserve(100);
        job->m_chars.setAllocator(resource);
        job->m_chars.reserve(64);
        sclReleaseRes(resource);
    }
    return job;
}

// Converts the text into render commands up front, so that perform() needs neither the converter
// nor the caller's string. The job's fields are set after the conversion has succeeded; on false
// the caller is expected to destroy the job.
bool CPerformReliablyDrawTextJob::init(int32_t rendererIndex, CDX11Texture* textTexture, CDX11Texture* shadowTexture,
                                       CDX11Texture* outlineTexture, uint8_t primary, const S_TEXT_STYLE& format,
                                       CTextConverter* converter) {
    if (converter == nullptr || textTexture == nullptr)
        return false;
    S_TEXT_STYLE adjusted = format;
    if (!convertDrawText(converter, S_RENDER_CMD_OUTPUT{&m_commands, &m_chars}, &adjusted, format,
                         textTexture->getWidth(), textTexture->getHeight()))
        return false;
    m_textTexture = textTexture;
    m_shadowTexture = shadowTexture;
    m_outlineTexture = outlineTexture;
    *m_parameters = adjusted;
    // The assignment above copied the caller's text pointer along with the style. Pointing it back
    // at the job's own copy keeps the style valid after the caller's string is gone.
    m_parameters->text = m_text;
    m_rendererIndex = rendererIndex;
    m_primary = primary;
    // The block holds exactly the units counted at allocation.
    const uint32_t units = textUnitsWithTags(format.text);
    // The text is counted again here, so the copy is limited to the room reserved by allocate().
    // The terminator then falls at index m_textUnits at the latest, which is the last unit of the
    // block.
    const uint32_t copied = units < m_textUnits ? units : m_textUnits;
    if (copied > 0)
        std::memcpy(m_text, format.text, uint64_t(copied) * sizeof(char16_t));
    m_text[copied] = 0;
    return true;
}

CPerformReliablyDrawTextJob::~CPerformReliablyDrawTextJob() {
    m_commands.release();
    m_chars.release();
}

// A missing renderer or a refused request asks for a retry. The job's arrays are left untouched,
// so the same request can be made again.
int32_t CPerformReliablyDrawTextJob::perform(CLayoutRenderer* renderer) {
    if (renderer == nullptr)
        return kJobRetry;
    S_GLYPH_RECORD glyphs;
    // An empty command array has no element 0 to take the address of, so it is passed as null with
    // a count of 0.
    glyphs.commands = m_commands.getCount() != 0 ? m_commands.at(0) : nullptr;
    glyphs.commandCount = m_commands.getCount();
    glyphs.chars = m_chars.data();
    glyphs.charCount = m_chars.getCount();
    return renderer->addTextRequest(m_textTexture, m_shadowTexture, m_outlineTexture, uint8_t(m_primary),
                                    *m_parameters, glyphs)
               ? kJobDone
               : kJobRetry;
}

void CPerformReliablyDrawTextJob::destroy() {
    // The allocator pointer lies inside the block about to be freed, so it is read before the
    // destructor runs.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPerformReliablyDrawTextJob();
    if (allocator != nullptr)
        allocator->free(this);
}

IPerformReliablyJob* createDrawTextJob(IMemoryAllocator* allocator, const S_CREATE_CONTEXT_BASE& context) {
    // The cast is unchecked: the caller must pair this function with a context that really is an
    // S_DRAW_TEXT_JOB_CREATE_CTX.
    const auto& ctx = static_cast<const S_DRAW_TEXT_JOB_CREATE_CTX&>(context);
    if (ctx.style == nullptr)
        return nullptr;
    CPerformReliablyDrawTextJob* job = CPerformReliablyDrawTextJob::allocate(allocator, ctx.style->text);
    if (job == nullptr)
        return nullptr;
    if (!job->init(ctx.rendererIndex, ctx.textTexture, ctx.shadowTexture, ctx.outlineTexture, ctx.primary,
                   *ctx.style, ctx.textConverter)) {
        // Goes through destroy() so that the arrays filled by a partial conversion are released
        // along with the block.
        job->destroy();
        return nullptr;
    }
    return job;
}

// ---- reset font system ----

CPerformReliablyResetFontSystemJob* CPerformReliablyResetFontSystemJob::create(
    IMemoryAllocator* allocator, const S_RESET_FONTSYSTEM_JOB_CREATE_CTX& context) {
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CPerformReliablyResetFontSystemJob),
                                                  alignof(CPerformReliablyResetFontSystemJob), layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* job = new (memory) CPerformReliablyResetFontSystemJob();
    job->m_allocator = allocator;
    job->m_rendererIndex = context.rendererIndex;
    job->m_fontset = context.fontset;
    job->m_fontsetCacheMapper = context.mapper;
    // All slots are copied, including the null ones, because perform() uses the first null as the
    // end of the list.
    for (int i = 0; i < S_RESET_FONTSYSTEM_JOB_CREATE_CTX::kMaxDisplayLists; ++i)
        job->m_displayLists[i] = context.displayLists[i];
    return job;
}

int32_t CPerformReliablyResetFontSystemJob::perform(CLayoutRenderer* renderer) {
    // The renderer's default mapper is set before any display list is touched. If that fails, no
    // list has changed and the retry starts from the beginning.
    if (renderer == nullptr || !renderer->setDefaultFontsetCacheMapper(m_fontsetCacheMapper))
        return kJobRetry;
    for (CLayoutDisplayList* list : m_displayLists) {
        // The first null ends the list, so the display lists must be packed from slot 0: with A,
        // null, B just A would be updated.
        if (list == nullptr)
            break;
        if (CFontsetCacheMapper* mapper = list->getFontsetCacheMapper())
            mapper->setFontset(m_fontset);
    }
    return kJobDone;
}

void CPerformReliablyResetFontSystemJob::destroy() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CPerformReliablyResetFontSystemJob();
    if (allocator != nullptr)
        allocator->free(this);
}

IPerformReliablyJob* createResetFontSystemJob(IMemoryAllocator* allocator, const S_CREATE_CONTEXT_BASE& context) {
    return CPerformReliablyResetFontSystemJob::create(
        allocator, static_cast<const S_RESET_FONTSYSTEM_JOB_CREATE_CTX&>(context));
}

// ---- delete graphics resource ----

CPerformReliablyDeleteGrpResJob* CPerformReliablyDeleteGrpResJob::create(IMemoryAllocator* allocator,
                                                                         CResource* resource) {
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CPerformReliablyDeleteGrpResJob),
                                                  alignof(CPerformReliablyDeleteGrpResJob), layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* job = new (memory) CPerformReliablyDeleteGrpResJob();
    job->m_allocator = allocator;
    // No reference is added: the job takes over the one the caller holds. When create() returns
    // null, that reference is still the caller's to release.
    job->m_resource = resource;
    return job;
}

int32_t CPerformReliablyDeleteGrpResJob::perform(CLayoutRenderer*) {
    // Counts calls, not time. From a starting value of 3 the first two calls ask for a retry, and
    // the third reaches 0 and goes on to the checks below.
    --m_framesToWait;
    if (m_framesToWait > 0)
        return kJobRetry;
    // Stays at 0 however often the job is retried.
    m_framesToWait = 0;
    if (m_resource == nullptr)
        return kJobDoneWithoutEffect;
    // Someone else still uses the resource. The job keeps its reference and tries again until its
    // own is the only one left.
    if (m_resource->getRefCount() != 1)
        return kJobRetry;
    // The job holds the last reference: releasing it destroys the resource.
    m_resource->release();
    // Clearing the pointer keeps destroy() from releasing the same reference a second time.
    m_resource = nullptr;
    return kJobDone;
}

void CPerformReliablyDeleteGrpResJob::destroy() {
    // A queue torn down before the job ran still owns the reference the job was given.
    if (m_resource != nullptr)
        m_resource->release();
    m_resource = nullptr;
    IMemoryAllocator* allocator = m_allocator;
    this->~CPerformReliablyDeleteGrpResJob();
    if (allocator != nullptr)
        allocator->free(this);
}

IPerformReliablyJob* createDeleteGrpResJob(IMemoryAllocator* allocator, const S_CREATE_CONTEXT_BASE& context) {
    // The context must be an S_DELETE_GRAPHICS_RESOURCE_JOB_CREATE_CTX, as the cast does not check
    // it.
    return CPerformReliablyDeleteGrpResJob::create(
        allocator, static_cast<const S_DELETE_GRAPHICS_RESOURCE_JOB_CREATE_CTX&>(context).resource);
}

} // namespace vxgl::scl::prvt
