// The field character the user steers: a field character with the user brain, plus what the
// player adds around it: a point light that follows it, the fell-out flag, footstep sounds and
// effects, the hit flash, the outfit parts of the map, the skirt cloth, the reach in front of it
// and its own frame variants (always stepped, slower animation in the other world, a fade that
// only hides and shows it).
#pragma once

#include <cstdint>
#include <vector>

#include "camera/UtilBlink.h"
#include "camera/UtilMove.h"
#include "field/character/FMICharacter.h"

namespace vxgl {
class ClothObjectSet;
}

// The sound and effect a footstep plays; -1 for none.
struct FMFootstep {
    int32_t sound = -1;
    int32_t effect = -1;
};

class FMPlayer : public FMICharacter {
public:
    static constexpr int32_t kActionFlagCount = 6;
    static constexpr float kFlashSeconds = 3.0f;
    static constexpr float kFlashLow = 1.0f;
    static constexpr float kFlashHigh = 1.25f;
    static constexpr float kFlashPeriod = 0.5f;
    // The player's rays also meet enemy bodies.
    static constexpr uint64_t kPlayerRayMask = kCharacterRayMask | kEnemyBodyGroup;
    // Motions with footsteps: walk and run step twice a cycle; the shuffle steps every frame.
    static constexpr int32_t kWalkMotion = 11;
    static constexpr int32_t kRunMotion = 21;
    static constexpr int32_t kShuffleMotion = 102;
    // The effect of a footstep in water, and the sounds of footsteps that override the ground's.
    static constexpr int32_t kSplashEffect = 3115;
    static constexpr int32_t kBareFootSound = 295;
    static constexpr int32_t kRainStepSound = 300;
    static constexpr float kStepVolume = 0.5f;
    // The model whose cloth is the skirt alone, and its sub-model name.
    static constexpr int32_t kSkirtOnlyModel = 3;
    static constexpr const char* kSkirtSubModel = "P_Skirt_Cloth";
    // Animation runs at this rate while a user brain drives the player in the other world.
    static constexpr float kOtherWorldAnimationRate = 0.78f;

    // x is not used; b of -1 starts the wait motion.
    FMPlayer(int32_t charaId, int32_t b, int32_t x, int32_t c, int32_t modelOption);
    ~FMPlayer() override;

    void initialize() override;
    bool update(float dt, bool* fellOut) override;
    bool postUpdate(float dt) override;
    bool isPostUpdatable(float dt) override { return true; }
    void attachToScene(bool keepColour) override;
    void onModelLoaded() override {}
    void lateUpdate(float dt) override;
    void updateVisibility(float dt, const Vector3& cameraEye, float farSquared) override;
    bool castRay(const ambrix::AXCollisionRay& ray, ambrix::AXCollisionHit& hit) override;

    // The input step of the field's normal state: false while the brain locks the input, true
    // without a brain, else the brain's answer.
    bool runInput(float dt, float cameraYaw);
    bool getInputResult() const { return m_inputResult; }

    // The hit flash: a 3-second blink of the model's brightness; an event cancels it.
    void startFlash();
    bool isFlashing() const { return m_flashMove.isMoving(); }
    float getFlashValue() const { return m_flashBlink.value(); }

    // The point in front of the body at the reach's front distance.
    Vector3 getFrontPosition() const override;
    void resetReach();
    float getReachRadius() const override { return m_reachRadius; }
    bool isInWandHitWindow() const override;

    // Six flags, 0..5; any other index is ignored and tests false.
    void setActionFlag(int32_t index, bool on);
    bool isActionFlag(int32_t index) const;

    // The fell-out flag of the last update (3 seconds without ground).
    bool hasFellOut() const { return m_fellOut; }
    bool isFirstUpdateDone() const { return m_firstUpdateDone; }
    // The path-map area the player stood in at its last update; null off the path map.
    const void* getCurrentArea() const { return m_currentArea; }

    // Model replacement: the model of the character in event flag 4, or of charaId.
    void swapModel();
    void changeModel(int32_t charaId, int32_t option);
    void releaseModelFully();
    void copyChildModels(std::vector<Chara*>& out) const;
    void resetSkirtCloth() override;
    vxgl::ClothObjectSet* getSkirtCloth() const { return m_skirtCloth; }

    // The footstep at a position: the sound from the motion, the ground areas or the map's
    // footstep row (index + foot), the effect from the water or the world's kind.
    FMFootstep chooseFootstep(const Vector3& position, int32_t index, int32_t worldKind, int32_t foot) const;
    // Plays the effect, then the sound (replacing the running one), then the rain's steps.
    virtual void playFootstep(const FMFootstep& step, const Vector3& position);
    // The footstep effect of a world kind; -1 for kinds 0 to 3 and outside 0 to 11.
    static int32_t footstepEffectOfWorld(int32_t worldKind);
    // The footstep sound of a model in a world: some models step barefoot in world kind 0.
    static int32_t footstepSoundOfModel(int32_t sound, int32_t worldKind, int32_t modelCharaId);

private:
    void step(int32_t index, int32_t foot);
    void followLight();
    void applyMapParts();

    std::vector<Chara*> m_childModels;
    const void* m_currentArea = nullptr;
    UtilMove<float> m_flashMove;
    UtilBlink<float> m_flashBlink;
    int32_t m_reachIndex = 0;
    int32_t m_stepPhase = 0;
    int32_t m_playerModelOption;
    int32_t m_actionFlags = 0;
    float m_reachRadius = 0.0f;
    vxgl::ClothObjectSet* m_skirtCloth = nullptr;
    bool m_inputResult = false;
    bool m_firstUpdateDone = false;
    bool m_fellOut = false;
};
