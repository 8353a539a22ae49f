// Reference-counted base of the engine's objects. A resource is never deleted by its users: each
// holder takes a reference and releases it, and the last release hands the object to destroySelf,
// which knows where the object's memory came from.
#pragma once

#include <atomic>
#include <cstdint>

namespace vxgl {

class CResource {
public:
    CResource() = default;
    virtual ~CResource() = default;
    CResource(const CResource&) = delete;
    CResource& operator=(const CResource&) = delete;

    virtual bool isThreadSafe() const { return false; }
    // Called once the count has dropped to zero; the base owns no memory and does nothing.
    virtual void destroySelf() {}

    // Both answer the new count.
    uint32_t addRef();
    // Runs destroySelf when the count drops from 1 to 0.
    uint32_t release();

    int32_t getRefCount() const { return m_refCount.load(std::memory_order_acquire); }

protected:
    // Atomic so that a count read by another thread (or changed by a plain addRef/release there)
    // is never torn; the safe variant additionally orders changes under the engine system lock.
    std::atomic<int32_t> m_refCount{0};
};

// A resource whose count changes under the engine system lock, so code holding that lock sees
// no count change. destroySelf runs after the lock has been left.
class CSafeResource : public CResource {
public:
    bool isThreadSafe() const override { return true; }

    uint32_t addRef();
    uint32_t release();
};

// Points slot at next: next's reference is taken before the old one's is dropped, so replacing a
// resource with itself keeps it alive. Either may be null.
template <typename T>
void replaceReference(T*& slot, T* next) {
    if (next != nullptr)
        next->addRef();
    T* old = slot;
    slot = next;
    if (old != nullptr)
        old->release();
}

} // namespace vxgl
