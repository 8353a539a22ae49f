// The base of every window of the main menu. Windows are created on demand by the mode's window
// registry, which passes itself to create and draw; states open and close them and never delete
// them: a window closed with the finished request is deleted by the registry once isFinished
// answers true. Each frame the registry calls animate and draw, whether the window is open or not.
#pragma once

#include <cstdint>

class MainMenuWindowRegistry;

class MainMenuWinBase {
public:
    MainMenuWinBase() = default;
    virtual ~MainMenuWinBase() = default;
    MainMenuWinBase(const MainMenuWinBase&) = delete;
    MainMenuWinBase& operator=(const MainMenuWinBase&) = delete;

    // Once, right after construction.
    virtual void create(MainMenuWindowRegistry& registry) {}
    virtual void animate(float dt) {}
    virtual void draw(MainMenuWindowRegistry& registry) {}
    virtual void open() {}
    virtual void close(bool finishedRequest) {}
    // True deletes the window (asked by the registry after each animate).
    virtual bool isFinished() const { return m_finishedRequest; }
    virtual void resetFinished() { m_finishedRequest = false; }
    // When set, the next open jumps the opening animation to its end frame.
    virtual void setSkipIntro(bool flag) { m_skipIntro = flag; }

    bool isOpen() const { return m_open; }
    bool hasFinishedRequest() const { return m_finishedRequest; }
    bool isSkipIntro() const { return m_skipIntro; }

protected:
    bool m_open = false;
    bool m_finishedRequest = false;
    bool m_skipIntro = false;
};
