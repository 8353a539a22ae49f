// The reinforcement confirmation state.
#include "menu/reinforce/state/ReinforceFragmentStateConfirm.h"

#include <cstdlib>

#include "ambrix/core/GraphicsSettings.h"
#include "camera/Camera.h"
#include "camera/effect/EffectManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/smallmode/GameModeReinforceFragment.h"
#include "data/text/PadCaptions.h"
#include "data/sound/SeRequest.h"
#include "data/text/TextTable.h"
#include "data/sound/VoiceRequest.h"
#include "menu/MakingBackground.h"
#include "menu/reinforce/state/FragmentReinforcement.h"
#include "menu/reinforce/window/ReinforceFragmentWinBG.h"
#include "menu/reinforce/window/ReinforceFragmentWinInfo.h"
#include "menu/reinforce/window/ReinforceFragmentWinList.h"
#include "menu/reinforce/window/ReinforceFragmentWinSet.h"
#include "ui/widgets/CommonDialogWindow.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace {

// The making effect is seen from the front of the screen's centre.
constexpr float kRfConfirmFov = 0.61086524f; // 35 degrees
constexpr float kRfConfirmNear = 8.0f;
constexpr float kRfConfirmFar = 10000.0f;

constexpr int32_t kRfButtonCircle = 1;
constexpr int32_t kRfButtonCross = 2;
constexpr int32_t kRfPressed = 1;

constexpr int32_t kRfDialogDecided = 0;
constexpr int32_t kRfDialogCancelled = 1;
// These are the positions of the two answers in the choices array that enter() passes to the
// question, so they must follow its order.
constexpr int32_t kRfChoiceYes = 0;
constexpr int32_t kRfChoiceNo = 1;

int32_t rfConfirmText(const char* name) { return TextTable::nameToId(name); }

} // namespace

ReinforceFragmentStateConfirm::ReinforceFragmentStateConfirm(GameModeReinforceFragment& owner)
    : ReinforceFragmentStateBase(owner) {
    if (ReinforceFragmentWinSet* windows = getWindows()) {
        m_background = windows->getBG();
        m_info = windows->getInfo();
        m_list = windows->getList();
    }
    m_question = createGameObject<CommonDialogWindow>();
    m_result = createGameObject<CommonDialogWindow>();
    // The result stays out of sight until the effect has played.
    if (m_result != nullptr)
        m_result->setVisible(false);
    m_camera = createGameObject<Camera>();
    if (m_camera != nullptr) {
        // Both sizes are converted before the division; as integers, 1920 / 1080 would give 1
        // instead of about 1.78.
        const float aspect = float(ambrix::getScreenWidth()) / float(ambrix::getScreenHeight());
        ambrix::setCameraView(m_camera->getCamera(), Vector3(0.0f, 100.0f, 1000.0f), Vector3(0.0f, 50.0f, 0.0f),
                              Vector3(0.0f, 1.0f, 0.0f), 0.0f, kRfConfirmFov, kRfConfirmNear, kRfConfirmFar, aspect,
                              1.0f);
        m_camera->updateMatrices(true, true);
    }
    m_effects = createGameObject<EffectManager>();
    if (m_effects != nullptr)
        m_effects->acquireFreeGroup();
}

ReinforceFragmentStateConfirm::~ReinforceFragmentStateConfirm() {
    destroyGameObject(m_camera);
    // Running effects are ended while their manager still exists.
    if (m_effects != nullptr)
        m_effects->killAllEffects();
    destroyGameObject(m_effects);
    destroyGameObject(m_result);
    destroyGameObject(m_question);
}

MakingBackground* ReinforceFragmentStateConfirm::getBackground() const {
    return m_background != nullptr ? m_background->getBackground() : nullptr;
}

int32_t ReinforceFragmentStateConfirm::selectedFragment() const {
    const ReinforceFragmentWinSet* windows = getWindows();
    // Without a window set the answer is -1, which exit() and reinforce() pass on unchecked.
    return windows != nullptr ? windows->getSelectedFragment() : -1;
}

int32_t ReinforceFragmentStateConfirm::enter() {
    m_done = false;
    if (m_info != nullptr)
        m_info->showConfirmDetails();
    if (m_question != nullptr) {
        // The -1 ends the list of choices. The result dialog below gets a list with nothing but
        // that end mark, as it only has to be dismissed.
        const int32_t choices[] = {rfConfirmText("STR_ITEM_DEFINE_031"), rfConfirmText("STR_ITEM_DEFINE_032"), -1};
        m_question->setContent(rfConfirmText("STR_REINFORCEMENT_SYSTEM_000"), choices,
                               rfConfirmText("STR_MENU_DEFINE_061"), true);
    }
    if (m_result != nullptr) {
        const int32_t none[] = {-1};
        m_result->setContent(rfConfirmText("STR_REINFORCEMENT_SYSTEM_002"), none,
                             rfConfirmText("STR_MENU_DEFINE_062"), true);
    }
    // The question is filled but not yet open: the state first waits for a button, with the
    // fragment's details on view.
    m_step = kStepWait;
    return 0;
}

int32_t ReinforceFragmentStateConfirm::exit() {
    // Read before the list opens again, so that the details refreshed below belong to the fragment
    // this state worked on, whatever open() does to the selection.
    const int32_t fragment = selectedFragment();
    if (m_info != nullptr)
        m_info->hideConfirmDetails();
    if (m_list != nullptr)
        m_list->open();
    // The fragment shows its new level, and whether it can be reinforced again.
    if (m_info != nullptr) {
        // The list keeps this answer, and the list state asks for it through isDecidable() when
        // the player presses decide.
        const bool decidable = m_info->showFragment(fragment);
        if (m_list != nullptr)
            m_list->setDecidable(decidable);
    }
    if (MakingBackground* background = getBackground())
        background->reverseMmrMkgIn();
    return 0;
}

// Runs one step per call: wait, question, effect, result. Refusing the question leads back to the
// wait, while cancelling there or dismissing the result sets m_done. The return value is true
// throughout; the end is signalled by m_done alone, which update() acts on.
bool ReinforceFragmentStateConfirm::animate(float dt) {
    switch (m_step) {
    case kStepWait:
        waitForQuestion();
        break;
    case kStepQuestion:
        answerQuestion(dt);
        break;
    case kStepEffect:
        showResultOnceTheEffectEnded();
        break;
    case kStepResult:
        closeResult(dt);
        break;
    default:
        break;
    }
    return true;
}

void ReinforceFragmentStateConfirm::waitForQuestion() {
    // Circle is tested first, so if both buttons are pressed in one frame the question opens and
    // the cancel is ignored.
    if (checkPadButton(kRfButtonCircle, kRfPressed, rfConfirmText("STR_REINFORCEMENT_SYSTEM_001"))) {
        if (m_question != nullptr) {
            m_question->setInputEnabled(true);
            // The cursor starts on "no" each time, so pressing decide straight away does not spend
            // any materials.
            m_question->setCursor(kRfChoiceNo);
            m_question->open();
        }
        SoundUtil::playSe(kSeDecide);
        m_step = kStepQuestion;
    } else if (checkPadButton(kRfButtonCross, kRfPressed, rfConfirmText("STR_MENU_DEFINE_063"))) {
        SoundUtil::playSe(kSeCancel);
        m_done = true;
    }
}

void ReinforceFragmentStateConfirm::answerQuestion(float dt) {
    // With no dialog to ask, the state falls back to waiting: the reinforcement is never carried
    // out without a yes.
    if (m_question == nullptr) {
        m_step = kStepWait;
        return;
    }
    // Input is held back until the dialog has finished opening. Its animation is advanced by
    // update(), not here, so both methods have to be called for the question to become answerable.
    if (m_question->isAnimating() || !m_question->isOpen())
        return;
    m_question->updateInput(dt);
    const int32_t state = m_question->getResult();
    // Any other result means that the player has not answered yet.
    if (state != kRfDialogDecided && state != kRfDialogCancelled)
        return;
    m_question->setInputEnabled(false);
    m_question->close();
    // Deciding is not enough, as the cursor may be on "no"; that case and a cancel both end in the
    // wait step.
    if (state == kRfDialogDecided && m_question->getCursor() == kRfChoiceYes) {
        // The new effect and the item counts are stored here, before anything is shown, so the
        // steps that follow are only presentation.
        reinforce();
        m_step = kStepEffect;
    } else {
        m_step = kStepWait;
    }
}

void ReinforceFragmentStateConfirm::showResultOnceTheEffectEnded() {
    // If no effect was started, or there is no manager, nothing holds the step back and the result
    // opens on the next call.
    if (m_effects != nullptr && !m_effects->isIdle())
        return;
    if (m_result != nullptr) {
        m_result->setInputEnabled(true);
        m_result->setVisible(true);
        m_result->open();
    }
    // Picks one of three consecutive voices, from kResultVoice to kResultVoice + 2.
    SoundUtil::playVoice(kResultVoice + std::rand() % 3, 0);
    m_step = kStepResult;
}

void ReinforceFragmentStateConfirm::closeResult(float dt) {
    if (m_result != nullptr) {
        m_result->updateInput(dt);
        const int32_t state = m_result->getResult();
        // Decide and cancel both dismiss the result, since there is nothing left to choose.
        // Without a result dialog the state ends at once.
        if (state != kRfDialogDecided && state != kRfDialogCancelled)
            return;
        m_result->close();
        m_result->setInputEnabled(false);
    }
    m_done = true;
}

bool ReinforceFragmentStateConfirm::reinforce() {
    fragment_reinforcement::reinforce(selectedFragment());
    // An effect the effect lists do not hold is not started: the result never waits for it.
    if (m_effects != nullptr && isEffectAvailable(0, kMakingEffect))
        m_effects->createEffect(kMakingEffect, EffectCreateParam{});
    SoundUtil::playSe(kSeItemMade);
    return true;
}

bool ReinforceFragmentStateConfirm::update(float dt) {
    // Both dialogs are animated whatever the step, so the question can finish closing while the
    // effect already plays.
    if (m_question != nullptr)
        m_question->animate(dt);
    if (m_result != nullptr)
        m_result->animate(dt);
    if (m_effects != nullptr && m_camera != nullptr)
        m_effects->update(dt, m_camera);
    if (m_done) {
        // The pop deletes this state: nothing of it may be touched afterwards.
        ReinforceFragmentStateManager* states = getStateManager();
        // A missing manager counts as success, and otherwise the result of the pop is passed on.
        // The manager is held in a local, so no member is read after the call.
        return states == nullptr || states->pop() != 0;
    }
    return true;
}

bool ReinforceFragmentStateConfirm::draw() {
    if (m_question != nullptr)
        m_question->draw();
    if (m_result != nullptr)
        m_result->draw();
    // The dialogs are already drawn at this point; an idle manager only skips the effect pass.
    if (m_effects == nullptr || m_camera == nullptr || m_effects->isIdle())
        return true;
    m_effects->draw(m_camera, nullptr, nullptr);
    // The mode's render draws its states, with the device of its pass.
    if (vxgl::CDX11GraphicsDevice* device = getOwner().getRenderDevice())
        m_effects->render(*device);
    return true;
}
