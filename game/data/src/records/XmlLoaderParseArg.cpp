// The hand-over point between the tables and the data-load queue.
#include "data/records/XmlLoaderParseArg.h"

#include <atomic>
#include <new>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/memory/AllocCategory.h"

namespace {

std::atomic<DataLoadJobQueue> g_queue{nullptr};

// Each job block starts with the heap it came from (null: the runtime library's), so a job is
// freed where it was made even when the heaps appear or go in between. Sixteen bytes keep the
// object as aligned as the block.
constexpr std::size_t kJobHeader = 16;

} // namespace

namespace XmlLoader::parseArg {

void* base::operator new(std::size_t size) noexcept {
    vxgl::IMemoryAllocator* heap = getHeapByKind(ambrix::HEAP_KIND_USER);
    void* block = nullptr;
    if (heap != nullptr) {
        vxgl::S_ALLOC_TAG tag;
        tag.category = vxgl::ALLOC_CATEGORY_OBJECT;
        block = allocateMemory(kJobHeader + size, heap, tag);
    } else {
        block = ::operator new(kJobHeader + size, std::nothrow);
    }
    if (block == nullptr)
        return nullptr;
    *static_cast<vxgl::IMemoryAllocator**>(block) = heap;
    return static_cast<char*>(block) + kJobHeader;
}

void base::operator delete(void* pointer) {
    if (pointer == nullptr)
        return;
    void* block = static_cast<char*>(pointer) - kJobHeader;
    if (vxgl::IMemoryAllocator* heap = *static_cast<vxgl::IMemoryAllocator**>(block); heap != nullptr)
        freeMemory(block, heap);
    else
        ::operator delete(block);
}

} // namespace XmlLoader::parseArg

void setDataLoadJobQueue(DataLoadJobQueue queue) { g_queue.store(queue); }

bool queueDataLoadJob(XmlLoader::parseArg::base* job) {
    if (job == nullptr)
        return false;
    if (DataLoadJobQueue queue = g_queue.load(); queue != nullptr) {
        queue(job);
        return true;
    }
    // Run here, the job's own answer is the load's answer: a build that fails is not success.
    const bool parsed = job->parse();
    delete job;
    return parsed;
}
