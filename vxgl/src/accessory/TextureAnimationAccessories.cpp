// The texture animation accessories and their creators.
#include "vxgl/accessory/TextureAnimationAccessories.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl {

namespace {

// Scroll row, flipbook row for each entry, in entry order.
const S_PARAM_ROW_DESC kAnimationRows[2 * kTexAnimationEntries] = {
    {"txC0", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrC0", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txC1", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrC1", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txC2", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrC2", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txC3", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrC3", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txNm", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrNm", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txS0", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrS0", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txS1", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrS1", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txS2", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrS2", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txS3", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrS3", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txEm", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrEm", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txGl", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrGl", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txOc", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrOc", 0, PARAM_TYPE_FLOAT4, 0, 0},
    {"txDm", 0, PARAM_TYPE_FLOAT4, 0, 0}, {"txCrDm", 0, PARAM_TYPE_FLOAT4, 0, 0},
};

struct AnimationType {
    const char* name;
    // Usage kind of the texture (-1: colour layer).
    int32_t kind;
};
// The position in this table is the entry number used all through the code: it selects the row
// pair in kAnimationRows, it is what entryOfKind returns and it is the type number of the
// creators. The orders must stay in step.
const AnimationType kAnimationTypes[kTexAnimationEntries] = {
    {"TexAnimationColor0", -1},         {"TexAnimationColor1", -1},        {"TexAnimationColor2", -1},
    {"TexAnimationColor3", -1},         {"TexAnimationNormalMap", 3},      {"TexAnimationShader0", 128},
    {"TexAnimationShader1", 129},       {"TexAnimationShader2", 130},      {"TexAnimationShader3", 131},
    {"TexAnimationEmissiveMap", 19},    {"TexAnimationGlossinessMap", 25}, {"TexAnimationOcclusionMap", 5},
    {"TexAnimationDirtMaskMap", 47},
};

constexpr uint32_t kGlossinessEntry = 10;
constexpr uint32_t kOcclusionEntry = 11;
constexpr int32_t kGlossinessKind = 25;
constexpr float kFlipbookEpsilon = 1.1920929e-5f;
constexpr int32_t kCoordinateSets = 8;

// Each row holds the offsets of two coordinate sets, the even one in x and y and the odd one in z
// and w, which is why four rows serve eight sets.
const char* const kTransformRows[4] = {"txTrs01", "txTrs23", "txTrs45", "txTrs67"};

// The entry of the all-textures table a texture slot's usage kind animates; -1 for none.
int32_t entryOfKind(int32_t kind) {
    // Glossiness has no case here because it is recognised by a slot's second code. Both occlusion
    // kinds, 5 and 11, lead to the same entry.
    switch (kind) {
    case 3:
        return 4;
    case 128:
    case 129:
    case 130:
    case 131:
        // The four kinds are consecutive, and so are their entries: 130 gives 7.
        return 5 + (kind - 128);
    case 19:
        return 9;
    case 5:
    case 11:
        return int32_t(kOcclusionEntry);
    case 47:
        return 12;
    default:
        return -1;
    }
}

// An all-zero row is the neutral state in either role: as a scroll row it gives no movement, and
// as a flipbook row it fails the epsilon test, which switches the flipbook off.
void writeZeroRow(CShaderParamBlock* table, uint32_t row) {
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    table->setVector4(row, zero);
}

} // namespace

// The elapsed time is n whole timer periods of length L plus s seconds. The scroll multiplies only
// the fractional part of one period's movement by n, which gives the same fraction as the full
// time but keeps the numbers small enough for float precision. With rate 0.25, L = 10, n = 3 and s
// = 3 it sums 0.75 + 0.5 * 3 = 2.25 and yields 0.25, just as 33 * 0.25 = 8.25 does. modf keeps the
// sign, so a negative rate yields an offset between -1 and 0.
void texAnimationOffset(const float scroll[4], const float flipbook[4], float s, uint32_t n, float L, float* u,
                        float* v) {
    float whole;
    const float periods = float(n);
    *u = std::modf(s * scroll[0] + (std::modf(L * scroll[0], &whole) * periods + scroll[2]), &whole);
    *v = std::modf(s * scroll[1] + (std::modf(L * scroll[1], &whole) * periods + scroll[3]), &whole);
    const float columns = flipbook[0];
    const float rows = flipbook[1];
    const float seconds = flipbook[2];
    // Written as a negated conjunction so that a NaN in one of the three values also ends here.
    // The scroll offset computed above stays valid in that case.
    if (!(std::fabs(columns) > kFlipbookEpsilon && std::fabs(rows) > kFlipbookEpsilon &&
          std::fabs(seconds) > kFlipbookEpsilon))
        return;
    // Fewer than one whole column or row leaves no cell to step to (the cell arithmetic would
    // divide by zero): the flipbook is off.
    const double wholeColumns = std::trunc(double(columns));
    // The product is truncated, not the factors: 4 columns by 2.5 rows make 10 cells.
    const double cells = std::trunc(double(rows) * double(columns));
    if (wholeColumns < 1.0 || std::trunc(double(rows)) < 1.0 || cells < 1.0)
        return;
    // Counts the cells shown since the start, plus the start cell in flipbook[3]. The sum is done
    // in double because the count keeps growing with the timer wraps, and it is truncated so that
    // a cell stands still until its time is up.
    const double step = std::trunc(double(L) / double(seconds) * double(periods) + double(flipbook[3]) +
                                   double(s) / double(seconds));
    // With 4 columns, 2 rows, 0.5 seconds per cell, L = 10, n = 1, s = 1.5 and start cell 0, the
    // step is 20 + 3 = 23 and the cell is 23 mod 8 = 7. That is row 1, column 3, so v grows by 0.5
    // and u by 0.75. The cell is added to the scroll offset, so the two effects combine and the
    // sum may pass 1.
    const double cell = std::fmod(step, cells);
    *v += float(std::trunc(cell / wholeColumns) / double(rows));
    *u += float(std::fmod(cell, wholeColumns) / double(columns));
}

// Reads the scroll row at firstRow and the flipbook row after it from the accessory's table, and
// writes the offset to the general block of the state manager. That block is shared, so
// accessories that animate the same coordinate set overwrite each other and the last one applied
// wins. A negative set stands for a texture without one and is ignored.
void CTexAnimationAccessoryBase::animate(CShader* shader, int32_t set, uint32_t firstRow) {
    if (set < 0 || set >= kCoordinateSets)
        return;
    CShaderStateManager* manager = shader != nullptr ? shader->getStateManager() : nullptr;
    CShaderParamBlock* table = accessoryTable(shader);
    CShaderParamBlock* shared = manager != nullptr ? manager->getBlock(CShaderStateManager::BLOCK_GENERAL) : nullptr;
    if (table == nullptr || shared == nullptr)
        return;
    // Set 5 picks row 5 / 2 = 2, txTrs45, and being odd it is written to the third and fourth
    // components below.
    const int32_t row = shared->findRow(kTransformRows[set / 2]);
    if (row < 0 || !shared->isUsed(uint32_t(row)))
        return;
    float u = 0.0f;
    float v = 0.0f;
    texAnimationOffset(rowFloats(table, firstRow), rowFloats(table, firstRow + 1), manager->getTime(),
                       manager->getTimerWraps(), manager->getTimerPeriod(), &u, &v);
    // The row is written back as a whole, so its current contents are read first; otherwise the
    // offset of the neighbouring set would be lost.
    const float* current = rowFloats(shared, uint32_t(row));
    float value[4] = {current[0], current[1], current[2], current[3]};
    value[(set & 1) * 2] = u;
    value[(set & 1) * 2 + 1] = v;
    shared->setVector4(uint32_t(row), value);
}

// ---- single texture ----

CSingleTexAnimationAccessory::CSingleTexAnimationAccessory(uint32_t entry, int32_t kind)
    : m_entry(entry), m_kind(kind), m_set(entry < 4 ? int32_t(entry) : 0) {}

// Chains only this entry's pair: entry 4 starts at row 8, so txNm becomes firstRow and txCrNm the
// row after it.
const S_PARAM_SET_DESC* CSingleTexAnimationAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 2, &kAnimationRows[2 * m_entry]);
}

// The flipbook row of a kind-K texture keeps what the parameter set holds.
bool CSingleTexAnimationAccessory::onAttach(CShader* shader) {
    if (CShaderParamBlock* table = accessoryTable(shader)) {
        writeZeroRow(table, m_declaration.firstRow);
        if (isColourLayer())
            writeZeroRow(table, m_declaration.firstRow + 1);
    }
    return true;
}

// A colour layer keeps the set given in the constructor, which is its own number. Other textures
// take the set of the first slot that matches, and stay on the earlier set if no slot does.
void CSingleTexAnimationAccessory::onTextureSlotsRegistered(CShader* shader) {
    const S_TEXTURE_SLOT_BLOCK* slots = shader != nullptr ? shader->getTextureBlock() : nullptr;
    if (isColourLayer() || slots == nullptr)
        return;
    for (uint32_t i = 0; i < slots->entryCount; ++i) {
        const S_TEXTURE_SLOT_ENTRY& slot = slots->entries()[i];
        // The occlusion map goes by either of its two usage kinds and never by the alternative.
        const bool match = m_entry == kOcclusionEntry
                               ? slot.firstCode == 5 || slot.firstCode == 11
                               : slot.firstCode == m_kind || slot.secondCode == m_kind;
        if (match) {
            m_set = slot.valueSlot;
            return;
        }
    }
}

void CSingleTexAnimationAccessory::applyTextures(CShader* shader) { animate(shader, m_set, m_declaration.firstRow); }

// ---- all textures ----

void CGeneralTexAnimationAccessory::registerCreator() {
    static CGeneralTextureAnimationAccessoryCreator creator;
    (void)creator;
}

const S_PARAM_SET_DESC* CGeneralTexAnimationAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 2 * kTexAnimationEntries, kAnimationRows);
}

bool CGeneralTexAnimationAccessory::onAttach(CShader* shader) {
    if (CShaderParamBlock* table = accessoryTable(shader)) {
        for (uint32_t i = 0; i < 2 * kTexAnimationEntries; ++i)
            writeZeroRow(table, m_declaration.firstRow + i);
    }
    return true;
}

void CGeneralTexAnimationAccessory::onTextureSlotsRegistered(CShader* shader) {
    // Clears the sets from an earlier registration, so an entry whose texture is gone is skipped
    // by applyTextures instead of animating an old set.
    std::fill(m_sets, m_sets + kTexAnimationEntries, -1);
    if (shader == nullptr)
        return;
    // Colour layers (and the stages past them) use the set of their stage; a layout naming more
    // stages than the table has entries is cut at the table.
    const uint32_t stages = std::min<uint32_t>(shader->getTextureLayout().stageCount, kTexAnimationEntries);
    // This can also fill entries from 4 upwards: six stages set entries 0 to 5. A matching texture
    // slot found below then replaces the stage number.
    for (uint32_t i = 0; i < stages; ++i)
        m_sets[i] = int32_t(i);
    const S_TEXTURE_SLOT_BLOCK* slots = shader->getTextureBlock();
    if (slots == nullptr)
        return;
    for (uint32_t i = 0; i < slots->entryCount; ++i) {
        const S_TEXTURE_SLOT_ENTRY& slot = slots->entries()[i];
        // The second code is consulted only when the first one names no entry, so a slot feeds one
        // entry at most.
        int32_t entry = entryOfKind(slot.firstCode);
        if (entry < 0 && slot.secondCode == kGlossinessKind)
            entry = int32_t(kGlossinessEntry);
        // There is no early exit, so of several slots for one entry the last decides, unlike in
        // the single texture accessory, where the first does.
        if (entry >= 0)
            m_sets[entry] = slot.valueSlot;
    }
}

// From the last entry down, so with several entries on one coordinate set the lowest one wins.
void CGeneralTexAnimationAccessory::applyTextures(CShader* shader) {
    for (int32_t i = int32_t(kTexAnimationEntries) - 1; i >= 0; --i) {
        // Entry i owns rows 2i and 2i + 1, in the order of kAnimationRows.
        if (m_sets[i] >= 0)
            animate(shader, m_sets[i], m_declaration.firstRow + 2 * uint32_t(i));
    }
}

// ---- creators ----

void CTextureAnimationAccessoryCreator::registerCreators() {
    // One creator for each entry. The second value is the type number that construct uses to look
    // up the usage kind, so it has to match the index of the name.
    static CTextureAnimationAccessoryCreator creators[kTexAnimationEntries] = {
        {kAnimationTypes[0].name, 0},   {kAnimationTypes[1].name, 1},   {kAnimationTypes[2].name, 2},
        {kAnimationTypes[3].name, 3},   {kAnimationTypes[4].name, 4},   {kAnimationTypes[5].name, 5},
        {kAnimationTypes[6].name, 6},   {kAnimationTypes[7].name, 7},   {kAnimationTypes[8].name, 8},
        {kAnimationTypes[9].name, 9},   {kAnimationTypes[10].name, 10}, {kAnimationTypes[11].name, 11},
        {kAnimationTypes[12].name, 12},
    };
    (void)creators;
}

const char* CTextureAnimationAccessoryCreator::nameOf(int32_t type) {
    return type >= 0 && type < int32_t(kTexAnimationEntries) ? kAnimationTypes[type].name : nullptr;
}

// The type number is checked before it is used as an index, and it also becomes the entry number
// of the accessory.
CShaderAccessory* CTextureAnimationAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                               const CShaderFile*) {
    if (memory == nullptr || m_type < 0 || m_type >= int32_t(kTexAnimationEntries))
        return nullptr;
    return new (memory) CSingleTexAnimationAccessory(uint32_t(m_type), kAnimationTypes[m_type].kind);
}

CShaderAccessory* CGeneralTextureAnimationAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                                      const CShaderFile*) {
    return memory != nullptr ? new (memory) CGeneralTexAnimationAccessory() : nullptr;
}

} // namespace vxgl
