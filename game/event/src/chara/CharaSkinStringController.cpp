// A character's skin strings.
#include "event/chara/CharaSkinStringController.h"

#include "data/character/DynamicsValidityXml.h"
#include "data/character/SkinStringXml.h"
#include "event/chara/Chara.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/model/ModelObject.h"

namespace {

// Frame ranges of the eight motion slots at 30 frames per second.
constexpr int32_t kSkinMotionRangeFrames[CharaSkinStringController::kMotionRangeCount][2] = {
    {0, 39}, {54, 88}, {103, 137}, {147, 181}, {192, 223}, {237, 267}, {282, 312}, {327, 360}};
// Divides the frame numbers in getMotionRange, so callers get seconds and never see frames.
constexpr float kSkinMotionFramesPerSecond = 30.0f;

} // namespace

CharaSkinStringController::CharaSkinStringController(Chara* owner) : m_owner(owner) {}

CharaSkinStringController::~CharaSkinStringController() { release(); }

vxgl::CModelObject* CharaSkinStringController::getModelObject() {
    return m_owner != nullptr ? m_owner->getCurrentModelObject() : nullptr;
}

// Builds the chains anew from the table entry for the owner's base id. The old chains are released
// first, so a missing table, owner or entry leaves the character without chains.
void CharaSkinStringController::setup() {
    release();
    const SkinStringXml* table = SkinStringXml::getInstance();
    const SkinStringCharaData* data =
        table != nullptr && m_owner != nullptr ? table->findCharaData(m_owner->getBaseId()) : nullptr;
    if (data == nullptr)
        return;
    // A null model only skips the two model steps. The chains are still created and reset.
    vxgl::CModelObject* model = getModelObject();
    if (model != nullptr)
        model->resetBindPose();
    for (const SkinStringParam& param : data->getParams())
        m_strings.push_back(SkinStringChain::create(this, param, data->getGroups()));
    if (model != nullptr)
        model->setWorldMatrix(&Matrix4::identity());
    // The poses are reset in a second loop, once all chains exist and the model's world matrix is
    // identity.
    for (SkinStringChain& chain : m_strings)
        chain.resetPose();
}

// Counts the fixed steps of a settle pass, covering twice the given seconds plus one step. The
// cast drops the fraction, so one second gives 120 steps, not 121, and zero seconds still gives
// one.
int32_t CharaSkinStringController::settleSteps(float seconds) {
    // Single precision throughout: (1/60 + 2) / (1/60) lands just below 121.
    const float total = kSettleStep + 2.0f * seconds;
    return int32_t(total / kSettleStep);
}

// Turns the +Z axis by the owner's angles. It reads m_owner unchecked, so the caller must test for
// null first, as update does.
Vector3 CharaSkinStringController::ownerForward() const {
    Matrix4 turn;
    Matrix4::setEulerAngles(&turn, m_owner->getRotation());
    return Matrix4::transform(turn, Vector3(0.0f, 0.0f, 1.0f));
}

void CharaSkinStringController::update(float dt) {
    if (m_owner == nullptr)
        return;
    const Vector3 forward = ownerForward();
    const Vector3 position = m_owner->getPosition();
    // Both vectors are rotated unit axes, so the dot product is the cosine of the turn since the
    // last update. A smaller cosine means a larger turn.
    if (Vector3::dot(forward, m_previousForward) < kResetTurnCosine)
        m_resetPending = true;
    Vector3 moved = position;
    moved -= m_previousPosition;
    if (Vector3::dot(moved, moved) > kResetDistance * kResetDistance)
        m_resetPending = true;
    if (m_resetPending) {
        m_resetPending = false;
        const int32_t steps = settleSteps(m_settleSeconds);
        // The settle pass replaces the normal step and ignores dt. Steps are the outer loop, so
        // the chains advance side by side.
        for (int32_t i = 0; i < steps; ++i)
            for (SkinStringChain& chain : m_strings)
                chain.update(kSettleStep);
    } else {
        for (SkinStringChain& chain : m_strings)
            chain.update(dt);
    }
    // Stored on both paths, so the tests above measure one update's change. A slow turn or walk
    // never adds up to a reset.
    m_previousForward = forward;
    m_previousPosition = position;
}

void CharaSkinStringController::applyToEnabled(int32_t value) {
    for (SkinStringChain& chain : m_strings)
        if (chain.isEnabled())
            chain.syncToBones(value != 0);
}

// Returns 2 to switch the string on, 1 to switch it off, and 0 when the table has no answer and
// the caller must decide.
int32_t CharaSkinStringController::validityOf(int32_t base, int32_t motion, int32_t string) {
    const DynamicsValidityXml* table = DynamicsValidityXml::getInstance();
    const DynamicsMotionValues* values =
        table != nullptr ? DynamicsValidityXml::findMotion(table->findModel(base), motion) : nullptr;
    if (values == nullptr)
        return 0;
    // The table's own numbering runs the other way: its "enabled" switches a string on (2).
    switch (DynamicsValidityXml::swingValidity(*values, string)) {
    case DynamicsValidityXml::kEnabled:
        return 2;
    case DynamicsValidityXml::kDisabled:
        return 1;
    default:
        return 0;
    }
}

void CharaSkinStringController::updateEnabledByMotion() {
    if (m_owner == nullptr)
        return;
    // The index doubles as the table's string number, so m_strings must keep the order in which
    // setup added the params.
    for (size_t i = 0; i < m_strings.size(); ++i) {
        SkinStringChain& chain = m_strings[i];
        const int32_t answer = validityOf(m_owner->getBaseId(), m_owner->getCurrentMotion(), int32_t(i));
        if (answer == 1 || answer == 2) {
            chain.setEnabled(answer == 2);
            continue;
        }
        // Without a table answer, a chain is on when at least one bone from headBone to tailBone,
        // both included, is animated. For bones 10 to 12, having only 12 in the set is enough.
        bool animated = false;
        for (int32_t bone = chain.getParam().headBone; bone <= chain.getParam().tailBone && !animated; ++bone)
            animated = m_animatedBones.count(bone) != 0;
        chain.setEnabled(animated);
    }
}

bool CharaSkinStringController::getMotionRange(int32_t index, float& start, float& end) {
    if (index < 0 || index >= kMotionRangeCount) {
        start = 0.0f;
        end = 0.0f;
        return false;
    }
    // Slot 1 holds frames 54 and 88, so it runs from 1.8 to about 2.93 seconds.
    start = float(kSkinMotionRangeFrames[index][0]) / kSkinMotionFramesPerSecond;
    end = float(kSkinMotionRangeFrames[index][1]) / kSkinMotionFramesPerSecond;
    return true;
}
