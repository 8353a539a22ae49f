// The doubly-linked list container of the screen-layout library. Nodes are pooled in a free
// chain: removing returns a node to it and adding reuses it, so a list allocates only when it
// grows beyond its capacity. Nodes come one by one from the list's allocator resource (with the
// global layout resource as fallback) or are carved from owner memory (attached mode).
#pragma once

#include <cstring>
#include <new>
#include <type_traits>

#include "screenlayout/ContainerInterfaces.h"
#include "screenlayout/MemoryAllocatorRes.h"

namespace vxgl::scl::prvt {

// A list holds at most this many nodes: its counts are 16-bit.
inline constexpr uint32_t kListMaxNodes = 0xFFFF;

// Each node carries its own links, so values never move in memory: sorting, swapping and moving
// relink nodes, and a pointer to a value stays good until its node is removed or released.
template <typename T>
struct S_SCL_LIST_NODE {
    S_SCL_LIST_NODE* prev;
    S_SCL_LIST_NODE* next;
    T value;
    // Set to the list whenever the node leaves the free chain to hold a value.
    void* owner;
    // Nonzero when the node came from the global layout resource; freeNode uses it to give the
    // memory back to the resource that supplied it.
    uint32_t fromFallback;
};

// Does the linking, free-chain and sorting work without ever obtaining memory: both growth calls
// answer false here, and a derived list supplies the nodes. Used nodes sit between two sentinels
// embedded in the object, so linking and unlinking need no null checks at the ends.
template <typename T>
class S_SCL_LIST_BASE : public IList<T> {
    // Values are copied with memcpy and wiped with memset, so no constructor or destructor runs
    // when a node is reused.
    static_assert(std::is_trivially_copyable_v<T>, "layout containers copy their elements bytewise");

public:
    using Node = S_SCL_LIST_NODE<T>;

    S_SCL_LIST_BASE() {
        m_head = Node{};
        m_tail = Node{};
        m_free = Node{};
        m_head.next = &m_tail;
        m_tail.prev = &m_head;
    }
    // The end nodes point at this object's own sentinels, so a bytewise copy would hold links into
    // the original.
    S_SCL_LIST_BASE(const S_SCL_LIST_BASE&) = delete;
    S_SCL_LIST_BASE& operator=(const S_SCL_LIST_BASE&) = delete;

    // The result is never null: an index at or past the count yields the head sentinel's value
    // slot, so callers must check the count to tell it from an element. Each call walks from the
    // front.
    const T* at(uint32_t index) const override {
        const Node* node = walk(index);
        return node != nullptr ? &node->value : &m_head.value;
    }
    T* at(uint32_t index) override {
        Node* node = const_cast<Node*>(walk(index));
        return node != nullptr ? &node->value : &m_head.value;
    }
    uint32_t getCount() const override { return m_count; }
    uint64_t getCapacity() const override { return m_capacity; }
    uint32_t getStorageType() const override { return kStorageList; }
    bool isEmpty() const override { return m_count == 0; }
    uint64_t getCapacityBytes() const override { return uint64_t(m_capacity) * sizeof(Node); }

    // Keeps the capacity, since each node goes to the free chain and later adds reuse it.
    void clear() override {
        while (m_count != 0)
            recycle(m_tail.prev);
    }
    void swap(uint32_t i, uint32_t j) override {
        if (i >= m_count || j >= m_count || i == j)
            return;
        Node* a = nodeAt(i < j ? i : j);
        Node* b = nodeAt(i < j ? j : i);
        // For direct neighbours the node after a is b itself, which could not serve as an anchor
        // once unlinked, so b is simply moved in front of a.
        if (a->next == b) {
            unlink(b);
            linkBefore(b, a);
            return;
        }
        // Both followers are saved first because unlink clears the links. In A x B y they are x
        // and y: B goes before x and A before y, giving B x A y.
        Node* afterA = a->next;
        Node* afterB = b->next;
        unlink(a);
        unlink(b);
        linkBefore(b, afterA);
        linkBefore(a, afterB);
    }
    bool expand(uint64_t) override { return false; }
    bool reserve(uint64_t) override { return false; }
    T popBack() override {
        if (m_count == 0)
            return T{};
        Node* node = m_tail.prev;
        T value = node->value;
        recycle(node);
        return value;
    }
    // Appends through the virtual add, which may grow the list, then moves the new last node into
    // place. An index past the end leaves it last.
    void insert(uint32_t index, const T& value) override {
        const uint32_t before = m_count;
        this->add(value);
        // An unchanged count means no node was available; without this check the old last element
        // would be moved instead.
        if (m_count == before)
            return;
        moveNode(m_tail.prev, before, index);
    }
    void remove(uint32_t index) override {
        if (index < m_count)
            recycle(nodeAt(index));
    }

    // The node of element i; null at or past the count.
    Node* nodeAt(uint32_t index) { return const_cast<Node*>(walk(index)); }
    Node* headNode() { return &m_head; }
    Node* tailNode() { return &m_tail; }
    // On an empty list this is the tail sentinel, so loops must stop at tailNode() and not at
    // null.
    Node* firstNode() { return m_head.next; }
    const Node* firstNode() const { return m_head.next; }
    const Node* tailNode() const { return &m_tail; }
    // Moves node (now at position from) to position to, clamped to the last position.
    void moveNode(Node* node, uint32_t from, uint32_t to) {
        if (m_count == 0)
            return;
        if (to > uint32_t(m_count) - 1)
            to = uint32_t(m_count) - 1;
        if (to == from)
            return;
        // Found before the unlink, while positions still count the node itself. Moving from 1 to
        // 3, the target drops to position 2 after the unlink, so the node goes behind it; moving
        // from 3 to 1, it goes in front.
        Node* target = nodeAt(to);
        unlink(node);
        if (from < to)
            linkBefore(node, target->next);
        else
            linkBefore(node, target);
    }
    // Moves the last node directly after (or before) a neighbour node of this list.
    void moveLastNextTo(Node* neighbour, bool after) {
        Node* node = m_tail.prev;
        if (m_count == 0 || node == neighbour)
            return;
        // Unlinking comes before neighbour->next is read: if the neighbour was second to last, its
        // next would otherwise be the node being moved.
        unlink(node);
        linkBefore(node, after ? neighbour->next : neighbour);
    }

    // Sorts in place with a stable top-down merge sort. compare answers 0 equal, 1 a greater,
    // 2 a less.
    template <typename Compare>
    void sortList(Compare compare, bool descending) {
        if (m_count < 2)
            return;
        Node* first = m_head.next;
        // Cuts the chain off from the tail sentinel so the merge sort can run on a
        // null-terminated, singly linked chain. The prev links are stale until the loop below
        // rebuilds them.
        m_tail.prev->next = nullptr;
        Node* sorted = mergeSort(first, compare, descending);
        Node* previous = &m_head;
        for (Node* node = sorted; node != nullptr; node = node->next) {
            node->prev = previous;
            previous->next = node;
            previous = node;
        }
        previous->next = &m_tail;
        m_tail.prev = previous;
    }

protected:
    const Node* walk(uint32_t index) const {
        if (index >= m_count)
            return nullptr;
        const Node* node = m_head.next;
        for (uint32_t i = 0; i < index && node != nullptr; ++i)
            node = node->next;
        return node == &m_tail ? nullptr : node;
    }
    static void unlink(Node* node) {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        node->prev = nullptr;
        node->next = nullptr;
    }
    // Works for the tail sentinel as before, which appends, but not for the head sentinel, whose
    // prev is null.
    static void linkBefore(Node* node, Node* before) {
        node->prev = before->prev;
        node->next = before;
        before->prev->next = node;
        before->prev = node;
    }
    void pushFree(Node* node) {
        node->prev = nullptr;
        node->next = m_free.next;
        m_free.next = node;
    }
    // The node's next still points into the free chain until linkBefore overwrites it.
    Node* popFree() {
        Node* node = m_free.next;
        if (node != nullptr)
            m_free.next = node->next;
        return node;
    }
    // Takes a used node out, zeroes its value and returns it to the free chain.
    void recycle(Node* node) {
        unlink(node);
        std::memset(static_cast<void*>(&node->value), 0, sizeof(T));
        pushFree(node);
        --m_count;
    }
    // Puts a free node holding value in front of the tail.
    bool appendFromFree(const T& value) {
        Node* node = popFree();
        if (node == nullptr)
            return false;
        std::memcpy(static_cast<void*>(&node->value), &value, sizeof(T));
        node->owner = this;
        linkBefore(node, &m_tail);
        ++m_count;
        return true;
    }

    template <typename Compare>
    static Node* mergeSort(Node* first, Compare& compare, bool descending) {
        if (first == nullptr || first->next == nullptr)
            return first;
        Node* slow = first;
        // Starting one ahead makes two nodes split into one and one; starting level would leave
        // the right half empty and the recursion endless. Five nodes split into three and two.
        Node* fast = first->next;
        while (fast != nullptr && fast->next != nullptr) {
            slow = slow->next;
            fast = fast->next->next;
        }
        Node* right = slow->next;
        slow->next = nullptr;
        Node* left = mergeSort(first, compare, descending);
        right = mergeSort(right, compare, descending);
        Node merged{};
        Node* end = &merged;
        // The right value is taken only when it strictly belongs first; equal values take the left
        // one, which keeps the sort stable in both directions.
        const int takeRight = descending ? 2 : 1;
        while (left != nullptr && right != nullptr) {
            if (compare(left->value, right->value) == takeRight) {
                end->next = right;
                right = right->next;
            } else {
                end->next = left;
                left = left->next;
            }
            end = end->next;
        }
        end->next = left != nullptr ? left : right;
        return merged.next;
    }

    Node m_head;
    Node m_tail;
    Node m_free;
    // Nodes the list has in total, used and free together; the free chain holds capacity minus
    // count.
    uint16_t m_capacity = 0;
    uint16_t m_count = 0;
};

// Supplies the nodes for the base list. The mode decides where they come from and whether release
// frees them; an unset list ignores add until it gets an allocator, reserved nodes or attached
// memory.
template <typename T>
class S_SCL_LIST : public S_SCL_LIST_BASE<T> {
    using Base = S_SCL_LIST_BASE<T>;
    using Node = typename Base::Node;

public:
    enum : int32_t { kModeUnset = -1, kModeAllocated = 0, kModeAttached = 1 };

    S_SCL_LIST() = default;
    // Nodes must have been given back by release first.
    ~S_SCL_LIST() override { sclReleaseRes(m_allocatorRes); }

    // Ends in the unset mode but keeps the allocator reference, so a later reserve draws from the
    // same resource.
    void release() override {
        for (Node* node = this->m_head.next; node != &this->m_tail;) {
            Node* next = node->next;
            freeNode(node);
            node = next;
        }
        this->m_head.next = &this->m_tail;
        this->m_tail.prev = &this->m_head;
        for (Node* node = this->m_free.next; node != nullptr;) {
            Node* next = node->next;
            freeNode(node);
            node = next;
        }
        this->m_free.next = nullptr;
        this->m_capacity = 0;
        this->m_count = 0;
        // Reset last, because freeNode reads the mode to decide whether the memory is the list's
        // to free.
        m_mode = kModeUnset;
    }
    void add(const T& value) override {
        if (m_mode == kModeUnset)
            return;
        if (this->m_count >= this->m_capacity) {
            // Attached lists are fixed, so a value added to a full one is dropped; callers can
            // detect this only by the count.
            if (m_mode == kModeAttached || !expand(kContainerGrowStepForList))
                return;
        }
        this->appendFromFree(value);
    }
    // Adds n nodes to the free chain. True means at least one was made, so after a partial failure
    // the capacity may have grown by less than n.
    bool expand(uint64_t n) override {
        if (m_mode == kModeAttached)
            return false;
        m_mode = kModeAllocated;
        // Keeps the 16-bit capacity from wrapping. Growing from zero in steps of ten, 65,520 + 10
        // passes but 65,530 + 10 is refused.
        if (n == 0 || uint64_t(this->m_capacity) + n > kListMaxNodes)
            return false;
        for (uint64_t i = 0; i < n; ++i) {
            Node* node = allocateNode();
            if (node == nullptr)
                return i != 0;
            this->pushFree(node);
            ++this->m_capacity;
        }
        return true;
    }
    bool reserve(uint64_t n) override {
        if (m_mode == kModeAttached)
            return false;
        m_mode = kModeAllocated;
        if (n <= this->m_capacity)
            return true;
        return expand(n - this->m_capacity);
    }

    // Answers the previous mode plus one: 0 was unset, 1 allocated, 2 attached, where the call
    // changes nothing. Switch resources only while the list has no nodes, since freeNode returns
    // them to the current one.
    int32_t setAllocator(CMemoryAllocatorRes* resource) {
        const int32_t previous = m_mode;
        if (m_mode == kModeAttached)
            return previous + 1;
        // The new reference is taken before the old one is dropped, so passing the resource
        // already held cannot destroy it.
        if (resource != nullptr)
            resource->addRef();
        sclReleaseRes(m_allocatorRes);
        m_allocatorRes = resource;
        // A list with an allocator grows on demand, like one that was reserved.
        m_mode = kModeAllocated;
        return previous + 1;
    }
    // Turns owner memory into free nodes; allowed only while unset. Answers the nodes made.
    uint32_t attachNodeMemory(void* memory, uint64_t bytes) {
        if (m_mode != kModeUnset || memory == nullptr)
            return 0;
        // A remainder too small for a node stays unused: with 40-byte nodes, 100 bytes make two.
        // The memory must be aligned for a node and outlive its use by the list.
        uint64_t nodes = bytes / sizeof(Node);
        if (nodes > kListMaxNodes)
            nodes = kListMaxNodes;
        auto* place = static_cast<uint8_t*>(memory);
        for (uint64_t i = 0; i < nodes; ++i) {
            Node* node = new (place + i * sizeof(Node)) Node{};
            this->pushFree(node);
        }
        this->m_capacity = uint16_t(nodes);
        m_mode = kModeAttached;
        return uint32_t(nodes);
    }
    int32_t getMode() const { return m_mode; }
    static constexpr uint64_t nodeSize() { return sizeof(Node); }

private:
    static constexpr uint64_t kContainerGrowStepForList = 10;

    Node* allocateNode() {
        const S_ALLOC_TAG tag = layoutAllocTag();
        void* memory = nullptr;
        uint32_t fallback = 0;
        if (m_allocatorRes != nullptr && m_allocatorRes->getAllocator() != nullptr)
            memory = m_allocatorRes->getAllocator()->allocateZero(sizeof(Node), tag);
        // Reached when the list has no resource or its resource is exhausted; each node falls back
        // on its own, so one list can mix both origins.
        if (memory == nullptr) {
            CMemoryAllocatorRes* global = sclGetGlobalAllocatorRes();
            if (global == nullptr)
                return nullptr;
            memory = global->getAllocator()->allocateZero(sizeof(Node), tag);
            if (memory == nullptr)
                return nullptr;
            fallback = 1;
        }
        Node* node = new (memory) Node{};
        node->fromFallback = fallback;
        return node;
    }
    void freeNode(Node* node) {
        node->prev = nullptr;
        node->next = nullptr;
        // Attached nodes are part of the owner's block and must not be freed singly.
        if (m_mode != kModeAllocated)
            return;
        // Fallback nodes go back through the global resource current at this moment, so it must
        // still be the one that supplied them.
        if (node->fromFallback != 0) {
            if (CMemoryAllocatorRes* global = sclGetGlobalAllocatorRes())
                global->getAllocator()->free(node);
        } else if (m_allocatorRes != nullptr) {
            m_allocatorRes->getAllocator()->free(node);
        }
    }

    CMemoryAllocatorRes* m_allocatorRes = nullptr;
    int32_t m_mode = kModeUnset;
};

} // namespace vxgl::scl::prvt
