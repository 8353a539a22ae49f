// Input-layout sets: one per distinct vertex-program input signature, shared by every vertex
// program with that signature. A set turns a vertex declaration plus the per-slot step flags
// (1 per vertex, 0 per instance) into a GPU input layout, made on first use and kept in a node per
// declaration with one slot per combination of the declaration's streams.
#pragma once

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuProgram.h"

#include <cstdint>
#include <mutex>

namespace vxgl {

class CDX11DeviceServices;
class CDX11HLVertexShader;
class CDX11VertexDeclaration;

// One input of the signature: semantic code (row of the semantic table, 14 when none), semantic
// index, system-value type, register, component type, mask, read-write mask and a zero byte.
struct S_SIGNATURE_RECORD {
    uint8_t semantic;
    uint8_t semanticIndex;
    uint8_t systemValue;
    uint8_t registerIndex;
    uint8_t componentType;
    uint8_t mask;
    uint8_t readWriteMask;
    uint8_t zero;
};
static_assert(sizeof(S_SIGNATURE_RECORD) == 8);

// Declarations with more streams than this get no input layout: a node holds 2^streams slots.
inline constexpr uint32_t kMaxLayoutStreams = 8;
inline constexpr int kVertexSlotCount = 32;

class CDX11InputLayoutSet final : public CResource {
public:
    // A set built from a vertex program's reflection (one reference), or null.
    static CDX11InputLayoutSet* create(CDX11DeviceServices* services, platform::gpu::ShaderReflection* reflection);

    // Whether the program's inputs are the set's records, in any order.
    bool matchesSignature(platform::gpu::ShaderReflection* reflection) const;
    // The layout of (declaration, step flags of the 32 slots) for the program; made on first use;
    // null when the declaration has too many streams or the device refuses the layout.
    platform::gpu::InputLayout* getInputLayout(const CDX11VertexDeclaration* declaration, const int32_t* stepFlags,
                                               const CDX11HLVertexShader* shader);
    // Forgets the declaration's node and releases its layouts; false when there is none. A
    // declaration's destruction calls this on every set, so a later declaration made at the same
    // address never finds the layouts, nor the slot count, of the one before.
    bool removeDeclaration(const CDX11VertexDeclaration* declaration);
    // 2^streams of the declaration (1 without one).
    static uint32_t getLayoutSlotCount(const CDX11VertexDeclaration* declaration);

    // Whether an input is other than a system value (vertex or instance id): only then does a
    // draw need a layout.
    bool readsVertexInputs() const;
    uint32_t getSignatureCount() const { return m_signatureCount; }
    const S_SIGNATURE_RECORD* getSignature() const { return m_signature; }
    CDX11InputLayoutSet* getNext() const { return m_next; }
    void setNext(CDX11InputLayoutSet* next) { m_next = next; }
    uint32_t getNodeCount() const;

    void destroySelf() override;
    ~CDX11InputLayoutSet() override;

private:
    struct Node;
    CDX11InputLayoutSet() = default;

    CDX11DeviceServices* m_services = nullptr;
    CDX11InputLayoutSet* m_next = nullptr;
    IMemoryAllocator* m_allocator = nullptr;
    // The node list is read and grown by the thread that replays the display list and shrunk by
    // whichever thread releases a declaration's last reference.
    mutable std::mutex m_nodeLock;
    Node* m_nodes = nullptr;
    uint32_t m_signatureCount = 0;
    S_SIGNATURE_RECORD m_signature[platform::gpu::kProgramMaxInputs] = {};
};

} // namespace vxgl
