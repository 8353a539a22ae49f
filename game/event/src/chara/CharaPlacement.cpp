// The character's reference points (the offset kinds that cameras, effects, moves and battle
// placement ask for) and the turns toward a point.
#include <cmath>

#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "save/party/UserDataParty.h"

namespace {

Chara::BattleYawSource g_charaBattleYaw = nullptr;

// Points of the battle ground: where defenders stand, and the party's and the other side's camps.
constexpr float kCharaDefenceDistance = 350.0f;
constexpr float kCharaCampDistance = 400.0f;
// Below this distance a point counts as where the character stands.
constexpr float kCharaTowardEpsilon = 625.0f / 524288.0f;
constexpr float kCharaQuarterTurn = 1.5707963f;

float charaBattleYaw() {
    return g_charaBattleYaw != nullptr ? g_charaBattleYaw() : 0.0f;
}

// (0, 0, distance) turned about y by yaw.
Vector3 charaAhead(float yaw, float distance) {
    return Vector3(distance * std::sin(yaw), 0.0f, distance * std::cos(yaw));
}

Vector3 charaOnGround(const Vector3& p, const Vector3& offset) {
    return Vector3(p.getX() + offset.getX(), offset.getY(), p.getZ() + offset.getZ());
}

Vector3 charaRaised(const Vector3& p, float height) {
    return Vector3(p.getX(), p.getY() + height, p.getZ());
}

} // namespace

void Chara::setBattleYawSource(BattleYawSource source) {
    g_charaBattleYaw = source;
}

Vector3 Chara::getOffsetPosition(int32_t kind) const {
    // A character held at another's node stands where the link puts it, not at its own slot.
    const Vector3 p = m_parent != nullptr ? m_linkedWorld.translation() : m_transforms[0].translation;
    const int32_t row = m_rowCharaId;
    const float h = getCharaHeight(row);
    const float radius = getCharaRadius(row);
    const float ownYaw = m_transforms[0].rotation.getY();
    switch (kind) {
    case 0:  // MODEL_OFFSET_HOME
    case 26: // MODEL_OFFSET_ND_HOME
        return m_homePosition;
    case 1:
    case 17:
        return charaRaised(p, h * getCharaFoot(row));
    case 2:
    case 18:
        return charaRaised(p, h * getCharaBody(row));
    case 3:
    case 19:
        return charaRaised(p, h * getCharaFace(row));
    case 4:
    case 20:
        return charaRaised(p, h * getCharaHead(row));
    case 5:
    case 21:
        return charaRaised(p, h * getCharaExtra(row).getX());
    case 6:
    case 22:
        return charaRaised(p, h * getCharaExtra(row).getY());
    case 7:
    case 23:
        return charaRaised(p, h * getCharaExtra(row).getZ());
    case 8:
    case 24:
        return Vector3(p.getX(), 0.0f, p.getZ());
    case 9:
        return charaOnGround(p, charaAhead(charaBattleYaw(), -radius));
    case 10:
        return charaOnGround(p, charaAhead(ownYaw, radius));
    case 11:
        return charaOnGround(p, charaAhead(charaBattleYaw(), radius));
    case 12:
        return charaOnGround(p, charaAhead(ownYaw, -radius));
    case 13: // MODEL_OFFSET_DEFENCE: not relative to the character
        return Vector3(0.0f, 0.0f, kCharaDefenceDistance);
    case 14: // MODEL_OFFSET_CAMP: the party's side, or the other
        return Vector3(0.0f, 0.0f,
                       UserDataParty::findSlot(m_charaId) >= 0 ? kCharaCampDistance : -kCharaCampDistance);
    case 15:
        return Vector3(p.getX(), 0.0f, 0.0f);
    case 16:
        return Vector3(0.0f, 0.0f, p.getZ());
    case 25:
        return Vector3(p.getX(), 0.0f, p.getZ() + radius);
    case 27:
        return m_offset2;
    case 28:
    case 29: {
        const Vector3 ahead = charaAhead(ownYaw, radius);
        const float share = kind == 28 ? getCharaBody(row) : getCharaExtra(row).getY();
        return Vector3(p.getX() + ahead.getX(), p.getY() + h * share, p.getZ() + ahead.getZ());
    }
    default:
        return p;
    }
}

Vector3 Chara::getYawTo(const Vector3& position) const {
    const Vector3 foot = getOffsetPosition(1);
    const float dx = position.getX() - foot.getX();
    const float dz = position.getZ() - foot.getZ();
    if (dx == 0.0f && dz == 0.0f)
        return Vector3(0.0f, 0.0f, 0.0f);
    return Vector3(0.0f, std::atan2(dx, dz), 0.0f);
}

Vector3 Chara::getRotationTo(const Vector3& position) const {
    const Vector3 foot = getOffsetPosition(1);
    const float dx = position.getX() - foot.getX();
    const float dy = position.getY() - foot.getY();
    const float dz = position.getZ() - foot.getZ();
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    if (std::sqrt(horizontal * horizontal + dy * dy) < kCharaTowardEpsilon)
        return Vector3(0.0f, 0.0f, 0.0f);
    if (horizontal < kCharaTowardEpsilon)
        return Vector3(kCharaQuarterTurn, 0.0f, 0.0f);
    return Vector3(std::atan2(-dy, horizontal), std::atan2(dx, dz), 0.0f);
}
