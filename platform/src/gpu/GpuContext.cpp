// Device contexts of the GPU seam. Every call is checked here, for every executor. The immediate
// context applies each call to its state and hands what it does to the device's executor
// (DeviceExecutor.h); a deferred context applies calls to its own state too (for validation) and
// keeps them as commands that its command list replays on the immediate context.
#include "platform/gpu/Gpu.h"

#include "GpuInternals.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "platform/threads/Threads.h"

#include <Imath/half.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <mutex>
#include <optional>

namespace platform::gpu {

// Reports two threads inside one context at once, as the debug layer's threading check does. With
// multithread protection on, calls on the immediate context first wait for the device-wide lock,
// so they take turns instead (the lock is recursive: a replayed list calls back into the context).
class ContextCallScope {
public:
    // Enters the context for one call; the public calls that touch the bindings open such a scope
    // first. It takes the device-wide lock if one applies, then marks the context with this
    // thread's id. The mark 0 means nobody is inside, so the scheme relies on thread ids being
    // nonzero.
    explicit ContextCallScope(DeviceContext& context) : m_context(context) {
        Device::Internals& internals = m_context.m_device->internals();
        // A deferred context does not take the lock, even with protection on; for it the busy mark
        // alone detects sharing. The flag is read once on entry, so switching protection on while
        // another thread is already inside gives that thread no lock.
        if (!m_context.m_deferred && internals.multithreadProtected.load(std::memory_order_acquire)) {
            m_protection = &internals.immediateLock;
            // Locked before the busy mark is read: a thread that had to wait finds the mark
            // already cleared by the previous one. Reading the mark first would report threads
            // that are properly taking turns.
            m_protection->lock();
        }
        // A load and a store, not a compare-and-swap: a context is used by one thread at a time
        // by contract, and what this reports is a second thread inside while the first still
        // is, which the plain store shows as well (only two entries in the same instant can
        // both pass), without a locked instruction on every call.
        const uint32_t self = GetCurrentThreadId();
        const uint32_t busy = m_context.m_busyThread.load(std::memory_order_relaxed);
        // Three cases follow. Mark 0: this scope claims the context and clears it later. Mark
        // equal to self: a nested call, such as a command replayed by ExecuteCommandList, which
        // claims nothing. Another thread's id: misuse, which is reported.
        if (busy == 0) {
            m_context.m_busyThread.store(self, std::memory_order_relaxed);
            m_owner = true;
        } else if (busy != self) {
            // The report does not stop the call, which goes on without owning the mark. The
            // destructor then leaves the first thread's mark in place.
            internals.invalid("two threads used one device context at the same time");
        }
    }
    // Undoes just what this scope did. A nested scope has m_owner false, so the outer call stays
    // marked as busy until it returns itself.
    ~ContextCallScope() {
        if (m_owner)
            m_context.m_busyThread.store(0, std::memory_order_relaxed);
        // The mark is cleared before the lock is released. In the other order the next thread
        // could enter, still see the old id and report a conflict that does not exist. The stored
        // pointer, not the flag, decides whether to unlock, so a call during which protection is
        // switched off still balances its lock.
        if (m_protection != nullptr)
            m_protection->unlock();
    }
    ContextCallScope(const ContextCallScope&) = delete;
    ContextCallScope& operator=(const ContextCallScope&) = delete;

private:
    DeviceContext& m_context;
    // Null when no lock was taken.
    std::recursive_mutex* m_protection = nullptr;
    // True only for the scope that stored the busy mark, which is the one that has to reset it.
    bool m_owner = false;
};

namespace {

// Accepts 1 to 5, 10 to 13 and 33 to 64; 0, 6 to 9, 14 to 32 and anything above 64 are undefined.
// IASetPrimitiveTopology and validateDraw both ask this, because the former stores an undefined
// value after reporting it.
bool gpuTopologyDefined(uint32_t topology) {
    return (topology >= 1 && topology <= 5) || (topology >= 10 && topology <= 13) || (topology >= 33 && topology <= 64);
}

// Takes references to the objects of a binding call so that a recorded command can keep them until
// replay. A null array gives count empty references, not an empty vector: the replayed call takes
// its count from the size and must unbind the same slots.
template <typename T>
std::vector<Ref<T>> holdGpuObjects(T* const* objects, uint32_t count) {
    std::vector<Ref<T>> held;
    held.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        held.emplace_back(objects ? objects[i] : nullptr);
    return held;
}

// Turns held references back into the plain pointer array the binding calls take. The pointers add
// no references, so they are good only while the held vector lives. The callers pass the
// temporary's data() straight into a call, where it lasts until that call returns.
template <typename T>
std::vector<T*> rawGpuObjects(const std::vector<Ref<T>>& held) {
    std::vector<T*> raw;
    raw.reserve(held.size());
    for (const Ref<T>& object : held)
        raw.push_back(object.get());
    return raw;
}

// Clamps to 0..1 and rounds halves away from zero: 0.5 gives 127.5 and so 128, while -2 gives 0
// and 7 gives 255.
uint8_t clearUnorm8(float value) { return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

// Encodes one linear channel with the sRGB curve, linear near black and a power above that. An
// input of 0.5 gives about 0.7354, which clearUnorm8 turns into 188. The clamp comes first, so pow
// does not see a negative base.
float clearLinearToSrgb(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

// A channel of R11G11B10_FLOAT: an unsigned float of 5 exponent bits (bias 15) and mantissaBits
// mantissa bits, rounded to nearest even. Negative values and -inf give 0, NaN a NaN, +inf
// infinity and finite values past the largest one the largest.
uint32_t clearSmallFloat(float value, int mantissaBits) {
    // Exponent field 31 with an empty mantissa is infinity; setting a mantissa bit as well, as
    // done for NaN, makes it a NaN.
    const uint32_t infinity = 0x1Fu << mantissaBits;
    const uint32_t mantissaMask = (1u << mantissaBits) - 1;
    if (std::isnan(value))
        return infinity | 1u;
    // Written as a negated comparison to catch zero, negative values and -inf in one test. NaN
    // would also land here, which is why it is handled before.
    if (!(value > 0.0f))
        return 0;
    if (std::isinf(value))
        return infinity;
    int exponent = 0;
    const double fraction = std::frexp(double(value), &exponent); // value = fraction * 2^exponent
    // frexp gives a fraction in 0.5..1, while the format wants 1..2 with a bias of 15, so the bias
    // added here is 14. For 1.0 frexp gives 0.5 and exponent 1: biased is 15, the scaled mantissa
    // with 6 bits is 64, and the result is 15 << 6, or 960.
    int biased = exponent + 14;
    // A denormal that rounds up to the full 2^mantissaBits needs no special handling: that bit
    // falls into the exponent field and gives the smallest normal number.
    if (biased <= 0) // below the smallest normal: a denormal of 2^(-14 - mantissaBits) steps
        return uint32_t(std::nearbyint(std::ldexp(double(value), 14 + mantissaBits)));
    uint32_t mantissa = uint32_t(std::nearbyint(std::ldexp(fraction * 2.0, mantissaBits)));
    // Rounding can carry into the next power of two. With 6 bits, 1.999 scales to 127.9 and rounds
    // to 128, so the mantissa goes back to 64 and the exponent from 15 to 16, which encodes 2.0.
    // Without this the carry would be masked away and the result would be 1.0.
    if (mantissa == 2u << mantissaBits) {
        mantissa >>= 1;
        ++biased;
    }
    // Tested after the carry, since rounding may itself push the exponent to 31. That field value
    // would read as infinity, so a finite input is held at the largest finite number instead: 1983
    // for 6 mantissa bits, which is 65024.
    if (biased >= 31)
        return (30u << mantissaBits) | mantissaMask;
    // The mantissa still has its leading one at bit mantissaBits; the mask drops it because the
    // format implies it.
    return uint32_t(biased) << mantissaBits | (mantissa & mantissaMask);
}

// The clear colour as one texel of the view's format; empty for a format the seam cannot clear.
std::vector<uint8_t> packClearColor(uint32_t format, const float color[4]) {
    // Stays empty in the default case below, which ClearRenderTargetView takes as a format it must
    // refuse.
    std::vector<uint8_t> texel;
    // Copies the bits unchanged, with no clamping: a float target takes values outside 0..1,
    // infinities and NaN as given.
    auto putFloat = [&texel](float value) {
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        texel.insert(texel.end(), bytes, bytes + 4);
    };
    // Stores the low byte first: 1.0 is the half 0x3C00 and goes out as the bytes 00 3C.
    auto putHalf = [&texel](float value) {
        const uint16_t bits = Imath::half(value).bits();
        texel.push_back(uint8_t(bits));
        texel.push_back(uint8_t(bits >> 8));
    };
    // The cases write channels in memory order, so the BGRA formats take color[2] first. Channels
    // the format lacks are dropped. The order of the bytes matters because the executor receives
    // them as one ready texel.
    switch (format) {
    case kFormatR32G32B32A32Float:
        for (int i = 0; i < 4; ++i)
            putFloat(color[i]);
        break;
    case kFormatR32G32B32Float:
        for (int i = 0; i < 3; ++i)
            putFloat(color[i]);
        break;
    case kFormatR32G32Float:
        putFloat(color[0]);
        putFloat(color[1]);
        break;
    case kFormatR32Float:
        putFloat(color[0]);
        break;
    case kFormatR16G16B16A16Float:
        for (int i = 0; i < 4; ++i)
            putHalf(color[i]);
        break;
    case kFormatR16G16Float:
        putHalf(color[0]);
        putHalf(color[1]);
        break;
    case kFormatR16Float:
        putHalf(color[0]);
        break;
    case kFormatR16G16B16A16Unorm:
        for (int i = 0; i < 4; ++i) {
            // The same rounding as for 8 bits, over 65535 steps: 0.5 gives 32768, stored as the
            // bytes 00 80.
            const uint32_t value = uint32_t(std::lround(std::clamp(color[i], 0.0f, 1.0f) * 65535.0f));
            texel.push_back(uint8_t(value));
            texel.push_back(uint8_t(value >> 8));
        }
        break;
    case kFormatR8G8B8A8Unorm:
        texel = {clearUnorm8(color[0]), clearUnorm8(color[1]), clearUnorm8(color[2]), clearUnorm8(color[3])};
        break;
    // Only the colour channels go through the sRGB curve; alpha is stored linearly in the sRGB
    // formats. A colour of 0.5 in all four channels therefore gives 188, 188, 188, 128.
    case kFormatR8G8B8A8UnormSrgb:
        texel = {clearUnorm8(clearLinearToSrgb(color[0])), clearUnorm8(clearLinearToSrgb(color[1])), clearUnorm8(clearLinearToSrgb(color[2])),
                 clearUnorm8(color[3])};
        break;
    case kFormatB8G8R8A8Unorm:
        texel = {clearUnorm8(color[2]), clearUnorm8(color[1]), clearUnorm8(color[0]), clearUnorm8(color[3])};
        break;
    case kFormatB8G8R8A8UnormSrgb:
        texel = {clearUnorm8(clearLinearToSrgb(color[2])), clearUnorm8(clearLinearToSrgb(color[1])), clearUnorm8(clearLinearToSrgb(color[0])),
                 clearUnorm8(color[3])};
        break;
    case kFormatR8Unorm:
        texel = {clearUnorm8(color[0])};
        break;
    case kFormatB5G6R5Unorm: {
        // Blue in the low five bits, green in the next six, red in the top five.
        auto field = [](float value, float scale) { return uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * scale)); };
        // Pure red gives 31 << 11, or 0xF800, stored as the bytes 00 F8. The clamp in field keeps
        // a channel from spilling into its neighbour's bits.
        const uint32_t word = field(color[2], 31) | field(color[1], 63) << 5 | field(color[0], 31) << 11;
        texel = {uint8_t(word), uint8_t(word >> 8)};
        break;
    }
    case kFormatR11G11B10Float: {
        // Red takes bits 0 to 10, green 11 to 21 and blue, with one mantissa bit less, 22 to 31.
        // Alpha is dropped. White is 960, 960 and 480 in the three fields, which makes the word
        // 0x781E03C0.
        const uint32_t word =
            clearSmallFloat(color[0], 6) | clearSmallFloat(color[1], 6) << 11 | clearSmallFloat(color[2], 5) << 22;
        texel = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        break;
    }
    case kFormatR10G10B10A2Unorm: {
        auto field = [](float value, float scale) { return uint32_t(std::lround(std::clamp(value, 0.0f, 1.0f) * scale)); };
        // Red is in the low ten bits and alpha in the top two, so alpha has just four levels.
        // Opaque black gives 0xC0000000, stored as 00 00 00 C0.
        const uint32_t word = field(color[0], 1023) | field(color[1], 1023) << 10 | field(color[2], 1023) << 20 |
                              field(color[3], 3) << 30;
        texel = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        break;
    }
    default:
        break;
    }
    return texel;
}

// The slices a target view covers: its array slices, or a volume's depth slices from its first.
uint32_t gpuTargetSlices(const View* view) {
    const ViewDesc& desc = view->desc();
    // Anything but a volume states its slice count in the view. At least 1 is returned in both
    // branches, which lets validateDraw use 0 for "no target seen yet".
    if (view->resource()->kind() != Kind::Texture3D)
        return std::max(1u, desc.ArraySize);
    // The depth is that of the viewed mip, since a volume's depth shrinks along its mips, unlike
    // an array's slice count.
    const uint32_t depth = static_cast<const Texture3D*>(view->resource())->mipDepth(desc.MostDetailedMip);
    // Limiting the first slice to the depth keeps depth - first from wrapping. For a mip 8 slices
    // deep and first slice 6, an ArraySize of 0 means the rest, which is 2, and an ArraySize of 4
    // is cut to 2 as well.
    const uint32_t first = std::min(desc.FirstArraySlice, depth);
    return std::max(1u, desc.ArraySize == 0 ? depth - first : std::min(desc.ArraySize, depth - first));
}

// A null view matches nothing, so callers can pass empty target slots without a test of their own.
bool viewOfResource(const View* a, const Resource* resource) { return a != nullptr && a->resource() == resource; }

// Whether a target view writes what a shader-resource view reads: the same resource and, for a
// texture, a shared subresource (the target's mip slice among the source's mips, and a shared array
// slice), as a device tells a hazard apart from writing one mip while reading another.
bool targetOverlapsSource(const View* target, const View* source) {
    if (!viewOfResource(target, source->resource()))
        return false;
    // Buffers and the other kinds are not compared by range: sharing the resource already counts
    // as an overlap.
    const Kind kind = source->resource()->kind();
    if (kind != Kind::Texture2D && kind != Kind::Texture3D)
        return true;
    const ViewDesc& t = target->desc();
    const ViewDesc& s = source->desc();
    // A MipLevels of 0 is read as every mip from the first one on. The sum is made in 64 bits
    // because adding UINT32_MAX would wrap in 32. A source with first mip 2 and 3 levels ends at
    // 5, so a target on mip 1 or mip 5 does not overlap it.
    const uint64_t sourceMipEnd = uint64_t(s.MostDetailedMip) + (s.MipLevels == 0 ? UINT32_MAX : s.MipLevels);
    if (t.MostDetailedMip < s.MostDetailedMip || t.MostDetailedMip >= sourceMipEnd)
        return false;
    // A volume's mip is one subresource with all its depth slices, so a shared mip is enough for a
    // hazard here.
    if (kind == Kind::Texture3D)
        return true;
    // Both ranges are half-open and an ArraySize of 0 counts as one slice. A target on slice 2
    // covers 2..3 and a source on slices 0 and 1 covers 0..2; since 2 < 2 is false, they do not
    // overlap.
    const uint64_t targetSliceEnd = uint64_t(t.FirstArraySlice) + std::max(1u, t.ArraySize);
    const uint64_t sourceSliceEnd = uint64_t(s.FirstArraySlice) + std::max(1u, s.ArraySize);
    return t.FirstArraySlice < sourceSliceEnd && s.FirstArraySlice < targetSliceEnd;
}

// Whether a box of one volume mip fits another at (x, y, z) (a null box: the whole mip); `bad`
// reports what does not.
template <typename Bad>
bool volumeRegionFits(const Texture3D& destination, uint32_t destinationMip, uint32_t x, uint32_t y, uint32_t z,
                      const Texture3D& source, uint32_t sourceMip, const Box* box, Bad bad) {
    const uint32_t format = source.GetDesc().Format;
    // The formats may differ as long as a texel or block has the same number of bytes and both
    // sides agree on being block compressed; the copy moves bytes and converts nothing.
    if (formatBytes(format) != formatBytes(destination.GetDesc().Format) ||
        isBlockCompressed(format) != isBlockCompressed(destination.GetDesc().Format)) {
        bad("formats of different texel sizes");
        return false;
    }
    // Block-compressed formats store squares of 4 by 4 texels, so positions in x and y must be
    // multiples of 4. Depth has no such unit, which is why z and front are not tested against it.
    const uint32_t unit = isBlockCompressed(format) ? 4 : 1;
    const Box whole{0, 0, 0, source.mipWidth(sourceMip), source.mipHeight(sourceMip), source.mipDepth(sourceMip)};
    const Box region = box ? *box : whole;
    // The order of the tests matters: empty and inverted boxes are refused first, so the
    // subtractions further down cannot wrap. The sums are made in 64 bits, so a huge x cannot wrap
    // round to a small position that seems to fit. The right and bottom edges need no block
    // alignment, which lets a whole mip smaller than a block be copied.
    if (region.left >= region.right || region.top >= region.bottom || region.front >= region.back ||
        region.right > whole.right || region.bottom > whole.bottom || region.back > whole.back ||
        uint64_t(x) + (region.right - region.left) > destination.mipWidth(destinationMip) ||
        uint64_t(y) + (region.bottom - region.top) > destination.mipHeight(destinationMip) ||
        uint64_t(z) + (region.back - region.front) > destination.mipDepth(destinationMip) ||
        region.left % unit != 0 || region.top % unit != 0 || x % unit != 0 || y % unit != 0) {
        bad("box outside a volume or not on block boundaries");
        return false;
    }
    return true;
}

// The draw trace (NERITH_GPU_DRAW_TRACE=N): every draw of counted frame N written to standard error,
// one line each, with what the device works on at each pixel: the targets bound and their blend
// and write masks, the depth-stencil bound and its tests, and what the pixel program writes (its
// output locations, the depth, whether it discards or asks for early tests). The audit of a
// frame's passes reads it; nothing is traced without the variable.
struct PixelProgramFacts {
    // Outputs at locations 0 and 2 give the value 5, which the trace prints in hexadecimal after
    // "writes".
    uint32_t outputs = 0; // a bit for each output location
    bool writesDepth = false, discards = false, earlyTests = false;
};

// Reads the facts from the program's SPIR-V words in two steps. The first walks the instructions
// and collects output variables and decorations; the second joins them. They cannot be joined in
// one walk because a SPIR-V module places its decorations before the variables they refer to.
PixelProgramFacts pixelProgramFacts(const ProgramImage& image) {
    PixelProgramFacts facts;
    const std::vector<uint32_t>& code = image.code;
    std::vector<uint32_t> outputIds;
    std::vector<std::array<uint32_t, 3>> decorations;
    // The first five words are the module header; instructions start after it.
    for (size_t at = 5; at < code.size();) {
        // An instruction's first word holds its length in words, itself included, in the upper
        // half and its opcode in the lower half.
        const uint32_t words = code[at] >> 16, opcode = code[at] & 0xFFFFu;
        // A length of 0 would keep the loop in place for ever, and a length past the end would
        // read outside the code. Either one ends the walk with the facts found so far.
        if (words == 0 || at + words > code.size())
            break;
        if (opcode == 59 && words >= 4 && code[at + 3] == 3) // OpVariable, storage class Output
            outputIds.push_back(code[at + 2]);
        else if (opcode == 71 && words >= 4) // OpDecorate
            decorations.push_back({code[at + 1], code[at + 2], code[at + 3]});
        else if (opcode == 252 || opcode == 4416 || opcode == 5380) // kill, terminate, demote
            facts.discards = true;
        else if (opcode == 16 && words >= 3 && code[at + 2] == 9) // early fragment tests
            facts.earlyTests = true;
        at += words;
    }
    for (const auto& [target, decoration, value] : decorations) {
        // Locations also decorate inputs, so a decoration counts only if its target is one of the
        // output variables.
        if (std::find(outputIds.begin(), outputIds.end(), target) == outputIds.end())
            continue;
        // The limit keeps the shift inside the 32 bits of the mask.
        if (decoration == 30 && value < 32) // Location
            facts.outputs |= 1u << value;
        else if (decoration == 11 && value == 22) // BuiltIn FragDepth
            facts.writesDepth = true;
    }
    return facts;
}

void traceDraw(Device::Internals& internals, const PipelineState& state, Call call, const uint32_t* counts,
               const std::u16string& path) {
    // The variable is read once, at the first draw, and a later change to it has no effect. Text
    // that is not a number gives 0, which leaves the trace off.
    static const uint64_t traced = [] {
        const char* text = std::getenv("NERITH_GPU_DRAW_TRACE");
        return text != nullptr ? std::strtoull(text, nullptr, 10) : 0ull;
    }();
    // The frame being drawn is one more than the number of presents counted so far: with N = 1 the
    // draws before the first counted present are traced.
    if (traced == 0 || internals.countedPresents.load(std::memory_order_relaxed) + 1 != traced)
        return;
    std::string line = "gpu draw:";
    // Each UTF-16 unit of the path is cut down to one char, so names in plain ASCII come out as
    // they were given.
    line += path.empty() ? std::string(" (outside events)") : " " + std::string(path.begin(), path.end());
    // A dispatch uses none of the targets, tests or pixel program listed below, so its line ends
    // with the group counts.
    if (call == Call::Dispatch) {
        std::fprintf(stderr, "%s | dispatch %u x %u x %u\n", line.c_str(), counts[0], counts[1], counts[2]);
        return;
    }
    // Holds one piece of the line at a time; snprintf cuts a piece that is too long instead of
    // writing past the buffer.
    char text[160];
    std::snprintf(text, sizeof text, " | call %d counts %u %u", int(call), counts[0], counts[1]);
    line += text;
    // With no state bound, a default-constructed description stands in; the depth-stencil and
    // rasterizer descriptions below are obtained the same way.
    const BlendDesc blend = state.blend ? state.blend->GetDesc() : BlendDesc{};
    line += " | targets";
    for (uint32_t slot = 0; slot < kRenderTargetSlots; ++slot) {
        const View* view = state.renderTargets[slot].get();
        if (view == nullptr)
            continue;
        // A target that is not a 2D texture, such as a volume, gives null here and is printed with
        // format 0 and size 0x0.
        const auto* texture = dynamic_cast<const Texture2D*>(view->resource());
        // Without independent blending, the description of target 0 applies to every target, so
        // that is the one printed for each slot.
        const RenderTargetBlendDesc& b = blend.RenderTarget[blend.IndependentBlendEnable != 0 ? slot : 0];
        std::snprintf(text, sizeof text, " %u:fmt%u %ux%u blend%u(%u,%u) mask%x", slot,
                      texture != nullptr ? texture->GetDesc().Format : 0u,
                      texture != nullptr ? texture->mipWidth(view->desc().MostDetailedMip) : 0u,
                      texture != nullptr ? texture->mipHeight(view->desc().MostDetailedMip) : 0u, b.BlendEnable,
                      b.SrcBlend, b.DestBlend, unsigned(b.RenderTargetWriteMask));
        line += text;
    }
    const DepthStencilDesc depth = state.depthStencil ? state.depthStencil->GetDesc() : DepthStencilDesc{};
    if (const View* view = state.depthTarget.get()) {
        const auto* texture = dynamic_cast<const Texture2D*>(view->resource());
        std::snprintf(text, sizeof text, " | depth fmt%u %ux%u test%u write%u func%u stencil%u(func%u read%x pass%u)",
                      texture != nullptr ? texture->GetDesc().Format : 0u,
                      texture != nullptr ? texture->mipWidth(view->desc().MostDetailedMip) : 0u,
                      texture != nullptr ? texture->mipHeight(view->desc().MostDetailedMip) : 0u, depth.DepthEnable,
                      depth.DepthWriteMask, depth.DepthFunc, depth.StencilEnable, depth.FrontFace.StencilFunc,
                      unsigned(depth.StencilReadMask), depth.FrontFace.StencilPassOp);
        line += text;
    } else {
        line += " | no depth";
    }
    const RasterizerDesc raster = state.rasterizer ? state.rasterizer->GetDesc() : RasterizerDesc{};
    // Just the first rectangle is printed, and only if the rasterizer state applies scissoring at
    // all.
    if (raster.ScissorEnable != 0 && state.scissorCount > 0) {
        const Rect& r = state.scissors[0];
        std::snprintf(text, sizeof text, " | scissor %d,%d-%d,%d", r.left, r.top, r.right, r.bottom);
        line += text;
    }
    // Index 4 is the pixel stage; 0 is the vertex, 1 the hull and 5 the compute stage in the same
    // array.
    if (const Shader* pixel = state.shaders[4].get()) {
        // Walks the whole program again for each draw. That cost arises only in the traced frame,
        // since other draws leave at the top of the function.
        const PixelProgramFacts facts = pixelProgramFacts(pixel->image());
        std::snprintf(text, sizeof text, " | ps %s writes %x%s%s%s", pixel->image().entryPoint.c_str(), facts.outputs,
                      facts.writesDepth ? " depth" : "", facts.discards ? " discards" : "",
                      facts.earlyTests ? " early" : "");
        line += text;
    } else {
        line += " | no ps";
    }
    // The line is written in one call, so the pieces of one draw stay together when several
    // threads write to standard error.
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

// Only a deferred context keeps a reference to its device and has a pending list. A context
// without a list must therefore not reach record(), and callers test m_deferred first.
DeviceContext::DeviceContext(Device* device, bool deferred)
    : Object(Kind::Context), m_device(device), m_deferred(deferred), m_state(std::make_unique<PipelineState>()) {
    if (m_deferred) {
        m_device->AddRef();
        m_pending.reset(new CommandList());
    }
}

// The order matters: the state and the pending list drop the objects they hold while the device is
// still there, and a deferred context gives up its own device reference last.
DeviceContext::~DeviceContext() {
    m_state.reset();
    // The list is reference counted, so it is taken out of the smart pointer and released through
    // its count instead of being deleted directly.
    if (m_pending)
        m_pending.release()->Release();
    if (m_deferred)
        m_device->Release();
}

// Appends a command that gets the replaying context as its argument. The command runs after the
// recording call has returned, so it must own copies of arrays and references to objects, not
// pointers into the caller's memory. Commands replay in the order they were appended. Needs a
// deferred context, as m_pending is null otherwise.
void DeviceContext::record(std::function<void(DeviceContext&)> command) { m_pending->m_commands.push_back(std::move(command)); }

// The annotation interface is implemented by the context itself, so the pointer handed out lasts
// no longer than the context. The output is set to null first, so a failed query leaves no stale
// pointer.
Result DeviceContext::QueryAnnotation(Annotation** annotation) {
    *annotation = nullptr;
    m_device->internals().log(Call::QueryAnnotation, this, -1, 0, 0);
    if (m_device->internals().fail(Call::QueryAnnotation))
        return kErrorFail;
    *annotation = this;
    return kOk;
}

Result DeviceContext::QueryMultithread(Multithread** multithread) {
    *multithread = nullptr;
    m_device->internals().log(Call::QueryMultithread, this, -1, 0, 0);
    // A deferred context refuses, since the lock this interface controls guards the immediate
    // context. The induced failure is taken from a process-wide source here, while QueryAnnotation
    // asks the device.
    if (m_deferred || consumeProcessFailure(Call::QueryMultithread))
        return kErrorFail;
    *multithread = this;
    return kOk;
}

// Swaps the flag in one step and returns the previous setting as 0 or 1, so a caller can put it
// back later. Calls see the new setting when they next enter a ContextCallScope.
int32_t DeviceContext::SetMultithreadProtected(int32_t protect) {
    return m_device->internals().multithreadProtected.exchange(protect != 0) ? 1 : 0;
}

int32_t DeviceContext::GetMultithreadProtected() {
    return m_device->internals().multithreadProtected.load() ? 1 : 0;
}

// Opens a named event. The immediate context keeps the open events as one path joined by slashes,
// under which executeDraw counts its draws. A null name is treated as an empty one.
int32_t DeviceContext::BeginEvent(const char16_t* name) {
    Device::Internals& internals = m_device->internals();
    const std::u16string text = name ? name : u"";
    if (!m_replaying)
        internals.log(Call::BeginEvent, this, -1, int64_t(text.size()), 0);
    // A deferred context's events open on the context that executes its list, around the draws
    // recorded with them.
    if (m_deferred)
        record([text](DeviceContext& target) { target.BeginEvent(text.c_str()); });
    else {
        // Remembers the path's length before the separator is added, so EndEvent can cut both the
        // name and its slash. "Shadow" opened inside "Frame" pushes 5 and makes the path
        // "Frame/Shadow".
        m_eventStarts.push_back(m_eventPath.size());
        if (!m_eventPath.empty())
            m_eventPath += u'/';
        m_eventPath += text;
        // The cached counter belongs to the old path; clearing it makes the next draw look up the
        // new one.
        m_eventDraws = nullptr;
    }
    std::lock_guard guard(internals.lock);
    // The name is noted when the event is recorded, not again on replay, whereas the counter below
    // rises both times.
    if (internals.records && !m_replaying)
        internals.eventNames.push_back(text);
    return ++internals.eventsBegun;
}

// Closes the innermost event. With no event open on the immediate context the call changes
// nothing, and the result is 0 in either case.
int32_t DeviceContext::EndEvent() {
    if (!m_replaying)
        m_device->internals().log(Call::EndEvent, this, -1, 0, 0);
    if (m_deferred) {
        record([](DeviceContext& target) { target.EndEvent(); });
    } else if (!m_eventStarts.empty()) {
        // The path is cut before the entry is popped, as the entry holds the length to return to.
        // From "Frame/Shadow" with 5 on top, the path becomes "Frame" again.
        m_eventPath.resize(m_eventStarts.back());
        m_eventStarts.pop_back();
        m_eventDraws = nullptr;
    }
    return 0;
}

// Reports a shader resource that overlaps a bound render or depth target. It is called from both
// sides, when a resource is bound and when targets change, so the order of the two bindings does
// not matter. It reports only; the binding stays as requested.
void DeviceContext::checkTargetHazard(const View* view, int stage, uint32_t slot) {
    // Only a resource made to be a render or depth target can be bound as one.
    if (view == nullptr || (view->resource()->bindFlags() & (kBindRenderTarget | kBindDepthStencil)) == 0)
        return;
    // The flag test above spares most bindings this comparison with every bound target. Empty
    // target slots compare as no overlap.
    bool hazard = targetOverlapsSource(m_state->depthTarget.get(), view);
    for (const Ref<View>& target : m_state->renderTargets)
        hazard = hazard || targetOverlapsSource(target.get(), view);
    if (hazard)
        m_device->internals().invalid("stage " + std::to_string(stage) + " resource slot " + std::to_string(slot) +
                                      ": resource is bound as a render target at the same time");
}

// Binds a program to a stage, or unbinds it for null. The pattern is shared by the setters: log
// unless replaying (the recording call was logged already), check, store, raise the version of the
// state group, then record if deferred.
void DeviceContext::SetShader(int stage, Shader* shader) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetShader, this, stage, shader ? int64_t(shader->id()) : 0, 0);
    // Leaves before the stage is used as an array index. The call has been logged by then, but no
    // error is reported.
    if (stage < 0 || stage >= kStageCount)
        return;
    // A program of the wrong stage is reported and bound all the same.
    if (shader != nullptr && shader->stage() != stage)
        m_device->internals().invalid("SetShader: program of stage " + std::to_string(shader->stage()) +
                                      " bound at stage " + std::to_string(stage));
    m_state->shaders[stage] = shader;
    // The version of the group tells others that the bindings changed; validateDraw compares it to
    // decide whether it must check again. A setter that skipped this could leave a draw relying on
    // an outdated check.
    m_state->changed(PipelineState::kPrograms);
    // The reference keeps the program alive until the list is replayed, and beyond that for as
    // long as the list exists.
    if (m_deferred)
        record([stage, held = Ref<Shader>(shader)](DeviceContext& target) { target.SetShader(stage, held.get()); });
}

void DeviceContext::SetShaderResources(int stage, uint32_t first, uint32_t count, View* const* views) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetShaderResources, this, stage, first, count);
    // first is tested before it is subtracted, so kResourceSlots - first cannot wrap. Adding first
    // and count instead could wrap to a small number and pass. A refused call leaves the bindings
    // untouched.
    if (stage < 0 || stage >= kStageCount || first >= uint32_t(kResourceSlots) || count > kResourceSlots - first) {
        m_device->internals().invalid("SetShaderResources: slots out of range");
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // A null array unbinds all count slots, as an array of null pointers would.
        View* view = views ? views[i] : nullptr;
        checkTargetHazard(view, stage, first + i);
        m_state->resources[stage][first + i] = view;
        // One past the highest slot used so far in this state, so
        // OMSetRenderTargetsAndUnorderedAccessViews can stop its scan there. Views at slots 3 and
        // 4 raise it to 5. Unbinding does not lower it, so the scan has to skip empty slots.
        if (view != nullptr)
            m_state->resourceSlotsUsed[stage] = std::max(m_state->resourceSlotsUsed[stage], first + i + 1);
    }
    m_state->changed(PipelineState::kResources);
    if (m_deferred)
        record([stage, first, held = holdGpuObjects(views, count)](DeviceContext& target) {
            target.SetShaderResources(stage, first, uint32_t(held.size()), rawGpuObjects(held).data());
        });
}

// Binds samplers to consecutive slots of one stage; a null array clears the slots, and a range
// outside the table changes nothing.
void DeviceContext::SetSamplers(int stage, uint32_t first, uint32_t count, SamplerState* const* samplers) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetSamplers, this, stage, first, count);
    if (stage < 0 || stage >= kStageCount || first >= uint32_t(kSamplerSlots) || count > kSamplerSlots - first) {
        m_device->internals().invalid("SetSamplers: slots out of range");
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        m_state->samplers[stage][first + i] = samplers ? samplers[i] : nullptr;
    m_state->changed(PipelineState::kSamplers);
    if (m_deferred)
        record([stage, first, held = holdGpuObjects(samplers, count)](DeviceContext& target) {
            target.SetSamplers(stage, first, uint32_t(held.size()), rawGpuObjects(held).data());
        });
}

void DeviceContext::SetConstantBuffers(int stage, uint32_t first, uint32_t count, Buffer* const* buffers) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetConstantBuffers, this, stage, first, count);
    if (stage < 0 || stage >= kStageCount || first >= uint32_t(kConstantBufferSlots) ||
        count > kConstantBufferSlots - first) {
        m_device->internals().invalid("SetConstantBuffers: slots out of range");
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Buffer* buffer = buffers ? buffers[i] : nullptr;
        // A buffer without the flag is reported but still bound, unlike a slot range that does not
        // fit, which is refused as a whole.
        if (buffer != nullptr && (buffer->bindFlags() & kBindConstantBuffer) == 0)
            m_device->internals().invalid("SetConstantBuffers: buffer without the constant-buffer bind flag");
        m_state->constantBuffers[stage][first + i] = buffer;
    }
    m_state->changed(PipelineState::kConstants);
    if (m_deferred)
        record([stage, first, held = holdGpuObjects(buffers, count)](DeviceContext& target) {
            target.SetConstantBuffers(stage, first, uint32_t(held.size()), rawGpuObjects(held).data());
        });
}

// Binds the compute stage's views, which are kept apart from the output views set along with the
// render targets. The last parameter is ignored, and the replayed call passes null for it.
void DeviceContext::CSSetUnorderedAccessViews(uint32_t first, uint32_t count, View* const* views, const uint32_t*) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetUnorderedAccessViews, this, 5, first, count);
    if (first >= uint32_t(kUavSlots) || count > kUavSlots - first) {
        m_device->internals().invalid("CSSetUnorderedAccessViews: slots out of range");
        return;
    }
    for (uint32_t i = 0; i < count; ++i)
        m_state->computeUavs[first + i] = views ? views[i] : nullptr;
    m_state->changed(PipelineState::kComputeUavs);
    if (m_deferred)
        record([first, held = holdGpuObjects(views, count)](DeviceContext& target) {
            target.CSSetUnorderedAccessViews(first, uint32_t(held.size()), rawGpuObjects(held).data(), nullptr);
        });
}

// Stores the topology even when it is undefined; the draw that follows is then refused by
// validateDraw.
void DeviceContext::IASetPrimitiveTopology(uint32_t topology) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetPrimitiveTopology, this, -1, topology, 0);
    if (!gpuTopologyDefined(topology))
        m_device->internals().invalid("IASetPrimitiveTopology: undefined topology " + std::to_string(topology));
    m_state->topology = topology;
    m_state->changed(PipelineState::kInput);
    if (m_deferred)
        record([topology](DeviceContext& target) { target.IASetPrimitiveTopology(topology); });
}

// The layout is not compared with the vertex program here, as either may be bound first.
// validateDraw compares their signatures when both are known.
void DeviceContext::IASetInputLayout(InputLayout* layout) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetInputLayout, this, -1, layout ? int64_t(layout->id()) : 0, 0);
    m_state->inputLayout = layout;
    m_state->changed(PipelineState::kInput);
    if (m_deferred)
        record([held = Ref<InputLayout>(layout)](DeviceContext& target) { target.IASetInputLayout(held.get()); });
}

void DeviceContext::IASetVertexBuffers(uint32_t first, uint32_t count, Buffer* const* buffers,
                                       const uint32_t* strides, const uint32_t* offsets) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetVertexBuffers, this, -1, first, count);
    if (first >= uint32_t(kVertexBufferSlots) || count > kVertexBufferSlots - first) {
        m_device->internals().invalid("IASetVertexBuffers: slots out of range");
        return;
    }
    // The copies hold what was stored, with 0 in place of a missing stride or offset array, so a
    // replay sets the same values without the caller's arrays.
    std::vector<uint32_t> strideCopy(count), offsetCopy(count);
    for (uint32_t i = 0; i < count; ++i) {
        m_state->vertexBuffers[first + i] = buffers ? buffers[i] : nullptr;
        strideCopy[i] = m_state->strides[first + i] = strides ? strides[i] : 0;
        offsetCopy[i] = m_state->offsets[first + i] = offsets ? offsets[i] : 0;
    }
    m_state->changed(PipelineState::kBuffers);
    if (m_deferred)
        record([first, held = holdGpuObjects(buffers, count), strideCopy, offsetCopy](DeviceContext& target) {
            target.IASetVertexBuffers(first, uint32_t(held.size()), rawGpuObjects(held).data(), strideCopy.data(),
                                      offsetCopy.data());
        });
}

// The format matters only together with a buffer: unbinding with null accepts any value. An
// undefined format is reported but stored. Whether a buffer is bound at all is checked by the
// indexed draws.
void DeviceContext::IASetIndexBuffer(Buffer* buffer, uint32_t format, uint32_t offset) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetIndexBuffer, this, -1, format, offset);
    if (buffer != nullptr && format != kFormatR16Uint && format != kFormatR32Uint)
        m_device->internals().invalid("IASetIndexBuffer: undefined index format " + std::to_string(format));
    m_state->indexBuffer = buffer;
    m_state->indexFormat = format;
    m_state->indexOffset = offset;
    m_state->changed(PipelineState::kBuffers);
    if (m_deferred)
        record([held = Ref<Buffer>(buffer), format, offset](DeviceContext& target) {
            target.IASetIndexBuffer(held.get(), format, offset);
        });
}

// Null is allowed and means no rasterizer state object; recordDraw and traceDraw both handle an
// empty slot.
void DeviceContext::RSSetState(RasterizerState* state) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetRasterizerState, this, -1, state ? int64_t(state->id()) : 0, 0);
    m_state->rasterizer = state;
    m_state->changed(PipelineState::kRasterizer);
    if (m_deferred)
        record([held = Ref<RasterizerState>(state)](DeviceContext& target) { target.RSSetState(held.get()); });
}

void DeviceContext::RSSetViewports(uint32_t count, const Viewport* viewports) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetViewports, this, -1, count, 0);
    if (count > uint32_t(kViewportSlots)) {
        m_device->internals().invalid("RSSetViewports: more than 16 viewports");
        return;
    }
    // A null array is taken as no viewports, whatever count says, so the number stored is the size
    // of the copy and not the argument.
    std::vector<Viewport> copy(viewports, viewports + (viewports ? count : 0));
    m_state->viewportCount = uint32_t(copy.size());
    // Entries past the new count keep their old values, so readers must go by viewportCount.
    std::copy(copy.begin(), copy.end(), m_state->viewports);
    m_state->changed(PipelineState::kRasterizer);
    if (m_deferred)
        record([copy](DeviceContext& target) { target.RSSetViewports(uint32_t(copy.size()), copy.data()); });
}

void DeviceContext::RSSetScissorRects(uint32_t count, const Rect* rects) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetScissorRects, this, -1, count, 0);
    // Scissor rectangles share the viewports' limit, one rectangle for each viewport slot.
    if (count > uint32_t(kViewportSlots)) {
        m_device->internals().invalid("RSSetScissorRects: more than 16 rectangles");
        return;
    }
    std::vector<Rect> copy(rects, rects + (rects ? count : 0));
    // As with the viewports, a null array sets the count to 0 and leaves the old rectangles in the
    // array unused.
    m_state->scissorCount = uint32_t(copy.size());
    std::copy(copy.begin(), copy.end(), m_state->scissors);
    m_state->changed(PipelineState::kRasterizer);
    if (m_deferred)
        record([copy](DeviceContext& target) { target.RSSetScissorRects(uint32_t(copy.size()), copy.data()); });
}

void DeviceContext::OMSetBlendState(BlendState* state, const float* blendFactor, uint32_t sampleMask) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetBlendState, this, -1, state ? int64_t(state->id()) : 0, sampleMask);
    m_state->blend = state;
    m_state->sampleMask = sampleMask;
    static constexpr float kOnes[4] = {1, 1, 1, 1};
    // A null factor means 1 in all four channels. The state receives plain values, so the caller's
    // array is not needed afterwards.
    std::copy(blendFactor ? blendFactor : kOnes, (blendFactor ? blendFactor : kOnes) + 4,
              m_state->blendFactor);
    m_state->changed(PipelineState::kOutputMerger);
    // The factor is captured from the state, where the null case is already resolved, and not
    // through the caller's pointer.
    if (m_deferred)
        record([held = Ref<BlendState>(state),
                factor = std::array<float, 4>{m_state->blendFactor[0], m_state->blendFactor[1],
                                              m_state->blendFactor[2], m_state->blendFactor[3]},
                sampleMask](DeviceContext& target) {
            target.OMSetBlendState(held.get(), factor.data(), sampleMask);
        });
}

// The stencil reference is stored beside the state object, so one object can be used with
// different reference values.
void DeviceContext::OMSetDepthStencilState(DepthStencilState* state, uint32_t stencilRef) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetDepthStencilState, this, -1, state ? int64_t(state->id()) : 0, stencilRef);
    m_state->depthStencil = state;
    m_state->stencilRef = stencilRef;
    m_state->changed(PipelineState::kOutputMerger);
    if (m_deferred)
        record([held = Ref<DepthStencilState>(state), stencilRef](DeviceContext& target) {
            target.OMSetDepthStencilState(held.get(), stencilRef);
        });
}

// Passes an empty range of output views, which also unbinds the ones set before.
void DeviceContext::OMSetRenderTargets(uint32_t count, View* const* targets, View* depth) {
    OMSetRenderTargetsAndUnorderedAccessViews(count, targets, depth, count, 0, nullptr, nullptr);
}

// Replaces the complete set of outputs. Target slots from count on and view slots outside the
// given range become empty, so nothing from an earlier call stays bound.
void DeviceContext::OMSetRenderTargetsAndUnorderedAccessViews(uint32_t count, View* const* targets, View* depth,
                                                              uint32_t uavStart, uint32_t uavCount,
                                                              View* const* uavs, const uint32_t*) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetRenderTargets, this, -1, count, uavCount);
    if (count > uint32_t(kRenderTargetSlots) || uavStart > uint32_t(kUavSlots) || uavCount > kUavSlots - uavStart) {
        m_device->internals().invalid("OMSetRenderTargets: slots out of range");
        return;
    }
    for (int i = 0; i < kRenderTargetSlots; ++i)
        m_state->renderTargets[i] = uint32_t(i) < count && targets ? targets[i] : nullptr;
    m_state->depthTarget = depth;
    // uavs is indexed from 0 while the slots start at uavStart: with uavStart 2 and uavCount 3,
    // slots 2, 3 and 4 take uavs[0], uavs[1] and uavs[2].
    for (int i = 0; i < kUavSlots; ++i)
        m_state->outputUavs[i] =
            uint32_t(i) >= uavStart && uint32_t(i) < uavStart + uavCount && uavs ? uavs[i - uavStart] : nullptr;
    m_state->changed(PipelineState::kTargets);
    // A resource written as a target must not be read by a bound shader at the same time.
    for (int stage = 0; stage < kStageCount; ++stage)
        for (uint32_t slot = 0; slot < m_state->resourceSlotsUsed[stage]; ++slot)
            if (m_state->resources[stage][slot])
                checkTargetHazard(m_state->resources[stage][slot].get(), stage, slot);
    if (m_deferred)
        record([held = holdGpuObjects(targets, count), depthHeld = Ref<View>(depth), uavStart,
                uavHeld = holdGpuObjects(uavs, uavCount)](DeviceContext& target) {
            target.OMSetRenderTargetsAndUnorderedAccessViews(uint32_t(held.size()), rawGpuObjects(held).data(),
                                                             depthHeld.get(), uavStart, uint32_t(uavHeld.size()),
                                                             rawGpuObjects(uavHeld).data(), nullptr);
        });
}

void DeviceContext::SOSetTargets(uint32_t count, Buffer* const* buffers, const uint32_t* offsets) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::SetStreamOutTargets, this, -1, count, 0);
    if (count > uint32_t(kStreamOutSlots)) {
        m_device->internals().invalid("SOSetTargets: more than 4 targets");
        return;
    }
    // All buffers are checked before any slot changes, so a refused call leaves the previous
    // targets bound.
    for (uint32_t i = 0; buffers != nullptr && i < count; ++i)
        if (buffers[i] != nullptr && (buffers[i]->bindFlags() & kBindStreamOutput) == 0) {
            m_device->internals().invalid("SOSetTargets: buffer " + std::to_string(i) +
                                          " was not made for stream output");
            return;
        }
    std::vector<uint32_t> offsetCopy(count);
    // Slots from count on are cleared together with their offsets. The copy of the offsets has
    // count entries, so just those are filled in.
    for (int i = 0; i < kStreamOutSlots; ++i) {
        m_state->streamOut[i] = uint32_t(i) < count && buffers ? buffers[i] : nullptr;
        m_state->streamOutOffsets[i] = uint32_t(i) < count && offsets ? offsets[i] : 0;
        if (uint32_t(i) < count)
            offsetCopy[size_t(i)] = m_state->streamOutOffsets[i];
    }
    m_state->changed(PipelineState::kStreamOut);
    // The executor is told about the new targets at once, not at the next draw. For a recorded
    // call that happens during replay, when the immediate context runs this method itself.
    if (m_deferred)
        record([held = holdGpuObjects(buffers, count), offsetCopy](DeviceContext& target) {
            target.SOSetTargets(uint32_t(held.size()), rawGpuObjects(held).data(), offsetCopy.data());
        });
    else
        m_device->internals().executor->streamOutTargets(*m_state);
}

// Gives the CPU access to one subresource. The checks run from the arguments through usage and CPU
// access to the deferred rules and the mapped flag; only after them is the flag set. The immediate
// context hands out the resource's bytes, a deferred one a private copy that Unmap records.
Result DeviceContext::Map(Resource* resource, uint32_t subresource, uint32_t type, uint32_t, MappedSubresource* mapped) {
    ContextCallScope scope(*this);
    Device::Internals& internals = m_device->internals();
    if (!m_replaying)
        internals.log(Call::Map, this, -1, type, subresource);
    // Cleared before the first check, so a caller that ignores an error finds a null pointer and
    // not leftover data.
    if (mapped != nullptr)
        *mapped = {};
    if (resource == nullptr || mapped == nullptr || subresource >= resource->subresourceCount()) {
        internals.invalid("Map: no resource or subresource out of range");
        return kErrorInvalidArg;
    }
    // Relies on the map types being consecutive numbers from kMapRead to kMapWriteNoOverwrite.
    if (type < kMapRead || type > kMapWriteNoOverwrite) {
        internals.invalid("Map: undefined map type " + std::to_string(type));
        return kErrorInvalidArg;
    }
    const bool writeOnly = type == kMapWriteDiscard || type == kMapWriteNoOverwrite;
    if (writeOnly && (resource->usage() != kUsageDynamic || (resource->cpuAccess() & kCpuAccessWrite) == 0)) {
        internals.invalid("Map: discard and no-overwrite need a dynamic resource with CPU write access");
        return kErrorInvalidArg;
    }
    if (!writeOnly) {
        // A read-write map is neither kMapWrite nor kMapRead, so both flags are true and it needs
        // both kinds of CPU access.
        const bool reads = type != kMapWrite;
        const bool writes = type != kMapRead;
        if (resource->usage() != kUsageStaging || (reads && (resource->cpuAccess() & kCpuAccessRead) == 0) ||
            (writes && (resource->cpuAccess() & kCpuAccessWrite) == 0)) {
            internals.invalid("Map: read and write maps need a staging resource with that CPU access");
            return kErrorInvalidArg;
        }
    }
    // Discard passes, no-overwrite passes after a discard in the same list, and the rest is
    // refused. The missing discard has an error code of its own, so a caller can tell it from a
    // wrong argument.
    if (m_deferred) {
        if (type == kMapWriteNoOverwrite &&
            std::find(m_discardedInList.begin(), m_discardedInList.end(), resource->id()) == m_discardedInList.end()) {
            internals.invalid("Map: a deferred context maps with no-overwrite only after a discard in the same list");
            return kErrorDeferredMapWithoutDiscard;
        }
        if (!writeOnly) {
            internals.invalid("Map: a deferred context maps only with discard or no-overwrite");
            return kErrorInvalidArg;
        }
    }
    // The flag belongs to the resource and not to the context, so a subresource mapped through one
    // context cannot be mapped through another until it is unmapped.
    if (resource->m_mapped[subresource] != 0) {
        internals.invalid("Map: subresource is already mapped");
        return kErrorInvalidArg;
    }
    // Asked after the checks and before the flag is set, so an induced failure leaves the
    // subresource unmapped and the call can be repeated.
    if (internals.fail(Call::Map))
        return kErrorFail;
    resource->m_mapped[subresource] = 1;
    if (m_deferred) {
        // The list's own copy of the contents: a discard starts it afresh, no-overwrite adds to it;
        // the resource itself changes only when the list executes.
        if (type == kMapWriteDiscard && std::find(m_discardedInList.begin(), m_discardedInList.end(),
                                                  resource->id()) == m_discardedInList.end())
            m_discardedInList.push_back(resource->id());
        // Creates an empty copy on first use. The pointer returned refers to this storage, so it
        // is good until a later discard refills it or FinishCommandList drops the copies.
        DeviceBytes& shadow = m_listShadows[{resource->id(), subresource}];
        // The empty test covers a no-overwrite map of a subresource that the list has not written
        // yet, when the discard went to another subresource. Both cases start from zeros;
        // otherwise the bytes written earlier in the list stay.
        if (type == kMapWriteDiscard || shadow.empty())
            shadow.assign(resource->byteSize(subresource), uint8_t(0));
        mapped->pData = shadow.data();
        mapped->RowPitch = resource->rowPitch(subresource);
        mapped->DepthPitch = resource->depthPitch(subresource);
        return kOk;
    }
    // With an executor side, a read map brings back what the device wrote and a discard leaves
    // the device's copy alone (the CPU writes anew what the next use uploads).
    uint8_t* data = nullptr;
    // The types not named here, write, read-write and no-overwrite, take the general path through
    // bytes(), as does any resource without an executor side. The cast is needed because the
    // result has one writable pointer for all map types.
    if (resource->executorSide() != nullptr && type == kMapRead)
        data = const_cast<uint8_t*>(resource->readBytes(subresource).data());
    else if (resource->executorSide() != nullptr && type == kMapWriteDiscard)
        data = resource->overwrite(subresource).data();
    else
        data = resource->bytes(subresource).data();
    mapped->pData = data;
    mapped->RowPitch = resource->rowPitch(subresource);
    mapped->DepthPitch = resource->depthPitch(subresource);
    return kOk;
}

// Ends a map. On the immediate context the CPU wrote straight into the resource's bytes, so
// clearing the flag is all that happens here; a deferred context also has to record what was
// written.
void DeviceContext::Unmap(Resource* resource, uint32_t subresource) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::Unmap, this, -1, subresource, 0);
    if (resource == nullptr || subresource >= resource->subresourceCount() || resource->m_mapped[subresource] == 0) {
        m_device->internals().invalid("Unmap: subresource is not mapped");
        return;
    }
    resource->m_mapped[subresource] = 0;
    // The snapshot is a copy of the whole subresource as it is now. If a list discards and writes
    // A, draws, then adds B with no-overwrite and draws again, the first snapshot holds A and the
    // second A and B, so each draw sees its own contents on replay. Replay goes straight to the
    // executor and does not map the resource.
    if (m_deferred)
        record([held = Ref<Resource>(resource), subresource,
                snapshot = m_listShadows[{resource->id(), subresource}]](DeviceContext& target) {
            target.m_device->internals().executor->update(*held.get(), subresource, snapshot);
        });
}

void DeviceContext::CopyResource(Resource* destination, Resource* source) {
    ContextCallScope scope(*this);
    Device::Internals& internals = m_device->internals();
    if (!m_replaying)
        internals.log(Call::CopyResource, this, -1, 0, 0);
    // Kind, subresource count and, below, the byte size of each subresource must match. Formats
    // are not compared, so two formats of equal size can be copied into each other.
    if (destination == nullptr || source == nullptr || destination == source ||
        destination->kind() != source->kind() || destination->usage() == kUsageImmutable ||
        destination->subresourceCount() != source->subresourceCount()) {
        internals.invalid("CopyResource: resources differ in kind or layout, or are the same");
        return;
    }
    for (uint32_t i = 0; i < source->subresourceCount(); ++i)
        if (destination->byteSize(i) != source->byteSize(i)) {
            internals.invalid("CopyResource: resources differ in size");
            return;
        }
    // The recorded command runs this method again on the immediate context, where the checks are
    // repeated and the executor does the copy.
    if (m_deferred) {
        record([d = Ref<Resource>(destination), s = Ref<Resource>(source)](DeviceContext& target) {
            target.CopyResource(d.get(), s.get());
        });
        return;
    }
    internals.executor->copyResource(*destination, *source);
}

void DeviceContext::CopySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x,
                                          uint32_t y, uint32_t z, Resource* source, uint32_t sourceSubresource,
                                          const Box* box) {
    ContextCallScope scope(*this);
    Device::Internals& internals = m_device->internals();
    if (!m_replaying)
        internals.log(Call::CopySubresourceRegion, this, -1, destinationSubresource, sourceSubresource);
    auto bad = [&internals](const char* why) { internals.invalid(std::string("CopySubresourceRegion: ") + why); };
    // Checked before anything is recorded or cast: the static_casts further down depend on both
    // resources being of the same kind. A z offset makes sense only for a volume.
    if (destination == nullptr || source == nullptr || destination->kind() != source->kind() ||
        destinationSubresource >= destination->subresourceCount() || sourceSubresource >= source->subresourceCount() ||
        destination->usage() == kUsageImmutable || (z != 0 && destination->kind() != Kind::Texture3D)) {
        bad("resources or subresources invalid");
        return;
    }
    // Two different subresources of one resource may be copied, for example one mip to another;
    // CopyResource, in contrast, refuses equal resources outright.
    if (destination == source && destinationSubresource == sourceSubresource) {
        bad("source and destination are the same subresource");
        return;
    }
    if (m_deferred) {
        // The caller's box may be gone by the time of replay, so its value is kept; an empty
        // optional stands for the null box that means the whole subresource. The box itself is
        // checked on replay, so its errors are reported then.
        std::optional<Box> boxCopy;
        if (box)
            boxCopy = *box;
        record([d = Ref<Resource>(destination), destinationSubresource, x, y, z, s = Ref<Resource>(source),
                sourceSubresource, boxCopy](DeviceContext& target) {
            target.CopySubresourceRegion(d.get(), destinationSubresource, x, y, z, s.get(), sourceSubresource,
                                         boxCopy ? &*boxCopy : nullptr);
        });
        return;
    }
    if (source->isBuffer()) {
        // For a buffer only left and right count, in bytes. With x = 16 and a box from 0 to 64,
        // the destination needs at least 80 bytes. The sum is made in 64 bits and so does not
        // wrap.
        const uint64_t left = box ? box->left : 0;
        const uint64_t right = box ? box->right : source->byteSize(sourceSubresource);
        if (left >= right || right > source->byteSize(sourceSubresource) ||
            x + (right - left) > destination->byteSize(destinationSubresource)) {
            bad("box outside a buffer");
            return;
        }
        internals.executor->copyRegion(*destination, destinationSubresource, x, y, z, *source, sourceSubresource,
                                       box);
        return;
    }
    if (source->kind() == Kind::Texture3D) {
        // A volume has no array slices, so its subresource number is the mip number and needs no
        // conversion.
        if (volumeRegionFits(*static_cast<Texture3D*>(destination), destinationSubresource, x, y, z,
                             *static_cast<Texture3D*>(source), sourceSubresource, box, bad))
            internals.executor->copyRegion(*destination, destinationSubresource, x, y, z, *source,
                                           sourceSubresource, box);
        return;
    }
    auto* sourceTexture = static_cast<Texture2D*>(source);
    auto* destinationTexture = static_cast<Texture2D*>(destination);
    const uint32_t format = sourceTexture->GetDesc().Format;
    if (formatBytes(format) != formatBytes(destinationTexture->GetDesc().Format) ||
        isBlockCompressed(format) != isBlockCompressed(destinationTexture->GetDesc().Format)) {
        bad("formats of different texel sizes");
        return;
    }
    const uint32_t unit = isBlockCompressed(format) ? 4 : 1;
    // Subresources are numbered mip by mip within each array slice, so the remainder is the mip.
    // With 5 mips, subresource 7 is mip 2 of slice 1.
    const uint32_t sourceMip = sourceSubresource % sourceTexture->GetDesc().MipLevels;
    const uint32_t destinationMip = destinationSubresource % destinationTexture->GetDesc().MipLevels;
    const uint32_t sourceWidth = sourceTexture->mipWidth(sourceMip), sourceHeight = sourceTexture->mipHeight(sourceMip);
    const Box whole{0, 0, 0, sourceWidth, sourceHeight, 1};
    const Box region = box ? *box : whole;
    // Follows the same rules as volumeRegionFits, without depth: empty boxes are refused before
    // the widths are subtracted, and only the upper left corners must lie on block boundaries.
    if (region.left >= region.right || region.top >= region.bottom || region.right > sourceWidth ||
        region.bottom > sourceHeight || uint64_t(x) + (region.right - region.left) > destinationTexture->mipWidth(destinationMip) ||
        uint64_t(y) + (region.bottom - region.top) > destinationTexture->mipHeight(destinationMip) ||
        region.left % unit != 0 || region.top % unit != 0 || x % unit != 0 || y % unit != 0) {
        bad("box outside a texture or not on block boundaries");
        return;
    }
    internals.executor->copyRegion(*destination, destinationSubresource, x, y, z, *source, sourceSubresource, box);
}

// Replaces one whole subresource with CPU data. The data is copied before the call returns, so the
// caller may reuse its memory at once, on a deferred context too.
void DeviceContext::UpdateSubresource(Resource* destination, uint32_t subresource, const Box* box, const void* data,
                                      uint32_t rowPitch, uint32_t depthPitch) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::UpdateSubresource, this, -1, subresource, 0);
    if (destination == nullptr || data == nullptr || subresource >= destination->subresourceCount() ||
        destination->usage() != kUsageDefault || box != nullptr) {
        m_device->internals().invalid("UpdateSubresource: needs a default-usage resource and whole subresources");
        return;
    }
    if (destination->kind() == Kind::Texture2D &&
        static_cast<const Texture2D*>(destination)->GetDesc().SampleCount > 1) {
        m_device->internals().invalid("UpdateSubresource: a multisampled texture takes no CPU data");
        return;
    }
    // The copy has the resource's own layout, without the caller's padding, so the executor needs
    // no pitches along with it.
    DeviceBytes copy(destination->byteSize(subresource));
    const uint32_t pitch = destination->rowPitch(subresource);
    const uint32_t rows = destination->rowCount(subresource);
    // Slices and rows are placed separately in source and copy. With a pitch of 16 and 4 rows,
    // slice 1, row 2 goes to byte (4 + 2) * 16 = 96; a caller with rowPitch 32 and depthPitch 128
    // supplies it at 128 + 64 = 192. Each source row must hold at least pitch readable bytes. For
    // a single slice depthPitch has no effect, being multiplied by 0.
    for (uint32_t slice = 0; slice < destination->depthCount(subresource); ++slice)
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(copy.data() + (size_t(slice) * rows + row) * pitch,
                        static_cast<const uint8_t*>(data) + size_t(slice) * depthPitch + size_t(row) * rowPitch,
                        pitch);
    // On replay the kept bytes go directly to the executor, since they are already checked and
    // packed.
    if (m_deferred) {
        record([d = Ref<Resource>(destination), subresource, copy](DeviceContext& target) {
            target.m_device->internals().executor->update(*d.get(), subresource, copy);
        });
        return;
    }
    m_device->internals().executor->update(*destination, subresource, std::move(copy));
}

// Clears the view's texels to one colour, which must point at four floats. The colour is packed
// before the deferred branch, so a format that cannot be cleared is reported while recording.
void DeviceContext::ClearRenderTargetView(View* view, const float color[4]) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::ClearRenderTargetView, this, -1, view ? int64_t(view->id()) : 0, 0);
    if (view == nullptr || view->kind() != Kind::RenderTargetView || view->resource()->isBuffer()) {
        m_device->internals().invalid("ClearRenderTargetView: not a texture render-target view");
        return;
    }
    const std::vector<uint8_t> texel = packClearColor(view->desc().Format, color);
    if (texel.empty()) {
        m_device->internals().invalid("ClearRenderTargetView: format " + std::to_string(view->desc().Format) +
                                      " cannot be cleared here");
        return;
    }
    if (m_deferred) {
        const float copy[4] = {color[0], color[1], color[2], color[3]};
        // The colour is kept as four separate values and put back into an array on replay, because
        // the caller's pointer does not outlive this call.
        record([held = Ref<View>(view), c0 = copy[0], c1 = copy[1], c2 = copy[2], c3 = copy[3]](DeviceContext& target) {
            const float colour[4] = {c0, c1, c2, c3};
            target.ClearRenderTargetView(held.get(), colour);
        });
        return;
    }
    // The executor gets the colour both as floats and as the packed texel, so it can clear by
    // value or write bytes.
    m_device->internals().executor->clearColor(*view, color, texel);
}

// Passes flags, depth and stencil on as given; the checks here concern the view only. A recorded
// clear goes through this method again on replay.
void DeviceContext::ClearDepthStencilView(View* view, uint32_t flags, float depth, uint8_t stencil) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::ClearDepthStencilView, this, -1, flags, stencil);
    if (view == nullptr || view->kind() != Kind::DepthStencilView || view->resource()->isBuffer()) {
        m_device->internals().invalid("ClearDepthStencilView: not a depth-stencil view");
        return;
    }
    if (m_deferred) {
        record([held = Ref<View>(view), flags, depth, stencil](DeviceContext& target) {
            target.ClearDepthStencilView(held.get(), flags, depth, stencil);
        });
        return;
    }
    m_device->internals().executor->clearDepthStencil(*view, flags, depth, stencil);
}

// Checks the bound state before a draw and reports what does not fit together. It returns false if
// the draw must be dropped. After a state has passed, the result is reused until one of the groups
// it reads changes, so a row of draws with the same programs and targets pays for the check once.
bool DeviceContext::validateDraw(const char* call) {
    Device::Internals& internals = m_device->internals();
    const PipelineState& state = *m_state;
    // What the checks read: the programs, the input, the targets and stream output.
    const uint64_t versions[4] = {
        state.versions[PipelineState::kPrograms], state.versions[PipelineState::kInput],
        state.versions[PipelineState::kTargets], state.versions[PipelineState::kStreamOut]};
    // The identity is compared along with the versions because the state object is replaced by
    // ClearState, FinishCommandList and ExecuteCommandList; counters alone could match between two
    // different states.
    if (m_validatedIdentity == state.identity &&
        std::equal(std::begin(versions), std::end(versions), std::begin(m_validatedVersions)))
        return true;
    bool ok = true;
    // Notes the failure without leaving, so one draw can report several problems.
    auto bad = [&](const std::string& why) {
        internals.invalid(std::string(call) + ": " + why);
        ok = false;
    };
    Shader* vertex = state.shaders[0].get();
    // The checks below read the vertex program, so this one has to return at once.
    if (vertex == nullptr) {
        bad("no vertex program bound");
        return false;
    }
    // A draw needs somewhere to put its result: a colour or depth target, an output view, or a
    // stream-output buffer in slot 0.
    bool hasTarget = state.depthTarget || state.streamOut[0];
    for (int i = 0; i < kRenderTargetSlots; ++i)
        hasTarget = hasTarget || state.renderTargets[i] || state.outputUavs[i];
    if (!hasTarget)
        bad("no render target, depth target or output view bound");
    // A primitive's slice is one slice of every target: the targets must cover as many.
    uint32_t slices = 0;
    // Compares the colour targets with one another and skips empty slots; the depth target is not
    // part of it. One target with 6 slices and another with 1 is reported.
    for (int i = 0; i < kRenderTargetSlots; ++i)
        if (const View* target = state.renderTargets[i].get()) {
            const uint32_t covered = gpuTargetSlices(target);
            if (slices != 0 && covered != slices) {
                bad("render targets of different slice counts");
                break;
            }
            slices = covered;
        }
    // Inputs with a system value, such as a vertex number, are generated by the device. Only the
    // others are fetched from buffers and need a layout.
    bool readsInputs = false;
    for (const ProgramInput& input : vertex->image().inputs)
        readsInputs = readsInputs || input.systemValue == 0;
    if (readsInputs && !state.inputLayout)
        bad("no input layout for a vertex program that reads inputs");
    else if (state.inputLayout && state.inputLayout->signature() != vertex->signature())
        bad("input layout made for another input signature");
    if (!gpuTopologyDefined(state.topology))
        bad("undefined primitive topology");
    // The patch topologies encode their size as the distance from the base: base + 3 means patches
    // of 3 control points and needs a hull program that takes 3.
    if (state.topology > kTopologyPatchListBase) {
        Shader* hull = state.shaders[1].get();
        if (hull == nullptr)
            bad("patch topology without a hull program");
        else if (hull->image().inputControlPoints != state.topology - kTopologyPatchListBase)
            bad("patch control points differ from the hull program's input control points");
    }
    // A failed check stores 0, so a broken state is checked and reported again at its next draw
    // instead of being taken as valid.
    m_validatedIdentity = ok ? state.identity : 0;
    std::copy(std::begin(versions), std::end(versions), std::begin(m_validatedVersions));
    return ok;
}

// The common end of draws and dispatches on the immediate context: it checks slot 0, counts the
// call under its event, traces and records it if asked, then hands it to the executor. For draws,
// counts holds vertices or indices, instances, first vertex or index and first instance; for a
// dispatch, the three group counts; for an indirect draw, the argument offset.
void DeviceContext::executeDraw(Call call, const uint32_t* counts, int32_t baseVertex, Buffer* arguments) {
    Device::Internals& internals = m_device->internals();
    const PipelineState& state = *m_state;
    // A draw from a dynamic vertex buffer at slot 0 reads inside it. Without an input layout
    // nothing reads the buffer still bound: a draw past its end is no fault then.
    if (Buffer* slot0 = state.vertexBuffers[0].get();
        (call == Call::Draw || call == Call::DrawInstanced) && slot0 != nullptr && slot0->usage() == kUsageDynamic &&
        state.inputLayout &&
        uint64_t(state.offsets[0]) + (uint64_t(counts[2]) + counts[0]) * state.strides[0] > slot0->byteSize(0))
        internals.invalid("draw reads past the end of vertex buffer 0");
    // The lookup by path needs the lock, but it happens just once after each change of event. The
    // address is then used without the lock, so drawsByEvent must be a container that keeps its
    // elements in place as it grows; the counter itself is atomic.
    if (m_eventDraws == nullptr) {
        std::lock_guard guard(internals.lock);
        m_eventDraws = &internals.drawsByEvent[m_eventPath];
    }
    m_eventDraws->fetch_add(1, std::memory_order_relaxed);
    traceDraw(internals, state, call, counts, m_eventPath);
    // Recording copies the state into a DrawRecord before the executor runs, so the record shows
    // the bindings and vertex bytes as they were when the draw was issued.
    if (internals.records)
        recordDraw(call, counts);
    if (call == Call::Dispatch)
        internals.executor->dispatch(state, counts);
    else
        internals.executor->draw(state, call, counts, baseVertex, arguments);
}

// Writes down the bindings of a draw or dispatch by object id, with 0 for an empty slot. Ids and
// copied descriptions hold no references, so a record does not keep objects alive.
void DeviceContext::recordDraw(Call call, const uint32_t* counts) {
    const PipelineState& state = *m_state;
    DrawRecord draw{};
    draw.call = call;
    draw.topology = state.topology;
    std::copy(counts, counts + 4, draw.counts);
    for (int stage = 0; stage < kStageCount; ++stage) {
        draw.programs[stage] = state.shaders[stage] ? state.shaders[stage]->id() : 0;
        for (int slot = 0; slot < kConstantBufferSlots; ++slot)
            draw.constantBuffers[stage][slot] =
                state.constantBuffers[stage][slot] ? state.constantBuffers[stage][slot]->id() : 0;
    }
    // The two lists differ in what they name: the pixel stage gives the ids of the views, the
    // compute stage the ids of the resources behind them. Both cover just the first kSamplerSlots
    // resource slots.
    for (int slot = 0; slot < kSamplerSlots; ++slot) {
        draw.pixelResources[slot] = state.resources[4][slot] ? state.resources[4][slot]->id() : 0;
        draw.computeSourceResources[slot] = state.resources[5][slot] ? state.resources[5][slot]->resource()->id() : 0;
    }
    for (int i = 0; i < kRenderTargetSlots; ++i) {
        const View* target = state.renderTargets[i].get();
        draw.renderTargets[i] = target ? target->id() : 0;
        draw.targetResources[i] = target ? target->resource()->id() : 0;
        // The last bound target decides. For a draw this is no loss, as validateDraw requires
        // equal slice counts.
        if (target != nullptr)
            draw.targetSlices = gpuTargetSlices(target);
    }
    draw.depthTarget = state.depthTarget ? state.depthTarget->id() : 0;
    for (int i = 0; i < kStreamOutSlots; ++i) {
        draw.streamOutTargets[i] = state.streamOut[i] ? state.streamOut[i]->id() : 0;
        draw.streamOutOffsets[i] = state.streamOutOffsets[i];
    }
    draw.inputLayout = state.inputLayout ? state.inputLayout->id() : 0;
    // The assignment inside the condition is intended: it stores whether a state is bound and
    // copies its description only then. The blend and depth-stencil states below follow the same
    // pattern.
    if ((draw.hasRasterizer = bool(state.rasterizer)))
        draw.rasterizer = state.rasterizer->GetDesc();
    if ((draw.hasBlend = bool(state.blend)))
        draw.blend = state.blend->GetDesc();
    std::copy(std::begin(state.blendFactor), std::end(state.blendFactor), draw.blendFactor);
    if ((draw.hasDepthStencil = bool(state.depthStencil)))
        draw.depthStencil = state.depthStencil->GetDesc();
    draw.stencilRef = state.stencilRef;
    // The vertices a draw read from a dynamic buffer at slot 0 (none past its end).
    Buffer* slot0 = state.vertexBuffers[0].get();
    if ((call == Call::Draw || call == Call::DrawInstanced) && slot0 != nullptr && slot0->usage() == kUsageDynamic) {
        // With offset 32, stride 16, first vertex 2 and 3 vertices, the bytes 64 to 112 are kept.
        // The products are made in 64 bits, so large counts cannot wrap into the buffer.
        const uint64_t begin = uint64_t(state.offsets[0]) + uint64_t(counts[2]) * state.strides[0];
        const uint64_t end = begin + uint64_t(counts[0]) * state.strides[0];
        if (end <= slot0->byteSize(0)) {
            const DeviceBytes& bytes = slot0->readBytes(0);
            draw.slot0Vertices.assign(bytes.begin() + std::ptrdiff_t(begin), bytes.begin() + std::ptrdiff_t(end));
        }
    }
    // The lock is taken only for the append; the record is built beforehand from state that
    // belongs to this context.
    std::lock_guard guard(m_device->internals().lock);
    m_device->internals().draws.push_back(std::move(draw));
}

// Defines one draw method. The call is logged first, so a refused draw shows up in the log too.
// The state and the extra check are tested while recording and skipped on replay: the list starts
// from a default state, as the recording context did, so the bindings are the ones already
// checked. A deferred context then records the call, and the immediate one runs executeDraw.
#define PLATFORM_GPU_DRAW(callKind, name, params, args, countsInit, extraCheck, extras)                       \
    void DeviceContext::name params {                                                                        \
        ContextCallScope scope(*this);                                                                       \
        const uint32_t counts[4] = countsInit;                                                               \
        if (!m_replaying)                                                                                    \
            m_device->internals().log(Call::callKind, this, -1, counts[0], counts[1]);                       \
        if (!m_replaying && (!validateDraw(#name) || !(extraCheck)))                                         \
            return;                                                                                          \
        if (m_deferred) {                                                                                    \
            record([=](DeviceContext& target) { target.name args; });                                        \
            return;                                                                                          \
        }                                                                                                    \
        executeDraw(Call::callKind, counts, extras);                                                         \
    }

// Braces do not protect commas from the preprocessor, while the parentheses of a macro call do.
// The counts are therefore wrapped in this macro, which turns into a braced initializer after the
// arguments have been split.
#define PLATFORM_GPU_LIST(...) {__VA_ARGS__}
// Carries the two last arguments of executeDraw, base vertex and argument buffer, through one
// macro parameter in the same way.
#define PLATFORM_GPU_ARGS(...) __VA_ARGS__
// The extra checks below use the comma operator: if the condition fails, the error is reported and
// the expression yields false. They run only when validateDraw has passed. The indirect draw reads
// 16 bytes at its offset, so offset 48 fits a buffer of 64 bytes and offset 52 does not, since 68
// > 64. Draws without an instance count pass 1 for it.
PLATFORM_GPU_DRAW(Draw, Draw, (uint32_t vertexCount, uint32_t startVertex), (vertexCount, startVertex),
                  PLATFORM_GPU_LIST(vertexCount, 1, startVertex, 0), true, PLATFORM_GPU_ARGS(0, nullptr))
PLATFORM_GPU_DRAW(DrawIndexed, DrawIndexed, (uint32_t indexCount, uint32_t startIndex, int32_t baseVertex),
                  (indexCount, startIndex, baseVertex), PLATFORM_GPU_LIST(indexCount, 1, startIndex, 0),
                  m_state->indexBuffer || (m_device->internals().invalid("DrawIndexed: no index buffer"), false),
                  PLATFORM_GPU_ARGS(baseVertex, nullptr))
PLATFORM_GPU_DRAW(DrawIndexedInstanced, DrawIndexedInstanced,
                  (uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex, int32_t baseVertex,
                   uint32_t startInstance),
                  (indexCount, instanceCount, startIndex, baseVertex, startInstance),
                  PLATFORM_GPU_LIST(indexCount, instanceCount, startIndex, startInstance),
                  m_state->indexBuffer ||
                      (m_device->internals().invalid("DrawIndexedInstanced: no index buffer"), false),
                  PLATFORM_GPU_ARGS(baseVertex, nullptr))
PLATFORM_GPU_DRAW(DrawInstanced, DrawInstanced,
                  (uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex, uint32_t startInstance),
                  (vertexCount, instanceCount, startVertex, startInstance),
                  PLATFORM_GPU_LIST(vertexCount, instanceCount, startVertex, startInstance), true,
                  PLATFORM_GPU_ARGS(0, nullptr))
PLATFORM_GPU_DRAW(DrawInstancedIndirect, DrawInstancedIndirect, (Buffer * arguments, uint32_t offset),
                  (arguments, offset), PLATFORM_GPU_LIST(offset, 0, 0, 0),
                  (arguments != nullptr && uint64_t(offset) + 16 <= arguments->byteSize(0)) ||
                      (m_device->internals().invalid("DrawInstancedIndirect: no argument buffer or offset past it"),
                       false),
                  PLATFORM_GPU_ARGS(0, arguments))
// The vertex count is what stream output last wrote into the buffer at vertex slot 0, which only
// the device knows: the record's counts are 0.
PLATFORM_GPU_DRAW(DrawAuto, DrawAuto, (), (), PLATFORM_GPU_LIST(0, 0, 0, 0),
                  (m_state->vertexBuffers[0] && (m_state->vertexBuffers[0]->bindFlags() & kBindStreamOutput)) ||
                      (m_device->internals().invalid("DrawAuto: vertex buffer 0 is no stream-output buffer"), false),
                  PLATFORM_GPU_ARGS(0, nullptr))
#undef PLATFORM_GPU_DRAW
#undef PLATFORM_GPU_LIST
#undef PLATFORM_GPU_ARGS

void DeviceContext::Dispatch(uint32_t x, uint32_t y, uint32_t z) {
    // A dispatch does not go through validateDraw, whose checks concern the graphics stages; a
    // compute program is all it requires. That test also runs on replay, where the list has bound
    // the program by then.
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::Dispatch, this, 5, x, y);
    if (!m_state->shaders[5]) {
        m_device->internals().invalid("Dispatch: no compute program bound");
        return;
    }
    if (m_deferred) {
        record([=](DeviceContext& target) { target.Dispatch(x, y, z); });
        return;
    }
    // The fourth count has no meaning for a dispatch and is 0, because recordDraw copies four
    // values.
    const uint32_t counts[4] = {x, y, z, 0};
    executeDraw(Call::Dispatch, counts);
}

// Starts a query that covers a span of work. Timestamp and event queries mark a single point and
// have only an end, so beginning one is refused.
void DeviceContext::Begin(Query* query) {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::Begin, this, -1, query ? query->GetDesc().Query : -1, 0);
    if (query == nullptr || query->GetDesc().Query == kQueryTimestamp || query->GetDesc().Query == kQueryEvent) {
        m_device->internals().invalid("Begin: query type has no begin");
        return;
    }
    if (m_deferred) {
        record([held = Ref<Query>(query)](DeviceContext& target) { target.Begin(held.get()); });
        return;
    }
    // A query begun anew has not ended until its next end.
    query->progress().sequence = 0;
    m_device->internals().executor->beginQuery(*query);
}

// Ends a query of any type, including those that have no begin. Whether a begin came before is not
// checked here.
void DeviceContext::End(Query* query) {
    ContextCallScope scope(*this);
    Device::Internals& internals = m_device->internals();
    if (!m_replaying)
        internals.log(Call::End, this, -1, query ? query->GetDesc().Query : -1, 0);
    if (query == nullptr) {
        internals.invalid("End: no query");
        return;
    }
    if (m_deferred) {
        record([held = Ref<Query>(query)](DeviceContext& target) { target.End(held.get()); });
        return;
    }
    internals.executor->endQuery(*query);
}

// Results can be asked for on the immediate context only, since recorded queries have not run yet.
// The executor decides the return value and fills data.
Result DeviceContext::GetData(Query* query, void* data, uint32_t size, uint32_t flags) {
    ContextCallScope scope(*this);
    Device::Internals& internals = m_device->internals();
    if (!m_replaying)
        internals.log(Call::GetData, this, -1, query ? query->GetDesc().Query : -1, size);
    if (m_deferred || query == nullptr) {
        internals.invalid("GetData: needs the immediate context and a query");
        return kErrorInvalidArg;
    }
    // Without the do-not-flush flag (0x1) the call submits the recorded work first.
    return internals.executor->queryData(*query, data, size, (flags & 0x1) == 0);
}

// Closes the list being recorded and starts the next one. The caller receives the list with the
// reference it was created with and has to release it.
Result DeviceContext::FinishCommandList(int32_t, CommandList** list) {
    ContextCallScope scope(*this);
    m_device->internals().log(Call::FinishCommandList, this, -1, m_pending ? int64_t(m_pending->m_commands.size()) : 0, 0);
    *list = nullptr;
    if (!m_deferred) {
        m_device->internals().invalid("FinishCommandList: called on the immediate context");
        return kErrorInvalidArg;
    }
    // Nothing has been moved yet at this point, so after a failure the recorded commands are still
    // pending and the call can be repeated.
    if (m_device->internals().fail(Call::FinishCommandList))
        return kErrorOutOfMemory;
    *list = m_pending.release();
    m_pending.reset(new CommandList());
    // The next list starts as the replay of a list does, from the default state. Bindings do not
    // carry over and have to be set again.
    m_state = std::make_unique<PipelineState>();
    // Forgetting the discards makes the next list discard a resource before it may map it with
    // no-overwrite. The copies can go because each Unmap recorded its own snapshot; pointers from
    // maps still open end here.
    m_discardedInList.clear();
    m_listShadows.clear();
    return kOk;
}

// Replays a list by calling its commands on this context, which pass through the ordinary methods.
// Those open nested scopes on the same thread, which the recursive lock and the busy mark allow.
// The commands stay in the list, so it can be executed again.
void DeviceContext::ExecuteCommandList(CommandList* list, int32_t restoreState) {
    ContextCallScope scope(*this);
    m_device->internals().log(Call::ExecuteCommandList, this, -1, list ? int64_t(list->m_commands.size()) : 0,
                              restoreState);
    if (m_deferred || list == nullptr) {
        m_device->internals().invalid("ExecuteCommandList: needs the immediate context and a list");
        return;
    }
    // The copy also holds references to the bound objects, so they survive the replay even if the
    // list's bindings replace the last others.
    std::unique_ptr<PipelineState> saved;
    if (restoreState)
        saved = std::make_unique<PipelineState>(*m_state);
    // A list runs from the default state and leaves the context in it (unless asked to restore).
    m_state = std::make_unique<PipelineState>();
    // While set, the methods do not log again and draws skip the checks made during recording. The
    // flag must be cleared before returning, or later direct calls would go unlogged and
    // unchecked.
    m_replaying = true;
    for (auto& command : list->m_commands)
        command(*this);
    m_replaying = false;
    // Only the pipeline state is put back. The event path belongs to the context, so an event that
    // the list opens and does not close stays open here.
    m_state = saved ? std::move(saved) : std::make_unique<PipelineState>();
}

// Unbinds everything by starting from a fresh state. On a deferred context the discards and copies
// of the current list are kept, as they describe the list and not the bindings.
void DeviceContext::ClearState() {
    ContextCallScope scope(*this);
    if (!m_replaying)
        m_device->internals().log(Call::ClearState, this, -1, 0, 0);
    m_state = std::make_unique<PipelineState>();
    // The recorded command replaces the state of the replaying context directly; the state saved
    // by ExecuteCommandList is a separate object and is not affected.
    if (m_deferred)
        record([](DeviceContext& target) { target.m_state = std::make_unique<PipelineState>(); });
}

// Submits the work gathered by the executor. A deferred context has submitted nothing, so there
// the call is just logged and not recorded into the list.
void DeviceContext::Flush() {
    m_device->internals().log(Call::Flush, this, -1, 0, 0);
    if (!m_deferred)
        m_device->internals().executor->flush();
}

} // namespace platform::gpu
