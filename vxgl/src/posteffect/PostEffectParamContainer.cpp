// Parameter containers of post effects: the node list, values, texture inputs and the render
// targets a container owns.
#include "vxgl/posteffect/PostEffectParamContainer.h"

#include <cstring>
#include <new>

#include "vxgl/dx11/Texture.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/posteffect/PostEffectSystem.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// Resets the optional outputs before a lookup, so a caller that finds nothing reads size 0 and the
// unset type, not leftovers.
void clearOutputs(uint32_t* size, int32_t* type, int32_t* count) {
    if (size != nullptr)
        *size = 0;
    if (type != nullptr)
        *type = kPostEffectUnsetIndex;
    if (count != nullptr)
        *count = 0;
}

} // namespace

// Builds the container, its node space and its bindings in one zeroed block: the object rounded up
// to 16 bytes, then nodeSpaceSize bytes that nodes fill from the front while the bindings take the
// back. A null allocator falls back to the system's. Returns null if the allocator, effect or
// memory is missing or the space is too small for the package; otherwise the caller owns the one
// reference.
CPostEffectParamContainer* CPostEffectParamContainer::create(IMemoryAllocator* allocator, CPostEffect* effect,
                                                             uint32_t nodeSpaceSize) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr || effect == nullptr)
        return nullptr;
    const uint64_t blockSize = (sizeof(CPostEffectParamContainer) + 15) / 16 * 16 + uint64_t(nodeSpaceSize);
    void* block = allocator->allocateZero(blockSize, kPostEffectAllocTag);
    if (block == nullptr)
        return nullptr;
    auto* container = new (block) CPostEffectParamContainer();
    container->m_refCount.store(1, std::memory_order_relaxed);
    container->m_allocator = allocator;
    const uint32_t bindings = effect->getPackage()->countTexturesOfKind(kPostEffectTextureContainerTarget);
    const uint64_t bindingBytes = uint64_t(bindings) * kBindingBytes;
    // The effect reference is taken before the size check, because from here on a failure goes
    // through release(), and the destructor gives that reference back.
    effect->addRef();
    container->m_effect = effect;
    uint8_t* space = static_cast<uint8_t*>(block) + (sizeof(CPostEffectParamContainer) + 15) / 16 * 16;
    if (bindingBytes > nodeSpaceSize) {
        container->release();
        return nullptr;
    }
    // The bindings sit at the end, on an 8-byte boundary; the nodes fill the space in front.
    const uint64_t bindingStart = (nodeSpaceSize - bindingBytes) / 8 * 8;
    container->m_bindingCount = bindings;
    container->m_bindings =
        bindings != 0 ? reinterpret_cast<S_PE_RENDER_TARGET_BINDING*>(space + bindingStart) : nullptr;
    for (uint32_t i = 0; i < bindings; ++i)
        container->m_bindings[i].key = kPostEffectUnsetIndex;
    container->m_space = space;
    // Nodes may use only the bytes in front of the bindings. With 200 bytes of space and 60 bytes
    // of bindings, bindingStart is 140 / 8 * 8 = 136, and appendNode refuses to go past it.
    container->m_capacity = uint32_t(bindingStart);
    if (!container->buildNodes() || (bindings != 0 && !container->createRenderTargets())) {
        container->release();
        return nullptr;
    }
    return container;
}

// Releases the created render targets, including a partial set after createRenderTargets failed,
// and then the effect. Nodes need no cleanup, because they hold texture pointers without
// references.
CPostEffectParamContainer::~CPostEffectParamContainer() {
    for (uint32_t i = 0; i < m_bindingCount; ++i) {
        if (m_bindings[i].target != nullptr)
            m_bindings[i].target->release();
        m_bindings[i].target = nullptr;
    }
    if (m_effect != nullptr)
        m_effect->release();
}

void CPostEffectParamContainer::destroySelf() {
    // The allocator is read first: the member is gone once the destructor has run, and the block
    // still has to go back to where it came from.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPostEffectParamContainer();
    allocator->free(this);
}

// Places a node behind the used space and links it last, so list order is creation order, which
// nodeAt and addParameter depend on. Nodes never move. Returns null when the space is missing or
// full, leaving the list unchanged.
S_PE_VALUE_NODE* CPostEffectParamContainer::appendNode(uint32_t nameHash, uint32_t semanticHash, int32_t index,
                                                       int32_t typeCode, int32_t elementCount, uint32_t valueSize) {
    const uint64_t bytes = nodeBytes(valueSize);
    if (m_space == nullptr || uint64_t(m_used) + bytes > m_capacity)
        return nullptr;
    auto* node = new (m_space + m_used) S_PE_VALUE_NODE{nameHash, semanticHash, index, typeCode, elementCount, 0,
                                                        valueSize, nullptr};
    std::memset(node->value(), 0, bytes - sizeof(S_PE_VALUE_NODE));
    m_used += uint32_t(bytes);
    if (m_last != nullptr)
        m_last->next = node;
    else
        m_first = node;
    m_last = node;
    return node;
}

// Rebuilds the list from the package: a node per readable parameter, then one per input texture.
// Skipped records leave no gap, so a node's list position can differ from its index, which stays
// the number in the package's parameter or texture table.
bool CPostEffectParamContainer::buildNodes() {
    m_first = m_last = nullptr;
    m_used = 0;
    m_nodeCount = 0;
    const CPostEffectShader* package = m_effect->getPackage();
    for (uint32_t i = 0; i < package->getParameterCount(); ++i) {
        S_PE_PARAMETER_DESC desc;
        if (!package->getParameterDesc(i, &desc))
            continue;
        const S_PE_PARAMETER* record = package->getParameter(i);
        S_PE_VALUE_NODE* node = appendNode(postEffectNameHash(desc.name), postEffectNameHash(desc.semantic),
                                           int32_t(i), int32_t(desc.typeCode), record->elementCount, desc.valueSize);
        if (node == nullptr)
            return false;
        uint32_t size = 0;
        const void* defaults = package->getParameterValue(i, &size);
        // writeValue marks the node dirty, so the first uploadParameters copies the defaults too.
        // A parameter without default bytes keeps its zeros and stays clean.
        if (size != 0 && !writeValue(node, defaults, size))
            return false;
        ++m_nodeCount;
    }
    for (uint32_t i = 0; i < package->getTextureCount(); ++i) {
        S_PE_TEXTURE_DESC desc;
        if (!package->getTextureDesc(i, &desc) || desc.kind != kPostEffectTextureInput)
            continue;
        // Texture nodes count from 0 again, so parameter 0 and texture 0 can both have index 0;
        // findIndexNode tells them apart by the texture type code. The value is room for one
        // pointer.
        if (appendNode(postEffectNameHash(desc.name), postEffectNameHash(desc.semantic), int32_t(i),
                       kPostEffectTextureTypeCode, 1, sizeof(void*)) == nullptr)
            return false;
        ++m_nodeCount;
    }
    return true;
}

// Makes one target per container-target texture, in package order, with the texture's table index
// as key. On failure the entries already filled keep their targets, and the release() in create
// returns them through the destructor.
bool CPostEffectParamContainer::createRenderTargets() {
    CPostEffectSystem* system = CPostEffectSystem::getInstance();
    const CPostEffectShader* package = m_effect->getPackage();
    uint32_t binding = 0;
    for (uint32_t j = 0; j < package->getTextureCount() && binding < m_bindingCount; ++j) {
        const S_PE_TEXTURE* record = package->getTexture(j);
        if (record->kind != kPostEffectTextureContainerTarget)
            continue;
        CDX11Texture* target = system != nullptr ? system->createRenderTarget(m_effect, j) : nullptr;
        if (target == nullptr)
            return false;
        S_PE_RENDER_TARGET_BINDING& entry = m_bindings[binding++];
        if (entry.target != nullptr)
            entry.target->release();
        entry.key = int32_t(j);
        entry.target = target; // the creator's reference
        entry.name = package->getString(record->name);
        entry.semantic = record->semanticHash != 0 ? package->getString(record->semantic) : nullptr;
    }
    return true;
}

// Switches the container to another effect and to node space supplied by the caller, which must
// outlive the nodes in it. If buildNodes fails, the new effect and an incomplete list stay in
// place. A null space has capacity 0, so it works only for a package that yields no nodes.
bool CPostEffectParamContainer::attach(CPostEffect* effect, uint32_t capacity, void* nodeSpace) {
    if (effect == nullptr)
        return false;
    // The new reference comes before the old one is dropped, so attaching the effect already held
    // can't bring its count to zero in between.
    effect->addRef();
    if (m_effect != nullptr)
        m_effect->release();
    m_effect = effect;
    m_space = static_cast<uint8_t*>(nodeSpace);
    m_capacity = nodeSpace != nullptr ? capacity / 8 * 8 : 0;
    return buildNodes();
}

// ---- lookups ----

S_PE_VALUE_NODE* CPostEffectParamContainer::findByName(const char* name) const {
    const uint32_t hash = postEffectNameHash(name);
    for (S_PE_VALUE_NODE* node = m_first; node != nullptr; node = node->next)
        if (node->nameHash == hash)
            return node;
    return nullptr;
}

S_PE_VALUE_NODE* CPostEffectParamContainer::findBySemantic(const char* semantic) const {
    const uint32_t hash = postEffectNameHash(semantic);
    for (S_PE_VALUE_NODE* node = m_first; node != nullptr; node = node->next)
        if (node->semanticHash == hash)
            return node;
    return nullptr;
}

// Finds a node by list position, not by package index. The -1 of a failed getParameterIndex is
// rejected first, because masking would turn it into position 255. Only the first 256 nodes can be
// reached this way.
S_PE_VALUE_NODE* CPostEffectParamContainer::nodeAt(int32_t index) const {
    if (index == -1)
        return nullptr;
    // Positions compare with the index's low 8 bits, so 256 addresses the first node.
    const uint32_t position = uint32_t(index) & 0xFF;
    uint32_t at = 0;
    for (S_PE_VALUE_NODE* node = m_first; node != nullptr; node = node->next, ++at)
        if (at == position)
            return node;
    return nullptr;
}

S_PE_VALUE_NODE* CPostEffectParamContainer::findIndexNode(int32_t index, bool texture) const {
    for (S_PE_VALUE_NODE* node = m_first; node != nullptr; node = node->next)
        if (node->index == index && (node->typeCode == kPostEffectTextureTypeCode) == texture)
            return node;
    return nullptr;
}

int32_t CPostEffectParamContainer::getParameterIndex(const char* name) const {
    const uint32_t hash = postEffectNameHash(name);
    int32_t at = 0;
    for (S_PE_VALUE_NODE* node = m_first; node != nullptr; node = node->next, ++at)
        if (node->nameHash == hash)
            return at;
    return -1;
}

int32_t CPostEffectParamContainer::getParameterIndexBySemantic(const char* semantic) const {
    const uint32_t hash = postEffectNameHash(semantic);
    int32_t at = 0;
    for (S_PE_VALUE_NODE* node = m_first; node != nullptr; node = node->next, ++at)
        if (node->semanticHash == hash)
            return at;
    return -1;
}

// The getValue variants all end here. The returned pointer leads into the node itself, so later
// writes show through it and it is valid only as long as the node space.
const void* CPostEffectParamContainer::getNodeValue(const S_PE_VALUE_NODE* node, uint32_t* size, int32_t* type,
                                                    int32_t* count, bool* dirty) const {
    clearOutputs(size, type, count);
    if (dirty != nullptr)
        *dirty = false;
    if (node == nullptr)
        return nullptr;
    if (size != nullptr)
        *size = node->valueSize;
    if (type != nullptr)
        *type = node->typeCode;
    if (count != nullptr)
        *count = node->elementCount;
    if (dirty != nullptr)
        *dirty = node->dirty != 0;
    return const_cast<S_PE_VALUE_NODE*>(node)->value();
}

const void* CPostEffectParamContainer::getValue(const char* name, uint32_t* size, int32_t* type, int32_t* count) const {
    return getNodeValue(findByName(name), size, type, count, nullptr);
}

const void* CPostEffectParamContainer::getValueBySemantic(const char* semantic, uint32_t* size, int32_t* type,
                                                          int32_t* count) const {
    return getNodeValue(findBySemantic(semantic), size, type, count, nullptr);
}

const void* CPostEffectParamContainer::getValueAt(int32_t index, uint32_t* size, int32_t* type, int32_t* count) const {
    return getNodeValue(nodeAt(index), size, type, count, nullptr);
}

// ---- values ----

bool CPostEffectParamContainer::writeValue(S_PE_VALUE_NODE* node, const void* data, uint32_t size) {
    if (node == nullptr || node->index < 0 || data == nullptr)
        return false;
    S_PE_PARAMETER_DESC desc;
    // The size must equal the package's valueSize; shorter data is refused, unlike in
    // CPostEffectShader::setParameterByName. The node's own size is checked too, since it bounds
    // the copy.
    if (!m_effect->getPackage()->getParameterDesc(uint32_t(node->index), &desc) || desc.valueSize != size ||
        size > node->valueSize)
        return false;
    std::memcpy(node->value(), data, size);
    node->dirty = 1;
    return true;
}

bool CPostEffectParamContainer::setValue(const char* name, const void* data, uint32_t size) {
    return writeValue(findByName(name), data, size);
}

bool CPostEffectParamContainer::setValueBySemantic(const char* semantic, const void* data, uint32_t size) {
    return writeValue(findBySemantic(semantic), data, size);
}

bool CPostEffectParamContainer::setValueAt(int32_t index, const void* data, uint32_t size) {
    return writeValue(nodeAt(index), data, size);
}

bool CPostEffectParamContainer::writeTexture(S_PE_VALUE_NODE* node, const CDX11Texture* texture) {
    if (node == nullptr || node->typeCode != kPostEffectTextureTypeCode || node->index < 0 ||
        m_effect->getPackage()->getTexture(uint32_t(node->index)) == nullptr)
        return false;
    // Copies the pointer itself into the value bytes, so null is a legal value. No reference is
    // taken: the caller has to keep the texture alive while the node, or a slot filled from it, is
    // in use.
    std::memcpy(node->value(), &texture, sizeof texture);
    node->dirty = 1;
    return true;
}

bool CPostEffectParamContainer::setTexture(const char* name, const CDX11Texture* texture) {
    return writeTexture(findByName(name), texture);
}

bool CPostEffectParamContainer::setTextureBySemantic(const char* semantic, const CDX11Texture* texture) {
    return writeTexture(findBySemantic(semantic), texture);
}

bool CPostEffectParamContainer::setTextureAt(int32_t index, const CDX11Texture* texture) {
    return writeTexture(nodeAt(index), texture);
}

CDX11Texture* CPostEffectParamContainer::getTextureAt(int32_t index) const {
    S_PE_VALUE_NODE* node = nodeAt(index);
    if (node == nullptr || node->typeCode != kPostEffectTextureTypeCode || node->index < 0 ||
        m_effect->getPackage()->getTexture(uint32_t(node->index)) == nullptr)
        return nullptr;
    CDX11Texture* texture = nullptr;
    std::memcpy(&texture, node->value(), sizeof texture);
    return texture;
}

// Appends a node that no package record backs, with a zeroed value and semantic hash 0. The result
// is its list position, equal to the old m_nodeCount after a completed buildNodes, or -1.
int32_t CPostEffectParamContainer::addParameter(const char* name, int32_t typeCode, int32_t elementCount) {
    if (typeCode < 0 || elementCount < 0)
        return -1;
    // An element count of 0 takes the room of one: a 16-byte type needs 16 bytes for count 0 or 1
    // and 48 for count 3. The 64-bit product lets the next check reject sizes that don't fit 32
    // bits.
    const uint64_t size = uint64_t(getPostEffectTypeSize(uint32_t(typeCode))) * uint32_t(elementCount != 0 ? elementCount : 1);
    if (size == 0 || size > 0xFFFFFFFFu)
        return -1;
    if (appendNode(postEffectNameHash(name), 0, kPostEffectUnsetIndex, typeCode, elementCount, uint32_t(size)) == nullptr)
        return -1;
    return int32_t(m_nodeCount++);
}

// ---- render-target bindings ----

bool CPostEffectParamContainer::swapRenderTargets(int32_t keyA, int32_t keyB) {
    S_PE_RENDER_TARGET_BINDING* a = nullptr;
    S_PE_RENDER_TARGET_BINDING* b = nullptr;
    for (uint32_t i = 0; i < m_bindingCount; ++i) {
        if (m_bindings[i].key == keyA)
            a = &m_bindings[i];
        if (m_bindings[i].key == keyB)
            b = &m_bindings[i];
    }
    if (a == nullptr || b == nullptr)
        return false;
    // Only the keys change places; target, name and semantic stay in their entries. With keys 2
    // and 5, the target filed under 2 is found under 5 afterwards, and the reverse. Equal keys
    // find the same entry and change nothing.
    a->key = keyB;
    b->key = keyA;
    return true;
}

int32_t CPostEffectParamContainer::getBindingKey(uint32_t i) const {
    return i < m_bindingCount ? m_bindings[i].key : kPostEffectUnsetIndex;
}

const char* CPostEffectParamContainer::getBindingName(uint32_t i) const {
    return i < m_bindingCount ? m_bindings[i].name : nullptr;
}

} // namespace vxgl
