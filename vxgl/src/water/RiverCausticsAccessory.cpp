// The river caustics accessory, its creator and the presence flag.
#include "vxgl/water/RiverCausticsAccessory.h"

#include "vxgl/shader/Shader.h"
#include "vxgl/system/Resource.h"

#include <atomic>
#include <new>

namespace vxgl {

namespace {

// Written by accessory construction and destruction, read by the river on its own thread.
std::atomic<bool> g_causticsPresent{false};

} // namespace

CRiverCausticsAccessory::CRiverCausticsAccessory() {
    // Relaxed order is enough here: the flag publishes no other data, so a reader learns only true
    // or false from it.
    g_causticsPresent.store(true, std::memory_order_relaxed);
}

CRiverCausticsAccessory::~CRiverCausticsAccessory() {
    // Gives back the one reference that setTexture took on the current owner.
    if (m_owner != nullptr)
        m_owner->release();
    m_owner = nullptr;
    g_causticsPresent.store(false, std::memory_order_relaxed);
}

const S_PARAM_SET_DESC* CRiverCausticsAccessory::chainParameterDescription(const S_PARAM_SET_DESC* description) {
    return chainRows(m_node, description, 0, nullptr);
}

void CRiverCausticsAccessory::applyTextures(CShader* shader) {
    CShaderAccessory::applyTextures(shader);
    if (shader == nullptr)
        return;
    // Entry 0 is a valid slot, so only a negative entry means there is nothing to bind.
    const int32_t entry = shader->getRegisterEntry(kCausticsRegisterCode);
    if (entry >= 0)
        shader->setPixelTextureEntry(uint32_t(entry), m_texture);
}

void CRiverCausticsAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* owner, CShader*) {
    if (kind != kCausticsKind)
        return;
    m_texture = binding;
    // The new owner gains its reference before the old one loses its own. If the same owner is set
    // again, the reverse order could drop its last reference and destroy it while it is still
    // needed.
    if (owner != nullptr)
        owner->addRef();
    if (m_owner != nullptr)
        m_owner->release();
    m_owner = owner;
}

CShaderAccessory* CRiverCausticsAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                            const CShaderFile*) {
    if (memory == nullptr)
        return nullptr;
    return new (memory) CRiverCausticsAccessory();
}

bool isCausticsAccessoryPresent() {
    return g_causticsPresent.load(std::memory_order_relaxed);
}

void registerCausticsAccessoryCreator() {
    // The static is built on the first call only, so repeated calls add no second creator.
    static CRiverCausticsAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
