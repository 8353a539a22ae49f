// The monster picture's movement behaviours.
#include "freespace/raising/FreeSpaceGrowWinMonsterMove.h"

#include "screenlayout/PaneBase.h"
#include "vxgl/math/Random.h"

namespace freespace {

namespace {

// Moves a monster picture in one of several styles chosen by its tag, counting time in update
// calls and not in elapsed seconds. A factory builds the behaviour and initializes it, which must
// happen before the first update because the bob divides by a period set there. The walking styles
// alternate a wait and a straight move, while the special style stays put and jumps to a random
// spot in the middle of a half turn. Base position, facing and frame counter are shared state, and
// the pane is rewritten from them on each update.
constexpr float kHalfTurn = 180.0f;
constexpr float kEdgeOn = 90.0f;
constexpr int32_t kMonsterTags = 10;

} // namespace

void LayoutGrowMovePane::setPosition(float x, float y, float z) {
    if (m_pane == nullptr)
        return;
    // Starts from the pane's current vector so that its fourth component is kept.
    vxgl::scl::S_FLOAT_VECTOR4 position = m_pane->getPosition();
    position.x = x;
    position.y = y;
    position.z = z;
    m_pane->setPosition(position);
}
float LayoutGrowMovePane::getRotationY() const {
    return m_pane != nullptr ? m_pane->getRotation()[1] : 0.0f;
}
void LayoutGrowMovePane::setRotationY(float degrees) {
    if (m_pane == nullptr)
        return;
    // Rotation is written as a whole, so the other three components are copied first and only
    // index 1 changes.
    float rotation[4];
    const float* current = m_pane->getRotation();
    for (int i = 0; i < 4; ++i)
        rotation[i] = current[i];
    rotation[1] = degrees;
    m_pane->setRotation(rotation);
}
void LayoutGrowMovePane::setScale(float s) {
    if (m_pane != nullptr)
        m_pane->setScale(s, s);
}

void FreeSpaceGrowWinMonsterMoveImpl::setConstants(const Constants& c) {
    m_bobAmplitude = c.bobAmplitude;
    m_bobPeriod = c.bobPeriod;
    m_turnSpeed = c.turnSpeed;
    m_moveMin = c.moveMin;
    m_moveMax = c.moveMax;
    m_waitMin = c.waitMin;
    m_waitMax = c.waitMax;
}

// Motion is applied before the counter advances and step() decides the next state, so a move begun
// in step() first shows on the following update. A move of 60 frames therefore gets exactly 60
// moveStep() calls.
void FreeSpaceGrowWinMonsterMoveImpl::update(float) {
    if (m_moving)
        moveStep();
    if (m_turning)
        turnStep();
    applyBob();
    ++m_frame;
    step();
}

void FreeSpaceGrowWinMonsterMoveImpl::moveStep() {
    m_x += m_velocityX;
    m_y += m_velocityY;
    m_pane->setPosition(m_x, m_y, m_z);
    updateScale();
}

// Size falls as the base height rises: m_y at 0 gives 1.0, at kMaxY gives 0.5. The bob is left
// out, so bobbing does not change the size.
void FreeSpaceGrowWinMonsterMoveImpl::updateScale() {
    const float maxY = float(kMaxY);
    m_pane->setScale(0.5f + 0.5f * (maxY - m_y) / maxY);
}

void FreeSpaceGrowWinMonsterMoveImpl::turnStep() {
    float rotation = m_pane->getRotationY();
    if (m_facing == 0) {
        rotation -= float(m_turnSpeed);
        // The flag clears only on passing the end, not on reaching it. From 180 at 10 per frame,
        // the 18th step gives 0 and the 19th gives -10, which is clamped to 0 and ends the turn.
        if (rotation < 0.0f) {
            rotation = 0.0f;
            m_turning = false;
        }
    } else {
        rotation += float(m_turnSpeed);
        if (rotation > kHalfTurn) {
            rotation = kHalfTurn;
            m_turning = false;
        }
    }
    m_pane->setRotationY(rotation);
}

// The offset goes to the pane only and never into m_y, so it cannot build up over time. This write
// also replaces the position moveStep() set earlier in the same update.
void FreeSpaceGrowWinMonsterMoveImpl::applyBob() {
    const float bob = float(m_bobAmplitude) * sinFloat(float(m_frame) / float(m_bobPeriod));
    m_pane->setPosition(m_x, m_y + bob, m_z);
}

void FreeSpaceGrowWinMonsterMoveImpl::step() {
    if (m_moving) {
        if (m_frame - m_startFrame < m_duration)
            return;
        m_moving = false;
        // m_startFrame has two uses: during a wait it is the frame that ends it, during a move it
        // is the frame the duration is counted from.
        m_startFrame = randRange(m_frame + m_waitMin, m_frame + m_waitMax);
        chooseMove();
        return;
    }
    if (m_frame < m_startFrame)
        return;
    m_moving = true;
    const int32_t facing = m_velocityX < 0.0f ? 0 : 1;
    // Facing 0 turns towards 0 degrees and facing 1 towards 180. A turn starts only when the
    // direction changes, and it runs alongside the move.
    if (facing != m_facing) {
        m_facing = facing;
        m_turning = true;
    }
}

void FreeSpaceGrowWinMonsterMoveImpl::chooseMove() {
    float a = randRangeF(-float(m_maxStepX), float(m_maxStepX));
    float b = randRangeF(-float(m_maxStepY), float(m_maxStepY));
    m_duration = randRange(m_moveMin, m_moveMax);
    // A step that would leave the area is mirrored: 3 units from kMaxX, a step of 8 becomes -8.
    // The mirrored step is sure to stay inside only while the largest step is at most half the
    // area's extent.
    if (m_x + a < float(kMinX) || m_x + a > float(kMaxX))
        a = -a;
    if (m_y + b < float(kMinY) || m_y + b > float(kMaxY))
        b = -b;
    // Every behaviour that walks has a shortest move of at least 5 frames.
    const float duration = float(m_duration > 0 ? m_duration : 1);
    m_velocityX = a / duration;
    m_velocityY = b / duration;
}

void FreeSpaceGrowWinMonsterMove_Fast::initialize() {
    setConstants({10, 10, 15, 60, 90, 30, 45});
    m_startFrame = randRange(30, 45);
}
void FreeSpaceGrowWinMonsterMove_Normal::initialize() {
    setConstants({10, 30, 10, 120, 240, 120, 240});
    // Exactly the longest wait, not a drawn one.
    m_startFrame = 240;
}
void FreeSpaceGrowWinMonsterMove_Slow::initialize() {
    setConstants({5, 60, 5, 240, 420, 600, 810});
    m_startFrame = randRange(600, 810);
}
void FreeSpaceGrowWinMonsterMove_Stop::initialize() {
    setConstants({0, 60, 30, 5, 10, 36000, 54000});
    setMaxStep(15, 15);
    m_startFrame = randRange(36000, 54000);
}

void FreeSpaceGrowWinMonsterMove_Special::initialize() {
    setConstants({5, 60, 5, 0, 0, 180, 900});
    // Needs the wait range, so setConstants() must come first.
    m_nextJump = randRange(m_waitMin, m_waitMax);
    chooseTarget();
}

void FreeSpaceGrowWinMonsterMove_Special::chooseTarget() {
    m_targetX = randRangeF(float(kMinX), float(kMaxX));
    m_targetY = randRangeF(float(kMinY), float(kMaxY));
}

// Replaces the walking update. m_phase is 0 while turning to edge-on, 1 while turning on from
// there, and -1 after a finished jump.
void FreeSpaceGrowWinMonsterMove_Special::update(float) {
    if (m_moving) {
        if (m_phase == 0)
            turnToEdge();
        else if (m_phase == 1)
            turnFromEdge();
    }
    applyBob();
    ++m_frame;
    specialStep();
}

void FreeSpaceGrowWinMonsterMove_Special::turnToEdge() {
    float rotation = m_pane->getRotationY();
    if (m_facing == 0) {
        rotation -= float(m_turnSpeed);
        m_phase0Done = rotation <= kEdgeOn;
    } else {
        rotation += float(m_turnSpeed);
        m_phase0Done = rotation >= kEdgeOn;
    }
    m_pane->setRotationY(rotation);
}

void FreeSpaceGrowWinMonsterMove_Special::turnFromEdge() {
    float rotation = m_pane->getRotationY();
    if (m_facing == 0) {
        rotation -= float(m_turnSpeed);
        if (rotation <= 0.0f) {
            rotation = 0.0f;
            m_phase1Done = true;
        }
    } else {
        rotation += float(m_turnSpeed);
        if (rotation >= kHalfTurn) {
            rotation = kHalfTurn;
            m_phase1Done = true;
        }
    }
    m_pane->setRotationY(rotation);
}

void FreeSpaceGrowWinMonsterMove_Special::specialStep() {
    if (!m_moving) {
        if (m_frame >= m_nextJump) {
            m_moving = true;
            m_phase = 0;
            // Flipping the facing picks the turn's direction, so successive jumps turn opposite
            // ways.
            m_facing = 1 - m_facing;
        }
        return;
    }
    if (m_phase == 0) {
        if (!m_phase0Done)
            return;
        m_phase = 1;
        // Edge-on, the jump is not seen.
        m_x = m_targetX;
        m_y = m_targetY;
        // applyBob() has already run in this update, so the new place is written here or the pane
        // would stay at the old one until the next update.
        m_pane->setPosition(m_x, m_y, m_z);
        updateScale();
    } else if (m_phase == 1 && m_phase1Done) {
        m_moving = false;
        m_phase0Done = false;
        // turnFromEdge() only ever raises this flag; left set, it would end the next jump's second
        // half after one step.
        m_phase1Done = false;
        m_phase = -1;
        m_nextJump = randRange(m_frame + m_waitMin, m_frame + m_waitMax);
        chooseTarget();
    }
}

void FreeSpaceGrowWinMonsterMove::createBehaviour() {
    // Dropped before the checks, so a missing pane or a tag out of range leaves no behaviour, and
    // animate() and update() then do nothing. The behaviours use the pane untested, which makes
    // this check necessary.
    m_behaviour.reset();
    if (m_pane == nullptr || m_tag < 0 || m_tag >= kMonsterTags)
        return;
    switch (m_tag) {
    case 4:
    case 5:
        m_behaviour = std::make_unique<FreeSpaceGrowWinMonsterMove_Fast>(m_pane);
        break;
    case 0:
    case 2:
    case 6:
        m_behaviour = std::make_unique<FreeSpaceGrowWinMonsterMove_Normal>(m_pane);
        break;
    case 1:
    case 3:
    case 7:
        m_behaviour = std::make_unique<FreeSpaceGrowWinMonsterMove_Slow>(m_pane);
        break;
    case 8:
        m_behaviour = std::make_unique<FreeSpaceGrowWinMonsterMove_Stop>(m_pane);
        break;
    // After the range check, only tag 9 gets here.
    default:
        m_behaviour = std::make_unique<FreeSpaceGrowWinMonsterMove_Special>(m_pane);
        break;
    }
    m_behaviour->initialize();
}

void FreeSpaceGrowWinMonsterMove::animate(float dt) {
    if (m_behaviour != nullptr)
        m_behaviour->animate(dt);
}
void FreeSpaceGrowWinMonsterMove::update(float dt) {
    if (m_behaviour != nullptr)
        m_behaviour->update(dt);
}

} // namespace freespace
