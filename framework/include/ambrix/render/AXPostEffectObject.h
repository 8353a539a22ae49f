// One screen-space effect: a named post effect from the post-effect pack with the pack's parameter
// container for it, a duration (negative: no limit) and its elapsed time. The game's effects derive from it and fill
// the empty slots.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {
class CDX11Texture;
class CPostEffect;
class CPostEffectParamContainer;
class CResource;
} // namespace vxgl

namespace ambrix {

class AXPostEffectObject {
public:
    AXPostEffectObject(float duration, std::string name);
    virtual ~AXPostEffectObject();
    AXPostEffectObject(const AXPostEffectObject&) = delete;
    AXPostEffectObject& operator=(const AXPostEffectObject&) = delete;

    virtual void start() {}
    virtual void stop() {}
    virtual void preUpdate(float dt) {}
    virtual void animate(float dt) {}
    // Renders the post effect's technique with source as the scene input (nothing without a post
    // effect), inside a debug event named after the object.
    virtual void render(const vxgl::CDX11Texture* source);

    // Finds the post effect in the pack (null: none) and holds it with the pack's container for it.
    void loadPackage(const char* name);
    // The parameter's index by name, else by semantic; -1 without parameters or for an unknown one.
    int32_t findParameter(const char* name) const;
    // Writes count floats when the parameter holds exactly that many bytes.
    bool setParameter(const char* name, const float* values, uint32_t count);
    bool setParameterAt(int32_t index, const float* values, uint32_t count);
    // Adds dt and answers elapsed / duration in [0, 1]; finished once elapsed passes the duration.
    // No time limit: 0, nothing changes.
    float getProgress(float dt);

    bool isFinished() const { return m_finished; }
    float getDuration() const { return m_duration; }
    float getElapsed() const { return m_elapsed; }
    int32_t getTechnique() const { return m_technique; }
    void setTechnique(int32_t technique) { m_technique = technique; }
    const std::string& getName() const { return m_name; }
    vxgl::CPostEffect* getPackage() const { return m_package; }

protected:
    // Released at destruction when set.
    vxgl::CResource* m_extraResource = nullptr;
    vxgl::CPostEffect* m_package = nullptr;
    vxgl::CPostEffectParamContainer* m_parameters = nullptr;
    bool m_finished = false;
    float m_duration;
    float m_elapsed = 0.0f;
    int32_t m_technique = 0;
    std::string m_name;
};

} // namespace ambrix
