// The functor base, the default functor's pass and the simple functor classes.
#include "vxgl/posteffect/PostEffectFunctor.h"

#include <cstring>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectFile.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectTechnique.h"
#include "vxgl/posteffect/PostEffectTextureCreator.h"

namespace vxgl {

namespace {

// Colour channels (red, green, blue) of a write mask.
constexpr uint8_t kColorChannels = 7;

// The first three floats of a container value read by name; false when it is absent or shorter.
bool readFloat3(const CPostEffectParamContainer* container, const char* name, float out[3]) {
    // The size is counted in bytes, so a value of two floats (8) fails against the 12 needed here.
    // On failure out is left unwritten, and the caller must not read it.
    uint32_t size = 0;
    const void* value = container->getValue(name, &size, nullptr, nullptr);
    if (value == nullptr || size < 3 * sizeof(float))
        return false;
    std::memcpy(out, value, 3 * sizeof(float));
    return true;
}

} // namespace

// Reads the i-th 4-byte slot of a block of floats. A null block or an index of 4 or more yields 0,
// so a caller cannot tell a missing argument from a stored zero. A block that is not null must
// reach at least to the end of the slot asked for.
float getFunctorArgument(const void* arguments, uint32_t i) {
    float value = 0.0f;
    if (arguments != nullptr && i < 4)
        std::memcpy(&value, static_cast<const uint8_t*>(arguments) + 4 * i, sizeof value);
    return value;
}

// Keys are stored as floats and lose their fraction towards zero: 3.7 becomes 3 and -0.5 becomes
// 0. A missing argument reads as 0.0 and so becomes key 0, not the unset index.
int32_t getFunctorArgumentKey(const void* arguments, uint32_t i) {
    const float value = getFunctorArgument(arguments, i);
    // Converting a float outside the int32_t range is undefined, so the range is tested first. The
    // negated form also catches NaN, for which both comparisons are false. The lower bound is
    // exclusive, so -2147483648 itself also gives the unset index.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return kPostEffectUnsetIndex;
    return int32_t(value);
}

// ---- base ----

CPostEffectFunctor::~CPostEffectFunctor() { setTextureList(nullptr); }

// The functor owns one reference to its list; the destructor gives it back by setting a null list.
void CPostEffectFunctor::setTextureList(CPostEffectTextureList* list) {
    // The new list gains its reference before the old one loses its own. In the other order,
    // setting the same list again could drop its last reference and leave a dead pointer.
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
    // A null options pointer changes nothing, bytes past the fourth are ignored, and an unset byte
    // keeps the value that option already had. With a count of 2, only the first two options can
    // change.
    for (uint32_t i = 0; options != nullptr && i < count && i < 4; ++i)
        if (options[i] != kPostEffectUnsetOption)
            m_options[i] = options[i];
}

// False here means a mismatch, not absence. With no container or no such semantic the result is
// true and out is untouched, so the caller's initial value serves as the default.
bool readTypedParameter(const CPostEffectParamContainer* container, const char* semantic, int32_t type, void* out) {
    if (container == nullptr)
        return true;
    uint32_t size = 0;
    int32_t found = 0;
    const void* value = container->getValueBySemantic(semantic, &size, &found, nullptr);
    if (value == nullptr)
        return true;
    if (found != type)
        return false;
    // Types other than these three get a size of 0: they pass the size test, copy nothing and
    // still return true when the type matches.
    const uint32_t bytes = type == kPostEffectTypeFloat || type == kPostEffectTypeInteger ? 4u : type == kPostEffectTypeFloat4 ? 16u : 0u;
    if (bytes > size)
        return false;
    if (bytes != 0)
        std::memcpy(out, value, bytes);
    return true;
}

// The strict counterpart of readTypedParameter: an absent value, another type or too few bytes all
// give false and leave out alone. The depth-of-field functors use it to stop when a camera value
// is missing instead of computing with a zero.
bool readFloatParameter(const CPostEffectParamContainer* container, const char* semantic, float* out) {
    if (container == nullptr)
        return false;
    uint32_t size = 0;
    int32_t type = 0;
    const void* value = container->getValueBySemantic(semantic, &size, &type, nullptr);
    if (value == nullptr || type != kPostEffectTypeFloat || size < sizeof(float))
        return false;
    std::memcpy(out, value, sizeof(float));
    return true;
}

// Splits the context's recorded mask into colour bits in mask[0] and alpha, as 0 or 1, in mask[1].
// A recorded 15 gives 7 and 1, and 8 gives 0 and 1. The target index wraps at eight to stay inside
// the record.
void getTrackedWriteMask(const CDX11SynergisticGraphicsContext* context, uint32_t target, uint8_t mask[2]) {
    const uint8_t tracked = context->getRecordCache().writeMask[target & 7];
    mask[0] = tracked & kColorChannels;
    mask[1] = (tracked >> 3) & 1;
}

// The colour part acts as a single flag: any nonzero mask[0], be it 1 or 7, enables red, green and
// blue together, and 0 disables all three.
void putWriteMask(CDX11SynergisticGraphicsContext* context, uint32_t target, const uint8_t mask[2]) {
    const bool color = mask[0] != 0;
    context->setColorWriteMask(target, color, color, color, mask[1] != 0);
}

// Negative keys and the unset index are not looked up; they give null, as a null list does. No
// reference is added here for the texture returned.
CDX11Texture* findListTexture(const CPostEffectTextureList* list, int32_t key) {
    return list != nullptr && key >= 0 && key != kPostEffectUnsetIndex ? list->findTexture(key) : nullptr;
}

// Fills the slots with targets that match the model in size, format and multisample index. Each
// slot must hold null or a texture the caller owns, since an old texture is released when it is
// replaced.
bool requestWorkTargets(CPostEffectTextureCreator* creator, const CDX11Texture* model, CDX11Texture** slots,
                        uint32_t count) {
    if (creator == nullptr || model == nullptr)
        return false;
    const CDX11Surface* surface = model->getSurface(0);
    const uint32_t samples = surface != nullptr ? uint32_t(surface->m_multisampleIndex) : 0;
    for (uint32_t i = 0; i < count; ++i) {
        CDX11Texture* made = creator->acquire(model->getWidth(), model->getHeight(), model->getFormatCode(), samples,
                                              true, false, CPostEffectTextureCreator::kSharedUsage);
        // The new texture is in hand before the old one is released. If one cannot be made, the
        // earlier slots hold their new textures and the rest keep their old content, so the array
        // can still go to releaseWorkTargets.
        if (made == nullptr)
            return false;
        if (slots[i] != nullptr)
            slots[i]->release();
        slots[i] = made;
    }
    return true;
}

// Clearing each slot makes a second call do nothing and leaves the array ready for
// requestWorkTargets.
void releaseWorkTargets(CDX11Texture** slots, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (slots[i] != nullptr)
            slots[i]->release();
        slots[i] = nullptr;
    }
}

// ---- default ----

bool CPostEffectFunctorDefault::execute(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                        CPostEffectShader* package) {
    // A step that returns false ends the sequence, so postRender runs only after a render that
    // succeeded. The switch functor relies on this to swap its targets only after a finished pass.
    if (!preRender(container, context, package))
        return false;
    if (!render(container, context, package))
        return false;
    return postRender(container, context, package);
}

void CPostEffectFunctorDefault::applySamplingScale(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                                   CPostEffectShader* package) {
    // The pass's own target decides the scale when its key finds a texture. Otherwise the back
    // buffer size is used or, without a device, the size of the frame's colour surface.
    const int32_t key = package->getTargetKey(m_techniqueIndex, m_passIndex);
    CDX11Texture* target = key >= 0 && m_textureList != nullptr ? m_textureList->findTexture(key) : nullptr;
    if (target != nullptr) {
        package->setSamplingScale(target->getWidth(), target->getHeight());
        return;
    }
    int32_t width = 0, height = 0;
    if (const CDX11GraphicsDevice* device = package->getDevice(); device != nullptr) {
        width = int32_t(device->getBackBufferWidth());
        height = int32_t(device->getBackBufferHeight());
    } else if (const CDX11Surface* frame = context->getFrameColor(); frame != nullptr) {
        width = frame->getWidth();
        height = frame->getHeight();
    }
    package->getSizeOverride(&width, &height);
    // With neither a device nor a frame surface the size starts as 0 by 0, and the scale is left
    // alone unless the override supplies a size. The test also keeps a negative size from becoming
    // a huge unsigned one.
    if (width > 0 && height > 0)
        package->setSamplingScale(uint32_t(width), uint32_t(height));
}

// The caller must already have opened the pass. This method closes it, and has no early return
// that could skip endPass.
bool CPostEffectFunctorDefault::renderOpenPass(CPostEffectParamContainer* container,
                                               CDX11SynergisticGraphicsContext* context, CPostEffectShader* package) {
    applySamplingScale(container, context, package);
    package->uploadParameters(container);
    // A failed bind is only remembered: the draw and endPass still run so that the pass gets
    // closed, and the failure shows in the result.
    const bool bound = package->bindListTextures(m_textureList);
    package->setDrawRectangles(nullptr, nullptr);
    // Hook for subclasses that derive values from the container; the colour functors below store
    // theirs here, ahead of commitPass.
    prepareCommit(container);
    package->commitPass();
    package->drawPass();
    const bool ended = package->endPass();
    return bound && ended;
}

bool CPostEffectFunctorDefault::render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                       CPostEffectShader* package) {
    // A refused pass returns before renderOpenPass, so endPass is not called for it.
    if (package == nullptr || !package->beginFunctorPass(context, this, m_techniqueIndex, m_passIndex))
        return false;
    return renderOpenPass(container, context, package);
}

// ---- colour correction ----

void CBrightnessAndContrastFunctor::prepareCommit(CPostEffectParamContainer* container) {
    // All three inputs must be present with at least three floats each; otherwise the stored scale
    // and offset stay as they are.
    float brightness[3], contrast[3], average[3];
    if (container == nullptr || !readFloat3(container, "cBrightness", brightness) ||
        !readFloat3(container, "cContrast", contrast) || !readFloat3(container, "cAverage", average))
        return;
    // Results are gathered for all channels before any is stored, so an early return on one
    // channel cannot leave a half-updated pair.
    float scale[3], offset[3];
    for (int k = 0; k < 3; ++k) {
        // A contrast of exactly 1 would divide by zero: the last good values stay.
        if (contrast[k] == 1.0f)
            return;
        // Brightness 0.1, contrast 0.5 and average 0.4 give a scale of 1 / 0.5 = 2 and an offset
        // of (0.1 - 0.2) / 0.5 = -0.2.
        if (contrast[k] > 0.0f) {
            scale[k] = 1.0f / (1.0f - contrast[k]);
            offset[k] = (brightness[k] - contrast[k] * average[k]) / (1.0f - contrast[k]);
        } else {
            // Contrast -0.5 with the same brightness and average gives a scale of 1.5 and an
            // offset of -0.2 + 0.1 = -0.1. At contrast 0 both branches would give scale 1 and
            // offset equal to brightness, so the curve has no jump there.
            scale[k] = 1.0f - contrast[k];
            offset[k] = average[k] * contrast[k] + brightness[k];
        }
    }
    container->setValue("ccSc", scale, sizeof scale);
    container->setValue("ccOff", offset, sizeof offset);
}

void CImageBasedColorCorrectFunctor::prepareCommit(CPostEffectParamContainer* container) {
    uint32_t size = 0;
    const void* value = container != nullptr ? container->getValue("NearFar", &size, nullptr, nullptr) : nullptr;
    if (value == nullptr || size < 2 * sizeof(float))
        return;
    float nearFar[2];
    std::memcpy(nearFar, value, sizeof nearFar);
    const float n = nearFar[0], f = nearFar[1];
    // Equal planes have no depth range: the last good values stay.
    if (f == n)
        return;
    // Near 1 and far 5 give 5, 1.25, -4 and -0.25. The second and fourth components divide by the
    // depth range, which is why equal planes are turned away above.
    const float z2w[4] = {f, f * n / (f - n), n - f, -(n / (f - n))};
    container->setValue("z2w", z2w, sizeof z2w);
}

// ---- switching and several targets ----

void CPostEffectFunctorSwitchTex::setArguments(const void* arguments) {
    // A null block keeps the earlier keys; without this test both would be read as key 0.
    if (arguments == nullptr)
        return;
    m_keyA = getFunctorArgumentKey(arguments, 0);
    m_keyB = getFunctorArgumentKey(arguments, 1);
}

bool CPostEffectFunctorSwitchTex::postRender(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext*,
                                             CPostEffectShader*) {
    // The flag flips after each finished pass, even when there is no container to swap in, so it
    // tells odd runs from even ones.
    m_switched = !m_switched;
    if (container != nullptr)
        container->swapRenderTargets(m_keyA, m_keyB);
    return true;
}

void CPostEffectFunctorMRT::setArguments(const void* arguments) {
    if (arguments == nullptr)
        return;
    // Argument 0 is the number of targets, and the arguments after it are the keys of targets 1
    // and up. Target 0 has no argument because render takes its key from the pass.
    const int32_t count = getFunctorArgumentKey(arguments, 0);
    // A count outside the range is stored as 0, which makes preRender refuse to run.
    if (count < 1 || count > int32_t(kMaxTargets)) {
        m_targetCount = 0;
        return;
    }
    m_targetCount = uint32_t(count);
    // With a count of 3, arguments 1 and 2 go to m_keys[0] and m_keys[1].
    for (uint32_t i = 0; i + 1 < m_targetCount; ++i)
        m_keys[i] = getFunctorArgumentKey(arguments, i + 1);
}

bool CPostEffectFunctorMRT::preRender(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                      CPostEffectShader*) {
    if (m_targetCount == 0 || m_targetCount > kMaxTargets)
        return false;
    if (context == nullptr)
        return true;
    // The masks of all targets are saved before any is changed. The further targets then take
    // target 0's mask, so that they write the same channels, and postRender puts the saved ones
    // back.
    for (uint32_t i = 0; i < m_targetCount; ++i)
        getTrackedWriteMask(context, i, m_savedMasks[i]);
    for (uint32_t i = 1; i < m_targetCount; ++i)
        putWriteMask(context, i, m_savedMasks[0]);
    return true;
}

bool CPostEffectFunctorMRT::render(CPostEffectParamContainer* container, CDX11SynergisticGraphicsContext* context,
                                   CPostEffectShader* package) {
    if (package == nullptr)
        return false;
    // A single target needs no array, so the default path handles it.
    if (m_targetCount <= 1)
        return CPostEffectFunctorDefault::render(container, context, package);
    CDX11Texture* targets[kMaxTargets] = {};
    const int32_t key = package->getTargetKey(m_techniqueIndex, m_passIndex);
    for (uint32_t i = 0; i < m_targetCount; ++i) {
        // The keys are shifted by one against the targets: target 2 uses m_keys[1].
        const int32_t k = i == 0 ? key : m_keys[i - 1];
        targets[i] = k >= 0 && k != kPostEffectUnsetIndex && m_textureList != nullptr ? m_textureList->findTexture(k)
                                                                                     : nullptr;
        // Every pass of this functor writes all its targets: a missing one refuses the pass.
        if (targets[i] == nullptr)
            return false;
    }
    // All targets have been found by now, so a missing one is refused before a pass is opened.
    if (!package->beginPass(context, this, m_techniqueIndex, m_passIndex, targets, m_targetCount, true))
        return false;
    return renderOpenPass(container, context, package);
}

bool CPostEffectFunctorMRT::postRender(CPostEffectParamContainer*, CDX11SynergisticGraphicsContext* context,
                                       CPostEffectShader*) {
    // Starts at 1 because preRender leaves target 0's mask unchanged.
    for (uint32_t i = 1; context != nullptr && i < m_targetCount; ++i)
        putWriteMask(context, i, m_savedMasks[i]);
    return true;
}

} // namespace vxgl
