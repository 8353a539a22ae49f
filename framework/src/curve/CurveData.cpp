// The curve-data table and its publication.
#include "ambrix/curve/CurveData.h"

#include <atomic>
#include <cstring>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "platform/threads/Threads.h"

namespace {

// Keeps one process-wide curve table behind an atomic pointer. createCurveDataTable publishes a
// table object and records the wanted count, but the entries are allocated only when resize is
// called, as readCurveData does with that count. getCurveData waits out a replacement in short
// sleeps, while getCurveDataTable returns at once with whatever is published.
constexpr uint32_t kTableWaitStepMs = 1;

std::atomic<CurveDataTable*> g_table{nullptr};
// Set while a table is being replaced, so readers wait for the new one instead of seeing none.
std::atomic<bool> g_replacing{false};
std::atomic<int> g_count{0};

vxgl::IMemoryAllocator* tableHeap() { return getHeapByKind(ambrix::HEAP_KIND_USER); }

vxgl::S_ALLOC_TAG tableTag(int16_t line) { return vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT, line, __FILE__}; }

} // namespace

CurveDataTable::~CurveDataTable() { clear(); }

bool CurveDataTable::resize(int count) {
    // Clearing comes before the checks, so a negative count or a failed allocation also leaves the
    // table empty.
    clear();
    if (count < 0)
        return false;
    if (count == 0)
        return true;
    uint64_t bytes = uint64_t(count) * sizeof(CurveDataEntry);
    void* memory = allocateMemory(bytes, tableHeap(), tableTag(__LINE__));
    if (memory == nullptr)
        return false;
    // Entries that no loader fills read as zero.
    std::memset(memory, 0, bytes);
    m_entries = static_cast<CurveDataEntry*>(memory);
    m_size = count;
    return true;
}

void CurveDataTable::clear() {
    if (m_entries != nullptr)
        freeMemory(m_entries, tableHeap());
    m_entries = nullptr;
    m_size = 0;
}

bool createCurveDataTable(int count) {
    if (count < 0)
        return false;
    g_replacing.store(true);
    g_count.store(count);
    destroyObject(g_table.exchange(nullptr), tableHeap());
    CurveDataTable* table = createObject<CurveDataTable>(tableHeap(), tableTag(__LINE__));
    g_table.store(table, std::memory_order_release);
    // Lowered only after the new pointer is stored; the other way round, a reader could see
    // neither table nor replacement and give up. It is lowered after a failed creation too, which
    // ends the wait with null.
    g_replacing.store(false);
    return table != nullptr;
}

bool unloadCurveData() {
    destroyObject(g_table.exchange(nullptr), tableHeap());
    return true;
}

int getCurveDataCount() { return g_count.load(); }

CurveDataTable* getCurveDataTable() { return g_table.load(std::memory_order_acquire); }

const CurveDataEntry* getCurveData(int index) {
    CurveDataTable* table = g_table.load(std::memory_order_acquire);
    while (table == nullptr && g_replacing.load()) {
        platform::Sleep(kTableWaitStepMs);
        table = g_table.load(std::memory_order_acquire);
    }
    return table != nullptr ? table->entry(index) : nullptr;
}
