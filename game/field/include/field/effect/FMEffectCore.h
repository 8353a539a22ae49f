// The field's owner of particle effects: one game effect manager (256 effects at once). It places the
// effects the field scene declares, lets gimmicks and characters start effects at positions,
// keeps grouped effects so a whole group can go at once, carries the clear-drop effects and the
// aura effect along with the player, pauses effects far from the camera, and kills or rebuilds
// everything when the field is suspended and resumed. The field mode creates it first among its
// cores, initialises it once the world exists and updates it every frame.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ambrix/core/AXSingleton.h"
#include "camera/UtilMove.h"
#include "vxgl/math/Vector.h"

class Camera;
class EffectManager;
class EffectObject;

// What the effects read of the field's characters: whether the clear drop runs, and where the
// player stands (false without a player). The characters install them; without them no clear
// drop runs and the player's place is the origin.
struct FMEffectCharacterReads {
    bool (*isClearDropOn)() = nullptr;
    bool (*playerPosition)(Vector3& position) = nullptr;
};

class FMEffectCore : public ambrix::AXSingleton<FMEffectCore> {
public:
    static void setCharacterReads(const FMEffectCharacterReads& reads) { s_characterReads = reads; }
    static const FMEffectCharacterReads& getCharacterReads() { return s_characterReads; }

    // The group of the effects built from the scene's effect objects.
    static constexpr int32_t kSceneEffectGroup = 22;
    // The aura effect around the player.
    static constexpr int32_t kPlayerEffectNumber = 666;
    // Heights above the player's feet of the clear-drop effects and of the aura.
    static constexpr float kClearDropHeight = 80.0f;
    static constexpr float kPlayerEffectHeight = 180.0f;
    // Effects come back this much closer than the distance that paused them.
    static constexpr float kCullHysteresis = 300.0f;
    // The front field state during which nothing is culled.
    static constexpr int32_t kEventStateId = 8;
    // What restartClearDropEffect and clearClearDropHandles answer when a second effect number
    // is missing, and always.
    static constexpr int32_t kClearDropIncomplete = 4;

    FMEffectCore();
    ~FMEffectCore() override;

    // On: characters outside a battle play their effects (event effect commands, node effects)
    // with the field's manager; the resolver installed before (the battle's) is asked first. Off
    // puts that resolver back.
    static void installCharaEffectHost(bool on);

    // Makes the effect manager with the resident groups and restarts the clear-drop effects when
    // the clear drop is on.
    virtual void initialize();
    // Kills the grouped, clear-drop and player effects and deletes the manager.
    virtual void release();
    // Carries the clear-drop and aura effects with the player, pauses far effects, then steps the
    // manager's effects once with the field camera's view; true.
    virtual bool update(float dt);
    // The manager's drawing pass on the graphics device's context (nothing without either).
    void render();

    // Each create answers the handle, or -1 without a manager (a full manager recycles). The
    // reserved arguments are not used. flag true gives group switch 0, false 1.
    int32_t createAt(int32_t effectNumber, const Vector3& position, bool noCull);
    int32_t create(int32_t effectNumber, const Vector3& position, const Vector3& scale, float value1, float value2,
                   const Vector4& colour, int32_t reserved, bool flag, bool noCull, float option);
    int32_t createInGroup(int32_t group, int32_t effectNumber, const Vector3& position, const Vector3& scale,
                          float value1, float value2, const Vector4& colour, int32_t reserved, bool flag,
                          bool noCull);
    int32_t createInGroupRotated(int32_t group, int32_t effectNumber, const Vector3& position,
                                 const Vector3& rotation, const Vector3& scale, float value1, float value2,
                                 const Vector4& colour, int32_t reserved, bool flag, bool noCull);
    int32_t createSceneEffect(int32_t effectNumber, const Vector3& position, const Vector3& scale, float value1,
                              float value2, const Vector4& colour, int32_t reserved, bool flag, bool noCull);
    int32_t createSceneEffectRotated(int32_t effectNumber, const Vector3& position, const Vector3& rotation,
                                     const Vector3& scale, float value1, float value2, const Vector4& colour,
                                     int32_t reserved, bool flag, bool noCull);

    // Takes the handle out of its group and kills the effect; true when a live effect was killed.
    bool killGrouped(int32_t handle);
    // Kills every effect of the group and forgets it; false when there is no such group.
    bool killGroup(int32_t group);
    // The effect of a handle held in some group, else null.
    EffectObject* findGrouped(int32_t handle) const;
    // The effect's value when the handle is in some group, else 0.
    float getGroupedValue(int32_t handle) const;
    void moveGrouped(int32_t handle, const Vector3& position);
    // The handles of a group; null when there is no such group.
    const std::vector<int32_t>* getGroup(int32_t group) const;

    // One effect for every enabled effect object of the current field, in scene order.
    void buildSceneEffects();
    void rebuildSceneEffects();
    // The field is covered: every effect goes. Uncovered: the scene effects come back (the
    // clear-drop effects wait for the clear drop to restart them).
    void onSuspend();
    void onResume();
    bool areSceneEffectsBuilt() const { return m_sceneEffectsBuilt; }

    void startClearDropEffect(int32_t effectA, int32_t effectB);
    // The second handle when both effects were made again, kClearDropIncomplete when the second
    // number is missing, 0 when nothing was to be done.
    int32_t restartClearDropEffect();
    // Forgets the clear-drop handles without killing the effects; kClearDropIncomplete.
    int32_t clearClearDropHandles();
    // 1 or 0 for the first clear-drop effect; the (negative) handle when there is none.
    int32_t isClearDropEffectPlaying() const;
    // Only when both effects run: kills them.
    void stopClearDropEffect();
    int32_t getClearDropHandle(int32_t index) const { return m_clearDropHandles[index & 1]; }

    void startPlayerEffect();
    void stopPlayerEffect();
    int32_t getPlayerEffect() const { return m_playerEffect; }

    EffectManager* getEffectManager() const { return m_effects; }

private:
    // The clear-drop effects follow the player, far effects pause and near ones go on, and the
    // aura follows the player.
    void cullAndCarry(const Camera* camera);
    int32_t createFromRecord(int32_t effectNumber, float value1, float value2, const Vector4& colour, bool flag,
                             float option);
    void placeEffect(int32_t handle, const Vector3& position, const Vector3* rotation, const Vector3* scale,
                     bool noCull);
    void addToGroup(int32_t group, int32_t handle);
    bool isGrouped(int32_t handle) const;
    void killAllGrouped();
    int32_t createClearDropEffects();

    EffectManager* m_effects = nullptr;
    UtilMove<float> m_mover;
    std::map<int32_t, std::vector<int32_t>> m_groups;
    int32_t m_clearDropHandles[2] = {-1, -1};
    int32_t m_clearDropIds[2] = {-1, -1};
    bool m_sceneEffectsBuilt = false;
    int32_t m_playerEffect = -1;

    static inline FMEffectCharacterReads s_characterReads;
};
