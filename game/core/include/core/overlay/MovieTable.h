// The game's 28 movies by id: file name, sound and no-skip flags and the movie's own volume, and
// the file path chosen for the current language.
#pragma once

#include <cstdint>
#include <string>

struct MovieTableEntry {
    const char* fileName;
    bool hasSound;
    bool noSkip;
    // Percent of the movie volume option.
    float volumePercent;
};

inline constexpr int32_t kMovieCount = 28;
// Scale of every movie's volume before the option and the movie's own percentage.
inline constexpr float kMovieBaseVolume = 0.324f;

// The entry of a movie id; null outside 0..27.
const MovieTableEntry* findMovieEntry(int32_t movieId);
// "DISC:Movie/" + the file name with ".mov" replaced by the language suffix ("_EN", "_CH", "_JP"
// for languages 1 to 3) and ".wmv"; the name without the suffix when that file does not exist.
// Empty for an id outside 0..27.
std::string getMoviePath(int32_t movieId, int32_t language);
// 0.324 x option / 100 x the movie's percentage / 100 (option: the movie volume, 0..100).
float getMovieVolume(int32_t movieId, int32_t optionPercent);
