// The full-screen picture table: 376 pictures by id, each with its size, scale and file in the
// "Ipu/" folder of the language's resource folder. Ids 0 (a capture of the screen) and 1 (the
// eraser) have no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The longest file name, "design_image_2dback_26.g1t", takes 26 bytes and its terminator.
inline constexpr size_t kIpuFileNameCapacity = 32;

struct IpuPicture {
    int32_t width = 1280;
    int32_t height = 720;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    const char* folder = nullptr; // null with no file
    // A fixed buffer: the table is built on first use, while the framework heaps exist, and lives
    // until the process ends, after they are gone.
    char file[kIpuFileNameCapacity] = {};
};

inline constexpr int32_t kIpuTableSize = 376;

// Null outside 0..375.
const IpuPicture* getIpuPicture(int32_t id);
// The resource folder of a language: "" for 0, "Res_EN/", "Res_CH/" or "Res_JP/" for 1 to 3.
const char* getIpuLanguageFolder(int32_t language);
// The picture's file path for the language; empty for an id without a file.
std::string getIpuPicturePath(int32_t id, int32_t language);
