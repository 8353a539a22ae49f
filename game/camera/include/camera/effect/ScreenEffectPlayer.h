// Plays a screen-effect script: the owner starts a group at a screen position, and each frame the
// player emits every effect of the group whose time has come into the game's effect manager, with
// a camera of its own that shows the plane z = 0 one unit per pixel of a 1280 x 720 screen, y up.
// An entry is emitted in the frame whose time window [t, t + dt) holds its timing, so an entry on
// a frame boundary is emitted once. The main menu and the field minimap each own a player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/camera/AXCamera.h"
#include "camera/effect/ScreenEffectScript.h"
#include "vxgl/math/Vector.h"

class EffectManager;

namespace vxgl {
class CDX11SynergisticGraphicsContext;
}

// One started group.
struct ScreenEffectInstance {
    int32_t id = 0;
    // Seconds since the start; begins at minus the delay.
    float time = 0.0f;
    const ScreenEffectGroup* group = nullptr;
    Vector4 position{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3 groupPosition{0.0f, 0.0f, 0.0f};
    // Added to every end position.
    Vector3 endOffset{0.0f, 0.0f, 0.0f};
    // Multiplies emit_life.
    float scale = 1.0f;
};

class ScreenEffectPlayer {
public:
    static constexpr float kScreenWidth = 1280.0f;
    static constexpr float kScreenHeight = 720.0f;
    static constexpr float kCameraFov = 0.5235988f;
    static constexpr float kCameraDistance = 1343.5383f;
    static constexpr float kCameraNear = 0.1f;
    static constexpr float kCameraFar = 10000.0f;
    // Ids run from 0 to 10000; with all of them taken every start gets 10001.
    static constexpr int32_t kLastInstanceId = 10000;
    static constexpr const char* kMainMenuScript = "Saves/ez_eff_player/main_menu.xml";
    static constexpr const char* kFieldScript = "Saves/ez_eff_player/field.xml";
    static constexpr const char* kCostumeChangeScript = "Saves/ez_eff_player/costume_change.xml";

    ScreenEffectPlayer();
    ~ScreenEffectPlayer();
    ScreenEffectPlayer(const ScreenEffectPlayer&) = delete;
    ScreenEffectPlayer& operator=(const ScreenEffectPlayer&) = delete;

    // Emits into manager, which takes a free drawing group; null only forgets it.
    void setEffectManager(EffectManager* manager);
    EffectManager* getEffectManager() const { return m_effectManager; }
    // Reads "ROOT:" + path; a missing or unreadable script leaves the player without groups.
    void load(const char* path);
    void reload();
    void clear();
    // Starts group (0..count-1) at position; the instance id, -1 for another group index.
    int32_t play(int32_t group, const Vector3& position, float scale, float delay, const Vector3& endOffset);
    // The same with the position in window pixels of the configured screen size.
    int32_t playAtWindowPosition(int32_t group, const Vector3& position, float scale, float delay,
                                 const Vector3& endOffset);
    // A window position in the script's 1280 x 720 space (a size of 0 or less counts as 1280 x 720).
    static Vector3 windowToScript(const Vector3& position, int32_t windowWidth, int32_t windowHeight);
    bool isPlaying(int32_t id) const;
    // True as well when no instance has the id.
    bool isFinished(int32_t id) const;
    // Nothing without an effect manager.
    void update(float dt);
    void draw(vxgl::CDX11SynergisticGraphicsContext& context);

    const std::vector<ScreenEffectGroup>& getGroups() const { return m_groups; }
    const std::vector<ScreenEffectInstance>& getInstances() const { return m_instances; }
    const std::string& getPath() const { return m_path; }
    const ambrix::AXCamera& getCamera() const { return m_camera; }
    static bool isInstanceFinished(const ScreenEffectInstance& instance);

private:
    void step(ScreenEffectInstance& instance, float dt);

    std::vector<ScreenEffectGroup> m_groups;
    std::vector<ScreenEffectInstance> m_instances;
    std::string m_path;
    ambrix::AXCamera m_camera;
    EffectManager* m_effectManager = nullptr;
};
