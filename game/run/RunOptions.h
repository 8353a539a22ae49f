// The options the executable reads from the environment (the game itself reads no command line):
//
//   NERITH_FRAMES       frames before the run asks to quit (default 600; 0: until closed)
//   NERITH_HEADLESS     1 (default): the window is a record only; 0: it is also a window on the
//                       desktop (SDL's video, made for Vulkan), whose events reach the framework
//                       as its messages, and the screen is the display's
//   NERITH_WINDOW_TRACE 1: the window's events (created, placed, shown, Close greyed or
//                       available, destroyed) are written to stderr (default 0)
//   NERITH_SCREEN       size of the screen the window is centred on, WIDTHxHEIGHT (default 1920x1080)
//   NERITH_FPS          refresh rate presents wait for (default 60; 0: no waiting)
//   NERITH_FAIL_DEVICE  1: no GPU device can be created, so start-up fails (exit 1)
//   NERITH_GPU_DUMP     a folder: the back buffer is written there as PNG every 60th present
//   NERITH_GPU_DUMP_FRAMES  the presents to write instead, such as 540,3150
//   NERITH_GPU_INFO     0, 1 or 2: once loading has finished, the graphics device prints its
//                       information overlay at that level through a debug console with the demo
//                       font, and the summary gives the overlay's last figures
//   NERITH_BATTLE       an encounter-table row: at the title a new game's sections start and a
//                       battle of that row replaces the title on layer 0
//   NERITH_SEED         seeds the random generator, makes every frame last 1/60 s, starts each
//                       frame once the loads in flight have come to rest and mixes the sound
//                       by frames (a seed and an input script fix the run)
// The platform layer also reads NERITH_AUDIO and NERITH_AUDIO_CHANNELS (the sound output),
// NERITH_DOCUMENTS_DIR (settings and saves), NERITH_LOCK_DIR (the single-instance lock),
// NERITH_STEAM (the store-client stand-in) and NERITH_INPUT_SCRIPT (without one, the machine's
// game pads and keys are read). The game's files are read from the current directory (ROOT:). An
// input script with "# milestone" lines is a playthrough (PlaythroughRun.h): the run ends once
// each is reached or missed, prints them last and exits with 1 when one was missed.
#pragma once

#include <string>

// Long enough at 60 frames a second for both logos (about 6.5 s) and a moment of the title.
constexpr long kDefaultFrames = 600;
constexpr long kMaxOptionValue = 1000000000;

// A whole number from low to high from the environment; the fallback when unset. A malformed or
// out-of-range value is replaced by the fallback with one line that names what is used
// (`fallbackText`).
long numberOption(const char* name, long fallback, long low, long high, const char* fallbackText);

// NERITH_SCREEN: the size of the screen the window is centred on; a malformed value keeps the
// default with one line that says so.
void applyScreenOption();

// The file system makes the save folder at start-up; until it exists, the executable makes the
// settings file's folder so that the settings can be written back. Answers why it could not be
// made (empty when it exists); the settings warning at the end carries it.
std::string makeSettingsFolder(const char* settingsPath);

// A settings file that is there but cannot be read (a folder, too large) is said once at the
// start; the run uses the default settings.
void checkSettingsFile(const char* settingsPath);
