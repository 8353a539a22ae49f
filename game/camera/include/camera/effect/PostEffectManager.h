// The game's post-effect manager: the framework manager's three lists (0 aged but never drawn,
// 1 under the UI, 2 over it) with the game's effects created by POST_EFFECT_* id, their event
// commands and waits, and the scene pass: the glow, or in high-dynamic-range mode the scene
// effect (or its background-scene variant), drawn before list 1. The four scene members (glow,
// HDR, HDR background, anti-aliasing) are owned here and in no list. The game-mode manager owns
// the one manager and drives it; game thread only.
#pragma once

#include <cstdint>

#include "ambrix/render/AXPostEffectManager.h"
#include "camera/effect/PostEffectBase.h"

class EventCmdArgList;
struct EventQueryResult;
class PostEffectGlow;
class PostEffectSimHDRAndDOF;
class PostEffectSimHDRAndDOF_sbg;
class PostEffectFxaa;

namespace ambrix {
class AXCamera;
class AXLightSet;
} // namespace ambrix

enum PostEffectId : int32_t {
    POST_EFFECT_FADE = 0,
    POST_EFFECT_BLUR = 1,
    POST_EFFECT_SEPIA_OLD = 2,
    POST_EFFECT_CROSS_FADE = 3,
    POST_EFFECT_NEGA = 5,
    POST_EFFECT_GLOW = 6,
    POST_EFFECT_HUE = 9,
    POST_EFFECT_GAMMA = 10,
    POST_EFFECT_COLOR = 11,
    POST_EFFECT_BLUR_OLD = 12,
    POST_EFFECT_SEPIA = 13,
    POST_EFFECT_MONOTONE = 14,
    POST_EFFECT_TEX_FILTER = 15,
    POST_EFFECT_WAVE = 16,
    POST_EFFECT_SOFT_DOF = 17,
    POST_EFFECT_GLOW_LIGHT = 18,
    POST_EFFECT_MONOTONE_SRGB = 19,
    POST_EFFECT_MONOTONE_SRGB_LIGHT = 20,
    POST_EFFECT_WAVE_OUTSIDE = 21,
};

// What a manager had when it was taken down, for the run's summary.
struct PostEffectRunSummary {
    bool recorded = false;
    bool enabled = false;
    int32_t sceneFrames = 0;
    int32_t listed = 0;
};

class PostEffectManager : public ambrix::AXPostEffectManager {
public:
    static constexpr uint32_t kCmdSetPostEffect = 0x7500000du;    // ECT_EVENT_SET_POST_EFFECT
    static constexpr uint32_t kCmdWaitPostEffect = 0x7500000eu;   // ECT_EVENT_WAIT_POST_EFFECT
    static constexpr uint32_t kCmdRemovePermanent = 0x75000068u;
    static constexpr uint32_t kCmdDeleteAll = 0x7500008bu;        // ECT_EVENT_DEL_POST_EFFECT_ALL
    static constexpr uint32_t kSceneClearColor = 0xff000000u;
    static constexpr const char* kRenderHdrEvent = "PostEffectManager::renderHDR";

    PostEffectManager() = default;
    ~PostEffectManager() override;

    // The framework part, then the glow, HDR, HDR background and anti-aliasing members, each
    // permanent and bound right after its creation.
    void initialize() override;
    // Destroys the four members, then the framework part.
    void finalize() override;
    // The lists (when enabled), then the scene effect of the mode and the anti-aliasing effect
    // (always).
    void update(float dt) override;
    // List 1 draws the scene pass first.
    int32_t renderList(vxgl::CDX11SynergisticGraphicsContext& context, int32_t list) override;
    // In high-dynamic-range mode list 1's scene pass draws from the scene target itself into
    // target 1, which becomes the source: the scene's copy into target 2 would go unread.
    bool listReplacesSource(int32_t list) const override;
    // A block switches high-dynamic-range mode on and reaches both scene effects and the
    // anti-aliasing effect; null switches it off and reaches the scene effects only.
    void setEnvironment(ambrix::EnvData* environment) override;
    ambrix::AXPostEffectObject* getExtraEffect() override;
    // Counts the frames drawn through the scene target.
    bool beginScene(vxgl::CDX11SynergisticGraphicsContext& context, uint32_t clearColor) override;

    // Creates, binds and (unless the application quits) steps once with dt 0 and lists the effect
    // of an id; null for an id outside the table, a list outside 0 .. 2 or no memory. An effect
    // created while quitting is returned unlisted and belongs to the caller.
    PostEffectBase* createPostEffect(int32_t id, int32_t preset, float duration, int32_t list,
                                     const EventCmdArgList* command, int32_t* cursor);

    // Event commands: creation, the wait, removals; any other code goes to the listed effects in
    // list and insertion order until one takes it.
    bool execCommand(float dt, const EventCmdArgList& cmd);
    // Answers the post-effect wait only: done once all three lists are empty.
    bool checkWait(const EventCmdArgList& cmd, bool* done) const;
    bool queryCommand(const EventCmdArgList& cmd, EventQueryResult& result) const { return false; }

    // The scene pass: the scene effect of the mode from source into shared target 1, which then
    // becomes target 2 and the next source. Nothing when disabled.
    void renderHDR(vxgl::CDX11SynergisticGraphicsContext& context, const vxgl::CDX11Texture* source);
    // Closes the scene part early for a mode without a 3D scene (the scene pass and list 1 are
    // then not drawn this frame).
    void finishScenePass(vxgl::CDX11SynergisticGraphicsContext& context, bool clear);
    bool isScenePassDone() const { return isPostPassDone(); }

    void setCamera(ambrix::AXCamera* camera);
    // The scene effects and the listed soft depth-of-field effects let go of camera (borrowed
    // from a mode whose camera is about to go).
    void forgetCamera(const ambrix::AXCamera* camera);
    // The light set whose directional light 0 is the main light the light shafts come from; null
    // clears it.
    void setLightShaftSource(const ambrix::AXLightSet* source);
    // The scene effects let go of source (a light set about to go with its render manager).
    void forgetLightShaftSource(const ambrix::AXLightSet* source);
    void setHdrDofMode(bool on) { m_hdrDofMode = on; }
    bool isHdrDofMode() const { return m_hdrDofMode; }
    void setUseBackgroundVariant(bool on) { m_useBackgroundVariant = on; }
    bool isUsingBackgroundVariant() const { return m_useBackgroundVariant; }

    PostEffectGlow* getGlow() const { return m_glow; }
    PostEffectSimHDRAndDOF* getHdrDof() const { return m_hdrDof; }
    PostEffectSimHDRAndDOF_sbg* getHdrDofBackground() const { return m_hdrDofBackground; }
    PostEffectFxaa* getAntiAliasEffect() const { return m_antiAlias; }
    PostEffectFxaa* getFxaa() const { return m_antiAlias; }

    // Frames drawn through the scene target, and the effects listed now (for the run's summary).
    int32_t getSceneFrameCount() const { return m_sceneFrameCount; }
    int32_t getListedCount() const;
    // The summary of the last manager taken down.
    static const PostEffectRunSummary& getLastRunSummary();

private:
    void destroyMembers();
    void recordRunSummary() const;

    PostEffectGlow* m_glow = nullptr;
    PostEffectSimHDRAndDOF* m_hdrDof = nullptr;
    PostEffectSimHDRAndDOF_sbg* m_hdrDofBackground = nullptr;
    PostEffectFxaa* m_antiAlias = nullptr;
    bool m_hdrDofMode = true;
    bool m_useBackgroundVariant = false;
    int32_t m_sceneFrameCount = 0;
};
