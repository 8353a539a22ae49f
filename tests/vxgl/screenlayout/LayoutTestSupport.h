// Support for the screen-layout tests: an engine heap over a buffer of its own, and a scope that
// installs the layout library's global and shared allocator resources and puts the previous ones
// back when it ends.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <cfloat>
#include <initializer_list>
#include <utility>

#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace scltest {

class TestHeap {
public:
    explicit TestHeap(uint64_t bytes) : m_memory(new uint64_t[bytes / 8 + 1]) {
        m_heap.init(m_memory.get(), bytes, 4, 4, 8);
    }
    vxgl::CMemoryAllocator* get() { return &m_heap; }
    int64_t usedBlocks() { return m_heap.getUsedBlockCount(); }

private:
    std::unique_ptr<uint64_t[]> m_memory;
    vxgl::CMemoryAllocator m_heap;
};

// Serves every block from the system allocator, so AddressSanitizer sees each one, and counts
// the blocks alive. Alignments up to 16 bytes.
class SystemTestAllocator final : public vxgl::IMemoryAllocator {
public:
    static constexpr uint64_t kHeader = 16;

    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override {
        auto* block = static_cast<uint8_t*>(std::malloc(size + kHeader));
        if (block == nullptr)
            return nullptr;
        std::memcpy(block, &size, sizeof(size));
        ++m_blocks;
        return block + kHeader;
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
        return alignment <= kHeader ? allocate(size, tag) : nullptr;
    }
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        if (pointer != nullptr && getBlockSize(pointer) >= size)
            return pointer;
        void* grown = allocate(size, tag);
        if (grown != nullptr && pointer != nullptr) {
            std::memcpy(grown, pointer, getBlockSize(pointer));
            free(pointer);
        }
        return grown;
    }
    void free(void* pointer) override {
        if (pointer == nullptr)
            return;
        --m_blocks;
        std::free(static_cast<uint8_t*>(pointer) - kHeader);
    }
    uint64_t getBlockSize(const void* pointer) override {
        uint64_t size = 0;
        std::memcpy(&size, static_cast<const uint8_t*>(pointer) - kHeader, sizeof(size));
        return size;
    }
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 40; }
    int64_t usedBlocks() const { return m_blocks; }

private:
    int64_t m_blocks = 0;
};

// Installs a resource over heap as the global and shared layout resources (null removes them)
// and restores the previous ones at the end of the scope.
class ScopedLayoutResources {
public:
    explicit ScopedLayoutResources(vxgl::IMemoryAllocator* heap) {
        using namespace vxgl::scl::prvt;
        m_oldGlobal = sclGetGlobalAllocatorRes();
        m_oldShared = sclGetSharedLayoutAllocatorRes();
        if (m_oldGlobal != nullptr)
            m_oldGlobal->addRef();
        if (m_oldShared != nullptr)
            m_oldShared->addRef();
        CMemoryAllocatorRes* resource = heap != nullptr ? sclCreateAllocatorRes(heap, heap) : nullptr;
        sclSetGlobalAllocatorRes(resource);
        sclSetSharedLayoutAllocatorRes(resource);
        sclReleaseRes(resource);
    }
    ~ScopedLayoutResources() {
        using namespace vxgl::scl::prvt;
        sclSetGlobalAllocatorRes(m_oldGlobal);
        sclSetSharedLayoutAllocatorRes(m_oldShared);
        sclReleaseRes(m_oldGlobal);
        sclReleaseRes(m_oldShared);
    }
    ScopedLayoutResources(const ScopedLayoutResources&) = delete;
    ScopedLayoutResources& operator=(const ScopedLayoutResources&) = delete;

private:
    vxgl::scl::prvt::CMemoryAllocatorRes* m_oldGlobal = nullptr;
    vxgl::scl::prvt::CMemoryAllocatorRes* m_oldShared = nullptr;
};

// A layout over heap with a private container heap, sized for the given counts; count 1.
inline vxgl::scl::CLayout* makeTestLayout(vxgl::IMemoryAllocator* heap, bool growable, uint32_t panes,
                                          uint32_t groups = 4, uint32_t sections = 4, uint32_t textures = 4,
                                          uint64_t sharedBytes = 1u << 16) {
    vxgl::scl::CLayout* layout = vxgl::scl::CLayout::create(heap, nullptr, nullptr, sharedBytes, growable);
    if (layout == nullptr)
        return nullptr;
    vxgl::scl::prvt::CMemoryAllocatorRes* containers = vxgl::scl::prvt::sclCreateHeapAllocatorRes(heap, 1u << 16);
    layout->setupMemory(containers, textures, panes, groups, sections);
    vxgl::scl::prvt::sclReleaseRes(containers);
    return layout;
}

// Sub-texture corners of the axis-aligned rectangle (left, top) .. (right, bottom).
inline void rectCorners(float left, float top, float right, float bottom,
                        vxgl::scl::CSpriteSheetSubTexture::S_CORNER* out) {
    using vxgl::scl::CSpriteSheetSubTexture;
    out[CSpriteSheetSubTexture::kTopLeft] = {left, top};
    out[CSpriteSheetSubTexture::kTopRight] = {right, top};
    out[CSpriteSheetSubTexture::kBottomLeft] = {left, bottom};
    out[CSpriteSheetSubTexture::kBottomRight] = {right, bottom};
}

// A sub-texture over the rectangle (left, top) .. (right, bottom) of sheet; count 1.
inline vxgl::scl::CSpriteSheetSubTexture* makeSubTexture(float left, float top, float right, float bottom,
                                                         bool noRemap, vxgl::scl::CTextureObject* sheet) {
    using vxgl::scl::CSpriteSheetSubTexture;
    static SystemTestAllocator allocator;
    CSpriteSheetSubTexture::S_CORNER corners[CSpriteSheetSubTexture::kCornerCount];
    rectCorners(left, top, right, bottom, corners);
    return CSpriteSheetSubTexture::create(&allocator, "cell", sheet, corners, noRemap);
}

// A linear curve through (frame, value) keys in layout's memory, its end frame at the last key and
// bounds wide open; count 1.
inline vxgl::scl::CFunctionCurve* makeLinearCurve(vxgl::scl::CLayout* layout,
                                                  std::initializer_list<std::pair<float, float>> keys) {
    using vxgl::scl::CFunctionCurve;
    vxgl::scl::prvt::S_FUNCTION_CURVE_MAKER maker;
    maker.init(&layout->getObjectMemory());
    CFunctionCurve* curve = maker.createFunctionCurve(CFunctionCurve::kKeysGrowable);
    maker.clear();
    if (curve == nullptr)
        return nullptr;
    curve->allocateKeys(layout->getAllocatorRes(), uint32_t(keys.size()));
    for (const auto& [frame, value] : keys) {
        curve->addKey({frame, 0.0f, 0.0f, 0.0f, 0.0f, value, value, CFunctionCurve::kInterpolationLinear, {}});
        curve->setEndFrame(frame);
    }
    curve->setLowerBound(-FLT_MAX);
    curve->setUpperBound(FLT_MAX);
    return curve;
}

} // namespace scltest
