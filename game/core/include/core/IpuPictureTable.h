// The full-screen picture table: 376 pictures by id, each with its size, scale and file in the
// "Ipu/" folder of the language's resource folder. Ids 0 (a capture of the screen) and 1 (the
// eraser) have no file.
#pragma once

#include <cstdint>
#include <string>

struct IpuPicture {
    int32_t width = 1280;
    int32_t height = 720;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    const char* folder = nullptr; // null with no file
    std::string file;
};

inline constexpr int32_t kIpuTableSize = 376;

// Null outside 0..375.
const IpuPicture* getIpuPicture(int32_t id);
// The resource folder of a language: "" for 0, "Res_EN/", "Res_CH/" or "Res_JP/" for 1 to 3.
const char* getIpuLanguageFolder(int32_t language);
// The picture's file path for the language; empty for an id without a file.
std::string getIpuPicturePath(int32_t id, int32_t language);
