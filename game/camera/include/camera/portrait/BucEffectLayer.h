// One screen-effect layer over the bust-up portraits: an effect manager with the resident drawing
// groups and a fixed camera of its own, and the effects started in it kept by a key the starting
// command chooses.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "ambrix/camera/AXCamera.h"
#include "vxgl/math/Vector.h"

class EffectManager;
class EffectObject;

namespace vxgl {
class CDX11SynergisticGraphicsContext;
}

class BucEffectLayer {
public:
    // What the start command gives: lengths already in units, the colour's fourth value alpha.
    struct Play {
        int32_t key = -1;
        int32_t effectId = 251;
        Vector3 position{0.0f, 0.0f, 0.0f};
        Vector3 scale{0.0f, 0.0f, 0.0f};
        float value1 = 0.0f;
        float value2 = 0.0f;
        Vector4 colour{0.0f, 0.0f, 0.0f, 0.0f};
        // 0 draws the effect in the second resident group, anything else in the first.
        int32_t groupFlag = 1;
    };

    // The layer camera: looking from (0, 200, 600) at (0, 100, 0), 22.5 degrees, 16:9.
    static constexpr float kCameraFov = 0.3926991f;
    static constexpr float kCameraNear = 8.0f;
    static constexpr float kCameraFar = 5500.0f;
    static constexpr float kCameraAspect = 1.7777778f;

    BucEffectLayer();
    ~BucEffectLayer();
    BucEffectLayer(const BucEffectLayer&) = delete;
    BucEffectLayer& operator=(const BucEffectLayer&) = delete;

    // Starts the effect with y turned upwards; the key then names it (an older effect of the key
    // is forgotten, not removed). Nothing is kept when the manager starts nothing.
    void play(const Play& play);
    // Removes the key and its effect; false when the key is unknown.
    bool stop(int32_t key);
    EffectObject* findEffect(int32_t key);
    // The effect's time value; 0 when the key is unknown.
    float getEffectTime(int32_t key);
    void setEffectPosition(int32_t key, const Vector3& position);
    // The handle kept for the key, -1 when none.
    int32_t getHandle(int32_t key) const;
    size_t getKeyCount() const { return m_handles.size(); }

    void update(float dt);
    void draw(vxgl::CDX11SynergisticGraphicsContext& context);
    void killAll();
    void clearKeys() { m_handles.clear(); }

    EffectManager* getManager() const { return m_manager.get(); }
    const ambrix::AXCamera& getCamera() const { return m_camera; }

private:
    std::map<int32_t, int32_t> m_handles;
    std::unique_ptr<EffectManager> m_manager;
    ambrix::AXCamera m_camera;
};
