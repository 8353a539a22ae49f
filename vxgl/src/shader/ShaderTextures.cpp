// Texture binding of the shader base: the draw's material texture list, the register map of the
// pass's texture-slot block, the shadow provider's textures, slot names and coordinate sets, and
// the binding of the 16 pixel slots before a draw. Indices from the list and from the file are
// kept inside their tables: list entries to 16, layout stages to 8, slots to 16 (others go to
// the sink slot), coordinate-set values to 8.
#include "vxgl/shader/Shader.h"

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shadow/ShadowMapper.h"

#include <algorithm>
#include <cstring>

namespace vxgl {

namespace {

// Fills a table of pixel texture slots, with slot names and coordinate sets, and passes it to the
// context before a draw. setMaterial stores the draw's texture list and raises flags;
// updateTextureBindings then does the flagged work in a fixed order, since later steps can
// overwrite slots of earlier ones. The first slots hold the layout's stages and the special
// texture, followed by the shadow and jitter textures, while the register map can send list
// entries to other slots. A slot left at the unchanged marker isn't passed on, which differs from
// a null texture.
const char* const kStageSlotNames[8] = {"sStage0", "sStage1", "sStage2", "sStage3",
                                        "sStage4", "sStage5", "sStage6", "sStage7"};
const char* const kShadowSlotNames[4] = {"sShadow", "sShadow2", "sShadow3", "sShadow4"};
constexpr uint32_t kValueSlots = 8;

// A texture-slot block's slot field: with bit 6 set the slot counts down from 64.
int32_t textureBlockSlot(int16_t field) {
    return (field & 0x40) != 0 ? 64 - int32_t(field) : int32_t(field);
}

// Slot indices from files and lists land in the sink slot when they name none of the 16.
uint32_t pixelSlotOrSink(int32_t slot) {
    return slot >= 0 && slot < 16 ? uint32_t(slot) : CShader::kSinkSlot;
}

const S_TEXTURE_DATA* texContextEntry(CDX11TexContext* textures, uint32_t index) {
    return textures != nullptr ? textures->getEntry(int32_t(index)) : nullptr;
}

} // namespace

void CShader::resetTextureRegisterMap(S_TEXTURE_REGISTER_MAP& map) {
    // Every code starts out pointing at the sink slot with value slot 8, which means none, so a
    // code that the texture block doesn't name binds to the sink and writes no coordinate set.
    for (auto& table : map.tables) {
        for (S_TEXTURE_REGISTER_ENTRY& entry : table)
            entry = S_TEXTURE_REGISTER_ENTRY{int32_t(kSinkSlot), int32_t(kValueSlots), 0, nullptr};
    }
    map.highMark = 0;
    map.empty = 1;
}

void CShader::rebuildTextureRegisterMap() {
    // The reset has to come first, as registering only adds or replaces entries. The flag makes
    // the next updateTextureBindings bind through the new map.
    resetTextureRegisterMap(m_registerMap);
    registerTextureSlots(m_registerMap);
    m_flags |= FLAG_REGISTER_MAP;
}

// Table 0 is looked up by a list entry's first code and table 1 by its second; code 0 in the block
// means none. If two block entries give the same index in a table, the later one replaces the
// earlier.
void CShader::registerTextureSlots(S_TEXTURE_REGISTER_MAP& map) {
    if (m_textureBlock == nullptr || m_file == nullptr)
        return;
    const S_TEXTURE_SLOT_ENTRY* entries = m_textureBlock->entries();
    for (uint32_t i = 0; i < m_textureBlock->entryCount; ++i) {
        const S_TEXTURE_SLOT_ENTRY& entry = entries[i];
        const int32_t slot = textureBlockSlot(entry.slot);
        const int32_t s = int32_t(pixelSlotOrSink(slot));
        const int32_t v = entry.valueSlot >= 0 && entry.valueSlot < int32_t(kValueSlots)
                              ? entry.valueSlot
                              : int32_t(kValueSlots);
        const char* name = m_file->getString(entry.nameOffset);
        auto write = [&](int table, int16_t code) {
            const uint32_t index = textureRegisterIndex(uint16_t(code));
            if (index >= S_TEXTURE_REGISTER_MAP::kEntries)
                return;
            S_TEXTURE_REGISTER_ENTRY& target = map.tables[table][index];
            target.slot = s;
            target.valueSlot = v;
            target.name = name;
            // Value slot 8 (none) counts too: the mark then reaches 9, which the commit counts as 8.
            map.highMark = int16_t(std::max<int32_t>(map.highMark, v + 1));
            map.empty = 0;
        };
        if (entry.firstCode != 0)
            write(0, entry.firstCode);
        if (entry.secondCode != 0 && entry.secondCode != entry.firstCode)
            write(1, entry.secondCode);
    }
}

// Slots run in the order stages, special map, shadow maps, jitter: with 3 stages, a special map, 2
// shadow maps and jitter, the shadows start at 4, jitter is 6, and 7 slots are used before the
// texture block adds its extra ones. The block's names are written last and replace these.
void CShader::rebuildTextureSlotNames() {
    std::fill(m_slotNames, m_slotNames + kPixelTextureSlots, nullptr);
    const uint32_t N = std::min<uint32_t>(m_textureLayout.stageCount, 8);
    const uint32_t layoutFlags = m_textureLayout.flags;
    for (uint32_t i = 0; i < N; ++i)
        m_slotNames[i] = kStageSlotNames[i];
    const bool special = (layoutFlags & 0x20) != 0;
    if (special)
        m_slotNames[N] = "sSpMap";
    const int32_t w8 = m_lightConfiguration.words[8];
    if (w8 != 0) {
        const int32_t count = int32_t(getShadowTextureCount(m_lightConfiguration.words[9]));
        const int32_t start = int32_t(N) + (special ? 1 : 0);
        const int32_t used = start + count + ((w8 & 4) != 0 ? 1 : 0);
        if (start != m_shadowSlotStart || used != m_usedSlotCount || count != m_shadowSlotCount)
            m_flags |= FLAG_SHADOW_TEXTURES;
        m_shadowSlotStart = start;
        m_shadowSlotCount = count;
        m_usedSlotCount = used;
        // Shadow slots stay inside the 16 pixel slots.
        for (int32_t i = 0; i < count && start + i < int32_t(kPixelTextureSlots); ++i)
            m_slotNames[start + i] = kShadowSlotNames[i];
        if ((w8 & 4) != 0 && start + count < int32_t(kPixelTextureSlots))
            m_slotNames[start + count] = "sJitter";
    } else {
        // A start of -1 tells bindShadowTextures that there are no shadow slots.
        m_shadowSlotStart = -1;
        m_shadowSlotCount = 0;
        m_usedSlotCount = int32_t(N) + (special ? 1 : 0);
        m_flags &= ~uint32_t(FLAG_SHADOW_TEXTURES);
    }
    // The special map counts only when both 0x20 and 0x80 are set, as bindListTextures writes a
    // coordinate set for it only then.
    m_materialSlotCount = int32_t(N) + ((layoutFlags & 0xA0) == 0xA0 ? 1 : 0);
    if (m_textureBlock != nullptr && m_file != nullptr) {
        m_usedSlotCount += m_textureBlock->extraSlotCount;
        const S_TEXTURE_SLOT_ENTRY* entries = m_textureBlock->entries();
        for (uint32_t i = 0; i < m_textureBlock->entryCount; ++i)
            m_slotNames[pixelSlotOrSink(textureBlockSlot(entries[i].slot))] =
                m_file->getString(entries[i].nameOffset);
    }
}

// Compares how the textures are used, not which ones they are: texture indices are left out, so
// swapping textures alone doesn't make two lists differ. Entry 0 is compared by its second code
// only. The counts are clamped here as well, since a list passed in need not have been cut to its
// 16 entries.
bool materialsEqual(const S_MATERIAL_TEXTURE_LIST& a, const S_MATERIAL_TEXTURE_LIST& b) {
    if (a.totalCount != b.totalCount || a.primaryCount != b.primaryCount || a.specialIndex != b.specialIndex ||
        a.entries[0].secondCode != b.entries[0].secondCode)
        return false;
    const uint32_t total = std::min<uint32_t>(a.totalCount, S_MATERIAL_TEXTURE_LIST::kMaxEntries);
    const uint32_t primary = std::min<uint32_t>(a.primaryCount, total);
    for (uint32_t i = 1; i < primary; ++i) {
        const S_MATERIAL_TEXTURE_LIST_ENTRY& x = a.entries[i];
        const S_MATERIAL_TEXTURE_LIST_ENTRY& y = b.entries[i];
        if (x.coordinateSet != y.coordinateSet || x.secondCode != y.secondCode || x.firstBlend != y.firstBlend ||
            x.secondBlend != y.secondBlend)
            return false;
    }
    for (uint32_t i = std::max<uint32_t>(primary, 1); i < total; ++i) {
        const S_MATERIAL_TEXTURE_LIST_ENTRY& x = a.entries[i];
        const S_MATERIAL_TEXTURE_LIST_ENTRY& y = b.entries[i];
        if (x.coordinateSet != y.coordinateSet || x.firstCode != y.firstCode || x.secondCode != y.secondCode)
            return false;
    }
    return true;
}

// Fills the slots with a marker, not with null: updateTextureBindings skips a marked slot, so
// nothing is sent for it until a texture is written there.
void CShader::markTexturesDirty() {
    std::fill(m_pixelTextures, m_pixelTextures + kPixelTextureSlots, unchangedTexture());
}

bool CShader::setMaterial(const S_MATERIAL_TEXTURE_LIST& material, CDX11TexContext* textures, int32_t textureBase) {
    markTexturesDirty();
    S_MATERIAL_TEXTURE_LIST copy = material;
    // Counts from the model data never reach past the list's 16 entries.
    copy.totalCount = uint16_t(std::min<uint32_t>(material.totalCount, S_MATERIAL_TEXTURE_LIST::kMaxEntries));
    // Clamped against the total already cut: a total of 20 and a primary count of 18 both become
    // 16.
    copy.primaryCount = uint16_t(std::min<uint32_t>(material.primaryCount, copy.totalCount));
    const bool layouts = m_file != nullptr && m_file->getStateCount(4) != 0;
    // The comparison needs the old list, so it comes before the list is replaced. The flag is
    // raised only if the file has more than one layout to choose from.
    if (layouts && m_file->getStateCount(4) > 1 && (m_flags & FLAG_LAYOUT_VARIANT) == 0 &&
        !materialsEqual(copy, m_textureList))
        m_flags |= FLAG_LAYOUT_VARIANT;
    m_textureList = copy;
    if (textures != nullptr)
        textures->addRef();
    if (m_texContext != nullptr)
        m_texContext->release();
    m_texContext = textures;
    if (textureBase != 0) {
        for (uint32_t i = 0; i < m_textureList.totalCount; ++i)
            m_textureList.entries[i].textureIndex = uint16_t(m_textureList.entries[i].textureIndex + textureBase);
    }
    m_flags |= FLAG_TEXTURES | FLAG_REGISTER_MAP;
    if (m_lightConfiguration.words[8] != 0)
        m_flags |= FLAG_SHADOW_TEXTURES;
    else
        m_flags &= ~uint32_t(FLAG_SHADOW_TEXTURES);
    // A layout-aware shader doesn't select a variant here; bindVariantTextures looks for a fitting
    // layout when the textures are bound.
    if (layouts && (m_flags & FLAG_LAYOUT_AWARE) == 0)
        return selectTextureVariant(m_textureList, m_texContext);
    return true;
}

// Primary entries fill the stages in order; stages without one get a null texture and their own
// number as coordinate set. With 2 primary entries and 4 stages, slots 2 and 3 are null with sets
// 2 and 3. The returned count is the one rebuildTextureSlotNames worked out.
int32_t CShader::bindListTextures(const S_MATERIAL_TEXTURE_LIST& L, CDX11TexContext* S, float* V,
                                  const S_TEXTURE_DATA** T) {
    const uint32_t N = std::min<uint32_t>(m_textureLayout.stageCount, 8);
    V[0] = 0;
    uint32_t i = 0;
    if (S != nullptr) {
        const uint32_t primary =
            std::min<uint32_t>({L.primaryCount, N, S_MATERIAL_TEXTURE_LIST::kMaxEntries});
        for (; i < primary; ++i) {
            V[i] = float(L.entries[i].coordinateSet);
            T[i] = texContextEntry(S, L.entries[i].textureIndex);
        }
    }
    for (; i < N; ++i) {
        T[i] = nullptr;
        V[i] = float(i);
    }
    const uint32_t flags = m_textureLayout.flags;
    if ((flags & 0x20) != 0 && N < 16) {
        const int32_t E = L.specialIndex;
        const bool valid = E >= 0 && E < int32_t(S_MATERIAL_TEXTURE_LIST::kMaxEntries);
        // Entry 0 isn't taken as the special texture when there are primary entries and a flag in
        // 0x140 is set. With flag 0x80 its coordinate set is still written below.
        const bool none = !valid || S == nullptr || (E == 0 && L.primaryCount > 0 && (flags & 0x140) != 0);
        T[N] = none ? nullptr : texContextEntry(S, L.entries[E].textureIndex);
        if ((flags & 0x80) != 0)
            V[N] = valid ? float(L.entries[E].coordinateSet) : 0.0f;
    }
    return m_materialSlotCount;
}

// Packs the qualifying entries into slots without gaps and, if asked to, looks for a layout that
// fits the result. The two early returns leave FLAG_LAYOUT_VARIANT as it is, so a pending search
// waits for a draw that has both a list and textures.
int32_t CShader::bindVariantTextures(const S_MATERIAL_TEXTURE_LIST& L, CDX11TexContext* S, float* V,
                                     const S_TEXTURE_DATA** T) {
    CShaderParamBlock* general =
        m_manager != nullptr ? m_manager->getBlock(CShaderStateManager::BLOCK_GENERAL) : nullptr;
    const uint32_t N = std::min<uint32_t>(m_textureLayout.stageCount, 8);
    if (L.totalCount == 0) {
        if (general != nullptr)
            general->setFloat(CShaderStateManager::ROW_STAGE_NUM, 0.0f);
        return 0;
    }
    if (S == nullptr) {
        for (uint32_t i = 0; i < N; ++i) {
            T[i] = nullptr;
            V[i] = 0;
        }
        return int32_t(N);
    }
    const uint32_t total = std::min<uint32_t>(L.totalCount, S_MATERIAL_TEXTURE_LIST::kMaxEntries);
    uint32_t next = 0;
    bool shuffled = false;
    const uint32_t usage = L.entries[0].secondCode;
    if (usage == 1 || usage == 4) {
        if (general != nullptr) {
            float value[4] = {1, 1, 0, 0};
            if (usage == 4) {
                const uint32_t bits[4] = {0xBF810204u, 0x3FFF0000u, 0, 0x40008102u};
                std::memcpy(value, bits, sizeof value);
            }
            if (m_file != nullptr && m_file->getProfile(1) < 0x10010) {
                for (float& v : value)
                    v *= 0.5f;
            }
            general->setVector4(CShaderStateManager::ROW_SA_MAP, value);
        }
        V[0] = float(L.entries[0].coordinateSet);
        T[0] = texContextEntry(S, L.entries[0].textureIndex);
        shuffled |= L.entries[0].coordinateSet != 0;
        next = 1;
    }
    // Only entries with second code 1 and second blend 4 take a slot, in list order: if entry 0
    // took slot 0 and entries 1 and 3 qualify, they go to slots 1 and 2.
    for (uint32_t j = 1; j < total && next < 8; ++j) {
        const S_MATERIAL_TEXTURE_LIST_ENTRY& entry = L.entries[j];
        if (entry.secondCode != 1 || entry.secondBlend != 4)
            continue;
        V[next] = float(entry.coordinateSet);
        T[next] = texContextEntry(S, entry.textureIndex);
        // The set counts as shuffled once a coordinate set differs from its slot number, such as
        // set 0 in slot 1.
        shuffled |= entry.coordinateSet != next;
        ++next;
    }
    if (general != nullptr)
        general->setFloat(CShaderStateManager::ROW_STAGE_NUM, float(next));
    if (m_file != nullptr && m_file->getStateCount(4) > 1 && (m_flags & FLAG_LAYOUT_VARIANT) != 0) {
        m_flags &= ~uint32_t(FLAG_LAYOUT_VARIANT);
        const uint32_t flags = m_textureLayout.flags;
        // A layout with more stages than needed fits only with flag 1, and one with fewer never
        // does.
        const bool countFits = next <= N && (next == N || (flags & 1) != 0);
        const bool accepts = (usage != 4 || (flags & 0x100) != 0) && (!shuffled || (flags & 0x208) != 0);
        if (!(countFits && accepts)) {
            S_TEXTURE_LAYOUT_RECORD key{};
            key.flags = (usage == 4 ? 0x100u : 0u) | (shuffled ? 8u : 0u);
            key.stageCount = next;
            for (uint32_t i = 0; i < next; ++i) {
                key.pairs[i][0] = 4;
                key.pairs[i][1] = 4;
            }
            findStateBlock4(key);
        }
    }
    // Stages beyond the filled ones are emptied too: 2 filled of 4 puts null in slots 2 and 3 and
    // returns 4. N was read before the search, so it is the stage count from before it.
    const uint32_t handled = std::min<uint32_t>(std::max(next, N), 8);
    for (uint32_t i = next; i < handled; ++i) {
        T[i] = nullptr;
        V[i] = 0;
    }
    return int32_t(handled);
}

void CShader::bindRegisteredTextures() {
    const uint32_t total = std::min<uint32_t>(m_textureList.totalCount, S_MATERIAL_TEXTURE_LIST::kMaxEntries);
    // Covers the entries after the primary ones. Each is looked up by both its codes and can land
    // in two slots, replacing a texture or coordinate set that the stage binding wrote there
    // before.
    for (uint32_t i = m_textureList.primaryCount; i < total; ++i) {
        const S_MATERIAL_TEXTURE_LIST_ENTRY& entry = m_textureList.entries[i];
        const uint32_t a = textureRegisterIndex(entry.firstCode);
        const uint32_t b = textureRegisterIndex(entry.secondCode);
        // Codes past the map have no entry: they bind to the sink slot.
        S_TEXTURE_REGISTER_ENTRY sinkA{int32_t(kSinkSlot), int32_t(kValueSlots), 0, nullptr};
        S_TEXTURE_REGISTER_ENTRY sinkB = sinkA;
        S_TEXTURE_REGISTER_ENTRY& A =
            a < S_TEXTURE_REGISTER_MAP::kEntries ? m_registerMap.tables[0][a] : sinkA;
        S_TEXTURE_REGISTER_ENTRY& B =
            b < S_TEXTURE_REGISTER_MAP::kEntries ? m_registerMap.tables[1][b] : sinkB;
        A.listIndex = int32_t(i);
        B.listIndex = int32_t(i);
        const S_TEXTURE_DATA* texture = texContextEntry(m_texContext, entry.textureIndex);
        const uint32_t slotA = pixelSlotOrSink(A.slot);
        const uint32_t slotB = pixelSlotOrSink(B.slot);
        m_pixelTextures[slotA] = texture;
        m_pixelTextures[slotB] = texture;
        // Value slot 8 means none; the 16 coordinate-set values keep only the first eight.
        if (A.valueSlot >= 0 && A.valueSlot < int32_t(kValueSlots))
            m_coordinateSets[A.valueSlot] = float(entry.coordinateSet);
        if (B.valueSlot >= 0 && B.valueSlot < int32_t(kValueSlots))
            m_coordinateSets[B.valueSlot] = float(entry.coordinateSet);
        m_slotNames[slotA] = A.name;
        m_slotNames[slotB] = B.name;
    }
    if (m_registerMap.highMark != 0)
        m_flags |= FLAG_COORDINATE_SETS;
}

void CShader::commitTextureCoordinateSets() {
    if ((m_textureLayout.flags & 0x208) == 0 || m_manager == nullptr)
        return;
    // The larger of the bound slots and the register mark, at most 8, tells how many values
    // matter: 3 bound slots and a mark of 5 give 5, while a mark of 9 is cut to 8.
    const int32_t M =
        std::min<int32_t>(std::max<int32_t>(m_boundSlotCount, std::min<int32_t>(m_registerMap.highMark, 8)),
                          int32_t(kValueSlots));
    float* storage = m_manager->getTextureIndexStorage();
    if (M <= 0 || std::memcmp(storage, m_coordinateSets, sizeof(float) * uint32_t(M)) == 0)
        return;
    // All eight values are copied although only M were compared. Writing to the storage doesn't
    // mark the row, so both of its elements of four floats are marked by hand.
    std::memcpy(storage, m_coordinateSets, sizeof(float) * kValueSlots);
    m_manager->getBlock(CShaderStateManager::BLOCK_GENERAL)
        ->markRangeDirty(CShaderStateManager::ROW_TEX_IDX, 0, 2);
}

void CShader::bindShadowTextures(CShadowMapper* provider, const S_TEXTURE_DATA** slots) {
    if (provider == nullptr || m_shadowSlotStart < 0)
        return;
    const int32_t count = std::min<int32_t>(m_shadowSlotCount, int32_t(CShadowMapper::kMaxShadowTextures));
    for (int32_t i = 0; i < count && m_shadowSlotStart + i < int32_t(kPixelTextureSlots); ++i)
        slots[m_shadowSlotStart + i] = provider->getShadowTexture(uint32_t(i));
    const int32_t jitter = m_shadowSlotStart + count;
    // Bit 2 of word 8 asks for the jitter texture, which goes right after the last shadow texture
    // and is left out past slot 15.
    if ((m_lightConfiguration.words[8] & 4) != 0 && jitter < int32_t(kPixelTextureSlots))
        slots[jitter] = provider->getJitterTexture();
}

void CShader::updateTextureBindings() {
    if ((m_flags & FLAG_TEXTURES) != 0) {
        m_boundSlotCount =
            (m_flags & FLAG_LAYOUT_AWARE) != 0
                ? bindVariantTextures(m_textureList, m_texContext, m_coordinateSets, m_pixelTextures)
                : bindListTextures(m_textureList, m_texContext, m_coordinateSets, m_pixelTextures);
        m_flags &= ~uint32_t(FLAG_TEXTURES);
        m_flags |= FLAG_COORDINATE_SETS;
    }
    // Runs after the stage binding, which can search for another layout, and before the flags
    // below are read, so a flag raised during it is still handled in this draw.
    refreshTechnique();
    if ((m_flags & FLAG_REGISTER_MAP) != 0) {
        if (m_registerMap.empty == 0)
            bindRegisteredTextures();
        m_flags &= ~uint32_t(FLAG_REGISTER_MAP);
    }
    if ((m_flags & FLAG_SHADOW_TEXTURES) != 0) {
        const S_SHADER_STATE_TABLE* table = m_manager != nullptr ? m_manager->getStateTable() : nullptr;
        if (table != nullptr && table->shadowProvider != nullptr)
            bindShadowTextures(table->shadowProvider, m_pixelTextures);
        m_flags &= ~uint32_t(FLAG_SHADOW_TEXTURES);
    }
    if ((m_flags & FLAG_COORDINATE_SETS) != 0) {
        commitTextureCoordinateSets();
        m_flags &= ~uint32_t(FLAG_COORDINATE_SETS);
    }
    if (m_context == nullptr)
        return;
    for (uint32_t i = 0; i < kPixelTextureSlots; ++i) {
        // Null is passed on like a texture; only the marker is skipped. The array isn't reset
        // here, so filled slots are passed again on later calls until markTexturesDirty puts the
        // marker back.
        if (m_pixelTextures[i] != unchangedTexture())
            m_context->setPixelTexture(i, m_pixelTextures[i]);
    }
}

} // namespace vxgl
