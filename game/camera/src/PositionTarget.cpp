// Target references resolved through event queries, and the program position table.
#include "camera/PositionTarget.h"

#include <algorithm>
#include <vector>

#include "camera/Camera.h"
#include "event/chara/Chara.h"
#include "vxgl/math/Matrix4.h"

namespace {

// Turns a target reference, made of a kind, an id and a sub-index, into a position and a rotation.
// References to characters, cameras and gimmicks go out as event queries through the one runner
// held in g_queryRunner, and they fail until setEventQueryRunner has given one; program positions
// come from a local table instead. findTargetPosition does the lookup, resolveTargetPoint adds an
// offset turned to a facing, and the read functions take the reference from command words and move
// the caller's cursor past them.
EventQueryRunner g_queryRunner = nullptr;
Vector3 g_programPositions[kProgramPositionCount] = {Vector3(0.0f), Vector3(0.0f), Vector3(0.0f), Vector3(0.0f)};

// The value the reference-yaw query carries when the caller gives none: the player's yaw.
constexpr float kReferenceYawDefault = 1000.0f;

Vector3 turnAboutY(const Vector3& v, float yaw) {
    return Matrix4::transform(Matrix4::makeRotationY(yaw), v);
}

} // namespace

void setEventQueryRunner(EventQueryRunner runner) {
    g_queryRunner = runner;
}

// Sends one list made of the code, the words and ECT_END. Returns false without a runner, and
// otherwise whatever the runner reports.
bool runTargetQuery(uint32_t code, std::initializer_list<int32_t> words, EventQueryResult& result) {
    if (g_queryRunner == nullptr)
        return false;
    std::vector<uint32_t> list;
    list.reserve(words.size() + 2);
    list.push_back(code);
    for (int32_t w : words)
        list.push_back(uint32_t(w));
    list.push_back(ECT_END);
    return g_queryRunner(EventCmdArgList(std::move(list)), result);
}

Vector3 getCharaPoint(const Chara& chara, int32_t point) {
    return chara.getOffsetPosition(point);
}

// A held character takes its holder's rotation; its own is used only when nothing holds it.
Vector3 getCharaRotation(const Chara& chara) {
    const Chara* holder = chara.getHolder();
    return holder != nullptr ? holder->getRotation() : chara.getRotation();
}

Chara* queryEventChara(int32_t kind, int32_t id) {
    EventQueryResult result;
    if (!runTargetQuery(kQueryEventChara, {kind, id}, result))
        return nullptr;
    // The cast checks nothing, so the runner has to answer this code with a Chara or null.
    return static_cast<Chara*>(result.object);
}

Camera* queryEventCamera(int32_t id) {
    EventQueryResult result;
    if (!runTargetQuery(kQueryEventCamera, {id}, result))
        return nullptr;
    return static_cast<Camera*>(result.object);
}

Chara* queryFieldCharacter(int32_t id) {
    EventQueryResult result;
    if (!runTargetQuery(kQueryFieldCharacter, {id}, result))
        return nullptr;
    return static_cast<Chara*>(result.object);
}

Chara* queryFieldCharacterByEventId(int32_t id) {
    EventQueryResult result;
    if (!runTargetQuery(kQueryFieldCharacterByEventId, {id}, result))
        return nullptr;
    return static_cast<Chara*>(result.object);
}

bool queryFieldGimmick(int32_t id, Vector3& position, float& yaw) {
    EventQueryResult result;
    if (!runTargetQuery(kQueryFieldGimmick, {id}, result) || result.object == nullptr)
        return false;
    // Written only on success, so a failed query leaves the caller's values alone.
    position = result.position;
    yaw = result.angle;
    return true;
}

float queryBattleFacingYaw() {
    EventQueryResult result;
    return runTargetQuery(kQueryBattleFacingYaw, {}, result) ? result.angle : 0.0f;
}

float queryReferenceYaw(float value) {
    EventQueryResult result;
    // The value travels as whole hundredths and the rest is cut off: 1.239 is sent as 123.
    return runTargetQuery(kQueryReferenceYaw, {int32_t(value * 100.0f)}, result) ? result.angle : 0.0f;
}

bool setProgramPosition(int32_t index, float x, float y, float z) {
    if (index < 0 || index >= kProgramPositionCount)
        return false;
    g_programPositions[index].set(x, y, z);
    return true;
}

Vector3 getProgramPosition(int32_t index) {
    // Reading clamps where writing refuses: setProgramPosition rejects index -1, but here it reads
    // slot 0.
    return g_programPositions[std::clamp(index, 0, kProgramPositionCount - 1)];
}

// The position is zeroed first, so a failure leaves the origin, which resolveTargetPosition passes
// on as its result. rotationOut is written in full for characters and only in y for gimmicks; for
// the other kinds and on failure it keeps its old value, so callers set it beforehand.
bool findTargetPosition(int32_t kind, int32_t id, int32_t subIndex, Vector3& position, Vector3* rotationOut) {
    position = Vector3(0.0f, 0.0f, 0.0f);
    const Chara* chara = nullptr;
    switch (kind) {
    case OBJ_TYPE_WORLD:
        return true;
    case OBJ_TYPE_CAMERA:
        if (Camera* camera = queryEventCamera(id))
            if (CameraC* controller = camera->getController()) {
                controller->getPoint(position, subIndex);
                return true;
            }
        return false;
    case OBJ_TYPE_FIELDMAP_CHARA:
        chara = queryFieldCharacter(id);
        break;
    case OBJ_TYPE_FIELDMAP_CHARA_ID:
        chara = queryFieldCharacterByEventId(id);
        break;
    case OBJ_TYPE_FIELDMAP_GIMMICK: {
        float yaw = 0.0f;
        if (!queryFieldGimmick(id, position, yaw))
            return false;
        if (rotationOut != nullptr)
            rotationOut->y() = yaw;
        return true;
    }
    case OBJ_TYPE_PROGRAM_POS:
        position = getProgramPosition(subIndex);
        return true;
    default:
        // Kinds not named above are taken as event characters, and the kind itself goes into the
        // query.
        chara = queryEventChara(kind, id);
        break;
    }
    if (chara == nullptr)
        return false;
    position = getCharaPoint(*chara, subIndex);
    if (rotationOut != nullptr)
        *rotationOut = getCharaRotation(*chara);
    return true;
}

Vector3 resolveTargetPosition(int32_t kind, int32_t id, int32_t subIndex, Vector3* rotationOut) {
    Vector3 p;
    findTargetPosition(kind, id, subIndex, p, rotationOut);
    return p;
}

Vector3 resolveTargetPoint(int32_t kind, int32_t id, int32_t subIndex, const Vector3& offset, float* yawOut) {
    Vector3 rotation(0.0f, 0.0f, 0.0f);
    Vector3 p = resolveTargetPosition(kind, id, subIndex, &rotation);
    float yaw = 0.0f;
    // The offset is turned by the battle facing yaw for OBJ_TYPE_CHARA and OBJ_TYPE_CAMERA, and by
    // the target's own yaw for the field kinds and OBJ_TYPE_CHARA_SELF. For other kinds, and for
    // points without a direction, yaw stays 0 and the offset is added along the world axes.
    if (!isNoDirectionPoint(subIndex)) {
        switch (kind) {
        case OBJ_TYPE_CHARA:
        case OBJ_TYPE_CAMERA:
            yaw = queryBattleFacingYaw();
            break;
        case OBJ_TYPE_FIELDMAP_CHARA:
        case OBJ_TYPE_FIELDMAP_GIMMICK:
        case OBJ_TYPE_CHARA_SELF:
        case OBJ_TYPE_FIELDMAP_CHARA_ID:
            yaw = rotation.getY();
            break;
        default:
            break;
        }
    }
    const Vector3 turned = yaw != 0.0f ? turnAboutY(offset, yaw) : offset;
    if (yawOut != nullptr)
        *yawOut = yaw;
    return p + turned;
}

namespace {

void readTargetWords(const EventCmdArgList& cmd, int32_t& cursor, int32_t& kind, int32_t& id, int32_t& subIndex,
                     Vector3& offset) {
    // Six words whether or not they are all there, so what follows them lines up.
    const int32_t end = cursor + 6;
    cmd.readInt(cursor, kind);
    cmd.readInt(cursor, id);
    cmd.readInt(cursor, subIndex);
    Vector3 hundredths(0.0f, 0.0f, 0.0f);
    cmd.readVector3(cursor, hundredths);
    offset = hundredths * kEventCmdFixedScale;
    cursor = end;
}

} // namespace

Vector3 readTargetPosition(const EventCmdArgList& cmd, int32_t& cursor, float* yawOut) {
    int32_t kind = 0, id = 0, subIndex = 0;
    Vector3 offset(0.0f, 0.0f, 0.0f);
    readTargetWords(cmd, cursor, kind, id, subIndex, offset);
    return resolveTargetPoint(kind, id, subIndex, offset, yawOut);
}

Vector3 readTargetRotation(const EventCmdArgList& cmd, int32_t& cursor) {
    int32_t kind = 0, id = 0, subIndex = 0;
    Vector3 offset(0.0f, 0.0f, 0.0f);
    // The offset is read here only to move the cursor past it. The rotation stays zero for targets
    // that give none.
    readTargetWords(cmd, cursor, kind, id, subIndex, offset);
    Vector3 rotation(0.0f, 0.0f, 0.0f);
    resolveTargetPosition(kind, id, subIndex, &rotation);
    return rotation;
}
