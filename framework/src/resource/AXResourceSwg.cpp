// Swing data resources.
#include "ambrix/resource/AXResourceSwg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ambrix/memory/Memory.h"
#include "ambrix/resource/ResourceStreamReader.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {
// Loads swing data from a stream into a resource, reads its fixed-size records, and builds or
// destroys the SwingSet controllers made from it. createResourceSwg sets the loaded mark only when
// the magic matches, and both record reading and controller creation depend on that mark. The hook
// stored here is shared by all swing resources.
SkinStringReset g_skinStringReset = nullptr;
} // namespace

void setSkinStringReset(SkinStringReset reset) { g_skinStringReset = reset; }

namespace {
// Copying with memcpy allows a value at any alignment; the bytes are taken in the machine's own
// order.
uint32_t readU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
} // namespace

uint32_t AXResourceSwg::getRecordCount() const {
    if (!isLoaded() || m_length < kRecordCountOffset + 2)
        return 0;
    const uint32_t first = readU32(m_data + kFirstRecordOffset);
    uint16_t count;
    std::memcpy(&count, m_data + kRecordCountOffset, sizeof count);
    // This also keeps the subtraction below from wrapping around.
    if (first >= m_length)
        return 0;
    // Records that would start past the data are not there to read.
    const uint32_t starting = (m_length - first + uint32_t(sizeof(vxgl::S_SWING_RECORD)) - 1) /
                              uint32_t(sizeof(vxgl::S_SWING_RECORD));
    // If a record took 48 bytes and 100 remained, (100 + 47) / 48 gives 3, the last holding only 4
    // bytes. A stored count of 5 would then return 3.
    return std::min<uint32_t>(count, starting);
}

bool AXResourceSwg::readRecord(uint32_t index, vxgl::S_SWING_RECORD* out) const {
    if (out == nullptr || index >= getRecordCount())
        return false;
    // The last record may be cut short by the end of the data; clearing first makes its missing
    // bytes read as zero.
    std::memset(out, 0, sizeof *out);
    const uint64_t start = uint64_t(readU32(m_data + kFirstRecordOffset)) + uint64_t(index) * sizeof *out;
    const uint64_t available = std::min<uint64_t>(sizeof *out, m_length - start);
    std::memcpy(out, m_data + start, available);
    return true;
}

vxgl::SwingSet* AXResourceSwg::createController(vxgl::CModelObject* modelObject) const {
    // Runs before the loaded check, so the hook is called even when no controller results.
    if (g_skinStringReset != nullptr)
        g_skinStringReset(modelObject);
    if (!isLoaded())
        return nullptr;
    auto* controller = createObject<vxgl::SwingSet>(getHeapByKind(HEAP_KIND_USER),
                                                    vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT});
    if (controller == nullptr)
        return nullptr;
    if (!vxgl::createSwingSet(controller, *this, modelObject, getAllocator())) {
        // Frees through destroyController, so whatever createSwingSet had set up is also passed to
        // destroySwingSet.
        destroyController(controller);
        return nullptr;
    }
    return controller;
}

void AXResourceSwg::destroyController(vxgl::SwingSet* controller) {
    if (controller == nullptr)
        return;
    // Must come before destroyObject, which gives the memory back to the same User heap that
    // createController took it from.
    vxgl::destroySwingSet(controller);
    destroyObject(controller, getHeapByKind(HEAP_KIND_USER));
}

AXResourceSwg::~AXResourceSwg() { freeMemory(m_data, m_bufferAllocator); }

AXResourceSwg* createResourceSwg(vxgl::IInputStream* stream, uint64_t size, vxgl::IMemoryAllocator* allocator) {
    // The upper bound lets the size fit the 32-bit m_length.
    if (size <= AXResourceSwg::kMinimumSize || size > UINT32_MAX)
        return nullptr;
    AXResourceSwg* swg = createAllocatedResource<AXResourceSwg>(allocator);
    if (swg == nullptr)
        return nullptr;
    std::vector<uint8_t> bytes;
    ResourceStreamReader reader(stream);
    if (!reader.block(bytes, size))
        return swg; // fewer bytes than the section claims: the data stays unloaded
    vxgl::IMemoryAllocator* bufferAllocator = allocator;
    if (bufferAllocator == nullptr && vxgl::getSystem() != nullptr)
        bufferAllocator = vxgl::getSystem()->getAllocator();
    auto* data = static_cast<uint8_t*>(
        allocateMemory(size, bufferAllocator, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_FONT_CACHE}));
    if (data == nullptr)
        return swg;
    std::memcpy(data, bytes.data(), size);
    swg->m_data = data;
    swg->m_length = uint32_t(size);
    // Kept because the destructor must free the buffer with the allocator that supplied it, which
    // may be the system's.
    swg->m_bufferAllocator = bufferAllocator;
    std::memcpy(swg->m_header, data, AXResourceSwg::kHeaderBytes);
    // Without the magic the resource keeps its bytes but stays unloaded, so a non-null return does
    // not mean usable swing data.
    if (std::memcmp(data, AXResourceSwg::kMagic, sizeof AXResourceSwg::kMagic) == 0) {
        std::memcpy(swg->m_version, data + AXResourceSwg::kHeaderBytes, AXResourceSwg::kVersionBytes);
        swg->m_dataStart = AXResourceSwg::kDataStart;
        swg->m_loaded = 1;
    }
    return swg;
}

} // namespace ambrix
