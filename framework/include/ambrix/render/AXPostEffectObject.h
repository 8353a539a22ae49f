// One screen-space effect: a named package from the post-effect pack with its parameter block, a
// duration (negative: no limit) and its elapsed time. The game's effects derive from it and fill
// the empty slots.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {
class CDX11Texture;
class CPostEffect;
class CPostEffectParameters;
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
    // Runs the package on source (nothing without a package), inside a debug event named after
    // the object.
    virtual void render(const vxgl::CDX11Texture* source);

    // Finds the package in the pack; its parameters are the package's instance 0.
    void loadPackage(const char* name);
    // The parameter's handle; -1 without parameters or for an unknown name.
    int32_t findParameter(const char* name) const;
    bool setParameter(const char* name, const float* values, uint32_t count);
    bool setParameterAt(int32_t handle, const float* values, uint32_t count);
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
    vxgl::CPostEffectParameters* m_parameters = nullptr;
    bool m_finished = false;
    float m_duration;
    float m_elapsed = 0.0f;
    int32_t m_technique = 0;
    std::string m_name;
};

} // namespace ambrix
