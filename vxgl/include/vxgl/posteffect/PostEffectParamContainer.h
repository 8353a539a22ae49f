// One set of values for a post effect: a node per exposed parameter (its default value to start
// with), a node per external input texture, and the render targets the container owns itself
// (texture records of kind 4). Nodes live in the container's node space in the order they were
// made; by-index operations address node positions and compare the index's low 8 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11Texture;
class CPostEffect;

struct S_PE_VALUE_NODE {
    uint32_t nameHash;
    uint32_t semanticHash;
    int32_t index; // parameter or texture index; 0x7FFFFFFF for parameters added at run time
    int32_t typeCode;
    int32_t elementCount;
    uint8_t dirty;
    uint32_t valueSize; // the room behind the node
    S_PE_VALUE_NODE* next;
    uint8_t* value() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(S_PE_VALUE_NODE) % 8 == 0);

struct S_PE_RENDER_TARGET_BINDING {
    int32_t key;
    CDX11Texture* target;
    const char* name;
    const char* semantic;
};

class CPostEffectParamContainer : public CResource {
public:
    // Node-space bytes of one node with a value of valueSize bytes.
    static uint32_t nodeBytes(uint32_t valueSize) { return uint32_t(sizeof(S_PE_VALUE_NODE)) + (valueSize + 7) / 8 * 8; }
    static constexpr uint32_t kBindingBytes = sizeof(S_PE_RENDER_TARGET_BINDING);

    // A container of effect (held) whose node space is nodeSpaceSize bytes, the bindings of the
    // kind-4 textures included; allocator null means the engine system's. Null on any failure.
    static CPostEffectParamContainer* create(IMemoryAllocator* allocator, CPostEffect* effect, uint32_t nodeSpaceSize);
    void destroySelf() override;

    int32_t getParameterIndex(const char* name) const;
    int32_t getParameterIndexBySemantic(const char* semantic) const;
    // size 0, type 0x7FFFFFFF and count 0 when not found (the answer is then null).
    const void* getValue(const char* name, uint32_t* size, int32_t* type, int32_t* count) const;
    const void* getValueBySemantic(const char* semantic, uint32_t* size, int32_t* type, int32_t* count) const;
    const void* getValueAt(int32_t index, uint32_t* size, int32_t* type, int32_t* count) const;
    // The node's outputs and its dirty flag.
    const void* getNodeValue(const S_PE_VALUE_NODE* node, uint32_t* size, int32_t* type, int32_t* count,
                             bool* dirty) const;
    // The first node of that parameter index (texture: of that texture index), or null; the pass
    // code reads its value and clears its dirty flag.
    S_PE_VALUE_NODE* findIndexNode(int32_t index, bool texture) const;
    // Copies size bytes when the node's parameter is exposed and its value size is size.
    bool setValue(const char* name, const void* data, uint32_t size);
    bool setValueBySemantic(const char* semantic, const void* data, uint32_t size);
    bool setValueAt(int32_t index, const void* data, uint32_t size);
    // Stores the texture (not held) in a texture input node of a texture of the package.
    bool setTexture(const char* name, const CDX11Texture* texture);
    bool setTextureBySemantic(const char* semantic, const CDX11Texture* texture);
    bool setTextureAt(int32_t index, const CDX11Texture* texture);
    CDX11Texture* getTextureAt(int32_t index) const;
    // Appends a node of the type's size; its position, or -1 (size 0 or no room).
    int32_t addParameter(const char* name, int32_t typeCode, int32_t elementCount);
    // Takes another effect (held) and node space, then builds the nodes again.
    bool attach(CPostEffect* effect, uint32_t capacity, void* nodeSpace);
    // (Re)creates the render target of every binding through the post-effect system.
    bool createRenderTargets();
    // Exchanges the keys of the bindings of keyA and keyB; false when either has none.
    bool swapRenderTargets(int32_t keyA, int32_t keyB);

    uint32_t getNodeCount() const { return m_nodeCount; }
    const S_PE_VALUE_NODE* getFirstNode() const { return m_first; }
    uint32_t getBindingCount() const { return m_bindingCount; }
    const S_PE_RENDER_TARGET_BINDING* getBinding(uint32_t i) const {
        return i < m_bindingCount ? &m_bindings[i] : nullptr;
    }
    int32_t getBindingKey(uint32_t i) const;
    const char* getBindingName(uint32_t i) const;
    uint32_t getNodeSpaceUsed() const { return m_used; }
    CPostEffect* getEffect() const { return m_effect; }

private:
    CPostEffectParamContainer() = default;
    ~CPostEffectParamContainer() override;
    bool buildNodes();
    S_PE_VALUE_NODE* appendNode(uint32_t nameHash, uint32_t semanticHash, int32_t index, int32_t typeCode,
                                int32_t elementCount, uint32_t valueSize);
    S_PE_VALUE_NODE* findByName(const char* name) const;
    S_PE_VALUE_NODE* findBySemantic(const char* semantic) const;
    S_PE_VALUE_NODE* nodeAt(int32_t index) const;
    bool writeValue(S_PE_VALUE_NODE* node, const void* data, uint32_t size);
    bool writeTexture(S_PE_VALUE_NODE* node, const CDX11Texture* texture);
    uint32_t valueSizeOf(const S_PE_VALUE_NODE* node) const;

    IMemoryAllocator* m_allocator = nullptr;
    uint8_t* m_space = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_used = 0;
    uint32_t m_nodeCount = 0;
    S_PE_VALUE_NODE* m_first = nullptr;
    S_PE_VALUE_NODE* m_last = nullptr;
    S_PE_RENDER_TARGET_BINDING* m_bindings = nullptr;
    uint32_t m_bindingCount = 0;
    CPostEffect* m_effect = nullptr;
};

} // namespace vxgl
