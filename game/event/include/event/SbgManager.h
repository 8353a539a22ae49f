// Still background pictures that replace the field scene during events: a picture is a screen
// layout of a place or of an object seen close up, loaded for the layout system's 3D draw list
// with all its animations looping. Scripts show picture n and remove it again; the field world
// owns the manager, offers it event commands, steps it each frame and stops drawing its own scene
// while render answers true.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "event/EventExec.h"

namespace ambrix {
class AXLayout;
}

// The picture layout of index 0..32; null for any other index.
const char* getSbgLayoutName(int32_t index);

// One picture. It claims no commands.
class Sbg : public EventExec {
public:
    static constexpr int32_t kDrawList3D = 3;

    Sbg();
    ~Sbg() override;

    void update(float dt);
    bool render();
    // Loads the layout of index n unless n is already shown (force reloads). An index without a
    // layout keeps what is loaded but is remembered as the index.
    void select(int32_t n, bool force);
    int32_t getIndex() const { return m_index; }
    void clearIndex() { m_index = -1; }
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    int32_t m_index = -1;
    ambrix::AXLayout* m_layout = nullptr;
};

class SbgManager : public EventExec {
public:
    static constexpr uint32_t kShow = 0x75400001;
    static constexpr uint32_t kRemove = 0x75400002;

    SbgManager() = default;
    ~SbgManager() override;

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float, const EventCmdArgList&) override { return true; }

    void update(float dt);
    // True when at least one picture drew.
    bool render();
    // n -1 removes the picture; otherwise the one picture is created when needed and shows n.
    bool show(int32_t n, bool force);
    Sbg* getFront() const { return m_pictures.empty() ? nullptr : m_pictures.front().get(); }
    Sbg* getBack() const { return m_pictures.empty() ? nullptr : m_pictures.back().get(); }
    void removeFront();
    size_t getPictureCount() const { return m_pictures.size(); }

    // What a show command does to the field's ambient sound; installed by the field world.
    using AmbientStop = void (*)();
    static void setAmbientStop(AmbientStop stop);

private:
    std::deque<std::unique_ptr<Sbg>> m_pictures;
};
