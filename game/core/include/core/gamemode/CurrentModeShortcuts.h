// Shortcuts that let any part of the game reach the current game mode without holding a game-mode
// manager: they take the current manager (the newest live one) and forward to it or to its event
// manager; with no manager they do nothing and answer a neutral value. On top of them sit the
// queries of a character's position on screen through the event command 0x76000013.
//
// Starting events by number or name belongs to the event system, which loads and builds events;
// those shortcuts are added with it.
#pragma once

#include <cstdint>
#include <vector>

#include "event/EventCmdArgList.h"
#include "vxgl/math/Vector.h"

class IGameMode;

// The query of a character's screen position: character number, joint, optionally an offset in
// whole hundredths (x, y, z), then the end word.
inline constexpr uint32_t kEventCmdQueryCharaScreenPos = 0x76000013;

// The mode of that type on any layer of the current manager; null without one.
IGameMode* findCurrentMode(int32_t type);
bool isEventRunning();
// Build, load and queue an event in front of the running one: by its number (with its pre-process
// page) or by its script name under "ROOT:Event/"; nothing without a manager.
void startEventById(int32_t eventNumber);
void startEventByName(const char* name);
// Offers the command to the modes of layers 0, 1 and 2 until one accepts; false without a manager.
bool acceptEventCommand(const EventCmdArgList& cmd);
// The manager's wait test of the command (1: the wait is over); 0 without a manager.
uint8_t isEventCommandWaitDone(const EventCmdArgList& cmd);
// The manager's answer to the query; an empty result without a manager.
EventQueryResult queryEventCommand(const EventCmdArgList& cmd);
// Hands every command of the reader to the modes, timed with dt when timed is set.
void runEventCommands(IEventCmdReader& reader, float dt, bool timed);
// Runs a buffer of command words at once, as a temporary event: each command (closed by the end
// word; a last command without one runs as well) is offered to the modes in order.
void runEventNow(const std::vector<uint32_t>& words, float dt, bool timed);

// The command words of the screen-position query.
EventCmdArgList makeCharaScreenPosQuery(int32_t chara, int32_t joint, const Vector3* offset);
// The answered position of the character (plus offset); zero without a manager.
Vector3 queryCharaScreenPos(int32_t chara, const Vector3& offset, int32_t joint);
Vector3 queryCharaScreenPos2(int32_t chara, const Vector3& offset, int32_t joint);
Vector3 queryCharaScreenPosNoOffset(int32_t chara, int32_t joint);
Vector3 queryCharaScreenPosNoOffset2(int32_t chara, int32_t joint);
// The position of the first character of the list whose query succeeds; zero when none does.
Vector3 queryFirstCharaScreenPos(const std::vector<int32_t>& charas, const Vector3& offset, int32_t joint);
Vector3 queryFirstCharaScreenPos2(const std::vector<int32_t>& charas, const Vector3& offset, int32_t joint);
// Whether the answered position lies inside the screen (its edges included); the screen size is
// the framework's, width x height.
bool isCharaOnScreen(int32_t chara, int32_t joint);
bool isPositionOnScreen(const Vector3& position, int32_t width, int32_t height);

// What the field map gives the screen-position shortcuts that do not go through the query: the
// field installs it while it is part of the game (none installed: there is no field world).
struct FieldCharaScreenServices {
    // Whether the field world exists.
    bool (*hasFieldWorld)() = nullptr;
    // Screen pixels of the joint position plus offset of the field character with that number (the
    // field's characters first, then a gimmick's character of that number). direct: the
    // camera's own projection, its depth as it comes; otherwise the field camera's projection after
    // it refreshes its matrices, with the depth negated. False when the field, the character or the
    // camera is missing.
    bool (*projectChara)(int32_t chara, const Vector3& offset, int32_t joint, bool direct, Vector3& out) = nullptr;
};
void setFieldCharaScreenServices(const FieldCharaScreenServices& services);

// The field character's joint plus offset on screen; zero when the field, the character or the
// gimmick is missing.
Vector3 getFieldCharaScreenPos(int32_t chara, const Vector3& offset, int32_t joint);
Vector3 getFieldCharaScreenPosNoOffset(int32_t chara, int32_t joint);
// The same through the camera's plain projection (depth not negated).
Vector3 getFieldCharaScreenPosDirect(int32_t chara, const Vector3& offset, int32_t joint);
Vector3 getFieldCharaScreenPosDirectNoOffset(int32_t chara, int32_t joint);
// False without a field world; otherwise isCharaOnScreen.
bool isFieldCharaOnScreen(int32_t chara, int32_t joint);
