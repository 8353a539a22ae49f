// A post effect's technique (its functors in pass order, run between a snapshot of the context's
// render state and its restore) and its texture list (the named texture slots the functors find
// their sources and targets in). Both normally live inside the post effect's block, constructed
// in place with their arrays directly behind them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxgl/dx11/Surface.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/posteffect/PostEffectFunctor.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11Texture;

struct TextureListEntry {
    int32_t key;
    const char* name;
    const char* semantic;
    uint32_t nameHash;
    uint32_t semanticHash;
    CDX11Texture* texture;
};

class CPostEffectTextureList : public CResource {
public:
    static size_t sizeFor(uint32_t capacity) { return sizeof(CPostEffectTextureList) + capacity * sizeof(TextureListEntry); }
    // Constructs a list of capacity empty entries in memory (sizeFor bytes) with one reference;
    // owner null when the memory belongs to someone else.
    static CPostEffectTextureList* construct(void* memory, uint32_t capacity, IMemoryAllocator* owner);
    void destroySelf() override;

    // Updates the entry of key or takes the next empty one; the texture is held, the one there
    // released. False when the list is full.
    bool setTexture(int32_t key, CDX11Texture* texture, const char* name, const char* semantic);
    // Holds texture in the first entry whose semantic is "INPUT_SCENE"; false without one.
    bool setInputScene(CDX11Texture* texture);
    CDX11Texture* findTextureBySemantic(const char* semantic) const;
    // The texture of the first entry with key (may be null); null without one.
    CDX11Texture* findTexture(int32_t key) const;
    // Holds texture in the entry of key, releasing the one it held, and answers that one (a caller
    // that puts it back later holds its own reference meanwhile); null (nothing changes) without
    // an entry of key.
    CDX11Texture* replaceTexture(int32_t key, CDX11Texture* texture);
    const TextureListEntry* findEntryBySemanticHash(uint32_t hash) const;

    uint32_t getCapacity() const { return m_count; }
    const TextureListEntry* getEntry(uint32_t i) const { return i < m_count ? &m_entries[i] : nullptr; }

private:
    explicit CPostEffectTextureList(uint32_t capacity, TextureListEntry* entries, IMemoryAllocator* owner);
    ~CPostEffectTextureList() override;

    IMemoryAllocator* m_owner;
    uint32_t m_count;
    TextureListEntry* m_entries;
};

// The render state a technique run may change, taken before its functors run and set back after.
struct RenderStateSnapshot {
    void take(CDX11SynergisticGraphicsContext* context);
    // Records only the settings whose tracked value differs, then the scissor rectangle.
    void restore();

    CDX11SynergisticGraphicsContext* context = nullptr;
    bool blendEnable[8] = {};
    uint32_t blendWord = 0;
    bool alphaTest = false;
    uint32_t alphaFunction = 0;
    uint32_t alphaReference = 0;
    bool depthWrite = false;
    bool depthTest = false;
    uint32_t depthFunction = 0;
    bool scissorTest = false;
    bool hasScissor = false;
    S_SURFACE_VIEWPORT scissor{};
};

class CPostEffectTechnique : public CResource {
public:
    static constexpr size_t sizeFor(uint32_t passCount) {
        return sizeof(CPostEffectTechnique) + passCount * sizeof(CPostEffectFunctor*);
    }
    // Constructs the technique in memory (sizeFor bytes) with one reference and empty slots.
    static CPostEffectTechnique* construct(void* memory, int32_t index, uint32_t passCount, IMemoryAllocator* owner);
    void destroySelf() override;

    // Puts the functor into the first empty slot, which takes over the caller's reference; false
    // when all are taken.
    bool addFunctor(CPostEffectFunctor* functor);
    CPostEffectFunctor* getFunctor(uint32_t slot) const { return slot < m_passCount ? m_slots[slot] : nullptr; }
    // Runs every functor in slot order with depth writes and tests off, then restores the state;
    // true whatever the functors answer (true at once with no passes).
    bool execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                 CPostEffectShader* package);

    int32_t getIndex() const { return m_index; }
    uint32_t getPassCount() const { return m_passCount; }

private:
    CPostEffectTechnique(int32_t index, uint32_t passCount, CPostEffectFunctor** slots, IMemoryAllocator* owner)
        : m_owner(owner), m_index(index), m_passCount(passCount), m_slots(slots) {}
    ~CPostEffectTechnique() override;

    IMemoryAllocator* m_owner;
    int32_t m_index;
    uint32_t m_passCount;
    CPostEffectFunctor** m_slots;
};

} // namespace vxgl
