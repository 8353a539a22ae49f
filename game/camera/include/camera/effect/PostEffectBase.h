// The game's post-effect object: a framework post-effect object with three general-purpose colour
// parameters, the preset it was created with and the game's per-frame slots. Concrete effects look
// their parameter indices up once when their package is bound and write through them; a parameter
// the package does not declare (index -1), or a write whose size differs from the declared one,
// writes nothing, so an effect without a package keeps no values and uploads nothing.
#pragma once

#include <cstdint>
#include <string>

#include "ambrix/render/AXPostEffectObject.h"
#include "vxgl/math/Vector.h"

class EventCmdArgList;

namespace vxgl {
class CDX11Texture;
}

class PostEffectBase : public ambrix::AXPostEffectObject {
public:
    static constexpr int32_t kColorParams = 3;

    // A duration of exactly 0 finishes the object at once: it is removed at the next update
    // without being drawn.
    PostEffectBase(int32_t preset, float duration, std::string name);
    ~PostEffectBase() override = default;

    // Binds the package, looks the parameter indices up and uploads the start values.
    virtual void loadShader() {}
    // Called by the manager right before it deletes an effect it removes as finished or permanent
    // (not when it clears everything).
    virtual void onRemove() {}
    // The per-frame step: advances the time and writes the animated values.
    virtual void setParameters(float dt) {}
    // Copies the value into colour parameter 0, 1 or 2; other indices are ignored.
    virtual void setColorParam(int32_t index, const Vector4& value);
    // Offers an event command; true when the effect took it.
    virtual bool execCommand(float dt, const EventCmdArgList& cmd) { return false; }

    // The framework's slots, routed to the game's.
    void stop() override { onRemove(); }
    void animate(float dt) override { setParameters(dt); }

    int32_t getPreset() const { return m_preset; }
    const Vector4& getColorParam(int32_t index) const;
    // The object's parameter container (null without a package).
    vxgl::CPostEffectParamContainer* getParameterBlock() const { return m_parameters; }

protected:
    // Index of a declared parameter, by name and then by semantic; -1 when the package lacks it or
    // nothing is bound.
    int32_t findParam(const char* name) const { return findParameter(name); }
    // Writes count floats through an index when the parameter is declared with that size.
    bool writeParam(int32_t index, const float* values, uint32_t count);
    bool writeParam(const char* name, const float* values, uint32_t count);
    bool writeFloat(int32_t index, float value) { return writeParam(index, &value, 1); }
    bool writeFloat(const char* name, float value) { return writeParam(name, &value, 1); }
    bool writeVector4(int32_t index, const Vector4& value);
    bool writeVector4(const char* name, const Vector4& value);
    bool bindTexture(int32_t index, const vxgl::CDX11Texture* texture);
    bool bindTexture(const char* name, const vxgl::CDX11Texture* texture) {
        return bindTexture(findParam(name), texture);
    }

    Vector4 m_colorParams[kColorParams];
    int32_t m_preset;
};

// Command words of the creating event command, read from a cursor on.
struct PostEffectCommand {
    const EventCmdArgList* cmd = nullptr;
    int32_t* cursor = nullptr;

    bool present() const { return cmd != nullptr && cursor != nullptr; }
    // The next word, or fallback when the command has no more (the cursor then stays).
    int32_t readInt(int32_t fallback) const;
    // The next word in hundredths.
    float readHundredths(float fallback) const;
    // The next colour word, 128 meaning 1.0; a missing word counts as 128.
    float readColor() const;
};
