// The resource cache and its three loader channels.
#include "ambrix/resource/ResourceLoader.h"

#include <atomic>
#include <cstring>
#include <list>
#include <map>
#include <string>
#include <string_view>

#include "ResourceLoaderInternal.h"
#include "ResourceLoaderRecords.h"
#include "ambrix/core/BackgroundRest.h"
#include "ambrix/core/Framework.h"
#include "ambrix/memory/Memory.h"
#include "platform/threads/Threads.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/Refusal.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace loaderrecords {

// Shared by callers and workers. A non-null entries map marks the loader as initialised, and the
// lock guards that map and the channel queues.
LoaderState g_loaderState;

// Does nothing while no lock exists, which is the case before initResourceLoader and after
// terminateResourceLoader.
void lockLoader() {
    if (g_loaderState.lock != nullptr)
        g_loaderState.lock->enter();
}
void unlockLoader() {
    if (g_loaderState.lock != nullptr)
        g_loaderState.lock->leave();
}

} // namespace loaderrecords

namespace {

using namespace loaderrecords;

bool loaderQuitRequested() {
    const AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// Counts up to kIdLimit, then continues from kIdRestart + 1. If the limit were 100 and the restart
// 10, the id after 100 would be 11. Callers hold the loader lock, since the counter itself is
// plain.
uint32_t nextId() {
    if (g_loaderState.idCounter >= kIdLimit)
        g_loaderState.idCounter = kIdRestart;
    return ++g_loaderState.idCounter;
}

// The part of path after its last '\' or '/'.
const char* baseName(const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/')
            base = p + 1;
    }
    return base;
}

// Frees the parameter copy first, because its pointer lives inside the request. The entry is not
// touched, so whoever calls this settles its state and reference.
void destroyRequest(S_IO_RSC_LOAD_REQUEST* request) {
    if (request->params != nullptr)
        freeMemory(request->params, g_loaderState.allocator);
    destroyObject(request, g_loaderState.allocator);
}

// The caller holds the loader lock. With a queueLimit of 8, the seventh request is accepted at 6
// pending and the eighth is refused at 7. On refusal the request still belongs to the caller.
bool pushLoadRequest(S_IO_RSC_LOAD_CHANNEL& channel, S_IO_RSC_LOAD_REQUEST* request) {
    // At most limit - 1 pending; the stop mark refuses everything.
    if (channel.pending.load() >= channel.queueLimit - 1)
        return false;
    noteBackgroundWork();
    channel.queue.push_back(request);
    // Counted before the wake, so a worker that wakes up finds a pending count other than zero.
    channel.pending.fetch_add(1);
    if (channel.thread != nullptr)
        channel.thread->wake();
    return true;
}

// Leaves the pending count alone: the worker lowers it after the load, so a request being read
// still counts as pending.
S_IO_RSC_LOAD_REQUEST* popLoadRequest(S_IO_RSC_LOAD_CHANNEL& channel) {
    if (channel.queue.empty())
        return nullptr;
    S_IO_RSC_LOAD_REQUEST* request = channel.queue.front();
    channel.queue.pop_front();
    return request;
}

void signalOpenFailure(const char* path) {
    vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, "resource", "could not open \"%s\"\n", path);
}

// Runs on the worker without the loader lock, so slow reads do not block callers. It settles the
// entry's state and drops the request's reference, but leaves the request itself for the worker to
// destroy.
void loadRequest(S_IO_RSC_LOAD_CHANNEL& channel, S_IO_RSC_LOAD_REQUEST* request) {
    AXResourceHandle* entry = request->entry;
    uint32_t result = AXResourceHandle::kStateOpenFailed;
    // No reason left from an earlier read on this thread is taken for this file's.
    vxgl::takeRefusal();
    if (openResourceFile(channel.stream, request->path, entry, request->fileStream, request->zlibStream,
                         g_loaderState.allocator)) {
        vxgl::CResource* resource =
            request->createFunc(channel.stream.getInner(), entry, request->paramsLength, request->params);
        if (resource != nullptr) {
            // The creation function is stored along with the resource, and only when there is one.
            // An entry can therefore reach kStateDone with no resource, when the file opened but
            // its creation function answered null.
            entry->setCreateFunc(request->createFunc);
            entry->setResource(resource);
        }
        // A container's sections report their own refusals as they are walked; what is left is
        // the refusal of a single file, or of a container cut short inside a section. A missing
        // file reads as an empty one and is not refused. Written whatever the log levels, like the
        // field's.
        if (const std::string reason = vxgl::takeRefusal();
            resource == nullptr && !reason.empty() && request->fileStream.isOpened())
            debugPrintf("resource: %s is refused: %s\n", request->path, reason.c_str());
        // A damaged container counts as a failed open even if a resource was created from it, so
        // callers must test the state and not just the resource.
        result = entry->isContainerDamaged() ? AXResourceHandle::kStateOpenFailed : AXResourceHandle::kStateDone;
        if (entry->isContainerDamaged())
            std::memcpy(g_loaderState.lastFailedPath, request->path, kRequestPathCapacity);
        channel.stream.close();
    } else {
        std::memcpy(g_loaderState.lastFailedPath, request->path, kRequestPathCapacity);
        // A container that is there but whose table is refused is named with the reason; a file
        // that is not there only warns.
        if (const std::string reason = vxgl::takeRefusal(); !reason.empty())
            debugPrintf("resource: %s is refused: %s\n", request->path, reason.c_str());
        else
            signalOpenFailure(request->path);
        // The creation function still runs once, on an empty stream, with no entry and no
        // parameter length (the copy is still handed over): every kind answers null for it.
        vxgl::CByteArrayInputStream empty;
        static const uint8_t kNothing = 0;
        empty.setBuffer(&kNothing, 0, 0);
        vxgl::CResource* resource = request->createFunc(&empty, nullptr, 0, request->params);
        if (resource != nullptr) {
            entry->setCreateFunc(request->createFunc);
            entry->setResource(resource);
        }
        // A file that could not be opened is logged above once, not refused again for its empty
        // stream.
        vxgl::takeRefusal();
        // Resets the channel's stream to an empty view, because it is reused for the next request.
        channel.stream.setView(nullptr, 0, 0);
    }
    request->zlibStream.release();
    request->fileStream.close();
    // The settled state and the drop of the request's reference happen under one hold of the
    // resource lock, so a caller that sees the entry settled and then reads its count (under the
    // lock) never finds the request's reference still there.
    ResourceLockGuard lock;
    // The state is written last, after the resource is set and the file closed, so a settled state
    // means the load has finished with both.
    entry->setState(result);
    // This unloads the entry when its caller has already let it go.
    entry->release();
}

// Sleeps until woken, then handles requests one at a time until none is pending. It ends on the
// stop mark or on a quit request, and reports kThreadEnded on the way out.
uint32_t resourceLoaderThreadMain(vxgl::CDX11SimpleThread* thread, void* argument) {
    auto& channel = *static_cast<S_IO_RSC_LOAD_CHANNEL*>(argument);
    channel.threadState.store(kThreadStarted);
    for (;;) {
        if (loaderQuitRequested()) {
            // Zeroing the count lets waitLoadChannel and stopLoadChannel finish although requests
            // may remain queued; releaseLoadChannel cancels those later.
            channel.pending.store(0);
            break;
        }
        thread->waitHandle();
        channel.threadState.store(kThreadDraining);
        bool end = false;
        while (channel.pending.load() != 0) {
            if (channel.pending.load() == kChannelStopped) {
                end = true;
                break;
            }
            if (loaderQuitRequested()) {
                channel.pending.store(0);
                end = true;
                break;
            }
            S_IO_RSC_LOAD_REQUEST* request = nullptr;
            {
                LoaderLock lock;
                request = popLoadRequest(channel);
                // The count was read without the lock, so a cancel may have emptied the queue
                // since. The worker then goes back to waiting.
                if (request == nullptr)
                    break;
                // Set under the same lock as the pop, so an entry still marked kStateQueued has
                // its request in the queue. resourceLoaderCancel relies on this.
                request->entry->setState(AXResourceHandle::kStateLoading);
            }
            loadRequest(channel, request);
            {
                // The check and the subtraction share the lock with stopLoadChannel's store.
                // Lowering the stop mark by one would hide it from the loop, and the join would
                // not return.
                LoaderLock lock;
                destroyRequest(request);
                // A stop mark set during the load stays: the worker then ends.
                if (channel.pending.load() != kChannelStopped)
                    channel.pending.fetch_sub(1);
            }
            platform::Sleep(0);
        }
        if (end)
            break;
    }
    channel.threadState.store(kThreadEnded);
    return 0;
}

// The caller holds the system lock. Returns once the worker has reported that it runs, or false if
// the thread was not created or a quit is requested meanwhile.
bool startLoadChannel(vxgl::CDX11System* system, S_IO_RSC_LOAD_CHANNEL& channel, uint32_t limit, int32_t priority) {
    channel.stream.setView(nullptr, 0, 0);
    channel.queueLimit = limit;
    channel.threadState.store(kThreadNotStarted);
    channel.pending.store(0);
    channel.queue.clear();
    channel.thread = system->createThread(resourceLoaderThreadMain, &channel, kLoadChannelStackSize, priority,
                                          kLoadChannelThreadName);
    if (channel.thread == nullptr)
        return false;
    channel.thread->wake();
    while (channel.threadState.load() == kThreadNotStarted) {
        // The system lock is given up during the sleep so that other threads, the new worker among
        // them, can take it.
        system->unlock();
        platform::Sleep(1);
        system->lock();
        if (loaderQuitRequested())
            return false;
    }
    return true;
}

// Lets the queue drain for up to kStopChannelTries sleeps of 1 ms, then sets the stop mark and
// joins. A load already in progress is finished first; requests still queued are left for
// releaseLoadChannel.
void stopLoadChannel(S_IO_RSC_LOAD_CHANNEL& channel) {
    for (uint32_t tries = 0; tries < kStopChannelTries; ++tries) {
        {
            LoaderLock lock;
            if (channel.pending.load() == 0)
                break;
        }
        platform::Sleep(1);
    }
    {
        LoaderLock lock;
        channel.pending.store(kChannelStopped);
    }
    if (channel.thread != nullptr) {
        // A worker asleep in waitHandle() would not see the stop mark, so it is woken before the
        // join.
        channel.thread->wake();
        channel.thread->join();
    }
}

// Must follow stopLoadChannel: the queue is walked without the loader lock here, which needs the
// worker to have ended.
void releaseLoadChannel(S_IO_RSC_LOAD_CHANNEL& channel) {
    // Requests abandoned by the stop: their entries are released with the rest of the cache.
    for (S_IO_RSC_LOAD_REQUEST* request : channel.queue) {
        request->entry->setState(AXResourceHandle::kStateCancelled);
        destroyRequest(request);
    }
    channel.queue.clear();
    if (channel.thread != nullptr)
        channel.thread->release();
    channel.thread = nullptr;
    channel.stream.setView(nullptr, 0, 0);
}

} // namespace

// ---- internal access used by AXResourceHandle ----

class ResourceLoaderAccess {
public:
    // Adds a reference while the loader lock is already held.
    static void addRefHeld(AXResourceHandle& entry) { ++entry.m_refCount; }

    // Needs the loader lock and a valid channel on the entry. Returns false when no queued request
    // points to this entry.
    static bool cancelLoadRequest(AXResourceHandle* entry) {
        S_IO_RSC_LOAD_CHANNEL& channel = g_loaderState.channels[entry->getChannel()];
        for (auto it = channel.queue.begin(); it != channel.queue.end(); ++it) {
            S_IO_RSC_LOAD_REQUEST* request = *it;
            if (request->entry != entry)
                continue;
            channel.queue.erase(it);
            entry->setState(AXResourceHandle::kStateCancelled);
            // The worker will not see this request, so its share of the pending count is taken off
            // here.
            channel.pending.fetch_sub(1);
            destroyRequest(request);
            // The request's reference; the caller still holds its own.
            entry->release();
            return true;
        }
        return false;
    }
};

// Cancels only a load that has not begun. Once the worker has marked the entry kStateLoading the
// answer is false and the load runs to its end.
bool resourceLoaderCancel(AXResourceHandle* entry) {
    LoaderLock lock;
    if (g_loaderState.shuttingDown.load() || g_loaderState.entries == nullptr || !validChannel(entry->getChannel()))
        return false;
    if (entry->getState() != AXResourceHandle::kStateQueued)
        return false;
    return ResourceLoaderAccess::cancelLoadRequest(entry);
}

// ---- public operations ----

namespace {

// The loader's units for a reproducible run's wait: every channel's queue empty and its request done.
bool loadChannelsAtRest(void*) { return kickLoadChannels(); }

} // namespace

// Returns false if there is no system or the loader is already initialised. A null allocator
// selects the system's own.
bool initResourceLoader(vxgl::IMemoryAllocator* allocator, int32_t topPriority, uint32_t queueLimit) {
    vxgl::CDX11System* system = vxgl::getSystem();
    if (system == nullptr || g_loaderState.entries != nullptr)
        return false;
    system->lock();
    g_loaderState.allocator = allocator != nullptr ? allocator : system->getAllocator();
    g_loaderState.entries = new EntryMap();
    g_loaderState.lock = vxgl::createCriticalSection(system);
    g_loaderState.shuttingDown.store(false);
    g_loaderState.lastFailedPath[0] = '\0';
    bool started = true;
    // Priorities rise with the channel index: for a topPriority of 5, channels 0, 1 and 2 get 3, 4
    // and 5. The loop stops at the first channel that fails.
    for (int32_t i = 0; i < kLoadChannelCount && started; ++i)
        started = startLoadChannel(system, g_loaderState.channels[i], queueLimit, topPriority - 2 + i);
    system->unlock();
    // The system lock is already released here, because terminateResourceLoader joins the workers
    // and then takes that lock itself.
    if (!started) {
        terminateResourceLoader();
        return false;
    }
    addBackgroundProbe(&loadChannelsAtRest, nullptr);
    return true;
}

// Refuses new requests first, then stops the workers, and only then frees the entries they point
// to. Calling it without an initialised loader does nothing.
void terminateResourceLoader() {
    if (g_loaderState.entries == nullptr)
        return;
    removeBackgroundProbe(&loadChannelsAtRest, nullptr);
    {
        LoaderLock lock;
        // Set under the loader lock, so a requestResource call in progress finishes queueing first
        // and later ones see the flag and return null.
        g_loaderState.shuttingDown.store(true);
    }
    for (auto& channel : g_loaderState.channels)
        stopLoadChannel(channel);
    vxgl::CDX11System* system = vxgl::getSystem();
    if (system != nullptr)
        system->lock();
    for (auto& channel : g_loaderState.channels)
        releaseLoadChannel(channel);
    for (auto& [name, entry] : *g_loaderState.entries)
        entry.forceRelease(true);
    g_loaderState.entries->clear();
    delete g_loaderState.entries;
    g_loaderState.entries = nullptr;
    if (g_loaderState.lock != nullptr)
        g_loaderState.lock->release();
    g_loaderState.lock = nullptr;
    g_loaderState.allocator = nullptr;
    if (system != nullptr)
        system->unlock();
}

bool isResourceLoaderRunning() { return g_loaderState.entries != nullptr && !g_loaderState.shuttingDown.load(); }

// Returns the cached entry or queues a load, in both cases with a reference for the caller. Null
// means bad arguments, a loader that is not running, a path too long, failed memory or a full
// queue.
AXResourceHandle* requestResource(const char* path, int32_t channel, ResourceCreateFunc createFunc,
                                  const void* params, uint32_t paramsLength) {
    if (path == nullptr || createFunc == nullptr || !validChannel(channel))
        return nullptr;
    LoaderLock lock;
    if (g_loaderState.entries == nullptr || g_loaderState.shuttingDown.load())
        return nullptr;
    // The cache key is the file name without folders, so "a/font.bin" and "b/font.bin" share one
    // entry. The second call gets the first one's entry, and its own path, channel, function and
    // parameters are ignored.
    const std::string key = baseName(path);
    auto found = g_loaderState.entries->find(key);
    if (found != g_loaderState.entries->end()) {
        found->second.addRef();
        return &found->second;
    }
    // A path that does not fit is refused: a cut one could load another file.
    const size_t prefixLength = std::strlen(kRequestPrefix);
    const size_t pathLength = std::strlen(path);
    // The 1 is for the terminator. If the capacity were 64 and the prefix 4 characters long, a
    // path of 59 would fit and one of 60 would be refused.
    if (prefixLength + pathLength + 1 > kRequestPathCapacity)
        return nullptr;

    auto* request = createObject<S_IO_RSC_LOAD_REQUEST>(g_loaderState.allocator,
                                                        vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_LOAD_REQUEST});
    if (request == nullptr)
        return nullptr;
    if (paramsLength != 0) {
        request->params = allocateMemory(paramsLength, g_loaderState.allocator, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_WORK});
        if (request->params == nullptr || params == nullptr) {
            destroyRequest(request);
            return nullptr;
        }
        // The parameters are copied because the load runs later on another thread, when the
        // caller's buffer may be gone.
        std::memcpy(request->params, params, paramsLength);
        request->paramsLength = paramsLength;
    }
    std::memcpy(request->path, kRequestPrefix, prefixLength);
    std::memcpy(request->path + prefixLength, path, pathLength + 1);
    request->createFunc = createFunc;

    // The entry is added after the request is complete, so the failures above leave the cache
    // unchanged.
    auto [it, inserted] = g_loaderState.entries->try_emplace(key, channel, nextId());
    AXResourceHandle& entry = it->second;
    entry.setState(AXResourceHandle::kStateQueued);
    // Both marks are looked for anywhere in the name, so "menu.ambrix.gz" is a container and
    // compressed.
    entry.setContainer(key.find(".ambrix") != std::string::npos);
    entry.setCompressed(key.find(".gz") != std::string::npos);
    entry.setName(key);
    request->entry = &entry;

    if (!pushLoadRequest(g_loaderState.channels[channel], request)) {
        destroyRequest(request);
        // Without its request the entry would stay queued for good, and later calls for the same
        // name would find it.
        g_loaderState.entries->erase(it);
        return nullptr;
    }
    // The caller's reference and the request's.
    entry.addRef();
    return &entry;
}

// Puts a finished resource in the cache under the given name, with no load. If the name is taken,
// the passed resource is released and the existing entry returned, so the caller must not use its
// own pointer afterwards. When the loader is not running, the resource is left untouched.
AXResourceHandle* registerResource(const char* name, vxgl::CResource* resource, int32_t channel) {
    // Zero-filled and one longer than the copy, so a name cut at kRegisteredNameLength still ends
    // in a terminator. Null gives the empty key.
    char key[kRegisteredNameLength + 1] = {};
    if (name != nullptr)
        std::strncpy(key, name, kRegisteredNameLength);
    LoaderLock lock;
    if (g_loaderState.entries == nullptr || g_loaderState.shuttingDown.load())
        return nullptr;
    auto found = g_loaderState.entries->find(key);
    if (found != g_loaderState.entries->end()) {
        if (resource != nullptr)
            resource->release();
        found->second.addRef();
        return &found->second;
    }
    auto [it, inserted] = g_loaderState.entries->try_emplace(key, channel, nextId());
    AXResourceHandle& entry = it->second;
    entry.setCompressed(std::strstr(key, ".gz") != nullptr);
    entry.setResource(resource);
    entry.setState(AXResourceHandle::kStateDone);
    entry.setName(key);
    return &entry;
}

// The name must equal the stored key. Folders are not stripped as in requestResource, so
// "a/font.bin" does not find an entry stored as "font.bin".
AXResourceHandle* findResource(const char* name) {
    if (name == nullptr)
        return nullptr;
    LoaderLock lock;
    if (g_loaderState.entries == nullptr || g_loaderState.shuttingDown.load())
        return nullptr;
    auto found = g_loaderState.entries->find(std::string_view(name));
    if (found == g_loaderState.entries->end())
        return nullptr;
    ResourceLoaderAccess::addRefHeld(found->second);
    return &found->second;
}

// Counts queued requests and the one being loaded. As a side effect it wakes the worker if work is
// left, so polling also keeps the channel moving. An invalid channel reads as 0.
uint32_t getLoadChannelPending(int32_t channel) {
    if (!validChannel(channel))
        return 0;
    LoaderLock lock;
    S_IO_RSC_LOAD_CHANNEL& ch = g_loaderState.channels[channel];
    const uint32_t pending = ch.pending.load();
    if (pending != 0 && ch.thread != nullptr)
        ch.thread->wake();
    return pending;
}

bool isLoadChannelIdle(int32_t channel) { return getLoadChannelPending(channel) == 0; }

// Returns at the first busy channel, so later ones are neither checked nor woken in that call.
bool kickLoadChannels() {
    for (int32_t i = 0; i < kLoadChannelCount; ++i) {
        if (!isLoadChannelIdle(i))
            return false;
    }
    return true;
}

// Polls every millisecond and gives up once shutdown begins. The caller must not hold the loader
// lock, which the worker needs to finish a request.
void waitLoadChannel(int32_t channel) {
    while (!g_loaderState.shuttingDown.load() && !isLoadChannelIdle(channel))
        platform::Sleep(1);
}

void waitAllLoadChannels() {
    while (!g_loaderState.shuttingDown.load() && !kickLoadChannels())
        platform::Sleep(1);
}

// Null while the loader is not initialised.
vxgl::CDX11CriticalSection* getResourceLock() { return g_loaderState.lock; }

const char* getLastFailedResourcePath() { return g_loaderState.lastFailedPath; }

// The entry is stored inside the map, so erasing it destroys the object and the caller's pointer
// is dead on return. An id that is not found changes nothing.
void eraseResourceEntry(AXResourceHandle* entry) {
    LoaderLock lock;
    if (g_loaderState.entries == nullptr)
        return;
    const uint32_t id = entry->getId();
    for (auto it = g_loaderState.entries->begin(); it != g_loaderState.entries->end(); ++it) {
        if (it->second.getId() == id) {
            g_loaderState.entries->erase(it);
            return;
        }
    }
}

// Keeps the lock pointer it entered, so the destructor leaves that same lock, or none if there was
// none at construction.
ResourceLockGuard::ResourceLockGuard() : m_lock(g_loaderState.lock) {
    if (m_lock != nullptr)
        m_lock->enter();
}

ResourceLockGuard::~ResourceLockGuard() {
    if (m_lock != nullptr)
        m_lock->leave();
}

} // namespace ambrix
