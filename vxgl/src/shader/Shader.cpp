// The shader base: construction and destruction, set-up over a shader file, resource creation,
// the draw and dispatch cycles, technique resolution, parameter sets and parameter access.
#include "vxgl/shader/Shader.h"

#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/StageProgramBinding.h"
#include "vxgl/shadow/ShadowMapper.h"
#include "vxgl/system/System.h"

#include <algorithm>
#include <cstring>

namespace vxgl {

namespace {

// Stages in the order their programs are created (parameter order).
constexpr int kShaderCreateOrder[6] = {0, 1, 2, 3, 4, 5};

// Maps a stage number to its index in the pass record; a number outside 0 to 4 yields the compute
// index. Callers treat a negative index as no program for that stage.
int16_t shaderPassProgram(const S_SHADER_PASS_RECORD& record, int stage) {
    switch (stage) {
    case 0:
        return record.vertex;
    case 1:
        return record.pixel;
    case 2:
        return record.hull;
    case 3:
        return record.domain;
    case 4:
        return record.geometry;
    default:
        return record.compute;
    }
}

void releaseShaderParamTable(CShaderParamBlock* table) {
    // A count that is already 0 is left alone, so it cannot wrap. When the last reference goes,
    // only a table with an allocator is destroyed here; the memory of others is not this
    // function's to free.
    if (table == nullptr || table->referenceCount == 0)
        return;
    if (--table->referenceCount == 0 && table->allocator != nullptr)
        CShaderParamBlock::destroy(table);
}

void retainShaderParamTable(CShaderParamBlock* table) {
    if (table != nullptr)
        ++table->referenceCount;
}

} // namespace

CShader::CShader() {
    // The creator holds the first reference. Relaxed order is enough because no other thread can
    // know the object yet.
    m_refCount.store(1, std::memory_order_relaxed);
    m_flags = FLAG_TEXTURES | FLAG_LAYOUT_VARIANT | FLAG_REGISTER_MAP | FLAG_COORDINATE_SETS;
    m_textureList.specialIndex = -1;
    resetTextureRegisterMap(m_registerMap);
}

CShader::~CShader() {
    // The bindings go before the file, because the lengths of the binding arrays are asked from
    // the file.
    if (m_file != nullptr) {
        CShader::releaseShaderFile();
        m_file->release();
        m_file = nullptr;
    }
    // The manager lets go of this shader while its tables are still held. The same test further
    // down covers a shader without an own table.
    if (m_manager != nullptr && m_ownTable != nullptr && m_manager->getCurrentShader() == this)
        m_manager->bindShader(nullptr);
    for (CShaderParamBlock*& table : m_stageTables) {
        releaseShaderParamTable(table);
        table = nullptr;
    }
    if (m_texContext != nullptr) {
        m_texContext->release();
        m_texContext = nullptr;
    }
    if (m_manager != nullptr) {
        if (m_manager->getCurrentShader() == this)
            m_manager->bindShader(nullptr);
        m_manager->release();
        m_manager = nullptr;
    }
    if (m_context != nullptr) {
        m_context->release();
        m_context = nullptr;
    }
}

void CShader::destroySelf() {
    // Read before the destructor runs, since the member cannot be used afterwards. Without an
    // allocator the object is only destroyed and its memory stays with whoever supplied it.
    IMemoryAllocator* allocator = m_blockAllocator;
    // The block starts with the whole object, which is not where the shader part sits when the
    // class has another base first (the effect shaders).
    void* block = dynamic_cast<void*>(this);
    this->~CShader();
    if (allocator != nullptr)
        allocator->free(block);
}

// Destroys the program bindings but keeps the file and the arrays themselves, so the entries can
// be filled again.
void CShader::releaseShaderFile() {
    if (m_file == nullptr)
        return;
    for (int stage = 0; stage < kShaderFileStageCount; ++stage) {
        CStageProgramBinding** array = m_bindings[stage];
        if (array == nullptr)
            continue;
        for (uint32_t n = 0; n < m_file->getProgramCount(stage); ++n) {
            if (array[n] != nullptr) {
                // The manager must not go on pointing at a binding that is about to be destroyed.
                if (m_manager != nullptr && m_manager->getStageProgram(stage) == array[n])
                    m_manager->setStageProgram(stage, nullptr);
                destroyStageProgramBinding(array[n]);
                array[n] = nullptr;
            }
        }
    }
}

// Null covers both an index out of range and a program that has not been created yet.
CStageProgramBinding* CShader::getBinding(int stage, uint32_t n) const {
    if (m_file == nullptr || stage < 0 || stage >= kShaderFileStageCount || m_bindings[stage] == nullptr ||
        n >= m_file->getProgramCount(stage))
        return nullptr;
    return m_bindings[stage][n];
}

// ---- set-up ----

bool CShader::setup(CDX11SynergisticGraphicsContext* context, IMemoryAllocator* allocator, CShaderFile* file,
                    void* ownTableMemory, const S_PARAM_SET_DESC* ownDescription, uint32_t stageTableCount,
                    CShaderParamBlock* const* stageTables, CStageProgramBinding** const* bindings,
                    void* parameterSetMemory, CShaderStateManager* manager) {
    // The references to context, file and manager are taken before the first check that can fail;
    // the destructor gives back what is held, so a failed set-up needs no clean-up here.
    if (context != nullptr)
        context->addRef();
    m_context = context;
    m_allocator = allocator;
    m_file = file;
    if (file != nullptr)
        file->addRef();
    if (manager != nullptr) {
        // A manager passed in gets a further reference, while a created one brings its own. Either
        // way the destructor releases exactly one.
        manager->addRef();
        m_manager = manager;
    } else {
        m_manager = CShaderStateManager::create(context, allocator);
    }
    // The own table is built in memory supplied by the caller, and exists only when both the
    // memory and a description are given.
    m_ownTable = ownDescription != nullptr && ownTableMemory != nullptr
                     ? CShaderParamBlock::construct(ownTableMemory, ownDescription)
                     : nullptr;
    if (stageTableCount > 4)
        return false;
    for (uint32_t k = 0; k < 4; ++k) {
        // Unused places are set to null, which the loops over the stage tables skip.
        m_stageTables[k] = k < stageTableCount ? stageTables[k] : nullptr;
        retainShaderParamTable(m_stageTables[k]);
    }
    for (int stage = 0; stage < kShaderFileStageCount; ++stage) {
        m_bindings[stage] = bindings != nullptr ? bindings[stage] : nullptr;
        // A null entry means not created yet, and createResources and createPassPrograms rely on
        // that to decide what to build.
        if (file != nullptr && m_bindings[stage] != nullptr)
            std::fill(m_bindings[stage], m_bindings[stage] + file->getProgramCount(stage), nullptr);
    }
    if (file != nullptr) {
        auto profileOf = [file](int stage) {
            // A stage without programs reports profile 0 to the check instead of asking the file
            // for one.
            return file->getProgramCount(stage) != 0 ? file->getProfile(stage) : 0;
        };
        if (!checkShaderProfiles(profileOf(0), profileOf(1), profileOf(2), profileOf(3), profileOf(4),
                                 profileOf(5)))
            return false;
        // A stage with programs and no array to keep their bindings in could never be drawn.
        for (int stage = 0; stage < kShaderFileStageCount; ++stage) {
            if (file->getProgramCount(stage) != 0 && m_bindings[stage] == nullptr)
                return false;
        }
    }
    std::fill(m_pixelTextures, m_pixelTextures + kPixelTextureSlots, unchangedTexture());
    std::fill(std::begin(m_slotNames), std::end(m_slotNames), nullptr);
    if (file != nullptr) {
        m_tablePresence = 0;
        for (int t = 0; t < 6; ++t) {
            const uint32_t count = file->getStateCount(t);
            // Each state table takes two bits: the lower says it has a record, the upper that it
            // has more than one. Table 2 with three records sets 0x30, and with a single record
            // 0x10. Bits 12 and 13 say the same of the parameter sets.
            if (count > 0)
                m_tablePresence |= 1u << (2 * t);
            if (count > 1)
                m_tablePresence |= 2u << (2 * t);
        }
        if (file->getParameterSetCount() > 0)
            m_tablePresence |= 1u << 12;
        if (file->getParameterSetCount() > 1)
            m_tablePresence |= 1u << 13;
        // The first record of each table is copied, in keeping with the selections, which all
        // start at 0.
        if (file->getStateCount(0) > 0)
            std::memcpy(&m_lightConfiguration, file->getStateRecord(0, 0), sizeof m_lightConfiguration);
        if (file->getStateCount(1) > 0)
            std::memcpy(&m_featureMask, file->getStateRecord(1, 0), sizeof m_featureMask);
        if (file->getStateCount(2) > 0)
            std::memcpy(&m_skinning, file->getStateRecord(2, 0), sizeof m_skinning);
        if (file->getStateCount(3) > 0)
            std::memcpy(&m_vertexFormat, file->getStateRecord(3, 0), sizeof m_vertexFormat);
        if (file->getStateCount(4) > 0)
            std::memcpy(&m_textureLayout, file->getStateRecord(4, 0), sizeof m_textureLayout);
        if (file->getStateCount(5) > 0)
            std::memcpy(&m_threeByteCode, file->getStateRecord(5, 0), sizeof m_threeByteCode);
        // Layouts name at most eight stages.
        m_textureLayout.stageCount = std::min<uint32_t>(m_textureLayout.stageCount, 8);
        const uint32_t setSize = file->getParameterSetSize();
        if (setSize != 0 && parameterSetMemory != nullptr) {
            m_workingSet = static_cast<uint8_t*>(parameterSetMemory);
            // The supplied memory must hold two sets, the working one first and the live one
            // behind it. With a set size of 32 the live set starts at byte 32. Both begin as
            // copies of stored set 0.
            m_liveSet = m_workingSet + setSize;
            if (const uint8_t* stored = file->getParameterSet(0)) {
                std::memcpy(m_workingSet, stored, setSize);
                std::memcpy(m_liveSet, stored, setSize);
            }
        }
        // The technique for seven zero selections, the same values that m_selections is filled
        // with below.
        m_technique = file->getTechniqueRecord(0, 0, 0, 0, 0, 0, 0);
        m_textureBlock =
            m_technique != nullptr ? file->getTextureBlock(m_technique->textureBlockOffset) : nullptr;
        rebuildTextureSlotNames();
    } else {
        m_shadowSlotStart = -1;
        m_usedSlotCount = 16;
    }
    // Marks programs and technique as outstanding, so that the first pass applied creates what it
    // needs.
    m_flags |= FLAG_PROGRAMS | FLAG_TECHNIQUE;
    std::fill(std::begin(m_selections), std::end(m_selections), 0);
    m_currentPass = -1;
    std::memset(&m_textureList, 0, sizeof m_textureList);
    // The clearing above leaves 0 here, which would be a real index; -1 means none.
    m_textureList.specialIndex = -1;
    if (m_texContext != nullptr) {
        m_texContext->release();
        m_texContext = nullptr;
    }
    // Must follow the construction of the own table, because derived shaders bind their sources to
    // its rows in this call.
    if (!prepareTextureSlots())
        return false;
    resetTextureRegisterMap(m_registerMap);
    registerTextureSlots(m_registerMap);
    m_flags |= FLAG_REGISTER_MAP;
    return true;
}

int32_t CShader::getRegisterCount(int stage) const {
    // Adds up the rows in the order bindRowsOf places them: the manager's base, the own table,
    // then the stage tables. A base of 12, 5 own rows and tables of 3 and 4 rows give 24.
    int32_t count = m_manager != nullptr ? m_manager->getRegisterBase(stage, this) : 0;
    if (m_ownTable != nullptr)
        count += int32_t(m_ownTable->stageRowCounts[stage]);
    for (CShaderParamBlock* table : m_stageTables) {
        if (table != nullptr)
            count += int32_t(table->stageRowCounts[stage]);
    }
    return count;
}

// Binds the rows of the stage into a new binding: the manager's, then the own table's and the
// stage tables' from the stage's register base. A vertex program with a pixel-stage block also
// gets the places of the pixel-stage rows that block names.
bool CShader::bindStagePrograms(int stage, CStageProgramBinding* binding) {
    if (stage == SHADER_STAGE_VERTEX && binding->program != nullptr && binding->program->hasPixelStageBlock() &&
        binding->pixelCopies == nullptr) {
        // Sized by the pixel stage's register count although the program is a vertex program,
        // because it takes pixel-stage rows.
        CStageProgramBinding* copies = createStageProgramBinding(
            uint32_t(std::max(getRegisterCount(SHADER_STAGE_PIXEL), 0)), binding->program, m_allocator);
        if (copies == nullptr)
            return false;
        copies->pixelStageBlock = true;
        // Attached before its rows are bound, so it stays reachable from the binding when that
        // fails.
        binding->pixelCopies = copies;
        if (!bindRowsOf(SHADER_STAGE_PIXEL, copies))
            return false;
    }
    return bindRowsOf(stage, binding);
}

bool CShader::bindRowsOf(int stage, CStageProgramBinding* binding) {
    // The manager's rows come first; without them nothing else is bound.
    if (m_manager == nullptr || !m_manager->bindSystemRows(stage, binding, this))
        return false;
    uint32_t base = uint32_t(m_manager->getRegisterBase(stage, this));
    if (m_ownTable != nullptr) {
        // A failure of the own table ends the work at once, whereas one of a stage table is only
        // noted and the remaining tables are still tried.
        if (!binding->bindRows(stage, m_ownTable, base, ~uint64_t(0)))
            return false;
        base += m_ownTable->stageRowCounts[stage];
    }
    bool ok = true;
    for (CShaderParamBlock* table : m_stageTables) {
        if (table == nullptr)
            continue;
        if (binding->bindRows(stage, table, base, ~uint64_t(0)))
            base += table->stageRowCounts[stage];
        else
            ok = false;
    }
    return ok;
}

// Creates the programs of all stages ahead of use, where createPassPrograms builds only those the
// current technique names. A failure is noted and the loop goes on; entries that already exist are
// skipped, so a second call tries only the missing ones. Without a file there is nothing to do,
// which counts as success.
bool CShader::createResources() {
    if (m_file == nullptr)
        return true;
    bool ok = true;
    for (int stage : kShaderCreateOrder) {
        for (uint32_t n = 0; n < m_file->getProgramCount(stage); ++n) {
            if (m_bindings[stage] == nullptr || m_bindings[stage][n] != nullptr)
                continue;
            CDX11ShaderConstTable* program = m_file->createProgram(stage, m_context, n);
            if (program == nullptr) {
                ok = false;
                continue;
            }
            CStageProgramBinding* binding = createStageProgramBinding(
                uint32_t(std::max(getRegisterCount(stage), 0)), program, m_allocator);
            // Drops the creation reference on both outcomes; from here on the program is reached
            // through the binding.
            program->release();
            if (binding == nullptr) {
                ok = false;
                continue;
            }
            m_bindings[stage][n] = binding;
            if (!bindStagePrograms(stage, binding))
                ok = false;
        }
    }
    // The file's programs are released only when everything succeeded, since another attempt would
    // have to create from the file again.
    if (ok)
        m_file->releasePrograms();
    return ok;
}

// ---- technique and passes ----

void CShader::refreshTechnique() {
    // Selections only raise the flag; the lookup happens here, once, when the technique is next
    // needed.
    if ((m_flags & FLAG_TECHNIQUE) == 0)
        return;
    if (m_file != nullptr) {
        m_technique = m_file->getTechniqueRecord(m_selections);
        // Before a pass has been chosen the current pass is -1, so pass 0 supplies the texture
        // block.
        selectPassTextureBlock(m_currentPass >= 0 ? m_currentPass : 0);
    }
    m_flags &= ~uint32_t(FLAG_TECHNIQUE);
}

// Switches to the texture block of a pass. Passes that share a block compare equal by address and
// cost nothing; a different block needs its slot names rebuilt before the register map.
void CShader::selectPassTextureBlock(int32_t pass) {
    if (m_file == nullptr || m_technique == nullptr || pass < 0 || uint32_t(pass) >= m_file->getPassCount())
        return;
    const S_TEXTURE_SLOT_BLOCK* block = m_file->getTextureBlock(m_technique[pass].textureBlockOffset);
    if (block == m_textureBlock)
        return;
    m_textureBlock = block;
    rebuildTextureSlotNames();
    rebuildTextureRegisterMap();
}

bool CShader::createPassPrograms() {
    // Cleared at the start, so a caller that sees a failure has to raise the flag again to get
    // another attempt.
    m_flags &= ~uint32_t(FLAG_PROGRAMS);
    refreshTechnique();
    if (m_file == nullptr || m_technique == nullptr)
        return true;
    for (uint32_t pass = 0; pass < m_file->getPassCount(); ++pass) {
        const S_SHADER_PASS_RECORD& record = m_technique[pass];
        for (int stage : kShaderCreateOrder) {
            // A negative index means the pass leaves this stage empty. Programs shared by several
            // passes are built once, as the later passes find the entry filled.
            const int16_t index = shaderPassProgram(record, stage);
            if (index < 0 || m_bindings[stage] == nullptr || m_bindings[stage][index] != nullptr)
                continue;
            CDX11ShaderConstTable* program = m_file->createProgram(stage, m_context, uint32_t(index));
            if (program == nullptr)
                return false;
            CStageProgramBinding* binding = createStageProgramBinding(
                uint32_t(std::max(getRegisterCount(stage), 0)), program, m_allocator);
            program->release();
            // Returning early keeps the bindings made so far, and the next attempt continues from
            // them.
            if (binding == nullptr)
                return false;
            m_bindings[stage][index] = binding;
            if (!bindStagePrograms(stage, binding))
                return false;
        }
    }
    return true;
}

// Makes the programs of a pass current, creating missing ones first. A shader without a file
// reports success because it has nothing to apply; with a file, a missing technique, a missing
// manager or a pass out of range is a failure.
bool CShader::applyPass(int32_t pass) {
    if ((m_flags & FLAG_PROGRAMS) != 0 && !createPassPrograms()) {
        // The next attempt creates what is still missing.
        m_flags |= FLAG_PROGRAMS;
        return false;
    }
    if (m_file == nullptr || m_technique == nullptr || pass < 0 || uint32_t(pass) >= m_file->getPassCount() ||
        m_manager == nullptr)
        return m_file == nullptr;
    const S_SHADER_PASS_RECORD& record = m_technique[pass];
    CStageProgramBinding* bound[6];
    for (int stage = 0; stage < 6; ++stage) {
        const int16_t index = shaderPassProgram(record, stage);
        bound[stage] = index >= 0 ? getBinding(stage, uint32_t(index)) : nullptr;
    }
    // All six stages are set in one call, with null where the pass has no program, so no stage
    // keeps a program from the pass before.
    m_manager->setStagePrograms(bound[0], bound[1], bound[2], bound[3], bound[4], bound[5]);
    return true;
}

bool CShader::applyComputePass(CDX11SynergisticGraphicsContext* dispatch, int32_t pass) {
    if ((m_flags & FLAG_PROGRAMS) != 0 && !createPassPrograms()) {
        m_flags |= FLAG_PROGRAMS;
        return false;
    }
    // Stays null when the pass or its compute program does not exist. Null is then set for the
    // dispatch, and the call still succeeds.
    CStageProgramBinding* binding = nullptr;
    if (m_file != nullptr && m_technique != nullptr && pass >= 0 && uint32_t(pass) < m_file->getPassCount() &&
        m_technique[pass].compute >= 0)
        binding = getBinding(5, uint32_t(m_technique[pass].compute));
    if (m_manager != nullptr)
        m_manager->setComputeProgramForDispatch(dispatch, binding);
    return true;
}

// ---- draw cycle ----

bool CShader::begin() {
    if (m_manager == nullptr)
        return false;
    // The shader has to be the manager's current one before light, shadow and fog state are set
    // for it.
    m_manager->bindShader(this);
    m_manager->setMainLightKind(m_lightConfiguration.words[5]);
    const S_SHADER_STATE_TABLE* table = m_manager->getStateTable();
    // Receiver set-up needs both a non-zero word 8 in the light configuration and a provider in
    // the state table.
    if (m_lightConfiguration.words[8] != 0 && table != nullptr && table->shadowProvider != nullptr) {
        table->shadowProvider->setupReceiverShader(this);
        m_flags |= FLAG_SHADOW_TEXTURES;
    }
    const int32_t fogMode = m_lightConfiguration.words[6];
    const int32_t fogVariant = m_lightConfiguration.words[7];
    // The fog mode is changed only when it differs from the manager's; the stored fog values are
    // then set again for the new mode.
    if (fogMode != m_manager->getFogMode() || fogVariant != m_manager->getFogVariant()) {
        m_manager->setFogMode(fogMode, fogVariant);
        if (table != nullptr)
            m_manager->setFog(table->fog);
    }
    if (!applyPass(0)) {
        // Clears the shader's block slot, so that a failed begin leaves nothing in it.
        m_manager->setBlockSlot(int(kShaderBlockSlot), nullptr);
        return false;
    }
    return true;
}

// Selects a pass inside the draw cycle. The texture block changes before the programs, and the
// current pass is recorded only after the programs were applied, so a failure keeps the old
// number.
bool CShader::setPass(int32_t pass) {
    selectPassTextureBlock(pass);
    if (!applyPass(pass))
        return false;
    m_currentPass = pass;
    if (m_context == nullptr || m_manager == nullptr)
        return true;
    // A compute pass needs parameter deferral on: the first one switches it on, and one that finds
    // it already on is recorded instead. A pass without a compute program switches it off again.
    if (m_manager->getStageProgram(SHADER_STAGE_COMPUTE) != nullptr) {
        if (m_context->isParameterDeferralOn()) {
            recordPass(pass);
            return true;
        }
        m_context->setParameterDeferral(true);
    } else if (m_context->isParameterDeferralOn()) {
        m_context->setParameterDeferral(false);
    }
    return true;
}

void CShader::apply() {
    // The order matters: a commit may select another technique and raise FLAG_PROGRAMS, the
    // texture bindings follow, then the programs are renewed, and the manager's commit sends the
    // result last.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    updateTextureBindings();
    if ((m_flags & FLAG_PROGRAMS) != 0) {
        // With a pass selected its programs are also set on the manager; before that they are only
        // created, and the flag is raised again if that fails.
        if (m_currentPass >= 0)
            applyPass(m_currentPass);
        else if (!createPassPrograms())
            m_flags |= FLAG_PROGRAMS;
    }
    if (m_manager == nullptr)
        return;
    uploadPendingLights();
    m_manager->commit();
}

void CShader::uploadPendingLights(const Matrix4* space, bool normalize) {
    if (m_manager == nullptr)
        return;
    CShaderParamBlock* lighting = m_manager->getBlock(CShaderStateManager::BLOCK_LIGHTING);
    CShaderParamBlock* structures = m_manager->getBlock(CShaderStateManager::BLOCK_LIGHT_STRUCTURES);
    // Bits 3 to 9 of the lighting block, and below it bits 0 to 3 of the structure block. One
    // dirty bit in either is enough to upload the lights, and afterwards only these bits are
    // cleared, so other dirty rows remain for the commit.
    constexpr uint64_t kLightingRows = 0x3F8; // litDir to litOcc
    constexpr uint64_t kStructureRows = 0xF;
    if ((lighting->dirtyMask & kLightingRows) == 0 && (structures->dirtyMask & kStructureRows) == 0)
        return;
    if (space != nullptr)
        m_manager->uploadLightsTransformed(m_lightConfiguration.words + 1, *space, normalize ? 1 : 0);
    else
        m_manager->uploadLights(m_lightConfiguration.words + 1);
    lighting->dirtyMask &= ~kLightingRows;
    structures->dirtyMask &= ~kStructureRows;
}

void CShader::end() {
    if (m_texContext != nullptr) {
        m_texContext->release();
        m_texContext = nullptr;
    }
    // Raises the flags for textures, layout and register map, so the next draw cycle works them
    // out afresh.
    m_flags |= FLAG_TEXTURES | FLAG_LAYOUT_VARIANT | FLAG_REGISTER_MAP;
    if (m_manager == nullptr)
        return;
    // The vertex and pixel stages are set to the programs they already have, while the other four
    // are emptied so that they do not carry over into the next draw.
    m_manager->setVertexProgram(m_manager->getStageProgram(SHADER_STAGE_VERTEX));
    m_manager->setHullProgram(nullptr);
    m_manager->setDomainProgram(nullptr);
    m_manager->setGeometryProgram(nullptr);
    m_manager->setComputeProgram(nullptr);
    m_manager->setPixelProgram(m_manager->getStageProgram(SHADER_STAGE_PIXEL));
}

// ---- dispatch cycle ----

bool CShader::beginDispatch(CDX11SynergisticGraphicsContext* dispatch) {
    // Refuses shaders that are not compute shaders before the manager is touched.
    if (!isComputeShader() || m_manager == nullptr)
        return false;
    m_manager->bindShader(this);
    if (!applyComputePass(dispatch, 0)) {
        m_manager->setBlockSlot(int(kShaderBlockSlot), nullptr);
        return false;
    }
    return true;
}

bool CShader::setPassWith(CDX11SynergisticGraphicsContext* dispatch, int32_t pass) {
    const bool ok = applyComputePass(dispatch, pass);
    // The pass number and the hook follow only a successful apply, so derived classes see no pass
    // that failed.
    if (ok) {
        m_currentPass = pass;
        onPassSelected(dispatch, pass);
    }
    return ok;
}

void CShader::drawWith(CDX11SynergisticGraphicsContext* dispatch) {
    // Commits first, because a changed parameter set raises FLAG_PROGRAMS for the test that
    // follows.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    if ((m_flags & FLAG_PROGRAMS) != 0)
        applyComputePass(dispatch, m_currentPass);
    if (m_manager != nullptr)
        m_manager->flushForDispatch(dispatch);
}

// Closes what beginDispatch opened: the texture context goes, the next use rebuilds its texture
// state, and the dispatch is left without a compute program.
void CShader::endDispatch(CDX11SynergisticGraphicsContext* dispatch) {
    if (m_texContext != nullptr) {
        m_texContext->release();
        m_texContext = nullptr;
    }
    m_flags |= FLAG_TEXTURES | FLAG_LAYOUT_VARIANT | FLAG_REGISTER_MAP;
    if (m_manager != nullptr)
        m_manager->setComputeProgramForDispatch(dispatch, nullptr);
}

uint32_t CShader::getPassCount() {
    return m_file != nullptr ? m_file->getPassCount() : 0;
}

uint32_t CShader::getPassCountCommitted() {
    // Settles pending edits before the caller starts on its passes; the count itself comes from
    // the file.
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    return getPassCount();
}

void CShader::flushDeferredParameters() {
    // Ends the deferral that setPass switches on for compute passes.
    if (m_context != nullptr && m_context->isParameterDeferralOn())
        m_context->setParameterDeferral(false);
}

// ---- parameter sets ----

bool CShader::isParameterSetEqual(const uint8_t*, const uint8_t*) {
    // The base knows no words of the set, so all sets count as equal and a commit ends early. A
    // derived shader compares the words it uses, as the motion-blur shader does with its first.
    return true;
}

// Takes stored set n into both the working and the live set, which discards uncommitted edits, and
// marks programs and technique for renewal. The index is not checked against the number of sets;
// setParameterSet does that for its callers.
bool CShader::selectParameterSet(uint32_t n) {
    m_selections[6] = int32_t(n);
    if (m_file != nullptr && m_workingSet != nullptr) {
        if (const uint8_t* stored = m_file->getParameterSet(n)) {
            const uint32_t size = m_file->getParameterSetSize();
            std::memcpy(m_workingSet, stored, size);
            std::memcpy(m_liveSet, m_workingSet, size);
        }
    }
    m_flags &= ~uint32_t(FLAG_PARAMETER_SET_EDITED);
    m_flags |= FLAG_PROGRAMS | FLAG_TECHNIQUE;
    // With this flag the technique is looked up at once instead of at the next pass.
    if ((m_flags & FLAG_PARAMETER_SET_KEYED) != 0)
        refreshTechnique();
    return true;
}

bool CShader::setParameterSet(uint32_t n) {
    if (m_file == nullptr || n >= m_file->getParameterSetCount())
        return false;
    m_flags &= ~uint32_t(FLAG_PARAMETER_SET_EDITED);
    // The set is already selected, so nothing is copied and the programs stay valid.
    if (int32_t(n) == m_selections[6])
        return true;
    return selectParameterSet(n);
}

// Only asks whether some stored set matches the live one; unlike commitParameterSet it changes
// nothing.
bool CShader::storesLiveParameterSet() {
    if (m_file == nullptr || m_liveSet == nullptr)
        return false;
    const uint32_t count = m_file->getParameterSetCount();
    for (uint32_t n = 0; n < count; ++n)
        if (const uint8_t* stored = m_file->getParameterSet(n); stored != nullptr && isParameterSetEqual(stored, m_liveSet))
            return true;
    return false;
}

// Settles edits of the live set by finding a stored set equal to it. Suppose the stored sample
// counts are 1, 4 and 8 and set 1 is selected: a live count of 8 selects set 2, whereas 5 matches
// none, so the live set goes back to 4 and the result is false. Equality is what
// isParameterSetEqual of the class says.
bool CShader::commitParameterSet() {
    m_flags &= ~uint32_t(FLAG_PARAMETER_SET_EDITED);
    if (m_file == nullptr || m_workingSet == nullptr)
        return true;
    const uint32_t count = m_file->getParameterSetCount();
    // With a valid selection and no real difference between the two sets, the search is not
    // needed.
    if (m_selections[6] >= 0 && uint32_t(m_selections[6]) < count &&
        isParameterSetEqual(m_workingSet, m_liveSet))
        return true;
    for (uint32_t n = 0; n < count; ++n) {
        if (!isParameterSetEqual(m_file->getParameterSet(n), m_liveSet))
            continue;
        if (int32_t(n) != m_selections[6])
            selectParameterSet(n);
        return true;
    }
    // The hook runs while the live set still holds the unmatched values; the next line overwrites
    // them with the working set.
    onParameterSetCommitted();
    std::memcpy(m_liveSet, m_workingSet, m_file->getParameterSetSize());
    return false;
}

// ---- parameter access ----

namespace {

bool setShaderTableRow(CShaderParamBlock* table, uint32_t row, int kind, uint32_t count, const void* data) {
    // Array rows and single rows are written by different calls. The result is true either way,
    // meaning that the row was found.
    if (table->row(row).elementCount != 0)
        table->setArray(row, kind, count, data);
    else
        setShaderParameterValue(table, row, kind, data, nullptr);
    return true;
}

// The row of a handle in a table: by index when the row there carries the name, else by the name's
// position in the descriptions.
int32_t findShaderTableRow(const CShaderParamBlock* table, uint32_t handle, const char* name) {
    // The low 8 bits are the row index, and the low 14 bits go to resolveHandle. Without a name
    // the index is the only evidence, and it just has to lie inside the table.
    const uint32_t index = handle & 0xFF;
    if (name == nullptr)
        return index < table->rowCount ? int32_t(index) : -1;
    const int32_t resolved = table->resolveHandle(handle & 0x3FFF, name);
    return resolved < 0 ? -1 : resolved & 0xFF;
}

} // namespace

// The first of the five tables that has the name takes the value, so a row in an earlier table
// hides one of the same name in a later table.
bool CShader::setParameterByName(const char* name, int kind, uint32_t count, const void* data) {
    for (int k = 0; k < 5; ++k) {
        CShaderParamBlock* table = tableAt(k);
        if (table == nullptr)
            continue;
        const int32_t row = table->findRow(name);
        if (row >= 0)
            return setShaderTableRow(table, uint32_t(row), kind, count, data);
    }
    return false;
}

bool CShader::setParameterByHandle(uint32_t handle, int kind, uint32_t count, const void* data,
                                   const char* name) {
    // The bits above the low 14 pick the stage table to start with: 1 to 4 stand for tables 0 to
    // 3, and other values start at table 0. The search then wraps round, so 0x8003 looks for row 3
    // in tables 1, 2, 3 and 0.
    const uint32_t selector = handle >> 14;
    const uint32_t first = handle < 0x4000 || selector > 4 ? 0 : selector - 1;
    for (uint32_t i = 0; i < 4; ++i) {
        CShaderParamBlock* table = m_stageTables[(first + i) % 4];
        if (table == nullptr)
            continue;
        const int32_t row = findShaderTableRow(table, handle, name);
        if (row >= 0)
            return setShaderTableRow(table, uint32_t(row), kind, count, data);
    }
    return false;
}

bool CShader::setParam(uint32_t handle, int kind, uint32_t count, const void* data, const char* name) {
    // Smaller handles belong to the own table, and go to the stage tables only when it is missing
    // or has no such row.
    if (handle >= 0x4000)
        return setParameterByHandle(handle, kind, count, data, name);
    if (m_ownTable != nullptr) {
        const int32_t row = findShaderTableRow(m_ownTable, handle, name);
        if (row >= 0)
            return setShaderTableRow(m_ownTable, uint32_t(row), kind, count, data);
    }
    return setParameterByHandle(handle, kind, count, data, name);
}

int32_t CShader::getParamIndex(const char* name) const {
    return m_ownTable != nullptr ? m_ownTable->findRow(name) : -1;
}

// Resolves names to handles once, so later calls can go by handle. The own table is asked first,
// then the stage tables in order.
void CShader::bindParameterList(S_SHADER_PARAMETER_LIST* list) {
    if (m_ownTable == nullptr || list == nullptr)
        return;
    for (uint32_t i = 0; i < list->count; ++i) {
        S_SHADER_PARAMETER_LIST_ENTRY& entry = list->entries[i];
        int32_t found = m_ownTable->resolveHandle(entry.handle, entry.name);
        if (found < 0) {
            for (uint32_t k = 0; k < 4 && found < 0; ++k) {
                if (m_stageTables[k] == nullptr)
                    continue;
                const int32_t index = m_stageTables[k]->findRowHandle(entry.name);
                // Packs the table number plus one above the 14-bit row handle, the form
                // setParameterByHandle takes apart: row 5 of stage table 1 becomes 0x8005.
                if (index >= 0)
                    found = int32_t((k + 1) << 14 | (uint32_t(index) & 0x3FFF));
            }
        }
        // 0xFFFF marks a name that no table has.
        entry.handle = uint16_t(found < 0 ? 0xFFFF : found);
    }
}

// Writes the file's default values through setParameterByName. The result is false only when there
// is no file or no defaults block; a name that no table has is passed over.
bool CShader::applyParameterDefaults() {
    if (m_file == nullptr)
        return false;
    const S_SHADER_DEFAULTS_BLOCK* block = m_file->getDefaults();
    if (block == nullptr)
        return false;
    for (uint32_t n = 0; n < block->entryCount; ++n) {
        const S_SHADER_DEFAULT_ENTRY* entry = m_file->getDefaultEntry(n);
        // Skips entries with flag bit 8, entries without a stored value and entries of an unknown
        // kind.
        if ((entry->flags & 8) != 0 || entry->valueOffset == 0 || !isParamTypeValid(int(entry->kind)))
            continue;
        // Both offsets count from the start of the entry, not from the start of the block.
        const uint8_t* at = reinterpret_cast<const uint8_t*>(entry);
        const char* name = reinterpret_cast<const char*>(at + entry->nameOffset);
        const uint8_t* stored = at + entry->valueOffset;
        // A count of 0 is a single value, not an array: the file holds one element of it (a
        // single matrix keeps only its first row, which each of its rows takes), as the file's
        // check asked. A single row reads a whole value, so the buffer is filled with that element
        // instead of handing the row what the stack held.
        alignas(16) uint8_t buffer[16 * 16] = {};
        uint32_t count = entry->count;
        const void* value = stored;
        if (entry->kind == PARAM_TYPE_INT || entry->kind == PARAM_TYPE_BOOL) {
            // The 256-byte buffer holds 64 words. Integers and booleans are stored as floats and
            // converted with truncation, so 2.7 becomes 2.
            count = std::min<uint32_t>(count, 64);
            auto* words = reinterpret_cast<int32_t*>(buffer);
            for (uint32_t i = 0; i < std::max<uint32_t>(count, 1); ++i) {
                float f;
                std::memcpy(&f, stored + 4 * i, 4);
                words[i] = int32_t(f);
            }
            value = buffer;
        } else if (entry->kind == PARAM_TYPE_FLOAT4 || entry->kind == PARAM_TYPE_FLOAT4X4) {
            const uint32_t perValue = entry->kind == PARAM_TYPE_FLOAT4 ? 1 : 4;
            // The buffer holds 16 rows of 16 bytes, and a matrix takes four. Six matrices would
            // need 24 rows, so they are cut to 16 and the count becomes 4.
            const uint32_t rows = std::min<uint32_t>(count * perValue, 16);
            count = rows / perValue;
            if (rows != 0) {
                std::memcpy(buffer, stored, 16 * uint64_t(rows));
            } else {
                for (uint32_t row = 0; row < perValue; ++row)
                    std::memcpy(buffer + 16 * row, stored, 16);
            }
            value = buffer;
        }
        setParameterByName(name, int(entry->kind), count, value);
    }
    return true;
}

// Fills the first free place. The reference is taken only on success, so when all four are in use
// the caller's table is unchanged.
bool CShader::attachStageTable(CShaderParamBlock* table) {
    for (CShaderParamBlock*& slot : m_stageTables) {
        if (slot == nullptr) {
            slot = table;
            retainShaderParamTable(table);
            return true;
        }
    }
    return false;
}

CShaderParamBlock* CShader::findStageTableByNode(const S_PARAM_ROW* node) const {
    for (CShaderParamBlock* table : m_stageTables) {
        // Finds the owner by address: the node must lie within the table's array of rows.
        if (table != nullptr && node >= table->rows() && node < table->rows() + table->rowCount)
            return table;
    }
    return nullptr;
}

void CShader::setStageTable(uint32_t k, CShaderParamBlock* table) {
    if (k >= 4)
        return;
    // Retained before the old table is released, so setting the same table again cannot destroy
    // it.
    retainShaderParamTable(table);
    releaseShaderParamTable(m_stageTables[k]);
    m_stageTables[k] = table;
}

void CShader::setParamRange(uint32_t first, uint32_t last) {
    if (m_manager != nullptr)
        m_manager->setParamRange(first, last);
}

// Stores matrix n for the shader as three vectors. n must be below 128; other values are ignored.
void CShader::setMatrixParam(uint32_t n, const float* matrix) {
    if (m_manager == nullptr || n >= 128)
        return;
    float rows[12];
    for (int r = 0; r < 3; ++r) {
        // Transposes and drops the fourth output row: elements 12, 13 and 14 land in the last
        // column, and 3, 7, 11 and 15 are left out.
        for (int c = 0; c < 4; ++c)
            rows[4 * r + c] = matrix[4 * c + r];
    }
    CShaderParamBlock* transform = m_manager->getBlock(CShaderStateManager::BLOCK_TRANSFORM);
    // Three vectors belong to one matrix, so n = 5 writes vectors 15 to 17.
    transform->setVector4Array(CShaderStateManager::ROW_L2W, 3 * n, 3, rows);
}

// ---- names ----

CShaderAccessory* CShader::findAccessory(const char*) {
    return nullptr;
}

const char* CShader::getName() {
    return m_file != nullptr ? m_file->getName() : "";
}

uint32_t CShader::getNameCount(const void* record) {
    uint32_t offset;
    // The word at byte 36 is the offset of the name list from the start of the record; 0 means
    // there is no list.
    std::memcpy(&offset, static_cast<const uint8_t*>(record) + 36, 4);
    if (offset == 0)
        return 0;
    const char* list = reinterpret_cast<const char*>(record) + offset;
    if (*list == '\0')
        return 0;
    uint32_t count = 1;
    for (const char* p = list; *p != '\0'; ++p) {
        // A separator counts only when something follows it: both a;b and a;b; give 2.
        if (*p == ';' && p[1] != '\0')
            ++count;
    }
    return count;
}

// Copies name n of the list and returns its length, or 0 when there is no such name.
uint32_t CShader::getNameAt(char* destination, uint32_t size, const void* record, uint32_t n) {
    if (size > 0)
        destination[0] = '\0';
    uint32_t offset;
    std::memcpy(&offset, static_cast<const uint8_t*>(record) + 36, 4);
    if (offset == 0)
        return 0;
    const char* p = reinterpret_cast<const char*>(record) + offset;
    for (uint32_t i = 0; i < n; ++i) {
        p = std::strchr(p, ';');
        if (p == nullptr)
            return 0;
        ++p;
    }
    const char* stop = std::strchr(p, ';');
    const uint32_t length = uint32_t(stop != nullptr ? stop - p : std::strlen(p));
    // A name that does not fit with its closing zero is not copied, but its full length is still
    // returned. From diffuse;normal with n = 1 the result is 6, and the destination needs 7 bytes.
    if (length < size) {
        std::memcpy(destination, p, length);
        destination[length] = '\0';
    }
    return length;
}

void CShader::setTextureImpl(uint32_t, const S_TEXTURE_DATA*, CResource*) {}

int32_t CShader::getRange(int32_t* first, int32_t* second) {
    *first = 0;
    *second = 0;
    return 0;
}

int32_t CShader::readParameterSetWord(const uint8_t* set, uint32_t index) const {
    // Calculated in 64 bits, because in 32 bits an index of 0x40000000 would wrap to 0 and pass. A
    // word outside the set reads as 0.
    if (set == nullptr || uint64_t(index) * 4 + 4 > parameterSetBytes())
        return 0;
    int32_t value;
    std::memcpy(&value, set + size_t(index) * 4, 4);
    return value;
}

void CShader::writeLiveParameterSetWord(uint32_t index, int32_t value) {
    if (m_liveSet == nullptr || uint64_t(index) * 4 + 4 > parameterSetBytes())
        return;
    uint8_t* word = m_liveSet + size_t(index) * 4;
    int32_t current;
    std::memcpy(&current, word, 4);
    // Writing the value that is already there raises no flag and so causes no commit.
    if (current == value)
        return;
    std::memcpy(word, &value, 4);
    // The edit sits only in the live set until commitParameterSet finds a stored set that matches
    // it.
    m_flags |= FLAG_PARAMETER_SET_EDITED;
}

} // namespace vxgl
