// The field enemy's brain.
#include "field/brain/FMBrainEnemy.h"

#include <algorithm>
#include <cmath>

#include "field/battle/EncountTable.h"
#include "field/data/FMDataEnemy.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/brain/FMScriptCall.h"
#include "platform/system/Crt.h"
#include "vxgl/math/Random.h"

namespace {

// Decides what a field enemy does: each update steps its mover, counts down a wait and then runs
// one field script, chosen by the think state and by whether the player is in range. The remaining
// methods supply sight tests, speeds, waits and destinations. Definition and placement distances
// are in metres while characters stand in field units, 100 to the metre, so ranges are scaled
// before they are compared. Random draws run inside a scope on the brain's own state, which
// setEncountData seeds anew from the placement.
constexpr float kEnemyUnitsPerMetre = 100.0f;
constexpr float kEnemyRadiansToDegrees = 57.29577951f;
constexpr float kEnemyDegreesToRadians = 0.017453292f;

// (0, 0, 1) turned about the vertical axis by yaw radians.
Vector3 forwardOfYaw(float yaw) { return Vector3(std::sin(yaw), 0.0f, std::cos(yaw)); }

// The angle in degrees between two ground-plane directions of unit length.
float angleBetweenDegrees(const Vector3& a, const Vector3& b) {
    // Rounding can carry the dot product of two unit vectors just past 1 or -1, where acos gives
    // no number, so it is clamped first.
    const float dot = std::clamp(a.getX() * b.getX() + a.getY() * b.getY() + a.getZ() * b.getZ(), -1.0f, 1.0f);
    return std::acos(dot) * kEnemyRadiansToDegrees;
}

// A random integer in [-32768, 32767] over 32767.
float randomUnitSpread() { return float(randRange(-32768, 32767)) / 32767.0f; }

// The brain's own generator state, from the run's seed and the enemy's placement: every enemy
// draws its own sequence, the same on every run with the same seed.
uint32_t enemyRandomState(int32_t placementId) {
    // The products are formed before the exclusive or, and unsigned overflow simply wraps. A
    // placement id of -1 makes the second product 0, leaving the seed's product alone.
    return platform::getSeed() * 2654435761u ^ (uint32_t(placementId) + 1u) * 40503u;
}

} // namespace

// The p numbers beside the fields run five above the index into params: params[0] is p5 and
// params[13] is p18.
FMEnemyDefinition FMEnemyDefinition::fromRecord(const FMEnemyRecord& record) {
    FMEnemyDefinition d;
    d.scale = record.scale;
    d.walkSpeed = record.params[0];        // p5
    d.chaseSpeed = record.params[1];       // p6
    d.waitTime = record.params[2];         // p7
    d.roamRadius = record.params[4];       // p9
    d.territoryRadius = record.params[5];  // p10
    d.sightDistance = record.params[13];   // p18
    d.sightAngle = record.params[14];      // p19
    d.sightScript = record.sightScript;
    d.roamScript = record.roamScript;
    return d;
}

FMBrainEnemy::FMBrainEnemy(FMICharacter& owner, const FMEnemyDefinition* definition)
    : FMBrainBase(&owner), m_owner(owner), m_hasDefinition(definition != nullptr),
      m_randomState(enemyRandomState(-1)) {
    if (definition == nullptr)
        return;
    // The definition is copied, so the caller may pass a local one, as makeFieldBrainOfKind does.
    // Without a definition the constructor has already returned and no script is loaded.
    m_definition = *definition;
    for (const std::string* name : {&m_definition.sightScript, &m_definition.roamScript})
        loadFieldScript(name->c_str());
    loadFieldScript(kJoinScript);
    loadFieldScript(kBreakAwayScript);
}

void FMBrainEnemy::reset() {
    platform::ThreadRandScope draws(m_randomState);
    // The random first wait spreads the enemies' first scripts over several frames.
    m_waitTimer = randRangeFloat(0.0f, kFirstWaitSeconds);
}

void FMBrainEnemy::applyData() {
    const float s = m_hasDefinition ? m_definition.scale : 1.0f;
    setScale(Vector3(s, s, s));
}

void FMBrainEnemy::setEncountData(const FMEnemyPlacement* placement) {
    // The pointer is kept and read later by the range and origin methods, so the placement must
    // outlive its use here. Seeding comes before the encounter is picked, which ties the pick to
    // the run's seed and the placement.
    m_placement = placement;
    m_randomState = enemyRandomState(placement != nullptr ? placement->placementId : -1);
    platform::ThreadRandScope draws(m_randomState);
    if (placement != nullptr)
        m_encountGroup = pickEncountRecord(placement->encountKey);
}

Vector3 FMBrainEnemy::currentPlayerPosition() const {
    const FMICharacter* player = FMGlobal::getPlayer();
    return player != nullptr ? player->getPosition() : Vector3(0.0f);
}

bool FMBrainEnemy::update(float dt) {
    // Brains think on job workers in no fixed order: the scripts' draws come from the brain's own
    // generator.
    platform::ThreadRandScope draws(m_randomState);
    FMBrainBase::update(dt);
    // A mover step that jumps more than the longest step is a broken mover: it is dropped and
    // the enemy does not move this frame.
    const Vector3 before = getPosition();
    const Vector3 step = stepMover(dt);
    if (step.getX() * step.getX() + step.getY() * step.getY() + step.getZ() * step.getZ() >
        kLongestStep * kLongestStep) {
        // stepMover has already stored the new position, so the old one must be written back;
        // setPosition also clears the mover, and the jump is not repeated next frame.
        setPosition(before);
        setMoveDelta(Vector3(0.0f));
    } else {
        setMoveDelta(step);
    }
    stepRotationAndScale(dt);
    // The frame in which the wait reaches 0 still returns false; scripts run from the next update
    // on.
    if (m_waitTimer > 0.0f) {
        m_waitTimer = std::max(0.0f, m_waitTimer - dt);
        return false;
    }
    switch (m_thinkState) {
    case THINK_STATE_NORMAL:
        if (isHold())
            runScript(kWaitScript);
        else if (m_hasDefinition)
            runScript(isRangeIn(currentPlayerPosition()) ? m_definition.sightScript : m_definition.roamScript);
        return true;
    case THINK_STATE_JOIN:
        runScript(kJoinScript);
        // The join script runs each update until the state is 2, and the normal scripts take over
        // on the following update.
        if (getState() == 2)
            setThinkState(THINK_STATE_NORMAL);
        return true;
    case THINK_STATE_BREAK_AWAY:
        runScript(kBreakAwayScript);
        return true;
    default:
        return false;
    }
}

void FMBrainEnemy::runScript(const std::string& name) {
    m_lastScript = name;
    // The answer is not used: a missing or failing script leaves the enemy where it is.
    if (!name.empty())
        runFieldScriptFor(m_owner.activeScriptFlag(), name.c_str());
}

// Tests sight on the ground plane, ignoring height. The distance is in metres, the half angle in
// degrees and the yaw in radians. NPC brains use the same test to notice the player.
bool FMBrainEnemy::isInSight(const FMICharacter& owner, const Vector3& own, float yaw, const Vector3& target,
                             float distance, float halfAngle, bool anyDirection) {
    const float d = distance * kEnemyUnitsPerMetre;
    const Vector3 diff(target.getX() - own.getX(), 0.0f, target.getZ() - own.getZ());
    const float q = diff.getX() * diff.getX() + diff.getZ() * diff.getZ();
    // A target straight above, below or on the owner has no direction; leaving here also avoids a
    // division by zero.
    if (q <= 0.0f)
        return false;
    const float length = std::sqrt(q);
    const Vector3 toward(diff.getX() / length, 0.0f, diff.getZ() / length);
    const float angle = angleBetweenDegrees(toward, forwardOfYaw(yaw));
    // Squares are compared, with the limit included: a distance of 5 gives d = 500, and a target
    // 300 and 400 units off along the two axes has q = 250000 and still counts. The line test
    // comes last, so it runs only for targets that pass the others.
    return (anyDirection || halfAngle >= angle) && d * d >= q && !owner.isLineBlocked(target, kSightMask);
}

// The territory is a circle around the placement, not around the enemy. Without a placement or
// definition nothing is in range, so the enemy keeps to its roam script and walking speed.
bool FMBrainEnemy::isMaxRangeIn(const Vector3& position) const {
    if (m_placement == nullptr || !m_hasDefinition)
        return false;
    const Vector3 origin = m_placement->position * kEnemyUnitsPerMetre;
    const float dx = position.getX() - origin.getX();
    const float dz = position.getZ() - origin.getZ();
    const float b = m_definition.territoryRadius * kEnemyUnitsPerMetre;
    return dx * dx + dz * dz <= b * b;
}

bool FMBrainEnemy::isRangeIn(const Vector3& position) const {
    // A player outside the territory is ignored however near it stands. The stored sight angle is
    // the full cone, so 90 allows 45 degrees to either side, and a forced-encounter owner sees in
    // any direction.
    if (!isMaxRangeIn(position))
        return false;
    return isInSight(m_owner, getPosition(), getRotation().getY(), position, m_definition.sightDistance,
                     m_definition.sightAngle * 0.5f, m_owner.isForceEncount());
}

float FMBrainEnemy::getMoveSpeed() const {
    if (!m_hasDefinition)
        return 0.0f;
    return (isRangeIn(currentPlayerPosition()) ? m_definition.chaseSpeed : m_definition.walkSpeed) * kEnemyUnitsPerMetre;
}

float FMBrainEnemy::getWaitTime() const {
    if (!m_hasDefinition)
        return 0.0f;
    platform::ThreadRandScope draws(m_randomState);
    // The wait falls between half and all of the defined time: 4 seconds gives 2 to 4.
    return randRangeFloat(m_definition.waitTime * 0.5f, m_definition.waitTime);
}

Vector3 FMBrainEnemy::getOriginPosition() const {
    // This is the placement's own value in metres, unlike getRandomRangePosition, which answers in
    // field units.
    return m_placement != nullptr ? m_placement->position : Vector3(0.0f);
}

Vector3 FMBrainEnemy::getOriginRotation() const {
    const Vector3 rotation = m_owner.getRotation();
    if (m_placement == nullptr)
        return rotation;
    return Vector3(rotation.getX(), m_placement->direction, rotation.getZ());
}

Vector3 FMBrainEnemy::getPositionToPlayerLeave(float distance) const {
    const Vector3 own = getPosition();
    const Vector3 away = own - currentPlayerPosition();
    const float length = away.length();
    // Standing on the player there is no way away from it: the enemy stays.
    if (!(length > 0.0f))
        return own;
    // Dividing by the length makes the direction a unit one: a distance of 2 with the player 400
    // units off gives a factor of 0.5 and a point 200 units further away.
    return own + away * (distance * kEnemyUnitsPerMetre / length);
}

Vector3 FMBrainEnemy::getPositionToPlayerBehind() const {
    // A point behind the player as seen from the enemy, one to three metres past it. Both
    // positions are in field units here, so the direction is taken between them as they are.
    const Vector3 player = currentPlayerPosition();
    const Vector3 away = player - getPosition();
    const float length = away.length();
    if (!(length > 0.0f))
        return player;
    platform::ThreadRandScope draws(m_randomState);
    return player + away * (randRangeFloat(1.0f, 3.0f) * kEnemyUnitsPerMetre / length);
}

Vector3 FMBrainEnemy::getRandomRangePosition() const {
    if (m_placement == nullptr || !m_hasDefinition)
        return Vector3(0.0f);
    const Vector3 o = m_placement->position * kEnemyUnitsPerMetre;
    const float r = m_definition.roamRadius * kEnemyUnitsPerMetre;
    const float b = m_definition.territoryRadius * kEnemyUnitsPerMetre;
    Vector3 p = o;
    platform::ThreadRandScope draws(m_randomState);
    // The draw covers a square around the placement, and the territory is tested as a square too,
    // so a corner outside the circle of isMaxRangeIn can pass. If no try fits, the last point
    // drawn is returned.
    for (int32_t attempt = 0; attempt < kRoamTries; ++attempt) {
        const float u = randomUnitSpread();
        const float w = randomUnitSpread();
        p = Vector3(o.getX() + r * u, o.getY(), o.getZ() + r * w);
        if (p.getX() >= o.getX() - b && p.getX() <= o.getX() + b && p.getZ() >= o.getZ() - b &&
            p.getZ() <= o.getZ() + b)
            break;
    }
    return p;
}

Vector3 FMBrainEnemy::getPositionToPlayerEscape(float angle) const {
    const Vector3 back = forwardOfYaw(getRotation().getY()) * -1.0f;
    const float base = angleBetweenDegrees(back, Vector3(0.0f, 0.0f, 1.0f)) - angle * 0.5f;
    // Without a definition both radii are 0, so the first try passes and gives the enemy's own
    // position.
    const float c = m_hasDefinition ? m_definition.roamRadius * kEnemyUnitsPerMetre : 0.0f;
    const float b = m_hasDefinition ? m_definition.territoryRadius * kEnemyUnitsPerMetre : 0.0f;
    const Vector3 own = getPosition();
    Vector3 p = own;
    platform::ThreadRandScope draws(m_randomState);
    for (int32_t attempt = 0; attempt < kRoamTries; ++attempt) {
        const float heading = base + randRangeFloat(0.0f, angle);
        const float length = randRangeFloat(c * 0.5f, c);
        p = own + forwardOfYaw(heading * kEnemyDegreesToRadians) * length;
        if (std::fabs(p.getX() - own.getX()) <= b && std::fabs(p.getZ() - own.getZ()) <= b)
            break;
    }
    return p;
}

void FMBrainEnemy::bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t) {
    setPosition(position);
    setRotation(rotation);
    setScale(scale);
    // Binding again ends a join or break-away; the break-away case in update has no way out of its
    // own.
    m_thinkState = THINK_STATE_NORMAL;
}
