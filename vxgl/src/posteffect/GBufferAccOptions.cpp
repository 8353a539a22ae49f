// The G-buffer options table.
#include "vxgl/posteffect/GBufferAccOptions.h"

#include <cstring>

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Keeps one process-wide table of options looked up by shader type, held in a single block from an
// allocator. reserve() has to succeed before insert() can hand out entries, and clear() gives the
// block back so that reserve() can run again. A shader type of 0 marks a free entry, which is why
// the block is zeroed first.
CGBufferAccOptions g_options;

} // namespace

CGBufferAccOptions& gbufferAccOptions() { return g_options; }

bool CGBufferAccOptions::reserve(int32_t capacity, IMemoryAllocator* allocator) {
    // A second reserve() without clear() is refused, so entry pointers already handed out stay
    // valid.
    if (m_storage != nullptr || capacity < 0)
        return false;
    if (allocator == nullptr) {
        CDX11System* system = getSystem();
        allocator = system != nullptr ? system->getAllocator() : nullptr;
    }
    if (allocator == nullptr)
        return false;
    const uint64_t bytes = uint64_t(capacity) * sizeof(S_GBUFFER_OPTION);
    void* storage = allocator->allocate(bytes, S_ALLOC_TAG{ALLOC_CATEGORY_SHADER});
    if (storage == nullptr)
        return false;
    std::memset(storage, 0, bytes);
    // Remembered because clear() has to free the block through the allocator that made it.
    m_allocator = allocator;
    m_storage = storage;
    m_entries = static_cast<S_GBUFFER_OPTION*>(storage);
    m_capacity = capacity;
    return true;
}

void CGBufferAccOptions::clear() {
    if (m_storage != nullptr) {
        m_allocator->free(m_storage);
        m_storage = nullptr;
        m_entries = nullptr;
    }
    m_capacity = 0;
    m_count = 0;
}

S_GBUFFER_OPTION* CGBufferAccOptions::find(int32_t shaderType) {
    for (int32_t i = 0; i < handedOut(); ++i)
        if (m_entries[i].shaderType == shaderType)
            return &m_entries[i];
    return nullptr;
}

S_GBUFFER_OPTION* CGBufferAccOptions::insert(int32_t shaderType) {
    // A type that find() already sees gets null rather than its existing entry, as does a full
    // table.
    if (find(shaderType) != nullptr || m_capacity == 0)
        return nullptr;
    for (int32_t i = 0; i < m_capacity; ++i) {
        if (m_entries[i].shaderType == 0) {
            ++m_count;
            m_entries[i].shaderType = shaderType;
            return &m_entries[i];
        }
    }
    return nullptr;
}

S_GBUFFER_OPTION* CGBufferAccOptions::entryAt(int32_t index) {
    return index >= 0 && index < handedOut() ? &m_entries[index] : nullptr;
}

} // namespace vxgl
