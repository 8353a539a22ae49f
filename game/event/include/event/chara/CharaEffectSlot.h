// One effect attached to a character from its effect records: the effect node it plays on (hung
// on a node of the character's model), the handle of the playing effect and its parameters. The
// game's effect manager does the playing; it fills CharaEffectHost for the characters, which sit
// below it.
#pragma once

#include <cstdint>

#include "ambrix/model/AXNode.h"
#include "event/EventCmdArgList.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

class Chara;

// The effect parameter block the characters share with the field code.
struct CharaEffectParams {
    int32_t group = -1;
    int32_t number = 0;
    float value1 = 0.0f;
    float value2 = 0.0f;
    Vector3 position{0.0f, 0.0f, 0.0f};
    // Degrees.
    Vector3 rotation{0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f, 1.0f, 1.0f};
    Vector4 colour{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t mode = -1;
    bool automatic = false;
    bool followAlpha = false;
};

// What a character's effect needs of the game's effect manager. Handles are the manager's; -1
// none.
class CharaEffectHost {
public:
    struct Create {
        ambrix::AXEffectNode* node = nullptr;
        int32_t group = -1;
        int32_t number = 0;
        float value1 = 0.0f;
        float value2 = 0.0f;
        Vector3 position{0.0f, 0.0f, 0.0f};
        Vector3 rotation{0.0f, 0.0f, 0.0f};
        Vector3 scale{1.0f, 1.0f, 1.0f};
        // Components times 255.
        uint8_t colour[4] = {0, 0, 0, 255};
        // 1 draws with the manager's own group, 0 with the shared ones.
        int32_t drawGroup = 0;
    };
    virtual ~CharaEffectHost() = default;
    // The new effect's handle, -1 when none could be made.
    virtual int32_t createNodeEffect(const Create& create) = 0;
    virtual void startEffect(int32_t handle) = 0;
    // The effect's value parameter (handed to its emitters).
    virtual void setEffectValue(int32_t handle, float value) = 0;
    virtual void setEffectAlpha(int32_t handle, float alpha) = 0;
    // Asks the effect to end: its emitters stop and what they emitted fades.
    virtual void fadeOutEffect(int32_t handle) = 0;
    // Removes the effect at once.
    virtual void removeEffect(int32_t handle) = 0;
    virtual bool isEffectAlive(int32_t handle) const = 0;
    // The characters' effect commands (read at the cursor, which they advance) and their waits.
    virtual bool execEffectCommand(const EventCmdArgList& cmd, int32_t& cursor) = 0;
    virtual bool isEffectCommandDone(const EventCmdArgList& cmd, int32_t& cursor) = 0;

    // An effect placed by a transform: on a node, or free (node null) with a follow mode.
    struct Placement {
        Vector3 position{0.0f, 0.0f, 0.0f};
        // x, y, z, w; all zero is no rotation.
        Vector4 rotation{0.0f, 0.0f, 0.0f, 0.0f};
        Vector3 scale{1.0f, 1.0f, 1.0f};
        Vector4 colour{0.0f, 0.0f, 0.0f, 0.0f};
        int32_t followMode = 0;
        // A ground effect's flags, set by its owner: the first two for a ground effect, the third
        // too when it also turns with the character (ground type 1). The manager carries them
        // with the record; the follow mode already tells it how the effect follows.
        bool groundFlags[3] = {false, false, false};
        // Words the effect's owner keeps in the record (warm-up and fade-out frames, camera-effect
        // value); the manager carries them and does not read them.
        int32_t warmupFrames = -1;
        int32_t fadeoutFrames = -1;
        int32_t cameraEffect = -1;
        // -1: the manager's first group.
        int32_t group = -1;
    };
    virtual int32_t createPlacedEffect(ambrix::AXEffectNode* node, int32_t effectId, const Placement& placement) = 0;
    // An effect on no node, started from the plain record: life time (below 0: until it ends by
    // itself), the emitters' parameter, colour and group. A host without such effects makes none.
    virtual int32_t createFreeEffect(int32_t effectId, float lifeTime, float effectParam, const Vector4& colour,
                                     int32_t group) {
        return -1;
    }
    // The matrices a following effect is carried by: a translation, and a rotation when given.
    virtual void setEffectFollow(int32_t handle, const Matrix4& translation, const Matrix4* rotation) = 0;
};

class CharaEffectSlot {
public:
    // A slot whose node hangs on the character's model node nodeIndex.
    static CharaEffectSlot* create(Chara* chara, int32_t nodeIndex);
    ~CharaEffectSlot();
    CharaEffectSlot(const CharaEffectSlot&) = delete;
    CharaEffectSlot& operator=(const CharaEffectSlot&) = delete;

    void setParams(const CharaEffectParams& params) { m_params = params; }
    const CharaEffectParams& getParams() const { return m_params; }
    int32_t getHandle() const { return m_handle; }
    ambrix::AXEffectNode* getNode() const { return m_node; }

    // Kills a playing effect, takes the parameters (marked automatic) when given, and starts the
    // slot's effect unless its number is below 0. Nothing without a manager.
    void play(CharaEffectHost* manager, CharaEffectParams* params);
    // play only when the slot's automatic flag is set.
    void playIfAuto(CharaEffectHost* manager, CharaEffectParams* params);
    // Lets the effect end (value parameter 0 first); the slot lets go of the handle.
    void stop(CharaEffectHost* manager);
    // Removes the effect at once; the slot lets go of the handle.
    void kill(CharaEffectHost* manager);
    // Whether the held effect still plays; false without one (the manager is not asked).
    bool isPlaying(CharaEffectHost* manager) const;

private:
    CharaEffectSlot() = default;

    ambrix::AXEffectNode* m_node = nullptr;
    int32_t m_handle = -1;
    CharaEffectParams m_params;
};
