// The FMChara class: 62 methods in binding order, on the character or on its brain.
#include "script/ScriptFieldChara.h"

#include "field/brain/FMBrainBase.h"
#include "field/character/FMICharacter.h"
#include "script/ScriptBinding.h"

namespace nspSQ {

namespace {

using Chara = FMICharacter;
using Brain = FMBrainBase;

// ---- on the character ----
void setMotionNo(Chara& c, int32_t motion, int32_t variation, float blend, float speed, bool loop, bool force) {
    // The wrappers take their target as a reference and pass the rest on in the same order,
    // without a check of their own. Each needs a name unique in this namespace: an overload would
    // make &name ambiguous as the template argument of bindMethod.
    c.setMotionNo(motion, variation, blend, speed, loop, force);
}
void enableMapSymbol(Chara& c, bool flag) { c.enableMapSymbol(flag); }
void setIsDisp(Chara& c, bool visible) { c.setDisp(visible); }
// The colour comes as four separate numbers, so a script passes r, g, b, a, seconds and curve
// without making a Vector4 first.
void setColor(Chara& c, float r, float g, float b, float a, float seconds, int32_t curve) {
    c.setColor(Vector4(r, g, b, a), seconds, curve);
}
void setAlpha(Chara& c, float alpha, float seconds, int32_t curve) { c.setAlpha(alpha, seconds, curve); }
void setPosition(Chara& c, const Vector3& position) { c.setPosition(position); }
// Returned by value, like every vector here: changing the result in a script does not move the
// character, which takes setPosition or movePosition.
Vector3 getPosition(Chara& c) { return c.getPosition(); }
Vector3 getRotation(Chara& c) { return c.getRotation(); }
Vector3 getScale(Chara& c) { return c.getScale(); }
int32_t getCharaTag(Chara& c) { return c.getCharaTag(); }
void movePosition(Chara& c, const Vector3& target, float seconds) { c.movePosition(target, seconds); }
void moveRotation(Chara& c, const Vector3& target, float seconds) { c.moveRotation(target, seconds); }
void moveScale(Chara& c, const Vector3& target, float seconds) { c.moveScale(target, seconds); }
// The spelling is also the name bound for scripts, so correcting the string in the registration
// would break scripts that call it.
bool isEndMotin(Chara& c) { return c.isEndMotin(); }
void setRandomMotion(Chara& c) { c.setRandomMotion(); }
int32_t getMotionTag(Chara& c) { return c.getMotionTag(); }
int32_t getOldMotionTag(Chara& c) { return c.getOldMotionTag(); }
// The same kind of move as movePosition, for a script that has three numbers and no Vector3. It
// has a name of its own because a slot holds one function.
void movePositionXYZ(Chara& c, float x, float y, float z, float seconds) { c.movePositionXYZ(x, y, z, seconds); }
void moveRotationY(Chara& c, float degrees, float seconds) { c.moveRotationY(degrees, seconds); }
void stopMovePosition(Chara& c) { c.stopMovePosition(); }
bool isHitCollision(Chara& c) { return c.isHitCollision(); }
bool isHitPreCollision(Chara& c) { return c.isHitPreCollision(); }
bool isAlphaCurve(Chara& c) { return c.isAlphaCurve(); }
void setEmotionIcon(Chara& c, int32_t icon) { c.setEmotionIcon(icon); }
void unsetEmotionIcon(Chara& c) { c.unsetEmotionIcon(); }
bool isForceEncount(Chara& c) { return c.isForceEncount(); }

// ---- on the brain ----
void setCustomParam(Brain& b, int32_t value) { b.setCustomParam(value); }
// Separate from setThinkState: the brain has two state values, each with its own setter and
// getter, and getState does not read what setThinkState is given.
void setState(Brain& b, int32_t state) { b.setState(state); }
void setTimer(Brain& b, float seconds) { b.setTimer(seconds); }
// Goes with getIsRange. The judge-range flag is a second one, reached through setIsJudgeRange and
// getIsJudgeRange.
void setIsRange(Brain& b, bool flag) { b.setIsRange(flag); }
void setCustomPos(Brain& b, const Vector3& position) { b.setCustomPos(position); }
void setCustomRot(Brain& b, const Vector3& rotation) { b.setCustomRot(rotation); }
void setIsJudgeRange(Brain& b, bool flag) { b.setIsJudgeRange(flag); }
void setIsNeedMove(Brain& b, bool flag) { b.setIsNeedMove(flag); }
void setThinkState(Brain& b, int32_t state) { b.setThinkState(state); }
bool getIsRange(Brain& b) { return b.getIsRange(); }
int32_t getState(Brain& b) { return b.getState(); }
Vector3 getRandomRangePosition(Brain& b) { return b.getRandomRangePosition(); }
float getWaitTime(Brain& b) { return b.getWaitTime(); }
float getTimer(Brain& b) { return b.getTimer(); }
float getMoveSpeed(Brain& b) { return b.getMoveSpeed(); }
int32_t getCustomParam(Brain& b) { return b.getCustomParam(); }
Vector3 getCustomPos(Brain& b) { return b.getCustomPos(); }
Vector3 getCustomRot(Brain& b) { return b.getCustomRot(); }
Vector3 getPositionToPlayerBehind(Brain& b) { return b.getPositionToPlayerBehind(); }
// Escape and leave each take a distance from the script, while getPositionToPlayerBehind takes
// none.
Vector3 getPositionToPlayerEscape(Brain& b, float distance) { return b.getPositionToPlayerEscape(distance); }
Vector3 getPositionToPlayerLeave(Brain& b, float distance) { return b.getPositionToPlayerLeave(distance); }
bool getIsJudgeRange(Brain& b) { return b.getIsJudgeRange(); }
Vector3 getOriginPosition(Brain& b) { return b.getOriginPosition(); }
Vector3 getOriginRotation(Brain& b) { return b.getOriginRotation(); }
Vector3 getInPosition(Brain& b) { return b.getInPosition(); }
Vector3 getInRotation(Brain& b) { return b.getInRotation(); }
Vector3 getOutPosition(Brain& b) { return b.getOutPosition(); }
Vector3 getOutRotation(Brain& b) { return b.getOutRotation(); }
int32_t getThinkState(Brain& b) { return b.getThinkState(); }
// Takes its position straight from the script and forwards it to the brain; the character's own
// move methods are not involved.
void setObjectivePointInPath(Brain& b, const Vector3& position) { b.setObjectivePointInPath(position); }
bool isRangeIn(Brain& b, const Vector3& position) { return b.isRangeIn(position); }
bool isMaxRangeIn(Brain& b, const Vector3& position) { return b.isMaxRangeIn(position); }
// The script name differs from the brain's method, isMoving. It asks the brain, although
// movePosition and stopMovePosition act on the character.
bool isMovePosition(Brain& b) { return b.isMoving(); }
// Likewise stands for the brain's isRotating, while moveRotation and moveRotationY go to the
// character.
bool isMoveRotation(Brain& b) { return b.isRotating(); }
bool isArrivedDestination(Brain& b) { return b.isArrivedDestination(); }
// Reads the flag under this name; there is no getIsNeedMove beside setIsNeedMove, unlike the two
// range flags.
bool isNeedMove(Brain& b) { return b.isNeedMove(); }

} // namespace

// Expects the table that will hold the class on top of the stack, and leaves it there.
// registerBindings calls it with the SQ table.
void registerFieldChara(HSQUIRRELVM v) {
    sq_pushstring(v, getScriptClassName(SCRIPT_CLASS_FMCHARA), -1);
    beginScriptClass(v, SCRIPT_CLASS_FMCHARA);
    // Each call adds one method to the class on top of the stack, so all of them belong between
    // beginScriptClass and sq_newslot. The text is the name scripts use and can differ from the
    // wrapper's without affecting the C++ side.
    bindMethod<&setMotionNo>(v, "setMotionNo");
    bindMethod<&enableMapSymbol>(v, "enableMapSymbol");
    // Character and brain methods are mixed from here on. To a script they are all methods of one
    // FMChara instance; which object is reached depends on the wrapper's first parameter.
    bindMethod<&setCustomParam>(v, "setCustomParam");
    bindMethod<&setState>(v, "setState");
    bindMethod<&setTimer>(v, "setTimer");
    bindMethod<&setIsRange>(v, "setIsRange");
    bindMethod<&setIsDisp>(v, "setIsDisp");
    bindMethod<&setCustomPos>(v, "setCustomPos");
    bindMethod<&setCustomRot>(v, "setCustomRot");
    bindMethod<&setIsJudgeRange>(v, "setIsJudgeRange");
    bindMethod<&setIsNeedMove>(v, "setIsNeedMove");
    bindMethod<&setThinkState>(v, "setThinkState");
    bindMethod<&setColor>(v, "setColor");
    bindMethod<&setAlpha>(v, "setAlpha");
    bindMethod<&setPosition>(v, "setPosition");
    bindMethod<&getPosition>(v, "getPosition");
    bindMethod<&getRotation>(v, "getRotation");
    bindMethod<&getScale>(v, "getScale");
    bindMethod<&getCharaTag>(v, "getCharaTag");
    bindMethod<&getIsRange>(v, "getIsRange");
    bindMethod<&getState>(v, "getState");
    bindMethod<&getRandomRangePosition>(v, "getRandomRangePosition");
    bindMethod<&getWaitTime>(v, "getWaitTime");
    bindMethod<&getTimer>(v, "getTimer");
    bindMethod<&getMoveSpeed>(v, "getMoveSpeed");
    bindMethod<&getCustomParam>(v, "getCustomParam");
    bindMethod<&getCustomPos>(v, "getCustomPos");
    bindMethod<&getCustomRot>(v, "getCustomRot");
    bindMethod<&getPositionToPlayerBehind>(v, "getPositionToPlayerBehind");
    bindMethod<&getPositionToPlayerEscape>(v, "getPositionToPlayerEscape");
    bindMethod<&getPositionToPlayerLeave>(v, "getPositionToPlayerLeave");
    bindMethod<&getIsJudgeRange>(v, "getIsJudgeRange");
    bindMethod<&getOriginPosition>(v, "getOriginPosition");
    bindMethod<&getOriginRotation>(v, "getOriginRotation");
    bindMethod<&getInPosition>(v, "getInPosition");
    bindMethod<&getInRotation>(v, "getInRotation");
    bindMethod<&getOutPosition>(v, "getOutPosition");
    bindMethod<&getOutRotation>(v, "getOutRotation");
    bindMethod<&getThinkState>(v, "getThinkState");
    bindMethod<&movePosition>(v, "movePosition");
    bindMethod<&moveRotation>(v, "moveRotation");
    bindMethod<&moveScale>(v, "moveScale");
    bindMethod<&isEndMotin>(v, "isEndMotin");
    bindMethod<&setRandomMotion>(v, "setRandomMotion");
    bindMethod<&getMotionTag>(v, "getMotionTag");
    bindMethod<&getOldMotionTag>(v, "getOldMotionTag");
    bindMethod<&movePositionXYZ>(v, "movePositionXYZ");
    bindMethod<&moveRotationY>(v, "moveRotationY");
    bindMethod<&setObjectivePointInPath>(v, "setObjectivePointInPath");
    bindMethod<&stopMovePosition>(v, "stopMovePosition");
    bindMethod<&isHitCollision>(v, "isHitCollision");
    bindMethod<&isHitPreCollision>(v, "isHitPreCollision");
    bindMethod<&isAlphaCurve>(v, "isAlphaCurve");
    bindMethod<&isRangeIn>(v, "isRangeIn");
    bindMethod<&isMaxRangeIn>(v, "isMaxRangeIn");
    bindMethod<&isMovePosition>(v, "isMovePosition");
    bindMethod<&isMoveRotation>(v, "isMoveRotation");
    bindMethod<&setEmotionIcon>(v, "setEmotionIcon");
    bindMethod<&unsetEmotionIcon>(v, "unsetEmotionIcon");
    bindMethod<&isForceEncount>(v, "isForceEncount");
    bindMethod<&isArrivedDestination>(v, "isArrivedDestination");
    bindMethod<&isNeedMove>(v, "isNeedMove");
    // Stores the finished class under the name pushed at the start: -1 is the class, -2 the name
    // and -3 the table. Both are popped.
    sq_newslot(v, -3, SQFalse);
}

} // namespace nspSQ
