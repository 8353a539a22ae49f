// The input layer: the keyboard and one game pad turned into 24 logical buttons, two analog sticks,
// a camera input and one vibration channel. Game code asks whether a logical button is held or was
// pressed in this frame and never sees a device. Which key or pad control drives which logical
// button comes from the settings profile, sections [GamePad] and [Input]; the program reads them at
// start-up and only adds missing keys. Process-wide state, used from the game thread only.
#pragma once

#include <cstdint>

#include "platform/input/Input.h"

namespace ambrix {

class IAppProfile;

enum InputButton : int32_t {
    INPUT_SQUARE = 0,
    INPUT_CIRCLE, // decide
    INPUT_CROSS,  // cancel
    INPUT_TRIANGLE,
    INPUT_L1,
    INPUT_L2,
    INPUT_L3,
    INPUT_R1,
    INPUT_R2,
    INPUT_R3,
    INPUT_SELECT,
    INPUT_START,
    INPUT_LEFT,
    INPUT_RIGHT,
    INPUT_UP,
    INPUT_DOWN,
    INPUT_MOVE_UP,
    INPUT_MOVE_DOWN,
    INPUT_MOVE_LEFT,
    INPUT_MOVE_RIGHT,
    INPUT_CAMERA_UP,
    INPUT_CAMERA_DOWN,
    INPUT_CAMERA_LEFT,
    INPUT_CAMERA_RIGHT,
};

constexpr int kLogicalButtonCount = 24;
// Buttons 0..15 can be queried; the rest only drive the sticks.
constexpr int kQueryableButtonCount = 16;
// The names of the logical buttons: the keys of [GamePad] and [Input].
extern const char* const kLogicalButtonNames[kLogicalButtonCount];
// The pad slot each queryable button reads.
extern const uint32_t kButtonPadSlots[kQueryableButtonCount];
// The key a fresh settings file binds to each logical button (names of the key-name table).
extern const char* const kDefaultKeyBindings[kLogicalButtonCount];

constexpr const char* kGamePadSection = "GamePad";
constexpr const char* kInputSection = "Input";
// Devices are looked for once every this many updates.
constexpr int32_t kDevicePollInterval = 60;
// Dead zone given to a pad the layer opens (33/128).
constexpr float kPadDeadZone = 0.2578125f;
constexpr uint32_t kPadCooperativeFlags = platform::kDiSclNonExclusive | platform::kDiSclForeground;
constexpr uint32_t kKeyboardCooperativeFlags =
    platform::kDiSclNonExclusive | platform::kDiSclForeground | platform::kDiSclNoWinKey;
constexpr float kCameraDeadZone = 0.15f;
// A held stick key gives the same magnitude as a fully deflected stick (127/128).
constexpr int16_t kKeyStickValue = 127;
constexpr float kKeyStickScale = 128.0f;

// Pad binding codes: bits 16..23 the source, bits 0..7 a button index or an axis direction.
enum PadBindingSource : int32_t {
    PAD_SOURCE_BUTTON = 0,
    PAD_SOURCE_X = 2,
    PAD_SOURCE_Y = 3,
    PAD_SOURCE_Z = 4,
    PAD_SOURCE_RX = 5,
    PAD_SOURCE_RY = 6,
    PAD_SOURCE_RZ = 7,
    PAD_SOURCE_SLIDER = 8,
};
constexpr int32_t makePadBinding(int32_t source, int32_t low) { return source << 16 | (low & 0xFF); }

// ---- lifecycle (game thread) ----
// Starts clean: bindings from the profile, the DirectInput interface, the vibration curve and the
// touch object. No device is opened here.
void initInput();
void shutdownInput();
// Once per frame: looks for devices every kDevicePollInterval updates, reads them, records presses.
void updateInput();
// Reads the devices again and forgets presses, so that nothing held carries into a new screen.
void flushInput();
void renderInput();

// The profile initInput reads; null (the default) means the framework's.
void setInputProfile(IAppProfile* profile);
// Reads both binding arrays from a profile, adding missing keys with their defaults.
void loadKeyBindings(IAppProfile& profile);
void loadKeyBindings();
int32_t getPadBinding(int button);

// Index in the key-name table, or -1 (empty or unknown, case-sensitive).
int findKeyByName(const char* name);

// ---- queries (tags become the button help's captions; trailing flags are ignored) ----
// mode 0: held now; mode 1: newly pressed in this frame; other modes false. Buttons 0..15.
bool isButtonInput(int button, int mode, const char* tag = "", int flag = 0);
// 0 up, 1 down, 2 right, 3 left, 4 decide, 5 and 6 cancel.
bool isDirectionInput(int direction, int mode, const char* tag = "", int flag = 0);
bool isAnyButtonPressed(const char* tag, bool includeDirections);
bool noOtherButtonHeld(int button);
void getLeftStick(float* x, float* y, const char* tag, float deadZone);
void getRightStick(float* x, float* y, const char* tag, float deadZone);
bool isPadStickPosition(float deadZone);

// The button help's captions: per logical button 0..15 and per stick (0 left, 1 right), the
// caption of the last query that gave a non-empty one, or the last set directly; null until then.
// A query whose caption differs in text from the one the button already holds moves that one to
// the button's earlier caption, so a screen that polls a button twice with two captions in one
// frame keeps both (the help line prefers the latest).
constexpr int kStickCaptionCount = 2;
const char* getButtonCaption(int button);
const char* getEarlierButtonCaption(int button);
void setButtonCaption(int button, const char* caption);
const char* getStickCaption(int stick);
// Forgets every caption; the application does so at the start of each frame, so the button help
// shows only what the frame's queries asked for.
void clearInputCaptions();
float getCameraInput(int axis);
bool isRawKeyInput(int code, int mode);
bool isRawButtonInput(int code, int mode);

// ---- vibration ----
void startPadVibration(float from, float to, int kind, float duration);
void updatePadVibration(float dt);
void setPadVibration(float strength);
void stopPadVibration();
bool isVibrationEnabled();
// The game's option; answers the stored value.
uint8_t setVibrationEnabled(uint8_t on);

// The pad's mapping from bindings, installed on every pad the layer opens.
void mapGamePadBindings(platform::DiJoyState2* state, int32_t xLower, int32_t yLower, int32_t xUpper,
                        int32_t yUpper);

} // namespace ambrix

namespace vxgl {
class CDX11StandardPad;
}

namespace ambrix {
// The pad the layer uses, or null (tests and the pad-log feature).
vxgl::CDX11StandardPad* getInputPad();
} // namespace ambrix
