// The GPU device seam: objects, the format table and the device's creation calls.
#include "platform/gpu/Gpu.h"

#include "GpuInternals.h"
#include "platform/system/Environment.h"
#include "platform/gpu/GpuProgram.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform::gpu {

namespace {

// One count per Kind, raised in the Object constructor and lowered in its destructor. Static
// storage starts them at zero, and being atomic they stay right when objects come and go on
// several threads.
std::atomic<int64_t> g_liveObjects[int(Kind::Count)];
// Counting starts at 1, so no object gets the id 0. Unlike an address, an id is not handed out
// again after its object is deleted.
std::atomic<uint64_t> g_nextObjectId{1};
ProcessFailures g_processFailures;

struct GpuFormatInfo {
    uint32_t format;
    uint32_t bytes;
    bool blockCompressed;
};

// Formats the seam stores: texels of `bytes` bytes, or 4x4 blocks of `bytes` bytes.
constexpr GpuFormatInfo kGpuFormats[] = {
    {kFormatR32G32B32A32Float, 16, false}, {3, 16, false},  {kFormatR32G32B32A32Sint, 16, false},
    {kFormatR32G32B32Float, 12, false},    {kFormatR16G16B16A16Float, 8, false}, {11, 8, false},
    {12, 8, false},                        {13, 8, false},  {kFormatR16G16B16A16Sint, 8, false},
    {kFormatR32G32Float, 8, false},        {17, 8, false},  {kFormatR32G32Sint, 8, false},
    {19, 8, false},                        {20, 8, false},  {kFormatR10G10B10A2Unorm, 4, false},
    {kFormatR11G11B10Float, 4, false},     {27, 4, false},  {kFormatR8G8B8A8Unorm, 4, false},
    {kFormatR8G8B8A8UnormSrgb, 4, false},  {kFormatR8G8B8A8Uint, 4, false},
    {kFormatR8G8B8A8Snorm, 4, false},      {32, 4, false},  {kFormatR16G16Float, 4, false},
    {35, 4, false},                        {36, 4, false},  {37, 4, false},
    {kFormatR16G16Sint, 4, false},         {39, 4, false},  {kFormatD32Float, 4, false},
    {kFormatR32Float, 4, false},           {kFormatR32Uint, 4, false}, {43, 4, false},
    {44, 4, false},                        {kFormatD24UnormS8Uint, 4, false}, {49, 2, false},
    {kFormatR8G8Uint, 2, false},           {kFormatR16Float, 2, false}, {kFormatD16Unorm, 2, false},
    {56, 2, false},                        {kFormatR16Uint, 2, false}, {kFormatR8Unorm, 1, false},
    {kFormatR8Uint, 1, false},
    {65, 1, false},                        {kFormatBC1Unorm, 8, true}, {72, 8, true},
    {74, 16, true},                        {kFormatBC3Unorm, 16, true}, {80, 8, true},
    {83, 16, true},                        {kFormatB5G6R5Unorm, 2, false}, {kFormatB5G5R5A1Unorm, 2, false},
    {kFormatB8G8R8A8Unorm, 4, false},      {88, 4, false},  {kFormatB8G8R8A8UnormSrgb, 4, false},
    {95, 16, true},                        {kFormatBC7Unorm, 16, true},
    // Typeless, sRGB and other variants of the formats above.
    {1, 16, false}, {9, 8, false},   {15, 8, false},  {21, 8, false},  {22, 8, false},  {23, 4, false},  {25, 4, false},  {33, 4, false},
    {46, 4, false}, {47, 4, false},  {48, 2, false},  {51, 2, false},  {52, 2, false},  {53, 2, false},
    {60, 1, false}, {90, 4, false},  {92, 4, false},  {93, 4, false},  {70, 8, true},   {73, 16, true},
    {75, 16, true}, {76, 16, true},  {78, 16, true},  {79, 8, true},   {81, 8, true},   {82, 16, true},
    {84, 16, true}, {94, 16, true},  {96, 16, true},  {97, 16, true},  {99, 16, true},
};

// A linear search that gives null for a format the table lacks. formatBytes turns that null into
// 0, which the creation calls take as "format not supported", so adding a row here is what makes a
// format creatable.
const GpuFormatInfo* findGpuFormat(uint32_t format) {
    for (const GpuFormatInfo& info : kGpuFormats)
        if (info.format == format)
            return &info;
    return nullptr;
}

// Which subresources a creation's initial data filled.
std::vector<bool> filledSubresources(uint32_t count, const SubresourceData* initial) {
    std::vector<bool> filled(count, false);
    // A null array leaves every flag false. Otherwise the array must hold `count` entries, one for
    // each subresource, and an entry without a pointer counts as not filled.
    for (uint32_t i = 0; initial != nullptr && i < count; ++i)
        filled[i] = initial[i].pSysMem != nullptr;
    return filled;
}

// Both ends belong to the range: 1 to 5 accepts 1 and 5 and refuses 0, so a zero-filled
// description fails wherever the low end is 1.
bool gpuValueInRange(uint32_t value, uint32_t low, uint32_t high) { return value >= low && value <= high; }

// The values 12 and 13 lie inside the range but are refused, so 11 and 14 pass while the two
// between them do not.
bool gpuBlendDefined(uint32_t blend) { return gpuValueInRange(blend, 1, 19) && blend != 12 && blend != 13; }

// Hashes a program's inputs in their order. CreateInputLayout stores the result for the program it
// was given and Shader::signature computes it the same way, so a layout and a shader whose
// programs list identical inputs get equal values. Changing what is mixed here changes both sides
// together.
uint64_t programSignatureOf(const ProgramImage& image) {
    uint64_t hash = 1469598103934665603ull;
    // The xor comes before the multiplication, so the result depends on the order of the values:
    // the same inputs listed in another order hash differently.
    auto mix = [&hash](uint64_t value) { hash = (hash ^ value) * 1099511628211ull; };
    for (const ProgramInput& input : image.inputs) {
        for (char c : input.semanticName)
            mix(uint8_t(c));
        mix(input.semanticIndex);
        mix(input.registerIndex);
        mix(input.systemValue);
        mix(input.componentType);
        mix(input.mask);
    }
    return hash ^ image.inputs.size();
}

} // namespace

// Hands out the shared object itself, not a copy. Its counters are read and changed under its lock
// in consumeProcessFailure, so other users of them need that lock too.
ProcessFailures& processFailures() { return g_processFailures; }

// Tells whether this call has to fail, using up one pass or one failure. Passes are spent first,
// and only while failures are waiting: with 1 pass and 2 failures set, four calls in a row give
// false, true, true, false.
bool consumeProcessFailure(Call call) {
    // Held over both the test and the decrement, so two threads cannot use up the same failure.
    std::lock_guard guard(g_processFailures.lock);
    if (g_processFailures.failures[int(call)] > 0 && g_processFailures.passes[int(call)] > 0) {
        --g_processFailures.passes[int(call)];
        return false;
    }
    if (g_processFailures.failures[int(call)] > 0) {
        --g_processFailures.failures[int(call)];
        return true;
    }
    return false;
}

// Bytes of one texel, or of one 4x4 block for a block-compressed format; 0 for a format not in the
// table. Code that sizes rows therefore has to ask isBlockCompressed as well.
uint32_t formatBytes(uint32_t format) {
    const GpuFormatInfo* info = findGpuFormat(format);
    return info ? info->bytes : 0;
}

bool isBlockCompressed(uint32_t format) {
    const GpuFormatInfo* info = findGpuFormat(format);
    return info && info->blockCompressed;
}

int64_t liveObjects(Kind kind) { return g_liveObjects[int(kind)].load(); }

// The id is taken with one atomic step, so objects made at the same moment on two threads still
// get different ids.
Object::Object(Kind kind) : m_kind(kind), m_id(g_nextObjectId.fetch_add(1)) { ++g_liveObjects[int(kind)]; }

Object::~Object() { --g_liveObjects[int(m_kind)]; }

uint32_t Object::AddRef() { return m_refs.fetch_add(1) + 1; }

// The thread that brings the count to zero deletes the object.
uint32_t Object::Release() {
    // fetch_sub gives the value before the subtraction, so exactly one caller sees zero. The
    // result is kept in a local because after `delete this` no member may be read.
    const uint32_t count = m_refs.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return count;
}

// Gives the object a new block of `size` bytes; the old contents are lost. With `zeroed` false the
// new bytes are indeterminate, so the caller has to write all of them.
void DeviceBytes::reallocate(size_t size, bool zeroed) {
    std::free(m_data);
    // Reset before the new allocation: if that one throws, the object is left empty rather than
    // pointing at freed memory.
    m_data = nullptr;
    m_size = 0;
    if (size == 0)
        return;
    void* memory = zeroed ? std::calloc(size, 1) : std::malloc(size);
    if (memory == nullptr)
        throw std::bad_alloc();
    m_data = static_cast<uint8_t*>(memory);
    m_size = size;
}

// Sets the size and fills every byte with the value. A block of the right size is used again, so
// repeated calls with one size allocate nothing.
void DeviceBytes::assign(size_t size, uint8_t value) {
    if (size != m_size) {
        // For zero the allocation itself delivers the cleared bytes, and the memset below is
        // skipped.
        reallocate(size, value == 0);
        if (value == 0)
            return;
    }
    // An empty object has a null pointer, which must not be passed to memset even with a length of
    // 0.
    if (size != 0)
        std::memset(m_data, value, size);
}

// Allocates only when the sizes differ. The new block need not be zeroed, since the copy below
// covers all of it.
void DeviceBytes::copyFrom(const DeviceBytes& other) {
    if (other.m_size != m_size)
        reallocate(other.m_size, false);
    if (m_size != 0)
        std::memcpy(m_data, other.m_data, m_size);
}

Result Object::SetPrivateData(const char* name, uint32_t length) {
    // Debug names are refused the way a device refuses private data when asked to fail.
    if (consumeProcessFailure(Call::SetPrivateData))
        return kErrorOutOfMemory;
    // Takes exactly `length` characters, so the name needs no terminator. A null name clears the
    // stored one whatever the length says.
    m_name.assign(name ? name : "", name ? length : 0);
    return kOk;
}

// Repeats one texel over every whole texel of the bytes (a tail shorter than a texel is left as
// it is): the texel is written once, then the filled part is copied onto the rest, doubling each
// time, so a full-screen clear costs a few large copies rather than one call per texel.
static void fillDeviceTexels(DeviceBytes& bytes, const void* texel, size_t size) {
    // Rounds down to whole texels: 10 bytes with a 4-byte texel give 8, and the last 2 stay
    // untouched. The test for 0 keeps the division defined.
    const size_t total = size == 0 ? 0 : bytes.size() / size * size;
    if (total == 0)
        return;
    std::memcpy(bytes.data(), texel, size);
    // With a 4-byte texel and 20 bytes, `filled` goes 4, 8, 16, 20; the last step is cut to the 4
    // bytes that remain. A step is at most `filled`, so source and target do not overlap, as
    // memcpy requires.
    for (size_t filled = size; filled < total;) {
        const size_t step = std::min(filled, total - filled);
        std::memcpy(bytes.data() + filled, bytes.data(), step);
        filled += step;
    }
}

// Notes a clear without touching the bytes; writeFill carries it out later. A second clear before
// that simply replaces the note. A subresource out of range, or a texel that is empty or larger
// than the note can hold, is ignored.
void Resource::setFill(uint32_t subresource, const void* texel, uint32_t size) {
    if (subresource >= m_subresources.size() || size == 0 || size > sizeof(Fill::texel))
        return;
    // A clear on the CPU side replaces what the device holds.
    if (m_side)
        m_side->cpuAccess(*this, subresource, ExecutorSide::Access::Replace);
    // The notes are allocated at the first clear, so a resource that is not cleared has none. That
    // is why getFill and releaseBytes compare the index with m_fills.size() first.
    if (m_fills.empty())
        m_fills.resize(m_subresources.size());
    Fill& fill = m_fills[subresource];
    fill.size = size;
    std::memcpy(fill.texel, texel, size);
}

// Size of the waiting clear's texel, or 0 when none is waiting, in which case `texel` is not
// written.
uint32_t Resource::getFill(uint32_t subresource, void* texel) const {
    if (subresource >= m_fills.size() || m_fills[subresource].size == 0)
        return 0;
    // Copies the full width of the note, not just the size returned, so the caller's buffer must
    // have room for sizeof(Fill::texel) even for a 1-byte format.
    std::memcpy(texel, m_fills[subresource].texel, sizeof(Fill::texel));
    return m_fills[subresource].size;
}

// Turns the noted clear into real bytes. The index is not checked, so the caller must know that
// m_fills has an entry for this subresource.
void Resource::writeFill(uint32_t subresource) {
    Fill& fill = m_fills[subresource];
    const uint32_t size = fill.size;
    // The note is withdrawn before the bytes are made and written, so the clear does not still
    // count as waiting during that work.
    fill.size = 0;
    fillDeviceTexels(madeBytes(subresource), fill.texel, size);
}

// Gives the memory of one subresource back. A waiting clear goes with it; otherwise getFill would
// still report a texel for contents that have been dropped.
void Resource::releaseBytes(uint32_t subresource) {
    m_subresources[subresource] = DeviceBytes();
    if (subresource < m_fills.size())
        m_fills[subresource].size = 0;
}

Buffer::Buffer(const BufferDesc& desc) : Resource(Kind::Buffer, desc.Usage, desc.BindFlags, desc.CPUAccessFlags), m_desc(desc) {
    // A buffer is one subresource with a single row of ByteWidth bytes, so the code for rows and
    // slices needs no special case for it.
    addSubresource(desc.ByteWidth, 1, 1);
}

// Counts up from 1 over the whole process, so 0 is not given to any state, and two calls on
// different threads get different values.
uint64_t newPipelineStateIdentity() {
    static std::atomic<uint64_t> next{0};
    return ++next;
}

// Halves with rounding down and stops at 1: a width of 5 gives 5, 2, 1, 1. The shift is defined
// only for mip numbers below 32, which the mip limits in the creation calls ensure.
uint32_t Texture2D::mipWidth(uint32_t mip) const { return std::max(1u, m_desc.Width >> mip); }
uint32_t Texture2D::mipHeight(uint32_t mip) const { return std::max(1u, m_desc.Height >> mip); }

// Lays out the subresources slice by slice with the mips inside, so subresource = slice *
// MipLevels + mip. The initial data in CreateTexture2D uses the same order. Nothing is checked
// here; the description must already be valid.
Texture2D::Texture2D(const Texture2DDesc& desc)
    : Resource(Kind::Texture2D, desc.Usage, desc.BindFlags, desc.CPUAccessFlags), m_desc(desc) {
    const bool blocks = isBlockCompressed(desc.Format);
    const uint32_t bytes = formatBytes(desc.Format);
    for (uint32_t slice = 0; slice < desc.ArraySize; ++slice)
        for (uint32_t mip = 0; mip < desc.MipLevels; ++mip) {
            // Blocks are counted rounded up: a width of 10 takes 3 blocks, and a 1x1 mip still
            // takes a whole one. For a format of 8 bytes a block, that width gives a row of 24
            // bytes.
            const uint32_t width = blocks ? (mipWidth(mip) + 3) / 4 : mipWidth(mip);
            const uint32_t rows = blocks ? (mipHeight(mip) + 3) / 4 : mipHeight(mip);
            // All samples of a texel are stored in its row. The largest row CreateTexture2D lets
            // through, 16384 texels of 16 bytes with 8 samples, is 2097152 bytes, so the cast to
            // 32 bits below loses nothing.
            const uint64_t pitch = uint64_t(width) * bytes * std::max(1u, desc.SampleCount);
            addSubresource(uint32_t(pitch), rows, 1);
        }
}

uint32_t Texture3D::mipWidth(uint32_t mip) const { return std::max(1u, m_desc.Width >> mip); }
uint32_t Texture3D::mipHeight(uint32_t mip) const { return std::max(1u, m_desc.Height >> mip); }
// Unlike the slices of an array, the depth shrinks with the mip: a volume 16 deep has 4 slices at
// mip 2.
uint32_t Texture3D::mipDepth(uint32_t mip) const { return std::max(1u, m_desc.Depth >> mip); }

Texture3D::Texture3D(const Texture3DDesc& desc)
    : Resource(Kind::Texture3D, desc.Usage, desc.BindFlags, desc.CPUAccessFlags), m_desc(desc) {
    const bool blocks = isBlockCompressed(desc.Format);
    const uint32_t bytes = formatBytes(desc.Format);
    // One subresource for each mip, holding all its depth slices one after another. So the
    // subresource number is the mip number, and CreateTexture3D takes one initial-data entry per
    // mip.
    for (uint32_t mip = 0; mip < desc.MipLevels; ++mip) {
        const uint32_t width = blocks ? (mipWidth(mip) + 3) / 4 : mipWidth(mip);
        const uint32_t rows = blocks ? (mipHeight(mip) + 3) / 4 : mipHeight(mip);
        const uint64_t pitch = uint64_t(width) * bytes;
        addSubresource(uint32_t(pitch), rows, mipDepth(mip));
    }
}

int Shader::stage() const { return int(m_image->stage); }
// Computed from the program's inputs at each call, not stored. It needs the image that the
// creation calls set before they hand the shader out.
uint64_t Shader::signature() const { return programSignatureOf(*m_image); }

namespace {
std::atomic<bool> g_deviceRecords{true};
} // namespace

void setDeviceRecords(bool keep) { g_deviceRecords.store(keep); }
bool deviceRecordsByDefault() { return g_deviceRecords.load(); }

Device::Device() : Object(Kind::Device), m_internals(std::make_unique<Internals>()) {}

Device::~Device() {
    // The order matters: the timeline is emptied and the executor detached while the device's
    // internals still exist, and the context is released after that.
    m_internals->timeline->clear();
    // An executor still alive in resources no longer reports to this device.
    if (m_internals->executor)
        m_internals->executor->detachDevice();
    // Gives up the device's own reference. A caller that took one through GetImmediateContext
    // still holds the context afterwards.
    if (m_immediate != nullptr)
        m_immediate->Release();
}

// Makes a device together with its immediate context. When the setting makes it fail, `*device` is
// left as it was, whereas the Create calls of Device set their result to null first.
Result newDevice(Device** device) {
    // NERITH_FAIL_DEVICE=1: the machine has no usable GPU.
    if (const char* fail = std::getenv("NERITH_FAIL_DEVICE"); fail != nullptr && std::strcmp(fail, "1") == 0)
        return kErrorFail;
    else if (fail != nullptr && *fail != '\0' && std::strcmp(fail, "0") != 0)
        reportReplacedSetting("NERITH_FAIL_DEVICE", fail, "0 or 1", "0 (the device is created)");
    auto* made = new Device();
    // The context takes the device's pointer, so the device is constructed first. The flag is
    // false for the immediate context and true for the ones CreateDeferredContext makes.
    made->m_immediate = new DeviceContext(made, false);
    *device = made;
    return kOk;
}

void Device::GetImmediateContext(DeviceContext** context) {
    // The reference is taken for the caller, who has to Release it. Without it, that Release would
    // take away the device's own reference.
    m_immediate->AddRef();
    *context = m_immediate;
}

Result Device::CreateDeferredContext(uint32_t, DeviceContext** context) {
    *context = nullptr;
    // Logged before the failure test, so a call that is made to fail is recorded too. The other
    // creation calls log first in the same way.
    m_internals->log(Call::CreateDeferredContext, nullptr, -1, 0, 0);
    if (m_internals->fail(Call::CreateDeferredContext))
        return kErrorOutOfMemory;
    *context = new DeviceContext(this, true);
    return kOk;
}

// Follows the pattern of the creation calls: the result set to null, the call logged, the
// description checked, a requested failure applied, and the object made last. The early returns
// thus have nothing to free.
Result Device::CreateBuffer(const BufferDesc* desc, const SubresourceData* initial, Buffer** buffer) {
    *buffer = nullptr;
    m_internals->log(Call::CreateBuffer, nullptr, -1, desc ? desc->ByteWidth : 0, desc ? desc->BindFlags : 0);
    if (desc == nullptr || desc->ByteWidth == 0 || desc->Usage > kUsageStaging) {
        m_internals->invalid("CreateBuffer: invalid description");
        return kErrorInvalidArg;
    }
    // A constant buffer of 32 bytes passes and one of 20 does not. Other buffers may have a size
    // that is no multiple of 16.
    if ((desc->BindFlags & kBindConstantBuffer) != 0 && (desc->ByteWidth % 16 != 0 || desc->ByteWidth > 65536)) {
        m_internals->invalid("CreateBuffer: constant buffer size must be a multiple of 16 up to 65536");
        return kErrorInvalidArg;
    }
    if (desc->Usage == kUsageDynamic && (desc->CPUAccessFlags & kCpuAccessWrite) == 0) {
        m_internals->invalid("CreateBuffer: dynamic buffer without CPU write access");
        return kErrorInvalidArg;
    }
    // Asked after the checks, so an invalid description gives kErrorInvalidArg and does not reach
    // the requested failure.
    if (m_internals->fail(Call::CreateBuffer))
        return kErrorOutOfMemory;
    auto* made = new Buffer(*desc);
    // Reads ByteWidth bytes from the caller, whose memory must be at least that long. The pitches
    // of the initial data play no part for a buffer.
    if (initial != nullptr && initial->pSysMem != nullptr)
        std::memcpy(made->storedBytes(0).data(), initial->pSysMem, desc->ByteWidth);
    // Has to come after the copy, because the executor is told here which subresources already
    // hold their data.
    m_internals->executor->adopt(*made, {initial != nullptr && initial->pSysMem != nullptr});
    *buffer = made;
    return kOk;
}

Result Device::CreateTexture2D(const Texture2DDesc* desc, const SubresourceData* initial, Texture2D** texture) {
    *texture = nullptr;
    m_internals->log(Call::CreateTexture2D, nullptr, -1, desc ? desc->Width : 0, desc ? desc->Height : 0);
    // 16384 is 2 to the 14th, so a full chain down to 1x1 has 15 mips. A size of 0 from
    // formatBytes means the table does not know the format.
    if (desc == nullptr || desc->Width == 0 || desc->Height == 0 || desc->Width > 16384 || desc->Height > 16384 ||
        desc->MipLevels == 0 || desc->MipLevels > 15 || desc->ArraySize == 0 || desc->ArraySize > 2048 ||
        desc->SampleCount == 0 || desc->SampleCount > 8 || formatBytes(desc->Format) == 0) {
        m_internals->invalid("CreateTexture2D: invalid description");
        return kErrorInvalidArg;
    }
    // As Direct3D: a multisampled texture has one mip, lives on the device alone (default usage,
    // no CPU access) and starts with no data; its contents come from draws, clears and copies.
    if (desc->SampleCount > 1) {
        bool anyInitial = false;
        // An array whose entries all have a null pointer counts as no data, so it is accepted for
        // a multisampled texture.
        for (uint32_t i = 0; initial != nullptr && i < desc->MipLevels * desc->ArraySize; ++i)
            anyInitial = anyInitial || initial[i].pSysMem != nullptr;
        if (desc->MipLevels != 1 || desc->Usage != kUsageDefault || desc->CPUAccessFlags != 0 || anyInitial) {
            m_internals->invalid(anyInitial ? "CreateTexture2D: a multisampled texture takes no initial data"
                                            : "CreateTexture2D: a multisampled texture has one mip and default usage");
            return kErrorInvalidArg;
        }
    }
    if (m_internals->fail(Call::CreateTexture2D))
        return kErrorOutOfMemory;
    auto* made = new Texture2D(*desc);
    // A depth-stencil target's bytes start as zero texels, noted as a waiting clear: a later
    // clear of its depth or its stencil alone then folds into that texel instead of passing over
    // every texel of a target that nothing has written.
    const uint8_t zero[16] = {};
    const uint32_t texelBytes = formatBytes(desc->Format);
    // Runs before adopt attaches an executor's side. Subresources that come with data are passed
    // over, so the zero texel is noted only where the caller gave none. The size test keeps
    // setFill from reading past `zero`.
    for (uint32_t i = 0; i < made->subresourceCount(); ++i)
        if ((desc->BindFlags & kBindDepthStencil) && texelBytes <= sizeof zero &&
            (initial == nullptr || initial[i].pSysMem == nullptr))
            made->setFill(i, zero, texelBytes);
    if (initial != nullptr)
        for (uint32_t i = 0; i < made->subresourceCount(); ++i) {
            if (initial[i].pSysMem == nullptr)
                continue;
            const auto* source = static_cast<const uint8_t*>(initial[i].pSysMem);
            // Stored rows are packed, while the caller's are SysMemPitch apart. With a stored
            // pitch of 40 and a SysMemPitch of 64, row 2 is read at 128 and written at 80. For
            // block-compressed formats a row here is a row of blocks.
            const uint32_t pitch = made->m_rowPitch[i];
            uint8_t* to = made->storedBytes(i).data();
            for (uint32_t row = 0; row < made->m_rows[i]; ++row)
                std::memcpy(to + size_t(row) * pitch, source + size_t(row) * initial[i].SysMemPitch, pitch);
        }
    m_internals->executor->adopt(*made, filledSubresources(made->subresourceCount(), initial));
    *texture = made;
    return kOk;
}

Result Device::CreateTexture3D(const Texture3DDesc* desc, const SubresourceData* initial, Texture3D** texture) {
    *texture = nullptr;
    m_internals->log(Call::CreateTexture3D, nullptr, -1, desc ? desc->Width : 0, desc ? desc->Depth : 0);
    // Refused for a volume whatever else is set with them; a single one of these bits is enough to
    // fail the check below.
    const uint32_t unsupportedBinds = kBindVertexBuffer | kBindIndexBuffer | kBindConstantBuffer | kBindStreamOutput |
                                      kBindDepthStencil;
    // The chain may not go on past 1x1x1: a largest side of 16 allows 5 mips (16 >> 4 is 1), while
    // a sixth is refused (16 >> 5 is 0). The test for 0 mips stands earlier, so the shift by
    // MipLevels - 1 does not wrap.
    if (desc == nullptr || desc->Width == 0 || desc->Height == 0 || desc->Depth == 0 || desc->Width > 2048 ||
        desc->Height > 2048 || desc->Depth > 2048 || desc->MipLevels == 0 || desc->MipLevels > 12 ||
        (desc->MipLevels > 1 && std::max({desc->Width, desc->Height, desc->Depth}) >> (desc->MipLevels - 1) == 0) ||
        desc->Usage > kUsageStaging || (desc->BindFlags & unsupportedBinds) != 0 || formatBytes(desc->Format) == 0) {
        m_internals->invalid("CreateTexture3D: invalid description");
        return kErrorInvalidArg;
    }
    // An immutable resource gets its contents at creation, as in Direct3D, so one without data
    // would be of no use.
    if (desc->Usage == kUsageImmutable && (initial == nullptr || initial[0].pSysMem == nullptr)) {
        m_internals->invalid("CreateTexture3D: an immutable texture needs its data");
        return kErrorInvalidArg;
    }
    if (m_internals->fail(Call::CreateTexture3D))
        return kErrorOutOfMemory;
    auto* made = new Texture3D(*desc);
    if (initial != nullptr)
        for (uint32_t mip = 0; mip < made->subresourceCount(); ++mip) {
            if (initial[mip].pSysMem == nullptr)
                continue;
            const auto* source = static_cast<const uint8_t*>(initial[mip].pSysMem);
            const uint32_t pitch = made->m_rowPitch[mip];
            const uint32_t rows = made->m_rows[mip];
            uint8_t* to = made->storedBytes(mip).data();
            // Stored slices follow each other without gaps: with 4 rows of 64 bytes, row 1 of
            // slice 2 is written at (2 * 4 + 1) * 64 = 576. The source is stepped by the caller's
            // own slice and row pitches. The size_t casts keep the offsets from wrapping at 32
            // bits.
            for (uint32_t z = 0; z < made->m_depths[mip]; ++z)
                for (uint32_t row = 0; row < rows; ++row)
                    std::memcpy(to + (size_t(z) * rows + row) * pitch,
                                source + size_t(z) * initial[mip].SysMemSlicePitch +
                                    size_t(row) * initial[mip].SysMemPitch,
                                pitch);
        }
    m_internals->executor->adopt(*made, filledSubresources(made->subresourceCount(), initial));
    *texture = made;
    return kOk;
}

namespace {

// A volume view covers one or more mips of the whole volume; an unordered-access view names one
// mip and a range of its depth slices.
bool volumeViewFits(const Texture3D& texture, Kind kind, const ViewDesc& view) {
    const Texture3DDesc& desc = texture.GetDesc();
    // The mip is checked first because mipDepth below shifts by it. Formats are compared by size
    // alone, so a view may read the texels as another format of the same size.
    if (view.Dimension != kViewTexture3D || view.MostDetailedMip >= desc.MipLevels ||
        formatBytes(view.Format) != formatBytes(desc.Format))
        return false;
    // Added in 64 bits: with 32, a first mip of 1 and a huge MipLevels could wrap to a small sum
    // and pass.
    if (kind == Kind::ShaderResourceView)
        return view.MipLevels >= 1 && uint64_t(view.MostDetailedMip) + view.MipLevels <= desc.MipLevels;
    // The slices are counted in the depth of the chosen mip. Of a volume 16 deep, mip 2 has 4
    // slices: first slice 3 with 1 slice fits, with 2 it does not. An ArraySize of 0 counts as 1.
    return uint64_t(view.FirstArraySlice) + std::max(1u, view.ArraySize) <= texture.mipDepth(view.MostDetailedMip);
}

// The common part of the four view creators. It completes the description from the resource,
// checks it, and has `construct` make the view, so a View holds the completed description and not
// the caller's.
Result makeGpuView(Device::Internals& internals, Kind kind, uint32_t bindFlag, const char* call, Resource* resource,
                const ViewDesc* desc, View** view, View* (*construct)(Kind, Resource*, const ViewDesc&)) {
    *view = nullptr;
    internals.log(Call::CreateView, nullptr, -1, int64_t(kind), 0);
    if (resource == nullptr || (resource->bindFlags() & bindFlag) == 0) {
        internals.invalid(std::string(call) + ": resource not created with the bind flag for this view");
        return kErrorInvalidArg;
    }
    ViewDesc chosen = desc ? *desc : ViewDesc{};
    // For a buffer just the dimension is set; the other fields stay as the caller gave them.
    if (resource->isBuffer()) {
        chosen.Dimension = kViewBuffer;
    } else if (resource->kind() == Kind::Texture3D) {
        const auto& volume = *static_cast<Texture3D*>(resource);
        if (desc == nullptr) {
            chosen.Dimension = kViewTexture3D;
            chosen.MipLevels = volume.GetDesc().MipLevels;
            chosen.ArraySize = volume.GetDesc().Depth;
        }
        // An unknown format means the resource's own. It is filled in before the check, which
        // would otherwise compare the size of an unknown format.
        if (chosen.Format == kFormatUnknown)
            chosen.Format = volume.GetDesc().Format;
        if (!volumeViewFits(volume, kind, chosen)) {
            internals.invalid(std::string(call) + ": view outside the resource or of an incompatible format");
            return kErrorInvalidArg;
        }
    } else {
        // Buffers and volumes are handled above, and the cast relies on what is left being a 2D
        // texture. A new resource kind needs its own branch before this one.
        const Texture2DDesc& texture = static_cast<Texture2D*>(resource)->GetDesc();
        if (desc == nullptr) {
            // Without a description the view takes in all mips and all slices, and is an array
            // view as soon as there is more than one slice.
            chosen.Dimension = texture.ArraySize > 1 ? kViewTexture2DArray : kViewTexture2D;
            chosen.MipLevels = texture.MipLevels;
            chosen.ArraySize = texture.ArraySize;
        }
        if (chosen.Format == kFormatUnknown)
            chosen.Format = texture.Format;
        // For an array of 6, first slice 4 with 2 slices ends at 6 and fits; 3 slices end at 7 and
        // are refused. The sum is 64 bits wide so that large values cannot wrap into the range.
        if (chosen.MostDetailedMip >= texture.MipLevels ||
            uint64_t(chosen.FirstArraySlice) + std::max(1u, chosen.ArraySize) > texture.ArraySize ||
            formatBytes(chosen.Format) != formatBytes(texture.Format)) {
            internals.invalid(std::string(call) + ": view outside the resource or of an incompatible format");
            return kErrorInvalidArg;
        }
    }
    if (internals.fail(Call::CreateView))
        return kErrorOutOfMemory;
    *view = construct(kind, resource, chosen);
    return kOk;
}

} // namespace

// Writes one Device member per view kind, pairing the kind with the bind flag its resource must
// have. `#name` puts the member's name into the messages, so a refusal tells which call it came
// from.
#define PLATFORM_GPU_VIEW_CREATOR(name, kind, flag)                                                          \
    Result Device::name(Resource* resource, const ViewDesc* desc, View** view) {                              \
        return makeGpuView(*m_internals, kind, flag, #name, resource, desc, view,                                \
                        [](Kind k, Resource* r, const ViewDesc& d) { return new View(k, r, d); });           \
    }
PLATFORM_GPU_VIEW_CREATOR(CreateShaderResourceView, Kind::ShaderResourceView, kBindShaderResource)
PLATFORM_GPU_VIEW_CREATOR(CreateRenderTargetView, Kind::RenderTargetView, kBindRenderTarget)
PLATFORM_GPU_VIEW_CREATOR(CreateDepthStencilView, Kind::DepthStencilView, kBindDepthStencil)
PLATFORM_GPU_VIEW_CREATOR(CreateUnorderedAccessView, Kind::UnorderedAccessView, kBindUnorderedAccess)
#undef PLATFORM_GPU_VIEW_CREATOR

Result Device::CreateSamplerState(const SamplerDesc* desc, SamplerState** state) {
    *state = nullptr;
    m_internals->log(Call::CreateSamplerState, nullptr, -1, desc ? desc->Filter : 0, 0);
    const uint32_t filter = desc ? desc->Filter & ~uint32_t(kFilterComparisonFlag) : 0xFFu;
    // Besides the anisotropic filter, only bits 0, 2 and 4 may be set once the comparison flag is
    // removed: 0x14 passes, 0x02 does not. A null description gets 0xFF, which fails here as well.
    const bool filterOk = filter == kFilterAnisotropic || (filter & ~0x15u) == 0;
    if (desc == nullptr || !filterOk || !gpuValueInRange(desc->AddressU, 1, 5) || !gpuValueInRange(desc->AddressV, 1, 5) ||
        !gpuValueInRange(desc->AddressW, 1, 5) || !gpuValueInRange(desc->ComparisonFunc, 1, 8) || !gpuValueInRange(desc->MaxAnisotropy, 1, 16) ||
        desc->MinLOD > desc->MaxLOD) {
        m_internals->invalid("CreateSamplerState: undefined value in the description");
        return kErrorInvalidArg;
    }
    if (m_internals->fail(Call::CreateSamplerState))
        return kErrorOutOfMemory;
    *state = new SamplerState(*desc);
    return kOk;
}

Result Device::CreateBlendState(const BlendDesc* desc, BlendState** state) {
    *state = nullptr;
    m_internals->log(Call::CreateBlendState, nullptr, -1, 0, 0);
    bool valid = desc != nullptr;
    // `valid` starts false for a null description, so the loop does not run and the pointer is not
    // followed. All eight targets are checked, so those a caller does not use need defined values
    // too.
    for (int i = 0; valid && i < 8; ++i) {
        const RenderTargetBlendDesc& target = desc->RenderTarget[i];
        valid = gpuBlendDefined(target.SrcBlend) && gpuBlendDefined(target.DestBlend) && gpuBlendDefined(target.SrcBlendAlpha) &&
                gpuBlendDefined(target.DestBlendAlpha) && gpuValueInRange(target.BlendOp, 1, 5) && gpuValueInRange(target.BlendOpAlpha, 1, 5) &&
                target.RenderTargetWriteMask <= 0xF;
    }
    if (!valid) {
        m_internals->invalid("CreateBlendState: undefined value in the description");
        return kErrorInvalidArg;
    }
    if (m_internals->fail(Call::CreateBlendState))
        return kErrorOutOfMemory;
    *state = new BlendState(*desc);
    return kOk;
}

Result Device::CreateDepthStencilState(const DepthStencilDesc* desc, DepthStencilState** state) {
    *state = nullptr;
    m_internals->log(Call::CreateDepthStencilState, nullptr, -1, 0, 0);
    // Applied to both faces whether or not the description turns the stencil test on, so a caller
    // without stencil still has to fill in defined values.
    auto faceOk = [](const StencilOpDesc& face) {
        return gpuValueInRange(face.StencilFailOp, 1, 8) && gpuValueInRange(face.StencilDepthFailOp, 1, 8) &&
               gpuValueInRange(face.StencilPassOp, 1, 8) && gpuValueInRange(face.StencilFunc, 1, 8);
    };
    if (desc == nullptr || desc->DepthWriteMask > 1 || !gpuValueInRange(desc->DepthFunc, 1, 8) || !faceOk(desc->FrontFace) ||
        !faceOk(desc->BackFace)) {
        m_internals->invalid("CreateDepthStencilState: undefined value in the description");
        return kErrorInvalidArg;
    }
    if (m_internals->fail(Call::CreateDepthStencilState))
        return kErrorOutOfMemory;
    *state = new DepthStencilState(*desc);
    return kOk;
}

Result Device::CreateRasterizerState(const RasterizerDesc* desc, RasterizerState** state) {
    *state = nullptr;
    m_internals->log(Call::CreateRasterizerState, nullptr, -1, 0, 0);
    if (desc == nullptr || !gpuValueInRange(desc->FillMode, 2, 3) || !gpuValueInRange(desc->CullMode, 1, 3)) {
        m_internals->invalid("CreateRasterizerState: undefined fill or cull mode");
        return kErrorInvalidArg;
    }
    if (m_internals->fail(Call::CreateRasterizerState))
        return kErrorOutOfMemory;
    *state = new RasterizerState(*desc);
    return kOk;
}

Result Device::CreateInputLayout(const InputElementDesc* elements, uint32_t count, const void* program,
                                 size_t length, InputLayout** layout) {
    *layout = nullptr;
    m_internals->log(Call::CreateInputLayout, nullptr, -1, count, 0);
    ProgramImage image;
    // The stage is compared last because readProgram fills the image first. Refusals in this call
    // are told by the result alone; unlike in CreateBuffer, no message is written.
    if (elements == nullptr || count == 0 || count > 32 || !readProgram(program, length, image) || image.stage != 0)
        return kErrorInvalidArg;
    // Refusing a null name here is what allows the comparison of names further down.
    for (uint32_t i = 0; i < count; ++i)
        if (elements[i].SemanticName == nullptr || formatBytes(elements[i].Format) == 0 ||
            elements[i].InputSlot >= uint32_t(kVertexBufferSlots) || elements[i].InputSlotClass > 1)
            return kErrorInvalidArg;
    // Every input the program reads (system values aside) needs an element.
    for (const ProgramInput& input : image.inputs) {
        // System values are not fetched from vertex buffers, so no element has to name them.
        if (input.systemValue != 0)
            continue;
        bool fed = false;
        // Name and index must both match. The check goes one way: an element that no input reads
        // is accepted.
        for (uint32_t i = 0; i < count && !fed; ++i)
            fed = input.semanticName == elements[i].SemanticName && input.semanticIndex == elements[i].SemanticIndex;
        if (!fed)
            return kErrorInvalidArg;
    }
    if (m_internals->fail(Call::CreateInputLayout))
        return kErrorOutOfMemory;
    auto* made = new InputLayout();
    for (uint32_t i = 0; i < count; ++i) {
        made->m_elements.push_back({elements[i].SemanticName, elements[i]});
        // The copied description still points at the caller's string, which may be gone after this
        // call. The name is stored beside it, so the pointer is cleared.
        made->m_elements.back().desc.SemanticName = nullptr;
    }
    // To be compared with Shader::signature: the layout was checked against the inputs of this
    // program, and an equal value means the shader has the same ones.
    made->m_signature = programSignatureOf(image);
    *layout = made;
    return kOk;
}

Result Device::CreateShader(int stage, const void* program, size_t length, Shader** shader) {
    *shader = nullptr;
    m_internals->log(Call::CreateShader, nullptr, stage, int64_t(length), 0);
    auto image = std::make_shared<ProgramImage>();
    // The stage is part of the program, so a program given to the creation call of another stage
    // is refused rather than relabelled.
    if (!readProgram(program, length, *image) || int(image->stage) != stage)
        return kErrorInvalidArg;
    if (m_internals->fail(Call::CreateShader))
        return kErrorOutOfMemory;
    auto* made = new Shader();
    made->m_image = std::move(image);
    *shader = made;
    return kOk;
}

Result Device::CreateGeometryShaderWithStreamOutput(const void* program, size_t length,
                                                   const SODeclarationEntry* entries, uint32_t entryCount,
                                                   const uint32_t* strides, uint32_t strideCount,
                                                   uint32_t rasterizedStream, void*, Shader** shader) {
    *shader = nullptr;
    m_internals->log(Call::CreateGeometryShaderWithStreamOutput, nullptr, 3, entryCount, int64_t(rasterizedStream));
    // Writes the message and gives back the error, so each check can report and leave in a single
    // return.
    auto bad = [&](const std::string& why) {
        m_internals->invalid("CreateGeometryShaderWithStreamOutput: " + why);
        return kErrorInvalidArg;
    };
    if (entries == nullptr || entryCount == 0 || entryCount > kStreamOutMaxEntries)
        return bad("no declaration entries or more than 512");
    // The strides may be null when their count is 0.
    if (strideCount > uint32_t(kStreamOutSlots) || (strideCount > 0 && strides == nullptr))
        return bad("more than 4 buffer strides");
    if (rasterizedStream != kNoRasterizedStream && rasterizedStream >= uint32_t(kStreamOutSlots))
        return bad("rasterized stream past 3");
    // The declaration is gathered here while it is checked, and the shader is made at the very
    // end, so a refusal halfway has nothing to undo.
    auto output = std::make_shared<StreamOutput>();
    output->strideCount = strideCount;
    output->rasterizedStream = rasterizedStream;
    for (uint32_t i = 0; i < strideCount; ++i) {
        // A stride of 0 passes here, but an entry that writes to such a slot is refused below.
        if (strides[i] % 4 != 0 || strides[i] > kStreamOutMaxStride)
            return bad("stride " + std::to_string(strides[i]) + " of slot " + std::to_string(i));
        output->strides[i] = strides[i];
    }
    // Running totals over the entries: the bytes each slot has taken so far, and the stream that
    // uses it, with -1 for none yet.
    uint32_t bytes[kStreamOutSlots] = {};
    int32_t slotStream[kStreamOutSlots] = {-1, -1, -1, -1};
    for (uint32_t i = 0; i < entryCount; ++i) {
        const SODeclarationEntry& e = entries[i];
        const std::string where = "entry " + std::to_string(i) + ": ";
        // Must come before the checks below, which use the slot as an index into arrays of
        // kStreamOutSlots elements.
        if (e.Stream >= uint32_t(kStreamOutSlots) || e.OutputSlot >= kStreamOutSlots)
            return bad(where + "stream or output slot past 3");
        // Start 2 with 2 components ends at 4 and fits; start 3 with 2 ends at 5 and is refused.
        if (e.ComponentCount == 0 || e.StartComponent + e.ComponentCount > 4)
            return bad(where + "components out of range");
        if (e.OutputSlot >= strideCount || output->strides[e.OutputSlot] == 0)
            return bad(where + "output slot " + std::to_string(e.OutputSlot) + " has no stride");
        // The first entry for a slot fixes its stream and later ones have to agree. One stream may
        // still write to several slots.
        if (slotStream[e.OutputSlot] >= 0 && slotStream[e.OutputSlot] != int32_t(e.Stream))
            return bad(where + "output slot " + std::to_string(e.OutputSlot) + " takes two streams");
        slotStream[e.OutputSlot] = int32_t(e.Stream);
        // Each component takes 4 bytes. With a stride of 16, entries of 3 and 1 components fill
        // the slot exactly and one more makes 20 and is refused. Using less than the stride is
        // allowed.
        bytes[e.OutputSlot] += 4u * e.ComponentCount;
        if (bytes[e.OutputSlot] > output->strides[e.OutputSlot])
            return bad(where + "more bytes than the stride of slot " + std::to_string(e.OutputSlot));
        StreamOutEntry stored;
        stored.stream = e.Stream;
        // As in Direct3D, an entry without a name is a gap in the output. It is kept with an empty
        // name, and its components count towards the stride like any others.
        stored.semanticName = e.SemanticName != nullptr ? e.SemanticName : "";
        stored.semanticIndex = e.SemanticIndex;
        stored.startComponent = e.StartComponent;
        stored.componentCount = e.ComponentCount;
        stored.outputSlot = e.OutputSlot;
        output->entries.push_back(std::move(stored));
    }
    auto image = std::make_shared<ProgramImage>();
    // Read after the declaration, so a call with faults in both reports the declaration's. The
    // program must itself be of stage 3, the stage logged above.
    if (!readProgram(program, length, *image) || image->stage != 3)
        return kErrorInvalidArg;
    if (m_internals->fail(Call::CreateGeometryShaderWithStreamOutput))
        return kErrorOutOfMemory;
    auto* made = new Shader();
    made->m_image = std::move(image);
    // This is what sets the shader apart from one made by CreateShader, which leaves the
    // declaration unset.
    made->m_streamOutput = std::move(output);
    *shader = made;
    return kOk;
}

Result Device::CreateQuery(const QueryDesc* desc, Query** query) {
    *query = nullptr;
    m_internals->log(Call::CreateQuery, nullptr, -1, desc ? desc->Query : -1, 0);
    // Relies on kQueryTimestampDisjoint being the highest query type accepted; a type numbered
    // above it is refused until this bound is moved.
    if (desc == nullptr || desc->Query > kQueryTimestampDisjoint) {
        m_internals->invalid("CreateQuery: undefined query type");
        return kErrorInvalidArg;
    }
    if (m_internals->fail(Call::CreateQuery))
        return kErrorOutOfMemory;
    *query = new Query(*desc);
    return kOk;
}

} // namespace platform::gpu
