// A field character (the player, an NPC, a field enemy or a scripted object): its model character,
// its brain, its capsule in the field's collision scene, the motion it plays and queues, the
// distance fade and the alpha curve, and the operations events and scripts call. The derived
// kinds override the numbered frame steps; the character core calls preUpdate, update and
// postUpdate from its frame jobs and updateVisibility after them.
//
// Characters are found again by serial number: every character gets one that is never reused,
// so a holder that keeps the serial (a script, say) learns that the character is gone instead of
// touching freed memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "ambrix/curve/AXCurve.h"
#include "camera/UtilMove.h"
#include "field/character/FMCharacterSteps.h"
#include "field/notices/FMIconTarget.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class AXCollisionBody;
class AXCollisionScene;
struct AXCollisionHit;
struct AXCollisionRay;
} // namespace ambrix

class FMBrainBase;
class FMCharacterEvent;
class FMIconEmotion;
class Chara;
struct CharaMotionRecord;
struct FMDataNpcMarker;
struct FMDataNpcOutput;
struct FMDataNpcPeople;
struct FMEnemyPlacement;

inline constexpr int32_t kNoEmotionIcon = -1;
inline constexpr int32_t kNoMotion = -1;
// Radians per degree, as the field code converts script angles.
inline constexpr float kFieldDegToRad = 0.017453292f;

// Brain modes of the field characters.
enum FMBrainMode : int32_t {
    BRAIN_MODE_USER = 0,
    BRAIN_MODE_EVENT = 1,
    BRAIN_MODE_NPC = 2,
    BRAIN_MODE_ENEMY = 3,
    BRAIN_MODE_DEFAULT = 5,
};

// Emotion icon kinds shown above characters.
enum FMEmotionIcon : int32_t {
    EMOTION_ICON_TALK = 0,
    EMOTION_ICON_EXCLAMATION = 1,
    EMOTION_ICON_GATHER = 2,
    EMOTION_ICON_MAPCHANGE = 3,
    EMOTION_ICON_ENEMY_EX = 8,
    EMOTION_ICON_ENEMY_QUESTION = 9,
};

// Fade states of the distance fade.
enum FMFadeState : int32_t {
    FADE_STATE_UNDECIDED = 0,
    FADE_STATE_SHOWN = 1,
    FADE_STATE_NEAR_HIDDEN = 2,
    FADE_STATE_FAR_HIDDEN = 3,
};

// Collision groups and ray masks of the field characters.
inline constexpr uint64_t kCharacterBodyGroup = 32;
// The player's body while a real-world player brain moves it.
inline constexpr uint64_t kPlayerBodyGroup = 16;
inline constexpr uint64_t kEnemyBodyGroup = 64;
inline constexpr uint64_t kCharacterBodyMask = 128;
inline constexpr uint64_t kCharacterRayMask = 263;
// Mask of the field's static collision (the walls that block a straight move).
inline constexpr uint64_t kFieldCollisionMask = 2;

// One queued motion request.
struct FMMotionRequest {
    int32_t motion = -1;
    int32_t sub = -1;
    float blend = 0.0f;
    int32_t loop = 0;
};

class FMICharacter : public FMCharacterSteps, public FMIconTarget {
public:
    // The spare arguments a and b belong to the derived kinds; modelOption goes to the model's
    // creation unchanged. The character tag is the character id.
    FMICharacter(int32_t charaId, int32_t a, int32_t b, int32_t modelOption);
    // tag: the number scripts see; charaId: the character id (0 the player).
    FMICharacter(int32_t tag, int32_t charaId);
    virtual ~FMICharacter();
    FMICharacter(const FMICharacter&) = delete;
    FMICharacter& operator=(const FMICharacter&) = delete;

    // The live character with this serial, or null once it is destroyed (0 is never a serial).
    static FMICharacter* findBySerial(uint32_t serial);
    uint32_t getSerial() const { return m_serial; }

    // Makes the brain of a kind (0 user, 1 event, 2 NPC, 3 enemy) for a character, given the old
    // brain's sub-state (0 without one). Null answers no brain. The field mode installs the
    // field's own (makeFieldBrain) while it lives; without a factory no brain is made.
    using BrainFactory = FMBrainBase* (*)(int32_t kind, FMICharacter& character, int32_t subState);
    static void setBrainFactory(BrainFactory factory);

    // ---- element state ----
    virtual bool isActive() const { return m_active; }
    virtual void setActive(bool value, int32_t force) { m_active = value; }
    int32_t getFadeState() const { return m_fadeState; }

    // ---- life and frame (in the order the character core calls them) ----
    virtual void initialize();
    // Stops the running sound, waits (bounded) for a model being made on the loading thread and
    // releases the model.
    virtual void finalize();
    virtual bool preUpdate(float dt);
    // fellOut, when given, is raised after 3 seconds without ground under the character.
    virtual bool update(float dt, bool* fellOut);
    virtual bool postUpdate(float dt);
    virtual bool isUpdatable(float dt) { return true; }
    virtual bool isPostUpdatable(float dt) { return true; }
    virtual void attachToScene(bool keepColour);
    virtual void onModelLoaded() {}
    virtual void lateUpdate(float dt) {}

    // ---- parts ----
    // An outside model character shows this one (not owned, counted as ready): it takes the
    // field character's id as its field id and its look-at is switched off.
    void setModel(Chara* model);
    Chara* getModel() const { return m_model; }
    Chara* getChara() const { return m_model; }
    FMBrainBase* getBrain() const { return m_brain; }
    ambrix::AXCollisionBody* getCollisionBody() const { return m_collisionBody; }
    // The collision scene of the current field stage; null outside the field.
    static ambrix::AXCollisionScene* getCollisionScene();

    // Makes the model through the character registry (owned), in the variation (-1: the
    // character's default, a party member's costume choice) with the model option as its weapon.
    void createModel(int32_t charaId, int32_t variation, int32_t c, int32_t modelOption, bool deferAttach);
    void recreateModel(bool deferAttach);
    void releaseModel();
    void releaseChildModels();
    // Marks the set-up done once the model is in the scene; skips the frame until then.
    void checkModelReady();
    bool isModelReady() const { return m_modelReady; }
    bool isAttached() const { return m_attached; }
    void setAsyncLoading(bool loading) { m_asyncLoading.store(loading); }
    bool isAsyncLoading() const { return m_asyncLoading.load(); }

    // The brain change: kinds 0 to 3, or 5 for the character's default kind. Nothing without a
    // brain or when the kind is the current one, unless forced; nothing at all for 5 while the
    // default kind runs. A brain that asked to be kept only returns to its default kind.
    bool setBrainMode(int32_t mode, bool force);
    int32_t getBrainMode() const;
    int32_t getDefaultBrainMode() const;

    // The character's database record names the other-world form (its form kind is 3): its player
    // brain takes the Awakened movement.
    bool isOtherWorldForm() const;
    int32_t getCharaTag() const { return m_tag; }
    int32_t getCharaId() const { return m_charaId; }
    // Character 0, or the player's own class whatever character it shows.
    bool isPlayer() const { return m_charaId == 0 || m_playerKind; }
    int32_t getModelOption() const { return m_modelOption; }
    bool isActiveScript() const { return m_activeScript; }
    void setActiveScript(bool flag) { m_activeScript = flag; }
    // The flag a script run raises while this character's script runs.
    bool& activeScriptFlag() { return m_activeScript; }
    bool isMapSymbolEnabled() const { return m_mapSymbol; }
    void enableMapSymbol(bool flag) { m_mapSymbol = flag; }
    void setSoundId(int32_t id) { m_seId = id; }
    // Stops the running sound, if any, and forgets it.
    void stopRunningSound();
    int32_t getSoundId() const { return m_seId; }

    // ---- motions ----
    // With force the queued motions are dropped first; without force the call is refused (false)
    // while the queue is busy, and the motion already playing is not restarted.
    bool setMotion(int32_t motion, int32_t variation, float blendSeconds, bool loop, bool force);
    // Stops the brain's move, then plays the motion.
    void stopAndSetMotion(int32_t motion, int32_t variation, float blendSeconds, bool loop, bool force);
    // setMotion, then the speed when it differs from the current one.
    virtual void setMotionNo(int32_t motion, int32_t variation, float blendSeconds, float speed, bool loop,
                             bool force);
    // Plays the record's motion on the model over the time pair a..b, dropping the queue; the
    // motion tag becomes the record's (the previous tag and the sub-index are left alone). A null
    // record, or one of the motion already playing, changes nothing.
    virtual void setMotionData(const CharaMotionRecord* record, float a, float b, float blendSeconds, bool loop);
    // Plays unless the same motion and sub-index already play.
    void playMotionIfChanged(int32_t motion, int32_t variation, float blendSeconds, bool loop);
    // Replaces the queue, plays the first request at once; postUpdate plays the rest in turn.
    void queueMotions(const std::vector<FMMotionRequest>& requests);
    void queueMotion(int32_t motion) { m_motionQueue.push_back(FMMotionRequest{motion, -1, 0.0f, 0}); }
    bool isMotionQueueBusy() const { return !m_motionQueue.empty(); }
    const std::vector<FMMotionRequest>& getMotionQueue() const { return m_motionQueue; }
    int32_t getMotionTag() const { return m_motionNo; }
    int32_t getOldMotionTag() const { return m_oldMotionNo; }
    int32_t getMotionVariation() const { return m_motionVariation; }
    // The play speed of the model's motion; the last one set without a model.
    float getMotionSpeed() const;
    void setPlaySpeed(float speed);
    // True when the model's motion has ended; true without a model, where nothing plays.
    bool isEndMotin() const;
    // Puts the model's motion at a random time between its start and its end.
    void setRandomMotion();
    // An event command plays a motion on the model: the tags follow it.
    void noteEventMotion(int32_t motion) {
        m_oldMotionNo = m_motionNo;
        m_motionNo = motion;
    }

    // ---- event commands (the character's own executor, then its model's) ----
    FMCharacterEvent* getEventExec() const { return m_eventExec.get(); }
    void onEventStart() override;
    void onEventEnd() override;
    bool pushEventCommand(float dt, const EventCmdArgList& list) override;
    bool acceptEventCommand(const EventCmdArgList& list) override;
    bool canAcceptEventCommand(const EventCmdArgList& list) override;
    bool queryEventCommand(const EventCmdArgList& list, EventQueryResult& result) override;
    bool checkEventWait(const EventCmdArgList& list, bool& done) override;
    void runEventCommands(float dt) override;

    // ---- placement ----
    // The brain's position (its mover stops), the stored one, the model and the body.
    virtual void setPosition(const Vector3& position);
    void setGroundedPosition(const Vector3& position);
    // The model's position, or the stored one without a model.
    Vector3 getPosition() const;
    // The model's point of that kind (feet 1, body 2, ...), or the stored position without a model.
    Vector3 getJointPosition(int32_t kind) const;
    const Vector3& getStoredPosition() const { return m_position; }
    // The model's rotation (a curve an event plays on it included) without a brain or under the
    // event brain; else the brain's; without either the last one set. The scale: the brain's,
    // else the last one set.
    Vector3 getRotation() const;
    Vector3 getScale() const;
    virtual void setRotation(const Vector3& rotation);
    virtual void setRotationY(float radians);
    void setScale(const Vector3& scale);
    // Half the length of the model's bounding extent; 0 without a model.
    float getRadius() const;
    // The body a route is planned for: half the length of the model's box extent (0 without a
    // model).
    float getPathRadius() const;
    void movePosition(const Vector3& target, float seconds);
    void movePositionXYZ(float x, float y, float z, float seconds) { movePosition(Vector3(x, y, z), seconds); }
    // Rotation and scale ease through the brain's movers (the turn takes the short way);
    // nothing happens without a brain.
    void moveRotation(const Vector3& target, float seconds);
    void moveRotationY(float degrees, float seconds);
    void moveScale(const Vector3& target, float seconds);
    // Stops the brain's moves and plays the wait motion; nothing without a brain.
    void stopMovePosition();
    void setFallVelocity(const Vector3& velocity) { m_fallVelocity = velocity; }
    const Vector3& getFallVelocity() const { return m_fallVelocity; }

    // ---- collision ----
    virtual void createCollision(float radiusScale, float heightScale);
    // From the base record of the character's model (radius, height, slope); a record without a
    // radius leaves the character without collision and ground following.
    void createCollisionBody(float radiusScale, float heightScale, uint64_t group);
    // The body with explicit sizes (slope in degrees), in the current field's collision scene.
    void createCollisionBodyWith(float radius, float height, float slopeDegrees, uint64_t group);
    void releaseCollisionBody();
    void setCollisionEnabled(bool on);
    bool isCollisionEnabled() const { return m_collisionEnabled; }
    void setGroundFollow(bool on) { m_groundFollow = on; }
    bool isGroundFollow() const { return m_groundFollow; }
    void setCollisionSync(bool on) { m_collisionSync = on; }
    void skipCollisionOnce() { m_skipCollisionOnce = true; }
    float getCollisionRadius() const { return m_collisionRadius; }
    float getCollisionHeight() const { return m_collisionHeight; }
    float getMaxSlopeAngle() const { return m_maxSlopeAngle; }
    // True without a collision body, or when the last update put the character on the ground.
    virtual bool isGrounded() const { return m_collisionBody == nullptr || m_grounded; }
    bool isAirborne() const { return m_airborne; }
    float getAirborneTime() const { return m_airborneTime; }
    void setAirborneTime(float seconds) { m_airborneTime = seconds; }
    bool isLanded() const;
    // Casts into the collision scene (length 100000, mask 263); false without a scene.
    virtual bool castRay(const ambrix::AXCollisionRay& ray, ambrix::AXCollisionHit& hit);
    // The ground below p (from 1000 above it when fromAbove); p.y when nothing is hit.
    float getGroundHeight(const Vector3& p, bool fromAbove) const;
    // A straight line at height 50 from the character to the target against the mask.
    bool isLineBlocked(const Vector3& target, uint64_t mask) const;

    // ---- looks and visibility ----
    // Set while the conversation camera frames the character for a talk.
    void setTalkCamera(bool on) { m_talkCamera = on; }
    bool isTalkCamera() const { return m_talkCamera; }
    void setDisp(bool visible);
    void setColor(const Vector4& color, float seconds, int32_t curve);
    void resetColor();
    // Starts the alpha curve from the model's alpha; nothing without a model.
    void setAlpha(float alpha, float seconds, int32_t curve);
    bool isAlphaCurve() const { return m_alphaCurve.isPlaying(); }
    float getFadeValue() const { return m_fadeMove.getValue(); }
    // The distance fade against the camera eye; farSquared below 0 means no far fade.
    virtual void updateVisibility(float dt, const Vector3& cameraEye, float farSquared);
    void setVisibilityFrozen(bool frozen) { m_visibilityFrozen = frozen; }
    // The view test the character core runs when it makes NPCs; farDistance <= 0 takes the world's.
    bool updateInView(float farDistance);
    // The near-fade radius of the character's database row (0 without one).
    float getNearFadeRadius() const;
    // Whether the field camera saw the character (stored by the field's view test).
    bool checkInView(float seconds) const { return m_inView; }
    bool isInView() const { return m_inView; }
    void setInView(bool inView) { m_inView = inView; }

    // ---- icons ----
    // Asks the advertise core to show the icon kind above this character; the icon or null.
    virtual FMIconEmotion* setEmotionIcon(int32_t kind);
    virtual void unsetEmotionIcon();
    FMIconEmotion* setEmotionIconFor(int32_t kind);
    int32_t getEmotionIcon() const { return m_emotionIcon; }
    // The map-symbol value of the model (its field id), -1 without a model.
    int32_t getMapSymbol() const;

    // ---- field queries ----
    // The line of the brain's running position move, from its start to its end, both raised by
    // 60 units, against the field's walls.
    bool isHitCollision() const;
    // The player within 120 units and 35 degrees of this character's facing.
    bool isHitPreCollision() const;
    // Whether the player can use this character now; shows or closes the access icon.
    bool checkAccess(FMICharacter* player, int32_t index, bool force);
    // Field enemies answer from their data; everyone else false.
    virtual bool isForceEncount() const { return false; }
    virtual int32_t getEncountIndex() const { return -1; }

    // ---- as an icon over the character reads it ----
    Vector3 getIconTargetPosition() const override { return getPosition(); }
    int32_t getIconTargetCharaId() const override { return getCharaId(); }
    int32_t getIconTargetEncount() const override { return getEncountIndex(); }
    bool isIconTargetEnemy() const override;
    bool isIconTargetInSight() const override;

    // ---- NPC and enemy data ----
    virtual const FMDataNpcOutput* getNpcData() const { return getNpcEntry(); }
    virtual const FMEnemyPlacement* getEnemyData() const { return nullptr; }
    // The character keeps its own copy of its appearance entry (the manager's entries are
    // replaced on every map change); markers and people records live in the NPC tables.
    void setNpcEntry(const FMDataNpcOutput& entry);
    const FMDataNpcOutput* getNpcEntry() const;
    void setNpcMarker(const FMDataNpcMarker* marker) { m_npcMarker = marker; }
    virtual const FMDataNpcMarker* getNpcMarker() const { return m_npcMarker; }
    void setNpcPeople(const FMDataNpcPeople* people) { m_npcPeople = people; }
    virtual const FMDataNpcPeople* getNpcPeople() const { return m_npcPeople; }
    // Which of its two message variants the character says next (0 or 1); kept between talks.
    int32_t getTalkParity() const { return m_talkParity; }
    void setTalkParity(int32_t parity) { m_talkParity = parity & 1; }

    // ---- forwards to the brain (neutral answers without one) ----
    void setState(int32_t state);
    void setThinkState(int32_t state);
    int32_t getThinkState() const;
    float getMoveSpeed() const;
    bool isNeedMove() const;

    // ---- frame flags ----
    bool isUpdating() const { return m_updating.load(); }
    bool isBusy() const { return m_busy.load(); }
    bool hasBrainMoved() const { return m_brainMoved.load(); }

    // The fall of a frame: 7.3549875 m/s (half of 1.5 g over a second) in field units.
    static constexpr float kFallRate = 7.3549875f;
    static constexpr float kGravity = 14.709975f;
    // Seconds without ground before the fell-out flag rises.
    static constexpr float kFellOutSeconds = 3.0f;

protected:
    // True while an event runs or the field camera is the field-map one.
    static bool isEventTest();
    // Steps the body by its velocity when it is in the collision world; a position that is not a
    // number afterwards is put back at the character's position.
    void applyBodyMove();
    void collisionStep(float dt, bool wasGrounded, bool* fellOut);
    void applyModelColorAlpha(float alpha);
    bool isEnemyGroup(const ambrix::AXCollisionHit& hit) const;

    std::atomic<bool> m_busy{false};
    std::atomic<bool> m_updating{false};
    std::atomic<bool> m_brainMoved{false};

    // The distance fade; with keepInViewNear (the enemy's rule) leaving or staying in the
    // near-hidden state leaves inView as it was.
    void updateDistanceFade(const Vector3& cameraEye, float farSquared, bool keepInViewNear);
    // The preUpdate of the NPCs, enemies and objects: skips the frame until the model is ready
    // and, out of view without an event, altogether; the brain has moved the character when its
    // position or rotation changed in its update.
    bool preUpdateTracked(float dt);
    // The base postUpdate with the model animated by animationDt.
    bool postUpdateAnimated(float dt, float animationDt);
    // The character's field variation on the current map (3: the other world).
    int32_t getFieldVariation() const;

private:
    // The tests' window into the private state (tests/support/field): an outside brain.
    friend struct FieldProbe;
    void initFields();
    FMBrainBase* makeBrain(int32_t mode, int32_t subState);

protected:
    // The derived kinds' frame variants read and write the state below directly.
    uint32_t m_serial;
    bool m_playerKind = false;
    std::unique_ptr<FMCharacterEvent> m_eventExec;
    bool m_active = true;
    int32_t m_fadeState = FADE_STATE_UNDECIDED;
    // Set while the near-hidden state was entered straight from the undecided one: the character
    // then has no view of its own to keep while the camera is near.
    bool m_nearBeforeShown = false;
    int32_t m_tag;
    int32_t m_charaId;
    int32_t m_modelOption = 0;
    bool m_activeScript = false;
    bool m_mapSymbol = false;
    Chara* m_model = nullptr;
    bool m_ownsModel = false;
    FMBrainBase* m_brain = nullptr;
    std::unique_ptr<FMBrainBase> m_ownedBrain;
    ambrix::AXCollisionBody* m_collisionBody = nullptr;
    ambrix::AXCollisionScene* m_bodyScene = nullptr;

    int32_t m_motionNo = kNoMotion;
    int32_t m_oldMotionNo = kNoMotion;
    int32_t m_motionVariation = -1;
    float m_motionSpeed = 1.0f;
    bool m_motionLoop = false;
    std::vector<FMMotionRequest> m_motionQueue;

    Vector3 m_position;
    Vector3 m_rotation;
    Vector3 m_scale;
    Vector3 m_fallVelocity;
    int32_t m_seId = -1;
    int32_t m_talkParity = 0;
    float m_collisionRadius = 0.0f;
    float m_maxSlopeAngle = 0.0f;
    float m_collisionHeight = 0.0f;
    float m_airborneTime = 0.0f;

    bool m_inView = false;
    bool m_visibilityFrozen = false;
    bool m_talkCamera = false;
    std::atomic<bool> m_asyncLoading{false};
    std::atomic<bool> m_attached{false};
    bool m_modelReady = false;
    bool m_collisionEnabled = true;
    bool m_skipCollisionOnce = false;
    bool m_groundFollow = true;
    bool m_collisionSync = true;
    bool m_grounded = false;
    bool m_airborne = false;

    UtilMove<float> m_fadeMove;
    ambrix::AXCurve<float> m_alphaCurve;
    int32_t m_emotionIcon = kNoEmotionIcon;
    // The map-symbol value the advertise core keeps this character's icon under, -1 for none.
    int32_t m_iconKey = -1;
    std::vector<FMDataNpcOutput> m_npcEntry;  // zero or one entry
    const FMDataNpcMarker* m_npcMarker = nullptr;
    const FMDataNpcPeople* m_npcPeople = nullptr;
};
