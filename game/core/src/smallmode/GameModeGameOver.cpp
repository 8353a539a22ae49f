// The game-over screen's phases.
#include "core/smallmode/GameModeGameOver.h"

#include "core/gamemode/GameObjectHeap.h"
#include "data/sound/SoundUtil.h"
#include "event/Contrast.h"
#include "ui/scene/UIDataBase.h"

namespace {
// Music on whatever channel is active.
constexpr int32_t kAnyMusicChannel = -1;
constexpr int32_t kFaderOwnerType = -1;
} // namespace

GameModeGameOver::GameModeGameOver(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_GAMEOVER) {
    m_modeMachine = createGameObject<UtilMode<GameModeGameOver>>(this);
    if (m_modeMachine != nullptr) {
        m_modeMachine->addMode(&GameModeGameOver::enterAppear, &GameModeGameOver::updateAppear, nullptr);
        m_modeMachine->addMode(&GameModeGameOver::enterHold, &GameModeGameOver::updateHold, nullptr);
        m_modeMachine->addMode(&GameModeGameOver::enterLeave, &GameModeGameOver::updateLeave, nullptr);
    }
    m_scene = createGameObject<UIDataBase>();
    if (m_scene != nullptr)
        m_scene->load(kScenePath);
    m_fader = createGameObject<Contrast>(kFaderOwnerType);
}

GameModeGameOver::~GameModeGameOver() {
    destroyGameObject(m_fader);
    destroyGameObject(m_scene);
    destroyGameObject(m_modeMachine);
}

void GameModeGameOver::start() {
    SoundUtil::fadeOutBgm(kFadeSeconds, kMusicChannel);
    if (m_modeMachine != nullptr)
        m_modeMachine->changeMode(PHASE_APPEAR);
    // White from the first frame.
    if (m_fader != nullptr)
        m_fader->start(CONTRAST_MODE_WHITE_OUT, 0.0f);
}

bool GameModeGameOver::animate(float) {
    // Only seen once the TITLE group above has gone and this group is on top again.
    if (m_finished)
        popMode(0);
    return true;
}

bool GameModeGameOver::update(float dt) {
    if (m_modeMachine != nullptr)
        m_modeMachine->update(dt);
    if (m_scene != nullptr)
        m_scene->update(dt);
    if (m_fader != nullptr)
        m_fader->update(dt);
    return true;
}

bool GameModeGameOver::render() {
    if (m_scene != nullptr)
        m_scene->render(0, 0);
    if (m_fader != nullptr)
        m_fader->draw(getRenderDevice());
    return true;
}

void GameModeGameOver::enterAppear() {
    if (m_fader != nullptr)
        m_fader->start(CONTRAST_MODE_WHITE_IN, kFadeSeconds);
}

int32_t GameModeGameOver::updateAppear(float) {
    if (m_fader == nullptr || !m_fader->isBusy())
        m_modeMachine->changeMode(PHASE_HOLD);
    return 0;
}

void GameModeGameOver::enterHold() { m_holdTimer = kMaxHoldSeconds; }

int32_t GameModeGameOver::updateHold(float dt) {
    // The timer is tested before it is decreased.
    if (m_holdTimer < 0.0f || !SoundUtil::isBgmPlaying(kAnyMusicChannel))
        m_modeMachine->changeMode(PHASE_LEAVE);
    m_holdTimer -= dt;
    return 0;
}

void GameModeGameOver::enterLeave() {
    if (m_fader != nullptr)
        m_fader->start(CONTRAST_MODE_BLACK_OUT, kFadeSeconds);
}

int32_t GameModeGameOver::updateLeave(float) {
    // Once only: uncovered again later, the mode must leave through its animate, not ask for a
    // second title.
    if (m_finished)
        return 0;
    if (m_fader == nullptr || !m_fader->isBusy()) {
        pushMode(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE));
        m_finished = true;
    }
    return 0;
}
