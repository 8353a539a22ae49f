// What the field world's event executor reaches of the world: map changes and the dungeon values
// go to the world, lights and the field colour to the stage, character questions to the character
// core and the field camera, missions, the party's temporary modifiers and the dungeon record to
// their owners, group animations to the framework field's objects, the environment record changes
// to the render manager's block in force, shadow switches to the character's event model.
#pragma once

#include "field/world/FMWorldEventHost.h"

class FMWorld;

class FMWorldEventBridge final : public FMWorldEventHost {
public:
    explicit FMWorldEventBridge(FMWorld& world) : m_world(world) {}

    int32_t getFieldMapNumber() const override;
    void changeFieldMap(int32_t map) override;
    void clearMapChangeFlags() override;
    void resetNpcsAndEnemies(bool sync) override;
    void setMapVisible(int32_t group, bool visible, bool store) override;
    // Every object of the group takes the motion range (start, end, speed, flag, loop) and plays it.
    bool startGroupAnimation(int32_t group, float start, float end, float speed, bool flag, bool loop) override;
    void setCurrentMission(int32_t mission) override;
    void enterDungeonRecord(int32_t dungeon, int32_t mission) override;
    void setReturnMap(int32_t map) override;
    void setInDungeon(bool inDungeon) override;
    void resetPartyModifiers() override;
    void setDungeonStateFlag() override;
    void requestEncounter(int32_t encountRecord) override;
    void setModeEventFlag() override;

    void deleteAllCharacters() override;
    void stopEnemies(bool stop) override;
    // The shadow switch of the model slot the character's event model uses; false without one.
    bool setCharacterShadow(int32_t character, bool show) override;
    bool getCharacterPosition(int32_t character, Vector3& out) const override;
    bool getCharacterRotation(int32_t character, Vector3& out) const override;
    bool getCharacterMovePosition(int32_t character, Vector3& out) const override;
    // By the field camera's view and projection; false without the character or the camera.
    bool projectCharacterJoint(int32_t character, int32_t joint, const Vector3& offset,
                               Vector3& projected) const override;
    float getScreenWidth() const override { return kScreenWidth; }
    float getScreenHeight() const override { return kScreenHeight; }

    const FMStage& getLoadedStage() const override;
    Vector4 getFieldColor() const override;
    void setFieldColor(const Vector4& color) override;
    ambrix::AXCurve<Vector4>& getFieldColorCurve() override;
    // The render manager's block in force, as it stands now (a record of zeros without one).
    FMEnvironmentRecord& getLiveEnvironment() override;
    // The preset of the map's environment for the sky (row weather, column time zone); null
    // without an environment or a sky.
    const FMEnvironmentRecord* getSkyEnvironment() const override;
    // Writes the record back into the block in force and applies the environment again.
    void applyEnvironment() override;
    void setScattering(const FMScatteringBlock& block) override;
    void setDirectionalLight(int32_t index, const Vector3& direction, const Vector4& color) override;
    void setAmbientColor(const Vector4& color) override;
    void setCharaLightDir(const Vector3& direction) override;
    void setRimLightDir(const Vector3& direction) override;
    void setOnlyPointLight(const FMEventPointLight& light) override;

    // The notices' feeling gauge; nothing without the notices.
    void showFeeling(int32_t flagIndex) override;
    void addFeeling(int32_t amount) override;
    void hideFeeling() override;

    void execEffectCommand(const EventCmdArgList&) override {}
    bool updateEffectCommand(const EventCmdArgList&) override { return true; }
    void* getEffectManager() override;

private:
    // The layout the field's screen positions are given for.
    static constexpr float kScreenWidth = 1280.0f;
    static constexpr float kScreenHeight = 720.0f;

    FMWorld& m_world;
    FMEnvironmentRecord m_environment;
    mutable FMEnvironmentRecord m_skyEnvironment;
};
