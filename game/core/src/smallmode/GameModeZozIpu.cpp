// The closing picture sequence's phases.
#include "core/smallmode/GameModeZozIpu.h"

#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "data/sound/SoundUtil.h"
#include "save/systemdata/SystemDataOption.h"

namespace {
constexpr int32_t kZozIpuAnyMusicChannel = -1;
} // namespace

GameModeZozIpu::GameModeZozIpu(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_ZOZ_IPU) {
    m_modeMachine = createGameObject<UtilMode<GameModeZozIpu>>(this);
    if (m_modeMachine != nullptr) {
        // The phases are added in the order the sequence runs them, and changeMode() picks one by
        // its PHASE_ constant, so this order and the constants must be changed together.
        m_modeMachine->addMode(&GameModeZozIpu::enterBlack, &GameModeZozIpu::updateBlack, nullptr);
        m_modeMachine->addMode(&GameModeZozIpu::enterWall, &GameModeZozIpu::updateWall, nullptr);
        m_modeMachine->addMode(&GameModeZozIpu::enterBlackOut, &GameModeZozIpu::updateBlackOut, nullptr);
    }
}

GameModeZozIpu::~GameModeZozIpu() {
    destroyGameObject(m_modeMachine);
    destroyGameObject(m_pictures);
}

void GameModeZozIpu::start() {
    // The wall phase later waits for the music to stop, so these fades also help decide how long
    // the sequence lasts.
    SoundUtil::fadeOutBgm(kFadeSeconds, 0);
    SoundUtil::fadeOutBgm(kFadeSeconds, 1);
    if (m_modeMachine != nullptr)
        m_modeMachine->changeMode(PHASE_BLACK);
}

bool GameModeZozIpu::update(float dt) {
    // The phases run before the pictures, so a cross-fade begun by a phase in this update is
    // already stepped by it.
    if (m_modeMachine != nullptr)
        m_modeMachine->update(dt);
    if (m_pictures != nullptr)
        m_pictures->update(dt);
    return true;
}

bool GameModeZozIpu::render() {
    if (m_pictures != nullptr)
        m_pictures->render();
    return true;
}

// The pictures are created on entering this phase, not in the constructor, so update() and
// render() must cope with a null pointer until then.
void GameModeZozIpu::enterBlack() {
    m_pictures = createGameObject<IpuManager>();
    if (m_pictures != nullptr)
        m_pictures->show(IPU_BLACK_BG, false);
}

int32_t GameModeZozIpu::updateBlack(float) {
    // Missing pictures count as a finished fade, so the sequence moves on without them.
    if (m_pictures == nullptr || !m_pictures->isAnyFading())
        m_modeMachine->changeMode(PHASE_WALL);
    return 0;
}

void GameModeZozIpu::enterWall() {
    m_holdTimer = kMinWallSeconds;
    if (m_pictures != nullptr)
        m_pictures->crossFade(IPU_ZOZ_WALL, kFadeSeconds);
}

// The timer is tested before it is lowered and must be below zero. With a hold of 1.0 and steps of
// 0.5 the tests see 1.0, 0.5, 0.0 and -0.5, so the fourth update is the first that can leave the
// phase.
int32_t GameModeZozIpu::updateWall(float dt) {
    // Both must hold: the wall has stood its time and the music has stopped.
    if (m_holdTimer < 0.0f && !SoundUtil::isBgmPlaying(kZozIpuAnyMusicChannel))
        m_modeMachine->changeMode(PHASE_BLACK_OUT);
    m_holdTimer -= dt;
    return 0;
}

void GameModeZozIpu::enterBlackOut() {
    if (m_pictures != nullptr)
        m_pictures->crossFade(IPU_BLACK_BG, kFadeSeconds);
}

int32_t GameModeZozIpu::updateBlackOut(float) {
    if (m_pictures != nullptr && m_pictures->isAnyFading())
        return 0;
    const GAMEMODE_CREATE_DATA title(GAME_MODE_TYPE_TITLE);
    // The layer is cleared before the title is pushed; in the other order the clearing would apply
    // to the title's request as well.
    clearLayer(getLayer());
    pushMode(getLayer(), title);
    // The title starts with the option settings at their defaults.
    SystemDataOption::resetToDefaults();
    return 0;
}
