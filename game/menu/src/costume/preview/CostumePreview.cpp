// The costume screen's 3D preview.
#include "menu/costume/preview/CostumePreview.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ambrix/core/FrameLocks.h"
#include "ambrix/core/Framework.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/env/EnvironmentApplication.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/model/MotionController.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ContainerFiles.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/resource/TypedLoaders.h"
#include "camera/Camera.h"
#include "camera/CameraC.h"
#include "camera/effect/EffectManager.h"
#include "camera/effect/PostEffectGlow.h"
#include "camera/effect/PostEffectManager.h"
#include "core/gamemode/FrameDevice.h"
#include "data/text/PadCaptions.h"
#include "data/text/TextTable.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "menu/MenuConstants.h"
#include "menu/costume/preview/CostumeRoomShaders.h"
#include "menu/costume/preview/CostumeVoiceTrigger.h"
#include "menu/costume/tables/CostumeData.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Log.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace mc = menu_constants;

namespace {

// Runs a 3D scene of its own with a character and a stand, lit by an environment read from a
// container. setUp builds the scene once; after that update advances it, handleInput turns, raises
// and zooms, and render draws it. A change of character or costume stores the ids, then goes
// through buildModel, placeModels and a motion start, with m_turn and m_height carrying the pose
// over to the new model. setUp may stop early, so the later methods test their pointers before
// use.
constexpr int32_t kTextureChannel = ambrix::kFieldLoadChannel;
constexpr int32_t kButtonL1 = 4;
constexpr int32_t kButtonR1 = 7;
constexpr int32_t kHeldMode = 0;
constexpr float kIdleBlend = 2.0f;
constexpr float kReactionBlend = 2.0f;
constexpr float kPatternValueA = 0.0777f;
constexpr float kPatternValueB = 0.0333f;
constexpr float kPatternExtent = 5000.0f;
constexpr float kPatternRange = 10000.0f;

// Shared by all previews rather than kept per object; null means the destructor has nothing to
// call.
CostumePreview::FieldSceneRestorer g_restorer = nullptr;

// A missing framework counts as not quitting, so waitFor then reports success once the handle
// settles.
bool quitRequested() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
void releaseHandle(ambrix::AXResourceHandle*& handle) {
    if (handle == nullptr)
        return;
    // A request still in flight is settled first, so the reference is not given up in the middle
    // of a load.
    handle->cancelOrWaitUntilSettled();
    handle->release();
    handle = nullptr;
}

// Waits for a request until it settles (loaded or failed); false when the framework quits.
bool waitFor(ambrix::AXResourceHandle* handle) {
    handle->waitUntilSettled();
    return !quitRequested();
}

// Sets the range and its inverse together so the pair stays consistent (1 and 1/1). The character
// and the stand both pass through here and so get the same values.
void setModelLook(Chara* model) {
    model->setParameterFloat("HdrRange", 1.0f);
    model->setParameterFloat("HdrRangeInv", 1.0f);
    model->setColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
}

} // namespace

void CostumePreview::setFieldSceneRestorer(FieldSceneRestorer restorer) { g_restorer = restorer; }

CostumePreview::CostumePreview() {
    for (Vector3& position : m_startPositions)
        position.zero();
    // The character in the room looks toward the camera for as long as the room exists.
    m_lookAtWasEnabled = ambrix::MotionController::isLookAtEnabled();
    // The switch is global, so its old value has to be read before this line; the destructor puts
    // it back.
    ambrix::MotionController::setLookAtEnabled(true);
}

// The order matters: shaders let go of the textures first, then the models and resources go while
// m_renderManager still exists, because destroyModel and releaseResources detach things from it.
// The managers themselves are reset after that.
CostumePreview::~CostumePreview() {
    // The room's textures come off the shaders before the field gives them its own again.
    m_projector.unbindTexture();
    costume::clearRoomShaders();
    if (g_restorer != nullptr)
        g_restorer();
    m_camera.reset();
    if (m_effectManager != nullptr)
        m_effectManager->killAllEffects();
    destroyModel(m_character);
    destroyModel(m_stand);
    releaseResources();
    m_renderManager.reset();
    m_effectManager.reset();
    m_voiceTrigger.reset();
    ambrix::MotionController::setLookAtEnabled(m_lookAtWasEnabled);
}

// Detaches from the render manager whatever is about to be released, then drops the references.
// Each pointer ends up null, so a repeated call finds nothing left to release. The layout system
// is only detached, not released, since the preview merely borrows it.
void CostumePreview::releaseResources() {
    if (ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::findInstance())
        if (m_renderManager != nullptr && m_renderManager->getLayoutSystem() == layouts)
            m_renderManager->setLayoutSystem(nullptr);
    // The render manager must stop pointing at the environment before the reference below is
    // dropped.
    if (m_renderManager != nullptr && m_environment != nullptr)
        m_renderManager->setEnvironmentResource(nullptr);
    if (m_environment != nullptr)
        m_environment->release();
    m_environment = nullptr;
    releaseHandle(m_diffuseTexture);
    releaseHandle(m_specularTexture);
    releaseHandle(m_whiteTexture);
    releaseHandle(m_fallbackPattern);
    // The room's own pattern is held as a plain resource, not through a handle, so there is no
    // request to settle before the release.
    if (m_pattern != nullptr)
        m_pattern->release();
    m_pattern = nullptr;
}

// ---- set-up ----

void CostumePreview::loadDressingRoom() {
    // Fills m_environment and m_pattern from two sections of one container. Either may stay null
    // after a failure, and setUp goes on without it.
    std::vector<ambrix::UnpackedSection> sections;
    ambrix::AXBufferedFileInputStreamMemory file;
    file.setSizeLimit(ambrix::kMaxUnpackedContainerBytes);
    // A data set without the room shows the preview in the render manager's own light.
    if (!file.open(kDressingRoomContainer))
        return;
    const bool unpacked = ambrix::unpackContainer(file.getData(), file.getSize(), true, sections);
    // Closed before the result is tested, so a refused container leaves no open file behind
    // either.
    file.close();
    if (!unpacked) {
        debugPrintf("costume: %s is refused: not a container\n", kDressingRoomContainer);
        return;
    }
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    for (const ambrix::UnpackedSection& section : sections) {
        if (section.data.empty())
            continue;
        // The null tests let the first usable section of each index win; a second one would
        // overwrite a pointer that still holds a reference. A pattern also needs a created device,
        // and without one its section is passed over.
        if (section.index == kRoomEnvironmentSection && m_environment == nullptr) {
            std::string reason;
            m_environment =
                ambrix::readEnvironmentSection(section.data.data(), section.data.size(), nullptr, &reason);
            if (m_environment == nullptr)
                debugPrintf("costume: the dressing room's environment is refused: %s\n", reason.c_str());
        } else if (section.index == kRoomPatternSection && m_pattern == nullptr && device != nullptr &&
                   device->isDeviceCreated()) {
            vxgl::CByteArrayInputStream stream;
            stream.setBuffer(section.data.data(), 0, section.data.size());
            m_pattern = device->createTextureFromFile(&stream);
            if (m_pattern == nullptr)
                debugPrintf("costume: the dressing room's pattern is refused\n");
        }
    }
}

void CostumePreview::setUp(PostEffectManager* postEffects) {
    // The index stays within the table, so the row pointer cannot be null here.
    for (int32_t c = 0; c < costume::kCharaCount; ++c) {
        const costume::CostumeCharaRow* row = costume::getCostumeCharaRow(c);
        m_startPositions[c] = Vector3(row->startPosition[0], row->startPosition[1], row->startPosition[2]);
    }

    // The camera comes first because the render manager and the post effects are given its raw
    // pointer further down.
    m_camera = std::make_unique<Camera>();
    m_camera->setScreenView();
    m_camera->setControllerType(CAMERA_C_MANUAL);
    const int32_t width = ambrix::getScreenWidth();
    const int32_t height = ambrix::getScreenHeight();
    m_camera->getCamera().setClip(kNear, kFar);
    // Guards the division against a height of zero. The casts keep the fraction: 1920 by 1080
    // gives about 1.78, where integer division would give 1.
    if (height > 0)
        m_camera->getCamera().setAspect(float(width) / float(height));
    m_camera->updateController(0.0f);
    m_camera->updateMatrices(true, true);
    if (CameraC* controller = m_camera->getController())
        controller->setEyeAndTarget(mc::kViewerPointFar, mc::kViewerPointNear);
    // Starts fully zoomed out, at the upper limit that stepZoom keeps to.
    m_camera->setFov(mc::kViewerAngleWide);

    m_effectManager = std::make_unique<EffectManager>();
    m_effectManager->acquireFreeGroup();

    // Borrowed from the caller and allowed to be null; the preview does not destroy it.
    m_postEffects = postEffects;
    if (m_postEffects != nullptr) {
        m_postEffects->setEnabled(true);
        if (PostEffectGlow* glow = m_postEffects->getGlow()) {
            glow->setHdrThreshold(1.0f);
            glow->setGlowAddRate(1.0f);
        }
    }

    // Takes raw pointers to the camera, the post effects and the effect manager, so all three have
    // to be set up by now.
    m_renderManager = std::make_unique<ambrix::RenderManager>();
    m_renderManager->initialize(m_camera.get(), ambrix::RenderManager::kObjectCapacity);
    m_renderManager->setPostEffectOwner(m_postEffects);
    m_renderManager->setEffectManager(m_effectManager.get());
    // The list window's background layout is drawn in the preview's frame.
    m_renderManager->setLayoutSystem(ambrix::AXLayoutSystem::findInstance());
    if (m_postEffects != nullptr)
        m_postEffects->setCamera(m_camera.get());

    // The dressing room's light and materials, and the pattern it projects; the white texture
    // stands in for a room without a pattern of its own.
    loadDressingRoom();
    if (m_environment != nullptr) {
        // Weather, time of day and middle gray are chosen before applyEnvironment, which is the
        // step that carries the environment's values into the render manager.
        m_environment->selectWeather(0);
        m_environment->selectTimeOfDay(0);
        // The room is lit a little brighter than a field map of the same light.
        m_environment->getEnvironmentParamBlock()->trueHDR.middleGray = kRoomMiddleGray;
        // Applied whole: the room's fog, its ambient and key lights into the preview's light set
        // (without them the room lights nothing), the material blocks, then the block itself.
        ambrix::applyEnvironment(m_environment, m_renderManager.get());
    }
    // A borrowed pointer: the reference stays with m_pattern or with m_fallbackPattern, and
    // releaseResources gives it back.
    vxgl::CResource* pattern = m_pattern;
    if (pattern == nullptr) {
        // This request is not waited for. If it has not settled yet, pattern stays null and the
        // projector gets no source.
        m_fallbackPattern = ambrix::getTexture(kWhiteTexturePath, nullptr);
        if (m_fallbackPattern != nullptr && m_fallbackPattern->isSettled())
            pattern = m_fallbackPattern->getResource();
    }
    // Projected along the scene's key light.
    if (pattern != nullptr)
        m_projector.setSource(reinterpret_cast<const float*>(&m_renderManager->getLightSet().getDirectional(0)),
                              pattern);

    // The textures the dressing room's shaders take; without one of them the scene stays bare.
    m_diffuseTexture = ambrix::loadTexture(kDiffuseTexturePath, kTextureChannel, -1);
    m_specularTexture = ambrix::loadTexture(kSpecularTexturePath, kTextureChannel, -1);
    m_whiteTexture = ambrix::getTexture(kWhiteTexturePath, nullptr);
    // Returning here or from the loop below leaves the shaders unbound and m_stand and
    // m_voiceTrigger null. The preview still runs, because the other methods test for that.
    if (m_diffuseTexture == nullptr || m_specularTexture == nullptr || m_whiteTexture == nullptr)
        return;
    // A failed load counts as settled too, so past this loop the handles are settled but not
    // necessarily loaded.
    for (ambrix::AXResourceHandle* handle : {m_diffuseTexture, m_specularTexture, m_whiteTexture})
        if (!waitFor(handle))
            return;

    // Holds borrowed pointers only. The textures belong to the handles and the lighting block to
    // the render manager, so clearRoomShaders has to run before either goes away.
    costume::RoomShaderTextures textures;
    textures.diffuse = m_diffuseTexture->getResource();
    textures.specular = m_specularTexture->getResource();
    textures.white = m_whiteTexture->getResource();
    textures.lighting = m_renderManager->getLightingBlock();
    // Also registers the shaders that take the pattern with m_projector, ahead of the projection
    // and direction set below.
    costume::bindRoomShaders(textures, &m_projector);
    m_projector.setProjection(kPatternValueA, kPatternValueB, kPatternExtent, kPatternExtent);
    m_projector.setDirection(Vector4(0.0f, 0.0f, 0.0f, 1.0f), kPatternRange);
    // Effects keep their full HDR range in the room, and no light-propagation volume lights it.
    costume::setEffectShaderHdrRangeInv(1.0f);
    costume::clearLightPropagationVolume();
    buildStand();
    // The low threshold comes first, the high one second; the gap between them keeps small zoom
    // steps from setting off the zoom line repeatedly.
    m_voiceTrigger = std::make_unique<CostumeVoiceTrigger>(mc::kViewerAngleNarrowWidened, mc::kViewerAngleWideNarrowed);
}

// ---- frame ----

void CostumePreview::update(float dt) {
    // Advances the shaders' time first, then each part of the scene that setUp managed to create.
    if (vxgl::CShaderStateManager* shaderStates = getShaderStateManager(getDrawingDevice()))
        shaderStates->advanceTime(dt);
    if (m_projector.isEnabled())
        m_projector.update(dt);
    if (m_renderManager != nullptr)
        m_renderManager->setFrameTime(dt);
    if (m_camera != nullptr)
        m_camera->updateController(dt);
    if (m_postEffects != nullptr)
        m_postEffects->update(dt);
    if (m_character != nullptr) {
        m_character->animate(dt);
        m_clock += dt;
        // Subtracting instead of resetting to zero keeps the remainder: a clock 0.01 past the wrap
        // goes on from 0.01. One subtraction is enough as long as dt is shorter than the wrap.
        if (m_clock >= kClockWrap)
            m_clock -= kClockWrap;
        m_character->setParameterFloat("gTimer", m_clock);
        // A reaction does not loop, so its end is the cue to blend back to idle. playIdle clears
        // m_reactionPlaying, which keeps this from firing again on the next frame.
        if (m_reactionPlaying && m_character->isMotionEnd())
            playIdle(false);
    }
    if (m_stand != nullptr) {
        m_stand->animate(dt);
        // Uses the clock already advanced above, so both models show the same time. Without a
        // character the clock stands still.
        m_stand->setParameterFloat("gTimer", m_clock);
    }
    if (m_voiceTrigger != nullptr)
        m_voiceTrigger->update(dt);
}

// Moves the angle by one step per call, whatever the frame time, and zooming in wins if both flags
// are set. The clamps make the ends exact: half a step above the narrow limit, zooming in returns
// the limit itself.
float CostumePreview::stepZoom(float fieldOfView, bool zoomIn, bool zoomOut) {
    if (zoomIn)
        return std::max(fieldOfView - mc::kViewerAngleStep, mc::kViewerAngleNarrow);
    if (zoomOut)
        return std::min(fieldOfView + mc::kViewerAngleStep, mc::kViewerAngleWide);
    return fieldOfView;
}

void CostumePreview::handleInput(float dt) {
    if (m_camera != nullptr)
        m_camera->animateController(dt);
    // Without a character the zoom buttons are ignored as well, not only the stick.
    if (m_character == nullptr)
        return;
    float x = 0.0f;
    float y = 0.0f;
    readRightStick(x, y, TextTable::nameToId("STR_EXTRA_DEFINE_029"), kStickDeadZone);
    // Small values become exactly zero, so the comparisons with 0.0f below can decide whether the
    // stick moved at all.
    if (std::fabs(x) < kStickFloor)
        x = 0.0f;
    if (std::fabs(y) < kStickFloor)
        y = 0.0f;
    if (x != 0.0f) {
        Vector3 rotation = m_character->getRotation();
        // The sign is flipped, so a positive x lowers the angle. The step applies per call and is
        // not scaled by dt.
        rotation.y() += -x * kTurnStep;
        m_character->setRotation(rotation);
        // Remembered so that placeModels can give the next model the same facing.
        m_turn = rotation.getY();
        if (m_voiceTrigger != nullptr)
            m_voiceTrigger->restartIdleTimer();
    }
    if (y != 0.0f) {
        Vector3 position = m_character->getPosition();
        // The height is clamped before it is stored, so m_height stays within the viewer's limits
        // when placeModels reuses it.
        position.y() = mc::clampViewerHeight(position.getY() + y * kHeightStep);
        m_character->setPosition(position);
        // The stand follows the height but not the turn.
        if (m_stand != nullptr)
            m_stand->setPosition(position);
        m_height = position.getY();
        if (m_voiceTrigger != nullptr)
            m_voiceTrigger->restartIdleTimer();
    }
    const int32_t zoomCaption = TextTable::nameToId("STR_EXTRA_DEFINE_031");
    const bool zoomIn = checkPadButton(kButtonL1, kHeldMode, zoomCaption);
    // Zooming in has priority, so holding both buttons zooms in.
    const bool zoomOut = !zoomIn && checkPadButton(kButtonR1, kHeldMode, zoomCaption);
    if (!zoomIn && !zoomOut)
        return;
    const float fieldOfView = stepZoom(m_camera != nullptr ? m_camera->getFov() : mc::kViewerAngleWide, zoomIn, zoomOut);
    if (m_camera != nullptr)
        m_camera->setFov(fieldOfView);
    if (m_voiceTrigger != nullptr) {
        // Gets the angle after the step, since the trigger compares it with its thresholds.
        m_voiceTrigger->zoom(fieldOfView);
        m_voiceTrigger->restartIdleTimer();
    }
}

void CostumePreview::render(vxgl::CDX11GraphicsDevice* device) {
    if (m_renderManager == nullptr || device == nullptr)
        return;
    m_renderManager->render(*device);
    // Puts the render states back after the scene has been drawn, so what is drawn next does not
    // inherit them.
    device->resetRenderStates();
}

// ---- what is shown ----

void CostumePreview::showCharacter(int32_t charaId, int32_t character, int32_t costumeIndex) {
    // The ids are stored first because buildModel and playIdle read the members, not the
    // arguments.
    m_charaId = charaId;
    m_characterIndex = character;
    m_costumeIndex = costumeIndex;
    buildModel();
    placeModels();
    playIdle(true);
    if (m_voiceTrigger != nullptr) {
        // Has to precede play, which looks up the line by the trigger's current character.
        m_voiceTrigger->setCharacter(character);
        m_voiceTrigger->play(costume::kVoiceGreeting, false);
    }
}

// Choosing the costume already shown does nothing, which spares a rebuild and a repeated reaction.
// A different one keeps the character's turn and height.
void CostumePreview::showCostume(int32_t costumeIndex) {
    if (costumeIndex == m_costumeIndex)
        return;
    m_costumeIndex = costumeIndex;
    buildModel();
    placeModels();
    playReaction();
    if (m_voiceTrigger != nullptr) {
        m_voiceTrigger->play(costume::kVoiceNewCostume, false);
        m_voiceTrigger->restartIdleTimer();
    }
}

// Builds again from the stored ids and the current m_modelVariant, without a voice line or a
// reaction.
void CostumePreview::rebuildModel() {
    buildModel();
    placeModels();
    playIdle(false);
}

// Returns -1 when an index is out of range. Variant 1 takes the full model, any other value the
// normal one: costume 0 gives 5 for variant 1 and 2 otherwise. Unlike getCostumeFullModel, it does
// not fall back to the normal model when the full one lies outside the base models.
int32_t CostumePreview::selectModel(int32_t charaId, int32_t character, int32_t costumeIndex, int32_t variant) {
    // Negative ids build nothing either: they would index the tables from below.
    if (charaId < 0 || charaId >= costume::kCharaIdCount || costumeIndex < 0 ||
        costumeIndex >= costume::kCostumeCount || character < 0 || character >= costume::kCharaCount)
        return -1;
    const costume::CostumeRow* row = costume::getCostumeRow(costumeIndex);
    if (row == nullptr)
        return costume::getCostumeModel(costumeIndex);
    return variant == 1 ? row->fullModel : row->normalModel;
}

void CostumePreview::destroyModel(Chara*& model) {
    if (model == nullptr)
        return;
    // Taken off the renderer first, so that it does not go on holding a destroyed model.
    if (m_renderManager != nullptr)
        model->removeFromRenderer(m_renderManager.get());
    destroyChara(model);
}

void CostumePreview::buildModel() {
    // The GPU may still be reading the old model's buffers from an earlier frame, so it has to
    // finish before the model is destroyed.
    ambrix::waitGpuIdle(1);
    destroyModel(m_character);
    const int32_t model = selectModel(m_charaId, m_characterIndex, m_costumeIndex, m_modelVariant);
    // The old model is already gone at this point, so a refused selection shows no character.
    if (model < 0)
        return;
    vxgl::CScene* scene = m_renderManager != nullptr ? m_renderManager->getScene() : nullptr;
    m_character = createCharaWithBase(m_charaId, model, scene, -1, -1, false);
    if (m_character == nullptr)
        return;
    // Either sign of the part is enough, the group being shown or the node existing. The two
    // groups are switched together so that they are not both visible.
    if (m_character->isMeshGroupShownByName("P_SclShoes") || m_character->findPartNode("P_SclShoes") >= 0) {
        m_character->setMeshGroupShownByName("P_SclShoes", true);
        m_character->setMeshGroupShownByName("P_RoomShoes", false);
    }
    setModelLook(m_character);
    // The index is in range, since selectModel returns -1 for a bad one. placeModels, which the
    // callers run next, replaces this position and rotation.
    m_character->setPosition(m_startPositions[m_characterIndex]);
    m_character->setRotation(Vector3(0.0f, 0.0f, 0.0f));
    if (m_renderManager != nullptr)
        m_character->addToRenderer(m_renderManager.get());
    m_character->setVisible(true);
}

// Called from setUp and not on a costume change, so the same stand serves all characters. Its
// height comes from the next placeModels.
void CostumePreview::buildStand() {
    destroyModel(m_stand);
    vxgl::CScene* scene = m_renderManager != nullptr ? m_renderManager->getScene() : nullptr;
    m_stand = createChara(kStandCharaId, scene);
    if (m_stand == nullptr)
        return;
    setModelLook(m_stand);
    if (m_renderManager != nullptr)
        m_stand->addToRenderer(m_renderManager.get());
    m_stand->setVisible(true);
}

// Applies the remembered height and turn, centred on x and z, so a new model appears in the pose
// of the one it replaces.
void CostumePreview::placeModels() {
    const Vector3 position(0.0f, m_height, 0.0f);
    if (m_character != nullptr) {
        m_character->setPosition(position);
        m_character->setRotation(Vector3(0.0f, m_turn, 0.0f));
    }
    if (m_stand != nullptr)
        m_stand->setPosition(position);
}

// ---- motions ----

void CostumePreview::playMotion(int32_t number, int32_t set, float blend) {
    if (m_character == nullptr)
        return;
    m_character->playMotion(number, set, blend, false);
    // Idle motions loop and reactions do not. The choice rests on m_reactionPlaying, so playIdle
    // and playReaction must set it before they call this method.
    m_character->setMotionLoop(!m_reactionPlaying);
}

// An immediate start uses a blend of 0, as for a newly shown character; otherwise the idle fades
// in from the motion before it.
void CostumePreview::playIdle(bool immediate) {
    m_reactionPlaying = false;
    const costume::CostumeCharaRow* row = costume::getCostumeCharaRow(m_characterIndex);
    if (row != nullptr)
        playMotion(row->idleMotionNumber, row->idleMotionSet, immediate ? 0.0f : kIdleBlend);
}

void CostumePreview::playReaction() {
    // Set before playMotion so that the motion plays once; update then waits for its end.
    m_reactionPlaying = true;
    const costume::CostumeCharaRow* row = costume::getCostumeCharaRow(m_characterIndex);
    if (row != nullptr)
        playMotion(row->reactionMotionNumber, row->reactionMotionSet, kReactionBlend);
}
