// The game's post-effect object: colour parameters and size-checked parameter writes.
#include "camera/effect/PostEffectBase.h"

#include "event/EventCmdArgList.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"

namespace {

// Colour words of post-effect commands: 128 is full intensity.
constexpr float kPostEffectColorWordOne = 128.0f;

} // namespace

PostEffectBase::PostEffectBase(int32_t preset, float duration, std::string name)
    : ambrix::AXPostEffectObject(duration, std::move(name)), m_preset(preset) {
    for (Vector4& param : m_colorParams)
        param.set(0.0f, 0.0f, 0.0f, 0.0f);
    // With no time to run, the effect counts as finished from the start.
    if (duration == 0.0f)
        m_finished = true;
}

void PostEffectBase::setColorParam(int32_t index, const Vector4& value) {
    if (index >= 0 && index < kColorParams)
        m_colorParams[index] = value;
}

// An index out of range gives parameter 0, so the returned reference is valid for whatever index
// is asked.
const Vector4& PostEffectBase::getColorParam(int32_t index) const {
    return m_colorParams[index >= 0 && index < kColorParams ? index : 0];
}

bool PostEffectBase::writeParam(int32_t index, const float* values, uint32_t count) {
    // The container refuses a write whose size is not the parameter's.
    return setParameterAt(index, values, count);
}

// The name is looked up on each call; for values written every frame, keep the index and use the
// other overload.
bool PostEffectBase::writeParam(const char* name, const float* values, uint32_t count) {
    return writeParam(findParam(name), values, count);
}

bool PostEffectBase::writeVector4(int32_t index, const Vector4& value) {
    const float values[4] = {value[0], value[1], value[2], value[3]};
    return writeParam(index, values, 4);
}

bool PostEffectBase::writeVector4(const char* name, const Vector4& value) {
    return writeVector4(findParam(name), value);
}

bool PostEffectBase::bindTexture(int32_t index, const vxgl::CDX11Texture* texture) {
    // False when there is no parameter container yet or the name lookup gave a negative index.
    return m_parameters != nullptr && index >= 0 && m_parameters->setTextureAt(index, texture);
}

// The fallback stands when there is no command. The cursor is shared by successive reads, so they
// must be made in the order of the command's arguments.
int32_t PostEffectCommand::readInt(int32_t fallback) const {
    int32_t value = fallback;
    if (present())
        cmd->readInt(*cursor, value);
    return value;
}

float PostEffectCommand::readHundredths(float fallback) const {
    float value = fallback;
    if (present())
        cmd->readFloat(*cursor, value);
    return value;
}

// 64 gives 0.5. Without a command the fallback of 128 gives 1.0, full intensity.
float PostEffectCommand::readColor() const {
    return float(readInt(int32_t(kPostEffectColorWordOne))) / kPostEffectColorWordOne;
}
