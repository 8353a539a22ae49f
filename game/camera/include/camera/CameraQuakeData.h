// The camera-shake pattern table, read once while the game loads from
// "Saves/cameraQuake/camera_quake_data.xml":
//
//   <root>                                    (any name)
//     <PATDATABASE>
//       <TYPEINFO typeCount="N"/>             (number of patterns)
//       <LIBRARY>
//         <CameraQuakeData id="cq_obj_K">     (pattern K, 0 <= K < N)
//           <CQ_ENVELOPE_LINKER_DATA initData="" num="" bLoop="" offset="">   (channels 0..5)
//             <CQ_ENVELOPE_DATA point="" frame="" liner=""/>                  (keys 0..15)
//
// A pattern's six channels give, in order, the lower and upper bounds of x, then of y, then of z.
// Every child counts for a channel or key position whatever it is; only the named elements fill
// theirs. Patterns, channels and keys no element fills keep the default: one key of value 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ambrix/curve/CurveData.h"

inline constexpr const char* kCameraQuakeDataPath = "Saves/cameraQuake/camera_quake_data.xml";
inline constexpr int kCameraQuakeChannels = 6;
// More patterns than any shake file needs; a larger count marks the file as damaged.
inline constexpr int kMaxCameraQuakePatterns = 4096;

struct CameraQuakeEntry {
    // The channel records; a key with a negative frame ends a channel's key list.
    CurveDataEntry channels[kCameraQuakeChannels];
};

// A pattern whose channels all hold the single key 0 (silent).
CameraQuakeEntry makeDefaultCameraQuakeEntry();

// Builds the table from the game's file; always true (a missing or damaged file leaves the table
// empty, and shakes started from it stay idle).
bool loadCameraQuakeData();
// Builds the table from the file below "ROOT:"; false when the file cannot be read or is damaged,
// leaving the table empty.
bool loadCameraQuakeDataFile(const char* path);
// The same from XML text in memory.
bool loadCameraQuakeDataFromMemory(const char* text, size_t length);
// Releases the table.
void releaseCameraQuakeData();
// The entry of a pattern id, or null when the id is outside the table.
const CameraQuakeEntry* getCameraQuakeData(int32_t patternId);
