// The item window overlay (MESSAGE_ITEM_GP, type 13): two windows that events place, fill with an
// item's picture and show or hide while the story goes on. It takes no input; each window answers
// only the event commands that carry its own index.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"
#include "event/EventExec.h"
#include "ui/scene/UIDataBase.h"

// Routes event commands to two item windows, each an EventExec with its own scene and visible
// flag. The mode itself derives from GameModeBase and holds these executors as members, so it
// overrides the event slots to reach them. The windows are destroyed together with the mode, so a
// reference from getWindow must not outlive it.
inline constexpr uint32_t kEventCmdItemWindowPosition = 0x75400001;
inline constexpr uint32_t kEventCmdItemWindowItem = 0x75400002;
inline constexpr uint32_t kEventCmdItemWindowVisible = 0x75400003;

class MessageItemGp final : public EventExec {
public:
    static constexpr const char* kScenePath = "Saves/ui/q26_event/uil_q26_event_item_window.xml";
    static constexpr const char* kImageNode = "item_image";
    static constexpr int32_t kItemsPerCategory = 384;
    static constexpr int32_t kItemCount = 265;

    explicit MessageItemGp(int32_t index);

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    // Ignores both arguments and keeps no progress between calls; a command's work belongs in
    // execCommand.
    bool updateCommand(float, const EventCmdArgList&) override { return true; }

    int32_t getIndex() const { return m_index; }
    bool isVisible() const { return m_isVisible; }
    // Changes only the flag and leaves the scene alone, so it takes effect only where the flag is
    // read.
    void setVisible(bool visible) { m_isVisible = visible; }
    UIDataBase& getScene() { return m_scene; }

private:
    int32_t m_index;
    UIDataBase m_scene;
    bool m_isVisible = true;
};

class MessageItemGpGameMode final : public GameModeBase {
public:
    static constexpr int32_t kRenderPriority = 1000;
    static constexpr int32_t kWindowCount = 2;

    explicit MessageItemGpGameMode(GameModeManager* manager);

    bool animate(float) override { return true; }
    bool preUpdate(float) override { return true; }
    bool update(float dt) override;
    bool render() override;
    int32_t getRenderPriority() const override { return kRenderPriority; }

    bool acceptEventCommand(const EventCmdArgList& cmd) override;
    bool acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) override;
    bool canAcceptEventCommand(const EventCmdArgList& cmd) override;
    void updateEventCommands(float dt) override;
    bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) override;
    bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) override;

    // The array is indexed directly, so i must be 0 or 1.
    MessageItemGp& getWindow(int32_t i) { return m_windows[i]; }

private:
    // MessageItemGp has no default constructor, so the mode's constructor must initialise each
    // element explicitly; raising kWindowCount calls for another initialiser there.
    MessageItemGp m_windows[kWindowCount];
};
