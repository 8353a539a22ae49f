// The shader load requests' argument block.
#include "ambrix/shader/ShaderCreateArgs.h"

#include <cstring>

namespace ambrix {

namespace {

constexpr uint32_t kDeviceShift = 9;
constexpr uint32_t kAllocatorShift = 12;
constexpr uint32_t kTableCountShift = 15;
constexpr uint32_t kFirstTableShift = 18;
constexpr uint32_t kAttachedShift = 21;
constexpr uint32_t kExtraShift = 24;

template <class T> T* pointerAt(uint64_t value) { return reinterpret_cast<T*>(uintptr_t(value)); }

} // namespace

ShaderCreateArgs::ShaderCreateArgs() { m_words[0] = kCreateResourcesBit | 8u; }

bool ShaderCreateArgs::build(vxgl::CDX11SynergisticGraphicsContext* device, void* attached,
                             vxgl::IMemoryAllocator* allocator, void* setupExtra, uint32_t tableCount,
                             vxgl::CShaderParamBlock* const* tables, bool createResources) {
    *this = ShaderCreateArgs();
    uint64_t words[kSlotCount] = {};
    uint32_t header = 0;
    uint32_t used = 0;
    auto place = [&](const void* value, uint32_t shift) {
        if (value == nullptr)
            return true;
        if (used + 1 >= kSlotCount)
            return false;
        words[++used] = uint64_t(uintptr_t(value));
        header |= used << shift;
        return true;
    };
    if (!place(device, kDeviceShift) || !place(attached, kAttachedShift) || !place(allocator, kAllocatorShift) ||
        !place(setupExtra, kExtraShift))
        return false;
    if (tableCount > 7 || (tableCount != 0 && tables == nullptr) || used + tableCount >= kSlotCount)
        return false;
    for (uint32_t i = 0; i < tableCount; ++i) {
        if (tables[i] == nullptr)
            return false;
        words[used + 1 + i] = uint64_t(uintptr_t(tables[i]));
    }
    if (tableCount != 0)
        header |= (tableCount << kTableCountShift) | ((used + 1) << kFirstTableShift);
    used += tableCount;
    if (createResources)
        header |= kCreateResourcesBit;
    header |= 8u * (used + 1);
    words[0] = header;
    std::memcpy(m_words, words, sizeof words);
    return true;
}

uint64_t ShaderCreateArgs::getSlot(uint32_t k) const {
    return k != 0 && k < kSlotCount && 8u * k < getSize() ? m_words[k] : 0;
}

vxgl::CDX11SynergisticGraphicsContext* ShaderCreateArgs::getDevice() const {
    return pointerAt<vxgl::CDX11SynergisticGraphicsContext>(getSlot(field(kDeviceShift)));
}

vxgl::IMemoryAllocator* ShaderCreateArgs::getAllocator() const {
    return pointerAt<vxgl::IMemoryAllocator>(getSlot(field(kAllocatorShift)));
}

void* ShaderCreateArgs::getAttached() const { return pointerAt<void>(getSlot(field(kAttachedShift))); }

void* ShaderCreateArgs::getSetupExtra() const { return pointerAt<void>(getSlot(field(kExtraShift))); }

uint32_t ShaderCreateArgs::getTableCount() const { return field(kTableCountShift); }

vxgl::CShaderParamBlock* ShaderCreateArgs::getTable(uint32_t i) const {
    const uint32_t first = field(kFirstTableShift);
    return i < getTableCount() && first != 0 ? pointerAt<vxgl::CShaderParamBlock>(getSlot(first + i)) : nullptr;
}

bool ShaderCreateArgs::read(const void* bytes, uint32_t length, ShaderCreateArgs& out) {
    if (bytes == nullptr || length < sizeof(uint32_t))
        return false;
    uint32_t header = 0;
    std::memcpy(&header, bytes, sizeof header);
    const uint32_t size = header & 0xFF;
    if (size < 8 || size % 8 != 0 || size > sizeof out.m_words || length < size)
        return false;
    out = ShaderCreateArgs();
    std::memset(out.m_words, 0, sizeof out.m_words);
    std::memcpy(out.m_words, bytes, size);
    out.m_words[0] = header;
    return true;
}

} // namespace ambrix
