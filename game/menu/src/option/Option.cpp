// The options screen's game mode.
#include "menu/option/Option.h"

#include <cmath>

#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/app/TernApp.h"
#include "data/sound/SoundUtil.h"
#include "menu/option/OptionBase.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// Any page number without a case of its own becomes an OptionOther. The caller owns the page and
// destroys it with destroyGameObject.
OptionBase* makePage(int32_t page) {
    switch (page) {
    case OptionBase::kPageTitle:
        return createGameObject<OptionTitle>();
    case OptionBase::kPageMenu:
        return createGameObject<OptionMenu>();
    case OptionBase::kPageMasterSelect:
        return createGameObject<OptionMasterSelect>();
    default:
        return createGameObject<OptionOther>();
    }
}

} // namespace

IGameMode* Option::create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    return createGameObject<Option>(&manager, data.m_optionPage);
}

// The sound effect level goes to both the pooled and the streamed effects. Voice is stored in
// whole hundredths, rounded to nearest: 0.756 becomes 76, where a plain cast would give 75.
void applyOptionVolumes(float bgm, float se, float env, float voice) {
    if (ambrix::BgmStreamPlayer* music = SoundUtil::getBgmPlayer())
        music->setOptionVolume(bgm);
    ambrix::AXSoundEffectPool* effects = SoundUtil::getSePlayer();
    effects->setMasterSeVolume(se);
    effects->setStreamSeOptionVolume(se);
    effects->setEnvironmentSoundOptionVolume(env);
    SoundUtil::setVoiceVolumeSetting(int16_t(std::lround(voice * 100.0f)));
}

// Installs or withdraws the mode creator and the volume callback together; passing false sets both
// to null.
void installOptionMode(bool install) {
    registerGameModeCreator(GAME_MODE_TYPE_OPTION, install ? &Option::create : nullptr);
    saveServices().applyVolumes = install ? &applyOptionVolumes : nullptr;
}

// The mode reports no type of its own: it is built for type 6 but found by no type.
Option::Option(GameModeManager* manager, int32_t page) : GameModeBase(manager), m_page(page) {
    createPage();
}

Option::~Option() { destroyGameObject(m_optionPage); }

// Also replaces an existing page, so calling start after the constructor discards the first page
// and builds a new one.
void Option::createPage() {
    destroyGameObject(m_optionPage);
    m_optionPage = makePage(m_page);
    if (m_optionPage != nullptr) {
        // The owner must be set before the page runs, since pages use it to request their pop and
        // to create the save manager.
        m_optionPage->setOwnerManager(getManager());
        m_optionPage->start();
    }
    // Borrowed from TernApp; the destructor destroys only the page.
    m_layoutSystem = TernApp::getLayoutSystem();
}

void Option::start() { createPage(); }

bool Option::animate(float dt) { return m_optionPage != nullptr ? m_optionPage->animate(dt) : true; }

// The page moves first, so the layout system advances with this frame's changes. Only the page's
// result is returned.
bool Option::update(float dt) {
    const bool result = m_optionPage != nullptr ? m_optionPage->update(dt) : true;
    if (m_layoutSystem != nullptr)
        m_layoutSystem->update(dt);
    return result;
}

bool Option::render() {
    resetPostEffects();
    if (m_optionPage != nullptr)
        m_optionPage->render();
    if (m_layoutSystem != nullptr)
        m_layoutSystem->render(0);
    return true;
}

// A missing page counts as finished, so a failed creation does not hold the mode open.
bool Option::isFinished() const { return m_optionPage == nullptr || m_optionPage->isFinished(); }
