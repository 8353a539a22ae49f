// Variant selection of the shader base: the select and find slots of the six state tables, the
// guarded select forms and the per-draw selections of the model code (feature mask, vertex format,
// skinning, texture layout).
#include "vxgl/shader/Shader.h"

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

#include <algorithm>
#include <cstring>

namespace vxgl {

namespace {

// Gives the finders a typed pointer to record 0, or null when there is no file or the table is
// empty. They get it together with the record count, so the records of a table have to lie back to
// back in the layout of T.
template <typename T> const T* shaderStateRecords(const CShaderFile* file, int table) {
    return file != nullptr && file->getStateCount(table) > 0
               ? static_cast<const T*>(file->getStateRecord(table, 0))
               : nullptr;
}

constexpr float kSphereAddressHalf = 0.5f;

void setSphereAddressMap(CShaderParamBlock* general, uint32_t usage, uint32_t pixelProfile) {
    float value[4];
    switch (usage) {
    case 4: {
        // Copied as bit patterns through memcpy, so the four floats keep these exact bits.
        const uint32_t bits[4] = {0xBF810204u, 0x3FFF0000u, 0, 0x40008102u};
        std::memcpy(value, bits, sizeof value);
        break;
    }
    case 2:
        value[0] = 0, value[1] = 0, value[2] = 1, value[3] = 1;
        break;
    case 0:
        value[0] = 1, value[1] = 0, value[2] = 1, value[3] = 0;
        break;
    default:
        value[0] = 1, value[1] = 1, value[2] = 0, value[3] = 0;
        break;
    }
    // Scales whichever vector was chosen above: usage 2 gives (0, 0, 1, 1), or (0, 0, 0.5, 0.5)
    // when the profile is below 0x10010.
    if (pixelProfile < 0x10010) {
        for (float& v : value)
            v *= kSphereAddressHalf;
    }
    general->setVector4(CShaderStateManager::ROW_SA_MAP, value);
}

} // namespace

// Copies record n into the shader's own member for that table. The select*Variant methods test
// their requests against these copies, so a selection changes what the next draw is compared with.
// Here n is checked but table is not: it indexes m_selections directly and has to be 0 to 5, which
// setStateBlock checks for its callers.
bool CShader::selectStateBlock(int table, uint32_t n) {
    if (m_file == nullptr || n >= m_file->getStateCount(table))
        return false;
    m_selections[table] = int32_t(n);
    const void* record = m_file->getStateRecord(table, n);
    switch (table) {
    case 0:
        std::memcpy(&m_lightConfiguration, record, sizeof m_lightConfiguration);
        break;
    case 1:
        std::memcpy(&m_featureMask, record, sizeof m_featureMask);
        break;
    case 2:
        std::memcpy(&m_skinning, record, sizeof m_skinning);
        break;
    case 3:
        std::memcpy(&m_vertexFormat, record, sizeof m_vertexFormat);
        break;
    case 4:
        std::memcpy(&m_textureLayout, record, sizeof m_textureLayout);
        // A record naming 12 stages is kept as 8, the same limit the pair loops in
        // selectTextureVariant use.
        m_textureLayout.stageCount = std::min<uint32_t>(m_textureLayout.stageCount, 8);
        break;
    default:
        std::memcpy(&m_threeByteCode, record, sizeof m_threeByteCode);
        break;
    }
    // Raised even if n was already selected. setStateBlock and the find methods compare with
    // m_selections first to avoid that.
    m_flags |= FLAG_PROGRAMS | FLAG_TECHNIQUE;
    // Has to follow the copy above, since the rebuild should see the new record.
    if (table == 0 || table == 4)
        rebuildTextureSlotNames();
    return true;
}

// The numbered forms fix the table and do no comparison with the current selection, so calling one
// directly marks programs and technique again.
bool CShader::selectStateBlock0(uint32_t n) {
    return selectStateBlock(0, n);
}
bool CShader::selectStateBlock1(uint32_t n) {
    return selectStateBlock(1, n);
}
bool CShader::selectStateBlock2(uint32_t n) {
    return selectStateBlock(2, n);
}
bool CShader::selectStateBlock3(uint32_t n) {
    return selectStateBlock(3, n);
}
bool CShader::selectStateBlock4(uint32_t n) {
    return selectStateBlock(4, n);
}
bool CShader::selectStateBlock5(uint32_t n) {
    return selectStateBlock(5, n);
}

// Checks the table range before asking the file for a count, then returns true without touching
// any flag when n is already selected. False means nothing changed.
bool CShader::setStateBlock(int table, uint32_t n) {
    if (m_file == nullptr || table < 0 || table >= 6 || n >= m_file->getStateCount(table))
        return false;
    if (int32_t(n) == m_selections[table])
        return true;
    switch (table) {
    case 0:
        return selectStateBlock0(n);
    case 1:
        return selectStateBlock1(n);
    case 2:
        return selectStateBlock2(n);
    case 3:
        return selectStateBlock3(n);
    case 4:
        return selectStateBlock4(n);
    default:
        return selectStateBlock5(n);
    }
}

// Selects the best record the finder offers and returns whether it matched the key exactly. False
// can therefore still come with a new selection; a negative index leaves the old one in place.
bool CShader::findStateBlock0(const S_LIGHT_CONFIGURATION& key) {
    bool exact = false;
    const uint32_t count = m_file != nullptr ? m_file->getStateCount(0) : 0;
    const int32_t best =
        findLightConfiguration(shaderStateRecords<S_LIGHT_CONFIGURATION>(m_file, 0), count, key, &exact);
    if (best >= 0 && best != m_selections[0])
        selectStateBlock0(uint32_t(best));
    return exact;
}

// The key is stored even after an inexact match, so m_lightConfiguration may differ from the file
// record at m_selections[0]. A later selectStateBlock0 overwrites it with the record again.
bool CShader::selectPermutation(const S_LIGHT_CONFIGURATION& key) {
    const bool exact = findStateBlock0(key);
    // Selecting copies the block's own record; the shader keeps the key it was asked for, so the
    // same counts asked again find it unchanged.
    m_lightConfiguration = key;
    return exact;
}

bool CShader::findStateBlock1(uint32_t key) {
    bool exact = false;
    const uint32_t count = m_file != nullptr ? m_file->getStateCount(1) : 0;
    const int32_t best = findFeatureMask(shaderStateRecords<uint32_t>(m_file, 1), count, key, &exact);
    if (best >= 0 && best != m_selections[1])
        selectStateBlock1(uint32_t(best));
    return exact;
}

// May replace m_skinning. selectSkinningVariant relies on this when it reads the bone limit after
// the call.
bool CShader::findStateBlock2(const S_SKINNING_RECORD& key) {
    bool exact = false;
    const uint32_t count = m_file != nullptr ? m_file->getStateCount(2) : 0;
    const int32_t best = findSkinning(shaderStateRecords<S_SKINNING_RECORD>(m_file, 2), count, key, &exact);
    if (best >= 0 && best != m_selections[2])
        selectStateBlock2(uint32_t(best));
    return exact;
}

bool CShader::findStateBlock3(const S_VERTEX_FORMAT_RECORD& key) {
    bool exact = false;
    const uint32_t count = m_file != nullptr ? m_file->getStateCount(3) : 0;
    const int32_t best =
        findVertexFormat(shaderStateRecords<S_VERTEX_FORMAT_RECORD>(m_file, 3), count, key, &exact);
    if (best >= 0 && best != m_selections[3])
        selectStateBlock3(uint32_t(best));
    return exact;
}

// May replace m_textureLayout, so references to that member show the new record afterwards.
// selectTextureVariant checks its rules once more for this reason.
bool CShader::findStateBlock4(const S_TEXTURE_LAYOUT_RECORD& key) {
    bool exact = false;
    const uint32_t count = m_file != nullptr ? m_file->getStateCount(4) : 0;
    const int32_t best =
        findTextureLayout(shaderStateRecords<S_TEXTURE_LAYOUT_RECORD>(m_file, 4), count, key, &exact);
    if (best >= 0 && best != m_selections[4])
        selectStateBlock4(uint32_t(best));
    return exact;
}

bool CShader::findStateBlock5(uint32_t key) {
    bool exact = false;
    const uint32_t count = m_file != nullptr ? m_file->getStateCount(5) : 0;
    const int32_t best = findThreeByteCode(shaderStateRecords<uint32_t>(m_file, 5), count, key, &exact);
    if (best >= 0 && best != m_selections[5])
        selectStateBlock5(uint32_t(best));
    return exact;
}

// Returns true when there is nothing to choose from or the current record is good enough,
// otherwise whether the search was exact.
bool CShader::selectFeatureVariant(uint32_t mask) {
    // Only bits 0, 4 to 12 and 16 to 19 can trigger a search. A mask that differs in bit 1 alone
    // keeps the current record, but once a search runs it gets the whole mask.
    if (m_file != nullptr && m_file->getStateCount(1) > 1 && ((mask ^ m_featureMask) & 0xF1FF1) != 0)
        return findStateBlock1(mask);
    return true;
}

// Picks a vertex format record for the requested mask a, then passes the mask and colors to the
// manager. A file without format records returns early and leaves the manager untouched.
bool CShader::selectFormatVariant(uint32_t a, const float colors[4][4]) {
    if (m_file == nullptr || m_file->getStateCount(3) == 0)
        return true;
    bool result = true;
    const uint32_t b = m_vertexFormat.mask;
    if (a != b && m_file->getStateCount(3) > 1) {
        // The record may offer more than was asked for, never less. A surplus bit 4k+1 is accepted
        // only if bit k of the record's flags is set: with record mask 0x22 and a = 0x02, bit 5
        // differs, so k = 1 fits when flags has bit 1 and fails when flags is 0.
        bool fits = (a & ~b) == 0;
        for (int k = 0; k < 4 && fits; ++k) {
            if ((m_vertexFormat.flags >> k & 1) == 0 && ((a ^ b) >> (4 * k + 1) & 1) != 0)
                fits = false;
        }
        if (!fits)
            result = findStateBlock3(S_VERTEX_FORMAT_RECORD{0, a});
    }
    // Uses the requested mask, not the record's, so the manager learns what the vertices really
    // supply even after an inexact match.
    if (m_manager != nullptr)
        m_manager->applyFormatMask(a, colors);
    return result;
}

// Chooses a skinning record for the request and then sizes the manager's matrix range from the
// values that survived. The result is false only if a search ran and found no exact record;
// clipping b with a single record still returns true.
bool CShader::selectSkinningVariant(uint32_t a, uint32_t b, uint32_t flags, uint32_t c) {
    if (m_file == nullptr || m_file->getStateCount(2) == 0)
        return true;
    bool result = true;
    if (m_file->getStateCount(2) > 1) {
        const S_SKINNING_RECORD& R = m_skinning;
        // Flag 4 of the record waives the agreement on having bones, and flag 1 waives equal
        // influences. Bit 0x20 in the record needs the same bit in the request, while 0xC0 must be
        // equal. With flags 0, capacity 0, influences 4 and 60 bones, a request of a = 4, b = 50,
        // c = 0 fits, but b = 70 forces a search.
        const bool fits =
            ((R.flags & 4) != 0 || (R.bones != 0) == (b != 0)) && (R.bones >= b || b <= 1) &&
            R.capacity >= c && (R.capacity == 0 || c != 0) && ((R.flags & 1) != 0 || R.influences == a) &&
            ((flags & 0x20) != 0 || (R.flags & 0x20) == 0) && (flags & 0xC0) == (R.flags & 0xC0);
        if (!fits && !findStateBlock2(S_SKINNING_RECORD{flags & 0xE0, a, b, c})) {
            result = false;
            // Reads m_skinning after the search, so b is limited by the record now selected, not
            // the one that failed the test.
            b = std::min(b, m_skinning.bones);
        }
    } else {
        b = std::min(b, m_skinning.bones);
    }
    // Without bones the count comes from the influences: a = 3 gives 4, doubled to 8 under flag
    // 0x80, and 3 * 8 = 24 is passed on.
    uint32_t e = b != 0 ? b : a + 1;
    if ((flags & 0x80) != 0)
        e *= 2;
    if (m_manager != nullptr) {
        m_manager->setBoneInfluenceCount(a);
        // The cap equals 3 * 128, so b = 60 passes 180 and b = 130 passes 384.
        m_manager->setLocalToWorldUsed(e > 128 ? 384 : 3 * e);
        m_manager->setPaletteFlag(b != 0);
    }
    return result;
}

// Works in two parts. The first checks the current layout against the list and searches for
// another, but only while FLAG_LAYOUT_VARIANT is raised. The second writes the manager's rows on
// each call, because the list can change while the layout stays.
bool CShader::selectTextureVariant(const S_MATERIAL_TEXTURE_LIST& L, CDX11TexContext* S) {
    const uint32_t n = std::min<uint32_t>(L.primaryCount, S_MATERIAL_TEXTURE_LIST::kMaxEntries);
    const uint32_t total = std::min<uint32_t>(L.totalCount, S_MATERIAL_TEXTURE_LIST::kMaxEntries);
    const int32_t E = L.specialIndex;
    const uint8_t renderMode = m_context != nullptr ? m_context->getRenderModeByte() : 0;
    // A change of render mode forces a new check even if nobody else raised the flag.
    if ((renderMode != 0) != ((m_flags & FLAG_RENDER_MODE) != 0))
        m_flags |= FLAG_LAYOUT_VARIANT;
    bool result = true;
    if (m_file != nullptr && m_file->getStateCount(4) > 1 && (m_flags & FLAG_LAYOUT_VARIANT) != 0) {
        // Cleared before the check, so later calls skip it until the flag is raised again.
        m_flags &= ~uint32_t(FLAG_LAYOUT_VARIANT);
        auto coordinateRule = [&](const S_TEXTURE_LAYOUT_RECORD& layout) {
            // Entries bound through register codes must carry their value slot as coordinate set.
            if (total <= n || (layout.flags & 0x208) != 0)
                return true;
            for (uint32_t i = n; i < total; ++i) {
                const S_MATERIAL_TEXTURE_LIST_ENTRY& entry = L.entries[i];
                for (int t = 0; t < 2; ++t) {
                    const uint32_t code = t == 0 ? entry.firstCode : entry.secondCode;
                    const uint32_t index = textureRegisterIndex(code);
                    // Code 0 and codes beyond the register map put no demand on the layout.
                    if (code == 0 || index >= S_TEXTURE_REGISTER_MAP::kEntries)
                        continue;
                    // Slots of 8 and above are not compared. Slot 3 with coordinate set 2 rejects
                    // the layout.
                    const int32_t value = m_registerMap.tables[t][index].valueSlot;
                    if (value < 8 && value != int32_t(entry.coordinateSet))
                        return false;
                }
            }
            return true;
        };
        // Tests the special entry's coordinate set. Without layout flag 0x80, or with 0x40 or
        // 0x100, it must be set 0; otherwise it must equal the value slot that code 2 has in the
        // second table.
        auto specialRule = [&](const S_TEXTURE_LAYOUT_RECORD& layout) {
            if (E < 0 || E >= int32_t(S_MATERIAL_TEXTURE_LIST::kMaxEntries) || (layout.flags & 0x208) != 0)
                return true;
            const uint32_t set = L.entries[E].coordinateSet;
            if ((layout.flags & 0x80) == 0 || (layout.flags & 0x140) != 0)
                return set == 0;
            const uint32_t index = textureRegisterIndex(2);
            return int32_t(set) == m_registerMap.tables[1][index].valueSlot;
        };
        const S_TEXTURE_LAYOUT_RECORD& layout = m_textureLayout;
        const uint32_t N = layout.stageCount;
        // With flag 1 the layout's stage count is an upper limit: 2 textures fit 4 stages. Without
        // it the counts must match.
        bool fit = (layout.flags & 1) != 0 ? n <= N : n == N;
        bool identity = true;
        if (n > 0) {
            const uint32_t usage = L.entries[0].secondCode;
            // A first entry with second code 2 counts as having no second blend, so it does not
            // rule out a layout that lacks one.
            const uint32_t second = usage == 2 ? 0 : L.entries[0].secondBlend;
            if (layout.pairs[0][1] == 0 && second != 0)
                fit = false;
            if ((layout.flags & 0x100) == 0 && usage == 4)
                fit = false;
            // Layouts with flag 2 skip this comparison because their blends are passed to the
            // manager further down.
            if ((layout.flags & 2) == 0) {
                for (uint32_t i = 1; i < n && i < 8; ++i) {
                    if (layout.pairs[i][0] != L.entries[i].firstBlend ||
                        layout.pairs[i][1] != L.entries[i].secondBlend)
                        fit = false;
                }
            }
        }
        if ((layout.flags & 0x208) == 0) {
            for (uint32_t i = 0; i < n; ++i) {
                // Does not reject the layout by itself; it only adds bit 8 to the search key if a
                // search follows.
                if (L.entries[i].coordinateSet != i)
                    identity = false;
            }
        }
        if (!coordinateRule(layout))
            fit = false;
        if (E < 0) {
            if (!((layout.flags & 0x10) != 0 || (layout.flags & 0x60) == 0))
                fit = false;
        } else if (E == 0 && n > 0) {
            if ((layout.flags & 0x160) == 0 || ((layout.flags & 0x80) != 0 && (layout.flags & 0x208) == 0))
                fit = false;
        } else if ((layout.flags & 0x20) == 0 || !specialRule(layout)) {
            fit = false;
        }
        const bool secondMode = (layout.flags & 0x800) != 0;
        if (!(fit && secondMode == (renderMode != 0))) {
            // Starts at zero, so pairs past n stay 0. For n = 2 with sets 0 and 1, E = 1 and
            // render mode 0, the key has flags 0xA0 and stage count 2.
            S_TEXTURE_LAYOUT_RECORD key{};
            if (E < 0)
                key.flags = 0;
            else if (E == 0 && n > 0)
                key.flags = L.entries[0].secondCode == 4 ? 0x100 : 0x40;
            else
                key.flags =
                    E < int32_t(S_MATERIAL_TEXTURE_LIST::kMaxEntries) && L.entries[E].coordinateSet != 0
                        ? 0xA0
                        : 0x20;
            if (!identity)
                key.flags |= 8;
            if (renderMode != 0)
                key.flags |= 0x800;
            key.stageCount = n;
            for (uint32_t i = 0; i < n && i < 8; ++i) {
                key.pairs[i][0] = L.entries[i].firstBlend;
                key.pairs[i][1] = L.entries[i].secondBlend;
            }
            result = findStateBlock4(key);
            // The record found may still break the coordinate rules, as the key does not carry
            // register slots. The second search adds bit 8, which exempts a layout from both
            // rules, and its result replaces the first.
            if ((m_textureLayout.flags & 0x208) == 0 &&
                (!coordinateRule(m_textureLayout) || !specialRule(m_textureLayout))) {
                key.flags |= 8;
                result = findStateBlock4(key);
            }
        }
        m_flags = (m_flags & ~uint32_t(FLAG_RENDER_MODE)) | ((renderMode & 1) != 0 ? uint32_t(FLAG_RENDER_MODE) : 0u);
    }
    if (m_manager == nullptr)
        return result;
    CShaderParamBlock* general = m_manager->getBlock(CShaderStateManager::BLOCK_GENERAL);
    general->setFloat(CShaderStateManager::ROW_STAGE_NUM, S != nullptr ? float(n) : 0.0f);
    // Read after the searches, so the rows below match the layout finally selected.
    const uint32_t flags = m_textureLayout.flags;
    if ((flags & 2) != 0) {
        for (uint32_t i = 1; i < n && i < 8; ++i) {
            if (L.entries[i].firstBlend != m_manager->getTextureStageMode(int(i), 0) ||
                L.entries[i].secondBlend != m_manager->getTextureStageMode(int(i), 1)) {
                // One differing stage sends the whole list, hence the break. The cast relies on
                // both entry types having the same memory layout.
                m_manager->setTextureBlendStages(reinterpret_cast<const S_MATERIAL_TEXTURE_ENTRY*>(L.entries),
                                                 n);
                break;
            }
        }
    }
    if ((flags & 0x10) != 0) {
        float value[4] = {1, 0, 1, 0};
        if (E < 0)
            value[0] = 0, value[1] = 0, value[2] = 1, value[3] = 1;
        else if (E == 0 && n > 0 && (flags & 0x140) != 0)
            value[0] = 0, value[1] = 1, value[2] = 0, value[3] = 1;
        general->setVector4(CShaderStateManager::ROW_SP_MAP, value);
    }
    // Without a file the profile is 0, so the vector is halved: with no textures, usage 0 gives
    // (0.5, 0, 0.5, 0).
    if ((flags & 0x102) != 0)
        setSphereAddressMap(general, n > 0 ? L.entries[0].secondCode : 0,
                            m_file != nullptr ? m_file->getProfile(1) : 0);
    return result;
}

} // namespace vxgl
