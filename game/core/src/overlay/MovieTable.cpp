// The movie table and the movie file paths.
#include "core/overlay/MovieTable.h"

#include "ambrix/language/LanguageSetting.h"

#include "ambrix/file/PathAlias.h"

namespace {

// Maps a movie id, which is the index into this table, to its file path and playback volume. Rows
// must therefore keep their places; one file may serve several ids, as opening.mov does for 0, 3
// and 27. An id outside the table gives a null entry, an empty path and zero volume.
constexpr MovieTableEntry kMovies[kMovieCount] = {
    {"opening.mov", true, false, 100.0f},         {"ending.mov", true, false, 100.0f},
    {"teaser.mov", true, false, 100.0f},          {"opening.mov", true, false, 100.0f},
    {"ENC_MOB10A_00_0.mov", true, false, 100.0f}, {"ENC_MOB10A_01.mov", true, false, 88.0f},
    {"ENC_MOB11A_00.mov", true, false, 100.0f},   {"ENC_MOB12A_00.mov", true, false, 100.0f},
    {"ENC_MOB13A_00.mov", true, false, 100.0f},   {"ENC_MOB14A_00.mov", true, false, 100.0f},
    {"EVT_MOB14A_00.mov", true, false, 100.0f},   {"RFC_MOB10A_00.mov", true, false, 91.0f},
    {"RFC_MOB10A_10.mov", true, false, 100.0f},   {"RFC_MOB11A_00.mov", true, false, 100.0f},
    {"RFC_MOB11A_10.mov", true, false, 100.0f},   {"RFC_MOB12A_00.mov", true, false, 100.0f},
    {"RFC_MOB12A_10.mov", true, false, 100.0f},   {"RFC_MOB13A_00.mov", true, false, 100.0f},
    {"RFC_MOB13A_10.mov", true, false, 100.0f},   {"RFC_MOB14A_00.mov", true, false, 100.0f},
    {"RFC_MOB14A_10.mov", true, false, 100.0f},   {"EVT_OPN_00.mov", true, false, 100.0f},
    {"EVT_END_00.mov", true, false, 100.0f},      {"CNG_PC00_00.mov", true, false, 64.0f},
    {"CNG_PC01_00.mov", true, false, 64.0f},      {"CNG_PC02_00.mov", true, false, 64.0f},
    {"ENC_MOB10A_00_1.mov", true, false, 100.0f}, {"opening.mov", true, false, 100.0f},
};

// Any language other than 2 and 3 uses the English movie.
const char* languageSuffix(int32_t language) { return ambrix::getLanguageSuffix(ambrix::normaliseLanguage(language)); }

} // namespace

const MovieTableEntry* findMovieEntry(int32_t movieId) {
    return movieId >= 0 && movieId < kMovieCount ? &kMovies[movieId] : nullptr;
}

std::string getMoviePath(int32_t movieId, int32_t language) {
    const MovieTableEntry* entry = findMovieEntry(movieId);
    if (entry == nullptr)
        return {};
    std::string name = std::string("Movie/") + entry->fileName;
    // The table names .mov files but the path asks for .wmv. Both extensions have four characters,
    // so the position found still marks the start of the extension after the replacement.
    const size_t at = name.find(".mov");
    if (at != std::string::npos)
        name.replace(at, 4, ".wmv");
    const size_t suffixAt = at != std::string::npos ? at : name.size();
    std::string localised = "DISC:" + name;
    // The 5 skips "DISC:". For "Movie/opening.wmv" the extension starts at 13, so the suffix goes
    // in at 18, between "opening" and ".wmv".
    localised.insert(5 + suffixAt, languageSuffix(language));
    // The language's own file wins if it exists. The plain name is returned without a check, so
    // its absence only shows when the movie is opened.
    if (ambrix::fileExists(localised.c_str()))
        return localised;
    return "DISC:" + name;
}

float getMovieVolume(int32_t movieId, int32_t optionPercent) {
    const MovieTableEntry* entry = findMovieEntry(movieId);
    if (entry == nullptr)
        return 0.0f;
    // Both factors are percentages: option 50 with movie 5, whose entry says 88, gives 0.5 * 0.88
    // = 0.44 of the base volume.
    return kMovieBaseVolume * static_cast<float>(optionPercent) / 100.0f * entry->volumePercent / 100.0f;
}
