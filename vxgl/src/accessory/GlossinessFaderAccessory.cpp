// The glossiness fader accessory and its parameter.
#include "vxgl/accessory/GlossinessFaderAccessory.h"

#include <algorithm>
#include <new>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

namespace {

// Writes a packed linear ramp, described by a start, an end and a strength, to a single shader
// row. setFade does the arithmetic once, and applyTextures only copies the result. A parameter set
// on the accessory takes precedence over the global one, and both pointers are changed through
// replaceReference.
const S_PARAM_ROW_DESC kGlossinessRows[] = {{"vGfPrm", kRowPixel, PARAM_TYPE_FLOAT4, 0, 0}};

CGlossinessFaderParameter* g_globalFader = nullptr;

} // namespace

CGlossinessFaderParameter* CGlossinessFaderParameter::create(IMemoryAllocator* allocator) {
    void* memory = allocateParameterObject(allocator, sizeof(CGlossinessFaderParameter));
    if (memory == nullptr)
        return nullptr;
    auto* p = new (memory) CGlossinessFaderParameter();
    p->m_allocator = allocator;
    p->m_refCount.store(1, std::memory_order_relaxed);
    return p;
}

void CGlossinessFaderParameter::destroySelf() {
    // Read before the destructor runs, because the member is gone afterwards.
    IMemoryAllocator* allocator = m_allocator;
    this->~CGlossinessFaderParameter();
    if (allocator != nullptr)
        allocator->free(this);
}

// The start is limited first because the end is then held at or above it: 10 and 5 become 10 and
// 10. Scale and offset are packed so that x * scale + offset runs from 0 at the start to 1 at the
// end. For 10 to 30 they are 0.05 and -0.5, so x = 20 gives 0.5.
void CGlossinessFaderParameter::setFade(float start, float end, float strength) {
    m_start = start >= 0.0f ? start : 0.0f;
    m_end = end >= m_start ? end : m_start;
    m_strength = std::clamp(strength, 0.0f, 1.0f);
    // Equal ends would divide by zero, so the ramp gets slope 0 instead.
    const float scale = m_end != m_start ? 1.0f / (m_end - m_start) : 0.0f;
    m_packed[0] = scale;
    m_packed[1] = -(scale * m_start);
    m_packed[2] = m_strength;
    m_packed[3] = 0.0f;
}

void setGlossinessFaderParameter(CGlossinessFaderParameter* parameter) {
    replaceReference(g_globalFader, parameter);
}

CGlossinessFaderParameter* getGlossinessFaderParameter() { return g_globalFader; }

void CGlossinessFaderAccessory::registerCreator() {
    static CGlossinessFaderAccessoryCreator creator;
    (void)creator;
}

// Gives up the accessory's reference to its own parameter.
CGlossinessFaderAccessory::~CGlossinessFaderAccessory() { setParameter(nullptr); }

const S_PARAM_SET_DESC* CGlossinessFaderAccessory::chainParameterDescription(const S_PARAM_SET_DESC* chain) {
    return chainRows(m_declaration, chain, 1, kGlossinessRows);
}

void CGlossinessFaderAccessory::applyTextures(CShader* shader) {
    // Chosen anew on each call, so a replaced global takes effect at the next apply. If both are
    // null the row keeps its value.
    const CGlossinessFaderParameter* parameter = m_parameter != nullptr ? m_parameter : g_globalFader;
    CShaderParamBlock* table = accessoryTable(shader);
    if (parameter != nullptr && table != nullptr)
        table->setVector4(m_declaration.firstRow, parameter->getPackedValue());
}

void CGlossinessFaderAccessory::setParameter(CGlossinessFaderParameter* parameter) {
    replaceReference(m_parameter, parameter);
}

CShaderAccessory* CGlossinessFaderAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                              const CShaderFile*) {
    return memory != nullptr ? new (memory) CGlossinessFaderAccessory() : nullptr;
}

bool setShaderGlossinessFaderParameter(CShader* shader, CGlossinessFaderParameter* parameter) {
    auto* accessory =
        shader != nullptr ? dynamic_cast<CGlossinessFaderAccessory*>(shader->findAccessory("GlossinessFader")) : nullptr;
    // The cast gives null both when no accessory has that name and when the one found is of
    // another class; the parameter is then not stored.
    if (accessory == nullptr)
        return false;
    accessory->setParameter(parameter);
    return true;
}

CGlossinessFaderParameter* getShaderGlossinessFaderParameter(CShader* shader) {
    auto* accessory =
        shader != nullptr ? dynamic_cast<CGlossinessFaderAccessory*>(shader->findAccessory("GlossinessFader")) : nullptr;
    // Null can mean that the shader or the accessory is absent, not just that no parameter is set.
    return accessory != nullptr ? accessory->getParameter() : nullptr;
}

} // namespace vxgl
