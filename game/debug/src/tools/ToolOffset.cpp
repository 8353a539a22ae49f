/*
 * Lets a developer move camera points or a position offset with the pad while the game runs, and
 * hands the result back on confirmation. Both tools edit private copies of the caller's offsets:
 * update reads the input and moves the copies, and apply passes them to the camera controller or
 * to a text. The caller's vectors, which must outlive the tool, change only when circle is
 * pressed; cross ends the tool and leaves them alone. In each frame update comes before apply, and
 * both answer false once the tool has ended. The remaining helpers round numbers, look up record
 * ids and filter event commands.
 */
#include "debug/tools/ToolOffset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ambrix/input/Input.h"
#include "camera/Camera.h"
#include "camera/CameraC.h"
#include "camera/PositionTarget.h"
#include "core/gamemode/IGameMode.h"
#include "data/battle/EnemyXml.h"
#include "data/battle/PartyData.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIRenderer.h"
#include "ui/text/UIText.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace {

// Passed with each stick query, so both tools share one dead zone.
constexpr float kStickDeadZone = 0.15f;


bool pressed(int button, const char* label = "") { return ambrix::isButtonInput(button, 1, label); }
bool held(int button, const char* label = "") { return ambrix::isButtonInput(button, 0, label); }

// The player's heading: the field answers the player's yaw for the default query value.
Matrix4 headingRotation() { return Matrix4::makeRotationY(queryReferenceYaw()); }

Vector3 turnByEuler(const Vector3& v, const Vector3& angles) {
    Matrix4 m;
    Matrix4::setEulerAngles(&m, angles);
    return Matrix4::transform(m, v);
}

// The signed horizontal angle of d to (0, 0, 1): negative when d points to -x.
float horizontalAngle(const Vector3& d) {
    Vector3 flat(d.getX(), 0.0f, d.getZ());
    // A vector pointing straight up or down has no heading, and normalising its zero length would
    // divide by zero.
    if (flat.length() == 0.0f)
        return 0.0f;
    flat.normalize();
    // Rounding can push the dot product slightly past 1, where acos gives NaN; the clamp prevents
    // that. The cosine does not tell left from right, so the sign comes from x: (-1, 5, 0) gives
    // minus a quarter turn.
    const float angle = std::acos(std::clamp(Vector3::dot(flat, Vector3(0.0f, 0.0f, 1.0f)), -1.0f, 1.0f));
    return d.getX() < 0.0f ? -angle : angle;
}

// Answers null when the owner has no node, so whoever keeps the result has to test it before use.
UIText* makeChildText(UIDataBase* owner, const char* name, const char* text, const ColorRGBA8& colour) {
    UINode* parent = getOwnedUiNode(owner);
    if (parent == nullptr)
        return nullptr;
    UIText* node = parent->addTextChild(name, true);
    node->setString(text);
    node->setColor(colour);
    node->setPosition(Vector3(0.0f, 0.0f, 0.0f));
    return node;
}

// The scene deletes the node, so a node without a scene is only forgotten. The caller's pointer is
// cleared, and a second call does nothing.
void releaseText(UIText*& node) {
    if (node != nullptr && node->getScene() != nullptr)
        node->getScene()->deleteNode(node);
    node = nullptr;
}

} // namespace

// The camera is looked up once here and may be null; the tools test it before each use.
ToolOffsetBase::ToolOffsetBase(UIDataBase* owner, IGameMode* heightSource)
    : m_owner(owner), m_heightSource(heightSource), m_camera(queryEventCamera(0)) {}

// With rotate set, the offset is turned by the player's current heading before it is added to the
// base.
Vector3 ToolOffsetBase::toWorld(const Vector3& base, const Vector3& offset, bool rotate) {
    return rotate ? base + Matrix4::transform(headingRotation(), offset) : base + offset;
}

// Applies the inverse of the heading that toWorld applies, so a stored offset is relative to the
// player's heading at the moment of confirmation.
Vector3 ToolOffsetBase::toStored(const Vector3& offset, bool rotate) {
    if (!rotate)
        return offset;
    Matrix4 inverse = Matrix4::identity();
    inverseHeading(inverse, headingRotation());
    return Matrix4::transform(inverse, offset);
}

// Without a height source the position's own height stands in for the ground.
float ToolOffsetBase::groundHeightAt(const Vector3& position) const {
    return m_heightSource != nullptr ? m_heightSource->getGroundHeight(position) : position.getY();
}

// ---- camera tool ----

ToolCameraReflection::ToolCameraReflection(UIDataBase*, IGameMode* heightSource, const Vector3& baseEye,
                                           Vector3* eyeOffsetTarget, const Vector3& baseTarget,
                                           Vector3* targetOffsetTarget, int32_t mode)
    : ToolOffsetBase(nullptr, heightSource), m_baseEye(baseEye), m_baseTarget(baseTarget),
      m_eyeOffset(*eyeOffsetTarget), m_targetOffset(*targetOffsetTarget), m_eyeOffsetTarget(eyeOffsetTarget),
      m_targetOffsetTarget(targetOffsetTarget) {
    // Mode 0 moves the eye only, mode 1 turns the target around a fixed eye, and any other mode
    // does both.
    m_mode = mode;
}

// Derives the starting distance, yaw and pitch from the two points, so that apply goes on from the
// current view. When eye and target coincide there is no direction, and the earlier values stay.
void ToolCameraReflection::begin() {
    const Vector3 eye = toWorld(m_baseEye, m_eyeOffset, m_rotateFirst);
    const Vector3 target = toWorld(m_baseTarget, m_targetOffset, m_rotateSecond);
    const Vector3 d = target - eye;
    const float distance = d.length();
    if (distance == 0.0f)
        return;
    m_distance = distance;
    m_yaw = horizontalAngle(d);
    Vector3 vertical(0.0f, d.getY(), distance);
    vertical.normalize();
    m_pitch = std::acos(std::clamp(Vector3::dot(vertical, Vector3(0.0f, 0.0f, 1.0f)), -1.0f, 1.0f));
    m_pitchSpeed = m_yawSpeed = m_distanceSpeed = 0.0f;
}

bool ToolCameraReflection::update(float dt) {
    if (!m_active)
        return false;
    // Tested before circle, so cancelling wins when both arrive in the same frame.
    if (pressed(ambrix::INPUT_CROSS)) {
        m_active = false;
        return false;
    }
    if (pressed(ambrix::INPUT_CIRCLE)) {
        *m_eyeOffsetTarget = toStored(m_eyeOffset, m_rotateFirst);
        *m_targetOffsetTarget = toStored(m_targetOffset, m_rotateSecond);
        m_active = false;
        return false;
    }
    // Triangle and square together cancel out, as 5 * 0.2 is 1.
    float speed = 0.1f * dt;
    if (pressed(ambrix::INPUT_TRIANGLE))
        speed *= 5.0f;
    if (pressed(ambrix::INPUT_SQUARE))
        speed *= 0.2f;
    if (m_mode != 0) {
        m_yawSpeed = ambrix::getCameraInput(1) * speed * 2.0f;
        m_pitchSpeed = ambrix::getCameraInput(0) * speed * 2.0f;
        m_distanceSpeed = toCentimetres(ambrix::getCameraInput(2) * speed * 8.0f);
    }
    if (m_mode != 1) {
        float x = 0.0f, z = 0.0f;
        ambrix::getLeftStick(&x, &z, "", kStickDeadZone);
        const float rise = float(int(pressed(ambrix::INPUT_L2)) - int(pressed(ambrix::INPUT_L1)));
        Vector3 step(x * toCentimetres(speed), toCentimetres(rise * speed * 0.2f), z * -toCentimetres(speed));
        // Turns the stick movement to the horizontal direction from the eye to the target, so that
        // pushing the stick follows the view. The look point is still the one from the previous
        // update.
        if (m_camera != nullptr)
            step = turnByEuler(step, Vector3(0.0f, horizontalAngle(m_baseTarget + m_targetOffset - m_lookPoint), 0.0f));
        m_eyeOffset = m_eyeOffset + step;
        m_lookPoint = m_baseEye + m_eyeOffset;
        m_editPoint = m_lookPoint;
        // Takes this step's rise off again, so the ground is asked for at the height before the
        // step; the answer then replaces that height.
        m_editPoint.y() -= step.getY();
        m_editPoint.y() = groundHeightAt(m_editPoint);
    }
    return true;
}

bool ToolCameraReflection::apply(float dt) {
    if (!m_active)
        return false;
    m_pitch += m_pitchSpeed * dt;
    m_yaw += m_yawSpeed * dt;
    m_distance += m_distanceSpeed * dt;
    // Starts with a vector of length m_distance along z and turns it by pitch and yaw; added to
    // the eye below, it gives the new target.
    const Vector3 v = turnByEuler(Vector3(0.0f, 0.0f, m_distance), Vector3(-m_pitch, m_yaw, 0.0f));
    const Vector3 orbit = m_baseEye + m_eyeOffset + v;
    if (m_mode != 0)
        m_targetOffset = orbit - m_baseTarget;
    CameraC* controller = m_camera != nullptr ? m_camera->getController() : nullptr;
    if (controller != nullptr) {
        switch (m_mode) {
        case 0:
            controller->lookAt(m_baseTarget, m_lookPoint);
            break;
        case 1:
            controller->lookAt(m_targetOffset + m_baseTarget, m_baseEye);
            break;
        default:
            controller->lookAt(m_targetOffset + m_baseTarget, m_lookPoint);
            break;
        }
    }
    return true;
}

// ---- offset tool ----

ToolUIOffsetPos::ToolUIOffsetPos(UIDataBase* owner, IGameMode* heightSource, int32_t, const Vector3& base,
                                 Vector3* offsetTarget)
    : ToolOffsetBase(owner, heightSource), m_base(base), m_offsetTarget(offsetTarget), m_offset(*offsetTarget),
      m_heightRef(offsetTarget->getY()) {
    m_textNode = makeChildText(owner, "DemoText", "0, 0, 0", ColorRGBA8(255, 240, 128, 255));
}

// The text belongs to the owner's scene, not to this object, so it has to be deleted there or it
// would stay on screen.
ToolUIOffsetPos::~ToolUIOffsetPos() { releaseText(m_textNode); }

bool ToolUIOffsetPos::update(float dt) {
    if (!m_active)
        return false;
    if (pressed(ambrix::INPUT_CIRCLE, "offsetPos")) {
        *m_offsetTarget = toStored(m_offset, m_rotateFirst);
        m_active = false;
        return false;
    }
    if (pressed(ambrix::INPUT_CROSS, "bActive")) {
        m_active = false;
        return false;
    }
    float speed = 1.0f * dt;
    if (held(ambrix::INPUT_TRIANGLE, "rate *5"))
        speed *= 5.0f;
    if (held(ambrix::INPUT_SQUARE, "rate/5"))
        speed *= 0.2f;
    float x = 0.0f, z = 0.0f;
    ambrix::getLeftStick(&x, &z, "ToolUIOffsetPos_l", kStickDeadZone);
    const float rise = float(int(held(ambrix::INPUT_L2, "Y +1")) - int(held(ambrix::INPUT_L1, "Y -1")));
    // At full stick the offset moves 0.1 units a second. With dt 0.02 and triangle held, speed is
    // 0.1 and the step 0.01.
    Vector3 step(x * speed * 0.1f, rise * speed * 0.1f, z * speed * 0.1f);
    m_heightRef += step.getY();
    CameraC* controller = m_camera != nullptr ? m_camera->getController() : nullptr;
    // Turns the step by the camera's yaw so that the stick follows the view. The turn is about the
    // vertical axis and leaves the rise as it was.
    if (m_camera != nullptr)
        step = turnByEuler(step, Vector3(0.0f, controller != nullptr ? controller->getYaw() : 0.0f, 0.0f));
    m_offset = m_offset + step;
    m_shown = m_base + m_offset;
    m_grounded = m_shown;
    // m_heightRef began as the offset's height and has taken in the same rises, so this brings the
    // point back to the height of the base before the ground is asked for.
    m_grounded.y() -= m_heightRef;
    m_grounded.y() = groundHeightAt(m_grounded);
    return true;
}

// Only refreshes the text: the heading-turned offset is shown with its signs reversed, while
// m_offset itself stays unchanged.
bool ToolUIOffsetPos::apply(float) {
    if (!m_active)
        return false;
    if (m_textNode != nullptr) {
        const Vector3 turned = Matrix4::transform(headingRotation(), m_offset);
        // Holds three numbers of up to nine characters each with their separators; anything longer
        // is cut.
        char text[32];
        std::snprintf(text, sizeof text, "%.2f, %.2f, %.2f", double(-turned.getX()), double(-turned.getY()),
                      double(-turned.getZ()));
        m_textNode->setString(text);
    }
    return true;
}

// Draws the text through a renderer of its own, so it needs a device and a text node and otherwise
// does nothing.
void ToolUIOffsetPos::drawText() {
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (m_textNode == nullptr || device == nullptr)
        return;
    UINormalRenderer renderer(device);
    m_textNode->draw(renderer);
}

// ---- tweak node ----

TwBase::TwBase(UIDataBase* owner, int32_t) {
    m_textNode = makeChildText(owner, "renderNode", "DataText", ColorRGBA8(0, 0, 0, 255));
}

// As with the offset tool, the text sits in the owner's scene and must be removed from there.
TwBase::~TwBase() { releaseText(m_textNode); }

// ---- small helpers ----

void inverseHeading(Matrix4& out, const Matrix4& m) { Matrix4::inverse3x3(&out, m); }

// Rounds to the nearest hundredth. The conversion cuts towards zero, so the half step has to carry
// the sign of x: 1.237 gives 124 and -1.237 gives -124.
int32_t toHundredths(float x) {
    return x < 0.0f ? int32_t((x - 0.005f) * 100.0f) : int32_t((x + 0.005f) * 100.0f);
}

namespace {

// -1 stands for a missing table as well as a missing record.
int32_t partyRecordId(int32_t index) {
    const PartyData* data = PartyData::getInstance();
    const PartyDataRecord* record = data != nullptr ? data->getPartyData(index) : nullptr;
    return record != nullptr ? record->charaId : -1;
}

int32_t enemyRecordId(int32_t index) {
    const EnemyXml* data = EnemyXml::getInstance();
    const EnemyRecord* record = data != nullptr ? data->getEnemy(index) : nullptr;
    return record != nullptr ? record->chara : -1;
}

} // namespace

// Must run again after value, actor or target changes, since the copies do not follow by
// themselves. Targets below 3 are party indices and the rest are enemies counted from 3, so target
// 5 is enemy 2. The actor has its own flag for the same choice.
void ActorTargetRecord::refresh() {
    valueCopy = value;
    actorId = actorIsParty ? partyRecordId(actor) : enemyRecordId(actor);
    targetId = target < 3 ? partyRecordId(target) : enemyRecordId(target - 3);
}

// True means that the command may go ahead. A code outside kUniqueCommands passes without being
// recorded; a listed one is recorded the first time and refused when its word 1 has been seen
// before.
bool EventCommandList::addUnique(const EventCmdArgList& command) {
    const uint32_t code = command.getCode();
    if (std::find(std::begin(kUniqueCommands), std::end(kUniqueCommands), code) == std::end(kUniqueCommands))
        return true;
    // Only word 1 is compared, not the code, so two different unique commands with the same word 1
    // count as duplicates.
    for (const EventCmdArgList& listed : m_commands)
        if (listed.getWord(1) == command.getWord(1))
            return false;
    m_commands.push_back(command);
    return true;
}

void resetPair(IndexPair& record) { record = {0, 0, -1}; }

void toolNop(void*) {}
