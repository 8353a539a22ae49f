// The battle camera manager.
#include "battle/presentation/camera/BtlCameraMgr.h"

#include "battle/model/BattleEvents.h"

#include "battle/model/BtlBoss.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "battle/presentation/camera/BtlCameraScripts.h"
#include "battle/presentation/BattleView.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "camera/EventExecCamera.h"
#include "vxgl/math/Random.h"

namespace {

// Chooses which camera shot plays in battle and for how long. Events and direct calls pick a
// scene, setScene sets how many shots it has and which one opens, and playShot starts the script
// and the timer. When the timer runs out, update moves on to another shot of the same scene.
// Scene, shot and position together form the key for both the script and the duration, so they
// must be set before playShot runs.
constexpr int32_t kAlternativeMotionVar = 41;
constexpr float kShotTimerNone = BtlCameraMgr::kNoTimer;

// How long a shot lasts, by scene, shot and party position (kShotTimerNone: until another scene is set).
float cameraShotSeconds(int32_t scene, int32_t shot, int32_t position) {
    // A position outside 0 to 2, such as the -1 used for characters outside the party, takes the
    // times of position 0.
    const int32_t p = position >= 0 && position <= 2 ? position : 0;
    auto byPosition = [p](float a, float b, float c) { return p == 0 ? a : p == 1 ? b : c; };
    switch (scene) {
    case 0:
        switch (shot) {
        case 0: return byPosition(9.0f, 8.5f, 7.0f);
        case 1: return byPosition(34.5f, 33.0f, 8.0f);
        case 2: case 3: return 25.0f;
        case 4: return 15.7f;
        case 5: return 6.0f;
        case 10: return 18.5f;
        default: return kShotTimerNone;
        }
    case 1:
    case 3:
        switch (shot) {
        case 0: return 10.5f;
        case 1: return byPosition(35.0f, 35.0f, 32.0f);
        case 2: return 11.0f;
        case 3: case 4: return 25.0f;
        case 5: return 15.7f;
        case 6: return 6.0f;
        case 7: return 9.5f;
        default: return kShotTimerNone;
        }
    case 2:
        switch (shot) {
        case 0: return byPosition(16.0f, 19.0f, 17.0f);
        case 1: return 10.0f;
        case 2: return 18.5f;
        case 3: case 4: return 25.0f;
        case 5: return 15.7f;
        case 6: return 6.0f;
        case 7: return 9.5f;
        default: return kShotTimerNone;
        }
    // Scene 4 has two shots: the first lasts 0.8 seconds, then update can only pick shot 1, which
    // stays until another scene is set. Scene 9 works the same way with 0.7 seconds.
    case 4: return shot == 0 ? 0.8f : kShotTimerNone;
    case 5: return shot == 0 ? 15.7f : shot == 1 ? 6.0f : shot == 2 ? 9.5f : kShotTimerNone;
    case 9: return shot == 0 ? 0.7f : kShotTimerNone;
    default: return kShotTimerNone;
    }
}

} // namespace

bool BtlCameraMgr::isBossBattle() const {
    const BtlBoss* boss = m_battle != nullptr ? m_battle->getBoss() : nullptr;
    return boss != nullptr && boss->isBossBattle();
}

// A count of zero or less gives 0 and so avoids a division by zero.
int32_t BtlCameraMgr::randomBelow(int32_t n) const { return n > 0 ? randRaw() % n : 0; }

// Counts the timer down and changes shots when it ends. With 4 shots and shot 2 just played, the
// random step of 0 to 2 leads to shot 3, 0 or 1. A scene with a single shot and no forced one
// stays as it is.
bool BtlCameraMgr::update(float dt) {
    // A timer at or below zero is idle. If playShot starts nothing after the timer has run out, no
    // further shot follows until something sets the timer again.
    if (m_timer > 0.0f) {
        m_timer -= dt;
        if (m_timer <= 0.0f) {
            if (m_forcedShot != -1) {
                m_shot = m_forcedShot;
                // The forced shot is cleared before it plays, so it is used once.
                m_forcedShot = -1;
                playShot();
            } else if (m_shotCount > 1) {
                // Never the shot that just played.
                m_shot = (m_shot + 1 + randomBelow(m_shotCount - 1)) % m_shotCount;
                playShot();
            }
        }
    }
    return true;
}

void BtlCameraMgr::setScene(int32_t scene, int32_t position) {
    m_scene = scene;
    m_position = position;
    // A follow-up shot left from the previous scene must not appear in the new one.
    m_forcedShot = -1;
    const bool boss = isBossBattle();
    switch (scene) {
    case 0:
        m_shotCount = boss ? 6 : 4;
        // Only shots 0 and 1 can open this scene; the rest are reached through update.
        m_shot = randomBelow(2);
        break;
    case 1:
        m_shotCount = boss ? 7 : 5;
        m_shot = randomBelow(3);
        break;
    case 2:
    case 3:
        m_shotCount = 8;
        m_shot = randomBelow(3);
        break;
    case 4:
        m_shotCount = 2;
        m_shot = 0;
        break;
    case 5:
        // The third shot joins the choice only at a chain count of exactly 2.
        m_shotCount = m_battle != nullptr && m_battle->getChainCount() == 2 ? 3 : 2;
        m_shot = randomBelow(m_shotCount);
        break;
    case 6:
        m_shotCount = 2;
        m_shot = randomBelow(2);
        break;
    case 9:
        m_shotCount = 2;
        m_shot = 0;
        break;
    case 7:
    case 8:
    case 10:
    case 11:
    case 12:
        m_shotCount = 1;
        m_shot = 0;
        break;
    // An unknown scene keeps the previous shot and shot count.
    default:
        break;
    }
    playShot();
}

void BtlCameraMgr::takeEvents(const BattleEvents& events) {
    // Events are taken in order and each scene starts at once, so the last camera event decides
    // what stays on screen.
    for (const BattleEvent& event : events.all()) {
        if (event.kind == BattleEventKind::CameraFocused)
            focusChara(event.target);
        else if (event.kind == BattleEventKind::CameraShotRequested)
            setScene(event.code, event.value);
    }
}

void BtlCameraMgr::focusChara(BtlChara* chara) {
    if (chara == nullptr)
        return;
    if (chara->getSide() != BTL_SIDE_PARTY)
        setScene(isBossBattle() ? 5 : 4, -1);
    else
        setScene(partyScene(chara), chara->getPartyPosition());
}

void BtlCameraMgr::startTargetScene(BtlChara* chara) {
    if (chara == nullptr)
        return;
    setScene(chara->getSide() == BTL_SIDE_PARTY ? 8 : isBossBattle() ? 7 : 6, -1);
}

// Changes the scene without starting a shot: the running picture stays for kWatchSeconds, then
// update picks the next shot from the new scene.
void BtlCameraMgr::watchChara(BtlChara* chara) {
    if (chara == nullptr)
        return;
    m_scene = partyScene(chara);
    m_timer = kWatchSeconds;
    m_position = chara->getPartyPosition();
}

// Party scenes run from 0 to 3: the battle variable adds 2 and a pinch adds 1. A character in a
// pinch who is guarding counts as normal, so with the variable set it gets scene 2 rather than 3.
int32_t BtlCameraMgr::partyScene(const BtlChara* chara) const {
    const int32_t base = m_battle != nullptr && m_battle->getBattleVar(kAlternativeMotionVar) != 0 ? 2 : 0;
    const bool pinch = chara != nullptr && chara->getFlag(BTL_FLAG_PINCH) && !chara->getFlag(BTL_FLAG_GUARDING);
    return base + (pinch ? 1 : 0);
}

void BtlCameraMgr::resetCommandQueue() {
    BtlCamera* camera = m_battle != nullptr ? m_battle->getCamera() : nullptr;
    if (EventExecCamera* exec = camera != nullptr ? camera->getEventExec() : nullptr)
        exec->resetQueue();
}

void BtlCameraMgr::reset() {
    // Without a running timer update starts no shots. Scene and shot count keep their values until
    // the next setScene or watchChara.
    m_timer = kNoTimer;
    m_shot = 0;
    m_forcedShot = -1;
    m_position = -1;
    resetCommandQueue();
    btlcamera::cameraReset(m_battle);
    if (m_battle != nullptr)
        m_battle->resetCameraFov();
}

void BtlCameraMgr::playShot() {
    // The queue is emptied before any check, so commands of the old shot are dropped even when the
    // new one cannot play.
    resetCommandQueue();
    if (m_scene < 0 || m_scene >= kSceneCount)
        return;
    btlcamera::ShotKey key;
    key.scene = m_scene;
    key.shot = m_shot;
    key.position = m_position;
    const BtlBoss* boss = m_battle != nullptr ? m_battle->getBoss() : nullptr;
    key.bossType = boss != nullptr ? boss->getBossType() : -1;
    // The character a script names must be on the stage; without it the shot plays nothing.
    const BtlCharaMgr* charas = m_battle != nullptr ? m_battle->getCharaMgr() : nullptr;
    const BtlChara* given = nullptr;
    switch (btlcamera::shotSubject(key)) {
    case btlcamera::ShotSubject::Hero:
        given = charas != nullptr ? charas->findByCharaId(0) : nullptr;
        break;
    case btlcamera::ShotSubject::Boss:
        given = boss != nullptr ? boss->getBossChara() : nullptr;
        break;
    case btlcamera::ShotSubject::Support:
        given = charas != nullptr ? charas->getSupportChara() : nullptr;
        break;
    case btlcamera::ShotSubject::None:
        given = nullptr;
        break;
    }
    // Returning here leaves the timer as it was, so a timer still running from the previous shot
    // will bring the next choice.
    if (btlcamera::shotSubject(key) != btlcamera::ShotSubject::None && given == nullptr)
        return;
    // A shot without a subject passes character id 0. If the script does not play, neither the
    // counter nor the timer changes.
    if (!btlcamera::playCameraShot(m_battle, key, given != nullptr ? given->getCharaId() : 0))
        return;
    ++m_shotsPlayed;
    m_timer = cameraShotSeconds(m_scene, m_shot, m_position);
    // Shot 0.1.2 is followed by the lingering shot 0.10, after which the choice goes on from 1.
    if (m_scene == 0 && m_shot == 1 && m_position == 2)
        m_forcedShot = 10;
    // This has to come after the timer is set: shot 10 lasts 18.5 seconds, while shot 1 at
    // position 2 would give 8.
    if (m_scene == 0 && m_shot == 10)
        m_shot = 1;
}
