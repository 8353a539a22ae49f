// The services of the rest of the program that the game-mode spine calls: the framework's quit
// flag, frame clock, loading indicator and input state, the event character lists and the
// button-help bar. Each owning subsystem fills in its share by installing a host; until then the
// default host reaches what the framework already offers and does nothing for the rest.
#pragma once

#include <cstdint>

class IGameHost {
public:
    virtual ~IGameHost() = default;

    // The framework's quit request.
    virtual bool isQuitRequested();
    // Asks the framework to quit.
    virtual void requestQuit();
    // Makes the next frame's time step 0 (the time spent building a mode is not passed on).
    virtual void resetFrameClock();
    // Hides the loading indicator and shows it again if it was shown.
    virtual void restartNowLoading();
    // Shows the loading indicator.
    virtual void showNowLoading();
    // Re-reads keyboard and pad and clears the pressed and released edges.
    virtual void flushInput();
    // Destroys every event character of a character list and empties it.
    virtual void clearCharaList(int32_t list);
    // Builds a character list of the character registry, or marks it to be built later (defer);
    // onlyIfEmpty non-zero leaves a list that holds characters as it is; base is a base id or -1.
    virtual void setCharaListActive(int32_t list, bool defer, int32_t onlyIfEmpty, int32_t base);
    // Empties lists 0, 1 and 2 and builds them again at once (a field mode's start).
    virtual void resetCharaLists();
    // The button-help bar's per-frame update (which opens its frame) and draw, when the bar exists.
    virtual void updateButtonHelp(float dt);
    virtual void drawButtonHelp();
    // The framework's clear colour, passed to the post-effect manager when a scene begins.
    virtual uint32_t getClearColor();
    virtual void setClearColor(uint32_t color);
};

// The installed host; never null (the default host when none is installed).
IGameHost& getGameHost();
// Installs host (null puts the default back). The host is not owned.
void setGameHost(IGameHost* host);
