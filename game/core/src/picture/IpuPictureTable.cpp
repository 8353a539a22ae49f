// The picture table, built once from its groups: a name number maps to a file number written
// with two digits (three for the chapter and time-zone cards), and a few rows reuse a file.
#include "core/picture/IpuPictureTable.h"

#include "ambrix/language/LanguageSetting.h"

#include <array>
#include <cstdio>
#include <initializer_list>

namespace {

// Builds the picture rows in memory on the first lookup and serves them by id from then on.
// buildTable writes the fixed names, then the numbered groups, then the placeholders, and sets
// explicit sizes last. The id ranges it writes do not overlap, and ids 0 and 1 are written by none
// of them, so those rows keep their defaults. getIpuPicturePath reads a row through getIpuPicture
// and puts the language folder in front.
constexpr const char* kFolder = "Ipu/";

// One run of consecutive ids. The lists live as long as the array that is initialised with them,
// so a Group copied out of that array must not outlive it.
struct Group {
    int32_t firstId;
    int32_t count;
    const char* pattern;
    int32_t firstNumber;
    int32_t reusedNumber;                  // the file of the rows listed as reusing one
    std::initializer_list<int32_t> reused; // name numbers (1-based) that reuse it
};

std::array<IpuPicture, kIpuTableSize> buildTable() {
    std::array<IpuPicture, kIpuTableSize> table{};
    auto setName = [&](int32_t id, const char* name) {
        IpuPicture& picture = table[size_t(id)];
        picture.folder = kFolder;
        std::snprintf(picture.file, sizeof picture.file, "%s", name);
    };
    // The pattern is used as the format string itself, so it must hold exactly one integer
    // conversion.
    auto setNumbered = [&](int32_t id, const char* pattern, int32_t number) {
        IpuPicture& picture = table[size_t(id)];
        picture.folder = kFolder;
        std::snprintf(picture.file, sizeof picture.file, pattern, number);
    };
    const char* const fixed[] = {"bg_black.g1t", "bg_white.g1t",   "logo_tern.g1t", "logo_vx.g1t",
                                 "logo_physics.g1t", "logo_audio.g1t", "set_frame.g1t", "headsup.g1t",
                                 "zoz_wall.g1t"};
    // The bound must match the length of fixed; the names land on ids 2 to 10.
    for (int32_t i = 0; i < 9; ++i)
        setName(2 + i, fixed[i]);
    // Groups with the same pattern share files: ids 101 and 118 both name ChapterTitle_001.g1t.
    const Group groups[] = {
        {11, 10, "tu_mission_%02d.g1t", 1, 1, {8, 9, 10}},
        {21, 30, "tu_battle_%02d.g1t", 1, 1, {19, 25, 26, 27, 28, 29, 30}},
        {51, 10, "tu_flagment_%02d.g1t", 1, 1, {4, 5, 6, 7, 8, 9, 10}},
        {61, 10, "tu_field_%02d.g1t", 1, 1, {9, 10}},
        {71, 10, "tu_levelup_%02d.g1t", 1, 2, {6, 7, 8, 9, 10}},
        {81, 20, "tu_system_%02d.g1t", 1, 1, {20}},
        {101, 17, "ChapterTitle_%03d.g1t", 1, 0, {}},
        {118, 17, "ChapterTitle_%03d.g1t", 1, 0, {}},
        {135, 13, "TimeZone_%03d.g1t", 1, 0, {}},
        {154, 27, "design_image_chara_%02d.g1t", 1, 0, {}},
        {181, 12, "design_image_arche_%02d.g1t", 1, 0, {}},
        {193, 5, "design_image_common_%02d.g1t", 1, 0, {}},
        {198, 10, "design_image_enemy_%02d.g1t", 1, 0, {}},
        {208, 26, "design_image_2dback_%02d.g1t", 1, 0, {}},
        {234, 2, "dummy_%02d.g1t", 0, 0, {}},
        {236, 41, "database_word_%02d.g1t", 1, 0, {}},
        {286, 90, "database_help_%02d.g1t", 1, 1, {8, 9, 10, 29, 36, 37, 38, 39, 40, 44, 45, 54, 55, 61, 62, 63, 64, 65}},
    };
    for (const Group& group : groups) {
        for (int32_t n = 0; n < group.count; ++n) {
            int32_t number = group.firstNumber + n;
            // The list counts names from 1 while n counts from 0. In the battle group name 19 is n
            // = 18, so id 39 gets number 1 instead of 19.
            for (int32_t reused : group.reused)
                if (reused == n + 1)
                    number = group.reusedNumber;
            setNumbered(group.firstId + n, group.pattern, number);
        }
    }
    // Placeholders: the stills and the last database words.
    for (int32_t id = 148; id <= 153; ++id)
        setName(id, "logo_tern.g1t");
    for (int32_t id = 277; id <= 285; ++id)
        setName(id, "logo_tern.g1t");
    table[2].width = table[2].height = 256;
    table[2].scaleX = 5.0f;
    table[2].scaleY = 3.0f;
    for (int32_t id : {234, 235}) {
        table[size_t(id)].width = 1115;
        table[size_t(id)].height = 627;
    }
    return table;
}

} // namespace

// The pointer stays valid until the process ends. An id in range gives a row even if that row
// names no file.
const IpuPicture* getIpuPicture(int32_t id) {
    static const std::array<IpuPicture, kIpuTableSize> table = buildTable();
    return id >= 0 && id < kIpuTableSize ? &table[size_t(id)] : nullptr;
}

const char* getIpuLanguageFolder(int32_t language) { return ambrix::getResourceFolder(language); }

// Returns an empty string for an id out of range or a row without a folder.
std::string getIpuPicturePath(int32_t id, int32_t language) {
    const IpuPicture* picture = getIpuPicture(id);
    if (picture == nullptr || picture->folder == nullptr)
        return {};
    return std::string(getIpuLanguageFolder(language)) + picture->folder + picture->file;
}
