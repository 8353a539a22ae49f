// The NPC brain.
#include "field/brain/FMBrainNpc.h"

#include "FMBrainNpcRecords.h"

#include <algorithm>

#include "ambrix/field/AXCollisionScene.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataNpcTables.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/movement/FMPathTrackerSet.h"
#include "field/world/FMWorld.h"
#include "field/movement/TrackingBase.h"
#include "field/brain/FMBrainEnemy.h"
#include "field/brain/FMScriptCall.h"
#include "vxgl/path/PathTracker.h"

namespace {

// Drives a field NPC: it opens a speech balloon when the player comes into sight, runs the NPC's
// field script and walks it over the path map towards an objective. bind has to come before
// update, since it fetches the NPC's data, loads the script and takes a path tracker from the
// world's set; without the data the notice and script steps return at once. The script or a caller
// only sets the objective, and the route step of the same class does the walking. release gives
// the tracker back to the set.
constexpr float kNpcUnitsPerMetre = 100.0f;
constexpr int32_t kHeadJoint = 4;
constexpr int32_t kFaceOffset = 3;

bool coreScreenTest(const FMICharacter& character) {
    const FMCharacterCore* core = FMGlobal::getCharacterCore();
    return core != nullptr && core->isOnScreen(FMCharacterCore::fieldIdOf(&character), kHeadJoint);
}

} // namespace

namespace npcbrainrecords {

FMBrainNpc::ScreenTest g_npcScreenTest = &coreScreenTest;
// A const at namespace scope is private to its source file by default; extern makes this one
// visible to others that declare it.
extern const FMBrainNpc::ScreenTest g_defaultScreenTest = &coreScreenTest;

} // namespace npcbrainrecords

namespace {

using npcbrainrecords::g_npcScreenTest;
using npcbrainrecords::g_defaultScreenTest;

// Marker points are stored in metres: (1.5, 0, 2) becomes (150, 0, 200).
Vector3 markerPoint(const float (&p)[3]) { return Vector3(p[0], p[1], p[2]) * kNpcUnitsPerMetre; }

} // namespace

FMBrainNpc::FMBrainNpc(FMICharacter& owner) : FMBrainBase(&owner), m_owner(owner) { owner.setCollisionEnabled(true); }

bool FMBrainNpc::isPathFinished() const {
    // No tracker counts as arrived, so whoever waits for the end of a walk is not held up by an
    // NPC that cannot walk.
    return m_tracker == nullptr || m_tracker->getStatus() == vxgl::PATH_STEP_ARRIVED;
}

FMBrainNpc::~FMBrainNpc() { release(); }

void FMBrainNpc::release() {
    if (m_tracker == nullptr)
        return;
    if (const FMWorld* world = FMWorld::getInstance())
        if (FMPathTrackerSet* trackers = world->getPathTrackers())
            trackers->remove(&m_tracker->getPathTracker());
    // Clearing the pointer makes a second release harmless, such as the one from the destructor
    // after an earlier call.
    m_tracker = nullptr;
}

void FMBrainNpc::setObjectivePointInPath(const Vector3& position) {
    // Only the wish is stored here; scriptAndRouteStep asks the tracker for the route.
    m_objective = position;
    m_needMove = true;
}

void FMBrainNpc::bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t) {
    m_output = m_owner.getNpcData();
    m_people = m_owner.getNpcPeople();
    if (m_output == nullptr || m_people == nullptr || !m_people->talk)
        m_owner.enableMapSymbol(false);
    setPosition(position);
    setRotation(rotation);
    setScale(scale);
    if (m_output == nullptr)
        return;
    if (const FMDataNpcMarker* marker = m_owner.getNpcMarker()) {
        m_originPos = markerPoint(marker->pos);
        m_inPos = markerPoint(marker->inPos);
        m_outPos = markerPoint(marker->outPos);
        // The marker gives only the turn about the vertical axis; the other two angles come from
        // the bound rotation.
        m_originRot = Vector3(rotation.getX(), marker->rotateY, rotation.getZ());
        m_inRot = Vector3(rotation.getX(), marker->inRotateY, rotation.getZ());
        m_outRot = Vector3(rotation.getX(), marker->outRotateY, rotation.getZ());
        m_moveSpeed = marker->moveSpeed * kNpcUnitsPerMetre;
        m_moveMotionIndex = marker->moveMotIdx;
        m_moveMotionNo = marker->moveMotNo;
    }
    // Only an NPC with a script gets a tracker, so one without a script never takes a route step.
    if (m_people != nullptr && !m_people->script.empty()) {
        loadFieldScript(m_people->script.c_str());
        const FMWorld* world = FMWorld::getInstance();
        if (FMPathTrackerSet* trackers = world != nullptr ? world->getPathTrackers() : nullptr)
            if ((m_tracker = trackers->add(0, &m_owner, true)) != nullptr)
                m_tracker->restart();
    }
    m_alwaysMove = m_people != nullptr && m_people->alwaysMove;
    // A request made before bind is kept, because the flag is only ever added to here.
    m_needMove = m_needMove || m_alwaysMove;
}

bool FMBrainNpc::update(float dt) {
    FMBrainBase::update(dt);
    setMoveDelta(stepMover(dt));
    // Noticing comes after the mover step, so sight is tested from this frame's position.
    noticeStep(dt);
    if (m_owner.getModel() != nullptr)
        stepRotationAndScale(dt);
    scriptAndRouteStep(dt);
    return true;
}

void FMBrainNpc::noticeStep(float dt) {
    if (m_output == nullptr || m_output->cMessageData == -1 || m_owner.getModel() == nullptr)
        return;
    const FMICharacter* player = FMGlobal::getPlayer();
    // A target character of -1 lets the NPC notice the player from any side; otherwise the player
    // must be within kNoticeHalfAngle of its facing.
    const bool anyDirection = m_output->targetChara == -1;
    const bool seen = player != nullptr &&
                      FMBrainEnemy::isInSight(m_owner, getPosition(), getRotation().getY(), player->getPosition(),
                                              float(m_output->senseRange), kNoticeHalfAngle, anyDirection);
    if (!seen || !g_npcScreenTest(m_owner)) {
        if (m_talking) {
            // The page time starts again from 0 when the player is lost, so a later talk does not
            // begin with a half-spent page.
            m_balloonTime = 0.0f;
            stopChatter();
        }
        return;
    }
    if (!m_talking)
        startTalk(anyDirection);
    if (!m_talking)
        return;
    // An NPC that notices the player ahead of it keeps its head on the player while it talks.
    if (!anyDirection)
        lookAtPlayer();
    m_balloonTime += dt;
    // The lower limit keeps an interval of 0 in the data from turning a page every frame.
    const float interval = std::max(m_output->msgInterval, kShortestPage);
    if (m_balloonTime < interval)
        return;
    m_balloonTime = 0.0f;
    FMCharacterCore* core = FMGlobal::getCharacterCore();
    if (core != nullptr && core->advanceNpcBalloon(FMCharacterCore::fieldIdOf(&m_owner)) && m_output->isLoop) {
        // For a looping talk this clears both the flag and the balloon entry that startTalk
        // checks, so the next frame that sees the player can open the balloon afresh.
        m_talking = false;
        core->removeBalloonCharacter(&m_owner);
    }
}

void FMBrainNpc::startTalk(bool anyDirection) {
    // An NPC in another think state does not start to talk unless it is one that always moves.
    if (m_thinkState != THINK_STATE_NORMAL && !m_alwaysMove)
        return;
    FMCharacterCore* core = FMGlobal::getCharacterCore();
    if (core == nullptr || core->hasBalloonCharacter(&m_owner))
        return;
    if (!anyDirection)
        m_owner.setMotion(0, -1, 1.0f, false, false);
    core->openNpcBalloon(&m_owner);
    core->addBalloonCharacter(&m_owner);
    m_talking = true;
}

void FMBrainNpc::lookAtPlayer() {
    Chara* model = m_owner.getModel();
    const FMICharacter* player = FMGlobal::getPlayer();
    if (model == nullptr || player == nullptr)
        return;
    const Chara* face = player->getModel();
    // The look goes to a point on the player's model when there is one, and otherwise to the
    // player's position.
    model->setLookAngles(
        model->getLookAnglesTo(face != nullptr ? face->getOffsetPosition(kFaceOffset) : player->getPosition()));
}

void FMBrainNpc::stopChatter() {
    if (m_owner.getModel() == nullptr)
        return;
    m_talking = false;
    if (FMCharacterCore* core = FMGlobal::getCharacterCore()) {
        m_owner.getModel()->clearLook();
        core->closeNpcBalloon(FMCharacterCore::fieldIdOf(&m_owner));
    }
}

void FMBrainNpc::scriptAndRouteStep(float dt) {
    if (m_output == nullptr || m_people == nullptr)
        return;
    if (m_people->script.empty()) {
        if (m_thinkState == THINK_STATE_BREAK_AWAY)
            m_owner.setAlpha(0.0f, 0.2f, 0);
        return;
    }
    // The script runs before the route step, so an objective it sets is acted on in the same
    // frame.
    runFieldScriptFor(m_owner.activeScriptFlag(), m_people->script.c_str());
    // Arrival clears the flag further down; for an NPC that always moves it is set again here on
    // the next update.
    m_needMove = m_needMove || m_alwaysMove;
    if (!m_needMove || m_tracker == nullptr)
        return;
    // A walking NPC collides again, whatever switched its body off.
    if (ambrix::AXCollisionBody* body = m_owner.getCollisionBody(); body != nullptr && !body->isEnabled())
        body->enable();
    const Vector3 from = getPosition();
    // The route step runs only while the tracker has its path object and the NPC stands on the
    // path map's ground (floor 0); elsewhere the NPC stays where it is.
    const ambrix::AXPathTracker& path = m_tracker->getPathTracker();
    if (!path.hasTracker() || !path.isOnMesh(from, 0))
        return;
    if (!m_routeActive) {
        // While the timer runs, the planned path is awaited and started once ready; when it has
        // run out, the destination is asked for again.
        if (getTimer() > 0.0f) {
            // A queued request is planned inside the path engine's update, after the frame that
            // asked for it: once it has finished with a path that was not started yet, start it.
            // A path already started (and walked) is not started over.
            if (m_tracker->isReady() && path.hasPath() && !path.isActive() && m_tracker->restart()) {
                m_routeActive = true;
                setTimer(kRouteWait);
            }
        } else {
            // A route that cannot be found now is asked for again after a pause.
            m_routeActive = m_tracker->setDestination(m_objective);
            setTimer(m_routeActive ? kRouteWait : kRouteRetry);
        }
    }
    // The walker steps every frame: along the started route, or straight ahead along the
    // facing while none is ready.
    Vector3 to = from;
    bool endedShort = false;
    // The tracker's answer replaces the flag set above, so a route that ends or fails leads back
    // to the request branch on the next step.
    m_routeActive = m_tracker->update(dt, to, endedShort);
    if (m_tracker->getStatus() == vxgl::PATH_STEP_ARRIVED)
        m_needMove = false;
    // The delta is taken from the position before the step, and setPosition then drops any mover
    // so that it cannot pull the NPC off its route.
    setMoveDelta(to - from);
    setPosition(to);
}
