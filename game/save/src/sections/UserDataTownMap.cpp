// Town map visited marks.
#include "save/sections/UserDataTownMap.h"

#include <cstring>

namespace {

int32_t g_visited[UserDataTownMap::kMarkCount] = {};

// The mark of a place; -1 for places the town map does not have.
int32_t markOf(int32_t place) {
    if (place == UserDataTownMap::kSchoolPlace)
        return UserDataTownMap::kMarkCount - 1;
    return place >= 0 && place < UserDataTownMap::kMarkCount - 1 ? place : -1;
}

} // namespace

void UserDataTownMap::setVisited(int32_t place, bool visited) {
    const int32_t mark = markOf(place);
    if (mark >= 0)
        g_visited[mark] = visited ? 1 : 0;
}

bool UserDataTownMap::isVisited(int32_t place) {
    const int32_t mark = markOf(place);
    return mark >= 0 && g_visited[mark] != 0;
}

void UserDataTownMap::clearVisited() { std::memset(g_visited, 0, sizeof g_visited); }

void UserDataTownMap::write() { writeField("m_isVisited", g_visited, sizeof g_visited, 4); }

bool UserDataTownMap::read() {
    clearVisited();
    // A short field gives the marks it holds and leaves the rest clear; a longer one gives the
    // first sixteen.
    readField("m_isVisited", g_visited, sizeof g_visited, 4);
    return true;
}
