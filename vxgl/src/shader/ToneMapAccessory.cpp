// The tone-map accessory and its creator.
#include "vxgl/shader/ToneMapAccessory.h"

#include <new>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ToneMapParameter.h"

namespace vxgl {

// Type and exposure mode are shared by all accessories: the first shader to bring a value sets it,
// and later ones must agree. Once type 2 is set, a shader with type 4 is refused, while type 0
// goes along with any type. On null, nothing has been constructed in memory.
CToneMapAccessory* CToneMapAccessory::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record) {
    const int32_t* type = findShaderParameter(record, "Type");
    const int32_t* exposure = findShaderParameter(record, "Exposure");
    if (type == nullptr || exposure == nullptr)
        return nullptr;
    const int32_t t = type[1];
    const int32_t e = exposure[1];
    // Check both before setting either, so a refused shader leaves the settings as they were.
    if (t != 0 && getToneMapType() >= 0 && getToneMapType() != t)
        return nullptr;
    if (getToneMapExposureMode() >= 0 && getToneMapExposureMode() != e)
        return nullptr;
    // A negative setting means not chosen yet. Type 0 is not stored, so a later shader can still
    // decide the type.
    if (t != 0 && getToneMapType() < 0)
        setToneMapType(t);
    if (getToneMapExposureMode() < 0)
        setToneMapExposureMode(e);
    return new (memory) CToneMapAccessory();
}

CToneMapAccessory::~CToneMapAccessory() {
    for (Pair& pair : m_pairs) {
        if (pair.texture != nullptr)
            pair.texture->release();
        pair = Pair{};
    }
}

CShaderParamBlock* CToneMapAccessory::getSharedParameterTable(IMemoryAllocator* allocator) {
    return CToneMapParameter::getSharedTable(allocator);
}

void CToneMapAccessory::take(Pair& pair, CResource* texture, const S_TEXTURE_DATA* binding) {
    // Adds the new reference before dropping the old one, so passing the texture already held
    // cannot destroy it in between. Only the texture is counted; the binding must stay valid as
    // long as applyTextures may read it.
    if (texture != nullptr)
        texture->addRef();
    if (pair.texture != nullptr)
        pair.texture->release();
    pair.texture = texture;
    pair.binding = binding;
}

void CToneMapAccessory::setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader*) {
    const int32_t exposure = getToneMapExposureMode();
    // Under type 4 only kFirstCode is kept, under other types only kExposureCode with exposure 3
    // or 4. Other calls change nothing.
    if (getToneMapType() == 4) {
        if (kind == int32_t(kFirstCode))
            take(m_pairs[0], texture, binding);
    } else if (kind == int32_t(kExposureCode) && (exposure == 3 || exposure == 4)) {
        take(m_pairs[2], texture, binding);
    }
}

// Places the textures kept by setTexture and falls back to the parameter object's records where
// none is held. Codes for which the shader has no register entry are skipped.
void CToneMapAccessory::applyTextures(CShader* shader) {
    CToneMapParameter* p = getToneMapParameter();
    const int32_t type = getToneMapType();
    const int32_t exposure = getToneMapExposureMode();
    auto place = [shader](uint32_t code, const S_TEXTURE_DATA* binding) {
        const int32_t entry = shader->getRegisterEntry(code);
        if (entry >= 0)
            shader->setPixelTextureEntry(uint32_t(entry), binding);
    };
    if (type == 4) {
        // The first code is placed even when both sources are null, while the second is left alone
        // unless one has a record.
        place(kFirstCode, m_pairs[0].binding != nullptr ? m_pairs[0].binding
                                                        : p != nullptr ? p->getTextureRecord(0) : nullptr);
        if (m_pairs[1].binding != nullptr)
            place(kSecondCode, m_pairs[1].binding);
        else if (p != nullptr && p->getTextureRecord(1) != nullptr)
            place(kSecondCode, p->getTextureRecord(1));
    }
    if (exposure == 3 || exposure == 4) {
        // Exposure 3 falls back to record 2, exposure 4 to record 3.
        const S_TEXTURE_DATA* fallback = p != nullptr ? p->getTextureRecord(exposure == 3 ? 2 : 3) : nullptr;
        place(kExposureCode, m_pairs[2].binding != nullptr ? m_pairs[2].binding : fallback);
    }
    if (p != nullptr)
        p->update(type, exposure);
}

void registerToneMapAccessoryCreator() {
    // Constructed on the first call; further calls do nothing.
    static CToneMapAccessoryCreator creator;
    (void)creator;
}

} // namespace vxgl
