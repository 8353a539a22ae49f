// Techniques and texture lists of post effects.
#include "vxgl/posteffect/PostEffectTechnique.h"

#include <new>

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectFile.h"
#include "vxgl/posteffect/PostEffectFunctor.h"

namespace vxgl {

namespace {

const uint32_t kInputSceneHash = postEffectNameHash("INPUT_SCENE");

// Takes the new reference before dropping the old one, so putting a texture into the slot that
// already holds it cannot free it in between: its count goes from 1 to 2 and back to 1. Passing
// null empties the slot.
void holdTexture(CDX11Texture*& slot, CDX11Texture* texture) {
    if (texture != nullptr)
        texture->addRef();
    if (slot != nullptr)
        slot->release();
    slot = texture;
}

} // namespace

// ---- texture list ----

CPostEffectTextureList::CPostEffectTextureList(uint32_t capacity, TextureListEntry* entries, IMemoryAllocator* owner)
    : m_owner(owner), m_count(capacity), m_entries(entries) {
    for (uint32_t i = 0; i < m_count; ++i)
        m_entries[i] = {kPostEffectUnsetIndex, nullptr, nullptr, 0, 0, nullptr};
}

// The memory must have room for the list and its entries, which follow directly behind the object.
// With a null owner, destroySelf runs the destructor but leaves the memory to the surrounding
// block.
CPostEffectTextureList* CPostEffectTextureList::construct(void* memory, uint32_t capacity, IMemoryAllocator* owner) {
    if (memory == nullptr)
        return nullptr;
    auto* entries = reinterpret_cast<TextureListEntry*>(static_cast<uint8_t*>(memory) + sizeof(CPostEffectTextureList));
    auto* list = new (memory) CPostEffectTextureList(capacity, entries, owner);
    list->m_refCount.store(1, std::memory_order_relaxed);
    return list;
}

CPostEffectTextureList::~CPostEffectTextureList() {
    for (uint32_t i = 0; m_entries != nullptr && i < m_count; ++i)
        holdTexture(m_entries[i].texture, nullptr);
}

void CPostEffectTextureList::destroySelf() {
    IMemoryAllocator* owner = m_owner;
    this->~CPostEffectTextureList();
    if (owner != nullptr)
        owner->free(this);
}

// A first pass looks for the key and a second for a free entry, so an update does not create a
// duplicate. A full list gives false. The name and semantic pointers are stored without copying,
// so the strings must outlive the entry.
bool CPostEffectTextureList::setTexture(int32_t key, CDX11Texture* texture, const char* name, const char* semantic) {
    TextureListEntry* entry = nullptr;
    for (uint32_t i = 0; i < m_count && entry == nullptr; ++i)
        if (m_entries[i].key == key)
            entry = &m_entries[i];
    for (uint32_t i = 0; i < m_count && entry == nullptr; ++i)
        if (m_entries[i].key == kPostEffectUnsetIndex)
            entry = &m_entries[i];
    if (entry == nullptr)
        return false;
    entry->key = key;
    entry->name = name;
    entry->semantic = semantic;
    entry->nameHash = postEffectNameHash(name);
    entry->semanticHash = postEffectNameHash(semantic);
    holdTexture(entry->texture, texture);
    return true;
}

// Compares hashes, not strings. Free entries are skipped because their hash is 0 and a search for
// 0 would otherwise find one.
const TextureListEntry* CPostEffectTextureList::findEntryBySemanticHash(uint32_t hash) const {
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].key != kPostEffectUnsetIndex && m_entries[i].semanticHash == hash)
            return &m_entries[i];
    return nullptr;
}

// Changes the texture alone; setTexture must already have given an entry the INPUT_SCENE semantic.
// The list keeps its reference after the run, until another texture replaces it or the list is
// destroyed.
bool CPostEffectTextureList::setInputScene(CDX11Texture* texture) {
    auto* entry = const_cast<TextureListEntry*>(findEntryBySemanticHash(kInputSceneHash));
    if (entry == nullptr)
        return false;
    holdTexture(entry->texture, texture);
    return true;
}

CDX11Texture* CPostEffectTextureList::findTextureBySemantic(const char* semantic) const {
    const TextureListEntry* entry = findEntryBySemanticHash(postEffectNameHash(semantic));
    return entry != nullptr ? entry->texture : nullptr;
}

// The result carries no added reference, so a caller that keeps it must add one.
CDX11Texture* CPostEffectTextureList::findTexture(int32_t key) const {
    for (uint32_t i = 0; i < m_count; ++i)
        if (m_entries[i].key == key)
            return m_entries[i].texture;
    return nullptr;
}

CDX11Texture* CPostEffectTextureList::replaceTexture(int32_t key, CDX11Texture* texture) {
    for (uint32_t i = 0; i < m_count; ++i) {
        if (m_entries[i].key != key)
            continue;
        CDX11Texture* previous = m_entries[i].texture;
        holdTexture(m_entries[i].texture, texture);
        return previous;
    }
    return nullptr;
}

// ---- render-state snapshot ----

void RenderStateSnapshot::take(CDX11SynergisticGraphicsContext* from) {
    // This reference is held until restore, so a take needs a matching restore or the context
    // keeps an extra one.
    from->addRef();
    context = from;
    const CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = from->getRecordCache();
    for (int t = 0; t < 8; ++t)
        blendEnable[t] = cache.blendEnable[t];
    blendWord = cache.blendWords[0];
    alphaTest = cache.alphaTest;
    alphaFunction = cache.alphaFunc;
    alphaReference = cache.alphaReference;
    depthWrite = cache.depthWrite;
    depthTest = cache.depthTest;
    depthFunction = cache.depthFunc;
    scissorTest = cache.scissorTest;
    const S_RENDER_TARGET_SET* set = from->getRenderTargetSet();
    hasScissor = set != nullptr && set->scissors != nullptr;
    if (hasScissor)
        scissor = set->scissors[0];
}

// Clearing the context at the end makes a second call do nothing.
void RenderStateSnapshot::restore() {
    if (context == nullptr)
        return;
    // The cached setters record a command only for a value that differs from the tracked one.
    for (uint32_t t = 0; t < 8; ++t)
        context->setBlendEnable(t, blendEnable[t]);
    context->setBlendMode(blendWord);
    context->setAlphaTestEnable(alphaTest);
    context->setAlphaTestFunc(alphaFunction, alphaReference);
    context->setDepthWriteEnable(depthWrite);
    context->setDepthTestEnable(depthTest);
    context->setDepthFunc(depthFunction);
    context->setScissorEnable(scissorTest);
    // The rectangle is put back if there was one to save and a target set is bound now.
    if (hasScissor && context->getRenderTargetSet() != nullptr)
        context->setScissorRect(scissor);
    context->release();
    context = nullptr;
}

// ---- technique ----

CPostEffectTechnique* CPostEffectTechnique::construct(void* memory, int32_t index, uint32_t passCount,
                                                      IMemoryAllocator* owner) {
    if (memory == nullptr)
        return nullptr;
    // The slot array lies directly behind the object, so the memory must hold sizeFor(passCount)
    // bytes. The slots are cleared first: addFunctor treats null as free, and the destructor
    // releases the others.
    auto* slots = reinterpret_cast<CPostEffectFunctor**>(static_cast<uint8_t*>(memory) + sizeof(CPostEffectTechnique));
    for (uint32_t i = 0; i < passCount; ++i)
        slots[i] = nullptr;
    auto* technique = new (memory) CPostEffectTechnique(index, passCount, slots, owner);
    technique->m_refCount.store(1, std::memory_order_relaxed);
    return technique;
}

CPostEffectTechnique::~CPostEffectTechnique() {
    for (uint32_t i = 0; i < m_passCount; ++i) {
        if (m_slots[i] != nullptr)
            m_slots[i]->release();
        m_slots[i] = nullptr;
    }
}

void CPostEffectTechnique::destroySelf() {
    IMemoryAllocator* owner = m_owner;
    this->~CPostEffectTechnique();
    if (owner != nullptr)
        owner->free(this);
}

// Takes over the caller's reference without adding one; on false the reference stays with the
// caller. The first free slot is used, so functors run in the order they were added.
bool CPostEffectTechnique::addFunctor(CPostEffectFunctor* functor) {
    for (uint32_t i = 0; i < m_passCount; ++i) {
        if (m_slots[i] == nullptr) {
            m_slots[i] = functor;
            return true;
        }
    }
    return false;
}

bool CPostEffectTechnique::execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                   CPostEffectShader* package) {
    // Having no passes or no context counts as success, not as an error.
    if (m_passCount == 0 || context == nullptr)
        return true;
    // The snapshot covers blend, alpha test and scissor states as well as the two depth switches
    // changed here. With depth writes off, drawing leaves the depth buffer as it was, and with the
    // depth test off its contents cannot reject pixels.
    RenderStateSnapshot snapshot;
    snapshot.take(context);
    if (snapshot.depthWrite)
        context->setDepthWriteEnable(false);
    if (snapshot.depthTest)
        context->setDepthTestEnable(false);
    // A failing functor does not stop the ones after it.
    for (uint32_t i = 0; i < m_passCount; ++i)
        if (m_slots[i] != nullptr)
            m_slots[i]->execute(container, context, package);
    snapshot.restore();
    return true;
}

} // namespace vxgl
