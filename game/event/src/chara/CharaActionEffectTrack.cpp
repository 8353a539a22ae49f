// The action's effect keys against the motion time: start, hand-over, firing, ending and following.
#include "event/chara/CharaActionEffectTrack.h"

#include "CharaActionEffectTrackRecords.h"

#include "data/character/WrenActionList.h"
#include "ambrix/model/MotionEntry.h"
#include "event/chara/CharaActionOwner.h"
#include "event/chara/CharaEffectSlot.h"
#include "event/chara/CharaDataTable.h"

namespace {

// The default node finder: it asks the character itself for the node index. start() reads a
// negative result as "no such node" and drops the key.
int32_t findCharaNodeByName(const CharaActionOwner& chara, const char* name) {
    return chara.findActionNode(name);
}

} // namespace

namespace actiontrackrecords {

// Both hooks are shared by every track in the process, so replacing one changes all characters at
// once. g_defaultNodeFinder keeps the initial finder so that it can be put back.
CharaActionEffectTrack::NodeFinder g_actionNodeFinder = &findCharaNodeByName;
// Null means there is no ground ray, and follow() then leaves the effect at the height of its
// node.
CharaActionEffectTrack::GroundRay g_actionGroundRay = nullptr;
extern const CharaActionEffectTrack::NodeFinder g_defaultNodeFinder = &findCharaNodeByName;

} // namespace actiontrackrecords

namespace {

using actiontrackrecords::g_actionNodeFinder;
using actiontrackrecords::g_actionGroundRay;
using actiontrackrecords::g_defaultNodeFinder;

float actionFrameSeconds(int32_t frame) {
    return float(frame) / CharaActionEffectTrack::kFramesPerSecond;
}

// Whether a time t lies in the step from prev to now (across the range's ends when it wrapped).
bool actionTimePassed(float t, float prev, float now, float rangeStart, float rangeEnd, bool wrapped, bool startEdge) {
    // An unwrapped start edge is half open, so a time on a step boundary fires once: with t = 0.5,
    // the step 0.4 to 0.5 does not pass it and the step 0.5 to 0.6 does. A paused motion (prev
    // equal to now) passes no start. The end edge ignores prev and stays passed on each later
    // step, so an end jumped over is still noticed.
    if (!wrapped)
        return startEdge ? (t >= prev && t < now) : now > t;
    // After a wrap the step is two pieces, the tail of the range and its beginning. With a range
    // of 0 to 2 and a step from 1.9 to 0.1, both t = 1.95 and t = 0.05 are passed, while t = 1.0
    // is not.
    if (startEdge)
        return (t > prev && t <= rangeEnd) || (t >= rangeStart && t < now);
    return (t > prev && t <= rangeEnd) || (t >= rangeStart && now > t);
}

// Tells whether an action starting at time a begins inside the key's span, which start() requires
// before it hands over a running effect. A negative a means no start time was given, and then the
// key must begin at frame 0 or earlier. A negative endFrame means the key has no end.
bool actionKeyCovers(const ResidentEffectEntry& key, float a) {
    const float s = actionFrameSeconds(key.startFrame);
    if (a < 0.0f)
        return s <= 0.0f;
    return a >= s && (key.endFrame < 0 || a < actionFrameSeconds(key.endFrame));
}

} // namespace

void CharaActionEffectTrack::setGroundRay(GroundRay ray) {
    g_actionGroundRay = ray;
}

const WrenAction* CharaActionEffectTrack::findAction(int32_t baseId, int32_t actNo) {
    const WrenActionList* list = WrenActionList::findInstance();
    return list != nullptr ? list->findAction(baseId, actNo) : nullptr;
}

// Finds the carried character a key means, in two passes. An exact character id wins over the
// whole list; after that the data table is asked whether a carried character counts as charaId for
// this owner. Negative ids do not reach the table. The result is null when nothing matches.
CharaActionOwner* CharaActionEffectTrack::findCarrier(int32_t charaId) const {
    const int32_t count = m_owner->getCarriedCount();
    for (int32_t i = 0; i < count; ++i)
        if (CharaActionOwner* chara = m_owner->getCarried(i); chara != nullptr && chara->actionCharaId() == charaId)
            return chara;
    const CharaDataTable* table = CharaDataTable::getInstance();
    if (table == nullptr || charaId < 0)
        return nullptr;
    for (int32_t i = 0; i < count; ++i)
        if (CharaActionOwner* chara = m_owner->getCarried(i);
            chara != nullptr && table->findWeaponChara(m_owner->actionCharaId(), chara->actionCharaId()) == charaId)
            return chara;
    return nullptr;
}

// Builds the new instances first, lets them take over running effects from the old ones, and then
// stops the old action. The instances point into action->effects, so the action and its effect
// list must stay in place until the next start() or stop().
void CharaActionEffectTrack::start(const WrenAction* action, float a, float b) {
    if (action == nullptr) {
        stop();
        return;
    }
    // The same action played on from where it ended keeps its effects.
    if (m_action != nullptr && m_action->ActNo == action->ActNo && a >= 0.0f && a >= m_endTime) {
        // Only the times change here; the instances and m_prevTime stay. An action played from 0
        // to 1.5 and started again at 1.5 up to 3.0 goes on without firing its keys a second time.
        // A start at 1.0 would rebuild everything.
        m_startTime = a;
        m_endTime = b;
        return;
    }
    std::vector<CharaActionEffectInstance> fresh;
    for (const ResidentEffectEntry& key : action->effects) {
        if (!key.activity)
            continue;
        // A key with chara -1 belongs to the owner. For others the node is looked up on the
        // carried character, and a key whose carrier or node is missing gets no instance at all.
        const CharaActionOwner* carrier = key.chara == -1 ? m_owner : findCarrier(key.chara);
        const int32_t node = carrier != nullptr ? g_actionNodeFinder(*carrier, key.parentObjectName.c_str()) : -1;
        if (node < 0)
            continue;
        CharaActionEffectInstance instance;
        instance.key = &key;
        instance.node = node;
        // The link identity starts as the action's own number and the key's own hash; a hand-over
        // below replaces it with that of the effect taken over.
        instance.linkActNo = action->ActNo;
        instance.linkHash = key.effectHashId;
        instance.bl = key.blFlag;
        instance.sh = key.shFlag;
        fresh.push_back(instance);
    }
    // Running effects go over to the new keys that link to theirs.
    for (CharaActionEffectInstance& old : m_instances) {
        // An effect that is already fading is not handed over, so the new key starts its own when
        // its time comes.
        if (old.handle == -1 || old.ending)
            continue;
        for (CharaActionEffectInstance& next : fresh) {
            // The key must name both the action number and the hash of the old effect, must not
            // have taken an effect already, and must cover the start time. One old effect
            // therefore goes to one new key at most.
            const ResidentEffectEntry& key = *next.key;
            if (key.continuousActionNo < 0 || key.continuousActionNo != old.linkActNo ||
                key.continuousEffectHashId != old.linkHash || next.handle != -1 || !actionKeyCovers(key, a))
                continue;
            next.handle = old.handle;
            next.follow = old.follow;
            next.followPosition = old.followPosition;
            next.followRotation = old.followRotation;
            // The old link identity is carried along, so in a chain of actions a third one still
            // finds the effect under the action and hash it was first started with.
            next.linkActNo = old.linkActNo;
            next.linkHash = old.linkHash;
            // Marked as started, so updateAt() watches for the end of the effect instead of firing
            // a second one.
            next.started = true;
            // The old instance must let go of the handle, otherwise the stop() below would remove
            // the effect that was just handed over.
            old.handle = -1;
            break;
        }
    }
    // stop() also resets m_action and m_prevTime, so it has to run before the new values are
    // stored.
    stop();
    // The previous time is the start time, so a start in mid-motion does not fire the keys that
    // lie before it.
    m_prevTime = a >= 0.0f ? a : 0.0f;
    m_instances = std::move(fresh);
    m_action = action;
    m_startTime = a;
    m_endTime = b;
}

void CharaActionEffectTrack::clearInstances() {
    CharaEffectHost* manager = m_owner->getActionEffectManager();
    for (CharaActionEffectInstance& instance : m_instances) {
        if (instance.handle == -1 || instance.bl || instance.sh)
            continue;
        if (manager != nullptr && manager->isEffectAlive(instance.handle))
            manager->removeEffect(instance.handle);
        instance.handle = -1;
    }
}

// Removes what the instances still hold before dropping them; after clear() their handles would be
// lost.
void CharaActionEffectTrack::stop() {
    clearInstances();
    m_action = nullptr;
    m_instances.clear();
    m_prevTime = 0.0f;
}

void CharaActionEffectTrack::update() {
    const ambrix::MotionState& motion = m_owner->getActionMotion();
    updateAt(motion.frame, motion.start, motion.end);
}

// Advances the instances by one step, from the stored previous time to now. Those not yet started
// are checked against their start, the started ones against their end.
void CharaActionEffectTrack::updateAt(float now, float rangeStart, float rangeEnd) {
    CharaEffectHost* manager = m_owner->getActionEffectManager();
    if (m_instances.empty() || manager == nullptr)
        return;
    // While the owner is hidden, running effects are faded once and nothing fires. m_prevTime is
    // not moved, so the first shown step begins at the last shown time: hidden at 0.4 and shown
    // again at 0.9, a key at 0.6 fires then.
    if (!m_owner->isActionShown()) {
        for (CharaActionEffectInstance& instance : m_instances) {
            if (instance.handle == -1 || instance.ending || !manager->isEffectAlive(instance.handle))
                continue;
            manager->fadeOutEffect(instance.handle);
            instance.ending = true;
        }
        return;
    }
    const float prev = m_prevTime;
    m_prevTime = now;
    // Time running backwards is taken as the motion having looped.
    const bool wrapped = prev > now;
    for (CharaActionEffectInstance& instance : m_instances) {
        const ResidentEffectEntry& key = *instance.key;
        // Nothing here clears started, so a looping motion does not fire the same instance again.
        if (instance.started || instance.handle != -1) {
            const bool alive = instance.handle != -1 && manager->isEffectAlive(instance.handle);
            // An effect without an end frame is left to finish by itself; once it is no longer
            // alive its handle is forgotten.
            if (key.endFrame < 0) {
                if (!alive) {
                    instance.done = true;
                    instance.handle = -1;
                }
                continue;
            }
            const bool passed =
                actionTimePassed(actionFrameSeconds(key.endFrame), prev, now, rangeStart, rangeEnd, wrapped, false);
            if (!passed)
                continue;
            if (!(instance.bl || instance.sh) || instance.done) {
                if (alive && !instance.ending) {
                    manager->fadeOutEffect(instance.handle);
                    instance.ending = true;
                }
            } else {
                instance.done = true;
            }
            continue;
        }
        if (key.startFrame < 0 && !instance.immediate)
            continue;
        if (!actionTimePassed(actionFrameSeconds(key.startFrame), prev, now, rangeStart, rangeEnd, wrapped, true))
            continue;
        fire(instance);
    }
}

// Expects an effect manager, which updateAt() has checked. started is set before anything can
// fail, so a key that creates no effect is not tried again on the next step.
void CharaActionEffectTrack::fire(CharaActionEffectInstance& instance) {
    instance.started = true;
    if (instance.bl || instance.sh)
        return;
    CharaEffectHost* manager = m_owner->getActionEffectManager();
    const ResidentEffectEntry* source = instance.key;
    // For a key that continues another action's effect, the placement comes from the linked key,
    // while the effect number, the node and the weapon flag stay those of its own key. If the link
    // is not found, its own placement is used.
    if (source->continuousActionNo >= 0) {
        if (const WrenAction* linked = findAction(m_owner->actionBaseId(), source->continuousActionNo))
            for (const ResidentEffectEntry& key : linked->effects)
                if (key.effectHashId == source->continuousEffectHashId) {
                    source = &key;
                    break;
                }
    }
    CharaEffectHost::Placement placement;
    placement.position = source->translation;
    placement.rotation = source->quaternion;
    placement.scale = source->scale;
    placement.colour = source->sourceColor;
    placement.followMode = source->onGroundType;
    const int32_t effectId = instance.key->effectNo;
    // A ground effect is created without a node, and follow() moves it instead. Only type 1 also
    // turns with the node.
    if (source->onGroundType > 0) {
        instance.handle = manager->createPlacedEffect(nullptr, effectId, placement);
        instance.follow = true;
        instance.followPosition = true;
        instance.followRotation = source->onGroundType == 1;
    } else if (instance.key->isAttachWeapon) {
        // Only the character the key names carries it: another weapon's node would put the
        // effect somewhere the action never meant.
        CharaActionOwner* weapon = findCarrier(instance.key->chara);
        if (weapon != nullptr) {
            instance.handle = manager->createPlacedEffect(weapon->getActionEffectNode(instance.node), effectId, placement);
            if (instance.handle != -1)
                weapon->keepActionEffect(instance.handle);
        }
    } else {
        instance.handle = manager->createPlacedEffect(m_owner->getActionEffectNode(instance.node), effectId, placement);
    }
}

// Places the ground effects at their nodes' current position, so it must run again whenever the
// nodes have moved. Effects that are fading are left where they are.
void CharaActionEffectTrack::follow() {
    CharaEffectHost* manager = m_owner->getActionEffectManager();
    if (manager == nullptr)
        return;
    for (const CharaActionEffectInstance& instance : m_instances) {
        if (instance.handle == -1 || instance.ending || !instance.follow)
            continue;
        const Matrix4* node = m_owner->getActionNodeWorldMatrix(instance.node);
        const Matrix4 nodeMatrix = node != nullptr ? *node : Matrix4::identity();
        Vector3 position(0.0f, 0.0f, 0.0f);
        if (instance.followPosition) {
            position = nodeMatrix.translation();
            Vector3 hit;
            // The ray starts kGroundRayHeight above the node and points straight down, so ground
            // slightly above the node is found too. Without a hit the node's own position stands.
            const Vector3 above(position.getX(), position.getY() + kGroundRayHeight, position.getZ());
            if (g_actionGroundRay != nullptr &&
                g_actionGroundRay(above, Vector3(0.0f, -1.0f, 0.0f), kGroundRayLength, kGroundRayMask, hit))
                position = hit;
        }
        Matrix4 translation;
        Matrix4::makeTranslation(&translation, position);
        Matrix4 rotation = nodeMatrix;
        // Position and rotation are passed separately, so the translation is taken out of the
        // rotation matrix to keep it from counting twice.
        rotation.setTranslation(Vector3(0.0f, 0.0f, 0.0f));
        manager->setEffectFollow(instance.handle, translation, instance.followRotation ? &rotation : nullptr);
    }
}

// Removes the listed effects and forgets their handles, even without a manager. The instances stay
// and keep their started mark, so a killed effect is not fired again by the same action.
void CharaActionEffectTrack::killEffectsIn(const std::vector<int32_t>& handles) {
    CharaEffectHost* manager = m_owner->getActionEffectManager();
    for (CharaActionEffectInstance& instance : m_instances) {
        if (instance.handle == -1)
            continue;
        for (int32_t handle : handles) {
            if (handle != instance.handle)
                continue;
            if (manager != nullptr)
                manager->removeEffect(handle);
            instance.handle = -1;
            break;
        }
    }
}
