// What the battle's screen may reach: the model through its context (read, and the battle
// variables the HUD keeps), the mode's services for effects, and its own HUD, camera, camera
// manager, commentary and stage. No mode: the mode fills one view and hands it to each screen object.
#pragma once

#include <cstdint>

#include "battle/model/BattleContext.h"

class BtlCamera;
class BtlCameraMgr;
class BtlField;
class BtlHudLayouts;
class BtlHudMgr;
class BtlLiveMgr;

class BattleView {
public:
    static constexpr float kDefaultFovDegrees = 45.0f;

    explicit BattleView(BattleContext& context) : m_context(context) {}
    BattleView(const BattleView&) = delete;
    BattleView& operator=(const BattleView&) = delete;

    // The HUD's layouts are handed out as the HUD manager's.
    void attach(BtlHudMgr* hud, BtlCamera* camera, BtlCameraMgr* cameraMgr, BtlLiveMgr* live);

    BattleContext& getContext() const { return m_context; }

    // ---- the screen's own parts ----
    BtlHudMgr* getHudMgr() const { return m_hudMgr; }
    // What the HUD's parts read of it: its loaded layouts.
    BtlHudLayouts* getHudLayouts() const { return m_hudLayouts; }
    BtlCamera* getCamera() const { return m_camera; }
    BtlCameraMgr* getCameraMgr() const { return m_cameraMgr; }
    BtlLiveMgr* getLiveMgr() const { return m_liveMgr; }
    // The stage standing (a stage change replaces it; null while none stands).
    BtlField* getStage() const { return m_stage; }
    void setStage(BtlField* stage) { m_stage = stage; }
    // The camera back at the battle's field of view, any running change of it stopped.
    void resetCameraFov();

    // ---- the model it shows ----
    BtlCharaMgr* getCharaMgr() const { return m_context.getCharaMgr(); }
    BtlTimeline* getTimeline() const { return m_context.getTimeline(); }
    BtlEtherMgr* getEtherMgr() const { return m_context.getEtherMgr(); }
    BtlCmdSelect* getCmdSelect() const { return m_context.getCmdSelect(); }
    BtlBoss* getBoss() const { return m_context.getBoss(); }
    BtlPartyList* getPartyList() const { return m_context.getPartyList(); }
    int32_t getBattleVar(int32_t index) const { return m_context.getBattleVar(index); }
    void setBattleVar(int32_t index, int32_t value) const { m_context.setBattleVar(index, value); }
    int32_t getChainCount() const { return m_context.getChainCount(); }

    // ---- the mode's services ----
    GameModeManager* getManager() const { return m_context.getManager(); }
    EffectManager* getEffectManager() const { return m_context.getEffectManager(); }
    PostEffectManager* getPostEffectManager() const { return m_context.getPostEffectManager(); }
    int32_t playEffect(int32_t id, float scale = 1.0f, const Vector4& position = Vector4(0.0f, 0.0f, 0.0f, 1.0f),
                       const Vector4& rotation = Vector4(0.0f, 0.0f, 0.0f, 0.0f),
                       const Vector4& scaleVector = Vector4(1.0f, 1.0f, 1.0f, 1.0f),
                       const Vector4& colour = Vector4(1.0f, 1.0f, 1.0f, 1.0f)) const {
        return m_context.playEffect(id, scale, position, rotation, scaleVector, colour);
    }
    void stopEffect(int32_t handle) const { m_context.stopEffect(handle); }

private:
    BattleContext& m_context;
    BtlHudMgr* m_hudMgr = nullptr;
    BtlHudLayouts* m_hudLayouts = nullptr;
    BtlCamera* m_camera = nullptr;
    BtlCameraMgr* m_cameraMgr = nullptr;
    BtlLiveMgr* m_liveMgr = nullptr;
    BtlField* m_stage = nullptr;
};
