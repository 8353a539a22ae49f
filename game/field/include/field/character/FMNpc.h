// A non-player character standing or walking on a field map: a field character with the NPC
// brain, placed at its marker, dressed from its people record and the NPC parts configuration
// (colours, switchable parts, glasses, a carried object, a resident effect), playing its walk or
// wait motion by whether it moved, with a talk icon while it has something to say.
#pragma once

#include <cstdint>

#include "field/character/FMICharacter.h"

struct FMDataNpcOutput;

class FMNpc : public FMICharacter {
public:
    // The motion a blocked NPC waits in, and the blends between walking and waiting.
    static constexpr float kWaitBlend = 1.3f;
    static constexpr float kWalkBlend = 0.2f;
    // The icon kind of an NPC with something to say.
    static constexpr int32_t kTalkIconKind = 6;
    // The accessory characters of "attach_glasses" 1 to 5, hung on the head node.
    static constexpr int32_t kFirstGlasses = 491;
    static constexpr int32_t kGlassesKinds = 5;
    static constexpr const char* kHeadNode = "SK_Head";

    // The NPC keeps its own copy of the placement; its marker and people records are looked up
    // in the NPC data of mapIndex. With createNow the model and collision are made at once.
    FMNpc(int32_t charaId, int32_t b, int32_t brainMode, int32_t mapIndex, int32_t c, int32_t modelOption,
          const FMDataNpcOutput* placement, bool createNow);

    bool preUpdate(float dt) override;
    bool postUpdate(float dt) override;
    void attachToScene(bool keepColour) override;
    void onModelLoaded() override;
    void createCollision(float radiusScale, float heightScale) override;
    void updateVisibility(float dt, const Vector3& cameraEye, float farSquared) override;
    // The ground under a walking NPC: the terrain and the floor objects at the ray's origin.
    bool castRay(const ambrix::AXCollisionRay& ray, ambrix::AXCollisionHit& hit) override;

    // Stands the NPC on the ground at its marker, facing the marker's angle, in its motion.
    void placeAtMarker();
    // Shows the talk icon while the NPC has something to say; before its model is ready only
    // when forced. True when the icon shows.
    bool updateTalkIcon(bool force);
    // Around an overlay: the unload resets the model (effects, children, motion and curves go)
    // and the NPC's script state; the reload dresses it again.
    void unloadModelResources() override;
    void reloadModelResources() override;

    int32_t getStartBrainMode() const { return m_startBrainMode; }
    // Whether the NPC was built during a re-placement of the map's characters (the game-mode
    // layer's batch flag up), with an id other than 0 that no registered character holds. It is
    // kept for the NPC's own record; no field step reads it.
    bool wasBuiltInBatch() const { return m_builtInBatch != 0; }

private:
    // The people record's motion, or the wait motion without one.
    void peopleMotion(int32_t& motion, int32_t& sub) const;
    void applyAppearance();
    void attachCarriedObject();
    void attachResidentEffect();
    // The people record's fixed byte ("rigor") goes to the model.
    void giveFixedByte();
    // Whether the model already carries a character of that id (set-up runs again around events).
    bool hasChild(int32_t charaId) const;
    // Creates the character under the stage's scene and carries it on the node of the model.
    void attachAccessory(int32_t charaId, const char* node, const Vector3& offset, const Vector3& rotation);

    int32_t m_startBrainMode;
    uint8_t m_builtInBatch = 0;
    // Where the model stood when the frame began.
    Vector3 m_frameStart{0.0f, 0.0f, 0.0f};
};
