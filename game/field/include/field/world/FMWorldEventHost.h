// What the field world's event executor asks of the world around it: the world's map changes,
// dungeon record and NPC resets, the stage's lights, field colour and environment record, the
// characters and their screen positions, the notices' feeling gauge and the field effect manager.
// The field world implements it; the executor decodes the command words and does the arithmetic.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "ambrix/curve/AXCurve.h"
#include "data/story/EventShadowParamTable.h"
#include "field/world/FMStage.h"
#include "vxgl/math/Vector.h"

class EventCmdArgList;

// One parallel light of an environment record.
struct FMEnvironmentLight {
    Vector4 color{0.0f};
    float elevation = 0.0f;   // degrees
    float horizontal = 0.0f;  // degrees
    int32_t kind = 0;
};

// The parts of an environment record the executor changes.
struct FMEnvironmentRecord {
    std::array<FMEnvironmentLight, 2> lights{};
    EventShadowValues shadow{};
};

// A point light as the executor sets it: field units, colour channels 0..1.
struct FMEventPointLight {
    Vector3 position{0.0f};
    float range = 0.0f;
    Vector3 color{0.0f};
};

class FMWorldEventHost {
public:
    virtual ~FMWorldEventHost() = default;

    // ---- world ----
    virtual int32_t getFieldMapNumber() const = 0;
    virtual void changeFieldMap(int32_t map) = 0;
    // Clears both one-shot flags: select the map's music, restart the environment sound.
    virtual void clearMapChangeFlags() = 0;
    // Releases the event characters' non-resident motions, then resets (sync: at once).
    virtual void resetNpcsAndEnemies(bool sync) = 0;
    virtual void setMapVisible(int32_t entry, bool visible, bool store) = 0;
    // Starts the animation of every object of a field-object group; false when the field has no
    // such group.
    virtual bool startGroupAnimation(int32_t group, float a, float b, float c, bool d, bool e) = 0;
    virtual void setCurrentMission(int32_t mission) = 0;
    // The dungeon record enters dungeon number with the mission; the gimmicks of the record load.
    virtual void enterDungeonRecord(int32_t dungeon, int32_t mission) = 0;
    virtual void setReturnMap(int32_t map) = 0;
    virtual void setInDungeon(bool inDungeon) = 0;
    // Zeroes the party's temporary modifiers and recomputes every member.
    virtual void resetPartyModifiers() = 0;
    virtual void setDungeonStateFlag() = 0;
    // The field mode's repeat request and the encounter row picked for the next battle.
    virtual void requestEncounter(int32_t encountRecord) = 0;
    virtual void setModeEventFlag() = 0;

    // ---- characters ----
    virtual void deleteAllCharacters() = 0;
    virtual void stopEnemies(bool stop) = 0;
    // False when the character number names no field character.
    virtual bool setCharacterShadow(int32_t character, bool show) = 0;
    virtual bool getCharacterPosition(int32_t character, Vector3& out) const = 0;
    virtual bool getCharacterRotation(int32_t character, Vector3& out) const = 0;
    virtual bool getCharacterMovePosition(int32_t character, Vector3& out) const = 0;
    // The joint's world position plus offset, projected by the field camera: x and y in -1..1
    // (y up) and the depth; false when there is no such character.
    virtual bool projectCharacterJoint(int32_t character, int32_t joint, const Vector3& offset,
                                       Vector3& projected) const = 0;
    virtual float getScreenWidth() const = 0;
    virtual float getScreenHeight() const = 0;

    // ---- stage and lights ----
    // The values the stage loaded with the map.
    virtual const FMStage& getLoadedStage() const = 0;
    virtual Vector4 getFieldColor() const = 0;
    // Sets the colour at once and clears a running colour move.
    virtual void setFieldColor(const Vector4& color) = 0;
    // The stage's field-colour curve, which the stage advances each frame.
    virtual ambrix::AXCurve<Vector4>& getFieldColorCurve() = 0;
    virtual FMEnvironmentRecord& getLiveEnvironment() = 0;
    // The environment record of the current sky (time zone and weather); null without a sky.
    virtual const FMEnvironmentRecord* getSkyEnvironment() const = 0;
    virtual void applyEnvironment() = 0;
    virtual void setScattering(const FMScatteringBlock& block) = 0;
    virtual void setDirectionalLight(int32_t index, const Vector3& direction, const Vector4& color) = 0;
    virtual void setAmbientColor(const Vector4& color) = 0;
    virtual void setCharaLightDir(const Vector3& direction) = 0;
    virtual void setRimLightDir(const Vector3& direction) = 0;
    // Replaces every point light of the field by the given one.
    virtual void setOnlyPointLight(const FMEventPointLight& light) = 0;

    // ---- notices (nothing when the field has no notices yet) ----
    virtual void showFeeling(int32_t flagIndex) = 0;
    virtual void addFeeling(int32_t amount) = 0;
    virtual void hideFeeling() = 0;

    // ---- field effect manager ----
    virtual void execEffectCommand(const EventCmdArgList& cmd) = 0;
    // True when the command has finished (any code the effects do not own has).
    virtual bool updateEffectCommand(const EventCmdArgList& cmd) = 0;
    virtual void* getEffectManager() = 0;
};
