// The shader state manager's stage programs: the register layout of a stage (system blocks, the
// general rows a shader uses, then the shader's own tables), the setters that switch a stage's
// program (one command per real change, rows re-attached only when needed), program layouts and
// the dispatch flush; and the material and skinning values the variant selection writes.
#include "vxgl/shader/ShaderStateManager.h"

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderRegisterTable.h"
#include "vxgl/shader/StageProgramBinding.h"

#include <algorithm>
#include <cstring>

namespace vxgl {

namespace {

// Gives the parameter blocks' rows their register places in each shader stage and uploads their
// changed values. A stage's range runs through the first four blocks, then the general rows the
// shader uses, then the tables in the shader slots; the walks that place rows must all keep this
// order. Places come from the program bound to a stage, or from a bound program layout for the
// stages it covers, which setStageProgram then leaves alone. Value setters mark rows dirty, and
// the commit and flush methods send the dirty rows that are in use.
constexpr int kSystemRowBlocks = 4;
// Command stage (the context's order: vertex, pixel, geometry, hull, domain, compute) of each
// parameter-order stage.
constexpr int kCommandStageOf[6] = {0, 1, 3, 4, 2, 5};

const void* bindingProgram(const CStageProgramBinding* binding) {
    return binding != nullptr ? static_cast<const void*>(binding->program) : nullptr;
}

void recordStageShader(CDX11SynergisticGraphicsContext* context, int commandStage, const void* program) {
    switch (commandStage) {
    case 0:
        context->setVertexShader(program);
        break;
    case 1:
        context->setPixelShader(program);
        break;
    case 2:
        context->setGeometryShader(program);
        break;
    case 3:
        context->setHullShader(program);
        break;
    case 4:
        context->setDomainShader(program);
        break;
    default:
        context->setComputeShader(program);
        break;
    }
}

uint32_t countGeneralRows(const CShaderParamBlock* general, int stage, uint64_t mask) {
    uint32_t count = 0;
    for (uint32_t n = 0; n < general->rowCount && n < CShaderParamBlock::kMaxRows; ++n) {
        // A row takes a register only when the mask selects it and the stage has a place for it.
        // With rows 0, 1 and 2 in the mask and row 1 at -1 here, the count is 2.
        if ((mask & CShaderParamBlock::rowBit(n)) != 0 && general->row(n).stageIndex[stage] != -1)
            ++count;
    }
    return count;
}

} // namespace

CShaderProgramLayout::CShaderProgramLayout(uint64_t usageMask, const int32_t counts[6])
    : m_usageMask(usageMask) {
    std::copy(counts, counts + 6, m_counts);
}

// Returns the first register after the system rows, where the shader's own tables begin. With 3,
// 2, 0 and 4 rows in the four blocks and 2 selected general rows, the result is 11. A null shader
// selects no general rows.
int32_t CShaderStateManager::getRegisterBase(int stage, const CShader* shader) const {
    uint32_t base = 0;
    for (int b = 0; b < kSystemRowBlocks; ++b)
        base += m_slots[b]->stageRowCounts[stage];
    const uint64_t mask = shader != nullptr ? shader->getGeneralUsageMask() : 0;
    return int32_t(base + countGeneralRows(m_slots[BLOCK_GENERAL], stage, mask));
}

bool CShaderStateManager::bindSystemRows(int stage, CStageProgramBinding* binding,
                                         const CShader* shader) const {
    uint32_t position = 0;
    for (int b = 0; b < kSystemRowBlocks; ++b) {
        if (!binding->bindRows(stage, m_slots[b], position, ~uint64_t(0)))
            return false;
        position += m_slots[b]->stageRowCounts[stage];
    }
    const uint64_t mask = shader != nullptr ? shader->getGeneralUsageMask() : 0;
    return binding->bindRows(stage, m_slots[BLOCK_GENERAL], position, mask);
}

void CShaderStateManager::attachShaderSlots(int stage, CStageProgramBinding* binding, uint32_t base,
                                            bool changed) {
    for (int slot = kSystemBlockCount; slot < kBlockSlotCount; ++slot) {
        CShaderParamBlock* block = m_slots[slot];
        if (block == nullptr)
            continue;
        block->bindLocations(stage, binding, base, changed);
        base += block->stageRowCounts[stage];
    }
}

// Here the general block's own stageRowCounts moves the base on, while getRegisterBase counts rows
// from the shader's mask. The two have to agree, or the shader tables after the general rows land
// on the wrong registers.
void CShaderStateManager::attachStageRows(int stage, CStageProgramBinding* binding, bool changed) {
    uint32_t base = 0;
    for (int b = 0; b < kSystemRowBlocks; ++b) {
        m_slots[b]->bindLocations(stage, binding, base, changed);
        base += m_slots[b]->stageRowCounts[stage];
    }
    CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
    general->bindLocationsSelected(stage, binding, base, changed);
    base += general->stageRowCounts[stage];
    attachShaderSlots(stage, binding, base, changed);
}

void CShaderStateManager::attachPixelCopies(const CStageProgramBinding* vertex, bool changed) {
    // Without places every bound table is walked all the same: a table shared between shaders may
    // keep places from a program bound while it was not, and must not write there for this one.
    const CStageProgramBinding* copies = vertex != nullptr ? vertex->pixelCopies : nullptr;
    // The places come from the vertex program's binding, but the rows they describe are the pixel
    // stage's, so the base counts pixel rows.
    constexpr int stage = SHADER_STAGE_PIXEL;
    uint32_t base = 0;
    for (int b = 0; b < kSystemRowBlocks; ++b) {
        m_slots[b]->bindPixelCopies(copies, base, changed);
        base += m_slots[b]->stageRowCounts[stage];
    }
    CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
    general->bindPixelCopiesSelected(copies, base, changed);
    base += general->stageRowCounts[stage];
    for (int slot = kSystemBlockCount; slot < kBlockSlotCount; ++slot) {
        CShaderParamBlock* block = m_slots[slot];
        if (block == nullptr)
            continue;
        block->bindPixelCopies(copies, base, changed);
        base += block->stageRowCounts[stage];
    }
}

// Rows are attached when the binding differs from the last one or the stage counts as changed; the
// same non-null binding on an unchanged stage attaches nothing. A stage covered by the bound
// program layout skips this, since bindProgramLayout has attached its rows. The new program is
// stored in either case, and recorded if there is a context.
void CShaderStateManager::setStageProgram(int stage, CStageProgramBinding* binding) {
    if (stage < 0 || stage >= 6)
        return;
    const int commandStage = kCommandStageOf[stage];
    const uint64_t recorded = m_context != nullptr ? m_context->getRecordCache().shaders[commandStage] : 0;
    if (m_programLayout == nullptr || m_programLayout->getCount(stage) < 0) {
        CStageProgramBinding* previous = m_stagePrograms[stage];
        // The stage also counts as changed when the context last recorded a program other than the
        // one stored here. Without a context the recorded value is 0, so a stored program that
        // isn't null counts as changed.
        const bool changed = m_stageChanged[stage] != 0 ||
                             uint64_t(reinterpret_cast<uintptr_t>(bindingProgram(previous))) != recorded;
        m_stageChanged[stage] = 0;
        if (changed || binding != previous) {
            attachStageRows(stage, binding, changed);
            if (stage == SHADER_STAGE_VERTEX)
                attachPixelCopies(binding, changed);
        } else if (binding == nullptr) {
            // Null stays null: the system blocks keep their places, but the shader slots may hold
            // tables that got places elsewhere, so these are walked again with no binding.
            if (stage == SHADER_STAGE_VERTEX)
                attachPixelCopies(nullptr, false);
            uint32_t base = 0;
            for (int b = 0; b < kSystemRowBlocks; ++b)
                base += m_slots[b]->stageRowCounts[stage];
            base += m_slots[BLOCK_GENERAL]->stageRowCounts[stage];
            attachShaderSlots(stage, nullptr, base, false);
        }
    }
    m_stagePrograms[stage] = binding;
    if (m_context != nullptr)
        recordStageShader(m_context, commandStage, bindingProgram(binding));
}

// Records no shader and ignores the context passed in, so setting the compute shader is left to
// the caller. If the stored binding then differs from the program in m_context's record cache, the
// next setStageProgram for this stage sees the mismatch and attaches again, unless a layout covers
// the stage.
void CShaderStateManager::setComputeProgramForDispatch(CDX11SynergisticGraphicsContext*,
                                                       CStageProgramBinding* binding) {
    constexpr int stage = SHADER_STAGE_COMPUTE;
    if (m_programLayout == nullptr || m_programLayout->getCount(stage) < 0) {
        const bool changed = m_stageChanged[stage] != 0;
        m_stageChanged[stage] = 0;
        if (changed || binding != m_stagePrograms[stage])
            attachStageRows(stage, binding, changed);
    }
    m_stagePrograms[stage] = binding;
}

void CShaderStateManager::setStagePrograms(CStageProgramBinding* vertex, CStageProgramBinding* pixel,
                                           CStageProgramBinding* hull, CStageProgramBinding* domain,
                                           CStageProgramBinding* geometry, CStageProgramBinding* compute) {
    setVertexProgram(vertex);
    setHullProgram(hull);
    setDomainProgram(domain);
    setGeometryProgram(geometry);
    setComputeProgram(compute);
    setPixelProgram(pixel);
}

// Returns false before touching any state when the layout doesn't suit the current shader, so the
// earlier layout stays bound. Null drops the layout and attaches nothing. The stored programs
// aren't changed here, only the row places.
bool CShaderStateManager::bindProgramLayout(CShaderProgramLayout* layout) {
    if (layout == m_programLayout)
        return true;
    if (layout != nullptr) {
        // The usage mask decides which general rows take registers, so another mask would shift
        // what follows them. A negative count marks a stage the layout doesn't cover.
        if (m_currentShader == nullptr || m_currentShader->getGeneralUsageMask() != layout->getUsageMask())
            return false;
        for (int stage = 0; stage < 6; ++stage) {
            if (layout->getCount(stage) >= 0 &&
                layout->getCount(stage) != m_currentShader->getRegisterCount(stage))
                return false;
        }
        layout->addRef();
    }
    if (m_programLayout != nullptr)
        m_programLayout->release();
    m_programLayout = layout;
    if (layout == nullptr)
        return true;
    for (int stage = 0; stage < 6; ++stage) {
        const uint64_t recorded =
            m_context != nullptr ? m_context->getRecordCache().shaders[kCommandStageOf[stage]] : 0;
        const bool changed =
            m_stageChanged[stage] != 0 ||
            uint64_t(reinterpret_cast<uintptr_t>(bindingProgram(m_stagePrograms[stage]))) != recorded;
        m_stageChanged[stage] = 0;
        attachStageRows(stage, layout->getBinding(stage), changed);
        if (stage == SHADER_STAGE_VERTEX)
            attachPixelCopies(layout->getBinding(stage), changed);
    }
    return true;
}

void CShaderStateManager::bindRegisterTable(CShaderRegisterTable* table) {
    if (table == m_registerTable)
        return;
    if (table != nullptr)
        table->addRef();
    if (m_registerTable != nullptr)
        m_registerTable->release();
    m_registerTable = table;
    if (table != nullptr)
        attachRegisterTable(table);
}

void CShaderStateManager::attachRegisterTable(const CShaderRegisterTable* table) {
    // The entries follow the layout's sources; a table of another usage mask lists other general
    // rows, and every later index would land on another row's entry.
    const uint64_t usage = m_currentShader != nullptr ? m_currentShader->getGeneralUsageMask() : 0;
    if (table->getMask() != usage)
        return;
    // The per-stage counters in next run on through all the calls below, so each block continues
    // where the one before it stopped. The calls must therefore keep the order of the register
    // layout.
    uint32_t next[kParamStageCount] = {};
    const bool force[kParamStageCount] = {};
    for (int b = 0; b < kSystemRowBlocks; ++b)
        m_slots[b]->bindRegisterTable(table, next, force);
    m_slots[BLOCK_GENERAL]->bindRegisterTableSelected(table, next, force);
    for (int slot = kSystemBlockCount; slot < kBlockSlotCount; ++slot)
        if (m_slots[slot] != nullptr)
            m_slots[slot]->bindRegisterTable(table, next, force);
}

void CShaderStateManager::flushForDispatch(CDX11SynergisticGraphicsContext* dispatch) {
    if (dispatch == nullptr)
        return;
    for (int slot = 0; slot < kBlockSlotCount; ++slot) {
        CShaderParamBlock* block = m_slots[slot];
        if (block == nullptr || slot == BLOCK_LIGHT_STRUCTURES)
            continue;
        // Only rows both changed and in use are sent, but the whole mask is cleared below, so a
        // mark on an unused row is dropped as well.
        const uint64_t mask = block->dirtyMask & block->usedMask;
        if (slot == BLOCK_GENERAL)
            block->uploadSelected(dispatch, mask);
        else
            block->upload(dispatch, mask);
        block->dirtyMask = 0;
    }
}

void CShaderStateManager::commitBlockStage(int slot, int stage) {
    if (slot < 0 || slot >= kBlockSlotCount || slot == BLOCK_LIGHT_STRUCTURES || stage < 0 || stage >= 6)
        return;
    CShaderParamBlock* block = m_slots[slot];
    if (block == nullptr || m_context == nullptr)
        return;
    const uint64_t mask = block->dirtyMask & block->usedMask;
    if (slot == BLOCK_GENERAL)
        block->uploadStageSelected(stage, m_context, mask);
    else
        block->uploadStage(stage, m_context, mask);
    block->dirtyMask = 0;
}

void CShaderStateManager::commitStage(int stage) {
    if (stage == SHADER_STAGE_VERTEX) {
        const CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
        // The derived matrices must be updated before the loop below: committing the transform
        // block clears its dirty mask, and this check would then find nothing. The update is left
        // out when the shader uses neither derived row.
        const uint64_t matrixRows = CShaderParamBlock::rowBit(ROW_L2W) | CShaderParamBlock::rowBit(ROW_W2P) |
                                    CShaderParamBlock::rowBit(ROW_W2S);
        if ((general->isUsed(ROW_L2P) || general->isUsed(ROW_L2WT)) &&
            (m_slots[BLOCK_TRANSFORM]->dirtyMask & matrixRows) != 0)
            updateDerivedMatrices();
    }
    for (int slot = 0; slot < kBlockSlotCount; ++slot)
        commitBlockStage(slot, stage);
}

// ---- material and skinning values ----

void CShaderStateManager::applyFormatMask(uint32_t a, const float colors[4][4]) {
    // Each colour has four bits of the mask: diffuse 0 to 3, ambient 4 to 7, specular 8 to 11,
    // emissive 12 to 15. The lowest bit of each group says whether the matching entry of colors is
    // read.
    CShaderParamBlock* material = m_slots[BLOCK_MATERIAL];
    static const float kOpaqueBlack[4] = {0, 0, 0, 1};
    if (a != m_formatMask) {
        const uint32_t b = m_formatMask;
        if (((a ^ b) & 0xFF) != 0) {
            auto bit = [a](int k) { return (a >> k & 1) != 0 ? 1.0f : 0.0f; };
            // Bit 1 fills the first and last components and bit 5 the middle two, each pair being
            // a value and its complement: a = 0x02 gives {1, 0, 1, 0} and a = 0x22 gives {1, 1, 0,
            // 0}.
            const float source[4] = {bit(1), bit(5), 1.0f - bit(5), 1.0f - bit(1)};
            material->setVector4(ROW_DIFF_SRC, source);
            if ((a & 0x1) == 0) {
                // With no diffuse colour the material counts as white, so the row is the base
                // colour itself. m_lastDiffuse has to turn white with it, because
                // setMaterialDiffuse and setMaterialColour rely on the row being base times that
                // value.
                material->setVector4(ROW_DIFF, m_materialBase);
                std::fill(std::begin(m_lastDiffuse), std::end(m_lastDiffuse), 1.0f);
            }
            if ((a & 0x10) == 0) {
                material->setVector4(ROW_AMB, m_materialBase);
                std::fill(std::begin(m_lastAmbient), std::end(m_lastAmbient), 1.0f);
            }
        }
        if (((a ^ b) & 0xFF00) != 0) {
            material->setBool(ROW_SPEC_ON, (a >> 8) & 0xF);
            const float source[4] = {float(a >> 9 & 1), float(a >> 13 & 1), 0, 0};
            material->setVector4(ROW_MAT_SRC, source);
            if ((a & 0x100) == 0)
                material->setVector4(ROW_SPEC, kOpaqueBlack);
            if ((a & 0x1000) == 0)
                material->setVector4(ROW_EMIS, kOpaqueBlack);
        }
        m_formatMask = a;
    }
    if ((a & 0x1) != 0)
        setMaterialDiffuse(colors[0]);
    if ((a & 0x10) != 0)
        setMaterialAmbient(colors[1]);
    if ((a & 0x100) != 0)
        setMaterialSpecular(colors[2]);
    if ((a & 0x1000) != 0)
        setMaterialEmissive(colors[3]);
}

void CShaderStateManager::setMaterialDiffuse(const float* c) {
    // Skipping is right only while the row equals the base colour times m_lastDiffuse. The
    // comparison is by bytes, so 0.0 and -0.0 count as different and are written again.
    if (std::memcmp(c, m_lastDiffuse, sizeof m_lastDiffuse) == 0)
        return;
    std::memcpy(m_lastDiffuse, c, sizeof m_lastDiffuse);
    const float value[4] = {m_materialBase[0] * c[0], m_materialBase[1] * c[1], m_materialBase[2] * c[2],
                            m_materialBase[3] * c[3]};
    m_slots[BLOCK_MATERIAL]->setVector4(ROW_DIFF, value);
}

void CShaderStateManager::setMaterialAmbient(const float* c) {
    if (std::memcmp(c, m_lastAmbient, sizeof m_lastAmbient) == 0)
        return;
    std::memcpy(m_lastAmbient, c, sizeof m_lastAmbient);
    const float value[4] = {m_materialBase[0] * c[0], m_materialBase[1] * c[1], m_materialBase[2] * c[2],
                            m_materialBase[3] * c[3]};
    m_slots[BLOCK_MATERIAL]->setVector4(ROW_AMB, value);
}

void CShaderStateManager::setMaterialSpecular(const float* color) {
    m_slots[BLOCK_MATERIAL]->setVector4(ROW_SPEC, color);
}
void CShaderStateManager::setMaterialEmissive(const float* color) {
    m_slots[BLOCK_MATERIAL]->setVector4(ROW_EMIS, color);
}

bool CShaderStateManager::setMaterialColour(const float colour[4]) {
    if (std::memcmp(m_materialBase, colour, sizeof m_materialBase) == 0)
        return false;
    std::memcpy(m_materialBase, colour, sizeof m_materialBase);
    // The object's colour multiplies the material's own diffuse and ambient colours (white where
    // the vertex format gives none), so every program reading them draws the object's tint and
    // alpha; the rows are marked only where the product changed.
    CShaderParamBlock* material = m_slots[BLOCK_MATERIAL];
    auto scaled = [this](const float* c, float out[4]) {
        for (int i = 0; i < 4; ++i)
            out[i] = m_materialBase[i] * c[i];
    };
    float value[4];
    // Works from the unscaled colours, so repeated calls don't build up: a diffuse of 0.5 under a
    // base of 1 and then 0.5 gives 0.5 and then 0.25.
    scaled(m_lastDiffuse, value);
    material->setVector4(ROW_DIFF, value);
    scaled(m_lastAmbient, value);
    material->setVector4(ROW_AMB, value);
    return true;
}

void CShaderStateManager::setBoneInfluenceCount(uint32_t n) {
    CShaderParamBlock* general = m_slots[BLOCK_GENERAL];
    int32_t current;
    std::memcpy(&current, general->row(ROW_BLOOP).value, 4);
    // An equal value is enough only if the row still reads its inline value; a row with another
    // kind of source is written again.
    if (general->row(ROW_BLOOP).sourceKind == PARAM_SOURCE_INLINE && current == int32_t(n))
        return;
    general->setInt(ROW_BLOOP, int32_t(n));
    // The three flags are bits 1, 0 and 2 of the count, in that order: n = 3 gives {1, 1, 0} and n
    // = 4 gives {0, 0, 1}.
    const uint32_t skin[3] = {(n >> 1) & 1, n & 1, (n >> 2) & 1};
    general->setBoolArray(ROW_SKIN, 0, 3, skin);
    // One weight flag per influence, in two elements of four floats: n = 3 gives 1, 1, 1, 0 and
    // then four zeros. Counts above 8 fill all eight.
    float mask[8] = {};
    for (uint32_t i = 0; i < 8 && i < n; ++i)
        mask[i] = 1.0f;
    std::memcpy(getWeightMaskStorage(), mask, sizeof mask);
    general->markRangeDirty(ROW_WMASK, 0, 2);
}

void CShaderStateManager::setPaletteFlag(bool on) {
    m_slots[BLOCK_GENERAL]->setFloat(ROW_MAT_IDX, on ? 1.0f : 0.0f);
}

void CShaderStateManager::setLocalToWorldUsed(uint32_t elements) {
    // The count is in elements, three to a matrix, so 384 stands for 128 matrices. A pending range
    // is cut to the new count, so that it doesn't reach past the elements in use.
    S_PARAM_ROW& row = m_slots[BLOCK_TRANSFORM]->row(ROW_L2W);
    // The storage holds 128 matrices: the used count never reaches past it.
    elements = std::min<uint32_t>(elements, 384);
    m_localToWorldUsed = elements;
    row.elementCount = uint16_t(elements);
    if (row.pendingCount == 0)
        return;
    if (row.pendingStart >= elements) {
        row.pendingStart = 0;
        row.pendingCount = 0;
    } else if (uint32_t(row.pendingStart) + row.pendingCount > elements) {
        // With 45 elements, a range of 30 from element 30 is cut to 15.
        row.pendingCount = uint16_t(elements - row.pendingStart);
    }
}

// The test comes before the multiplication, which could wrap in 32 bits: 0x55555556 bones would
// otherwise give 2 elements.
void CShaderStateManager::setBoneMatrixCount(uint32_t bones) {
    setLocalToWorldUsed(bones > 128 ? 384 : 3 * bones);
}

} // namespace vxgl
