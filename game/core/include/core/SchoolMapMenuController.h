// The school map menu as its game mode drives it: it draws the map, moves the cursor and reports
// the player's choice (a place, the costume screen, or nothing). The field map data grows the real
// menu from this base and installs a factory; without one the mode runs this empty menu, which
// never finishes.
#pragma once

#include <cstdint>

class SchoolMapMenuController {
public:
    using Factory = SchoolMapMenuController* (*)();
    static void setFactory(Factory factory);
    // A new menu from the installed factory, in the User heap; null when there is no room.
    static SchoolMapMenuController* create();

    SchoolMapMenuController() = default;
    virtual ~SchoolMapMenuController() = default;
    SchoolMapMenuController(const SchoolMapMenuController&) = delete;
    SchoolMapMenuController& operator=(const SchoolMapMenuController&) = delete;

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
