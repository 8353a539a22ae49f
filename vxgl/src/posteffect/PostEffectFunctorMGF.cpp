// The multi-level Gaussian filter functor.
#include "vxgl/posteffect/PostEffectFunctorMGF.h"

#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/Primitive2DPrograms.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectTechnique.h"
#include "vxgl/posteffect/PostEffectTextureCreator.h"

namespace vxgl {

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
// The magnification and minification filter fields of a sampler word (0 is point).
constexpr uint16_t kSamplerFilterBits = 0x3C00;
// The 2D program kind of a caller's own pixel program.
constexpr uint32_t kCustomPixelProgram = 5;

void hold(CDX11Texture*& slot, CDX11Texture* texture) {
    if (texture != nullptr)
        texture->addRef();
    if (slot != nullptr)
        slot->release();
    slot = texture;
}

uint32_t samplesOf(const CDX11Texture* texture) {
    const CDX11Surface* surface = texture->getSurface(0);
    return surface != nullptr ? uint32_t(surface->m_multisampleIndex) : 0;
}

// The colour codes of four 8-bit unsigned normalised channels (red or blue first), whose blend
// adds each source as those 8 bits hold it.
bool isEightBitColour(uint32_t code) {
    return code == 0 || code == 1 || code == 9 || code == 10;
}

// A shared work target (the caller's reference) or null.
CDX11Texture* workTarget(CPostEffectTextureCreator* creator, int32_t width, int32_t height, const CDX11Texture* model) {
    if (creator == nullptr || model == nullptr || width <= 0 || height <= 0)
        return nullptr;
    return creator->acquire(uint32_t(width), uint32_t(height), model->getFormatCode(), samplesOf(model), true, false,
                            CPostEffectTextureCreator::kSharedUsage);
}

} // namespace

CPostEffectFunctorMGF::~CPostEffectFunctorMGF() {
    for (Entry& entry : m_entries) {
        hold(entry.input, nullptr);
        hold(entry.output, nullptr);
    }
    hold(m_finalOutput, nullptr);
}

void CPostEffectFunctorMGF::setEntry(int i, CDX11Texture* input, CDX11Texture* output, int32_t inputKey,
                                     int32_t outputKey) {
    hold(m_entries[i].input, input);
    hold(m_entries[i].output, output);
    m_entries[i].inputKey = inputKey;
    m_entries[i].outputKey = outputKey;
}

bool CPostEffectFunctorMGF::initialize(CPostEffect*, CPostEffectShader* package, CPostEffectTextureCreator* creator,
                                       CDX11GraphicsDevice*) {
    if (package == nullptr)
        return true;
    // Keys of the reduction pass and the three filter passes: the texture of the first sampler
    // binding and the target.
    const int32_t passes[4] = {m_passIndex, m_options[0], m_options[1], m_options[2]};
    int32_t inKeys[4], outKeys[4];
    for (int p = 0; p < 4; ++p) {
        inKeys[p] = package->getSamplerTextureIndex(0, m_techniqueIndex, passes[p]);
        outKeys[p] = package->getTargetKey(m_techniqueIndex, passes[p]);
    }
    auto list = [this](int32_t key) -> CDX11Texture* {
        return key >= 0 && m_textureList != nullptr ? m_textureList->findTexture(key) : nullptr;
    };
    for (int s = 0; s < 3; ++s)
        setEntry(s, list(inKeys[s]), list(outKeys[s]), inKeys[s], outKeys[s]);
    CDX11Texture* copy = workTarget(creator, m_entries[2].output != nullptr ? m_entries[2].output->getWidth() : 0,
                                    m_entries[2].output != nullptr ? m_entries[2].output->getHeight() : 0,
                                    m_entries[2].output);
    setEntry(3, list(inKeys[3]), copy, inKeys[3], outKeys[3]);
    if (copy != nullptr)
        copy->release();

    CDX11Texture* source = m_entries[0].output;
    for (int level = 0; level < kLevels && source != nullptr; ++level) {
        const int32_t w = (int32_t(source->getWidth()) - 2) >> 1;
        const int32_t h = (int32_t(source->getHeight()) - 2) >> 1;
        if (w <= 0 || h <= 0)
            break;
        const CDX11Texture* model = m_entries[4 * level].input != nullptr ? m_entries[4 * level].input : source;
        CDX11Texture* w1 = workTarget(creator, w + 2, h + 2, model);
        CDX11Texture* w2 = workTarget(creator, w + 2, h + 2, model);
        CDX11Texture* w3 = workTarget(creator, w, h, w1);
        const int base = 4 * level + 4;
        setEntry(base, source, w1, inKeys[0], outKeys[0]);
        setEntry(base + 1, w1, w2, inKeys[1], outKeys[1]);
        setEntry(base + 2, w2, w1, inKeys[2], outKeys[2]);
        setEntry(base + 3, w1, w3, inKeys[3], outKeys[3]);
        for (CDX11Texture* made : {w1, w2, w3})
            if (made != nullptr)
                made->release();
        source = m_entries[base].output;
    }
    hold(m_finalOutput, list(outKeys[3]));
    return true;
}

bool CPostEffectFunctorMGF::runEntry(int i, int32_t pass, CPostEffectParamContainer* container,
                                     CDX11SynergisticGraphicsContext* context, CPostEffectShader* package) {
    const Entry& entry = m_entries[i];
    CDX11Texture* savedInput = m_textureList->findTexture(entry.inputKey);
    CDX11Texture* savedOutput = m_textureList->findTexture(entry.outputKey);
    // The list drops its references as the entry's textures go in; ours keep them alive meanwhile.
    if (savedInput != nullptr)
        savedInput->addRef();
    if (savedOutput != nullptr)
        savedOutput->addRef();
    m_textureList->replaceTexture(entry.inputKey, entry.input);
    m_textureList->replaceTexture(entry.outputKey, entry.output);
    const int32_t ownPass = m_passIndex;
    m_passIndex = pass;
    const bool rendered = render(container, context, package);
    m_passIndex = ownPass;
    m_textureList->replaceTexture(entry.outputKey, savedOutput);
    m_textureList->replaceTexture(entry.inputKey, savedInput);
    if (savedInput != nullptr)
        savedInput->release();
    if (savedOutput != nullptr)
        savedOutput->release();
    return rendered;
}

void CPostEffectFunctorMGF::bindLevel(CDX11SynergisticGraphicsContext* context, uint32_t slot,
                                      CDX11Texture* level) const {
    // A level of the output's own size (the first level's copy) is filled at its texel centres,
    // where a point read gives each texel as the filter would: it is bound with its filters set to
    // point, and its own sampler word is put back after the binding.
    S_TEXTURE_DATA& data = level->getData();
    const uint16_t word = data.getSamplerWord();
    const bool sameSize =
        level->getWidth() == m_finalOutput->getWidth() && level->getHeight() == m_finalOutput->getHeight();
    if (sameSize)
        data.setSamplerWord(uint16_t(word & ~kSamplerFilterBits));
    context->setPixelTexture(slot, &data);
    data.setSamplerWord(word);
}

bool CPostEffectFunctorMGF::sumInOneDraw(CDX11SynergisticGraphicsContext* context, const int32_t area[4],
                                         const float source[4]) {
    static_assert(kPrimitiveLevelSumTextures == kLevels + 1);
    if (!m_sumInOneDraw || !isEightBitColour(m_finalOutput->getFormatCode()))
        return false;
    for (int i = 3; i < kEntries; i += 4)
        if (m_entries[i].output == nullptr)
            return false;
    // The program loads the first level's texels where they lie: it must have the output's size.
    const CDX11Texture* first = m_entries[3].output;
    if (first->getWidth() != m_finalOutput->getWidth() || first->getHeight() != m_finalOutput->getHeight())
        return false;
    CDX11DeviceServices* services = context->getServices();
    CDX11HLPixelShader* program = services != nullptr ? services->get2DLevelSumPixelShader() : nullptr;
    if (program == nullptr)
        return false;
    // The program writes the whole sum over the cleared output: the blend has nothing to add to.
    context->setBlendEnable(0, false);
    context->setShaderProgram(kCustomPixelProgram, program);
    for (uint32_t level = 0; level < kPrimitiveLevelSumTextures; ++level)
        bindLevel(context, level, m_entries[4 * level + 3].output);
    context->fillRectFromRect(area, source, kWhite, 0.0f);
    // The levels are drawn into again next run: none stays bound past the sum at the slots the
    // fills leave alone. The render state's restore keeps the 2D program, the blend switch and
    // slot 0, so those are left as the last fill leaves them: the fill program over the last
    // level, blending on.
    for (uint32_t level = 1; level < kPrimitiveLevelSumTextures; ++level)
        context->setPixelTexture(level, nullptr);
    context->setBlendEnable(0, true);
    context->setShaderProgram(kPostEffectTexturePixelProgram, nullptr);
    bindLevel(context, 0, m_entries[kEntries - 1].output);
    return true;
}

bool CPostEffectFunctorMGF::sum(CDX11SynergisticGraphicsContext* context) {
    CDX11Surface* surface = m_finalOutput != nullptr ? m_finalOutput->getSurface(0) : nullptr;
    if (surface == nullptr || !context->pushColorTargets(&surface, 1, true, kPostEffectClearAll, 0))
        return false;
    const bool wasSaved = context->isRenderState2D();
    context->pushRenderState();
    const bool saved = !wasSaved && context->isRenderState2D();
    if (saved) {
        context->setBlendEnable(0, true);
        context->setBlendMode(kPostEffectAddBlend);
        context->setAlphaTestEnable(false);
        context->setShaderProgram(kPostEffectTexturePixelProgram, nullptr);
        static const float wholeSource[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        // Every level covers the whole output, scaled up from its own size: drawn at its own size
        // it would leave a small copy of the picture in the output's corner.
        const int32_t area[4] = {0, 0, int32_t(m_finalOutput->getWidth()), int32_t(m_finalOutput->getHeight())};
        if (!sumInOneDraw(context, area, wholeSource))
            for (int i = 3; i < kEntries; i += 4) {
                CDX11Texture* output = m_entries[i].output;
                if (output == nullptr)
                    continue;
                bindLevel(context, 0, output);
                context->fillRectFromRect(area, wholeSource, kWhite, 0.0f);
            }
        context->popRenderState();
    }
    context->popRenderTargets(1);
    return saved;
}

bool CPostEffectFunctorMGF::execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                    CPostEffectShader* package) {
    if (context == nullptr || package == nullptr || m_textureList == nullptr)
        return false;
    // Levels that were not made are skipped: they would only run passes with nothing bound.
    for (int i = 0; i < kEntries; i += 4) {
        if (i > 0 && isEmpty(i))
            break;
        if (!runEntry(i, m_passIndex, container, context, package))
            return false;
    }
    for (int group = 0; group <= kLevels; ++group) {
        if (group > 0 && isEmpty(4 * group))
            break;
        for (int s = 1; s <= 3; ++s)
            if (!runEntry(4 * group + s, m_options[s - 1], container, context, package))
                return false;
    }
    return sum(context);
}

} // namespace vxgl
