// Fuzzes the settings profile over any file text: the platform's INI calls read it, the profile
// loads it into its fields, reads the game's keys and writes everything back in one replacement.
// Nothing may overrun a field, and a file the save wrote must load again within the size cap.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "ambrix/system/AppProfile.h"
#include "platform/files/Profile.h"

namespace {

const std::string& profilePath() {
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("nerith-profile-fuzz-" + std::to_string(std::random_device()()) + ".ini"))
                                        .string();
    return path;
}

const char* const kKeys[][2] = {
    {"Graphics", "ScreenWidth"}, {"Graphics", "ScreenHeight"}, {"Window", "FullScreen"},
    {"Lang", "Language"},        {"GamePad", "CROSS"},         {"Input", "CIRCLE"},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = profilePath();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    ambrix::AppProfile profile(nullptr);
    profile.setPath(path.c_str());
    profile.load();
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const char* value = profile.getString(kKeys[i][0], kKeys[i][1], "d");
        if (std::strlen(value) >= ambrix::ProfileKey::kValueSize)
            __builtin_trap();
    }
    for (const ambrix::ProfileSection* section = profile.sections(); section; section = section->next) {
        if (std::strlen(section->name) >= ambrix::ProfileSection::kNameSize)
            __builtin_trap();
        for (const ambrix::ProfileKey* key = section->keys; key; key = key->next)
            if (std::strlen(key->key) >= ambrix::ProfileKey::kKeySize ||
                std::strlen(key->value) >= ambrix::ProfileKey::kValueSize)
                __builtin_trap();
    }
    profile.save();
    if (!profile.lastSaveSucceeded())
        return 0;
    std::string problem;
    if (!platform::checkProfileFile(path.c_str(), &problem))
        __builtin_trap(); // the save wrote a file the next start would refuse
    ambrix::AppProfile again(nullptr);
    again.setPath(path.c_str());
    again.load();
    for (size_t i = 0; i < std::size(kKeys); ++i) {
        const char* value = again.getString(kKeys[i][0], kKeys[i][1], "missing");
        if (std::strlen(value) >= ambrix::ProfileKey::kValueSize)
            __builtin_trap();
    }
    return 0;
}
