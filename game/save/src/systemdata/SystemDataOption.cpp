// The option block: layout, defaults and how volumes and vibration are applied.
#include "save/systemdata/SystemDataOption.h"

#include <cstring>

#include "ambrix/input/Input.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// Element indices; int32 settings name their first (low) element.
enum Element : int32_t {
    kBgm = 0,
    kSe = 1,
    kEnv = 2,
    kVoice = 3,
    kScreenX = 4,
    kScreenY = 5,
    kGameLevel = 6,
    kMovie = 8,
    kCameraSpeed = 9,
    kVibration = 10,
    kPadding = 11,
    kInvertY = 12,
    kInvertX = 14,
    kEventSkip = 16,
    kKeepAutoForward = 18,
};

constexpr int32_t kCameraSpeedUnit = 80;

// The whole option block in the form it is saved: 16-bit elements addressed by Element. An int32
// setting takes two neighbouring elements, so moving an index changes the meaning of existing
// saves.
uint16_t g_block[SystemDataOption::kElementCount] = {};
bool g_optionConstructed = false;

// The cast to int16_t restores the sign, so a stored 0xFFFF reads as -1 and not 65535.
int32_t get16(int32_t e) { return int16_t(g_block[e]); }
void set16(int32_t e, int32_t value) { g_block[e] = uint16_t(value); }
// Joins two elements, low half first. The halves are widened as unsigned so that the sign of
// neither spills into the other.
int32_t get32(int32_t e) { return int32_t(uint32_t(g_block[e]) | uint32_t(g_block[e + 1]) << 16); }
// 65538, or 0x00010002, is stored as 2 in element e and 1 in e + 1.
void set32(int32_t e, int32_t value) {
    g_block[e] = uint16_t(uint32_t(value));
    g_block[e + 1] = uint16_t(uint32_t(value) >> 16);
}

// The framework's switch, which the pad's motors obey.
void applyVibrationSwitch() { ambrix::setVibrationEnabled(g_block[kVibration] != 0 ? 1 : 0); }

} // namespace

// Only the first object sets up the shared block; later ones leave the player's settings alone.
// The screen area is set here and not in resetToDefaults.
SystemDataOption::SystemDataOption() {
    if (g_optionConstructed)
        return;
    g_optionConstructed = true;
    set16(kScreenX, 100);
    set16(kScreenY, 100);
    set16(kVibration, 1);
    set16(kPadding, 0);
    resetToDefaults();
}

// Leaves the screen area as the player set it. The new volumes and vibration take effect at once
// through the last two calls.
void SystemDataOption::resetToDefaults() {
    set16(kBgm, 60);
    set16(kSe, 50);
    set16(kEnv, 50);
    set16(kVoice, 60);
    set32(kGameLevel, 1);
    set16(kMovie, 70);
    set16(kCameraSpeed, kCameraSpeedUnit);
    set16(kVibration, 1);
    set32(kInvertY, 0);
    set32(kInvertX, 1);
    set32(kEventSkip, 1);
    set32(kKeepAutoForward, 0);
    applyVolumes();
    setVibration(1);
}

namespace {

// A stored volume as a factor; a system file may hold any number, the players get 0 to 1.
float volumeFactor(int32_t e) {
    int32_t value = get16(e);
    // A stored 250 is treated as 100 and gives 1.0, and -5 gives 0. The block itself keeps the raw
    // number.
    value = value < 0 ? 0 : value > 100 ? 100 : value;
    return float(value) * 0.01f;
}

} // namespace

// All four factors are passed together, so a change to one volume sends the others again. Without
// the service only the block holds the setting.
void SystemDataOption::applyVolumes() {
    if (saveServices().applyVolumes != nullptr)
        saveServices().applyVolumes(volumeFactor(kBgm), volumeFactor(kSe), volumeFactor(kEnv), volumeFactor(kVoice));
}

// Stores the value unclamped, cut to 16 bits; the limit to 0 to 100 is applied in volumeFactor.
void SystemDataOption::setBgmVolume(int32_t value) {
    set16(kBgm, value);
    applyVolumes();
}
void SystemDataOption::setSeVolume(int32_t value) {
    set16(kSe, value);
    applyVolumes();
}
void SystemDataOption::setEnvVolume(int32_t value) {
    set16(kEnv, value);
    applyVolumes();
}
void SystemDataOption::setVoiceVolume(int32_t value) {
    set16(kVoice, value);
    applyVolumes();
}
// Any nonzero value becomes 1 before the switch is passed on.
void SystemDataOption::setVibration(int32_t value) {
    set16(kVibration, value != 0 ? 1 : 0);
    applyVibrationSwitch();
}

int32_t SystemDataOption::getBgmVolume() { return get16(kBgm); }
int32_t SystemDataOption::getSeVolume() { return get16(kSe); }
int32_t SystemDataOption::getEnvVolume() { return get16(kEnv); }
int32_t SystemDataOption::getVoiceVolume() { return get16(kVoice); }
int32_t SystemDataOption::getMovieVolume() { return get16(kMovie); }
// Only stored: the movie volume is not among the factors applyVolumes passes on.
void SystemDataOption::setMovieVolume(int32_t value) { set16(kMovie, value); }
float SystemDataOption::getCameraSpeed() { return float(get16(kCameraSpeed)); }
bool SystemDataOption::isVibrationOn() { return g_block[kVibration] != 0; }
int32_t SystemDataOption::getGameOptionLevel() { return get32(kGameLevel); }
void SystemDataOption::setGameOptionLevel(int32_t value) { set32(kGameLevel, value); }
int32_t SystemDataOption::getCameraInvertX() { return get32(kInvertX); }
void SystemDataOption::setCameraInvertX(int32_t value) { set32(kInvertX, value); }
int32_t SystemDataOption::getCameraInvertY() { return get32(kInvertY); }
void SystemDataOption::setCameraInvertY(int32_t value) { set32(kInvertY, value); }
int32_t SystemDataOption::getEventSkipMode() { return get32(kEventSkip); }
void SystemDataOption::setEventSkipMode(int32_t value) { set32(kEventSkip, value); }
int32_t SystemDataOption::getKeepAutoForward() { return get32(kKeepAutoForward); }
void SystemDataOption::setKeepAutoForward(int32_t value) { set32(kKeepAutoForward, value); }
int32_t SystemDataOption::getScreenAreaX() { return get16(kScreenX); }
void SystemDataOption::setScreenAreaX(int32_t value) { set16(kScreenX, value); }
int32_t SystemDataOption::getScreenAreaY() { return get16(kScreenY); }
void SystemDataOption::setScreenAreaY(int32_t value) { set16(kScreenY, value); }
// Points at the live block, so its contents change with later setter calls.
const uint8_t* SystemDataOption::getOptionBlock() { return reinterpret_cast<const uint8_t*>(g_block); }
// The source must hold kBlockBytes bytes; null is ignored. Only the block changes here, and
// nothing is applied.
void SystemDataOption::setOptionBlock(const uint8_t* source) {
    if (source != nullptr)
        std::memcpy(g_block, source, kBlockBytes);
}

void SystemDataOption::write() {
    // setOptionBlock can bring in any padding value, so it is zeroed again before saving.
    set16(kPadding, 0);
    writeArray("saveData", g_block, kBlockBytes, 2);
}

bool SystemDataOption::read() {
    readArray("saveData", g_block, kBlockBytes, 2, nullptr);
    // The loaded numbers have no effect until they are passed on, so both calls must follow
    // readArray.
    applyVolumes();
    applyVibrationSwitch();
    return true;
}
