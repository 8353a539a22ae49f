// Input-layout sets: signature records, per-declaration nodes and layouts made on demand.
#include "vxgl/dx11/InputLayoutSet.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/VertexDeclaration.h"

#include <cstring>
#include <new>

namespace vxgl {

// Caches Direct3D input layouts for one vertex-program input signature. create copies the
// signature from the reflection into small records, and matchesSignature compares another
// program's reflection with them, so that programs can share a set. getInputLayout finds or adds
// the node of a vertex declaration, picks a slot in it by the step flags of the streams and makes
// the layout there at first use. Nodes and layouts belong to the set, and m_nodeLock guards the
// node list.
struct CDX11InputLayoutSet::Node {
    Node* next;
    const CDX11VertexDeclaration* declaration; // no reference held
    uint32_t slotCount;
    platform::gpu::InputLayout* slots[1]; // slotCount of them
};

namespace {

bool makeSignatureRecord(platform::gpu::ShaderReflection* reflection, uint32_t index, S_SIGNATURE_RECORD& record) {
    platform::gpu::SignatureParameterDesc desc{};
    if (!platform::gpu::succeeded(reflection->GetInputParameterDesc(index, &desc)))
        return false;
    // sameSignatureRecord compares records as eight raw bytes, so the last field is set to 0 too.
    record = {uint8_t(findSemantic(desc.SemanticName, true)),
              uint8_t(desc.SemanticIndex),
              uint8_t(desc.SystemValueType),
              uint8_t(desc.Register),
              uint8_t(desc.ComponentType),
              desc.Mask,
              desc.ReadWriteMask,
              0};
    return true;
}

bool sameSignatureRecord(const S_SIGNATURE_RECORD& a, const S_SIGNATURE_RECORD& b) { return std::memcmp(&a, &b, 8) == 0; }

} // namespace

CDX11InputLayoutSet* CDX11InputLayoutSet::create(CDX11DeviceServices* services,
                                                 platform::gpu::ShaderReflection* reflection) {
    platform::gpu::ShaderDesc desc{};
    // The input limit also bounds the arrays of kProgramMaxInputs entries in matchesSignature and
    // getInputLayout.
    if (services == nullptr || reflection == nullptr || !platform::gpu::succeeded(reflection->GetDesc(&desc)) ||
        desc.InputParameters > platform::gpu::kProgramMaxInputs)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kGraphicsAllocCategory;
    void* memory = services->getAllocator()->allocateAlignedZero(sizeof(CDX11InputLayoutSet), 16, tag);
    if (memory == nullptr)
        return nullptr;
    auto* set = new (memory) CDX11InputLayoutSet();
    set->m_services = services;
    set->m_allocator = services->getAllocator();
    // The count moves on only after a record was read, so a failing parameter leaves no gap.
    for (uint32_t i = 0; i < desc.InputParameters; ++i)
        if (makeSignatureRecord(reflection, i, set->m_signature[set->m_signatureCount]))
            ++set->m_signatureCount;
    set->addRef();
    return set;
}

CDX11InputLayoutSet::~CDX11InputLayoutSet() {
    while (m_nodes != nullptr) {
        Node* node = m_nodes;
        m_nodes = node->next;
        for (uint32_t i = 0; i < node->slotCount; ++i)
            if (node->slots[i] != nullptr)
                node->slots[i]->Release();
        m_allocator->free(node);
    }
}

void CDX11InputLayoutSet::destroySelf() {
    if (m_services != nullptr)
        m_services->destroyInputLayoutSet(this);
}

bool CDX11InputLayoutSet::matchesSignature(platform::gpu::ShaderReflection* reflection) const {
    platform::gpu::ShaderDesc desc{};
    if (reflection == nullptr || !platform::gpu::succeeded(reflection->GetDesc(&desc)) ||
        desc.InputParameters != m_signatureCount)
        return false;
    // Order does not matter, but a stored record may serve only once: {A, B} matches {B, A}, while
    // {A, A} does not match {A, B}, as the second A finds its record used.
    bool used[platform::gpu::kProgramMaxInputs] = {};
    for (uint32_t i = 0; i < desc.InputParameters; ++i) {
        S_SIGNATURE_RECORD record{};
        if (!makeSignatureRecord(reflection, i, record))
            return false;
        bool found = false;
        for (uint32_t j = 0; j < m_signatureCount && !found; ++j)
            if (!used[j] && sameSignatureRecord(record, m_signature[j]))
                found = used[j] = true;
        if (!found)
            return false;
    }
    return true;
}

// False for a program without inputs and for one whose inputs all carry a system value, such as
// the vertex index.
bool CDX11InputLayoutSet::readsVertexInputs() const {
    for (uint32_t i = 0; i < m_signatureCount; ++i)
        if (m_signature[i].systemValue == 0)
            return true;
    return false;
}

uint32_t CDX11InputLayoutSet::getLayoutSlotCount(const CDX11VertexDeclaration* declaration) {
    // Two step choices per stream give 2 to the power of n slots: 3 streams need 8.
    return declaration == nullptr ? 1u : 1u << declaration->getStreamCount();
}

uint32_t CDX11InputLayoutSet::getNodeCount() const {
    std::lock_guard guard(m_nodeLock);
    uint32_t count = 0;
    for (const Node* node = m_nodes; node != nullptr; node = node->next)
        ++count;
    return count;
}

// The layout returned belongs to the set and carries no added reference. The lock is held from the
// node search until the new layout is stored, so two threads cannot make the same one twice.
platform::gpu::InputLayout* CDX11InputLayoutSet::getInputLayout(const CDX11VertexDeclaration* declaration,
                                                                const int32_t* stepFlags,
                                                                const CDX11HLVertexShader* shader) {
    if (declaration == nullptr || stepFlags == nullptr || shader == nullptr)
        return nullptr;
    const uint32_t streams = declaration->getStreamCount();
    // The slot array doubles with each stream, so the count is limited before the shift.
    if (streams > kMaxLayoutStreams) {
        reportIgnoredOnce(IgnoredInput::TooManyStreams, "no input layout for the declaration");
        return nullptr;
    }
    std::lock_guard guard(m_nodeLock);
    Node* node = m_nodes;
    while (node != nullptr && node->declaration != declaration)
        node = node->next;
    if (node == nullptr) {
        const uint32_t slotCount = 1u << streams;
        S_ALLOC_TAG tag;
        tag.category = kGraphicsAllocCategory;
        // The block ends in slotCount pointers instead of the one declared in Node. They start
        // zeroed, and null means the layout is not made yet.
        void* memory = m_allocator->allocateZero(
            offsetof(Node, slots) + sizeof(platform::gpu::InputLayout*) * slotCount, tag);
        if (memory == nullptr)
            return nullptr;
        node = static_cast<Node*>(memory);
        node->declaration = declaration;
        node->slotCount = slotCount;
        node->next = m_nodes;
        m_nodes = node;
    }
    // The step flag of each stream picks one bit of the slot index.
    auto stepOf = [stepFlags](uint32_t stream) {
        // stepFlags is read only below kVertexSlotCount; a higher stream number would index past
        // that range.
        if (stream >= uint32_t(kVertexSlotCount)) {
            reportIgnoredOnce(IgnoredInput::SlotOutOfRange, "vertex stream above slot 31 steps per vertex");
            return 1;
        }
        return stepFlags[stream] != 0 ? 1 : 0;
    };
    uint32_t slot = 0;
    // Bit i stands for the i-th stream in the declaration's list, not for stream number i. With
    // streams 0 and 2, flag 0 for stream 0 and 1 for stream 2 give binary 10, slot 2.
    for (uint32_t i = 0; i < streams; ++i)
        slot |= uint32_t(stepOf(declaration->getStreams()[i])) << i;
    if (node->slots[slot] != nullptr)
        return node->slots[slot];

    platform::gpu::InputElementDesc descs[platform::gpu::kProgramMaxInputs];
    uint32_t count = 0;
    bool matched[platform::gpu::kProgramMaxInputs] = {};
    const S_VERTEX_ELEMENT* elements = declaration->getElements();
    // An element takes the first free signature record with its usage and index; elements the
    // program does not read are left out. A match uses up one record, so count cannot pass
    // m_signatureCount.
    for (uint32_t e = 0; e < declaration->getElementCount() && count < m_signatureCount; ++e) {
        const S_VERTEX_ELEMENT& element = elements[e];
        for (uint32_t r = 0; r < m_signatureCount; ++r) {
            if (matched[r] || m_signature[r].semantic != element.usage ||
                m_signature[r].semanticIndex != element.usageIndex)
                continue;
            const bool perVertex = stepOf(uint8_t(element.stream)) != 0;
            // Direct3D wants a step rate of 0 for per-vertex data; per-instance data here moves on
            // one element per instance.
            descs[count++] = {getSemanticName(element.usage),
                              element.usageIndex,
                              getVertexTypeFormat(element.type),
                              element.stream,
                              element.offset,
                              perVertex ? platform::gpu::kInputPerVertex : platform::gpu::kInputPerInstance,
                              perVertex ? 0u : 1u};
            matched[r] = true;
            break;
        }
    }
    // Inputs the declaration lacks read the first element's data.
    if (count > 0) {
        // CreateInputLayout fails when the program reads an input that no element names. If only
        // POSITION matches and the program also reads COLOR 0, an entry is added with COLOR's name
        // but the position's format, stream and offset. With no match there is nothing to copy,
        // and count stays 0.
        const platform::gpu::InputElementDesc first = descs[0];
        for (uint32_t r = 0; r < m_signatureCount && count < platform::gpu::kProgramMaxInputs; ++r) {
            if (matched[r] || m_signature[r].semantic == kNoSemantic)
                continue;
            descs[count] = first;
            descs[count].SemanticName = getSemanticName(m_signature[r].semantic);
            descs[count].SemanticIndex = m_signature[r].semanticIndex;
            ++count;
        }
    }
    platform::gpu::InputLayout* layout = nullptr;
    platform::gpu::Device* device = m_services->getGpuDevice();
    if (device == nullptr || !platform::gpu::succeeded(device->CreateInputLayout(
                                 descs, count, shader->getBytecode(), size_t(shader->getBytecodeLength()), &layout)))
        return nullptr;
    // Stored on success only; after a failure the slot stays null and the next call tries again.
    node->slots[slot] = layout;
    return layout;
}

// Nodes are found by the declaration's address. If this were not called before a declaration is
// freed, a new one at the same address would get layouts made for the old elements.
bool CDX11InputLayoutSet::removeDeclaration(const CDX11VertexDeclaration* declaration) {
    std::lock_guard guard(m_nodeLock);
    for (Node** link = &m_nodes; *link != nullptr; link = &(*link)->next) {
        Node* node = *link;
        if (node->declaration != declaration)
            continue;
        *link = node->next;
        for (uint32_t i = 0; i < node->slotCount; ++i)
            if (node->slots[i] != nullptr)
                node->slots[i]->Release();
        m_allocator->free(node);
        return true;
    }
    return false;
}

} // namespace vxgl
