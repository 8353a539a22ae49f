// The extras model viewer.
#include "menu/extra/viewer/ExtraStateModel.h"

#include <algorithm>
#include <cmath>

#include "core/gamemode/FrameDevice.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/render/RenderManager.h"
#include "camera/Camera.h"
#include "camera/CameraC.h"
#include "camera/effect/PostEffectManager.h"
#include "data/text/PadCaptions.h"
#include "data/text/PadConStrID.h"
#include "data/sound/VoiceRequest.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "core/picture/IpuManager.h"
#include "menu/MenuConstants.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/gallery/ExtraGalleryPages.h"
#include "menu/extra/menu/ExtraMenuPages.h"
#include "menu/extra/viewer/ExtraLighting.h"
#include "ui/widgets/UIMenu.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/math/ScalarMath.h"

namespace {

// Runs the model viewer: it lists the catalog's models, loads the chosen one into a camera and
// renderer of its own, and lets the player move, turn, zoom and animate it. update() handles the
// list, the motion button and the passing of time, animate() reads the sticks and zoom buttons,
// and render() draws. m_row is a copy of the chosen model's table row and supplies the limits for
// the controls, which are read while a model is loaded. m_position holds the model's place, and
// update() writes it back to the model.
constexpr int32_t kViewerHeld = 0;
constexpr int32_t kViewerNewlyPressed = 1;
constexpr int32_t kViewerDecide = 0;
constexpr int32_t kViewerCancel = 1;
// "STR_EXTRA_DEFINE_029" to "_031" and "_034": move, turn, zoom, motion.
constexpr int32_t kViewerMoveCaption = extraDefineText(29);
constexpr int32_t kViewerTurnCaption = extraDefineText(30);
constexpr int32_t kViewerZoomCaption = extraDefineText(31);
constexpr int32_t kViewerMotionCaption = extraDefineText(34);
// The model's starting turn about the vertical axis.
constexpr float kViewerStartYawDegrees = 1.0f;

// Values below the floor count as no input. Larger ones are not rescaled, so the result steps from
// 0 straight to the floor value.
float viewerStickValue(float value) { return std::fabs(value) < ExtraStateModel::kStickFloor ? 0.0f : value; }

} // namespace

ExtraStateModel::ExtraStateModel(ExtraCore* core) : ExtraStateBase(core) {
    m_entries.reserve(kReservedEntries);
    m_core->getCatalog().listModels(m_entries, false);
    if (ExtraMenuArtSelect* list = m_core->getListPage()) {
        extra_gallery::fillListPage(*m_core, m_entries);
        if (UIMenu* menu = list->getMenu()) {
            UI_MENU_CREATE_DATA data = menu->getCreateData();
            data.disp_lines = kListRows;
            menu->setCreateData(data);
        }
        // The music and voice rooms close their locked rows; here the unlocked rows are opened
        // instead, and a lock is recognised by the entry's text id.
        if (PadConStrID* pad = list->getPadController())
            for (size_t row = 0; row < m_entries.size(); ++row)
                if (m_entries[row].textId != kExtraLockedText)
                    pad->setCellDecidable(0, int32_t(row));
    }
    // The list page is shown through the state below this one, and onClose() hides it the same
    // way, so this state relies on another one beneath it.
    extra_gallery::stateBelow(*this).showListPage();

    m_camera = std::make_unique<Camera>();
    m_camera->setScreenView();
    m_camera->setControllerType(CAMERA_C_MANUAL);
    m_camera->getCamera().setClip(kNear, kFar);
    const int32_t width = ambrix::getScreenWidth();
    const int32_t height = ambrix::getScreenHeight();
    // A screen height of zero would divide by zero, so the camera then keeps its own aspect.
    if (height > 0)
        m_camera->getCamera().setAspect(float(width) / float(height));
    if (CameraC* controller = m_camera->getController())
        controller->setEyeAndTarget(Vector3(0.0f, 0.0f, kEyeDistance), Vector3(0.0f, 0.0f, 0.0f));

    m_renderer = std::make_unique<ambrix::RenderManager>();
    // The renderer is handed a plain pointer to the camera, so the camera has to be built first.
    m_renderer->initialize(m_camera.get(), ambrix::RenderManager::kObjectCapacity);
    if (PostEffectManager* postEffects = m_core->getPostEffectManager()) {
        m_renderer->setPostEffectOwner(postEffects);
        postEffects->setEnabled(true);
    }
    // Has to follow the renderer's creation, because the lighting is written straight into it.
    loadLighting();
    // -1 matches no row, so the first decision in update() counts as a new choice, even on row 0.
    m_cursor = -1;
    m_previousCursor = -1;
    m_timer = 0.0f;
}

ExtraStateModel::~ExtraStateModel() {
    // The model goes first because destroyModel() still needs the renderer to take the model out
    // of it.
    destroyModel();
    m_camera.reset();
    m_renderer.reset();
    onClose();
}

void ExtraStateModel::onClose() { extra_gallery::stateBelow(*this).hideListPage(); }

void ExtraStateModel::destroyModel() {
    if (m_model == nullptr)
        return;
    // The model leaves the renderer before it is destroyed, so the renderer is not left holding a
    // dead object.
    if (m_renderer != nullptr)
        m_model->removeFromRenderer(m_renderer.get());
    destroyChara(m_model);
}

void ExtraStateModel::loadLighting() {
    PostEffectManager* postEffects = m_core->getPostEffectManager();
    // The result is ignored: without a lighting file the viewer runs on with the renderer's
    // existing settings. A null glow just skips the hdr section.
    extra_lighting::load(*m_renderer, postEffects != nullptr ? postEffects->getGlow() : nullptr);
    m_motionIndex = 0;
}

// Expects a loaded model; the callers test m_model first.
void ExtraStateModel::playMotion(int32_t motion, float blend, bool loop) {
    m_model->crossFadeMotion(motion, blend);
    m_model->setMotionLoop(loop);
}

void ExtraStateModel::loadModel() {
    destroyModel();
    m_model = createChara(m_row.charaId, m_renderer->getScene(), m_row.creationValue, -1, false);
    // When creation fails m_model stays null, and the viewer keeps running with an empty scene and
    // its controls off.
    if (m_model == nullptr)
        return;
    // Negative values in the row mean that the variation or added object is left as created.
    if (m_row.modelValueA >= 0)
        m_model->setVariation(m_row.modelValueA);
    if (m_row.modelValueB >= 0)
        m_model->changeAddObject(1, m_row.modelValueB, 1);
    m_model->setParameterFloat("HdrRange", 1.0f);
    m_model->setParameterFloat("HdrRangeInv", 1.0f);
    m_model->setColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    if (m_row.baseMotion != -1)
        playMotion(m_row.baseMotion, 0.0f, true);
    m_position = Vector3(m_row.position[0] * extra_lighting::kMetres, m_row.position[1] * extra_lighting::kMetres,
                         m_row.position[2] * extra_lighting::kMetres);
    m_model->setPosition(m_position);
    m_model->setRotation(Vector3(0.0f, degToRad(kViewerStartYawDegrees), 0.0f));
    m_model->addToRenderer(m_renderer.get());
    // The field of view carries over from the model before and is just brought into the new row's
    // limits. A view of 50 degrees with limits of 20 and 40 becomes 40.
    m_camera->setFov(std::clamp(m_camera->getFov(), degToRad(m_row.fovMin), degToRad(m_row.fovMax)));
}

// ---- controls ----

void ExtraStateModel::readMoveStick(float dt) {
    float x = 0.0f;
    float y = 0.0f;
    readLeftStick(x, y, kViewerMoveCaption, kStickDeadZone);
    // Movement is scaled by dt and so is a speed per second, while readTurnStick() turns by a step
    // per call.
    x = viewerStickValue(x) * kMoveSpeed * dt;
    y = viewerStickValue(y) * kMoveSpeed * dt;
    if (x == 0.0f && y == 0.0f)
        return;
    // Just x and y move; the depth stays as loadModel() set it.
    m_position.x() = std::clamp(m_position.getX() + x, m_row.rangeX[0], m_row.rangeX[1]);
    m_position.y() = std::clamp(m_position.getY() + y, m_row.rangeY[0], m_row.rangeY[1]);
    m_model->setPosition(m_position);
}

void ExtraStateModel::readTurnStick() {
    float x = 0.0f;
    float y = 0.0f;
    readRightStick(x, y, kViewerTurnCaption, kStickDeadZone);
    const float pitch = -viewerStickValue(y) * kTurnStep;
    const float yaw = -viewerStickValue(x) * kTurnStep;
    if (pitch == 0.0f && yaw == 0.0f)
        return;
    Vector3 rotation = m_model->getRotation();
    // Pitch is held within the row's limits, which are converted from degrees; yaw has no limit,
    // so the model can be turned right round.
    rotation.x() = std::clamp(rotation.getX() + pitch, degToRad(m_row.pitchMin), degToRad(m_row.pitchMax));
    rotation.y() += yaw;
    m_model->setRotation(rotation);
}

void ExtraStateModel::readZoom() {
    // The extras' two angle steps: the view widens by the first and narrows by the second.
    if (checkPadButton(kButtonR1, kViewerHeld, kViewerZoomCaption))
        m_camera->setFov(std::min(m_camera->getFov() + menu_constants::kExtraAngleStepA, degToRad(m_row.fovMax)));
    // Each button checks just the limit it moves towards, which is enough because loadModel() has
    // already put the view between both. Holding both buttons applies both steps in one call.
    if (checkPadButton(kButtonL1, kViewerHeld, kViewerZoomCaption))
        m_camera->setFov(std::max(m_camera->getFov() - menu_constants::kExtraAngleStepB, degToRad(m_row.fovMin)));
}

bool ExtraStateModel::animate(float dt) {
    m_camera->animateController(dt);
    // The camera controller runs without a model, but the controls write to m_model and clamp to
    // m_row, so they need one.
    if (m_model == nullptr)
        return true;
    readMoveStick(dt);
    readTurnStick();
    readZoom();
    return true;
}

// ---- frame ----

void ExtraStateModel::stepMotionList() {
    const ExtraModelMotion& pair = m_row.motions[m_motionIndex];
    // The motion is played without looping so that it can end, which is what update() waits for
    // while m_motionPending is set.
    if (pair.motion >= 0)
        playMotion(pair.motion, kMotionBlend, false);
    m_motionPending = true;
    // The voice is stopped even when this pair has none, so that the previous pair's voice does
    // not run on over the new motion.
    SoundUtil::stopVoice(kVoiceChannel);
    if (pair.voice >= 0)
        SoundUtil::playVoice(pair.voice, kVoiceChannel);
    ++m_motionIndex;
    // The list ends at its last slot or at the first motion of -1, and the size test comes first
    // so that no slot past the end is read. Motions 12, 15, -1 play as 12, 15, 12 on three
    // presses.
    if (m_motionIndex >= ExtraModelRow::kMotionCount || m_row.motions[m_motionIndex].motion == -1)
        m_motionIndex = 0;
}

bool ExtraStateModel::update(float dt) {
    if (extra_gallery::popIfInactive(*this, m_active))
        return true; // destroyed
    if (m_model != nullptr) {
        // The toggle is read just with a model loaded, so the pages cannot be hidden here while
        // there is nothing to look at.
        const bool visible = m_core->arePagesVisible();
        if (extra_gallery::pressToggle(*m_core, visible))
            m_core->setPagesVisible(!visible);
        m_model->setPosition(m_position);
    }
    // While a picture fades, the rest of the update is held back: list input, motions, camera
    // controller and model animation.
    if (IpuManager* pictures = m_core->getIpuManager(); pictures != nullptr && pictures->isAnyFading())
        return true;
    // The flag is cleared even when the row has no base motion, so the end is handled once.
    if (m_motionPending && m_model != nullptr && m_model->isMotionEnd()) {
        m_motionPending = false;
        if (m_row.baseMotion != -1)
            playMotion(m_row.baseMotion, kMotionBlend, true);
    }
    ExtraMenuArtSelect* list = m_core->getListPage();
    // A hidden list is not read, so button presses made while viewing the model cannot choose
    // another one or leave.
    if (m_core->arePagesVisible() && list != nullptr) {
        const int32_t result = list->getResult();
        if (result == kViewerDecide) {
            m_previousCursor = m_cursor;
            m_cursor = list->getCursor();
            // Deciding on the row already chosen keeps the model as it is posed instead of
            // reloading it, and ends this update here.
            if (m_cursor == m_previousCursor)
                return true;
            if (const ExtraModelRow* row = getExtraModelEntry(m_cursor)) {
                // The row has to be copied before loadModel(), which takes the ids, values and
                // limits from m_row.
                m_row = *row;
                loadModel();
            }
        } else if (result == kViewerCancel) {
            m_active = false;
        }
    }
    if (m_model != nullptr && checkPadButton(extra_gallery::kButtonSquare, kViewerNewlyPressed, kViewerMotionCaption))
        stepMotionList();
    m_camera->updateController(dt);
    m_renderer->setFrameTime(dt);
    if (m_model != nullptr) {
        m_model->animateIfActive(dt);
        // The shader's timer goes back to zero past kTimerWrap, so it does not grow for as long as
        // a model is shown.
        m_timer += dt;
        if (m_timer > kTimerWrap)
            m_timer = 0.0f;
        m_model->setParameterFloat("gTimer", m_timer);
    }
    return true;
}

bool ExtraStateModel::render() {
    // The extras mode's render draws this state, with the device of its pass.
    vxgl::CDX11GraphicsDevice* device = getCore() != nullptr ? getCore()->getRenderDevice() : getDrawingDevice();
    if (device != nullptr)
        m_renderer->render(*device);
    return true;
}
