// The abstract container interfaces of the screen-layout library. Owners and users see only
// these; the arrays, lists, queues and stacks behind them keep their memory in layout allocator
// resources or in blocks their owners carved out.
#pragma once

#include <cstdint>

namespace vxgl::scl {

enum : uint32_t {
    kStorageArray = 0,
    kStorageQueueOrStack = 1,
    kStorageList = 3,
};

template <typename T>
class IContainerOnlyLook {
public:
    virtual ~IContainerOnlyLook() = default;
    virtual const T* at(uint32_t index) const = 0;
    virtual T* at(uint32_t index) = 0;
    virtual uint32_t getCount() const = 0;
    virtual uint64_t getCapacity() const = 0;
    virtual uint32_t getStorageType() const = 0;
    virtual bool isEmpty() const = 0;
    virtual uint64_t getCapacityBytes() const = 0;
};

template <typename T>
class IContainer : public IContainerOnlyLook<T> {
public:
    virtual void clear() = 0;
    virtual void release() = 0;
    virtual void add(const T& value) = 0;
    virtual void swap(uint32_t i, uint32_t j) = 0;
    virtual bool expand(uint64_t n) = 0;
    virtual bool reserve(uint64_t n) = 0;
    // On an empty container: a default value, the container unchanged.
    virtual T popBack() = 0;
};

template <typename T>
class IVector : public IContainer<T> {
public:
    virtual void setCount(uint64_t n) = 0;
};

template <typename T>
class IList : public IContainer<T> {
public:
    virtual void insert(uint32_t index, const T& value) = 0;
    virtual void remove(uint32_t index) = 0;
};

template <typename T>
class IQueue : public IContainer<T> {
public:
    virtual T enqueue(const T& value) = 0;
    virtual T dequeue() = 0;
    // Null on an empty queue.
    virtual T* front() = 0;
};

template <typename T>
class IStack : public IContainer<T> {
public:
    virtual T push(const T& value) = 0;
    virtual T pop() = 0;
    // Null on an empty stack.
    virtual T* top() = 0;
};

} // namespace vxgl::scl
