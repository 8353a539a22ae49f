// The craft mode.
#include "menu/craft/GameModeCraft.h"

#include <cstdlib>
#include <vector>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "camera/effect/EffectManager.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/dialog/MenuChoices.h"
#include "core/app/TernApp.h"
#include "ambrix/input/AXPadController.h"
#include "data/items/ItemStatusData.h"
#include "data/sound/SoundUtil.h"
#include "data/text/TextTable.h"
#include "event/BalloonSelectData.h"
#include "menu/MakingBackground.h"
#include "menu/craft/CraftCountWindow.h"
#include "menu/craft/CraftListWindow.h"
#include "menu/craft/CraftRecipeItems.h"
#include "menu/craft/CraftRecipeWindow.h"
#include "menu/craft/CraftRules.h"
#include "ui/widgets/CommonDialogWindow.h"
#include "vxgl/dx11/GraphicsDevice.h"

using Pad = ambrix::AXPadController;
using SoundUtil::playSe;

namespace {

// The effect camera looks at the screen's centre from the front.
constexpr float kEffectFov = 0.6108652f; // 35 degrees
constexpr float kEffectNear = 8.0f;
constexpr float kEffectFar = 10000.0f;

} // namespace

// The caller hands over its background through m_callerArg. An argument of 0 gives a null
// background, which the mode tolerates at each use; the mode does not own it and its destructor
// leaves it alone.
IGameMode* GameModeCraft::create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    auto* background = reinterpret_cast<MakingBackground*>(static_cast<intptr_t>(data.m_callerArg));
    return createGameObject<GameModeCraft>(&manager, background);
}

void installCraftMode(bool install) {
    registerGameModeCreator(GAME_MODE_TYPE_CRAFT, install ? &GameModeCraft::create : nullptr);
}

GameModeCraft::GameModeCraft(GameModeManager* manager, MakingBackground* background)
    : GameModeBase(manager, GAME_MODE_TYPE_CRAFT), m_background(background) {
    // addMode takes no number, so the order of these calls is what the kMode constants refer to:
    // list, count, confirmation, craft, result. A mode added in between shifts those after it.
    m_modes.addMode(&GameModeCraft::enterSelect, &GameModeCraft::updateSelect, nullptr);
    m_modes.addMode(&GameModeCraft::enterCount, &GameModeCraft::updateCount, nullptr);
    m_modes.addMode(&GameModeCraft::enterConfirm, &GameModeCraft::updateConfirm, nullptr);
    m_modes.addMode(&GameModeCraft::enterCraft, &GameModeCraft::updateCraft, nullptr);
    m_modes.addMode(&GameModeCraft::enterResult, &GameModeCraft::updateResult, nullptr);
    // Runs before the windows are created, so recipes learned just now are already in the save
    // data when the list is built.
    craft_rules::discoverRecipes();
    m_recipe = createGameObject<CraftRecipeWindow>();
    // The list and count windows work on the recipe window's layout, so that window has to be
    // created first. If it could not be, they receive a null layout.
    ambrix::AXLayout* layout = m_recipe != nullptr ? m_recipe->getLayout() : nullptr;
    m_list = createGameObject<CraftListWindow>(layout);
    if (m_list != nullptr)
        m_list->setRecipeWindow(m_recipe);
    m_count = createGameObject<CraftCountWindow>(layout);
    m_confirm = createGameObject<CommonDialogWindow>();
    m_resultDialog = createGameObject<CommonDialogWindow>();
    for (CommonDialogWindow* dialog : {m_confirm, m_resultDialog})
        if (dialog != nullptr)
            dialog->setVisible(false);
    m_effects = createGameObject<EffectManager>();
    if (m_effects != nullptr)
        m_effects->acquireFreeGroup();
    m_camera = createGameObject<ambrix::AXCamera>();
    if (m_camera != nullptr) {
        // Both sides are converted before dividing: 1920 by 1080 gives about 1.78, where integer
        // division would give 1.
        const float aspect = float(ambrix::getScreenWidth()) / float(ambrix::getScreenHeight());
        ambrix::setCameraView(m_camera->getCamera(), Vector3(0.0f, 100.0f, 1000.0f), Vector3(0.0f, 50.0f, 0.0f),
                              Vector3(0.0f, 1.0f, 0.0f), 0.0f, kEffectFov, kEffectNear, kEffectFar, aspect, 1.0f);
        m_camera->updateMatrices(true, true);
    }
    m_layoutSystem = TernApp::getLayoutSystem();
    SoundUtil::playVoice(kGreetingVoice, 0);
}

// The recipe window goes last because its destructor deletes the layout that the list and count
// windows were given. Running effects are killed before their manager is destroyed.
GameModeCraft::~GameModeCraft() {
    destroyGameObject(m_camera);
    if (m_effects != nullptr)
        m_effects->killAllEffects();
    destroyGameObject(m_effects);
    destroyGameObject(m_resultDialog);
    destroyGameObject(m_confirm);
    destroyGameObject(m_count);
    destroyGameObject(m_list);
    destroyGameObject(m_recipe);
}

void GameModeCraft::start() { m_modes.changeMode(kModeSelect); }

// The mode logic, and with it the input, runs here; update moves the visuals on. The two share
// their state through the windows and m_closing.
bool GameModeCraft::animate(float dt) {
    m_modes.update(dt);
    return true;
}

// Leaving takes several frames: updateSelect starts the closing animations and sets m_closing, and
// the mode is removed here once neither the list nor the recipe card is still moving.
bool GameModeCraft::update(float dt) {
    if (m_closing && !(m_list != nullptr && m_list->isAnimating()) &&
        !(m_recipe != nullptr && m_recipe->isAnimating()))
        popMode(getLayer());
    if (m_background != nullptr)
        m_background->update(dt);
    if (m_list != nullptr)
        m_list->animate(dt);
    if (m_recipe != nullptr)
        m_recipe->animate(dt);
    if (m_count != nullptr)
        m_count->displayStep();
    if (m_confirm != nullptr)
        m_confirm->animate(dt);
    if (m_resultDialog != nullptr)
        m_resultDialog->animate(dt);
    if (m_layoutSystem != nullptr)
        m_layoutSystem->update(dt);
    if (m_effects != nullptr && m_camera != nullptr)
        m_effects->update(dt, m_camera);
    return true;
}

// Later calls draw over earlier ones: the background lies at the back, the dialogs cover the card
// and list, and the crafting effect comes on top.
bool GameModeCraft::render() {
    resetPostEffects();
    if (m_background != nullptr)
        m_background->draw();
    if (m_recipe != nullptr)
        m_recipe->draw();
    if (m_list != nullptr)
        m_list->draw();
    if (m_confirm != nullptr)
        m_confirm->draw();
    if (m_resultDialog != nullptr)
        m_resultDialog->draw();
    if (m_layoutSystem != nullptr)
        m_layoutSystem->render(0);
    if (m_effects != nullptr && m_camera != nullptr) {
        if (m_effects->getLiveCount() > 0)
            m_effects->draw(m_camera, nullptr, nullptr);
        // The pass also ends the frame's effect update: without it the next update would not
        // run, and an ended crafting effect would never be removed.
        if (vxgl::CDX11GraphicsDevice* device = getRenderDevice())
            m_effects->render(*device);
    }
    return true;
}

// Puts the name of the selected recipe's item into the named text. A recipe without a name text
// leaves the name empty, so the message still appears with nothing in place of its %s.
std::string GameModeCraft::composeMessage(const char* textName) const {
    std::string name;
    const int32_t nameId = getRecipeItemNameTextId(m_selected);
    if (nameId != -1)
        TextTable::copyText(nameId, name);
    return craft_rules::formatMessage(TextTable::getText(TextTable::nameToId(textName)), name.c_str());
}

// Shared by the question and the result message; without choices the list stays empty and the
// dialog is a plain notice. A missing dialog is skipped here, so the update of the mode that asked
// for it has to cope with that.
void GameModeCraft::showDialog(CommonDialogWindow* dialog, const std::string& message, bool withChoices) {
    if (dialog == nullptr)
        return;
    std::vector<std::string> choices;
    if (withChoices) {
        const BalloonSelectData::Group& group = BalloonSelectData::getChoiceGroup(kConfirmChoiceGroup);
        for (int32_t i = 0; i < BalloonSelectData::countChoices(group, 2); ++i)
            choices.emplace_back(group[size_t(i)]);
        // Without the choice file the question keeps its two answers, so it can be answered.
        if (choices.empty())
            choices = {TextTable::getText(kTextChoiceYes), TextTable::getText(kTextChoiceNo)};
    }
    dialog->setContent(message, choices, -1, true);
    dialog->setVisible(true);
    dialog->setInputEnabled(true);
    // The cursor starts on the second answer, No in the fallback pair, so pressing decide at once
    // does not start a craft.
    dialog->setCursor(1);
    dialog->open();
}

// ---- mode 0: the recipe list ----

void GameModeCraft::enterSelect() {
    // Also reached after a craft or a cancelled count. The count goes back to 1 before
    // refreshDetail, so the card shows the needs for a single piece and the current stock.
    if (m_recipe != nullptr) {
        m_recipe->open();
        m_recipe->setCount(1);
    }
    if (m_list != nullptr) {
        m_list->setActive(true);
        m_list->refreshDetail();
        m_list->open();
    }
    if (m_count != nullptr)
        m_count->setDigits(1);
}

// Input waits until the background, card and count window have finished moving, so a press during
// a transition has no effect.
int32_t GameModeCraft::updateSelect(float dt) {
    if ((m_background != nullptr && m_background->isBusy()) || (m_recipe != nullptr && m_recipe->isAnimating()) ||
        (m_count != nullptr && m_count->isAnimating()) || m_list == nullptr)
        return 0;
    m_list->update(dt);
    const int32_t result = m_list->getPadResult();
    if (result == Pad::kResultDecide) {
        m_selected = m_list->getSelectedRecipe();
        // The limit is taken from the stock at the moment of choosing. At 0 the list stays active
        // and only the refusal sound plays, so the count window is not opened with an empty range.
        m_maximum = craft_rules::getMaxCraftable(m_selected);
        if (m_maximum <= 0) {
            playSe(kSeDisable);
            return 0;
        }
        // The range is set here and not in enterCount, because enterCount also runs on the way
        // back from the confirmation.
        if (m_count != nullptr)
            m_count->setup(m_maximum);
        m_modes.changeMode(kModeCount);
        if (m_background != nullptr)
            m_background->playCrtMkgIn();
        playSe(kSeClick);
    } else if (result == Pad::kResultCancel) {
        // Nothing is removed yet: these calls start the leaving animations, and update removes the
        // mode when they end.
        m_list->close(0);
        if (m_recipe != nullptr)
            m_recipe->close(0);
        if (m_background != nullptr)
            m_background->leaveCrt();
        m_closing = true;
    }
    return 0;
}

// ---- mode 1: the count ----

void GameModeCraft::enterCount() {
    if (m_list != nullptr)
        m_list->setActive(false);
    if (m_count != nullptr) {
        // After a refused confirmation the window could still hold its decide result, and
        // updateCount would then ask again at once.
        m_count->resetResult();
        m_count->open();
    }
    if (m_list != nullptr)
        m_list->refreshDetail();
}

// Decide leaves the count window open behind the question; cancel closes it and runs the
// background's move backwards. A moved value goes to the card first, so the refresh that follows
// shows the needs for the new count.
int32_t GameModeCraft::updateCount(float dt) {
    if (m_count == nullptr || m_count->isAnimating())
        return 0;
    m_count->update(dt);
    switch (m_count->getResult()) {
    case Pad::kResultDecide:
        m_modes.changeMode(kModeConfirm);
        break;
    case Pad::kResultCancel:
        m_count->close(0);
        if (m_background != nullptr)
            m_background->reverseCrtMkgIn();
        m_modes.changeMode(kModeSelect);
        break;
    case Pad::kResultMoved:
        if (m_recipe != nullptr)
            m_recipe->setCount(m_count->getValue());
        if (m_list != nullptr)
            m_list->refreshDetail();
        break;
    default:
        break;
    }
    return 0;
}

// ---- mode 2: the confirmation ----

void GameModeCraft::enterConfirm() { showDialog(m_confirm, composeMessage("STR_CRAFT_TEXT_000"), true); }

int32_t GameModeCraft::updateConfirm(float dt) {
    // Without a dialog nobody can answer, so the mode returns to the count instead of waiting for
    // ever.
    if (m_confirm == nullptr) {
        m_modes.changeMode(kModeCount);
        return 0;
    }
    if (m_confirm->isAnimating())
        return -1;
    // Yes was chosen earlier and the dialog has now finished closing. Clearing m_pendingMode keeps
    // the next confirmation from jumping straight to the craft.
    if (m_pendingMode >= 0) {
        m_modes.changeMode(m_pendingMode);
        m_pendingMode = -1;
        return 0;
    }
    m_confirm->updateInput(dt);
    const int32_t result = m_confirm->getResult();
    // Result 0 with the cursor at 0 means yes; result 0 on another answer, or result 1, goes back
    // to the count. Yes waits for the closing animation through m_pendingMode, while the way back
    // changes mode at once.
    if (result == 0 && m_confirm->getCursor() == 0) {
        m_confirm->setInputEnabled(false);
        m_confirm->close();
        m_pendingMode = kModeCraft;
    } else if (result == 0 || result == 1) {
        m_confirm->setInputEnabled(false);
        m_confirm->close();
        m_modes.changeMode(kModeCount);
    }
    return 0;
}

// ---- mode 3: the crafting effect, then the craft ----

void GameModeCraft::enterCraft() {
    // An effect the effect lists do not hold is not started: the craft never waits for it.
    if (m_effects != nullptr && isEffectAvailable(0, kCraftEffect))
        m_effects->createEffect(kCraftEffect, EffectCreateParam{});
}

// Runs each frame until the effect has ended, then crafts once, because the mode changes in the
// same call. Without a count window the count is 0, which craft ignores, though the result is
// still shown.
int32_t GameModeCraft::updateCraft(float) {
    // A start that found no free slot left no effect: the craft does not wait for it.
    if (m_effects != nullptr && m_effects->getLiveCount() > 0)
        return 0;
    // The card keeps the counts it showed before the craft until the list is back (mode 0).
    craft_rules::craft(m_selected, m_count != nullptr ? m_count->getValue() : 0);
    m_modes.changeMode(kModeResult);
    return 0;
}

// ---- mode 4: the result ----

void GameModeCraft::enterResult() {
    showDialog(m_resultDialog, composeMessage("STR_CRAFT_TEXT_001"), false);
    playSe(kSeItemMade);
    // Picks one of three consecutive voices, kCraftedVoice to kCraftedVoice + 2.
    SoundUtil::playVoice(kCraftedVoice + std::rand() % 3, 0);
}

// Results 0 and 1 both dismiss the message; any other value means it is still up. Without a dialog
// the mode moves on at once, so a failed creation cannot hold the player here.
int32_t GameModeCraft::updateResult(float dt) {
    if (m_resultDialog != nullptr) {
        m_resultDialog->updateInput(dt);
        const int32_t result = m_resultDialog->getResult();
        if (result != 0 && result != 1)
            return 0;
        m_resultDialog->close();
    }
    if (m_count != nullptr)
        m_count->close(0);
    if (m_background != nullptr)
        m_background->reverseCrtMkgIn();
    m_modes.changeMode(kModeSelect);
    return 0;
}
