// The schedule module's own small vector and matrix library: four-float row vectors, 4 x 4
// matrices stored by rows and used as v' = v x M (translation in row 3), Euler rotations that
// multiply on the right, the angle helpers of the motion code, look-at and screen-projection
// matrices in 1/16 fixed-point screen units, and a lighting colour operation.
//
// "On xyz" operations write x, y and z and take w from the first operand.
#pragma once

#include <cstdint>

namespace schedule_legacy {

struct ScheduleVec {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

struct ScheduleIntVec {
    int32_t x = 0, y = 0, z = 0, w = 0;
};

struct ScheduleMatrix {
    float m[4][4] = {};
};

// The half-turn and full-turn constants of the motion code's angle tests (the wrap of wrapAngles
// uses the module's pi instead, see ScheduleConstants.h).
inline constexpr float kHalfTurn = 3.141592f;
inline constexpr float kFullTurn = 6.283184f;

// ---- vectors ----
void vecCopy4(ScheduleVec& out, const ScheduleVec& a);
void vecCopy3(ScheduleVec& out, const ScheduleVec& a); // out.w untouched
void vecAdd3(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b);
void vecSub3(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b);
void vecScale3(ScheduleVec& out, const ScheduleVec& a, float s);
void vecDiv3(ScheduleVec& out, const ScheduleVec& a, float s);
void vecAdd4(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b);
void vecSub4(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b);
void vecScale4(ScheduleVec& out, const ScheduleVec& a, float s);
void vecMul4(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b);
float vecDot3(const ScheduleVec& a, const ScheduleVec& b);
// a x b with w 0.
void vecCross3(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b);
float vecLength(const ScheduleVec& a);
float vecLength3(const ScheduleVec& a);
// xyz divided by the length, w copied; a zero-length input leaves out as it was.
void vecNormalise3(ScheduleVec& out, const ScheduleVec& a);
// Row vector v x M, four components.
void vecTransform(ScheduleVec& out, const ScheduleMatrix& m, const ScheduleVec& v);
void vecClamp(ScheduleVec& out, const ScheduleVec& v, float lo, float hi);
void vecToInt(ScheduleIntVec& out, const ScheduleVec& v);
void intVecCopy(ScheduleIntVec& out, const ScheduleIntVec& v);
// 1/16 fixed point: floats x 16 truncated, and back.
void vecToFixed16(ScheduleIntVec& out, const ScheduleVec& v);
void fixed16ToVec(ScheduleVec& out, const ScheduleIntVec& v);

// ---- matrices ----
void matIdentity(ScheduleMatrix& out);
void matCopy(ScheduleMatrix& out, const ScheduleMatrix& m);
void matTranspose(ScheduleMatrix& out, const ScheduleMatrix& m);
// out = B x A: the operand order of the module's callers.
void matMultiply(ScheduleMatrix& out, const ScheduleMatrix& a, const ScheduleMatrix& b);
// The inverse of a rotation with a translation.
void matRigidInverse(ScheduleMatrix& out, const ScheduleMatrix& m);
// out = M x R(a). Rx: row 1 (0, c, s, 0), row 2 (0, -s, c, 0); Ry: row 0 (c, 0, s, 0), row 2
// (-s, 0, c, 0); Rz: row 0 (c, s, 0, 0), row 1 (-s, c, 0, 0).
void matRotateX(ScheduleMatrix& out, const ScheduleMatrix& m, float a);
void matRotateY(ScheduleMatrix& out, const ScheduleMatrix& m, float a);
void matRotateZ(ScheduleMatrix& out, const ScheduleMatrix& m, float a);
// M x Rz(v.z) x Ry(v.y) x Rx(v.x).
void matRotateZYX(ScheduleMatrix& out, const ScheduleMatrix& m, const ScheduleVec& v);
// M x Rz(v.z) x Rx(v.x) x Ry(v.y); skipZero leaves out the zero angles (the node's form).
void matRotateZXY(ScheduleMatrix& out, const ScheduleMatrix& m, const ScheduleVec& v, bool skipZero = false);
// M with v.xyz added to its translation.
void matTranslate(ScheduleMatrix& out, const ScheduleMatrix& m, const ScheduleVec& v);
// The view matrix of an eye looking along forward with up roughly above.
void matLookAt(ScheduleMatrix& out, const ScheduleVec& eye, const ScheduleVec& forward, const ScheduleVec& up);
// matLookAt after turning eye, forward and up by identity x Rx x Ry x Rz of angles.
void matLookAtRotated(ScheduleMatrix& out, const ScheduleVec& eye, const ScheduleVec& forward,
                      const ScheduleVec& up, const ScheduleVec& angles);
// Rows a, b, c, d, then transposed.
void matFromColumns(ScheduleMatrix& out, const ScheduleVec& a, const ScheduleVec& b, const ScheduleVec& c,
                    const ScheduleVec& d);
// Rows normalise(-l0), normalise(-l1), normalise(-l2) with w 0; [3][3] = 1.
void matLightDirections(ScheduleMatrix& out, const ScheduleVec& l0, const ScheduleVec& l1, const ScheduleVec& l2);
// The screen projection: V (scr on the diagonal, w taken from z) times N (aspect scales, centre
// and the depth range zmin..zmax over near..far).
void matViewScreen(ScheduleMatrix& out, float scr, float ax, float ay, float cx, float cy, float zmin,
                   float zmax, float nearZ, float farZ);
// p x M divided by w; x and y in 1/16 units; z and w in 1/16 units unless rawDepth.
void projectToScreen(ScheduleIntVec& out, const ScheduleMatrix& m, const ScheduleVec& p, bool rawDepth);
// normal x lights clamped to [0, 1], x colours, x material per component clamped to [0, 255].
void lightColour(ScheduleIntVec& out, const ScheduleMatrix& lights, const ScheduleMatrix& colours,
                 const ScheduleVec& normal, const ScheduleVec& material);
int32_t zeroToFive(int32_t n);

// ---- angles ----
// x, y and z into [-pi, pi) with the module's pi.
void wrapAngles(ScheduleVec& v);
// a - b per component, brought once into the half turn; w = a.w.
void angleDifference(ScheduleVec& out, const ScheduleVec& a, const ScheduleVec& b);
// One step of p toward target: 1 stepped, 0 already equal, -1 snapped onto the target.
int32_t stepToward(float& p, float target, float step);
// stepToward along the shorter way round the circle.
int32_t stepAngleToward(float& p, float target, float step);
// p moves by 1/n of the way (n 0: onto the target); -1 upward, 1 downward, 0 equal or n 0.
int32_t approachFraction(float& p, float target, float n);
// The angle between a and b in radians; 0 when either is zero or they are parallel by the
// truncated cosine, -1 when they are exactly equal in x, y and z.
float vecAngle(const ScheduleVec& a, const ScheduleVec& b);
void anglesFromDirection(const ScheduleVec& d, ScheduleVec& out);
void anglesFromAxes(const ScheduleVec& look, const ScheduleVec& up, ScheduleVec& out);
void anglesFromMatrix(ScheduleVec& out, const ScheduleMatrix& m);
// Euler angles applied Z, X, Y (identity x Rz x Rx x Ry) to angles (x, y, z) such that
// Rx(-x) x Ry(y) x Rz(-z) builds the same rotation. With at most one non-zero angle it answers
// (*ownerAngle, angles.y, angles.z), ownerAngle being an angle the owner keeps (0 when null).
// out.w is angles.w.
void convertAngleOrder(const float* ownerAngle, ScheduleVec& out, const ScheduleVec& angles);

// The module's two empty hooks.
void scheduleHook1(void*);
void scheduleHook2(void*);

} // namespace schedule_legacy
