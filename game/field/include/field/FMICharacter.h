// A field character (the player, an NPC or a field enemy): its stored position, rotation and
// scale with their movers, the motion it plays on its model character, the alpha curve, the
// flags the field and the scripts set, its optional model character and its optional brain.
//
// Characters are found again by serial number: every character gets one that is never reused,
// so a holder that keeps the serial (a script, say) learns that the character is gone instead of
// touching freed memory.
#pragma once

#include <cstdint>
#include <vector>

#include "ambrix/curve/AXCurve.h"
#include "field/FMCharacterSteps.h"
#include "vxgl/math/Vector.h"

class FMBrainBase;
class Chara;
struct FMDataNpcMarker;
struct FMDataNpcOutput;
struct FMDataNpcPeople;

inline constexpr int32_t kNoEmotionIcon = -1;
inline constexpr int32_t kNoMotion = -1;
// Radians per degree, as the field code converts script angles.
inline constexpr float kFieldDegToRad = 0.017453292f;

class FMICharacter : public FMCharacterSteps {
public:
    // tag: the number the character is created with; charaId: the id of its model character
    // (-1 when it has none).
    FMICharacter(int32_t tag, int32_t charaId);
    virtual ~FMICharacter();
    FMICharacter(const FMICharacter&) = delete;
    FMICharacter& operator=(const FMICharacter&) = delete;

    // The live character with this serial, or null once it is destroyed (0 is never a serial).
    static FMICharacter* findBySerial(uint32_t serial);
    uint32_t getSerial() const { return m_serial; }

    // Steps the brain, the movers, the alpha curve and the model.
    virtual void update(float dt);
    using FMCharacterSteps::update;

    // ---- parts (not owned: the field world takes models from the character registry and owns
    // the brains) ----
    // The model character shows this one: it takes the field character's id as its field id and
    // its look-at is switched off.
    void setModel(Chara* model);
    Chara* getModel() const { return m_model; }
    void setBrain(FMBrainBase* brain) { m_brain = brain; }
    FMBrainBase* getBrain() const { return m_brain; }

    int32_t getCharaTag() const { return m_tag; }
    int32_t getCharaId() const { return m_charaId; }
    bool isActiveScript() const { return m_activeScript; }
    void setActiveScript(bool flag) { m_activeScript = flag; }
    bool isMapSymbolEnabled() const { return m_mapSymbol; }
    void enableMapSymbol(bool flag) { m_mapSymbol = flag; }

    // ---- motions ----
    // With force the queued motions are dropped first; without force nothing happens while the
    // queue is busy or when the same motion and variation already play.
    void setMotion(int32_t motion, int32_t variation, float blendSeconds, bool loop, bool force);
    // setMotion, then the speed when it differs from the current one.
    void setMotionNo(int32_t motion, int32_t variation, float blendSeconds, float speed, bool loop, bool force);
    void queueMotion(int32_t motion) { m_motionQueue.push_back(motion); }
    bool isMotionQueueBusy() const { return !m_motionQueue.empty(); }
    int32_t getMotionTag() const { return m_motionNo; }
    int32_t getOldMotionTag() const { return m_oldMotionNo; }
    int32_t getMotionVariation() const { return m_motionVariation; }
    float getMotionSpeed() const { return m_motionSpeed; }
    // True when the model's motion has ended; true without a model, where nothing plays.
    bool isEndMotin() const;
    // Puts the model's motion at a random time between its start and its end.
    void setRandomMotion();

    // ---- placement ----
    virtual void setPosition(const Vector3& position);
    // The model's position, or the stored one without a model.
    Vector3 getPosition() const;
    const Vector3& getStoredPosition() const { return m_position; }
    const Vector3& getRotation() const { return m_rotation; }
    // Half the length of the model's bounding extent; 0 without a model.
    float getRadius() const;
    void setRotation(const Vector3& rotation) { m_rotation = rotation; }
    const Vector3& getScale() const { return m_scale; }
    void setScale(const Vector3& scale) { m_scale = scale; }
    void movePosition(const Vector3& target, float seconds);
    void movePositionXYZ(float x, float y, float z, float seconds) { movePosition(Vector3(x, y, z), seconds); }
    bool isPositionMoving() const { return m_positionMover.isPlaying(); }
    // Rotation and scale ease through the brain's movers; nothing happens without a brain.
    void moveRotation(const Vector3& target, float seconds);
    void moveRotationY(float degrees, float seconds);
    void moveScale(const Vector3& target, float seconds);
    // Clears the brain's path target and plays motion 0; nothing without a brain.
    void stopMovePosition();

    // ---- looks ----
    void setDisp(bool visible);
    void setColor(const Vector4& color, float seconds, int32_t curve);
    // Starts the alpha curve from the model's alpha; nothing without a model.
    void setAlpha(float alpha, float seconds, int32_t curve);
    bool isAlphaCurve() const { return m_alphaCurve.isPlaying(); }
    virtual void setEmotionIcon(int32_t icon) { m_emotionIcon = icon; }
    virtual void unsetEmotionIcon() { m_emotionIcon = kNoEmotionIcon; }
    int32_t getEmotionIcon() const { return m_emotionIcon; }

    // ---- field queries ----
    // The line to the path target, both ends raised by 60 units, against the field collision.
    bool isHitCollision() const;
    // The player within 120 units and 35 degrees of this character's facing.
    bool isHitPreCollision() const;
    // Field enemies answer from their data; everyone else false.
    virtual bool isForceEncount() const { return false; }

    // ---- NPC data ----
    // The character keeps its own copy of its appearance entry (the manager's entries are
    // replaced on every map change); markers and people records live in the NPC tables.
    void setNpcEntry(const FMDataNpcOutput& entry);
    void clearNpcEntry();
    const FMDataNpcOutput* getNpcEntry() const;
    void setNpcMarker(const FMDataNpcMarker* marker) { m_npcMarker = marker; }
    const FMDataNpcMarker* getNpcMarker() const { return m_npcMarker; }
    void setNpcPeople(const FMDataNpcPeople* people) { m_npcPeople = people; }
    const FMDataNpcPeople* getNpcPeople() const { return m_npcPeople; }
    // Whether the field camera saw the character (stored by the field's view test).
    bool checkInView(float seconds) const { return m_inView; }
    void setInView(bool inView) { m_inView = inView; }

    // ---- forwards to the brain (neutral answers without one) ----
    void setState(int32_t state);
    void setThinkState(int32_t state);
    int32_t getThinkState() const;
    float getMoveSpeed() const;
    bool isNeedMove() const;

private:
    uint32_t m_serial;
    int32_t m_tag;
    int32_t m_charaId;
    bool m_activeScript = false;
    bool m_mapSymbol = false;
    Chara* m_model = nullptr;
    FMBrainBase* m_brain = nullptr;

    int32_t m_motionNo = kNoMotion;
    int32_t m_oldMotionNo = kNoMotion;
    int32_t m_motionVariation = -1;
    float m_motionSpeed = 1.0f;
    bool m_motionLoop = false;
    std::vector<int32_t> m_motionQueue;

    Vector3 m_position;
    Vector3 m_rotation;
    Vector3 m_scale;
    ambrix::AXCurve<Vector3> m_positionMover;
    ambrix::AXCurve<float> m_alphaCurve;
    int32_t m_emotionIcon = kNoEmotionIcon;
    std::vector<FMDataNpcOutput> m_npcEntry;  // zero or one entry
    const FMDataNpcMarker* m_npcMarker = nullptr;
    const FMDataNpcPeople* m_npcPeople = nullptr;
    bool m_inView = false;
};
