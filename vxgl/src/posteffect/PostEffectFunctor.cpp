// The functor base and the simple functor classes.
#include "vxgl/posteffect/PostEffectFunctor.h"

#include <cstring>

#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectTechnique.h"

namespace vxgl {

namespace {

// Argument word i of a functor record as a float.
float argumentWord(const void* arguments, uint32_t i) {
    float value = 0.0f;
    std::memcpy(&value, static_cast<const uint8_t*>(arguments) + 4 * i, sizeof value);
    return value;
}

// Truncates toward zero; values an int32 cannot hold (and NaN) give the unset key.
int32_t truncateKey(float value) {
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return kPostEffectUnsetIndex;
    return int32_t(value);
}

void releaseHeld(CResource*& held) {
    if (held != nullptr)
        held->release();
    held = nullptr;
}

} // namespace

CPostEffectFunctor::~CPostEffectFunctor() { setTextureList(nullptr); }

void CPostEffectFunctor::setTextureList(CPostEffectTextureList* list) {
    if (list != nullptr)
        list->addRef();
    if (m_textureList != nullptr)
        m_textureList->release();
    m_textureList = list;
}

void CPostEffectFunctor::setup(CPostEffectTextureList* list, int32_t technique, int32_t pass, const uint8_t* options,
                               uint32_t count) {
    setTextureList(list);
    m_techniqueIndex = technique;
    m_passIndex = pass;
    for (uint32_t i = 0; options != nullptr && i < count && i < 4; ++i)
        if (options[i] != kPostEffectUnsetOption)
            m_options[i] = options[i];
}

bool CPostEffectFunctorDefault::execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                        CPostEffectShader* package) {
    if (!preRender(container, context, package))
        return false;
    if (!render(container, context, package))
        return false;
    return postRender(container, context, package);
}

void CPostEffectFunctorSwitchTex::setArguments(const void* arguments) {
    if (arguments == nullptr)
        return;
    m_keyA = truncateKey(argumentWord(arguments, 0));
    m_keyB = truncateKey(argumentWord(arguments, 1));
}

bool CPostEffectFunctorSwitchTex::postRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext*,
                                             CPostEffectShader*) {
    m_switched = !m_switched;
    if (container != nullptr)
        container->swapRenderTargets(m_keyA, m_keyB);
    return true;
}

void CPostEffectFunctorMRT::setArguments(const void* arguments) {
    if (arguments == nullptr)
        return;
    const int32_t count = truncateKey(argumentWord(arguments, 0));
    if (count < 1 || count > int32_t(kMaxTargets)) {
        m_targetCount = 0;
        return;
    }
    m_targetCount = uint32_t(count);
    for (uint32_t i = 0; i + 1 < m_targetCount; ++i)
        m_keys[i] = truncateKey(argumentWord(arguments, i + 1));
}

CPostEffectFunctorDOFMerge::~CPostEffectFunctorDOFMerge() {
    for (CResource*& held : m_held)
        releaseHeld(held);
}

CPostEffectFunctorMGF::~CPostEffectFunctorMGF() {
    for (Level& level : m_levels)
        for (CResource*& held : level.held)
            releaseHeld(held);
}

} // namespace vxgl
