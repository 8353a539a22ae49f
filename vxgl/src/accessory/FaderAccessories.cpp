// The occlusion fader, hair highlight and shadow mask accessories.
#include "vxgl/accessory/FaderAccessories.h"

#include <new>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

namespace {

// Provides three small accessories that differ in how their rows get values. The occlusion fader
// shares a reference-counted parameter: each accessory picks up the global one when constructed
// and copies its two rates into the table at every begin. Hair highlight and shadow mask only
// write zeros on attach. A new global therefore reaches accessories built after the change, while
// new rates inside a shared parameter reach all its holders.
const S_PARAM_ROW_DESC kFaderRows[] = {{"vOccRate", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0}};
const S_PARAM_ROW_DESC kHairRows[] = {
    {"v2ndRefColor", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
    {"vRefShift", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"vHDifCtl", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0},
};
const S_PARAM_ROW_DESC kShadowMaskRows[] = {{"fSdmFade", kRowPixel, PARAM_TYPE_FLOAT, 0, 0}};

// Null until setGlobalParameter is called; accessories built while it is null never write their
// row.
COcclusionFaderParameter* g_occlusionFader = nullptr;

} // namespace

// ---- occlusion fader ----

COcclusionFaderParameter* COcclusionFaderParameter::create(IMemoryAllocator* allocator) {
    void* memory = allocateParameterObject(allocator, sizeof(COcclusionFaderParameter));
    if (memory == nullptr)
        return nullptr;
    auto* p = new (memory) COcclusionFaderParameter();
    p->m_allocator = allocator;
    // The count starts at one, for the caller who receives the pointer. Relaxed order is enough
    // because no other thread can know the object yet.
    p->m_refCount.store(1, std::memory_order_relaxed);
    return p;
}

void COcclusionFaderParameter::destroySelf() {
    // The allocator has to be copied out first, since members may not be read once the destructor
    // has run. With a null allocator the object is destroyed but its memory is not freed.
    IMemoryAllocator* allocator = m_allocator;
    this->~COcclusionFaderParameter();
    if (allocator != nullptr)
        allocator->free(this);
}

void COcclusionFaderAccessory::setGlobalParameter(COcclusionFaderParameter* parameter) {
    replaceReference(g_occlusionFader, parameter);
}

COcclusionFaderParameter* COcclusionFaderAccessory::getGlobalParameter() { return g_occlusionFader; }

void COcclusionFaderAccessory::registerCreator() {
    static COcclusionFaderAccessoryCreator creator;
    (void)creator;
}

// Takes a reference of its own, so the parameter stays alive if the global is replaced while this
// accessory still uses it.
COcclusionFaderAccessory::COcclusionFaderAccessory() : m_parameter(g_occlusionFader) {
    if (m_parameter != nullptr)
        m_parameter->addRef();
}

COcclusionFaderAccessory::~COcclusionFaderAccessory() {
    // Balances the addRef in the constructor.
    if (m_parameter != nullptr)
        m_parameter->release();
    m_parameter = nullptr;
}

const S_PARAM_SET_DESC* COcclusionFaderAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 1, kFaderRows);
}

bool COcclusionFaderAccessory::begin(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    // Copies the rates on each begin rather than once, so later changes to the parameter show up.
    // With no parameter or no table the row is left alone and begin still succeeds.
    if (m_parameter != nullptr && table != nullptr)
        table->setFloat2(m_declaration.firstRow, m_parameter->getFirstRate(), m_parameter->getSecondRate());
    return true;
}

CShaderAccessory* COcclusionFaderAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                             const CShaderFile*) {
    return memory != nullptr ? new (memory) COcclusionFaderAccessory() : nullptr;
}

// ---- hair highlight ----

void CHairHighlightAccessory::registerCreator() {
    static CHairHighlightAccessoryCreator creator;
    (void)creator;
}

bool CHairHighlightAccessory::hasDiffuseControl(const S_SHADER_ACCESSORY_RECORD* record) {
    // Only values above zero switch it on: 1 is on, while 0, -1 and a missing key are off.
    return accessoryOption(record, "DiffuseControl", 0) > 0;
}

void CHairHighlightAccessory::readOptions(CHairHighlightAccessory* accessory, const S_SHADER_ACCESSORY_RECORD* record) {
    if (accessory != nullptr)
        accessory->m_diffuseControl = hasDiffuseControl(record);
}

const S_PARAM_SET_DESC* CHairHighlightAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    // vHDifCtl is the last row, so a count of 2 drops it without disturbing the order of the
    // others.
    return chainRows(m_declaration, chain, m_diffuseControl ? 3 : 2, kHairRows);
}

bool CHairHighlightAccessory::onAttach(CShader* shader) {
    CShaderParamBlock* table = accessoryTable(shader);
    if (table == nullptr)
        return true;
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    table->setVector4(m_declaration.firstRow, zero);
    table->setFloat2(m_declaration.firstRow + 1, 0.0f, 0.0f);
    // firstRow + 2 belongs to this accessory only when the third row was chained, so this test
    // must agree with chainParameterDescription.
    if (m_diffuseControl)
        table->setVector4(m_declaration.firstRow + 2, zero);
    return true;
}

CShaderAccessory* CHairHighlightAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                            const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    auto* accessory = new (memory) CHairHighlightAccessory();
    // Must happen before the rows are chained or the accessory is attached, because both steps
    // depend on m_diffuseControl.
    CHairHighlightAccessory::readOptions(accessory, record);
    return accessory;
}

// ---- shadow mask ----

void CShadowMaskAccessory::registerCreator() {
    static CShadowMaskAccessoryCreator creator;
    (void)creator;
}

const S_PARAM_SET_DESC* CShadowMaskAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 1, kShadowMaskRows);
}

bool CShadowMaskAccessory::onAttach(CShader* shader) {
    // Starts the fade at zero; a shader without a table is accepted too.
    if (CShaderParamBlock* table = accessoryTable(shader))
        table->setFloat(m_declaration.firstRow, 0.0f);
    return true;
}

CShaderAccessory* CShadowMaskAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                         const CShaderFile*) {
    return memory != nullptr ? new (memory) CShadowMaskAccessory() : nullptr;
}

} // namespace vxgl
