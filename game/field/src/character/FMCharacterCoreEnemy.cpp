// The enemy side of the character core: candidates drawn from the placement table, the state of
// each placement per map, spawning, group fades with the delayed refill, and encounters.
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/gamemode/CurrentModeShortcuts.h"

#include "FMCharacterCoreEnemyRecords.h"
#include "core/event/EventManager.h"
#include "event/chara/Chara.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMModeLink.h"
#include "field/data/FMDataEnemy.h"
#include "field/data/FMDataInformation.h"
#include "field/effect/FMEffectCore.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorldFacts.h"
#include "menu/MissionManager.h"
#include "save/sections/UserDataDate.h"
#include "vxgl/math/Random.h"

namespace {

// The clock the clear drop is timed by reads 0:00.
constexpr int32_t kClearDropClockHour = 0;
constexpr int32_t kClearDropClockMinute = 0;

bool defaultEnemyRoll(int32_t percentage) { return randPercent(percentage); }

} // namespace

namespace enemyrollrecords {

// Returns a reference to the stored function pointer, so assigning through it replaces the roll
// for every later draw. Being a function static, it is initialised on first use and does not
// depend on the order in which globals are set up.
FMCharacterCore::PercentRoll& enemyRoll() {
    static FMCharacterCore::PercentRoll roll = &defaultEnemyRoll;
    return roll;
}

// A namespace-scope const has internal linkage by default; the extern is what makes this one
// reachable from other translation units, for instance to put the default roll back after
// enemyRoll() was changed.
extern const FMCharacterCore::PercentRoll g_defaultEnemyRoll = &defaultEnemyRoll;

} // namespace enemyrollrecords

namespace {

using enemyrollrecords::enemyRoll;

// A null event queue counts as nothing running.
bool isEventQueued() {
    const EventManager* events = FMModeLink::runningEventQueue();
    return events != nullptr && events->isEventRunning();
}

// The fade colour of a group fade, by time zone (morning, noon, evening, night).
Vector4 enemyFadeColor(int32_t timeZone) {
    switch (timeZone) {
    case 0: return Vector4(0.0f, 1.0f, 1.0f, 1.0f);
    case 1: return Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    case 2: return Vector4(1.0f, 0.64f, 0.0f, 1.0f);
    // Night shares this branch with any value outside 0 to 2.
    default: return Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

} // namespace

// Rebuilds m_enemyCandidates for the current map and group without creating anything. Certain
// entries go straight in, the others are drawn by chance until the map's limit is reached.
void FMCharacterCore::collectEnemyCandidates(int32_t group) {
    const int32_t map = getCurrentFieldMapId();
    const MissionManager* missions = MissionManager::peekInstance();
    const int32_t mission = missions != nullptr ? missions->getCurrentMission() : -1;
    // The lookup is made for its side effect: it creates the map's entry. setEnemyState ignores
    // maps without one, so without this line the states written by createEnemy would be lost.
    m_enemyStates[map];
    m_enemyCandidates.clear();
    const FMDataInformation* info = FMDataInformation::getInstance();
    const FMAreaRecord* area = info != nullptr ? info->getAreaInfo(map) : nullptr;
    const FMDataEnemy* table = FMDataEnemy::getInstance();
    if (area == nullptr || table == nullptr)
        return;

    std::vector<std::pair<const FMEnemyPlacement*, const FMEnemyRecord*>> pool;
    for (int32_t row = 0; row < FMDataEnemy::kRowCount; ++row) {
        const FMEnemyPlacement* r = table->getPlacement(row);
        if (r == nullptr)
            break;
        if (!table->matchPlacement(row, map, -1, group))
            continue;
        // A value of -1 in either column means no condition. Without a mission manager the mission
        // is -1, so rows that demand a mission are skipped while rows that merely exclude one
        // still pass.
        if ((r->missionIs != -1 && r->missionIs != mission) || (r->missionIsNot != -1 && r->missionIsNot == mission))
            continue;
        for (int32_t e = 0; e < FMDataEnemy::kRowCount; ++e) {
            const FMEnemyRecord* record = table->getEnemyRecord(e);
            if (record == nullptr)
                break;
            if (record->id != r->placementId)
                continue;
            // Only a placement with no recorded state, or one that was withdrawn (kEnemyGone), may
            // come back. One that is still present is left out, which prevents a refill from
            // doubling it.
            const int32_t state = getEnemyState(map, record->id);
            if (state != -1 && state != kEnemyGone)
                continue;
            // Entries at 100 percent, and those of kinds 1 to 5 whatever their percentage, skip
            // both the roll and the limit. Kind 0 below 100 goes to the pool, and any other kind
            // below 100 is dropped.
            if (record->spawnPercent >= 100)
                m_enemyCandidates.emplace_back(r, record);
            else if (record->spawnKind == 0)
                pool.emplace_back(r, record);
            else if (record->spawnKind >= 1 && record->spawnKind <= 5)
                m_enemyCandidates.emplace_back(r, record);
        }
    }
    // Higher chances are rolled first, and the stable sort keeps table order among equals: 30, 60,
    // 30 becomes 60, then the first 30, then the second.
    std::stable_sort(pool.begin(), pool.end(),
                     [](const auto& a, const auto& b) { return a.second->spawnPercent > b.second->spawnPercent; });

    // The draw goes round the pool until the map is full; a pass in which no entry can hit any
    // more (every chance left is 0) ends it instead of spinning forever.
    const size_t limit = area->enemyLimit;
    size_t index = 0;
    bool passCanHit = false;
    // Living enemies and certain candidates both count towards the limit. With a limit of 5, 2
    // enemies alive and 1 certain candidate, at most 2 entries are drawn from the pool.
    while (m_enemies.size() + m_enemyCandidates.size() < limit && !pool.empty()) {
        // Checked only at the head of the pool. If the last entry with a chance is taken in
        // mid-pass, the rest of that pass still runs before the next check ends the loop.
        if (index == 0) {
            passCanHit = std::any_of(pool.begin(), pool.end(), [](const auto& p) { return p.second->spawnPercent > 0; });
            if (!passCanHit)
                break;
        }
        if (enemyRoll()(pool[index].second->spawnPercent)) {
            m_enemyCandidates.push_back(pool[index]);
            // The erase moves the next entry into this index, so index must not advance here or
            // that entry would miss its roll in this pass.
            pool.erase(pool.begin() + std::ptrdiff_t(index));
        } else {
            ++index;
        }
        if (index >= pool.size())
            index = 0;
    }
}

// Turns the collected candidates into enemies. Without force, a placement marked defeated since
// the collection is passed over.
void FMCharacterCore::spawnEnemyCandidates(bool force) {
    const int32_t map = getCurrentFieldMapId();
    // Iterating over a copy keeps the loop valid even if something set off by createEnemy changes
    // m_enemyCandidates.
    const auto candidates = m_enemyCandidates;
    for (const auto& [row, record] : candidates)
        if (force || getEnemyState(map, record->id) != kEnemyDefeated)
            createEnemy(record->charaId, record->spawnKind, row, 0);
}

void FMCharacterCore::respawnEnemies(int32_t group) {
    collectEnemyCandidates(group);
    spawnEnemyCandidates(true);
}

// Builds one enemy from its placement row and adds it to m_enemies. When it returns false, neither
// the list nor the placement's state has been touched.
bool FMCharacterCore::createEnemy(int32_t charaId, int32_t kind, const FMEnemyPlacement* row, int32_t thinkState) {
    const Factory& factory = getFactory();
    if (!factory.enemy || row == nullptr)
        return false;
    FMICharacter* enemy = factory.enemy(charaId, row, kind);
    if (enemy == nullptr)
        return false;
    enemy->initialize();
    enemy->setThinkState(thinkState);
    // Table positions are scaled by 100 for the field, so 1.5 in the row becomes 150. The
    // direction below is an angle about the vertical axis, converted to radians.
    enemy->setPosition(row->position * 100.0f);
    enemy->setRotation(Vector3(0.0f, row->direction * kFieldDegToRad, 0.0f));
    const FMDataEnemy* table = FMDataEnemy::getInstance();
    // The placement id doubles as the enemy record id, and the same number is the key under which
    // the state is stored. If no record is found, the scale falls back to 1.
    const FMEnemyRecord* record = table != nullptr ? table->findEnemyRecord(row->placementId) : nullptr;
    const float s = record != nullptr ? record->scale : 1.0f;
    if (FMBrainBase* brain = enemy->getBrain())
        brain->setScale(Vector3(s, s, s));
    enemy->setScale(Vector3(s, s, s));
    setEnemyState(getCurrentFieldMapId(), row->placementId, kEnemyPresent);
    enemy->recreateModel(false);
    enemy->createCollision(1.0f, 1.0f);
    m_enemies.push_back(enemy);
    return true;
}

bool FMCharacterCore::removeEnemyByFieldId(int32_t fieldId, int32_t state) {
    FMICharacter* enemy = findEnemyByFieldId(fieldId);
    if (enemy == nullptr)
        return false;
    // The key has to be read first, because the enemy no longer exists after eraseAndDestroy.
    const int32_t key = enemy->getEnemyRecordId();
    eraseAndDestroy(m_enemies, enemy);
    setEnemyState(getCurrentFieldMapId(), key, state);
    return true;
}

// States are cleared last, so nothing recorded during the removal survives.
void FMCharacterCore::removeAllEnemiesAndStates() {
    removeAllEnemies();
    clearAllEnemyStates();
}

// Writes only to a map that already has an entry; for any other map the call does nothing.
void FMCharacterCore::setEnemyState(int32_t map, int32_t key, int32_t state) {
    auto it = m_enemyStates.find(map);
    if (it != m_enemyStates.end())
        it->second[key] = state;
}

// Returns -1 both for an unknown map and for a placement without a recorded state, and
// collectEnemyCandidates treats that as free to spawn.
int32_t FMCharacterCore::getEnemyState(int32_t map, int32_t key) const {
    auto it = m_enemyStates.find(map);
    if (it == m_enemyStates.end())
        return -1;
    auto state = it->second.find(key);
    return state != it->second.end() ? state->second : -1;
}

// Empties the map's states but keeps its entry, so setEnemyState still works afterwards.
// clearAllEnemyStates drops the entries too, and states are then ignored until the next
// collectEnemyCandidates on that map.
void FMCharacterCore::clearEnemyStates(int32_t map) {
    auto it = m_enemyStates.find(map);
    if (it != m_enemyStates.end())
        it->second.clear();
}

void FMCharacterCore::clearAllEnemyStates() { m_enemyStates.clear(); }

// A map with no recorded states is not cleared, as nothing was ever placed there. Withdrawn
// placements do not block clearing: only a present one does.
bool FMCharacterCore::isMapCleared(int32_t map) const {
    auto it = m_enemyStates.find(map);
    if (it == m_enemyStates.end() || it->second.empty())
        return false;
    return std::none_of(it->second.begin(), it->second.end(),
                        [](const auto& entry) { return entry.second == kEnemyPresent; });
}

// Fades the group's enemies but leaves them in m_enemies. Unless immediate is set, it also arms
// the delayed refill that jobAnimateFadeout counts down.
void FMCharacterCore::fadeOutEnemies(bool immediate, int32_t group) {
    const Vector4 colour = enemyFadeColor(UserDataDate::getTimeCategory());
    // Same colour with zero alpha, so the fade changes only the opacity and not the hue.
    const Vector4 clear(colour[0], colour[1], colour[2], 0.0f);
    const FMDataEnemy* table = FMDataEnemy::getInstance();
    const int32_t map = getCurrentFieldMapId();
    for (FMICharacter* enemy : m_enemies) {
        const FMEnemyPlacement* r = table != nullptr ? table->findPlacement(map, enemy->getPlacementId(), group) : nullptr;
        // A non-immediate call with group -1 fades nobody, yet it still arms the refill below.
        if (r == nullptr || (!immediate && group == -1))
            continue;
        if (Chara* model = enemy->getModel()) {
            if (FMBrainBase* brain = enemy->getBrain())
                brain->setState(0);
            model->setColor(colour);
            model->fadeColor(clear, kEnemyFadeSeconds, 0);
        } else {
            enemy->setInView(false);
        }
    }
    if (!immediate)
        m_respawnPending = true;
}

void FMCharacterCore::placeEnemyGroup(int32_t group) { respawnEnemies(group); }

// Starts a fade for the group and notes the enemies in m_withdrawn; finishWithdrawal destroys them
// once the timer has run out.
void FMCharacterCore::withdrawEnemyGroup(bool keep, int32_t group) {
    const Vector4 colour = enemyFadeColor(UserDataDate::getTimeCategory());
    const Vector4 clear(colour[0], colour[1], colour[2], 0.0f);
    const FMDataEnemy* table = FMDataEnemy::getInstance();
    const int32_t map = getCurrentFieldMapId();
    SpinLockGuard guard(&m_listLock);
    for (FMICharacter* enemy : m_enemies) {
        if (table == nullptr || table->findPlacement(map, enemy->getPlacementId(), group) == nullptr)
            continue;
        // An enemy already on its way out is skipped, so a repeated call neither restarts its fade
        // nor lists it twice.
        if (std::find(m_withdrawn.begin(), m_withdrawn.end(), enemy->getSerial()) != m_withdrawn.end())
            continue;
        if (Chara* model = enemy->getModel()) {
            if (FMBrainBase* brain = enemy->getBrain())
                brain->setState(0);
            model->setColor(colour);
            model->fadeColor(clear, kEnemyFadeSeconds, 0);
        }
        // Serials are stored instead of pointers, because an enemy may be destroyed by other means
        // before the fade ends. finishWithdrawal looks each one up again and skips those it cannot
        // find.
        m_withdrawn.push_back(enemy->getSerial());
    }
    if (m_withdrawn.empty())
        return;
    // One timer serves the whole list, so a further call during a fade restarts the wait for
    // everyone already in it.
    m_withdrawTimer = kEnemyFadeSeconds;
    if (!keep)
        m_withdrawing = true;
}

void FMCharacterCore::finishWithdrawal(float dt) {
    if (m_withdrawn.empty())
        return;
    m_withdrawTimer -= dt;
    if (m_withdrawTimer > 0.0f)
        return;
    for (const uint32_t serial : m_withdrawn) {
        const auto found = std::find_if(m_enemies.begin(), m_enemies.end(),
                                        [serial](const FMICharacter* enemy) { return enemy->getSerial() == serial; });
        if (found == m_enemies.end())
            continue;
        FMICharacter* enemy = *found;
        // Marked as gone, not defeated, so that collectEnemyCandidates can offer the placement
        // again. The record id must be read before destroy.
        setEnemyState(getCurrentFieldMapId(), enemy->getEnemyRecordId(), kEnemyGone);
        m_enemies.erase(found);
        destroy(enemy);
    }
    m_withdrawn.clear();
    m_withdrawTimer = 0.0f;
    m_withdrawing = false;
}

// Counts towards the refill only while no event is running. An event pauses the timer without
// resetting it, so the wait resumes where it stopped.
bool FMCharacterCore::jobAnimateFadeout(const ambrix::Job::Arg& arg) {
    if (!m_respawnPending || FMModeLink::get() == nullptr || isEventQueued())
        return false;
    m_respawnTimer += arg.deltaTime;
    if (m_respawnTimer > kRespawnDelay) {
        // The visibility copies of this section walk the enemy list at the same time, so the
        // refill itself waits for the next frame's list pass (preAnimateChara).
        m_respawnDue = true;
        m_respawnTimer = 0.0f;
        m_respawnPending = false;
    }
    return false;
}

// Finds the nearest enemy the player strikes or, failing that, touches, and asks the mode for an
// encounter with it. A strike takes precedence over a touch even if another enemy is closer.
bool FMCharacterCore::checkEncounter(bool playerFlashing) {
    FMICharacter* player = m_player;
    if (player == nullptr)
        return false;
    float best = std::numeric_limits<float>::max();
    FMICharacter* found = nullptr;

    // Strike: the player's front point against each enemy's centre, in 3D.
    if (player->getBrain() != nullptr && player->isInWandHitWindow()) {
        const Vector3 strike = player->getFrontPosition();
        for (FMICharacter* enemy : m_enemies) {
            if (!enemy->checkInView(0.0f) || enemy->getBrain() == nullptr || !enemy->isModelReady() ||
                enemy->getThinkState() != THINK_STATE_NORMAL)
                continue;
            Vector3 centre = enemy->getPosition();
            // The position is at the enemy's base, so half the collision height lifts the point to
            // the middle of the body.
            centre[1] += enemy->getCollisionHeight() * 0.5f;
            const Vector3 d = centre - strike;
            const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (distance <= enemy->getCollisionRadius() + player->getReachRadius() && distance < best) {
                best = distance;
                found = enemy;
            }
        }
    }

    bool firstStrike = true;
    // A touch counts only when no strike landed and the player is not flashing. It clears
    // firstStrike, which is passed on to the encounter.
    if (found == nullptr && !playerFlashing) {
        firstStrike = false;
        // While the player's brain suppresses contacts, touching an enemy meets nobody.
        const FMBrainBase* playerBrain = player->getBrain();
        if (playerBrain == nullptr || !playerBrain->isContactSuppressed()) {
            // Touch radii are widened: a player radius of 40 gives 60 and an enemy radius of 50
            // gives 55, so contact starts at a horizontal distance of 115.
            const float rp = player->getCollisionRadius() * 1.5f;
            // The feet point of the player's model, not its stored position.
            const Vector3 feet = player->getJointPosition(1);
            const float top = feet[1] + player->getCollisionHeight();
            for (FMICharacter* enemy : m_enemies) {
                if (enemy->getBrain() == nullptr || !enemy->isModelReady() ||
                    enemy->getThinkState() != THINK_STATE_NORMAL)
                    continue;
                const Vector3 p = enemy->getPosition();
                const float bottom = p[1];
                const float enemyTop = bottom + enemy->getCollisionHeight();
                // Height is tested separately, with a tolerance of 10 either way. If the player
                // spans 0 to 150, an enemy whose base is at 155 can still be touched, while one at
                // 165 cannot.
                if (feet[1] - enemyTop > 10.0f || bottom - top > 10.0f)
                    continue;
                const float r = rp + enemy->getCollisionRadius() * 1.1f;
                const float dx = p[0] - feet[0];
                const float dz = p[2] - feet[2];
                const float d = std::sqrt(dx * dx + dz * dz);
                // Distance is measured on the ground plane only, and the closest touching enemy
                // wins.
                if (d * d <= r * r && d < best) {
                    best = d;
                    found = enemy;
                }
            }
        }
    }

    if (found == nullptr)
        return false;
    const int32_t fieldId = fieldIdOf(found);
    if (fieldId < 0)
        return false;
    const int32_t encountNo = found->getBrain() != nullptr ? found->getBrain()->getEncountGroup() : -1;
    const int32_t kind = found->getEnemyKind();
    FMICharacter* met = findByFieldId(fieldId);
    // Only the nearest enemy is considered. If it is a forced encounter the check ends here,
    // without trying the next nearest.
    if (met == nullptr || met->isForceEncount())
        return false;
    const FMModeLink* mode = FMModeLink::get();
    if (mode == nullptr)
        return false;
    // The result is true even when no askEncount callback is set; true means that an enemy was
    // met, not that a battle was started.
    if (mode->askEncount != nullptr)
        mode->askEncount(fieldId, encountNo, firstStrike, kind);
    return true;
}

// Sets or cancels the clear drop. Cancelling puts the value back to 100 and leaves the stored end
// time alone, since it is not read while the drop is inactive.
void FMCharacterCore::setClearDrop(bool on, int32_t hours, int32_t value) {
    m_clearDropActive = on;
    if (!on) {
        m_clearDropValue = 100;
        return;
    }
    const int32_t h = hours + kClearDropClockHour;
    // At most one day is carried over, so hours from 0 to 47 yield a valid hour. For example, 30
    // hours set on day 3 are stored as day 4, hour 6.
    m_clearDropDay = UserDataDate::getDay() + (h > 23 ? 1 : 0);
    m_clearDropHour = h > 23 ? h - 24 : h;
    m_clearDropMinute = kClearDropClockMinute;
    m_clearDropValue = value;
}

bool FMCharacterCore::jobAnimateClearDrop(const ambrix::Job::Arg& arg) {
    (void)arg;
    animateClearDrop();
    return false;
}

void FMCharacterCore::animateClearDrop() {
    if (!m_clearDropActive)
        return;
    FMEffectCore* effects = FMEffectCore::getInstance();
    // During an event the effect is stopped and flagged for restart. The return also postpones the
    // expiry check until the event is over.
    if (isEventRunning() && effects != nullptr) {
        effects->stopClearDropEffect();
        m_clearDropRestart = true;
        return;
    }
    const int32_t today = UserDataDate::getDay();
    const bool clockPast = kClearDropClockHour > m_clearDropHour ||
                           (kClearDropClockHour == m_clearDropHour && kClearDropClockMinute >= m_clearDropMinute);
    // The drop ends on any later day, or on the final day once the clock has reached the stored
    // time. A drop of 24 hours set on day 3 is stored as day 4, 0:00, and ends as soon as the day
    // reads 4.
    if (today > m_clearDropDay || (today >= m_clearDropDay && clockPast)) {
        setClearDrop(false, 0, 100);
        if (effects != nullptr)
            effects->stopClearDropEffect();
        return;
    }
    // The flag makes the restart happen once after an event instead of on every frame.
    if (effects != nullptr && m_clearDropRestart) {
        effects->restartClearDropEffect();
        m_clearDropRestart = false;
    }
}
