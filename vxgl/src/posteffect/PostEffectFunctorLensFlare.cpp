// The lens flare functor.
#include "vxgl/posteffect/PostEffectFunctorLensFlare.h"

#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectTechnique.h"

namespace vxgl {

namespace {

// Source colour times its alpha added to the target.
constexpr uint32_t kFlareBlend = 0x114400;
// Border addressing: texels outside the source read as the border colour, not its edge.
constexpr uint32_t kAddressBorder = 3;

} // namespace

// Each entry is a scale about the target's centre and a colour. A negative scale swaps the
// rectangle's edges, which turns the picture by half a turn, and a size above 1 reaches past the
// target, as the last entry does with 6.
const S_LENS_FLARE_ELEMENT kLensFlareTable[kLensFlareElements] = {
    {0.7f, 0xFFFF6060},   {0.4f, 0xFF60FF60},   {0.325f, 0xFF6060FF}, {0.25f, 0xFFFF6060}, {0.13f, 0xFF60FF60},
    {0.1f, 0xFF6060FF},   {-0.7f, 0x80FF6060},  {-0.4f, 0x8060FF60},  {-0.325f, 0x806060FF},
    {-0.25f, 0x80FF6060}, {-0.13f, 0x8060FF60}, {-0.1f, 0x806060FF},  {-6.0f, 0x60FFA4A4},
};

void CPostEffectFunctorRenderLensFlare::setArguments(const void* arguments) {
    if (arguments != nullptr)
        m_sourceKey = getFunctorArgumentKey(arguments, 0);
}

bool CPostEffectFunctorRenderLensFlare::execute(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                                CPostEffectShader* package) {
    if (context == nullptr || package == nullptr || m_textureList == nullptr)
        return false;
    // The textures are looked up before anything is pushed, so a missing one can return without
    // undoing state.
    CDX11Texture* source = m_textureList->findTexture(m_sourceKey);
    const int32_t targetKey = package->getTargetKey(m_techniqueIndex, m_passIndex);
    CDX11Texture* target = targetKey >= 0 ? m_textureList->findTexture(targetKey) : nullptr;
    CDX11Surface* surface = target != nullptr ? target->getSurface(0) : nullptr;
    if (source == nullptr || surface == nullptr)
        return false;
    const bool pushed = context->pushColorTargets(&surface, 1, true, kPostEffectClearAll, 0);
    source->setAddressModes(kAddressBorder, kAddressBorder);
    const float cx = float(target->getWidth()) * 0.5f;
    const float cy = float(target->getHeight()) * 0.5f;
    if (!pushed)
        return false;
    // The render state counts as saved by this call only if it was not saved before the push and
    // is afterwards. Otherwise nothing is drawn or restored here, and the result is false.
    const bool wasSaved = context->isRenderState2D();
    context->pushRenderState();
    const bool saved = !wasSaved && context->isRenderState2D();
    if (saved) {
        context->setBlendEnable(0, true);
        context->setBlendMode(kFlareBlend);
        context->setAlphaTestEnable(false);
        context->setShaderProgram(kPostEffectTexturePixelProgram, nullptr);
        context->setPixelTexture(0, &source->getData());
        static const float wholeSource[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        for (const S_LENS_FLARE_ELEMENT& element : kLensFlareTable) {
            const float s = element.scale;
            // On a target 1920 wide cx is 960: scale 0.4 spans 576 to 1344, and -0.4 runs from
            // 1344 back to 576.
            const float area[4] = {cx - s * cx, cy - s * cy, cx + s * cx, cy + s * cy};
            context->fillRect(area, wholeSource, element.color, 0.0f);
        }
        context->popRenderState();
    }
    // Matches the successful push above, so it has to run even when the render state was not saved
    // and no element was drawn.
    context->popRenderTargets(1);
    return saved;
}

} // namespace vxgl
