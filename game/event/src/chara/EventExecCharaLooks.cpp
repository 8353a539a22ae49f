// The character executor's commands of looks, attachments and sound: colour, effects through the
// character's effect manager, node effects, parts and visibility, follow nodes, node offsets, the
// face channels and blinking, emissive parameters, cloth, sound effects, voices and pad
// vibration. They finish at once unless the executor's waits name them.
#include <cmath>

#include "ambrix/input/Input.h"

#include "EventExecCharaLooksRecords.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaRegistry.h"
#include "event/chara/EventExecChara.h"
#include "vxgl/math/Random.h"

namespace {

// The values are not in numeric order, so check the whole list before adding a code: a repeat
// would give execLooks two equal case labels. The brow, eye and mouth loop codes must stay
// consecutive, because the face channel is worked out as the distance from kLooksFacialBrowLoop.
enum : uint32_t {
    kLooksColorSet = 0x7300000fu,
    kLooksColorMoveSet = 0x73000010u,
    kLooksEffAdd = 0x73000026u,
    kLooksEffAddWait = 0x73000028u,
    kLooksEffMoveSet = 0x73000029u,
    kLooksEffPreWait = 0x7300002cu,
    kLooksEffStop = 0x7300002du,
    kLooksEffKill = 0x7300002eu,
    kLooksEffFadeOut = 0x73000068u,
    kLooksNodeEffAdd = 0x7300002fu,
    kLooksNodeEffStop = 0x73000030u,
    kLooksNodeEffKill = 0x73000031u,
    kLooksNodeEffFadeOut = 0x73000069u,
    kLooksWeaponNodeEffAdd = 0x7300009bu,
    kLooksWeaponNodeEffStop = 0x7300009cu,
    kLooksWeaponNodeEffKill = 0x7300009du,
    kLooksSePlay = 0x7300003du,
    kLooksSeStop = 0x7300003eu,
    kLooksChangeParts = 0x7300003fu,
    kLooksChangeModel = 0x73000040u,
    kLooksSetDisp = 0x73000046u,
    kLooksFacialSet = 0x73000057u,
    kLooksFacialMouthSpeed = 0x73000059u,
    kLooksFacialBrowLoop = 0x7300005au,
    kLooksFacialEyeLoop = 0x7300005bu,
    kLooksFacialMouthLoop = 0x7300005cu,
    kLooksSeNonStreamPlay = 0x73000060u,
    kLooksSePlayAlt1 = 0x73000061u,
    kLooksSePlayAlt2 = 0x73000062u,
    kLooksVoicePlay = 0x73000063u,
    kLooksVoiceStop = 0x73000064u,
    kLooksVisibleWeapon = 0x73000071u,
    kLooksVisibleWeaponNode = 0x73000072u,
    kLooksSetWeaponNo = 0x73000073u,
    kLooksSe3dPlay = 0x73000074u,
    kLooksClothReset = 0x73000076u,
    kLooksClothForceSet = 0x73000079u,
    kLooksClothSettle = 0x7300007au,
    kLooksClothOptionA = 0x7300007bu,
    kLooksClothValuesA = 0x7300007cu,
    kLooksClothOptionB = 0x7300007du,
    kLooksClothValuesB = 0x7300007eu,
    kLooksVoicePlayRandom = 0x7300007fu,
    kLooksUnused9f = 0x7300009fu,
    kLooksUnusedA0 = 0x730000a0u,
    kLooksEmissiveSet = 0x730000a2u,
    kLooksEmissiveReset = 0x730000a3u,
    kLooksEmissiveSetAll = 0x730000a4u,
    kLooksEmissiveResetAll = 0x730000a5u,
    kLooksEmissiveMove = 0x730000a6u,
    kLooksFacialSetExp = 0x730000a7u,
    kLooksFacialMouthBlend = 0x730000a8u,
    kLooksClothPointValues = 0x730000a9u,
    kLooksChangeAddObj = 0x73000041u,
    kLooksSetAddObjDisp = 0x73000042u,
    kLooksNodeCharaAdd = 0x73000043u,
    kLooksNodeCharaDetachChild = 0x73000044u,
    kLooksNodeCharaDetach = 0x73000045u,
    kLooksChangeAddObjAlt = 0x73000067u,
    kLooksNodeCharaDetachChildHide = 0x73000094u,
    kLooksReloadWeapons = 0x73000095u,
    kLooksPartsModelVisible = 0x7300009eu,
    kLooksMaterialColors = 0x730000aau,
    kLooksNodeFollowAdd = 0x7300005fu,
    kLooksNodeFollowDel = 0x73000065u,
    kLooksClothClear = 0x73000077u,
    kLooksClothEnable = 0x73000078u,
    kLooksPadVibration = 0x73000082u,
    kLooksNodePosMove = 0x73000083u,
    kLooksNodeRotMove = 0x73000084u,
    kLooksNodeScaleMove = 0x73000085u,
    kLooksNodeTransformReset = 0x73000086u,
    kLooksNodeTransformResetAll = 0x73000087u,
    kLooksEyeBlinkStop = 0x73000097u,
};

constexpr float kLooksDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr float kLooksColourWordScale = 255.0f;

// Used by looksColour: a word of 128 is 1.0 and 255 is about 1.99, so these colours can go above
// full brightness. Follower and material colours divide by kLooksColourWordScale instead.
constexpr float kLooksColourScale = 128.0f;
constexpr float kLooksRadiansToDegrees = 180.0f / 3.14159265358979f;
// Argument 3 of an effect start is its attach kind; 14 the y rotation in hundredths of degrees.
constexpr size_t kLooksEffAttachWord = 3;
constexpr size_t kLooksEffYawWord = 14;
// Valid emissive groups are 0 to 22. The commands that name one group test against this and do
// nothing outside it.
constexpr int32_t kLooksEmissiveGroups = 23;
constexpr float kLooksSe3dFar = 20000.0f;
constexpr float kLooksSe3dNear = 1000.0f;
constexpr float kLooksClothPointScale = 0.001f;
constexpr int32_t kLooksRandomVoices = 5;
// A follow node's spacing word is in ten-thousandths of a second.
constexpr float kLooksFollowSpacingScale = 1.0f / 10000.0f;
// Ten ten-thousandths, that is 0.001 seconds, when the command gives no spacing.
constexpr int32_t kLooksFollowSpacingDefault = 10;
constexpr float kLooksVibrationScale = 0.01f;

} // namespace

namespace looksrecords {

// While this is false, kLooksReloadWeapons reads its argument and leaves the weapons as they are.
bool g_looksWeaponReload = false;

} // namespace looksrecords

namespace {

using looksrecords::g_looksWeaponReload;

// Shared by all executors. While it is null, node effects use the effect manager of the character
// they are attached to.
EventExecChara::NodeEffectHostSource g_looksNodeEffectHost = nullptr;

// The host is looked up anew at each add, stop, kill and fade out, so replacing the source between
// an add and its stop hands the stop a different host. The result can be null: the add tests for
// that, the others pass it on.
CharaEffectHost* looksNodeEffectHost(const Chara& target) {
    return g_looksNodeEffectHost != nullptr ? g_looksNodeEffectHost() : target.getEffectManager();
}

// The cursor is a reference, so successive calls walk through the command's words. The order of
// the calls is therefore the argument layout, and a word without a use still has to be read to
// reach those after it.
int32_t looksInt(const EventCmdArgList& cmd, int32_t& cursor, int32_t fallback) {
    int32_t value = fallback;
    cmd.readInt(cursor, value);
    return value;
}

// No scaling is done here: the value comes back as readFloat gives it. The fallback is thus in the
// final unit, as with 64.0f for a middle pan or 1.0f for normal speed.
float looksHundredths(const EventCmdArgList& cmd, int32_t& cursor, float fallback) {
    float value = fallback;
    cmd.readFloat(cursor, value);
    return value;
}

// Three named locals fix the reading order as x, y, z. Written as constructor arguments, the reads
// could run in any order, since C++ does not specify it.
Vector3 looksVector(const EventCmdArgList& cmd, int32_t& cursor) {
    const float x = looksHundredths(cmd, cursor, 0.0f);
    const float y = looksHundredths(cmd, cursor, 0.0f);
    const float z = looksHundredths(cmd, cursor, 0.0f);
    return Vector3(x, y, z);
}

// Reads four whole words in x, y, z, w order and does not clamp them: 64 gives 0.5, 128 gives 1.0.
// A word that is absent counts as 0.
Vector4 looksColour(const EventCmdArgList& cmd, int32_t& cursor) {
    Vector4 colour(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i)
        colour[i] = float(looksInt(cmd, cursor, 0)) / kLooksColourScale;
    return colour;
}

// Thirds of the truncated pitch value, rounded away from zero, as twelfths of an octave.
float looksSePitch(float value) {
    // The cast drops the fraction first, so 0.9 gives no pitch change. Then 100 becomes 102 / 3 =
    // 34 and returns 34 / 12, about 2.83, while -100 gives the same with a minus sign. Adding or
    // taking 2 before the division means that even 1 or -1 moves the pitch by one twelfth.
    int32_t p = int32_t(value);
    if (p > 0)
        p = (p + 2) / 3;
    else if (p < 0)
        p = (p - 2) / 3;
    return float(p) / 12.0f;
}

// Serves both the owner and its weapon, so the target may be null. In that case, or when no effect
// host is found, the words are read and nothing is started.
void looksNodeEffectAdd(Chara* target, const EventCmdArgList& cmd, int32_t& cursor) {
    const int32_t slot = looksInt(cmd, cursor, 0);
    // This word is read and dropped so that the group number is taken from the right place.
    looksInt(cmd, cursor, 0);
    // The defaults of CharaEffectParams double as fallbacks for the group, number, colour, mode
    // and the two values. Position, rotation and scale fall back to zero through looksVector
    // instead.
    CharaEffectParams params;
    params.group = looksInt(cmd, cursor, params.group);
    params.number = looksInt(cmd, cursor, params.number);
    // Position is multiplied by 100 and scale by 0.01, while rotation is handed on as read: a
    // position of 1.5 becomes 150 and a scale of 100 becomes 1.0.
    params.position = looksVector(cmd, cursor) * 100.0f;
    params.rotation = looksVector(cmd, cursor);
    params.scale = looksVector(cmd, cursor) * 0.01f;
    // Colour words are stored undivided, unlike in looksColour. The default passes through an int
    // on its way to being the fallback, so any fraction in it is lost.
    for (int i = 0; i < 4; ++i)
        params.colour[i] = float(looksInt(cmd, cursor, int32_t(params.colour[i])));
    params.mode = looksInt(cmd, cursor, params.mode);
    params.value1 = looksHundredths(cmd, cursor, params.value1);
    params.value2 = looksHundredths(cmd, cursor, params.value2);
    if (target == nullptr)
        return;
    // The parameters live on this function's stack, so the pointer is valid only during the call
    // and must not be kept.
    if (CharaEffectHost* host = looksNodeEffectHost(*target))
        target->addNodeEffect(slot, host, &params);
}

// A follow node's character: its size slot upright and unscaled, its colour from the words when
// they give one (0..255 values; the alpha held to 0..255).
void looksPrepareFollower(Chara* other, const Vector3& colour, int32_t alpha) {
    other->m_transforms[2].rotation = Vector3(0.0f, 0.0f, 0.0f);
    other->m_transforms[2].scale = Vector3(1.0f, 1.0f, 1.0f);
    // The slot's fields are written directly, not through a setter, so the change has to be
    // flagged by hand.
    other->m_transforms.changed = true;
    // Exactly zero in all three components means that no colour was given, and the alpha is then
    // ignored as well. Black can't be asked for this way; at least one component has to differ
    // from zero.
    if (colour.getX() == 0.0f && colour.getY() == 0.0f && colour.getZ() == 0.0f)
        return;
    // An alpha of 300 is held to 255 and the command's fallback of -1 to 0, so a colour given
    // without an alpha ends up with alpha 0.
    const float a = alpha >= 255 ? 255.0f : alpha < 1 ? 0.0f : float(alpha);
    // The components arrive as hundredths of the 0..255 words, so the factor of 100 restores them
    // before the division: 2.55 becomes 255 / 255 = 1.0. The alpha was read as a whole number and
    // needs only the division.
    const Vector3 rgb = colour * (100.0f / kLooksColourWordScale);
    other->setColor(Vector4(rgb.getX(), rgb.getY(), rgb.getZ(), a / kLooksColourWordScale));
}

// One body for the three node moves. The code picks the channel, and the channel decides the unit
// conversion and which current value the move starts from.
void looksNodeTransformMove(Chara* owner, uint32_t code, const EventCmdArgList& cmd, int32_t& cursor) {
    const int32_t node = looksInt(cmd, cursor, -1);
    Vector3 target = looksVector(cmd, cursor);
    const int32_t curve = looksInt(cmd, cursor, -1);
    const float seconds = looksHundredths(cmd, cursor, 0.0f);
    // Anything other than the position and rotation codes counts as scale, so a new caller must
    // pass one of the three move codes.
    const int32_t channel = code == kLooksNodePosMove   ? NodeTransformOverrides::kTranslation
                            : code == kLooksNodeRotMove ? NodeTransformOverrides::kRotation
                                                        : NodeTransformOverrides::kScale;
    // For example, a translation of 0.5 becomes 50 and a rotation of 3.14159 becomes 180 degrees.
    // Scale needs no conversion.
    NodeTransformOverrides& overrides = owner->getNodeTransforms();
    // Positions are given in hundredths of the model's units and rotations in radians; the
    // overrides keep model units and degrees, so a move starts where the last one left the node.
    if (channel == NodeTransformOverrides::kTranslation)
        target = target * 100.0f;
    else if (channel == NodeTransformOverrides::kRotation)
        target = target * (1.0f / NodeTransformOverrides::kDegToRad);
    const Vector3 start = channel == NodeTransformOverrides::kTranslation ? overrides.getTranslation(node)
                          : channel == NodeTransformOverrides::kRotation  ? overrides.getRotation(node)
                                                                         : overrides.getScale(node);
    // The commands' default curve is -1, which names no curve: it runs linearly.
    overrides.animate(channel, node, curve < 0 ? 0 : curve, start, target, seconds);
}

EventExecChara::CharaFinder g_looksCharaFinder = nullptr;

} // namespace

// The finder is held for the whole program, not per executor, so setting it changes the lookup for
// every EventExecChara. Passing null goes back to findChara.
void EventExecChara::setCharaFinder(CharaFinder finder) {
    g_looksCharaFinder = finder;
}

// Applies to every executor and to weapons as well as owners. Passing null returns to each
// character's own effect manager.
void EventExecChara::setNodeEffectHostSource(NodeEffectHostSource source) {
    g_looksNodeEffectHost = source;
}

// The result can be null when no character has the id. The attach, detach and follow cases test
// for it and still report the command as handled.
Chara* EventExecChara::findOtherChara(int32_t id) {
    return g_looksCharaFinder != nullptr ? g_looksCharaFinder(id) : findChara(id);
}

// Returns true when the code belongs to this group, even if an argument is out of range or the
// named character is absent, and false only for a code not listed here. The owner is used at once
// and must not be null.
bool EventExecChara::execLooks(uint32_t code, const EventCmdArgList& cmd) {
    // Arguments start at word 2. Cases that look at words by index leave the cursor alone, so the
    // effect commands still receive it at the first argument.
    int32_t cursor = 2;
    // May be null. The weapon effect stop and kill cases test it here, and looksNodeEffectAdd does
    // so for the add.
    Chara* weapon = m_owner->getWeaponChara();
    switch (code) {
    case kLooksChangeAddObj: {
        // The first two words are read in statements of their own, leaving one read inside the
        // call. Several reads in one argument list could run in any order and mix up the words.
        const int32_t a = looksInt(cmd, cursor, 0);
        const int32_t b = looksInt(cmd, cursor, 0);
        m_owner->changeAddObject(a, b, looksInt(cmd, cursor, 0));
        return true;
    }
    case kLooksSetAddObjDisp:
        // Additional objects are not shown apart from the character: the arguments are read only.
        looksInt(cmd, cursor, 0);
        looksInt(cmd, cursor, 1);
        return true;
    case kLooksChangeAddObjAlt: {
        const int32_t first = looksInt(cmd, cursor, 0);
        const int32_t last = looksInt(cmd, cursor, 0);
        m_owner->changeAddObjectAlt(first, last, looksInt(cmd, cursor, 0));
        return true;
    }
    case kLooksNodeCharaAdd: {
        const int32_t slot = looksInt(cmd, cursor, -1);
        Chara* other = findOtherChara(looksInt(cmd, cursor, -1));
        // The position is multiplied by 100 and the rotation goes from degrees to radians, so 90
        // becomes about 1.5708. The scale is used as it is.
        const Vector3 position = looksVector(cmd, cursor) * 100.0f;
        const Vector3 rotation = looksVector(cmd, cursor) * kLooksDegreesToRadians;
        const Vector3 scale = looksVector(cmd, cursor);
        if (other == nullptr)
            return true;
        other->setPosition(position);
        other->setScale(scale);
        other->setRotation(rotation);
        other->setVisible(true);
        // A character that the owner already holds as a weapon, matched by id, is only shown and
        // not attached a second time as a child; the slot is then unused.
        if (Chara* own = m_owner->findWeaponChara(other->getCharaId()))
            own->setVisible(true);
        else
            m_owner->attachChildChara(slot, other);
        return true;
    }
    case kLooksNodeCharaDetachChild:
    case kLooksNodeCharaDetachChildHide: {
        Chara* other = findOtherChara(looksInt(cmd, cursor, -1));
        if (other == nullptr)
            return true;
        // The plain detach only hides a weapon of the owner and leaves it attached, so that a
        // later kLooksNodeCharaAdd can show it again. Any other character is detached and keeps
        // its visibility. The Hide variant makes no exception for weapons: it detaches and then
        // hides.
        if (code == kLooksNodeCharaDetachChild && m_owner->findWeaponChara(other->getCharaId()) != nullptr) {
            other->setVisible(false);
            return true;
        }
        m_owner->detachChildChara(other);
        if (code == kLooksNodeCharaDetachChildHide)
            other->setVisible(false);
        return true;
    }
    case kLooksNodeCharaDetach:
        // Works from the child's side: the owner leaves its own parent, whereas the two cases
        // above release a child of the owner.
        m_owner->detachFromParent();
        return true;
    case kLooksReloadWeapons:
        looksInt(cmd, cursor, 0);
        if (g_looksWeaponReload)
            m_owner->rebuildWeapons(nullptr);
        return true;
    case kLooksNodeFollowAdd: {
        const int32_t slot = looksInt(cmd, cursor, -1);
        Chara* other = findOtherChara(looksInt(cmd, cursor, -1));
        // A word of 333 gives 0.0333 seconds.
        const float spacing =
            float(looksInt(cmd, cursor, kLooksFollowSpacingDefault)) * kLooksFollowSpacingScale;
        const Vector3 translation = looksVector(cmd, cursor) * 100.0f;
        const Vector3 rotation = looksVector(cmd, cursor) * kLooksDegreesToRadians;
        const Vector3 scale = looksVector(cmd, cursor);
        const Vector3 colour = looksVector(cmd, cursor);
        const int32_t alpha = looksInt(cmd, cursor, -1);
        // The last two words are read and have no effect.
        looksInt(cmd, cursor, -1);
        looksInt(cmd, cursor, -1);
        if (other == nullptr)
            return true;
        // The follower gets its upright, unscaled size slot and its colour before it is linked.
        // The offset from the command goes to addNodeFollow and not into the character's own
        // transform.
        looksPrepareFollower(other, colour, alpha);
        m_owner->addNodeFollow(slot, other, spacing, translation, rotation, scale);
        return true;
    }
    case kLooksNodeFollowDel:
        // A static call: the follower alone says which link to remove, so neither the slot nor the
        // owner is needed.
        Chara::removeNodeFollow(findOtherChara(looksInt(cmd, cursor, -1)));
        return true;
    case kLooksNodePosMove:
    case kLooksNodeRotMove:
    case kLooksNodeScaleMove:
        looksNodeTransformMove(m_owner, code, cmd, cursor);
        return true;
    case kLooksNodeTransformReset:
        m_owner->getNodeTransforms().remove(looksInt(cmd, cursor, -1));
        return true;
    case kLooksNodeTransformResetAll:
        m_owner->getNodeTransforms().clear();
        return true;
    case kLooksEyeBlinkStop:
        m_owner->m_motion.setBlinkStopped(looksInt(cmd, cursor, 0) != 0);
        return true;
    case kLooksPadVibration: {
        // Both strengths are whole words in hundredths: 50 gives 0.5. The duration is read last,
        // inside the call.
        const float from = float(looksInt(cmd, cursor, 0)) * kLooksVibrationScale;
        const float to = float(looksInt(cmd, cursor, 0)) * kLooksVibrationScale;
        const int32_t curve = looksInt(cmd, cursor, 0);
        ambrix::startPadVibration(from, to, curve, looksHundredths(cmd, cursor, 0.0f));
        return true;
    }
    case kLooksPartsModelVisible: {
        const int32_t index = looksInt(cmd, cursor, -1);
        const bool shown = looksInt(cmd, cursor, 0) != 0;
        // Checked before the index is used; an index outside the range changes nothing and the
        // command still counts as handled.
        if (index < 0 || index >= Chara::kPartsModelCount)
            return true;
        m_owner->setPartsModelVisible(index, shown);
        // Of parts models 0 and 1 one stays shown: 1 first, else 0.
        if ((index == 0 || index == 1) && !m_owner->isPartsModelVisible(0) && !m_owner->isPartsModelVisible(1)) {
            // The visibility is read back after the call, and model 0 is the fallback if model 1
            // did not become visible. As a result, hiding model 1 while model 0 is hidden simply
            // shows model 1 again.
            m_owner->setPartsModelVisible(1, true);
            if (!m_owner->isPartsModelVisible(1))
                m_owner->setPartsModelVisible(0, true);
        }
        return true;
    }
    case kLooksMaterialColors: {
        const Vector3 first = looksVector(cmd, cursor) * (1.0f / kLooksColourWordScale);
        const Vector3 second = looksVector(cmd, cursor) * (1.0f / kLooksColourWordScale);
        m_owner->setFirstColor(Vector4(first.getX(), first.getY(), first.getZ(), 0.0f));
        m_owner->setSecondColor(Vector4(second.getX(), second.getY(), second.getZ(), 0.0f));
        return true;
    }
    case kLooksColorSet:
        m_owner->setColorNow(looksColour(cmd, cursor));
        return true;
    case kLooksColorMoveSet: {
        const Vector4 colour = looksColour(cmd, cursor);
        const float time = looksHundredths(cmd, cursor, 1.0f);
        m_owner->fadeColor(colour, time, looksInt(cmd, cursor, 0));
        return true;
    }
    case kLooksEffAdd:
    case kLooksEffAddWait: {
        // A start of kind 0 turns with the character: its yaw joins the effect's y rotation.
        if (cmd.getInt(kLooksEffAttachWord) != 0 || cmd.size() <= kLooksEffYawWord) {
            m_owner->execEffectCommand(cmd, cursor);
            return true;
        }
        // The incoming command is const, so the yaw is changed in a copy and the caller's words
        // stay as they were.
        EventCmdArgList turned = cmd;
        // With a yaw word of 4500 and a character turned by 1.5708 radians, this is 45 + 90 = 135
        // degrees, stored as 13500. The sum is not wrapped, so 350 + 90 is stored as 44000.
        const float degrees = float(cmd.getInt(kLooksEffYawWord)) / 100.0f +
                              m_owner->getRotation().getY() * kLooksRadiansToDegrees;
        // The conversion goes through int32_t because turning a negative float straight into an
        // unsigned type is undefined. An angle of -45 degrees becomes -4500 and keeps its bit
        // pattern in the word.
        turned.setWord(kLooksEffYawWord, uint32_t(int32_t(degrees * 100.0f)));
        m_owner->execEffectCommand(turned, cursor);
        return true;
    }
    case kLooksEffMoveSet:
    case kLooksEffPreWait:
    case kLooksEffStop:
    case kLooksEffKill:
    case kLooksEffFadeOut:
        m_owner->execEffectCommand(cmd, cursor);
        return true;
    case kLooksNodeEffAdd:
        looksNodeEffectAdd(m_owner, cmd, cursor);
        return true;
    case kLooksWeaponNodeEffAdd:
        looksNodeEffectAdd(weapon, cmd, cursor);
        return true;
    case kLooksNodeEffStop:
        m_owner->stopNodeEffect(looksInt(cmd, cursor, -1), looksNodeEffectHost(*m_owner));
        return true;
    case kLooksNodeEffKill:
        m_owner->killNodeEffect(looksInt(cmd, cursor, -1), looksNodeEffectHost(*m_owner));
        return true;
    case kLooksNodeEffFadeOut:
        m_owner->fadeOutNodeEffect(looksInt(cmd, cursor, -1), looksNodeEffectHost(*m_owner));
        return true;
    case kLooksWeaponNodeEffStop:
        // The test has to come first, since the host lookup takes the weapon by reference.
        if (weapon != nullptr)
            weapon->stopNodeEffect(looksInt(cmd, cursor, -1), looksNodeEffectHost(*weapon));
        return true;
    case kLooksWeaponNodeEffKill:
        if (weapon != nullptr)
            weapon->killNodeEffect(looksInt(cmd, cursor, -1), looksNodeEffectHost(*weapon));
        return true;
    case kLooksChangeParts: {
        const int32_t slot = looksInt(cmd, cursor, -1);
        m_owner->setPartsChange(slot, looksInt(cmd, cursor, -1));
        return true;
    }
    case kLooksChangeModel:
        looksInt(cmd, cursor, 0);
        m_owner->changeModel();
        return true;
    case kLooksSetDisp:
        m_owner->setVisible(looksInt(cmd, cursor, 0) != 0);
        return true;
    case kLooksVisibleWeapon:
        m_owner->setWeaponVisible(looksInt(cmd, cursor, 0) != 0);
        return true;
    case kLooksVisibleWeaponNode: {
        // The command gives the slot first and the flag second, the reverse of setSlotVisible's
        // parameters.
        const int32_t bit = looksInt(cmd, cursor, 0);
        m_owner->getWeaponSwitch().setSlotVisible(looksInt(cmd, cursor, 0) != 0, bit);
        return true;
    }
    case kLooksSetWeaponNo:
        m_owner->setWeaponNo(looksInt(cmd, cursor, 0));
        return true;
    case kLooksFacialSet:
        // The words fill channels 0, 1 and 2 in turn, each restarted. A word that is absent passes
        // -1, the value kLooksFacialSetExp uses to clear a channel.
        for (int32_t channel = 0; channel < 3; ++channel)
            m_owner->setFacialSequence(channel, looksInt(cmd, cursor, -1), true);
        return true;
    case kLooksFacialMouthSpeed:
        m_owner->setFacialSpeed(2, looksHundredths(cmd, cursor, 1.0f));
        return true;
    case kLooksFacialBrowLoop:
    case kLooksFacialEyeLoop:
    case kLooksFacialMouthLoop: {
        // The distance between codes is the channel: 0 for brow, 1 for eye, 2 for mouth.
        const int32_t channel = int32_t(code - kLooksFacialBrowLoop);
        m_owner->setFacialSequence(channel, looksInt(cmd, cursor, -1), true);
        // Looping is only ever switched off here, and only after the sequence is set. Any other
        // value leaves the loop state as setFacialSequence left it.
        if (looksInt(cmd, cursor, 1) == 0)
            m_owner->setFacialLoop(channel, false);
        return true;
    }
    case kLooksFacialSetExp: {
        // These values clear their channel.
        const int32_t clearValue[4] = {15, 15, 7, 14};
        // Runs parallel to clearValue: the second word drives channel 3, the third channel 1 and
        // the fourth channel 2. So 7 as the third word clears channel 1, but 7 as the first word
        // plays sequence 7 on channel 0.
        const int32_t channel[4] = {0, 3, 1, 2};
        int32_t value[4];
        for (int32_t& v : value)
            v = looksInt(cmd, cursor, -1);
        // The restart flag follows the four values yet applies to all of them, which is why the
        // values are gathered first and set afterwards.
        const bool restart = looksInt(cmd, cursor, 1) != 0;
        for (int i = 0; i < 4; ++i)
            m_owner->setFacialSequence(channel[i], value[i] == clearValue[i] ? -1 : value[i], restart);
        return true;
    }
    case kLooksFacialMouthBlend:
        m_owner->setMouthBlendRatio(looksHundredths(cmd, cursor, 1.0f));
        return true;
    case kLooksEmissiveSet: {
        const int32_t group = looksInt(cmd, cursor, -1);
        const float a = looksHundredths(cmd, cursor, 0.0f);
        const float b = looksHundredths(cmd, cursor, 0.0f);
        // The fallback group of -1 fails this test, so a command without a group changes nothing.
        if (group >= 0 && group < kLooksEmissiveGroups)
            m_owner->setEmissiveParam(group, a, b);
        return true;
    }
    case kLooksEmissiveReset: {
        const int32_t group = looksInt(cmd, cursor, -1);
        if (group >= 0 && group < kLooksEmissiveGroups)
            m_owner->resetEmissiveParam(group);
        return true;
    }
    case kLooksEmissiveSetAll: {
        const float a = looksHundredths(cmd, cursor, 0.0f);
        m_owner->setEmissiveParamAll(a, looksHundredths(cmd, cursor, 0.0f));
        return true;
    }
    case kLooksEmissiveResetAll:
        m_owner->resetEmissiveParamAll();
        return true;
    case kLooksEmissiveMove: {
        const int32_t group = looksInt(cmd, cursor, -1);
        float v[5];
        for (float& x : v)
            x = looksHundredths(cmd, cursor, 0.0f);
        const int32_t curve = looksInt(cmd, cursor, 0);
        if (group >= 0 && group < kLooksEmissiveGroups)
            m_owner->startEmissiveMove(group, v[0], v[1], v[2], v[3], v[4], curve);
        return true;
    }
    case kLooksClothReset:
        m_owner->resetCloth();
        return true;
    case kLooksClothClear:
        m_owner->clearClothMotion();
        return true;
    case kLooksClothEnable:
        m_owner->setClothRunning(looksInt(cmd, cursor, 1) != 0);
        return true;
    case kLooksClothForceSet: {
        const Vector3 force = looksVector(cmd, cursor);
        m_owner->m_clothForce = Vector4(force.getX(), force.getY(), force.getZ(), 0.0f);
        return true;
    }
    case kLooksClothSettle:
        m_owner->setTimedRequest(2, looksHundredths(cmd, cursor, -1.0f));
        return true;
    case kLooksClothOptionA:
        m_owner->setClothFlagA(looksInt(cmd, cursor, 1) != 0);
        return true;
    case kLooksClothOptionB:
        m_owner->setClothFlagB(looksInt(cmd, cursor, 1) != 0);
        return true;
    case kLooksClothValuesA:
    case kLooksClothValuesB: {
        const float a = looksHundredths(cmd, cursor, 0.0f);
        const float b = looksHundredths(cmd, cursor, 0.0f);
        if (code == kLooksClothValuesA)
            m_owner->setClothPairA(a, b);
        else
            m_owner->setClothPairB(a, b);
        return true;
    }
    case kLooksClothPointValues: {
        const int32_t a = looksInt(cmd, cursor, 0);
        const int32_t b = looksInt(cmd, cursor, 0);
        // These words are whole thousandths: 1500 gives 1.5.
        m_owner->setClothElementPair(float(a) * kLooksClothPointScale, float(b) * kLooksClothPointScale);
        return true;
    }
    // The four codes are played in exactly the same way.
    case kLooksSePlay:
    case kLooksSeNonStreamPlay:
    case kLooksSePlayAlt1:
    case kLooksSePlayAlt2: {
        const int32_t id = looksInt(cmd, cursor, -1);
        const float param = looksHundredths(cmd, cursor, 0.0f);
        const float volume = looksHundredths(cmd, cursor, 0.0f);
        const float pan = looksHundredths(cmd, cursor, 64.0f);
        const float pitch = looksSePitch(looksHundredths(cmd, cursor, 0.0f));
        // A volume of zero or below is replaced by 1.0, so this command can't start a sound
        // silently. The pan falls back to 64.
        Chara::playSound({id, volume > 0.0f ? volume : 1.0f, pitch, false, m_owner->getPosition(), 0.0f, 0.0f,
                          Chara::SoundKind::Se, param, pan, 0});
        return true;
    }
    case kLooksSeStop:
        Chara::playSound({looksInt(cmd, cursor, -1), 0.0f, 0.0f, false, Vector3(0.0f), 0.0f, 0.0f,
                          Chara::SoundKind::SeStop, 0.0f, 64.0f, 0});
        return true;
    case kLooksSe3dPlay: {
        const int32_t id = looksInt(cmd, cursor, -1);
        const float param = looksHundredths(cmd, cursor, 0.0f);
        const float volume = looksHundredths(cmd, cursor, 1.0f);
        float far = looksHundredths(cmd, cursor, -1.0f);
        float near = looksHundredths(cmd, cursor, -1.0f);
        const float pitch = looksHundredths(cmd, cursor, 0.0f);
        // Only negative distances are replaced, so an explicit 0 is kept. Unlike the plain play
        // above, the volume is passed on even when it is 0, and the pitch does not go through
        // looksSePitch.
        if (far < 0.0f)
            far = kLooksSe3dFar;
        if (near < 0.0f)
            near = kLooksSe3dNear;
        Chara::playSound({id, volume, pitch, true, m_owner->getPosition(), far, near, Chara::SoundKind::Se, param,
                          64.0f, 0});
        return true;
    }
    case kLooksVoicePlay:
        Chara::playSound({looksInt(cmd, cursor, -1), 1.0f, 0.0f, false, Vector3(0.0f), 0.0f, 0.0f,
                          Chara::SoundKind::Voice, 0.0f, 64.0f, 0});
        return true;
    case kLooksVoiceStop:
        // Takes no argument; the id is fixed at -1.
        Chara::playSound({-1, 0.0f, 0.0f, false, Vector3(0.0f), 0.0f, 0.0f, Chara::SoundKind::VoiceStop, 0.0f,
                          64.0f, 0});
        return true;
    case kLooksVoicePlayRandom: {
        int32_t ids[kLooksRandomVoices];
        int32_t count = 0;
        // Valid ids are packed to the front: -1, 12, -1, 30, 31 leaves 12, 30, 31 with a count of
        // 3. All five words are read whatever they hold, because the channel comes after them. An
        // id listed twice is kept twice and is drawn more often.
        for (int i = 0; i < kLooksRandomVoices; ++i) {
            const int32_t id = looksInt(cmd, cursor, -1);
            if (id >= 0)
                ids[count++] = id;
        }
        const int32_t channel = looksInt(cmd, cursor, 0);
        // No valid id: nothing plays and no random number is drawn.
        if (count == 0)
            return true;
        // The drawn number is used as an index, so it has to lie in 0 to count - 1; entries past
        // count are uninitialised.
        Chara::playSound({ids[randInt(count)], 1.0f, 0.0f, false, Vector3(0.0f), 0.0f, 0.0f,
                          Chara::SoundKind::Voice, 0.0f, 64.0f, channel});
        return true;
    }
    // This code and the next read their words and do nothing, but return true so that the command
    // counts as handled.
    case kLooksUnused9f:
        looksHundredths(cmd, cursor, 0.0f);
        return true;
    case kLooksUnusedA0:
        looksHundredths(cmd, cursor, 0.0f);
        looksHundredths(cmd, cursor, 0.0f);
        return true;
    default:
        // No word has been read at this point; false tells the caller that the code is not one of
        // these commands.
        return false;
    }
}
