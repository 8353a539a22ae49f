// The radial blur's presets, width curve and target tracking.
#include "camera/effect/PostEffectBlur.h"

#include <algorithm>

#include "camera/Camera.h"
#include "camera/PositionTarget.h"
#include "camera/effect/PostEffectServices.h"
#include "event/EventCmdArgList.h"
#include "vxgl/math/Matrix4.h"

namespace {

// A radial blur whose centre, start, rate and width come from a preset row or from a script
// command. The constructor only stores these values; loadShader then loads the package, finds the
// parameter indices and writes the first values. After that setParameters runs the width curve
// and, while a target is set, moves the centre to the target's place on screen. A command can
// change the target while the blur runs.
struct BlurPresetRow {
    const char* name;
    float cx;
    float cy;
    float blurStart;
    float blurRate;
    int32_t curveId; // -1: the width stays at widthFrom
    float widthFrom;
    float widthTo;
    float timeFactor;
};

// The preset number is the index into this table, so rows must not be reordered and a new one
// belongs at the end, with kPresetCount raised.
const BlurPresetRow kBlurPresetRows[PostEffectBlur::kPresetCount] = {
    {"Normal", 0.5f, 0.5f, 1, 0.94f, -1, -0.2f, -0.2f, 1},
    {"Out", 0.5f, 0.5f, 1, 0.94f, 0, 0, -1, 1},
    {"In", 0.5f, 0.5f, 1, 0.94f, 0, -1, 0, 1},
    {"Left", 0.5f, 0.5f, 1, 0.94f, -1, -0.2f, -0.2f, 1},
    {"Right", 0.5f, 0.5f, 1, 0.94f, -1, -0.2f, -0.2f, 1},
    {"Right_Out", 0.6f, 0.35f, 1, 0.94f, 0, -0.15f, 0, 1},
    {"UR_085_09", 0.9f, 0.85f, 1, 0.94f, 0, -0.01f, -0.2f, 1},
    {"DR_04_06", 0.5f, 0.5f, 1, 0.94f, 0, -0.5f, 0, 1},
    {"UR_06_055", 0.55f, 0.6f, 1, 0.94f, 0, -0.05f, 0, 1},
    {"UR_073_06", 0.6f, 0.73f, 1, 0.94f, 0, -0.08f, 0, 1},
    {"U_06", 0.5f, 0.6f, 1, 0.94f, -1, -0.1f, 0, 1},
    {"U_06_Weak", 0.5f, 0.6f, 1, 0.94f, -1, -0.02f, 0, 1},
    {"Normal_Weak", 0.5f, 0.5f, 1, 0.94f, -1, -0.1f, 0, 1},
    {"Normal_Smooth", 0.5f, 0.5f, 1, 0.94f, -1, -0.2f, 0, 1},
    {"U_05_Weak", 0.5f, 0.5f, 1, 0.94f, -1, -0.015f, 0, 1},
    {"Normal_Weak_02", 0.5f, 0.5f, 1, 0.94f, -1, -0.05f, 0, 1},
    {"U_075_Smooth", 0.5f, 0.75f, 1, 0.94f, -1, -0.08f, 0, 1},
    {"Normal_Weak_Smooth", 0.5f, 0.5f, 1, 0.94f, -1, -0.08f, 0, 1},
    {"DL_04_04_Smooth", 0.4f, 0.4f, 1, 0.94f, -1, -0.08f, 0, 1},
    {"L_04_Smooth", 0.4f, 0.5f, 1, 0.94f, -1, -0.08f, 0, 1},
    {"UL_06_04_Smooth", 0.4f, 0.6f, 1, 0.94f, -1, -0.08f, 0, 1},
    {"D_03_Smooth", 0.5f, 0.3f, 1, 0.94f, -1, -0.08f, 0, 1},
    {"D_04_Smooth", 0.5f, 0.4f, 1, 0.94f, -1, -0.08f, 0, 1},
};

constexpr int32_t kBlurNoCurve = -1;
// Offsets of the set-target command are written in field units: hundredths times 100.
constexpr float kBlurOffsetScale = 100.0f;

} // namespace

PostEffectBlur::PostEffectBlur(int32_t preset, float duration, const PostEffectCommand& command, bool oldPackage)
    : PostEffectBase(preset, duration, kName), m_oldPackage(oldPackage) {
    // The command is read only for a negative preset. A negative preset without a command is
    // clamped to row 0, and a number past the end to the last row.
    if (preset >= 0 || !command.present()) {
        const BlurPresetRow& row = kBlurPresetRows[std::clamp(preset, 0, kPresetCount - 1)];
        m_cx = row.cx;
        m_cy = row.cy;
        m_blurStart = row.blurStart;
        m_blurRate = row.blurRate;
        m_blurWidth = row.widthFrom;
        // "Out" runs its width from 0 to -1 over the whole duration, as its time factor is 1. A
        // row without a curve keeps widthFrom, and its widthTo is not used.
        if (row.curveId != kBlurNoCurve)
            m_widthCurve.setCurveData(row.curveId, row.widthFrom, row.widthTo, row.timeFactor * duration);
        return;
    }
    // These reads follow the order of the arguments in the command, so they cannot be rearranged.
    const int32_t curveId = command.readInt(kBlurNoCurve);
    const float widthStart = command.readHundredths(-0.2f);
    const float widthEnd = command.readHundredths(0.2f);
    m_blurRate = command.readHundredths(0.5f);
    if (curveId != kBlurNoCurve)
        m_widthCurve.setCurveData(curveId, widthStart, widthEnd, duration);
}

void PostEffectBlur::loadShader() {
    // The package comes first, since the lookups below search its parameters.
    loadPackage(m_oldPackage ? kOldPackage : kPackage);
    // Indices are kept for the three values that change while the blur runs; start and rate are
    // written once, by name.
    m_cxIndex = findParam("CX");
    m_cyIndex = findParam("CY");
    m_widthIndex = findParam("BlurWidth");
    writeFloat(m_cxIndex, m_cx);
    writeFloat(m_cyIndex, m_cy);
    writeFloat("BlurStart", m_blurStart);
    writeFloat(m_widthIndex, m_blurWidth);
    writeFloat("BlurRate", m_blurRate);
}

void PostEffectBlur::trackTarget() {
    // The offset turns with the target's yaw, as every position target's does.
    const Vector3 point = resolveTargetPoint(m_targetKind, m_targetId, m_targetSubIndex, m_targetOffset, nullptr);
    // Without an event camera there is nothing to project with, and the centre stays where it was.
    Camera* camera = queryPostEffectEventCamera();
    if (camera == nullptr)
        return;
    Vector4 v;
    Matrix4::transformVector4(&v, camera->getViewProjection(), Vector4(point.getX(), point.getY(), point.getZ(), 1.0f));
    // A point in the eye's plane has no screen position; the centre keeps its last value.
    if (v[3] == 0.0f)
        return;
    // Dividing by w gives -1 to 1, which is mapped to 0 to 1. For x = 1 and w = 2 that is 0.5,
    // then 0.75.
    m_cx = (1.0f + v[0] / v[3]) / 2.0f;
    // Screen y runs downwards, hence the flip: 0.5 above the middle becomes 0.25.
    m_cy = 1.0f - (1.0f + v[1] / v[3]) / 2.0f;
    writeFloat(m_cxIndex, m_cx);
    writeFloat(m_cyIndex, m_cy);
}

void PostEffectBlur::setParameters(float dt) {
    if (isFinished())
        return;
    m_widthCurve.update(dt);
    // Once the curve stops, the width last written stays in the shader.
    if (m_widthCurve.isPlaying()) {
        m_blurWidth = m_widthCurve.getValue();
        writeFloat(m_widthIndex, m_blurWidth);
    }
    // A negative id means no target, and the centre stays fixed.
    if (m_targetId >= 0)
        trackTarget();
    getProgress(dt);
}

bool PostEffectBlur::execCommand(float, const EventCmdArgList& cmd) {
    // False tells the caller that the command was not handled here.
    if (cmd.getCode() != kCmdSetTarget)
        return false;
    int32_t cursor = 1;
    // The values set before the reads are the defaults for arguments the command lacks: the
    // present kind, no id, sub-index 0 and no offset.
    int32_t kind = m_targetKind;
    int32_t id = -1;
    int32_t subIndex = 0;
    cmd.readInt(cursor, kind);
    cmd.readInt(cursor, id);
    cmd.readInt(cursor, subIndex);
    Vector3 offset(0.0f, 0.0f, 0.0f);
    cmd.readVector3(cursor, offset);
    offset *= kBlurOffsetScale;
    setTarget(kind, queryPostEffectTargetId(id), subIndex, offset);
    return true;
}

// Only stores the target; the centre moves at the next setParameters.
void PostEffectBlur::setTarget(int32_t kind, int32_t id, int32_t subIndex, const Vector3& offset) {
    m_targetKind = kind;
    m_targetId = id;
    m_targetSubIndex = subIndex;
    m_targetOffset = offset;
}
