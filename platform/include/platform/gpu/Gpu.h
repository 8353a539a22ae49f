// The GPU device seam: objects shaped after the Direct3D 11 calls the graphics library makes, and
// only those members. The device and its contexts check every call and keep the pipeline state;
// what the calls do runs on the device's executor, chosen when the device is made (GpuExecutor.h):
// the recorder keeps resources as bytes (maps, copies, clears and read-backs happen on them),
// records draws with the state they ran with and rasterizes nothing, its queries completing on a
// GPU timeline that tests drive (GpuTest.h); the Vulkan executor runs the same work on a Vulkan
// device. Pinned values keep their Direct3D numbers. Stages are numbered in pipeline order:
// 0 vertex, 1 hull, 2 domain, 3 geometry, 4 pixel, 5 compute.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace platform::gpu {

using Result = int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kFalse = 1;
// Feature levels a device offers, highest first.
inline constexpr uint32_t kFeatureLevel11_0 = 0xB000;
inline constexpr uint32_t kOfferedFeatureLevels[] = {0xB000, 0xA100, 0xA000, 0x9300, 0x9200, 0x9100};

inline constexpr Result kErrorFail = int32_t(0x80004005u);
inline constexpr Result kErrorOutOfMemory = int32_t(0x8007000Eu);
inline constexpr Result kErrorInvalidArg = int32_t(0x80070057u);
inline constexpr Result kErrorWasStillDrawing = int32_t(0x887A000Au);
inline constexpr Result kErrorDeferredMapWithoutDiscard = int32_t(0x887C0004u);
inline bool succeeded(Result result) { return result >= 0; }

inline constexpr int kStageCount = 6;
inline constexpr int kResourceSlots = 128;
inline constexpr int kSamplerSlots = 16;
inline constexpr int kConstantBufferSlots = 14;
inline constexpr int kVertexBufferSlots = 32;
inline constexpr int kRenderTargetSlots = 8;
inline constexpr int kUavSlots = 8;
inline constexpr int kStreamOutSlots = 4;
inline constexpr int kViewportSlots = 16;

enum Usage : uint32_t { kUsageDefault = 0, kUsageImmutable = 1, kUsageDynamic = 2, kUsageStaging = 3 };
enum BindFlag : uint32_t {
    kBindVertexBuffer = 0x1,
    kBindIndexBuffer = 0x2,
    kBindConstantBuffer = 0x4,
    kBindShaderResource = 0x8,
    kBindStreamOutput = 0x10,
    kBindRenderTarget = 0x20,
    kBindDepthStencil = 0x40,
    kBindUnorderedAccess = 0x80,
};
enum CpuAccess : uint32_t { kCpuAccessWrite = 0x10000, kCpuAccessRead = 0x20000 };
enum MapType : uint32_t {
    kMapRead = 1,
    kMapWrite = 2,
    kMapReadWrite = 3,
    kMapWriteDiscard = 4,
    kMapWriteNoOverwrite = 5,
};
enum Format : uint32_t {
    kFormatUnknown = 0,
    kFormatR32G32B32A32Float = 2,
    kFormatR32G32B32A32Sint = 4,
    kFormatR32G32B32Float = 6,
    kFormatR16G16B16A16Float = 10,
    kFormatR16G16B16A16Unorm = 11,
    kFormatR16G16B16A16Sint = 14,
    kFormatR32G32Float = 16,
    kFormatR32G32Sint = 18,
    kFormatD32FloatS8X24Uint = 20,
    kFormatR10G10B10A2Unorm = 24,
    kFormatR11G11B10Float = 26,
    kFormatR8G8B8A8Unorm = 28,
    kFormatR8G8B8A8UnormSrgb = 29,
    kFormatR8G8B8A8Uint = 30,
    kFormatR8G8B8A8Snorm = 31,
    kFormatR16G16Float = 34,
    kFormatR16G16Sint = 38,
    kFormatD32Float = 40,
    kFormatR32Float = 41,
    kFormatR32Uint = 42,
    kFormatD24UnormS8Uint = 45,
    kFormatR8G8Uint = 50,
    kFormatR16Float = 54,
    kFormatD16Unorm = 55,
    kFormatR16Uint = 57,
    kFormatR8Unorm = 61,
    kFormatR8Uint = 62,
    kFormatBC1Unorm = 71,
    kFormatBC3Unorm = 77,
    kFormatB5G6R5Unorm = 85,
    kFormatB5G5R5A1Unorm = 86,
    kFormatB8G8R8A8Unorm = 87,
    kFormatB8G8R8A8UnormSrgb = 91,
    kFormatBC7Unorm = 98,
};
// Bytes of one texel (of one 4x4 block for block-compressed formats); 0 for a format the seam
// does not store.
uint32_t formatBytes(uint32_t format);
bool isBlockCompressed(uint32_t format);

enum Filter : uint32_t {
    kFilterMinMagMipPoint = 0x00,
    kFilterMinMagMipLinear = 0x15,
    kFilterAnisotropic = 0x55,
    kFilterComparisonFlag = 0x80,
};
enum Comparison : uint32_t { kComparisonNever = 1, kComparisonLess = 2, kComparisonAlways = 8 };
enum StencilOp : uint32_t { kStencilOpKeep = 1, kStencilOpIncrement = 7, kStencilOpDecrement = 8 };
enum Blend : uint32_t {
    kBlendZero = 1,
    kBlendOne = 2,
    kBlendSrcAlpha = 5,
    kBlendInvSrcAlpha = 6,
    kBlendBlendFactor = 14,
    kBlendInvBlendFactor = 15,
};
enum BlendOp : uint32_t { kBlendOpAdd = 1, kBlendOpMax = 5 };
enum CullMode : uint32_t { kCullNone = 1, kCullFront = 2, kCullBack = 3 };
enum FillMode : uint32_t { kFillWireframe = 2, kFillSolid = 3 };
enum AddressMode : uint32_t { kAddressWrap = 1, kAddressMirror = 2, kAddressClamp = 3, kAddressBorder = 4 };
enum Topology : uint32_t {
    kTopologyUndefined = 0,
    kTopologyPointList = 1,
    kTopologyLineList = 2,
    kTopologyLineStrip = 3,
    kTopologyTriangleList = 4,
    kTopologyTriangleStrip = 5,
    // 32 + n for a patch list of n control points (1..32).
    kTopologyPatchListBase = 32,
};
enum InputClassification : uint32_t { kInputPerVertex = 0, kInputPerInstance = 1 };
enum QueryType : uint32_t { kQueryEvent = 0, kQueryOcclusion = 1, kQueryTimestamp = 2, kQueryTimestampDisjoint = 3 };
enum ContextType : uint32_t { kContextImmediate = 0, kContextDeferred = 1 };
enum ViewDimension : uint32_t {
    kViewBuffer = 1,
    kViewTexture2D = 4,
    kViewTexture2DArray = 5,
    kViewTexture2DMS = 6,
    kViewTexture2DMSArray = 7,
    // Volume views; an unordered-access view keeps its first depth slice in FirstArraySlice and
    // its depth-slice count in ArraySize.
    kViewTexture3D = 8,
    // Cube views keep their six faces per cube in ArraySize.
    kViewTextureCube = 9,
    kViewTextureCubeArray = 10,
};
enum ResourceMiscFlag : uint32_t {
    kMiscTextureCube = 0x4,
    kMiscDrawIndirectArgs = 0x10,
    kMiscBufferAllowRawViews = 0x20,
    kMiscBufferStructured = 0x40,
};
enum DepthStencilViewDimension : uint32_t {
    kDsvTexture2D = 3,
    kDsvTexture2DArray = 4,
    kDsvTexture2DMS = 5,
    kDsvTexture2DMSArray = 6,
};
// Bits of a format's support answer.
enum FormatSupport : uint32_t {
    kFormatSupportTexture2D = 0x20,
    kFormatSupportTexture3D = 0x40,
    kFormatSupportTextureCube = 0x80,
};
enum ClearFlag : uint32_t { kClearDepth = 1, kClearStencil = 2 };
enum DepthWriteMask : uint32_t { kDepthWriteZero = 0, kDepthWriteAll = 1 };

enum class Kind : int {
    Device,
    Context,
    CommandList,
    Buffer,
    Texture2D,
    ShaderResourceView,
    RenderTargetView,
    DepthStencilView,
    UnorderedAccessView,
    SamplerState,
    BlendState,
    DepthStencilState,
    RasterizerState,
    InputLayout,
    Shader,
    Query,
    Reflection,
    Texture3D,
    Count,
};

class Device;
class GpuTest;
enum class Call : int; // GpuTest.h

// Reference-counted like every GPU object: created with one reference; the last Release frees it.
class Object {
public:
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    uint32_t AddRef();
    uint32_t Release();
    Kind kind() const { return m_kind; }
    // Unique per object over the process's life; draw records name objects by it.
    uint64_t id() const { return m_id; }
    // Debug name, as the debug-object-name private data would store it.
    Result SetPrivateData(const char* name, uint32_t length);
    const std::string& debugName() const { return m_name; }

protected:
    explicit Object(Kind kind);
    virtual ~Object();

private:
    std::atomic<uint32_t> m_refs{1};
    Kind m_kind;
    uint64_t m_id;
    std::string m_name;
};

// Holds one reference; used for what the seam's own objects keep.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(T* object) : m_object(object) { // NOLINT: implicit by design
        if (m_object)
            m_object->AddRef();
    }
    Ref(const Ref& other) : Ref(other.m_object) {}
    Ref& operator=(const Ref& other) {
        Ref copy(other);
        std::swap(m_object, copy.m_object);
        return *this;
    }
    ~Ref() {
        if (m_object)
            m_object->Release();
    }
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object = nullptr;
};

struct BufferDesc {
    uint32_t ByteWidth = 0;
    uint32_t Usage = kUsageDefault;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
    uint32_t StructureByteStride = 0;
};
struct Texture2DDesc {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t MipLevels = 1;
    uint32_t ArraySize = 1;
    uint32_t Format = kFormatUnknown;
    uint32_t SampleCount = 1;
    uint32_t Usage = kUsageDefault;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
};
struct Texture3DDesc {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t Depth = 0;
    uint32_t MipLevels = 1;
    uint32_t Format = kFormatUnknown;
    uint32_t Usage = kUsageDefault;
    uint32_t BindFlags = 0;
    uint32_t CPUAccessFlags = 0;
    uint32_t MiscFlags = 0;
};
struct SubresourceData {
    const void* pSysMem = nullptr;
    uint32_t SysMemPitch = 0;
    // Bytes from one depth slice to the next (volume textures).
    uint32_t SysMemSlicePitch = 0;
};
struct MappedSubresource {
    void* pData = nullptr;
    uint32_t RowPitch = 0;
    uint32_t DepthPitch = 0;
};
struct Box {
    uint32_t left, top, front, right, bottom, back;
};

// The bytes of one subresource: from the system allocator directly, since they stand for video
// memory and take no room from (and are not counted in) the program's own heaps. They are made,
// filled and copied whole (calloc, memset, memcpy), never byte by byte: a build without
// optimisation would otherwise spend most of its time constructing render targets one byte at a
// time. Throws std::bad_alloc when the memory cannot be had.
class DeviceBytes {
public:
    DeviceBytes() = default;
    explicit DeviceBytes(size_t size, uint8_t value = 0) { assign(size, value); }
    DeviceBytes(const DeviceBytes& other) { copyFrom(other); }
    DeviceBytes(DeviceBytes&& other) noexcept { take(other); }
    DeviceBytes& operator=(const DeviceBytes& other) {
        if (this != &other)
            copyFrom(other);
        return *this;
    }
    DeviceBytes& operator=(DeviceBytes&& other) noexcept {
        if (this != &other) {
            std::free(m_data);
            take(other);
        }
        return *this;
    }
    ~DeviceBytes() { std::free(m_data); }

    // size bytes, every one of them value.
    void assign(size_t size, uint8_t value);
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    uint8_t* data() { return m_data; }
    const uint8_t* data() const { return m_data; }
    uint8_t& operator[](size_t at) { return m_data[at]; }
    const uint8_t& operator[](size_t at) const { return m_data[at]; }
    uint8_t* begin() { return m_data; }
    uint8_t* end() { return m_data + m_size; }
    const uint8_t* begin() const { return m_data; }
    const uint8_t* end() const { return m_data + m_size; }

private:
    void copyFrom(const DeviceBytes& other);
    // Replaces the block with one of size bytes (zeroed when asked), or none for 0.
    void reallocate(size_t size, bool zeroed);
    void take(DeviceBytes& other) noexcept {
        m_data = other.m_data;
        m_size = other.m_size;
        other.m_data = nullptr;
        other.m_size = 0;
    }

    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

class Resource;

// The side of a resource an executor keeps on its device (the recorder keeps none: the bytes are
// all it has). It hears of every CPU access to the bytes, so that what the device wrote is read
// back before the CPU reads it and what the CPU wrote reaches the device before the device uses
// it. Its destruction, with the resource's, retires what the device held.
class ExecutorSide {
public:
    enum class Access {
        Read,    // the CPU reads the bytes
        Write,   // the CPU reads and may change them
        Replace, // the CPU replaces every byte (or leaves the ones it does not write undefined)
    };
    virtual ~ExecutorSide() = default;
    virtual void cpuAccess(Resource& resource, uint32_t subresource, Access access) = 0;
};

// A buffer, a 2D texture (with mips and array slices) or a volume texture (with mips). Its CPU
// bytes, one block a subresource, are made (zero) when first asked for; the recorder makes them
// all with the resource, and an executor whose device holds a subresource lets them go while
// nothing on the CPU reads them.
class Resource : public Object {
public:
    bool isBuffer() const { return kind() == Kind::Buffer; }
    uint32_t usage() const { return m_usage; }
    uint32_t bindFlags() const { return m_bind; }
    uint32_t cpuAccess() const { return m_cpu; }
    uint32_t subresourceCount() const { return uint32_t(m_subresources.size()); }
    // Bytes of subresource i (a buffer has one); its rows are rowPitch(i) bytes apart. A clear
    // still waiting (setFill) is written into them first.
    // On a device with an executor side the bytes are first brought up to date with what the
    // device wrote, and the executor takes them as changed by the CPU.
    DeviceBytes& bytes(uint32_t subresource) {
        if (m_side)
            m_side->cpuAccess(*this, subresource, ExecutorSide::Access::Write);
        return storedBytes(subresource);
    }
    // The bytes of subresource i for a caller that only reads them.
    const DeviceBytes& readBytes(uint32_t subresource) {
        if (m_side)
            m_side->cpuAccess(*this, subresource, ExecutorSide::Access::Read);
        return storedBytes(subresource);
    }
    // The bytes of subresource i for a caller that replaces every one of them: a waiting clear is
    // dropped rather than written.
    DeviceBytes& overwrite(uint32_t subresource) {
        if (m_side)
            m_side->cpuAccess(*this, subresource, ExecutorSide::Access::Replace);
        return replacedBytes(subresource);
    }
    // The bytes as the CPU side holds them, a waiting clear written, without telling an executor:
    // for the executor itself.
    DeviceBytes& storedBytes(uint32_t subresource) {
        if (subresource < m_fills.size() && m_fills[subresource].size != 0)
            writeFill(subresource);
        return madeBytes(subresource);
    }
    // The bytes for the executor to replace whole (what it reads back): a waiting clear is dropped.
    DeviceBytes& replacedBytes(uint32_t subresource) {
        if (subresource < m_fills.size())
            m_fills[subresource].size = 0;
        return madeBytes(subresource);
    }
    // Whether the CPU holds anything of subresource i now: its bytes, or a clear waiting for them.
    bool holdsBytes(uint32_t subresource) const {
        return !m_subresources[subresource].empty() ||
               (subresource < m_fills.size() && m_fills[subresource].size != 0);
    }
    // Makes the CPU bytes of every subresource (zero where nothing was written), as a device that
    // keeps them all does when it makes the resource.
    void makeAllBytes() {
        for (uint32_t i = 0; i < subresourceCount(); ++i)
            madeBytes(i);
    }
    // Lets the CPU bytes of subresource i go, with a clear waiting for them: for an executor
    // whose device holds what they would.
    void releaseBytes(uint32_t subresource);
    ExecutorSide* executorSide() const { return m_side.get(); }
    void setExecutorSide(std::unique_ptr<ExecutorSide> side) { m_side = std::move(side); }
    // The byte size of subresource i, whether its bytes are made or not.
    size_t byteSize(uint32_t subresource) const {
        return size_t(m_rowPitch[subresource]) * m_rows[subresource] * m_depths[subresource];
    }
    // Clears subresource i to one texel of size bytes (1 to 16) repeated over every whole texel
    // of its bytes, a tail shorter than a texel keeping what it holds. The texel is only noted:
    // the bytes are written when next asked for, so a target cleared every frame and read by
    // nothing costs no pass over its memory. A second clear replaces the first.
    void setFill(uint32_t subresource, const void* texel, uint32_t size);
    // The size of the texel subresource i waits to be cleared to, copied to texel (16 bytes);
    // 0 when no clear is waiting.
    uint32_t getFill(uint32_t subresource, void* texel) const;
    uint32_t rowPitch(uint32_t subresource) const { return m_rowPitch[subresource]; }
    uint32_t rowCount(uint32_t subresource) const { return m_rows[subresource]; }
    // Depth slices of subresource i (1 but for volumes), depthPitch(i) bytes apart.
    uint32_t depthCount(uint32_t subresource) const { return m_depths[subresource]; }
    uint32_t depthPitch(uint32_t subresource) const { return m_rowPitch[subresource] * m_rows[subresource]; }

protected:
    Resource(Kind kind, uint32_t usage, uint32_t bind, uint32_t cpu)
        : Object(kind), m_usage(usage), m_bind(bind), m_cpu(cpu) {}
    friend class DeviceContext;
    friend class Device;
    // One subresource of rowPitch x rows x depth bytes, its bytes not made yet.
    void addSubresource(uint32_t rowPitch, uint32_t rows, uint32_t depth) {
        m_subresources.emplace_back();
        m_rowPitch.push_back(rowPitch);
        m_rows.push_back(rows);
        m_depths.push_back(depth);
        m_mapped.push_back(0);
    }
    uint32_t m_usage;
    uint32_t m_bind;
    uint32_t m_cpu;
    std::vector<DeviceBytes> m_subresources;
    std::vector<uint32_t> m_rowPitch;
    std::vector<uint32_t> m_rows;
    std::vector<uint32_t> m_depths;
    std::vector<uint8_t> m_mapped;

private:
    DeviceBytes& madeBytes(uint32_t subresource) {
        DeviceBytes& held = m_subresources[subresource];
        if (held.empty())
            held.assign(byteSize(subresource), 0);
        return held;
    }
    std::unique_ptr<ExecutorSide> m_side;
    struct Fill {
        uint32_t size = 0;
        uint8_t texel[16] = {};
    };
    void writeFill(uint32_t subresource);
    // One entry a subresource once a clear was noted; empty before.
    std::vector<Fill> m_fills;
};

class Buffer final : public Resource {
public:
    const BufferDesc& GetDesc() const { return m_desc; }

private:
    friend class Device;
    explicit Buffer(const BufferDesc& desc);
    BufferDesc m_desc;
};

class Texture2D final : public Resource {
public:
    const Texture2DDesc& GetDesc() const { return m_desc; }
    uint32_t mipWidth(uint32_t mip) const;
    uint32_t mipHeight(uint32_t mip) const;

private:
    friend class Device;
    explicit Texture2D(const Texture2DDesc& desc);
    Texture2DDesc m_desc;
};

class Texture3D final : public Resource {
public:
    const Texture3DDesc& GetDesc() const { return m_desc; }
    uint32_t mipWidth(uint32_t mip) const;
    uint32_t mipHeight(uint32_t mip) const;
    uint32_t mipDepth(uint32_t mip) const;

private:
    friend class Device;
    explicit Texture3D(const Texture3DDesc& desc);
    Texture3DDesc m_desc;
};

struct ViewDesc {
    uint32_t Format = kFormatUnknown; // unknown takes the resource's format
    uint32_t Dimension = kViewTexture2D;
    uint32_t MostDetailedMip = 0; // or the mip slice of a target view
    uint32_t MipLevels = 1;
    uint32_t FirstArraySlice = 0;
    uint32_t ArraySize = 1;
    uint32_t FirstElement = 0; // buffer views
    uint32_t NumElements = 0;
};

// Views of a resource: shader-resource, render-target, depth-stencil and unordered-access.
class View : public Object {
public:
    Resource* resource() const { return m_resource.get(); }
    const ViewDesc& desc() const { return m_desc; }

private:
    friend class Device;
    View(Kind kind, Resource* resource, const ViewDesc& desc) : Object(kind), m_resource(resource), m_desc(desc) {}
    Ref<Resource> m_resource;
    ViewDesc m_desc;
};
using ShaderResourceView = View;
using RenderTargetView = View;
using DepthStencilView = View;
using UnorderedAccessView = View;

struct SamplerDesc {
    uint32_t Filter = kFilterMinMagMipLinear;
    uint32_t AddressU = kAddressClamp, AddressV = kAddressClamp, AddressW = kAddressClamp;
    float MipLODBias = 0;
    uint32_t MaxAnisotropy = 1;
    uint32_t ComparisonFunc = kComparisonNever;
    float BorderColor[4] = {0, 0, 0, 0};
    float MinLOD = 0;
    float MaxLOD = 3.402823466e+38f;
};
struct RenderTargetBlendDesc {
    uint32_t BlendEnable = 0;
    uint32_t SrcBlend = kBlendOne, DestBlend = kBlendZero, BlendOp = kBlendOpAdd;
    uint32_t SrcBlendAlpha = kBlendOne, DestBlendAlpha = kBlendZero, BlendOpAlpha = kBlendOpAdd;
    uint8_t RenderTargetWriteMask = 0xF;
};
struct BlendDesc {
    uint32_t AlphaToCoverageEnable = 0;
    uint32_t IndependentBlendEnable = 0;
    RenderTargetBlendDesc RenderTarget[8];
};
struct StencilOpDesc {
    uint32_t StencilFailOp = kStencilOpKeep, StencilDepthFailOp = kStencilOpKeep, StencilPassOp = kStencilOpKeep;
    uint32_t StencilFunc = kComparisonAlways;
};
struct DepthStencilDesc {
    uint32_t DepthEnable = 1;
    uint32_t DepthWriteMask = kDepthWriteAll;
    uint32_t DepthFunc = kComparisonLess;
    uint32_t StencilEnable = 0;
    uint8_t StencilReadMask = 0xFF, StencilWriteMask = 0xFF;
    StencilOpDesc FrontFace, BackFace;
};
struct RasterizerDesc {
    uint32_t FillMode = kFillSolid;
    uint32_t CullMode = kCullBack;
    uint32_t FrontCounterClockwise = 0;
    int32_t DepthBias = 0;
    float DepthBiasClamp = 0, SlopeScaledDepthBias = 0;
    uint32_t DepthClipEnable = 1, ScissorEnable = 0, MultisampleEnable = 0, AntialiasedLineEnable = 0;
};

// An immutable state object keeping the description it was made from.
template <Kind K, typename Desc>
class StateObject final : public Object {
public:
    const Desc& GetDesc() const { return m_desc; }

private:
    friend class Device;
    explicit StateObject(const Desc& desc) : Object(K), m_desc(desc) {}
    Desc m_desc;
};
using SamplerState = StateObject<Kind::SamplerState, SamplerDesc>;
using BlendState = StateObject<Kind::BlendState, BlendDesc>;
using DepthStencilState = StateObject<Kind::DepthStencilState, DepthStencilDesc>;
using RasterizerState = StateObject<Kind::RasterizerState, RasterizerDesc>;

struct InputElementDesc {
    const char* SemanticName = nullptr;
    uint32_t SemanticIndex = 0;
    uint32_t Format = kFormatUnknown;
    uint32_t InputSlot = 0;
    uint32_t AlignedByteOffset = 0;
    uint32_t InputSlotClass = kInputPerVertex;
    uint32_t InstanceDataStepRate = 0;
};
struct StoredInputElement {
    std::string semanticName;
    InputElementDesc desc;
};

class InputLayout final : public Object {
public:
    const std::vector<StoredInputElement>& elements() const { return m_elements; }
    // Identity of the vertex-program input signature it was made for.
    uint64_t signature() const { return m_signature; }

private:
    friend class Device;
    InputLayout() : Object(Kind::InputLayout) {}
    std::vector<StoredInputElement> m_elements;
    uint64_t m_signature = 0;
};

struct ProgramImage;

// Stream output. A declaration entry names what one output buffer slot receives from one output
// stream: a semantic (null: a gap of ComponentCount components the buffer keeps) with its index,
// the first component taken and how many. Entries of one slot are packed in order.
struct SODeclarationEntry {
    uint32_t Stream = 0;
    const char* SemanticName = nullptr;
    uint32_t SemanticIndex = 0;
    uint8_t StartComponent = 0;
    uint8_t ComponentCount = 0;
    uint8_t OutputSlot = 0;
};
inline constexpr uint32_t kStreamOutMaxEntries = 512;
inline constexpr uint32_t kStreamOutMaxStride = 2048;
inline constexpr uint32_t kNoRasterizedStream = 0xFFFFFFFFu;
// An SOSetTargets offset that goes on after what the buffer already holds.
inline constexpr uint32_t kStreamOutAppend = 0xFFFFFFFFu;
struct StreamOutEntry {
    uint32_t stream = 0;
    std::string semanticName; // empty: a gap
    uint32_t semanticIndex = 0;
    uint32_t startComponent = 0;
    uint32_t componentCount = 0;
    uint32_t outputSlot = 0;
};
struct StreamOutput {
    std::vector<StreamOutEntry> entries;
    uint32_t strides[kStreamOutSlots] = {};
    uint32_t strideCount = 0;
    uint32_t rasterizedStream = 0; // kNoRasterizedStream: nothing goes on to the rasterizer
};

// A program of one stage, made from a program container (GpuProgram.h).
class Shader final : public Object {
public:
    int stage() const;
    const ProgramImage& image() const { return *m_image; }
    uint64_t signature() const;
    // The stream-output declaration of a geometry program made with one; null otherwise.
    const StreamOutput* streamOutput() const { return m_streamOutput.get(); }

private:
    friend class Device;
    Shader() : Object(Kind::Shader) {}
    std::shared_ptr<const ProgramImage> m_image;
    std::shared_ptr<const StreamOutput> m_streamOutput;
};
using VertexShader = Shader;
using HullShader = Shader;
using DomainShader = Shader;
using GeometryShader = Shader;
using PixelShader = Shader;
using ComputeShader = Shader;

struct QueryDesc {
    uint32_t Query = kQueryEvent;
    uint32_t MiscFlags = 0;
};
struct TimestampDisjointData {
    uint64_t Frequency;
    int32_t Disjoint;
};

class Query final : public Object {
public:
    const QueryDesc& GetDesc() const { return m_desc; }
    // Where the query stands, kept by the executor that runs it.
    struct Progress {
        // The timeline's number of the work the query waits for (0: never ended), and what it
        // reads once reached.
        uint64_t sequence = 0;
        uint64_t endTicks = 0;
        bool disjoint = false;
        // On a Vulkan device: the submission the query's end went into (0: none yet) and the slot
        // of its timestamp in the executor's query pool.
        uint64_t deviceSerial = 0;
        uint32_t deviceSlot = UINT32_MAX;
        // The query is reached once the executor's count of flushes has passed this one (its end
        // came after the last flush), whatever the executor submitted early on its own account.
        uint64_t deviceFlush = 0;
        // An occlusion query on a Vulkan device: the slots that count its samples, one per command
        // buffer it spanned (empty: the device did not run it).
        std::vector<uint32_t> deviceSlots;
    };
    Progress& progress() { return m_progress; }

private:
    friend class Device;
    explicit Query(const QueryDesc& desc) : Object(Kind::Query), m_desc(desc) {}
    QueryDesc m_desc;
    Progress m_progress;
};

class DeviceContext;
class CommandList final : public Object {
private:
    friend class DeviceContext;
    CommandList() : Object(Kind::CommandList) {}
    std::vector<std::function<void(DeviceContext&)>> m_commands;
};

struct Viewport {
    float TopLeftX, TopLeftY, Width, Height, MinDepth, MaxDepth;
};
struct Rect {
    int32_t left, top, right, bottom;
};

// A number no pipeline state made before in this process holds (PipelineState::identity).
uint64_t newPipelineStateIdentity();

// The pipeline state a context holds; every bound object keeps one reference.
struct PipelineState {
    // The groups of state the context's calls set. Each group's version takes a new value of the
    // state's change count whenever a call sets anything of it, so that an executor can keep what
    // it made of the groups one draw bound for the next draw that binds the same (a copy of the
    // state keeps its identity and versions with its contents).
    enum Group : uint32_t {
        kPrograms,
        kResources,
        kSamplers,
        kConstants,
        kInput,        // input layout and topology (what a pipeline is made of)
        kBuffers,      // vertex buffers with their strides and offsets, the index buffer and its format
        kRasterizer,   // rasterizer state, viewports and scissor rectangles
        kOutputMerger, // blend and depth-stencil states with their factor, mask and reference
        kTargets,      // render targets, depth target and the output merger's unordered-access views
        kComputeUavs,
        kStreamOut,
        kGroupCount
    };
    uint64_t identity = newPipelineStateIdentity();
    uint64_t changes = 0;
    uint64_t versions[kGroupCount] = {};
    void changed(Group group) { versions[group] = ++changes; }

    Ref<Shader> shaders[kStageCount];
    Ref<View> resources[kStageCount][kResourceSlots];
    // Per stage, one past the highest slot a view was ever bound at: the slots a scan over the
    // bound views has to look at.
    uint32_t resourceSlotsUsed[kStageCount] = {};
    Ref<SamplerState> samplers[kStageCount][kSamplerSlots];
    Ref<Buffer> constantBuffers[kStageCount][kConstantBufferSlots];
    Ref<View> computeUavs[kUavSlots];
    Ref<Buffer> vertexBuffers[kVertexBufferSlots];
    uint32_t strides[kVertexBufferSlots] = {};
    uint32_t offsets[kVertexBufferSlots] = {};
    Ref<Buffer> indexBuffer;
    uint32_t indexFormat = 0;
    uint32_t indexOffset = 0;
    Ref<InputLayout> inputLayout;
    uint32_t topology = kTopologyUndefined;
    Ref<RasterizerState> rasterizer;
    Ref<BlendState> blend;
    uint32_t sampleMask = 0xFFFFFFFFu;
    // The constants BLEND_FACTOR and INV_BLEND_FACTOR read; a null factor sets { 1, 1, 1, 1 }.
    float blendFactor[4] = {1, 1, 1, 1};
    Ref<DepthStencilState> depthStencil;
    uint32_t stencilRef = 0;
    Ref<View> renderTargets[kRenderTargetSlots];
    Ref<View> depthTarget;
    Ref<View> outputUavs[kUavSlots];
    Ref<Buffer> streamOut[kStreamOutSlots];
    uint32_t streamOutOffsets[kStreamOutSlots] = {};
    Viewport viewports[kViewportSlots] = {};
    uint32_t viewportCount = 0;
    Rect scissors[kViewportSlots] = {};
    uint32_t scissorCount = 0;
};

// The debug-event interface of a context (the user-defined annotation).
class Annotation {
public:
    virtual ~Annotation() = default;
    virtual int32_t BeginEvent(const char16_t* name) = 0;
    virtual int32_t EndEvent() = 0;
};

// The multithread-protection interface of the immediate context. While protection is on, calls
// made on the immediate context from several threads take turns on a device-wide lock, as the
// runtime's own protection does; while it is off, overlapping calls are reported as invalid.
class Multithread {
public:
    virtual ~Multithread() = default;
    // Answers the setting in effect before the call.
    virtual int32_t SetMultithreadProtected(int32_t protect) = 0;
    virtual int32_t GetMultithreadProtected() = 0;
};

class DeviceContext final : public Object, private Annotation, private Multithread {
public:
    uint32_t GetType() const { return m_deferred ? kContextDeferred : kContextImmediate; }
    Device* device() const { return m_device; }
    // The annotation interface with one reference on the context, or null when it is refused.
    Result QueryAnnotation(Annotation** annotation);
    // The multithread-protection interface; only the immediate context has one.
    Result QueryMultithread(Multithread** multithread);

    // Per stage, pipeline order.
    void SetShader(int stage, Shader* shader);
    void SetShaderResources(int stage, uint32_t first, uint32_t count, View* const* views);
    void SetSamplers(int stage, uint32_t first, uint32_t count, SamplerState* const* samplers);
    void SetConstantBuffers(int stage, uint32_t first, uint32_t count, Buffer* const* buffers);
#define PLATFORM_GPU_STAGE_CALLS(prefix, stage)                                                              \
    void prefix##SetShader(Shader* shader, void* = nullptr, uint32_t = 0) { SetShader(stage, shader); }     \
    void prefix##SetShaderResources(uint32_t first, uint32_t count, View* const* views) {                    \
        SetShaderResources(stage, first, count, views);                                                      \
    }                                                                                                        \
    void prefix##SetSamplers(uint32_t first, uint32_t count, SamplerState* const* samplers) {                \
        SetSamplers(stage, first, count, samplers);                                                          \
    }                                                                                                        \
    void prefix##SetConstantBuffers(uint32_t first, uint32_t count, Buffer* const* buffers) {                \
        SetConstantBuffers(stage, first, count, buffers);                                                    \
    }
    PLATFORM_GPU_STAGE_CALLS(VS, 0)
    PLATFORM_GPU_STAGE_CALLS(HS, 1)
    PLATFORM_GPU_STAGE_CALLS(DS, 2)
    PLATFORM_GPU_STAGE_CALLS(GS, 3)
    PLATFORM_GPU_STAGE_CALLS(PS, 4)
    PLATFORM_GPU_STAGE_CALLS(CS, 5)
#undef PLATFORM_GPU_STAGE_CALLS

    void CSSetUnorderedAccessViews(uint32_t first, uint32_t count, View* const* views, const uint32_t* counts);
    void IASetPrimitiveTopology(uint32_t topology);
    void IASetInputLayout(InputLayout* layout);
    void IASetVertexBuffers(uint32_t first, uint32_t count, Buffer* const* buffers, const uint32_t* strides,
                            const uint32_t* offsets);
    void IASetIndexBuffer(Buffer* buffer, uint32_t format, uint32_t offset);
    void RSSetState(RasterizerState* state);
    void RSSetViewports(uint32_t count, const Viewport* viewports);
    void RSSetScissorRects(uint32_t count, const Rect* rects);
    void OMSetBlendState(BlendState* state, const float* blendFactor, uint32_t sampleMask);
    void OMSetDepthStencilState(DepthStencilState* state, uint32_t stencilRef);
    void OMSetRenderTargets(uint32_t count, View* const* targets, View* depth);
    void OMSetRenderTargetsAndUnorderedAccessViews(uint32_t count, View* const* targets, View* depth,
                                                   uint32_t uavStart, uint32_t uavCount, View* const* uavs,
                                                   const uint32_t* counts);
    void SOSetTargets(uint32_t count, Buffer* const* buffers, const uint32_t* offsets);

    Result Map(Resource* resource, uint32_t subresource, uint32_t type, uint32_t flags, MappedSubresource* mapped);
    void Unmap(Resource* resource, uint32_t subresource);
    void CopyResource(Resource* destination, Resource* source);
    void CopySubresourceRegion(Resource* destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                               uint32_t z, Resource* source, uint32_t sourceSubresource, const Box* box);
    void UpdateSubresource(Resource* destination, uint32_t subresource, const Box* box, const void* data,
                           uint32_t rowPitch, uint32_t depthPitch);
    void ClearRenderTargetView(View* view, const float color[4]);
    void ClearDepthStencilView(View* view, uint32_t flags, float depth, uint8_t stencil);

    void Draw(uint32_t vertexCount, uint32_t startVertex);
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);
    void DrawIndexedInstanced(uint32_t indexCount, uint32_t instanceCount, uint32_t startIndex, int32_t baseVertex,
                              uint32_t startInstance);
    void DrawInstanced(uint32_t vertexCount, uint32_t instanceCount, uint32_t startVertex, uint32_t startInstance);
    void DrawInstancedIndirect(Buffer* arguments, uint32_t offset);
    void DrawAuto();
    void Dispatch(uint32_t x, uint32_t y, uint32_t z);

    void Begin(Query* query);
    void End(Query* query);
    // kOk with the data, kFalse while the GPU has not reached the query.
    Result GetData(Query* query, void* data, uint32_t size, uint32_t flags);

    Result FinishCommandList(int32_t restoreState, CommandList** list);
    void ExecuteCommandList(CommandList* list, int32_t restoreState);
    void ClearState();
    void Flush();

    // Read-only view of the state the context holds now (tests and the replay check).
    const PipelineState& state() const { return *m_state; }

private:
    friend class Device;
    friend class ContextCallScope;
    friend class GpuTest;
    friend Result newDevice(Device** device);
    DeviceContext(Device* device, bool deferred);
    ~DeviceContext() override;
    int32_t BeginEvent(const char16_t* name) override;
    int32_t EndEvent() override;
    int32_t SetMultithreadProtected(int32_t protect) override;
    int32_t GetMultithreadProtected() override;
    void record(std::function<void(DeviceContext&)> command);
    // A validated draw or dispatch on the immediate context: counted and recorded, then run by the
    // executor (baseVertex of an indexed draw, the argument buffer of an indirect one).
    void executeDraw(Call call, const uint32_t* counts, int32_t baseVertex = 0, Buffer* arguments = nullptr);
    void recordDraw(Call call, const uint32_t* counts);
    bool validateDraw(const char* call);
    void checkTargetHazard(const View* view, int stage, uint32_t slot);

    Device* m_device;
    bool m_deferred;
    bool m_replaying = false;
    std::unique_ptr<PipelineState> m_state;
    std::unique_ptr<CommandList> m_pending;
    std::vector<uint64_t> m_discardedInList; // resources discarded in the open command list
    std::map<std::pair<uint64_t, uint32_t>, DeviceBytes> m_listShadows;
    std::atomic<uint32_t> m_busyThread{0};
    // The debug events open on this context, their names joined by '/', and where each began;
    // the device's count of draws under that path (null until the next draw looks it up).
    // The groups of state the last draw that passed validateDraw bound: a draw from the same
    // versions of them passes too.
    uint64_t m_validatedIdentity = 0;
    uint64_t m_validatedVersions[4] = {};
    std::u16string m_eventPath;
    std::vector<size_t> m_eventStarts;
    std::atomic<uint64_t>* m_eventDraws = nullptr;
};

// Function of a device: creation of every object, the immediate context and deferred contexts.
class Device final : public Object {
public:
    Result CreateBuffer(const BufferDesc* desc, const SubresourceData* initial, Buffer** buffer);
    Result CreateTexture2D(const Texture2DDesc* desc, const SubresourceData* initial, Texture2D** texture);
    // One SubresourceData per mip, with the slice pitch of its depth slices.
    Result CreateTexture3D(const Texture3DDesc* desc, const SubresourceData* initial, Texture3D** texture);
    Result CreateShaderResourceView(Resource* resource, const ViewDesc* desc, View** view);
    Result CreateRenderTargetView(Resource* resource, const ViewDesc* desc, View** view);
    Result CreateDepthStencilView(Resource* resource, const ViewDesc* desc, View** view);
    Result CreateUnorderedAccessView(Resource* resource, const ViewDesc* desc, View** view);
    Result CreateSamplerState(const SamplerDesc* desc, SamplerState** state);
    Result CreateBlendState(const BlendDesc* desc, BlendState** state);
    Result CreateDepthStencilState(const DepthStencilDesc* desc, DepthStencilState** state);
    Result CreateRasterizerState(const RasterizerDesc* desc, RasterizerState** state);
    // The elements must feed every input of the program's signature (system values excepted).
    Result CreateInputLayout(const InputElementDesc* elements, uint32_t count, const void* program,
                             size_t length, InputLayout** layout);
    // A program of the given stage from container bytes; fails for another stage's container.
    Result CreateShader(int stage, const void* program, size_t length, Shader** shader);
    Result CreateVertexShader(const void* p, size_t n, void*, Shader** s) { return CreateShader(0, p, n, s); }
    Result CreateHullShader(const void* p, size_t n, void*, Shader** s) { return CreateShader(1, p, n, s); }
    Result CreateDomainShader(const void* p, size_t n, void*, Shader** s) { return CreateShader(2, p, n, s); }
    Result CreateGeometryShader(const void* p, size_t n, void*, Shader** s) { return CreateShader(3, p, n, s); }
    Result CreatePixelShader(const void* p, size_t n, void*, Shader** s) { return CreateShader(4, p, n, s); }
    Result CreateComputeShader(const void* p, size_t n, void*, Shader** s) { return CreateShader(5, p, n, s); }
    // A geometry program whose output streams go to the stream-output buffers (SOSetTargets) as
    // the declaration says, with strides in bytes per buffer slot; rasterizedStream names the
    // stream the rasterizer receives (kNoRasterizedStream: none). kErrorInvalidArg for a
    // malformed declaration: no entries or more than kStreamOutMaxEntries, a stream or slot past
    // 3, components past the fourth, a slot without a stride or with more bytes than its stride,
    // a stride that is no multiple of 4 or above kStreamOutMaxStride, the entries of one slot on
    // different streams, a rasterized stream past 3.
    Result CreateGeometryShaderWithStreamOutput(const void* program, size_t length, const SODeclarationEntry* entries,
                                                uint32_t entryCount, const uint32_t* strides, uint32_t strideCount,
                                                uint32_t rasterizedStream, void* classLinkage, Shader** shader);
    Result CreateQuery(const QueryDesc* desc, Query** query);
    Result CreateDeferredContext(uint32_t flags, DeviceContext** context);
    // The immediate context, with one more reference.
    void GetImmediateContext(DeviceContext** context);
    // The feature level chosen at creation and the creation flags it was made with.
    uint32_t GetFeatureLevel() const { return m_featureLevel; }
    uint32_t GetCreationFlags() const { return m_creationFlags; }

    // The device's bookkeeping (GpuInternals.h): its executor, and the records the test aids
    // read (GpuTest.h).
    struct Internals;
    Internals& internals() { return *m_internals; }

private:
    friend Result newDevice(Device** device);
    Device();
    ~Device() override;
    std::unique_ptr<Internals> m_internals;
    DeviceContext* m_immediate = nullptr;
    uint32_t m_featureLevel = kFeatureLevel11_0;
    uint32_t m_creationFlags = 0;
    friend Result CreateDevice(uint32_t, const uint32_t*, uint32_t, Device**, uint32_t*);
};

// A new device with its immediate context, of the executor NERITH_GPU names (GpuExecutor.h).
Result CreateDevice(Device** device);
// The same, for the first level of the list this device offers (null or 0 entries: 11_0 alone);
// kErrorInvalidArg, and no device, when the list names none it offers. The flags are kept.
Result CreateDevice(uint32_t flags, const uint32_t* featureLevels, uint32_t levelCount, Device** device,
                    uint32_t* chosenLevel);

// Devices made from now on keep (true, the default) or leave out the records the test aids read:
// the log of calls, the draws executed and the debug-event names (GpuTest.h). Those records only
// grow, so a program that runs for hours switches them off before it makes its device.
void setDeviceRecords(bool keep);

} // namespace platform::gpu
