// The school map menu as its game mode drives it: it draws the map, moves the cursor and reports
// the player's choice (a place, the costume screen, or nothing). The field builds the real menu
// (SchoolMapMenuController) on this base and installs a factory; without one the mode runs this
// empty menu, which never finishes.
#pragma once

#include <cstdint>

class SchoolMapMenu {
public:
    using Factory = SchoolMapMenu* (*)();
    static void setFactory(Factory factory);
    // A new menu from the installed factory, in the User heap; null when there is no room.
    static SchoolMapMenu* create();

    SchoolMapMenu() = default;
    virtual ~SchoolMapMenu() = default;
    SchoolMapMenu(const SchoolMapMenu&) = delete;
    SchoolMapMenu& operator=(const SchoolMapMenu&) = delete;

    virtual void start() {}
    virtual void animate(float dt) {}
    virtual void update(float dt) {}
    virtual void render() {}
    // Finished, and no dialog of its own still open.
    virtual bool isFinished() const { return false; }
    virtual bool isCostumeChosen() const { return false; }
    virtual bool isPlaceChosen() const { return false; }
    // The school-map index of the chosen place.
    virtual int32_t getChosenEntry() const { return -1; }
};
