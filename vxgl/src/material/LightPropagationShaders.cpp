// The light propagation volume injection and propagation shaders.
#include "vxgl/material/LightPropagationShaders.h"

#include <algorithm>
#include <cstring>

#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

namespace {

// Injects light into a light propagation volume and spreads it through that volume, with one
// shader class for each step. Setters only store pointers and flag words; prepareTextureSlots
// fills raw parameter slots with defaults, and apply copies those slots into the parameter table
// and binds textures through the context. The injection class reads its three inputs in the vertex
// stage and picks a binding layout from the kind of the first one. The propagation class runs in
// the compute stage, reading volumes as textures and writing others through unordered views, which
// clearPass2 takes off again. prepareTextureSlots has to run before the setters, because it resets
// what they store.
constexpr uint8_t kLpvStageGeometry = 0x10;
constexpr uint8_t kLpvStageCompute = 0x20;
constexpr uint8_t kLpvVertexGeometry = PARAM_STAGE_MASK_VERTEX | kLpvStageGeometry;
constexpr int kLpvVertexStage = 0;
// Stage numbers index the binding tables, while the masks above mark parameter rows. They agree by
// bit position: mask 0x20 is bit 5, the compute stage.
constexpr int kLpvComputeStage = 5;
// Real slots are 0 to 15, so 16 means that the shader file has no slot for an id.
constexpr uint32_t kLpvNoSlot = 16;

// Texture kinds of a binding record.
constexpr uint32_t kKind2D = 0;
// Kind 2 has no constant; an injection input of that kind takes neither binding branch in
// CLPVInjectionShader::apply.
constexpr uint32_t kKindCube = 1;
constexpr uint32_t kKind2DArray = 3;
constexpr uint32_t kKindCubeArray = 4;

// The order is part of the contract: the ROW_ constants index these rows, and apply copies a
// continuous run of them. A row inserted here without moving the constants would send values to
// the wrong parameter.
const S_PARAM_ROW_DESC kInjectionRows[] = {
    {"mP2LPV", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"nRSMWidth", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_INT, 0, 0},
    {"nRSMHeight", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_INT, 0, 0},
    {"nLPV3DWidth", kLpvVertexGeometry, PARAM_TYPE_INT, 0, 0},
    {"nLPV3DHeight", kLpvVertexGeometry, PARAM_TYPE_INT, 0, 0},
    {"nLPV3DDepth", kLpvVertexGeometry, PARAM_TYPE_INT, 0, 0},
    {"fDisplacement", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_FLOAT, 0, 0},
    {"fFluxScale", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
    {"fScatterInjection", PARAM_STAGE_MASK_PIXEL, PARAM_TYPE_FLOAT, 0, 0},
    {"nCasLevel", kLpvStageGeometry, PARAM_TYPE_INT, 0, 0},
    {"nFace", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_INT, 0, 0},
    {"nArraySlice", PARAM_STAGE_MASK_VERTEX, PARAM_TYPE_INT, 0, 0},
};
// The two matrices are bound to slot memory, while the scalar rows up to periFadeFactor are copied
// one by one. A table must reach periFadeFactor before writeRows touches it; the two 36-float
// arrays behind it are not required.
const S_PARAM_ROW_DESC kPropagationRows[] = {
    {"fFluxAmplifier", kLpvStageCompute, PARAM_TYPE_FLOAT, 0, 0},
    {"fOcclusionAmplifier", kLpvStageCompute, PARAM_TYPE_FLOAT, 0, 0},
    {"fReflectAmplifier", kLpvStageCompute, PARAM_TYPE_FLOAT, 0, 0},
    {"nLPV3DDepth", kLpvStageCompute, PARAM_TYPE_INT, 0, 0},
    {"nCasLevel", kLpvStageCompute, PARAM_TYPE_INT, 0, 0},
    {"fInterpolate", kLpvStageCompute, PARAM_TYPE_FLOAT, 0, 0},
    {"mTrsNew2Old", kLpvStageCompute, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"nIterateCount", kLpvStageCompute, PARAM_TYPE_INT, 0, 0},
    {"nIterateMax", kLpvStageCompute, PARAM_TYPE_INT, 0, 0},
    {"nPrevUpdateLevel", kLpvStageCompute, PARAM_TYPE_INT, 0, 0},
    {"mLPV2VOXEL", kLpvStageCompute, PARAM_TYPE_FLOAT4X4, 0, 0},
    {"bUseVoxelInfo", kLpvStageCompute, PARAM_TYPE_BOOL, 0, 0},
    {"periFadeStart", kLpvStageCompute, PARAM_TYPE_INT, 0, 0},
    {"periFadeFactor", kLpvStageCompute, PARAM_TYPE_FLOAT, 0, 0},
    {"vPvNeighborOffsets", kLpvStageCompute, PARAM_TYPE_FLOAT, 36, 0},
    {"vPvXyzSolidAngle", kLpvStageCompute, PARAM_TYPE_FLOAT, 36, 0},
};

// U = V = 0 (wrap), W = 1 (clamp).
void resetAddressing(S_TEXTURE_DATA* binding) {
    // The low six bits hold three 2-bit address modes. Clearing them and setting bit 4 leaves U
    // and V at 0 and W at 1, and the bits above survive: 0x00AB becomes 0x0080 and then 0x0090.
    if (binding != nullptr)
        binding->setSamplerWord(uint16_t((binding->getSamplerWord() & ~0x3Fu) | 1u << 4));
}
void resetAddressing(CDX11TextureBase* texture) {
    if (texture != nullptr)
        resetAddressing(&texture->getData());
}

// Null stays null, so an unset texture reaches setInputs as a missing input instead of being
// dereferenced.
S_TEXTURE_DATA* bindingOf(CDX11TextureBase* texture) { return texture != nullptr ? &texture->getData() : nullptr; }

platform::gpu::View* unorderedViewOf(CDX11TextureBase* texture) {
    return texture != nullptr ? texture->getData().unorderedView : nullptr;
}

// Slots are plain bytes, so values go in through memcpy, which needs no alignment and breaks no
// aliasing rule. Just the first four bytes change; the rest of a slot matters for matrices alone.
void writeSlotInt(uint8_t* slot, int32_t value) { std::memcpy(slot, &value, 4); }
void writeSlotFloat(uint8_t* slot, float value) { std::memcpy(slot, &value, 4); }

// Copies the first four bytes of a slot into its row by the row's type (the setters store only a
// change).
void copySlotToRow(CShaderParamBlock* table, uint32_t row, const uint8_t* slot) {
    // Callers pass a null table when the shader's own table is missing or too short, so that case
    // has to be a quiet no-op.
    if (table == nullptr || row >= table->rowCount)
        return;
    // The row's declared type decides how the four bytes are read, so a slot must have been
    // written with the matching type. An int 1 in a float row would arrive as a tiny denormal, not
    // as 1.0.
    switch (table->row(row).type) {
    case PARAM_TYPE_FLOAT: {
        float value = 0.0f;
        std::memcpy(&value, slot, 4);
        table->setFloat(row, value);
        break;
    }
    case PARAM_TYPE_INT: {
        int32_t value = 0;
        std::memcpy(&value, slot, 4);
        table->setInt(row, value);
        break;
    }
    // A flag fills a whole 32-bit word in its slot, so all four bytes are read, not one.
    case PARAM_TYPE_BOOL: {
        uint32_t value = 0;
        std::memcpy(&value, slot, 4);
        table->setBool(row, value);
        break;
    }
    // Matrix rows end up here and stay untouched; they get their data through bindBufferSource.
    default:
        break;
    }
}

// The slot the shader file's binding table of the stage gives the id; 16 when there is none.
uint32_t slotOfBindingId(const CShader& shader, int stage, uint32_t id) {
    const CShaderFile* file = shader.getShaderFile();
    const uint32_t slot = file != nullptr ? file->findRegisterSlot(stage, int16_t(id)) : kLpvNoSlot;
    // Any result of 16 or more is folded into the one value kLpvNoSlot, so callers have a single
    // "no slot" case.
    return slot < kLpvNoSlot ? slot : kLpvNoSlot;
}

} // namespace

// ---- injection ----

const S_PARAM_SET_DESC* CLPVInjectionShader::getParameterDescription() {
    // The description is built once, and each call returns the same address, so it can be compared
    // by pointer.
    static const S_PARAM_SET_DESC description = chainParamSetDesc(nullptr, kInjectionRows);
    return &description;
}

// Nothing is bound here; the pointers are used at the next apply, so the bindings must still exist
// then. Input 0 decides the layout for all three.
void CLPVInjectionShader::setInputs(S_TEXTURE_DATA* input0, S_TEXTURE_DATA* input1, S_TEXTURE_DATA* input2) {
    m_inputs[0] = input0;
    m_inputs[1] = input1;
    m_inputs[2] = input2;
}

void CLPVInjectionShader::setInputResources(CDX11Texture* resource0, CDX11Texture* resource1,
                                            CDX11Texture* resource2) {
    setInputs(bindingOf(resource0), bindingOf(resource1), bindingOf(resource2));
}

uint32_t CLPVInjectionShader::bindingSlot(uint32_t id) const { return slotOfBindingId(*this, kLpvVertexStage, id); }

bool CLPVInjectionShader::begin() {
    if (!CShader::begin())
        return false;
    // The textures of this shader are bound by apply in the vertex stage, so each pixel entry gets
    // the unchanged marker instead of a texture of its own.
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        setPixelTextureEntry(n, unchangedTexture());
    return true;
}

// The order matters: pending edits are committed, the technique is refreshed, textures and rows
// are set, and the base class applies last so that it works with the finished rows.
void CLPVInjectionShader::apply() {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    for (S_TEXTURE_DATA* input : m_inputs)
        resetAddressing(input);
    // Without input 0 the layout is unknown: nothing is bound and row 11 keeps its value. Inputs
    // that are missing are not bound either.
    const uint32_t kind = m_inputs[0] != nullptr ? getTextureKind(*m_inputs[0]) : ~0u;
    // The table counts as usable only if it reaches nArraySlice, the last row written here. With a
    // shorter one no row is written, but textures are still bound and the base apply still runs.
    CShaderParamBlock* table = m_ownTable != nullptr && ROW_ARRAY_SLICE < m_ownTable->rowCount ? m_ownTable : nullptr;
    // Plain 2D and cube inputs use ids 128 to 130, array inputs 131 to 133. For k = 1 that is id
    // 129 or 132.
    if (m_context != nullptr && (kind == kKind2D || kind == kKindCube)) {
        for (uint32_t k = 0; k < 3; ++k) {
            if (m_inputs[k] != nullptr)
                m_context->setTexture(kLpvVertexStage, bindingSlot(128 + k), m_inputs[k]);
            // The slot of the other layout is emptied, so a texture left from an apply with the
            // other kind of input cannot linger there.
            m_context->setTexture(kLpvVertexStage, bindingSlot(131 + k), nullptr);
        }
        // Only the table row becomes -1. The slot keeps the caller's slice, so a later array input
        // finds it again.
        if (table != nullptr)
            table->setInt(ROW_ARRAY_SLICE, -1);
    } else if (m_context != nullptr && (kind == kKind2DArray || kind == kKindCubeArray)) {
        for (uint32_t k = 0; k < 3; ++k) {
            m_context->setTexture(kLpvVertexStage, bindingSlot(128 + k), nullptr);
            if (m_inputs[k] != nullptr)
                m_context->setTexture(kLpvVertexStage, bindingSlot(131 + k), m_inputs[k]);
        }
        int32_t slice = 0;
        std::memcpy(&slice, m_slots[ROW_ARRAY_SLICE], 4);
        // A negative slice, such as the default -1, is not written, and the row keeps what it had.
        if (table != nullptr && slice >= 0)
            table->setInt(ROW_ARRAY_SLICE, slice);
    }
    // The loop leaves out both ends: row 0 is the matrix, marked dirty below, and nArraySlice was
    // settled by the branches above.
    for (uint32_t row = ROW_RSM_WIDTH; row <= ROW_FACE; ++row)
        copySlotToRow(table, row, m_slots[row]);
    // The matrix is changed by writing slot memory, which the table cannot notice, so the row is
    // marked dirty on each apply.
    if (table != nullptr)
        table->markRangeDirty(ROW_RSM_TO_LPV, 0, 1);
    CShader::apply();
}

bool CLPVInjectionShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // Clearing the slots first gives the unused bytes behind each 4-byte value a defined content.
    std::memset(m_slots, 0, sizeof m_slots);
    std::memcpy(m_slots[ROW_RSM_TO_LPV], Matrix4::identity().raw(), 64);
    writeSlotInt(m_slots[ROW_RSM_WIDTH], 256);
    writeSlotInt(m_slots[ROW_RSM_HEIGHT], 256);
    writeSlotInt(m_slots[ROW_LPV_WIDTH], 32);
    writeSlotInt(m_slots[ROW_LPV_HEIGHT], 32);
    writeSlotInt(m_slots[ROW_LPV_DEPTH], 32);
    writeSlotFloat(m_slots[ROW_DISPLACEMENT], 1.0f);
    writeSlotFloat(m_slots[ROW_FLUX_SCALE], 1.0f);
    writeSlotFloat(m_slots[ROW_SCATTER_INJECTION], 0.0f);
    writeSlotInt(m_slots[ROW_CASCADE_LEVEL], 1);
    writeSlotInt(m_slots[ROW_FACE], 0);
    writeSlotInt(m_slots[ROW_ARRAY_SLICE], -1);
    CShaderParamBlock* table = m_ownTable != nullptr && ROW_ARRAY_SLICE < m_ownTable->rowCount ? m_ownTable : nullptr;
    if (table != nullptr) {
        // This is the one place that connects the matrix row with its slot; apply relies on it and
        // never copies the matrix.
        table->bindBufferSource(ROW_RSM_TO_LPV, m_slots[ROW_RSM_TO_LPV], 64);
        for (uint32_t row = ROW_RSM_WIDTH; row <= ROW_ARRAY_SLICE; ++row)
            copySlotToRow(table, row, m_slots[row]);
    }
    setInputs(nullptr, nullptr, nullptr);
    return true;
}

bool CLPVInjectionShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // Besides the base comparison, just word 0 counts. For a set shorter than four bytes there is
    // no word 0, and the base result stands.
    return parameterSetBytes() < 4 || std::memcmp(a, b, 4) == 0;
}

// ---- propagation ----

const S_PARAM_SET_DESC* CLPVPropagationShader::getParameterDescription() {
    static const S_PARAM_SET_DESC description = chainParamSetDesc(nullptr, kPropagationRows);
    return &description;
}

// A null array clears all three sources; otherwise it must hold three pointers, each of which may
// be null. setAlternativeSources writes the same three members, so the later call wins.
void CLPVPropagationShader::setSources(CDX11TextureBase* const* volumes, CDX11TextureBase* accumulationSource) {
    for (uint32_t k = 0; k < 3; ++k)
        m_sources[k] = volumes != nullptr ? volumes[k] : nullptr;
    // The alternative source is left as it was, and apply prefers it while it is set. Going back
    // to the accumulation source therefore takes a setAlternativeSources call with a null source,
    // followed by setSources.
    m_accumulationSource = accumulationSource;
}

void CLPVPropagationShader::setDestinations(CDX11TextureBase* const* volumes, CDX11TextureBase* accumulationOutput) {
    for (uint32_t k = 0; k < 3; ++k)
        m_destinations[k] = volumes != nullptr ? volumes[k] : nullptr;
    m_accumulationOutput = accumulationOutput;
}

void CLPVPropagationShader::setAlternativeSources(CDX11TextureBase* const* volumes, CDX11TextureBase* source) {
    for (uint32_t k = 0; k < 3; ++k)
        m_sources[k] = volumes != nullptr ? volumes[k] : nullptr;
    m_alternativeSource = source;
}

// Shares the three destinations with setDestinations, but its output takes precedence over the
// accumulation output until it is set to null again.
void CLPVPropagationShader::setAlternativeDestinations(CDX11TextureBase* const* volumes, CDX11TextureBase* output) {
    for (uint32_t k = 0; k < 3; ++k)
        m_destinations[k] = volumes != nullptr ? volumes[k] : nullptr;
    m_alternativeOutput = output;
}

// The two volumes work as a pair: apply binds neither unless both are set.
void CLPVPropagationShader::setGeometryVolumes(CDX11TextureBase* a, CDX11TextureBase* b) {
    m_geometry[0] = a;
    m_geometry[1] = b;
}

void CLPVPropagationShader::setFlagWord(uint32_t index, bool flag) {
    // These five words are flags, stored as 0 or 1. Words 2 to 4 are the thread group sizes that
    // getDispatchSize reads, so they must not be overwritten here; other indices are ignored.
    if (index == 0 || index == 1 || index == 5 || index == 6 || index == 7)
        writeLiveParameterSetWord(index, flag ? 1 : 0);
}

bool CLPVPropagationShader::getDispatchSize(uint32_t* x, uint32_t* y, uint32_t* z) const {
    if (m_sources[0] == nullptr)
        return false;
    // The width of the first source stands for all three axes and counts as at least 32. With
    // groups of 8, 8 and 4, a width of 32 gives 4, 4 and 8 groups, and a width of 64 gives 8, 8
    // and 16. On a false return the outputs are not written.
    const uint32_t n = std::max<uint32_t>(m_sources[0]->getData().width, 32);
    uint32_t group[3] = {8, 8, 4};
    if (parameterSetBytes() > 8)
        for (uint32_t k = 0; k < 3; ++k)
            group[k] = uint32_t(readParameterSetWord(m_workingSet, 2 + k));
    // A group size of 0 from the file would divide by zero.
    if (group[0] == 0 || group[1] == 0 || group[2] == 0)
        return false;
    *x = n / group[0];
    *y = n / group[1];
    *z = n / group[2];
    return true;
}

bool CLPVPropagationShader::begin() {
    if (!CShader::begin())
        return false;
    for (uint32_t n = 0; n < kPixelTextureSlots; ++n)
        setPixelTextureEntry(n, unchangedTexture());
    return true;
}

void CLPVPropagationShader::resetAddressing() {
    // The vxgl:: prefix is needed because this member function hides the free functions of the
    // same name.
    for (CDX11TextureBase* source : m_sources)
        vxgl::resetAddressing(source);
    vxgl::resetAddressing(m_accumulationSource);
    vxgl::resetAddressing(m_accumulationOutput);
    vxgl::resetAddressing(m_geometry[0]);
    vxgl::resetAddressing(m_geometry[1]);
    vxgl::resetAddressing(m_extra);
}

void CLPVPropagationShader::writeRows() {
    CShaderParamBlock* table = m_ownTable != nullptr && ROW_PERIPHERAL_FADE_FACTOR < m_ownTable->rowCount
                                   ? m_ownTable
                                   : nullptr;
    if (table == nullptr)
        return;
    // The two matrix rows are skipped because they are bound to their slots in
    // prepareTextureSlots.
    for (uint32_t row = 0; row < kSlots; ++row)
        if (row != ROW_NEW_TO_OLD && row != ROW_LPV_TO_VOXEL)
            copySlotToRow(table, row, m_slots[row]);
    table->markRangeDirty(ROW_NEW_TO_OLD, 0, 1);
}

// k is an index from 0 to 6 into the cached binding slots, not a shader slot itself.
void CLPVPropagationShader::bindSource(uint32_t k, CDX11TextureBase* texture) {
    // Volumes that are not set are not bound.
    if (texture != nullptr && m_context != nullptr)
        m_context->setTexture(kLpvComputeStage, m_bindingSlots[k], &texture->getData());
}

void CLPVPropagationShader::apply() {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    resetAddressing();
    if (m_context != nullptr) {
        // Where an alternative texture is set it replaces the regular one on the same binding,
        // here and for the accumulation source and output below.
        bindSource(6, m_alternativeExtra != nullptr ? m_alternativeExtra : m_extra);
        for (uint32_t k = 0; k < 3; ++k) {
            bindSource(k, m_sources[k]);
            // Output positions are fixed at 0 to 3, unlike the source slots, which come from the
            // shader file. A missing destination leaves its position as it is.
            if (m_destinations[k] != nullptr)
                m_context->setComputeUnorderedView(k, unorderedViewOf(m_destinations[k]));
        }
        bindSource(3, m_alternativeSource != nullptr ? m_alternativeSource : m_accumulationSource);
        CDX11TextureBase* output = m_alternativeOutput != nullptr ? m_alternativeOutput : m_accumulationOutput;
        if (output != nullptr)
            m_context->setComputeUnorderedView(3, unorderedViewOf(output));
        // clearPass2 tests the same condition to decide what to unbind, so the geometry pair
        // should not change between apply and clearPass2. The same goes for the voxel buffer.
        if (m_geometry[0] != nullptr && m_geometry[1] != nullptr) {
            bindSource(4, m_geometry[0]);
            bindSource(5, m_geometry[1]);
        }
        if (m_voxelBuffer != nullptr)
            m_context->setComputeUnorderedView(kVoxelOutput, m_voxelBuffer->getUnorderedView());
    }
    writeRows();
    CShader::apply();
}

// Does the parameter half of apply but binds no volumes or views, so those have to be in place
// already.
void CLPVPropagationShader::drawWith(CDX11SynergisticGraphicsContext* dispatch) {
    if ((m_flags & FLAG_PARAMETER_SET_EDITED) != 0)
        commitParameterSet();
    refreshTechnique();
    resetAddressing();
    writeRows();
    CShader::drawWith(dispatch);
}

// Direct3D 11 does not let a resource be bound for reading and writing at once. Taking everything
// off here lets the volumes written in one pass become the sources of the next.
void CLPVPropagationShader::clearPass2() {
    CShader::clearPass2();
    if (m_context == nullptr)
        return;
    for (uint32_t k : {0u, 1u, 2u, 3u, 6u})
        m_context->setTexture(kLpvComputeStage, m_bindingSlots[k], nullptr);
    if (m_geometry[0] != nullptr && m_geometry[1] != nullptr) {
        m_context->setTexture(kLpvComputeStage, m_bindingSlots[4], nullptr);
        m_context->setTexture(kLpvComputeStage, m_bindingSlots[5], nullptr);
    }
    // These are the three volume outputs and the accumulation output, cleared whether or not apply
    // set them.
    for (uint32_t k = 0; k < 4; ++k)
        m_context->setComputeUnorderedView(k, nullptr);
    if (m_voxelBuffer != nullptr)
        m_context->setComputeUnorderedView(kVoxelOutput, nullptr);
}

bool CLPVPropagationShader::prepareTextureSlots() {
    if (!CShader::prepareTextureSlots())
        return false;
    // Rows without a line of their own below, such as the occlusion amplifier and the iteration
    // count, start at this zero.
    std::memset(m_slots, 0, sizeof m_slots);
    writeSlotFloat(m_slots[ROW_FLUX_AMPLIFIER], 1.0f);
    writeSlotInt(m_slots[ROW_LPV_DEPTH], 32);
    std::memcpy(m_slots[ROW_NEW_TO_OLD], Matrix4::identity().raw(), 64);
    writeSlotInt(m_slots[ROW_ITERATION_MAX], 8);
    std::memcpy(m_slots[ROW_LPV_TO_VOXEL], Matrix4::identity().raw(), 64);
    writeSlotInt(m_slots[ROW_PERIPHERAL_FADE_START], -1);
    writeSlotFloat(m_slots[ROW_PERIPHERAL_FADE_FACTOR], 1.0f);
    CShaderParamBlock* table = m_ownTable != nullptr && ROW_PERIPHERAL_FADE_FACTOR < m_ownTable->rowCount
                                   ? m_ownTable
                                   : nullptr;
    if (table != nullptr) {
        table->bindBufferSource(ROW_NEW_TO_OLD, m_slots[ROW_NEW_TO_OLD], 64);
        table->bindBufferSource(ROW_LPV_TO_VOXEL, m_slots[ROW_LPV_TO_VOXEL], 64);
        for (uint32_t row = 0; row < kSlots; ++row)
            if (row != ROW_NEW_TO_OLD && row != ROW_LPV_TO_VOXEL)
                copySlotToRow(table, row, m_slots[row]);
    }
    refreshTechnique();
    // The slots are looked up once and cached for bindSource and clearPass2, while the injection
    // shader looks them up on each apply.
    for (uint32_t k = 0; k < 7; ++k)
        m_bindingSlots[k] = slotOfBindingId(*this, kLpvComputeStage, kFirstBindingId + k);
    setSources(nullptr, nullptr);
    setDestinations(nullptr, nullptr);
    setGeometryVolumes(nullptr, nullptr);
    // The alternatives need their own reset, since setSources and setDestinations do not touch
    // them and apply would prefer a leftover one.
    m_extra = m_alternativeExtra = m_alternativeSource = m_alternativeOutput = nullptr;
    m_voxelBuffer = nullptr;
    return true;
}

bool CLPVPropagationShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    if (!CShader::isParameterSetEqual(a, b))
        return false;
    // These are the words setFlagWord can write. Group sizes in words 2 to 4 are left out, so sets
    // that differ only there count as equal.
    for (uint32_t word : {0u, 1u, 5u, 6u, 7u})
        if (readParameterSetWord(a, word) != readParameterSetWord(b, word))
            return false;
    return true;
}

} // namespace vxgl
