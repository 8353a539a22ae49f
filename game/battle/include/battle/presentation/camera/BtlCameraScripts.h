// The battle camera's short scripts: the reset, move-stop, rotation-reset and preset scripts, and
// the catalogue of camera shots keyed by scene, shot and party position. A script is a list of
// camera command words ending with ECT_END, built in memory and dispatched to the game modes at
// once (timed, with a time step of 0); nothing is queued in the event manager.
#pragma once

#include <cstdint>
#include <vector>

class BattleView;

namespace btlcamera {

inline constexpr uint32_t kCTypeSet = 0x74000001u;
inline constexpr uint32_t kEyePosSet = 0x74000003u;
inline constexpr uint32_t kEyeMoveSet = 0x74000004u;
inline constexpr uint32_t kEyeMoveWait = 0x74000005u;
inline constexpr uint32_t kAtPosSet = 0x74000006u;
inline constexpr uint32_t kAtMoveSet = 0x74000007u;
inline constexpr uint32_t kEyeAtPosSet = 0x74000009u;
inline constexpr uint32_t kRotMoveSet = 0x7400000au;
inline constexpr uint32_t kQuakeStop = 0x74000010u;
inline constexpr uint32_t kPresetSet = 0x74000015u;
inline constexpr uint32_t kFovSet = 0x74000018u;
inline constexpr uint32_t kMoveKill = 0x7400001du;
inline constexpr uint32_t kEyeMovePreWait = 0x7400001eu;
inline constexpr uint32_t kAtMovePreWait = 0x7400001fu;
inline constexpr uint32_t kQuakeHandshakeSet = 0x74000024u;
inline constexpr int32_t kActorWord = 10000;
inline constexpr int32_t kTargetWord = 10001;

// The catalogue's key: scene and shot, and the party position for the shots that have one script
// per position (-1 where none is used); the boss type picks the scripts that differ by boss.
struct ShotKey {
    int32_t scene = 0;
    int32_t shot = 0;
    int32_t position = -1;
    int32_t bossType = -1;
};

// Who a shot's script names as its given character.
enum class ShotSubject : int32_t { None, Hero, Boss, Support };

// The script of a key (with ECT_END) with given as the given character's id; false (out empty)
// for a key without a script.
bool buildShot(const ShotKey& key, int32_t given, std::vector<uint32_t>& out);
// Which character the key's script names; None for the scripts of the actor or the target alone.
ShotSubject shotSubject(const ShotKey& key);

void buildReset(std::vector<uint32_t>& out);
void buildMoveKill(std::vector<uint32_t>& out);
void buildRotationReset(std::vector<uint32_t>& out);
void buildPreset(int32_t preset, std::vector<uint32_t>& out);

// Each runs its script through the battle's game-mode manager (nothing without one).
void cameraReset(BattleView* battle);
void cameraMoveKill(BattleView* battle);
void cameraRotationReset(BattleView* battle);
void cameraPreset(BattleView* battle, int32_t preset);
bool playCameraShot(BattleView* battle, const ShotKey& key, int32_t given);

} // namespace btlcamera
