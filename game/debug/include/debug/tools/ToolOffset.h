// Pad-driven placement tools of the debug build: a camera tool that edits an eye and a target point
// by orbiting the camera and writes them back into two offset vectors, a tool that moves one offset
// vector with the left stick and shows it in a UI scene, and a tweak node that puts a text line into
// a UI scene. A few small records the same tools used sit beside them. Nothing in the running game
// creates them.
//
// Offsets are kept relative to the player's heading h: with a tool's rotate flag set, an offset
// reads into the world as base + Ry(h) x offset and is written back as Ry(h)^-1 x offset.
#pragma once

#include <cstdint>
#include <vector>

#include "event/EventCmdArgList.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

class Camera;
class IGameMode;
class UIDataBase;
class UIText;

class ToolOffsetBase {
public:
    // Asks for the current camera (event query 0x76000003 with argument 0); heightSource, when
    // set, gives the ground height under a moved point.
    ToolOffsetBase(UIDataBase* owner, IGameMode* heightSource);
    virtual ~ToolOffsetBase() = default;
    ToolOffsetBase(const ToolOffsetBase&) = delete;
    ToolOffsetBase& operator=(const ToolOffsetBase&) = delete;

    // True while the tool goes on.
    virtual bool update(float dt) { return true; }
    virtual bool apply(float dt) { return true; }
    virtual bool isActive() const { return m_active; }
    virtual void begin() {}

    int32_t getMode() const { return m_mode; }
    Camera* getCamera() const { return m_camera; }
    void setRotateFirst(bool on) { m_rotateFirst = on; }
    void setRotateSecond(bool on) { m_rotateSecond = on; }

protected:
    // base + Ry(h) x offset when rotate, else base + offset.
    static Vector3 toWorld(const Vector3& base, const Vector3& offset, bool rotate);
    // Ry(h)^-1 x offset when rotate, else the offset itself.
    static Vector3 toStored(const Vector3& offset, bool rotate);
    // The height source's ground height under a point; without one the point's own y.
    float groundHeightAt(const Vector3& position) const;

    UIDataBase* m_owner;
    IGameMode* m_heightSource;
    Camera* m_camera;
    bool m_active = true;
    int32_t m_mode = 0;
    bool m_rotateFirst = true;
    bool m_rotateSecond = true;
};

// Modes: 0 moves the eye only, 1 orbits only, 2 both. Inputs: button 1 applies, 2 cancels, 3 and 0
// scale the step by 5 and 0.2 in the frame they are pressed; the camera axes orbit and zoom, the
// left stick and buttons 4 and 5 move the eye.
class ToolCameraReflection final : public ToolOffsetBase {
public:
    ToolCameraReflection(UIDataBase* owner, IGameMode* heightSource, const Vector3& baseEye, Vector3* eyeOffsetTarget,
                         const Vector3& baseTarget, Vector3* targetOffsetTarget, int32_t mode);

    bool update(float dt) override;
    bool apply(float dt) override;
    // The orbit angles and distance from the current eye and target; nothing when they coincide.
    void begin() override;

    const Vector3& getEyeOffset() const { return m_eyeOffset; }
    const Vector3& getTargetOffset() const { return m_targetOffset; }
    const Vector3& getEditPoint() const { return m_editPoint; }
    const Vector3& getLookPoint() const { return m_lookPoint; }
    float getPitch() const { return m_pitch; }
    float getYaw() const { return m_yaw; }
    float getDistance() const { return m_distance; }
    float getYawSpeed() const { return m_yawSpeed; }
    float getDistanceSpeed() const { return m_distanceSpeed; }

private:
    Vector3 m_baseEye;
    Vector3 m_baseTarget;
    Vector3 m_eyeOffset;
    Vector3 m_targetOffset;
    Vector3* m_eyeOffsetTarget;
    Vector3* m_targetOffsetTarget;
    Vector3 m_editPoint{0.0f, 0.0f, 0.0f};
    Vector3 m_lookPoint{0.0f, 0.0f, 0.0f};
    float m_pitch = 0.0f;
    float m_pitchSpeed = 0.0f;
    float m_yaw = 0.0f;
    float m_yawSpeed = 0.0f;
    float m_distance = 0.0f;
    float m_distanceSpeed = 0.0f;
};

// Moves one offset with the left stick (buttons 4 and 5 lower and raise it); button 1 applies, 2
// cancels; 3 and 0 scale the step by 5 and 0.2 while held. The offset shows as text in a child
// node "DemoText" of the owner scene's root.
class ToolUIOffsetPos final : public ToolOffsetBase {
public:
    ToolUIOffsetPos(UIDataBase* owner, IGameMode* heightSource, int32_t ignored, const Vector3& base,
                    Vector3* offsetTarget);
    ~ToolUIOffsetPos() override;

    bool update(float dt) override;
    // The text becomes the negated turned offset, "%.2f, %.2f, %.2f".
    bool apply(float dt) override;
    // Draws the text node with a renderer made for the call on the graphics device.
    void drawText();

    const Vector3& getOffset() const { return m_offset; }
    const Vector3& getShown() const { return m_shown; }
    const Vector3& getGrounded() const { return m_grounded; }
    float getHeightRef() const { return m_heightRef; }
    UIText* getTextNode() const { return m_textNode; }

private:
    Vector3 m_base;
    Vector3* m_offsetTarget;
    Vector3 m_offset;
    Vector3 m_shown{0.0f, 0.0f, 0.0f};
    Vector3 m_grounded{0.0f, 0.0f, 0.0f};
    float m_heightRef;
    UIText* m_textNode = nullptr;
};

// A tweak node: a text line "DataText" in a child node "renderNode" of the owner scene's root.
class TwBase {
public:
    TwBase(UIDataBase* owner, int32_t ignored);
    virtual ~TwBase();
    TwBase(const TwBase&) = delete;
    TwBase& operator=(const TwBase&) = delete;

    virtual bool update(float dt) { return true; }
    virtual bool apply(float dt) { return true; }
    virtual void onFirst(int32_t, int32_t) {}
    virtual void onSecond(int32_t, int32_t) {}
    virtual void onThird(int32_t, int32_t) {}
    virtual int32_t getValue() const { return 0; }

    UIText* getTextNode() const { return m_textNode; }

private:
    UIText* m_textNode = nullptr;
};

// out = the inverse of M's upper 3x3 (translation 0); out unchanged when M is singular.
void inverseHeading(Matrix4& out, const Matrix4& m);
// x in hundredths, rounded half away from zero: (int)((x - 0.005) x 100) below 0.
int32_t toHundredths(float x);

// An actor and a target by battle index (targets 3 and above are enemies) and their record ids.
struct ActorTargetRecord {
    bool actorIsParty = false;
    int32_t actor = 0;
    int32_t target = 0;
    int32_t value = 0;
    int32_t actorId = -1;
    int32_t targetId = -1;
    int32_t valueCopy = 0;

    // The ids from the party and enemy tables (-1 for an index a table does not hold).
    void refresh();
};

// Whole event commands; the three placement commands are kept once per first argument.
class EventCommandList {
public:
    static constexpr uint32_t kUniqueCommands[3] = {0x75000005u, 0x75000006u, 0x7500004Au};

    // For the three commands: false when one with the same first argument is listed, else appended.
    // Any other command answers true and is not appended.
    bool addUnique(const EventCmdArgList& command);
    const std::vector<EventCmdArgList>& getCommands() const { return m_commands; }

private:
    std::vector<EventCmdArgList> m_commands;
};

struct IndexPair {
    int32_t first;
    int32_t second;
    int32_t third;
};
// {0, 0, -1}.
void resetPair(IndexPair& record);
void toolNop(void*);
