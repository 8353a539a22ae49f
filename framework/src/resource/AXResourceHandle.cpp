// Reference counting, load-state polling and cancelling of resource cache entries, and the
// five-handle set of the model objects.
#include "ambrix/resource/AXResourceHandle.h"

#include "ambrix/core/Framework.h"
#include "ambrix/resource/ResourceLoader.h"
#include "platform/threads/Threads.h"

namespace ambrix {

bool resourceLoaderCancel(AXResourceHandle* entry);

namespace {

bool quitRequested() {
    const AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

void releaseEngineResource(AXResourceHandle& entry) {
    if (entry.getResource() != nullptr)
        entry.getResource()->release();
    entry.setResource(nullptr);
}

} // namespace

AXResourceHandle::~AXResourceHandle() = default;

void AXResourceHandle::addRef() {
    ResourceLockGuard lock;
    ++m_refCount;
}

// On the last reference it lets go of the children, then of the engine resource, then of the cache
// entry. The lock is held throughout, so no addRef() can come in halfway.
int32_t AXResourceHandle::release() {
    ResourceLockGuard lock;
    const int32_t old = m_refCount--;
    if (old != 1)
        return m_refCount;
    releaseChildren();
    releaseEngineResource(*this);
    eraseResourceEntry(this);
    return 0;
}

// Unlike release(), this leaves the cache entry and the children in place; a forced call drops the
// engine resource even while references remain.
int32_t AXResourceHandle::forceRelease(bool force) {
    ResourceLockGuard lock;
    const int32_t count = --m_refCount;
    if (count <= 0 || force)
        releaseEngineResource(*this);
    return count;
}

int32_t AXResourceHandle::getRefCount() const {
    ResourceLockGuard lock;
    return m_refCount;
}

// Runs with the resource lock already held by release(), and lowers the child counts directly. A
// child that is still referenced elsewhere keeps its engine resource.
void AXResourceHandle::releaseChildren() {
    for (AXResourceHandle* child : m_children) {
        if (child == nullptr)
            continue;
        // Children of containers never have children of their own.
        if (child->m_refCount-- == 1) {
            releaseEngineResource(*child);
            eraseResourceEntry(child);
        }
    }
    m_children.clear();
}

uint32_t AXResourceHandle::getState() const { return m_state.load(std::memory_order_acquire); }

void AXResourceHandle::setState(uint32_t state) { m_state.exchange(state, std::memory_order_acq_rel); }

// More than a query: for an entry not yet settled it also kicks the load channels, so
// waitUntilSettled() does so on each poll.
bool AXResourceHandle::isSettled() const {
    const uint32_t state = getState();
    if (state == kStateCreated || state == kStateLoading || state == kStateQueued) {
        kickLoadChannels();
        return false;
    }
    return true;
}

// Also returns true when a quit request ends the wait, so true does not prove that the entry is
// settled.
bool AXResourceHandle::waitUntilSettled() const {
    while (!isSettled() && !quitRequested())
        platform::Sleep(1);
    return true;
}

bool AXResourceHandle::cancel() { return resourceLoaderCancel(this); }

// The short circuit means that cancel() is not called on a settled entry.
bool AXResourceHandle::settleOrCancel() { return isSettled() || cancel(); }

void AXResourceHandle::cancelOrWaitUntilSettled() {
    if (!settleOrCancel())
        waitUntilSettled();
}

vxgl::CResource* AXResourceHandle::getChildResource(size_t index) const {
    return index < m_children.size() && m_children[index] != nullptr ? m_children[index]->getResource() : nullptr;
}

void ResourceHandleSet::clear() {
    for (auto& handle : handles)
        handle = nullptr;
}

// Copies bare pointers without adding references, so only one of the two sets may release them;
// clear() empties the other without releasing.
void ResourceHandleSet::copyFrom(const ResourceHandleSet& other) {
    for (int i = 0; i < kCount; ++i)
        handles[i] = other.handles[i];
}

void ResourceHandleSet::release() {
    for (auto& handle : handles) {
        if (handle != nullptr)
            handle->release();
        handle = nullptr;
    }
}

// Quit is checked before each handle, so shutdown does not wait for the rest. The handles stay in
// the set for release().
void ResourceHandleSet::finish() {
    for (AXResourceHandle* handle : handles) {
        if (quitRequested())
            return;
        if (handle != nullptr)
            handle->cancelOrWaitUntilSettled();
    }
}

} // namespace ambrix
