// The layout shader: its parameter table, selectors, parameter writes and variant choice.
#include "screenlayout/LayoutShader.h"

#include <cstring>
#include <new>

#include "screenlayout/MemoryAllocatorRes.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/shader/ShaderDecorator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace vxgl::scl {

namespace {

// Shaders are allocated with this category.
constexpr int16_t kShaderAllocCategory = 6;

// Packs a row's code: 2 in the low byte, the kind from bit 8 up, so kind 3 gives 0x302. OwnRows
// takes the kind back out as one signed byte, so kinds have to stay within 0 to 127.
constexpr uint32_t rowCode(int32_t kind) { return 2u | uint32_t(kind) << 8; }

// The order of the rows is part of the contract: the setters address a parameter by its PARAM_
// index, so moving a row without its constant sends values to the wrong parameter.
const S_SHADER_PARAM_DECL kLayoutShaderRows[CLayoutShader::kParameterCount] = {
    {"BlendTexture1BlendModeOfColor", rowCode(CLayoutShader::KIND_INTEGER)},
    {"BlendTexture1BlendModeOfAlpha", rowCode(CLayoutShader::KIND_INTEGER)},
    {"BlendTexture2BlendModeOfColor", rowCode(CLayoutShader::KIND_INTEGER)},
    {"BlendTexture2BlendModeOfAlpha", rowCode(CLayoutShader::KIND_INTEGER)},
    {"WhiteColorInterpolationRGBA", rowCode(CLayoutShader::KIND_FLOAT4)},
    {"BlackColorInterpolationRGBA", rowCode(CLayoutShader::KIND_FLOAT4)},
    {"ScaleForCalcOfIndirectTexture", rowCode(CLayoutShader::KIND_FLOAT2)},
};

const S_SHADER_EXTRA_DECL kLayoutShaderTable{kLayoutShaderRows, CLayoutShader::kParameterCount, 0, nullptr};

// The shader's own parameter table: the seven rows as table rows (stage mask from the code's low
// byte, kind from the next), so that each setter's index is the row the programs are bound by name.
struct OwnRows {
    S_PARAM_ROW_DESC rows[CLayoutShader::kParameterCount];
    S_PARAM_SET_DESC description;
    // The description points at the rows array inside the same object, so a copied OwnRows would
    // still refer to the original's rows.
    OwnRows() : rows(), description{nullptr, 0, CLayoutShader::kParameterCount, rows} {
        for (uint32_t i = 0; i < CLayoutShader::kParameterCount; ++i)
            rows[i] = {kLayoutShaderRows[i].name, uint8_t(kLayoutShaderRows[i].code & 0xFFu),
                       int8_t((kLayoutShaderRows[i].code >> 8) & 0xFFu), 0, 0};
    }
};

// Built on the first call and then shared by every shader that has a file, so the reference stays
// valid after any one shader is gone.
const S_PARAM_SET_DESC& ownDescription() {
    static const OwnRows rows;
    return rows.description;
}

// Red comes from the lowest byte: 0xFF000080 unpacks to about 0.502, 0, 0, 1.
void unpackRgba(uint32_t rgba, float out[4]) {
    for (int i = 0; i < 4; ++i)
        out[i] = float((rgba >> (8 * i)) & 0xFFu) / 255.0f;
}

} // namespace

// The result has its allocator but no storage yet; initialize() has to succeed before the shader
// has its table, bindings and parameter images. Returns null if the allocator is null or out of
// memory.
CLayoutShader* CLayoutShader::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr)
        return nullptr;
    void* memory = allocator->allocateAlignedZero(sizeof(CLayoutShader), 16, prvt::layoutAllocTag());
    if (memory == nullptr)
        return nullptr;
    auto* shader = new (memory) CLayoutShader();
    shader->setBlockAllocator(allocator);
    return shader;
}

const S_SHADER_EXTRA_DECL& CLayoutShader::getParameterTable() { return kLayoutShaderTable; }

CLayoutShader::~CLayoutShader() {
    // The binding arrays and the own table live in the storage block: let go of them while it is
    // still there.
    CShader::releaseShaderFile();
    for (CStageProgramBinding**& array : m_bindings)
        array = nullptr;
    // The manager must not keep a pointer to a shader that is going away, so it is unbound first,
    // but only if it is the current one.
    if (m_manager != nullptr && m_manager->getCurrentShader() == this)
        m_manager->bindShader(nullptr);
    setParameterTable(nullptr);
    m_workingSet = nullptr;
    m_liveSet = nullptr;
    if (m_storage != nullptr && m_allocator != nullptr)
        m_allocator->free(m_storage);
    m_storage = nullptr;
}

bool CLayoutShader::initialize(CDX11SynergisticGraphicsContext* context, CShaderFile* file,
                               CShaderStateManager* manager) {
    // The storage block is allocated once. A further call is refused while a block is held, since
    // replacing it would lose the pointer needed to free the old one.
    IMemoryAllocator* allocator = m_blockAllocator;
    if (allocator == nullptr || m_storage != nullptr)
        return false;
    uint64_t bindingCount = 0;
    for (int stage = 0; stage < kShaderFileStageCount; ++stage)
        bindingCount += file != nullptr ? file->getProgramCount(stage) : 0;
    // Room for two parameter images of the file's size.
    const uint64_t setBytes = file != nullptr ? 2ull * file->getParameterSetSize() : 0;
    // With a file the seven parameters have a table of their own, which the state manager uploads
    // to the programs' constants of the same names; without one they go through handles 0 to 6.
    const S_PARAM_SET_DESC* own = file != nullptr ? &ownDescription() : nullptr;
    // Rounded up to a multiple of 16 so that what follows the table stays aligned: a block of 100
    // bytes takes 112.
    const uint64_t tableBytes = own != nullptr ? (CShaderParamBlock::getBlockSize(own) + 15) / 16 * 16 : 0;
    // One block holds the table, then the binding pointers, then the images. The extra 16 bytes
    // keep the request above zero without a file, when all three parts are empty.
    const uint64_t bytes = tableBytes + bindingCount * sizeof(CStageProgramBinding*) + setBytes + 16;
    m_storage = allocator->allocateAlignedZero(bytes, 16, prvt::layoutAllocTag());
    if (m_storage == nullptr)
        return false;
    void* tableMemory = own != nullptr ? m_storage : nullptr;
    auto* cursor = reinterpret_cast<CStageProgramBinding**>(static_cast<uint8_t*>(m_storage) + tableBytes);
    CStageProgramBinding** arrays[kShaderFileStageCount] = {};
    for (int stage = 0; stage < kShaderFileStageCount; ++stage) {
        // Each stage's array starts where the previous one ends. With counts 2, 0 and 3 the arrays
        // start at elements 0, 2 and 2, so an empty stage shares its address with the next and
        // must not be read without checking its count.
        arrays[stage] = cursor;
        cursor += file != nullptr ? file->getProgramCount(stage) : 0;
    }
    // After the loop the cursor stands just past the last binding pointer, which is where the
    // images begin.
    void* sets = setBytes != 0 ? static_cast<void*>(cursor) : nullptr;
    if (!setup(context, allocator, file, tableMemory, own, 0, nullptr, arrays, sets, manager))
        return false;
    // The file's start values (the interpolation colours) for the rows it names.
    if (own != nullptr)
        applyParameterDefaults();
    return true;
}

// Gives direct access to the live image, with the two selectors laid over its first bytes, or null
// when there is nothing to edit.
S_LAYOUT_PARAMETER_SET* CLayoutShader::editableImage() {
    // Images smaller than the two selectors cannot be keyed by them.
    if (m_liveSet == nullptr || m_file == nullptr || m_file->getParameterSetSize() < sizeof(S_LAYOUT_PARAMETER_SET))
        return nullptr;
    return reinterpret_cast<S_LAYOUT_PARAMETER_SET*>(m_liveSet);
}

// Without an editable image the value is dropped, not remembered. Setting the value already held
// leaves the changed flag alone.
void CLayoutShader::setShaderParametersSelector(int32_t value) {
    S_LAYOUT_PARAMETER_SET* image = editableImage();
    if (image == nullptr || value == image->shaderParameters)
        return;
    image->shaderParameters = value;
    setFlags(getFlags() | kFlagParameterSetChanged);
}

void CLayoutShader::setInstancedSelector(int32_t value) {
    S_LAYOUT_PARAMETER_SET* image = editableImage();
    if (image == nullptr || value == image->instanced)
        return;
    image->instanced = value;
    setFlags(getFlags() | kFlagParameterSetChanged);
}

bool CLayoutShader::isParameterSetEqual(const uint8_t* a, const uint8_t* b) {
    // A null image equals nothing, not even another null.
    if (!CShader::isParameterSetEqual(a, b) || a == nullptr || b == nullptr)
        return false;
    // Images too small to hold both selectors are compared as the base compares them.
    if (m_file == nullptr || m_file->getParameterSetSize() < sizeof(S_LAYOUT_PARAMETER_SET))
        return true;
    // Copied out because the byte pointers carry no promise of the structure's alignment.
    S_LAYOUT_PARAMETER_SET left, right;
    std::memcpy(&left, a, sizeof left);
    std::memcpy(&right, b, sizeof right);
    return left.shaderParameters == right.shaderParameters && left.instanced == right.instanced;
}

// An own table row by index (array rows through setArray), else the handle of the same number.
void CLayoutShader::writeParameter(uint32_t index, int32_t kind, const void* value) {
    setParam(index, kind, 1, value, nullptr);
}

void CLayoutShader::setBlackColour(uint32_t rgba) {
    float colour[4];
    unpackRgba(rgba, colour);
    writeParameter(PARAM_BLACK, KIND_FLOAT4, colour);
}

void CLayoutShader::setWhiteColour(uint32_t rgba) {
    float colour[4];
    unpackRgba(rgba, colour);
    writeParameter(PARAM_WHITE, KIND_FLOAT4, colour);
}

// A null stage keeps the blend modes it had before.
void CLayoutShader::setStageBlendModes(const S_TEXTURE_STAGE_SETTINGS* stage1, const S_TEXTURE_STAGE_SETTINGS* stage2) {
    if (stage1 != nullptr) {
        // The write takes an address, so the mode is first put into a variable of exactly the
        // integer size the row expects.
        const int32_t colour = stage1->colourBlendMode;
        const int32_t alpha = stage1->alphaBlendMode;
        writeParameter(PARAM_BLEND1_COLOUR, KIND_INTEGER, &colour);
        writeParameter(PARAM_BLEND1_ALPHA, KIND_INTEGER, &alpha);
    }
    if (stage2 != nullptr) {
        const int32_t colour = stage2->colourBlendMode;
        const int32_t alpha = stage2->alphaBlendMode;
        writeParameter(PARAM_BLEND2_COLOUR, KIND_INTEGER, &colour);
        writeParameter(PARAM_BLEND2_ALPHA, KIND_INTEGER, &alpha);
    }
}

void CLayoutShader::setIndirectTextureScale(float x, float y) {
    const float scale[2] = {x, y};
    writeParameter(PARAM_INDIRECT_SCALE, KIND_FLOAT2, scale);
}

// Only stores the scene's choice; textures reach the context in apply(), so this has to come
// before it.
void CLayoutShader::setSceneContext(const S_LAYOUT_TEXTURE_ASSIGNMENT& assignment, CDX11TexContext* textures) {
    m_assignment = assignment;
    m_textures = textures;
}

// Like create(), this leaves initialize() to the caller.
CLayoutShader* createDecoratedLayoutShader(IMemoryAllocator* allocator) {
    using Decorated = CShaderDecorator<CLayoutShader>;
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = kShaderAllocCategory;
    // Reserves 16 zeroed bytes per parameter behind the object, 112 for the seven.
    const uint64_t bytes = sizeof(Decorated) + 16 * uint64_t(CLayoutShader::kParameterCount);
    void* memory = allocator->allocateAlignedZero(bytes, 16, tag);
    if (memory == nullptr)
        return nullptr;
    auto* shader = new (memory) Decorated();
    shader->setBlockAllocator(allocator);
    return shader;
}

void CLayoutShader::apply() {
    CShader::apply();
    CDX11SynergisticGraphicsContext* context = getContext();
    if (context == nullptr)
        return;
    // At most three entries are bound, even if stageCount is larger.
    for (int32_t i = 0; i < m_assignment.stageCount && i < 3; ++i) {
        const int32_t stage = m_assignment.stages[i].stage;
        // A negative stage marks an entry without a target; no texture slot is touched for it.
        if (stage < 0)
            continue;
        // The entry's index and its target differ: entry 1 with stage 4 puts entry 1's texture in
        // pixel slot 4. Without a texture context, null is passed for the slot.
        context->setPixelTexture(uint32_t(stage), getAssignedTexture(i));
    }
}

// Here stage is the index of an assignment entry, not a pixel slot; that entry's slot then selects
// the texture in m_textures.
const S_TEXTURE_DATA* CLayoutShader::getAssignedTexture(int32_t stage) const {
    if (m_textures == nullptr || stage < 0 || stage >= m_assignment.stageCount)
        return nullptr;
    return m_textures->getEntry(m_assignment.stages[stage].slot);
}

} // namespace vxgl::scl
