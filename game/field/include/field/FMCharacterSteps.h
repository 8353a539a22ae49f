// What the character core and the element core ask of every field character: the frame steps
// the core's jobs call, the set-up steps of creation, the collision and view flags the core and
// the element commands set, the records a character was made from and the event-command hooks.
// Every operation has a neutral body, so a character that lacks a step simply does nothing.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class EventCmdArgList;
class FMICharacter;
struct EventQueryResult;
struct FMEnemyPlacement;

class FMCharacterSteps {
public:
    virtual ~FMCharacterSteps() = default;

    // ---- creation ----
    virtual void initialize() {}
    virtual bool isAttached() const { return true; }
    virtual void recreateModel(bool deferAttach) {}
    virtual void createCollision(float radiusScale, float heightScale) {}
    // Sets inView from the camera (or the brain) and answers it.
    virtual bool updateInView(float farDistance) { return false; }

    // ---- frame steps (job workers; each character is stepped by one worker per job) ----
    virtual bool preUpdate(float dt) { return true; }
    virtual bool update(float dt, bool* fellOut) { return true; }
    virtual bool postUpdate(float dt) { return true; }
    virtual void updateVisibility(float dt, const Vector3& cameraEye, float farSquared) {}

    // ---- flags ----
    virtual void setCollisionEnabled(bool enabled) { m_collisionEnabled = enabled; }
    bool isCollisionEnabled() const { return m_collisionEnabled; }
    void setSkipCollisionOnce(bool skip) { m_skipCollisionOnce = skip; }
    bool getSkipCollisionOnce() const { return m_skipCollisionOnce; }
    void setGroundFollow(bool follow) { m_groundFollow = follow; }
    bool getGroundFollow() const { return m_groundFollow; }
    void setCollisionSync(bool sync) { m_collisionSync = sync; }
    bool getCollisionSync() const { return m_collisionSync; }
    virtual bool isModelReady() const { return true; }
    virtual bool isLanded() const { return true; }
    virtual float getCollisionRadius() const { return 0.0f; }
    virtual float getCollisionHeight() const { return 0.0f; }

    // ---- the player's strike reach ----
    virtual bool isRunInputRange() const { return false; }
    virtual Vector3 getFrontPosition() const { return Vector3(0.0f, 0.0f, 0.0f); }
    virtual float getReachRadius() const { return 0.0f; }

    // ---- talk ----
    // Shows the access icon toward other and answers whether the decide button was just pressed.
    virtual bool checkAccess(FMICharacter* other, int32_t mode, bool force) { return false; }
    virtual bool isDistanceFading() const { return false; }

    // ---- enemies: the placement row and the kind they were made with ----
    virtual const FMEnemyPlacement* getEnemyPlacement() const { return nullptr; }
    virtual int32_t getPlacementId() const { return -1; }
    virtual int32_t getEnemyKind() const { return -1; }
    virtual int32_t getEnemyRecordId() const { return -1; }

    // ---- model resources while an overlay covers the field ----
    virtual void unloadModelResources() {}
    virtual void reloadModelResources() {}

    // ---- events ----
    virtual void onEventStart() {}
    virtual void onEventEnd() {}
    virtual bool pushEventCommand(float dt, const EventCmdArgList& list) { return false; }
    virtual bool acceptEventCommand(const EventCmdArgList& list) { return false; }
    virtual bool canAcceptEventCommand(const EventCmdArgList& list) { return false; }
    virtual bool queryEventCommand(const EventCmdArgList& list, EventQueryResult& result) { return false; }
    virtual bool checkEventWait(const EventCmdArgList& list, bool& done) { return false; }
    virtual void runEventCommands(float dt) {}

private:
    bool m_collisionEnabled = true;
    bool m_skipCollisionOnce = false;
    bool m_groundFollow = true;
    bool m_collisionSync = true;
};
