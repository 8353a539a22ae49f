// The game's post-effect manager: creation by id, the frame steps, the scene pass and the event
// commands.
#include "camera/effect/PostEffectManager.h"

#include <new>

#include "ambrix/render/SharedRenderTargets.h"
#include "camera/effect/PostEffectBlur.h"
#include "camera/effect/PostEffectColor.h"
#include "camera/effect/PostEffectCrossFade.h"
#include "camera/effect/PostEffectFade.h"
#include "camera/effect/PostEffectFxaa.h"
#include "camera/effect/PostEffectGlow.h"
#include "camera/effect/PostEffectKeyAnimation.h"
#include "camera/effect/PostEffectMonotone.h"
#include "camera/effect/PostEffectNegative.h"
#include "camera/effect/PostEffectSepiaOld.h"
#include "camera/effect/PostEffectServices.h"
#include "camera/effect/PostEffectSimHDRAndDOF.h"
#include "camera/effect/PostEffectSoftDOF.h"
#include "camera/effect/PostEffectTexFilter.h"
#include "camera/effect/PostEffectWave.h"
#include "event/EventCmdArgList.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectShader.h"
#include "vxgl/posteffect/PostEffectSystem.h"

namespace {

// The scene members never age: they live as long as the manager.
constexpr float kManagerMemberPermanent = -1.0f;
// Kept outside the manager, so the figures can still be read once the manager is gone.
PostEffectRunSummary g_lastPostEffectRun;

// Layer word 1 puts an event's effect over the UI.
constexpr int32_t kPostEffectLayerOverUi = 1;
// These are list numbers, not layer words: execCommand() maps a layer of 1 to list 2 and other
// layers to list 1.
constexpr int32_t kPostEffectListUnderUi = 1;
constexpr int32_t kPostEffectListOverUi = 2;

// Allocated with the global new (the User heap), as the framework lists delete what they hold.
PostEffectBase* newPostEffectOfId(int32_t id, int32_t preset, float duration, const PostEffectCommand& command) {
    // An unknown id and a failed allocation both give null. The effects that take the command read
    // their words from it in their constructors.
    switch (id) {
    case POST_EFFECT_FADE:
        return new (std::nothrow) PostEffectFade(preset, duration, command);
    case POST_EFFECT_BLUR:
        return new (std::nothrow) PostEffectBlur(preset, duration, command, false);
    case POST_EFFECT_SEPIA_OLD:
        return new (std::nothrow) PostEffectSepiaOld(preset, duration, command);
    case POST_EFFECT_CROSS_FADE:
        return new (std::nothrow) PostEffectCrossFade(preset, duration);
    case POST_EFFECT_NEGA:
        return new (std::nothrow) PostEffectNegative(preset, duration);
    case POST_EFFECT_GLOW:
        return new (std::nothrow) PostEffectGlow(preset, duration);
    case POST_EFFECT_HUE:
        return new (std::nothrow) PostEffectHue(preset, duration, command);
    case POST_EFFECT_GAMMA:
        return new (std::nothrow) PostEffectGamma(preset, duration, command);
    case POST_EFFECT_COLOR:
        return new (std::nothrow) PostEffectColor(preset, duration, command);
    case POST_EFFECT_BLUR_OLD:
        return new (std::nothrow) PostEffectBlur(preset, duration, command, true);
    case POST_EFFECT_SEPIA:
        return new (std::nothrow) PostEffectSepia(preset, duration);
    case POST_EFFECT_MONOTONE:
        return new (std::nothrow) PostEffectMonotone(preset, duration, command);
    case POST_EFFECT_TEX_FILTER:
        return new (std::nothrow) PostEffectTexFilter(preset, duration);
    case POST_EFFECT_WAVE:
        return new (std::nothrow) PostEffectWave(preset, duration);
    case POST_EFFECT_SOFT_DOF: {
        auto* dof = new (std::nothrow) PostEffectSoftDOF(preset, duration, command);
        // A listed soft depth of field is not reached by the manager's setCamera(), so it gets its
        // camera at creation; forgetCamera() clears it again.
        if (dof != nullptr)
            dof->setCamera(getPostEffectFieldCamera());
        return dof;
    }
    case POST_EFFECT_GLOW_LIGHT:
        return new (std::nothrow) PostEffectGlowLight(preset, duration);
    case POST_EFFECT_MONOTONE_SRGB:
        return new (std::nothrow) PostEffectMonotoneSrgb(preset, duration, command);
    case POST_EFFECT_MONOTONE_SRGB_LIGHT:
        return new (std::nothrow) PostEffectMonotoneSrgbLight(preset, duration, command);
    case POST_EFFECT_WAVE_OUTSIDE:
        return new (std::nothrow) PostEffectWaveOutside(preset, duration);
    default:
        return nullptr;
    }
}

} // namespace

// The summary comes first, because the members and lists it describes are about to go.
PostEffectManager::~PostEffectManager() {
    recordRunSummary();
    // The framework's destructor only reaches its own part.
    destroyMembers();
}

// The leading true marks that a run has been recorded.
void PostEffectManager::recordRunSummary() const {
    g_lastPostEffectRun = {true, isEnabled(), m_sceneFrameCount, getListedCount()};
}

const PostEffectRunSummary& PostEffectManager::getLastRunSummary() {
    return g_lastPostEffectRun;
}

// m_glow also serves as the mark that the members exist: while it is set, a further call repeats
// only the framework's part. Each member may be null after a failed allocation, which is why the
// other methods test them one by one.
void PostEffectManager::initialize() {
    ambrix::AXPostEffectManager::initialize();
    if (m_glow != nullptr)
        return;
    m_glow = new (std::nothrow) PostEffectGlow(0, kManagerMemberPermanent);
    if (m_glow != nullptr)
        m_glow->loadShader();
    m_hdrDof = new (std::nothrow) PostEffectSimHDRAndDOF(0, kManagerMemberPermanent);
    if (m_hdrDof != nullptr)
        m_hdrDof->loadShader();
    m_hdrDofBackground = new (std::nothrow) PostEffectSimHDRAndDOF_sbg(0, kManagerMemberPermanent);
    if (m_hdrDofBackground != nullptr)
        m_hdrDofBackground->loadShader();
    m_antiAlias = new (std::nothrow) PostEffectFxaa(0, kManagerMemberPermanent);
    if (m_antiAlias != nullptr)
        m_antiAlias->loadShader();
}

// Clearing the pointers lets finalize() be followed by the destructor without a second delete.
void PostEffectManager::destroyMembers() {
    delete m_glow;
    delete m_hdrDof;
    delete m_hdrDofBackground;
    delete m_antiAlias;
    m_glow = nullptr;
    m_hdrDof = nullptr;
    m_hdrDofBackground = nullptr;
    m_antiAlias = nullptr;
}

void PostEffectManager::finalize() {
    // Taken before the teardown, so that the listed count is that of the run.
    recordRunSummary();
    destroyMembers();
    ambrix::AXPostEffectManager::finalize();
}

// Advances the listed effects through the framework, then the scene effect of the current mode,
// then the anti-aliasing.
void PostEffectManager::update(float dt) {
    ambrix::AXPostEffectManager::update(dt);
    // Both variants are updated although one is drawn, so a change of m_useBackgroundVariant finds
    // current parameters in the other.
    if (m_hdrDofMode) {
        if (m_hdrDof != nullptr)
            m_hdrDof->setParameters(dt);
        if (m_hdrDofBackground != nullptr)
            m_hdrDofBackground->setParameters(dt);
    } else if (m_glow != nullptr) {
        m_glow->setParameters(dt);
    }
    if (m_antiAlias != nullptr)
        m_antiAlias->setParameters(dt);
}

// The scene pass is tied to list 1 and runs before that list's effects, which then read its result
// as their source. The other lists go straight to the framework.
int32_t PostEffectManager::renderList(vxgl::CDX11SynergisticGraphicsContext& context, int32_t list) {
    if (list == kPostEffectListUnderUi)
        renderHDR(context, m_hdrDofMode ? ambrix::getSceneRenderTarget(0) : getSource());
    return ambrix::AXPostEffectManager::renderList(context, list);
}

namespace {

// Whether the package has a target-backed texture of kind 0, which the texture creator serves with
// the object first made as shared target 2: such a package may read the scene's copy there.
bool readsSceneCopy(const vxgl::CPostEffect* package) {
    if (package == nullptr)
        return false;
    // A texture whose description cannot be read is passed over, and one match is enough.
    for (uint32_t i = 0; i < package->getTextureCount(); ++i) {
        vxgl::S_PE_TEXTURE_DESC desc{};
        if (package->getTextureDesc(i, &desc) && desc.kind == 0 && desc.hasRenderTarget)
            return true;
    }
    return false;
}

} // namespace

// True for list 1 when the depth-of-field scene pass will run and its package does not read the
// scene's copy. The variant is picked in the same way as in renderHDR(), and the two choices must
// stay in step.
bool PostEffectManager::listReplacesSource(int32_t list) const {
    const PostEffectBase* scene = m_useBackgroundVariant ? static_cast<const PostEffectBase*>(m_hdrDofBackground) : m_hdrDof;
    return list == kPostEffectListUnderUi && isEnabled() && m_hdrDofMode && scene != nullptr &&
           !readsSceneCopy(scene->getPackage());
}

bool PostEffectManager::beginScene(vxgl::CDX11SynergisticGraphicsContext& context, uint32_t clearColor) {
    const bool begun = ambrix::AXPostEffectManager::beginScene(context, clearColor);
    // Frames with the effects switched off do not count in the run summary.
    if (isEnabled())
        ++m_sceneFrameCount;
    return begun;
}

// Draws the scene effect from the given source into shared target 1, swaps the scene targets and
// makes the result the source of what follows.
void PostEffectManager::renderHDR(vxgl::CDX11SynergisticGraphicsContext& context, const vxgl::CDX11Texture* source) {
    if (!isEnabled())
        return;
    context.beginEventf("%s", kRenderHdrEvent);
    vxgl::CDX11Texture* texture = ambrix::getSharedRenderTarget(1);
    vxgl::CDX11Surface* target = texture != nullptr ? texture->getSurface(0) : nullptr;
    // The pop sits inside this branch, so it is reached only after a successful push and the
    // target stack stays balanced.
    if (target != nullptr && context.pushRenderTargets(&target, nullptr, 1, true, vxgl::CLEAR_COLOR, kSceneClearColor, 1.0f, 0)) {
        PostEffectBase* scene = nullptr;
        // The background variant matters in depth-of-field mode alone; without that mode the glow
        // draws the scene.
        if (m_hdrDofMode)
            scene = m_useBackgroundVariant ? static_cast<PostEffectBase*>(m_hdrDofBackground) : m_hdrDof;
        else
            scene = m_glow;
        if (scene != nullptr)
            scene->render(source);
        context.popRenderTargets(0);
    }
    ambrix::swapSceneTargets();
    // Scene target 2 is looked up after the swap, since the swap can change which texture the
    // index names.
    setSource(ambrix::getSceneRenderTarget(2));
    context.endEvent();
}

// Ends the current post pass and begins a new one, at most once for as long as the done flag stays
// set.
void PostEffectManager::finishScenePass(vxgl::CDX11SynergisticGraphicsContext& context, bool clear) {
    if (!isEnabled() || isPostPassDone())
        return;
    endPost(context);
    beginPost(context, clear);
    setPostPassDone(true);
}

// The environment also selects the mode: with one, the depth-of-field effect draws the scene; with
// null, the glow does.
void PostEffectManager::setEnvironment(ambrix::EnvData* environment) {
    m_hdrDofMode = environment != nullptr;
    // Null is passed on too, because these effects keep the pointer and must drop it. The
    // anti-aliasing copies its values, so it is skipped and keeps its last ones.
    if (m_hdrDof != nullptr)
        m_hdrDof->setEnvironment(environment);
    if (m_hdrDofBackground != nullptr)
        m_hdrDofBackground->setEnvironment(environment);
    if (environment != nullptr && m_antiAlias != nullptr)
        m_antiAlias->setEnvironment(environment);
}

ambrix::AXPostEffectObject* PostEffectManager::getExtraEffect() {
    return m_antiAlias;
}

// Both variants get the camera, so either can be drawn without another call.
void PostEffectManager::setCamera(ambrix::AXCamera* camera) {
    if (m_hdrDof != nullptr)
        m_hdrDof->setCamera(camera);
    if (m_hdrDofBackground != nullptr)
        m_hdrDofBackground->setCamera(camera);
}

// For a camera that is about to go away: the effects hold plain pointers to it, and each one that
// matches is cleared. Effects that use another camera are left alone.
void PostEffectManager::forgetCamera(const ambrix::AXCamera* camera) {
    if (camera == nullptr)
        return;
    // The casts give both pointers one type, which the braced list needs for its element type to
    // be deduced.
    for (PostEffectSimHDRAndDOF* effect : {static_cast<PostEffectSimHDRAndDOF*>(m_hdrDof),
                                           static_cast<PostEffectSimHDRAndDOF*>(m_hdrDofBackground)})
        if (effect != nullptr && effect->getCamera() == camera)
            effect->setCamera(nullptr);
    // Soft depth-of-field effects can sit in any list and hold a camera of their own, so the lists
    // are searched as well.
    for (int32_t list = 0; list < kLists; ++list)
        for (ambrix::AXPostEffectObject* object : getList(list))
            if (auto* dof = dynamic_cast<PostEffectSoftDOF*>(object); dof != nullptr && dof->getCamera() == camera)
                dof->setCamera(nullptr);
}

void PostEffectManager::setLightShaftSource(const ambrix::AXLightSet* source) {
    if (m_hdrDof != nullptr)
        m_hdrDof->setLightShaftSource(source);
    if (m_hdrDofBackground != nullptr)
        m_hdrDofBackground->setLightShaftSource(source);
}

// The counterpart of forgetCamera() for the light set, which only the two depth-of-field members
// hold.
void PostEffectManager::forgetLightShaftSource(const ambrix::AXLightSet* source) {
    if (source == nullptr)
        return;
    for (PostEffectSimHDRAndDOF* effect : {static_cast<PostEffectSimHDRAndDOF*>(m_hdrDof),
                                           static_cast<PostEffectSimHDRAndDOF*>(m_hdrDofBackground)})
        if (effect != nullptr && effect->getLightShaftSource() == source)
            effect->setLightShaftSource(nullptr);
}

// Creates an effect, loads its shader, uploads its first values and lists it. Null comes back for
// a list out of range, an unknown id, a failed allocation or a refused listing. The result is
// normally owned by its list; when the application is quitting it is returned unlisted, and the
// caller must then delete it.
PostEffectBase* PostEffectManager::createPostEffect(int32_t id, int32_t preset, float duration, int32_t list,
                                                    const EventCmdArgList* command, int32_t* cursor) {
    // Checked before anything is built, so a bad list leaves the command's cursor where it was.
    if (list < 0 || list >= kLists)
        return nullptr;
    PostEffectBase* effect = newPostEffectOfId(id, preset, duration, PostEffectCommand{command, cursor});
    if (effect == nullptr)
        return nullptr;
    // Must come before setParameters(), which writes through the parameter indices found here.
    effect->loadShader();
    if (isPostEffectQuitRequested())
        return effect;
    // The start values are uploaded before the first frame.
    effect->setParameters(0.0f);
    // A refused effect has no owner, so it is deleted here and the caller sees null.
    if (!addEffect(effect, list)) {
        delete effect;
        return nullptr;
    }
    return effect;
}

// True means that the command was taken, not that an effect was created: a set command with an
// unknown id also returns true.
bool PostEffectManager::execCommand(float dt, const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kCmdSetPostEffect: {
        // Layer, preset, duration and id are read in this order. The same cursor then goes to the
        // effect's constructor, which reads its own words from where these end.
        int32_t cursor = 1;
        int32_t layer = 0;
        int32_t preset = 0;
        float duration = 0.0f;
        int32_t id = 0;
        cmd.readInt(cursor, layer);
        cmd.readInt(cursor, preset);
        cmd.readFloat(cursor, duration);
        cmd.readInt(cursor, id);
        const int32_t list = layer == kPostEffectLayerOverUi ? kPostEffectListOverUi : kPostEffectListUnderUi;
        PostEffectBase* effect = createPostEffect(id, preset, duration, list, &cmd, &cursor);
        // An effect the quitting application did not list has no owner on this path.
        if (effect != nullptr) {
            // Membership of the list tells who owns the effect. Deleting a listed one would leave
            // the list with a dangling pointer.
            const std::vector<ambrix::AXPostEffectObject*> listed = getList(list);
            bool found = false;
            for (const ambrix::AXPostEffectObject* object : listed)
                found = found || object == effect;
            if (!found)
                delete effect;
        }
        return true;
    }
    // Only claimed here; whether the wait is over is answered by checkWait().
    case kCmdWaitPostEffect:
        return true;
    case kCmdRemovePermanent:
        removeUnlimited();
        return true;
    case kCmdDeleteAll:
        clearAll();
        return true;
    default:
        break;
    }
    // Other codes are offered to the listed effects in list order, and the first that accepts one
    // ends the search.
    for (int32_t list = 0; list < kLists; ++list) {
        for (ambrix::AXPostEffectObject* object : getList(list)) {
            auto* effect = dynamic_cast<PostEffectBase*>(object);
            if (effect != nullptr && effect->execCommand(dt, cmd))
                return true;
        }
    }
    return false;
}

// The return value says whether this is the wait command. done is set to true once no effects are
// left and is otherwise not written, so the caller must set it to false first.
bool PostEffectManager::checkWait(const EventCmdArgList& cmd, bool* done) const {
    if (cmd.getCode() != kCmdWaitPostEffect)
        return false;
    if (done != nullptr && isEmpty())
        *done = true;
    return true;
}

// Counts the effects in the lists; the scene members are held apart and are not included.
int32_t PostEffectManager::getListedCount() const {
    int32_t count = 0;
    for (int32_t list = 0; list < kLists; ++list)
        count += int32_t(getList(list).size());
    return count;
}
