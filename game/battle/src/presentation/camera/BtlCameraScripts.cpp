// The battle camera's scripts and its shot catalogue.
#include "battle/presentation/camera/BtlCameraScripts.h"

#include <span>

#include "battle/presentation/BattleView.h"
#include "core/gamemode/GameModeManager.h"
#include "event/EventCmdArgList.h"

namespace btlcamera {

namespace {

// The commands of the catalogue's scripts.
enum class Cmd : uint8_t { CType, Fov, Rot, EyeAt, AtPos, AtMove, EyeMove, EyeMoveWait, AtPreWait, EyePreWait, Quake };

// Whose positions a script's arguments name: the actor, the target, the given character, or the
// given character looked at from the actor.
enum class Who : uint8_t { Actor, Target, Given, GivenFromActor };

// Converting to unsigned keeps the bit pattern (modulo 2^32), so a negative offset survives in the
// unsigned word list: -50 becomes 0xFFFFFFCE. It also avoids a narrowing error in the braced
// inserts below.
constexpr uint32_t scriptWord(int32_t value) { return uint32_t(value); }

// ---- the scripts written out word for word ("G" is the given character's id) ----

constexpr int32_t G = -0x7fffffff;

// The look-at point starts 20 up and moves to 70 up. The eye move ends in a longer tail than the
// "4 time 100" that appendDef writes, so this script can't be expressed as a ScriptDef row.
constexpr int32_t kScriptC07[] = {
    int32_t(kCTypeSet), 1, int32_t(kFovSet), 4500, int32_t(kAtPosSet), 5, G, 1, 0, 20, 50,
    int32_t(kAtMoveSet), 5, G, 1, 0, 70, 50, 4, 1000, 100,
    int32_t(kEyeMoveSet), 5, G, 1, 0, 150, 50, 1, 0, 0, 0, 470, 420, -50, 250, 320, 500, 0};
// The eye starts at z 100 and backs off to 175 while the look-at offset stays put. The character
// word is a literal 10000, not G, so appendScript leaves it alone whatever id is given.
constexpr int32_t kScriptC43[] = {
    int32_t(kCTypeSet), 1, int32_t(kFovSet), 4500,
    int32_t(kEyeAtPosSet), 5, 10000, 2, 0, 10, 0, 5, 10000, 2, 0, 10, 100,
    int32_t(kRotMoveSet), 0, 0, 0, 1,
    int32_t(kAtMoveSet), 5, 10000, 2, 0, 10, 0, 4, 50, 100,
    int32_t(kEyeMoveSet), 5, 10000, 2, 0, 10, 175, 4, 50, 100};
// Sets no start position, only an eye move to z 225, further out than the 175 where script 43
// ends. scriptOf gives the two to shots 1 and 0 of the same scene.
constexpr int32_t kScriptC44[] = {int32_t(kCTypeSet), 1, int32_t(kFovSet), 4500,
                                  int32_t(kEyeMoveSet), 5, 10000, 2, 0, 10, 225, 4, 400, 0};
// Has no moves: the view is set once and the two quakes follow. Its command order is that of
// kQuakeView, with 10001 written out as the character word.
constexpr int32_t kScriptC47[] = {
    int32_t(kCTypeSet), 1, int32_t(kFovSet), 6000,
    int32_t(kEyeAtPosSet), 5, 10001, 2, 0, -600, 0, 5, 10001, 2, 800, -1600, 1400,
    int32_t(kQuakeHandshakeSet), 0, 6, 15000, 0, 1000,
    int32_t(kQuakeHandshakeSet), 1, 7, 15000, 0, 1000};
// Its positions use mode 0 with node 0, while appendPosition writes mode 5, so it has to stay
// written out.
constexpr int32_t kScriptC52[] = {
    int32_t(kCTypeSet), 1, int32_t(kFovSet), 4000, int32_t(kRotMoveSet), 0, 0, 0, 1,
    int32_t(kEyeAtPosSet), 0, 10001, 0, 0, 50, 400, 0, 10001, 0, 0, 170, 870};
// kEyeMoveWait stands between the two eye moves, the first to z 120 with time 40 and the second to
// z 150 with time 400. Keep it there when editing; no other script in the catalogue has this word.
constexpr int32_t kScriptC56[] = {
    int32_t(kCTypeSet), 1, int32_t(kFovSet), 3000,
    int32_t(kEyeAtPosSet), 5, G, 2, 0, -60, 0, 5, G, 2, 0, -60, 120,
    int32_t(kRotMoveSet), 0, 0, 0, 1,
    int32_t(kAtMoveSet), 5, G, 2, 0, 17, 0, 4, 40, 100,
    int32_t(kEyeMoveSet), 5, G, 2, 0, 20, 120, 4, 40, 100,
    int32_t(kEyeMoveWait),
    int32_t(kEyeMoveSet), 5, G, 2, 0, 20, 150, 4, 400, 0};

// Pairs a script number with a view of its words. The span owns nothing, which is fine because the
// arrays it points to are constants that last for the whole program.
struct WrittenScript {
    int32_t number;
    std::span<const int32_t> words;
};
// These numbers fill the gaps in kScripts, and together the two tables cover 1 to 57 once each.
// appendScript searches this table first, so a number entered in both would be taken from here.
constexpr WrittenScript kWrittenScripts[] = {{7, kScriptC07},   {43, kScriptC43}, {44, kScriptC44},
                                             {47, kScriptC47}, {52, kScriptC52}, {56, kScriptC56}};

// ---- the other scripts ----
// Their command sequences and field-of-view words are fixed; their argument words are our own
// choice, made once here: where the camera looks (at) and stands (eye) relative to the script's
// character (offsets in hundredths), and the time word of their moves. Every position argument
// is mode 5 with node 2 (node 1 for a given character); every move is a fixed acceleration
// ("4 time 100"); each further move of a script looks 20 higher and stands 50 further back (away
// from its character along the offset's z); rotation sets are "0 0 0 1", pre-waits 30, and the
// n-th handshake quake is "n 6+n 15000 0 1000". An offset is turned by its character's facing, so
// +z lies ahead of it: the party's shots stand behind the member and high enough to look past
// its head at the monsters across the stage, and the monsters' and the boss's close-ups stand in front of
// theirs, as the written shots of a monster's turn do.
struct ScriptDef {
    // scriptOf computes many of these numbers by arithmetic, so renumbering a row means changing
    // its formulas too.
    int32_t number;
    int32_t fov;  // the FOV_SET word; -1 for a script without one
    Who who;
    int32_t at[3];
    int32_t eye[3];
    // Shared by the look-at and eye moves of the script; 0 in the rows whose command list has no
    // move.
    int32_t moveTime;
    // The order of the list is the order of the words sent. A row with fov -1 must use a list
    // without Fov, as scripts 12 and 54 do.
    std::span<const Cmd> cmds;
};

using enum Cmd;
// Holds the same commands as kRotEyeAtMoves but with the rotation after the position set, so the
// two lists are not interchangeable.
constexpr Cmd kOrbit[] = {CType, Fov, EyeAt, Rot, AtMove, EyeMove};
constexpr Cmd kRotAtPosMoves[] = {CType, Fov, Rot, AtPos, AtMove, EyeMove};
constexpr Cmd kRotEyeAtMoves[] = {CType, Fov, Rot, EyeAt, AtMove, EyeMove};
// Sets only the look-at point at the start; the eye gets its first position from the eye move.
constexpr Cmd kAtPosMoves[] = {CType, Fov, AtPos, AtMove, EyeMove};
constexpr Cmd kEyeAtMoves[] = {CType, Fov, EyeAt, AtMove, EyeMove};
// Leaves out CType and has two eye moves. For script 11, whose eye is set at z -150, they go to
// -200 and then -250.
constexpr Cmd kBossCloseUp[] = {Fov, Rot, EyeAt, EyeMove, EyeMove};
// Emits neither CType nor Fov, so the script sends no words for either setting.
constexpr Cmd kLinger[] = {EyeAt, Rot, AtMove, EyeMove};
// Three look-at moves and two eye moves. For script 23 the look-at height goes from -60 to -40,
// -20 and 0, and the eye's z from -380 to -430 and -480.
constexpr Cmd kSweepC23[] = {CType, Fov, Rot, EyeAt, AtMove, EyeMove, AtPreWait, AtMove, EyePreWait, EyeMove,
                             AtPreWait, AtMove};
// Differs from kSweepC23 in more than its first pair of moves: the last look-at move has no
// pre-wait in front of it.
constexpr Cmd kSweepC24[] = {CType, Fov, Rot, EyeAt, EyeMove, AtMove, AtPreWait, AtMove, EyePreWait, EyeMove,
                             AtMove};
constexpr Cmd kSweepShort[] = {CType, Fov, Rot, EyeAt, EyeMove, AtMove, AtPreWait, AtMove};
constexpr Cmd kQuakeView[] = {CType, Fov, EyeAt, Quake, Quake};
constexpr Cmd kFixedView[] = {CType, EyeAt, Fov};
// The look-at point is set and stays there; only the eye is moved.
constexpr Cmd kRotAtPosEye[] = {CType, Fov, Rot, AtPos, EyeMove};
// Has no start position, so it suits a shot that follows another. In scene 9, script 53 moves the
// eye to z 300 and script 54 then takes it to 370.
constexpr Cmd kEyeMoveOnly[] = {EyeMove};

// Rows reached through a position come in runs of three, and scriptOf adds position 0, 1 or 2 to
// the first number. Within each run the eye's x goes negative, positive, negative, so position 1
// views from the opposite side.
constexpr ScriptDef kScripts[] = {
    {1, 3000, Who::Actor, {0, -60, 450}, {-160, 260, -380}, 60, kOrbit},
    {2, 3000, Who::Actor, {0, -60, 450}, {160, 260, -380}, 60, kOrbit},
    {3, 3000, Who::Actor, {0, -60, 450}, {-160, 260, -380}, 60, kOrbit},
    {4, 3000, Who::Actor, {0, -60, 450}, {-200, 280, -440}, 250, kRotAtPosMoves},
    {5, 3000, Who::Actor, {0, -60, 450}, {200, 280, -440}, 250, kRotAtPosMoves},
    {6, 3000, Who::Actor, {0, -60, 450}, {-200, 280, -440}, 250, kRotEyeAtMoves},
    {8, 4500, Who::Given, {0, 50, 450}, {-140, 330, -400}, 800, kAtPosMoves},
    {9, 4500, Who::Given, {0, 80, 0}, {0, 60, 600}, 1200, kRotEyeAtMoves},
    {10, 4500, Who::Given, {0, 120, 0}, {0, 90, 900}, 1200, kRotEyeAtMoves},
    {11, 4500, Who::GivenFromActor, {0, 60, 0}, {0, 20, -150}, 500, kBossCloseUp},
    {12, -1, Who::Actor, {0, -60, 450}, {-120, 200, -380}, 1500, kLinger},
    {13, 3000, Who::Actor, {0, -60, 450}, {-130, 190, -360}, 80, kEyeAtMoves},
    {14, 3000, Who::Actor, {0, -60, 450}, {130, 190, -360}, 80, kEyeAtMoves},
    {15, 3000, Who::Actor, {0, -60, 450}, {-130, 190, -360}, 80, kEyeAtMoves},
    {16, 3000, Who::Actor, {0, -60, 450}, {-170, 220, -430}, 300, kAtPosMoves},
    {17, 3000, Who::Actor, {0, -60, 450}, {170, 220, -430}, 300, kAtPosMoves},
    {18, 3000, Who::Actor, {0, -60, 450}, {-170, 220, -430}, 300, kAtPosMoves},
    {19, 3000, Who::Actor, {0, -60, 450}, {-110, 180, -340}, 90, kEyeAtMoves},
    {20, 3000, Who::Actor, {0, -60, 450}, {110, 180, -340}, 90, kEyeAtMoves},
    {21, 3000, Who::Actor, {0, -60, 450}, {-110, 180, -340}, 90, kEyeAtMoves},
    {22, 3000, Who::Actor, {0, -60, 450}, {-160, 210, -400}, 150, kRotAtPosMoves},
    {23, 4000, Who::Actor, {0, -60, 450}, {160, 210, -380}, 120, kSweepC23},
    {24, 4000, Who::Actor, {0, -60, 450}, {-160, 210, -380}, 120, kSweepC24},
    {25, 1600, Who::Actor, {0, -60, 450}, {-200, 300, -700}, 100, kRotEyeAtMoves},
    {26, 1600, Who::Actor, {0, -60, 450}, {200, 300, -700}, 100, kRotEyeAtMoves},
    {27, 1600, Who::Actor, {0, -60, 450}, {-200, 300, -700}, 100, kRotEyeAtMoves},
    {28, 1800, Who::Actor, {0, -60, 450}, {-180, 260, -620}, 180, kRotEyeAtMoves},
    {29, 1800, Who::Actor, {0, -60, 450}, {180, 260, -620}, 180, kSweepShort},
    {30, 1800, Who::Actor, {0, -60, 450}, {-180, 260, -620}, 180, kSweepShort},
    {31, 4500, Who::Given, {0, 50, 450}, {140, 330, -400}, 1000, kAtPosMoves},
    {32, 4500, Who::Given, {0, 50, 450}, {-140, 350, -420}, 1000, kAtPosMoves},
    {33, 4500, Who::Given, {0, 100, 0}, {0, 40, 700}, 900, kRotEyeAtMoves},
    {34, 3000, Who::Actor, {0, -60, 450}, {-130, 190, -360}, 90, kEyeAtMoves},
    {35, 3000, Who::Actor, {0, -60, 450}, {130, 190, -360}, 90, kEyeAtMoves},
    {36, 3000, Who::Actor, {0, -60, 450}, {-130, 190, -360}, 90, kEyeAtMoves},
    {37, 3000, Who::Actor, {0, -60, 450}, {-170, 220, -430}, 300, kAtPosMoves},
    {38, 3000, Who::Actor, {0, -60, 450}, {170, 220, -430}, 300, kAtPosMoves},
    {39, 3000, Who::Actor, {0, -60, 450}, {-170, 220, -430}, 300, kAtPosMoves},
    {40, 3000, Who::Actor, {0, -60, 450}, {-110, 180, -340}, 100, kEyeAtMoves},
    {41, 3000, Who::Actor, {0, -60, 450}, {110, 180, -340}, 100, kEyeAtMoves},
    {42, 3000, Who::Actor, {0, -60, 450}, {-110, 180, -340}, 100, kEyeAtMoves},
    {45, 4500, Who::Actor, {0, -60, 450}, {-230, 280, -380}, 200, kRotAtPosEye},
    {46, 4500, Who::Actor, {0, -60, 450}, {-300, 320, -420}, 200, kRotAtPosEye},
    {48, 6000, Who::Target, {0, -400, 0}, {600, -1200, 1200}, 0, kQuakeView},
    {49, 3000, Who::Target, {0, 0, 0}, {-180, 200, 500}, 0, kFixedView},
    {50, 2000, Who::Target, {0, 150, 0}, {0, 80, 1300}, 0, kFixedView},
    {51, 3500, Who::Target, {0, 120, 0}, {0, 70, 1000}, 0, kFixedView},
    {53, 4500, Who::Given, {0, 20, 0}, {0, 30, 250}, 70, kEyeAtMoves},
    {54, -1, Who::Given, {0, 0, 0}, {0, 40, 320}, 400, kEyeMoveOnly},
    {55, 4500, Who::Given, {0, 20, 30}, {80, 40, 260}, 600, kAtPosMoves},
    {57, 3000, Who::Given, {0, 18, 0}, {-60, 24, 220}, 300, kRotAtPosMoves},
};

// Both drifts are multiplied by a running count that starts at 1, so even the first move ends away
// from the position that was set.
constexpr int32_t kMoveDriftUp = 20;
constexpr int32_t kMoveDriftBack = 50;
constexpr int32_t kPreWaitWord = 30;

// Writes six words: mode 5, character, node, x, y plus up, z plus back. It writes no command word,
// so the caller must push that first; an eye-and-look-at set needs two calls after one command
// word.
void appendPosition(std::vector<uint32_t>& out, int32_t chara, int32_t node, const int32_t (&offset)[3],
                    int32_t up, int32_t back) {
    out.insert(out.end(), {scriptWord(5), scriptWord(chara), scriptWord(node), scriptWord(offset[0]), scriptWord(offset[1] + up),
                           scriptWord(offset[2] + back)});
}

// Turns a table row into words by walking its command list. It only appends: clearing the list and
// ending it with ECT_END are left to buildShot. The given id matters only for Who::Given and
// Who::GivenFromActor.
void appendDef(const ScriptDef& def, int32_t given, std::vector<uint32_t>& out) {
    // Both Given and GivenFromActor fall through to the given id, since both look at that
    // character.
    const int32_t subject = def.who == Who::Actor ? kActorWord : def.who == Who::Target ? kTargetWord : given;
    // Node 1 goes with Who::Given alone; GivenFromActor keeps node 2 for its look-at point as well
    // as its eye.
    const int32_t node = def.who == Who::Given ? 1 : 2;
    // The eye of a close-up on the given character stands at the actor.
    const int32_t eyeChara = def.who == Who::GivenFromActor ? kActorWord : subject;
    const int32_t eyeNode = def.who == Who::GivenFromActor ? 2 : node;
    // The counters belong to one script, so drift and quake numbers start afresh with each call.
    int32_t atMoves = 0;
    int32_t eyeMoves = 0;
    int32_t quakes = 0;
    for (Cmd cmd : def.cmds) {
        switch (cmd) {
        case CType:
            out.insert(out.end(), {kCTypeSet, 1u});
            break;
        case Fov:
            out.insert(out.end(), {kFovSet, scriptWord(def.fov)});
            // The field of view isn't checked here: a row with -1 whose list held Fov would send
            // 0xFFFFFFFF.
            break;
        case Rot:
            out.insert(out.end(), {kRotMoveSet, 0u, 0u, 0u, 1u});
            break;
        case EyeAt:
            // The look-at position goes first and the eye second, the same order as in the written
            // scripts.
            out.push_back(kEyeAtPosSet);
            appendPosition(out, subject, node, def.at, 0, 0);
            appendPosition(out, eyeChara, eyeNode, def.eye, 0, 0);
            break;
        case AtPos:
            out.push_back(kAtPosSet);
            appendPosition(out, subject, node, def.at, 0, 0);
            break;
        case AtMove:
            ++atMoves;
            out.push_back(kAtMoveSet);
            // Counted before use: with a look-at height of -60 the first move goes to -40 and the
            // second to -20. The set position itself is never drifted.
            appendPosition(out, subject, node, def.at, kMoveDriftUp * atMoves, 0);
            out.insert(out.end(), {4u, scriptWord(def.moveTime), 100u});
            break;
        case EyeMove:
            ++eyeMoves;
            out.push_back(kEyeMoveSet);
            // The drift takes the sign of the eye's z so that it always lengthens the offset. An
            // eye at -380 goes to -430, one at 600 to 650; a z of 0 counts as positive.
            appendPosition(out, eyeChara, eyeNode, def.eye, 0, (def.eye[2] < 0 ? -kMoveDriftBack : kMoveDriftBack) * eyeMoves);
            out.insert(out.end(), {4u, scriptWord(def.moveTime), 100u});
            break;
        case EyeMoveWait:
            out.push_back(kEyeMoveWait);
            break;
        case AtPreWait:
            out.insert(out.end(), {kAtMovePreWait, scriptWord(kPreWaitWord)});
            break;
        case EyePreWait:
            out.insert(out.end(), {kEyeMovePreWait, scriptWord(kPreWaitWord)});
            break;
        case Quake:
            // The first quake gives 0 6 15000 0 1000 and the second 1 7 15000 0 1000, the same
            // words as in script 47.
            out.insert(out.end(), {kQuakeHandshakeSet, scriptWord(quakes), scriptWord(6 + quakes), 15000u, 0u, 1000u});
            ++quakes;
            break;
        }
    }
}

// Looks the number up in the written scripts, then in the table. An unknown number returns false
// with nothing appended.
bool appendScript(int32_t number, int32_t given, std::vector<uint32_t>& out) {
    for (const WrittenScript& script : kWrittenScripts) {
        if (script.number != number)
            continue;
        // Every word equal to G is replaced, wherever it stands, so G must be a value that no
        // offset, time or command word takes.
        for (int32_t w : script.words)
            out.push_back(w == G ? scriptWord(given) : scriptWord(w));
        return true;
    }
    for (const ScriptDef& def : kScripts)
        if (def.number == number) {
            appendDef(def, given, out);
            return true;
        }
    return false;
}

// The boss's close-up: one script for boss types 4 and 5, another for the rest.
int32_t bossCloseUp(int32_t bossType) { return bossType == 4 || bossType == 5 ? 10 : 9; }

// The script number of a key; 0 for none.
int32_t scriptOf(const ShotKey& key) {
    // Guards the arithmetic below. Without it, position 3 of scene 0, shot 0 would give script 4,
    // which belongs to shot 1.
    const bool positioned = key.position >= 0 && key.position <= 2;
    const int32_t p = key.position;
    switch (key.scene) {
    case 0:
        switch (key.shot) {
        case 0: return positioned ? 1 + p : 0;
        case 1: return positioned ? 4 + p : 0;
        case 2: return 7;
        case 3: return 8;
        case 4: return bossCloseUp(key.bossType);
        case 5: return 11;
        case 10: return 12;
        default: return 0;
        }
    case 1:
    case 3: {
        // Scenes 1 and 3 share one layout of nine positioned scripts, three per shot. Shot 2 at
        // position 1 gives 13 + 6 + 1 = 20 in scene 1 and 34 + 6 + 1 = 41 in scene 3.
        const int32_t base = key.scene == 1 ? 13 : 34;
        switch (key.shot) {
        case 0:
        case 1:
        case 2: return positioned ? base + 3 * key.shot + p : 0;
        case 3: return key.scene == 1 ? 7 : 31;
        case 4: return key.scene == 1 ? 8 : 32;
        case 5: return bossCloseUp(key.bossType);
        case 6: return 11;
        // Scene 1 has no shot 7, so the shared case must still ask for the scene.
        case 7: return key.scene == 3 ? 33 : 0;
        default: return 0;
        }
    }
    case 2:
        switch (key.shot) {
        case 0:
        case 1:
        // Covers scripts 22 to 30: shot 1 at position 2 gives 22 + 3 + 2 = 27.
        case 2: return positioned ? 22 + 3 * key.shot + p : 0;
        case 3: return 31;
        case 4: return 32;
        case 5: return bossCloseUp(key.bossType);
        case 6: return 11;
        case 7: return 33;
        default: return 0;
        }
    case 4: return key.shot == 0 ? 43 : key.shot == 1 ? 44 : 0;
    case 5: return key.shot == 0 ? bossCloseUp(key.bossType) : key.shot == 1 ? 11 : key.shot == 2 ? 33 : 0;
    case 6: return key.shot == 0 ? 45 : key.shot == 1 ? 46 : 0;
    case 7:
        // This scene goes by boss type alone and ignores the shot number. Types outside 1 to 10
        // have no script.
        if (key.bossType >= 1 && key.bossType <= 3)
            return 47;
        if (key.bossType == 4 || key.bossType == 5)
            return 48;
        if (key.bossType == 6 || key.bossType == 7)
            return 49;
        if (key.bossType == 8 || key.bossType == 9)
            return 50;
        return key.bossType == 10 ? 51 : 0;
    case 8: return key.shot == 0 ? 52 : 0;
    case 9: return key.shot == 0 ? 53 : key.shot == 1 ? 54 : 0;
    case 10: return key.shot == 0 ? 55 : 0;
    case 11: return key.shot == 0 ? 56 : 0;
    case 12: return key.shot == 0 ? 57 : 0;
    default: return 0;
    }
}

// Does nothing without a battle or a manager, and reports neither case to the caller.
void runCameraScript(BattleView* battle, const std::vector<uint32_t>& words) {
    GameModeManager* manager = battle != nullptr ? battle->getManager() : nullptr;
    if (manager != nullptr)
        manager->dispatchCommandList(words, 0.0f, true);
}

} // namespace

// Tells whose id the script expects as given. It works from the script number, so keys that share
// a script share the answer. The cases cover exactly the scripts that use the given id; a new one
// that does must be added here, or it will answer None. A key without a script also gives None.
ShotSubject shotSubject(const ShotKey& key) {
    switch (scriptOf(key)) {
    case 7: case 8: case 31: case 32: case 53: case 54: case 55: case 57:
        return ShotSubject::Hero;
    case 9: case 10: case 11: case 33:
        return ShotSubject::Boss;
    case 56:
        return ShotSubject::Support;
    default:
        return ShotSubject::None;
    }
}

// Resolves the key to a script number, appends that script's words and closes the list. The old
// contents of out are dropped in any case, and on failure it is left empty.
bool buildShot(const ShotKey& key, int32_t given, std::vector<uint32_t>& out) {
    out.clear();
    const int32_t number = scriptOf(key);
    if (number == 0 || !appendScript(number, given, out)) {
        out.clear();
        return false;
    }
    // Neither kind of script carries its own end word, so it is added once here.
    out.push_back(ECT_END);
    return true;
}

// Does the work of buildMoveKill and buildRotationReset in one list, with the quakes stopped
// first. Its rotation set ends in 0, while the shots' sets end in 1.
void buildReset(std::vector<uint32_t>& out) { out = {kQuakeStop, kMoveKill, kRotMoveSet, 0u, 0u, 0u, 0u, ECT_END}; }
void buildMoveKill(std::vector<uint32_t>& out) { out = {kMoveKill, ECT_END}; }
void buildRotationReset(std::vector<uint32_t>& out) { out = {kRotMoveSet, 0u, 0u, 0u, 0u, ECT_END}; }
void buildPreset(int32_t preset, std::vector<uint32_t>& out) {
    // Sends type 4 before the preset, where the shots that set a type send 1.
    out = {kCTypeSet, 4u, kPresetSet, scriptWord(preset), ECT_END};
}

// Like the three wrappers after it, builds a fixed list in a local vector and sends it; with a
// null battle the call has no effect.
void cameraReset(BattleView* battle) {
    std::vector<uint32_t> words;
    buildReset(words);
    runCameraScript(battle, words);
}

void cameraMoveKill(BattleView* battle) {
    std::vector<uint32_t> words;
    buildMoveKill(words);
    runCameraScript(battle, words);
}

void cameraRotationReset(BattleView* battle) {
    std::vector<uint32_t> words;
    buildRotationReset(words);
    runCameraScript(battle, words);
}

void cameraPreset(BattleView* battle, int32_t preset) {
    std::vector<uint32_t> words;
    buildPreset(preset, words);
    runCameraScript(battle, words);
}

// False means the key has no script and nothing was sent. True means only that a list was built
// and passed on: it is returned even when there was no battle or manager to take it.
bool playCameraShot(BattleView* battle, const ShotKey& key, int32_t given) {
    std::vector<uint32_t> words;
    if (!buildShot(key, given, words))
        return false;
    runCameraScript(battle, words);
    return true;
}

} // namespace btlcamera
