// The field's news header: when a free-time app has something new, the header slides in with the
// mission icon and the app icons (each with its "update" badge) and the news lines follow one
// another under it, each held two seconds after its in animation. It runs only in the field's
// normal state on maps of area kind 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "field/hud/FMTimedHudElement.h"

class FMMarqueeManager;

// What the header asks of the game around it.
class FMMarqueeHost {
public:
    virtual ~FMMarqueeHost() = default;
    // The field state core exists and its front state is the normal state.
    virtual bool isNormalFieldState() const = 0;
    virtual int32_t getCurrentAreaKind() const = 0;
    // App k (0 table chat, 1 jukebox, 2 journal, 3 train game, 4 hide-and-seek): unlocked, and has
    // news.
    virtual bool isAppUnlocked(int32_t app) const = 0;
    virtual bool appHasNews(int32_t app) const = 0;
    // Any mission with status 1.
    virtual bool hasNewMission() const = 0;
    virtual void playSe(int32_t id) = 0;
};

class FMMarquee : public FMTimedHudElement {
public:
    static constexpr int32_t kAppSlots = 5;
    static constexpr float kLineSeconds = 2.0f;
    static constexpr int32_t kLineSe = 266;

    struct Icon {
        bool visible = false;
        bool badge = false;
        int32_t icon = -1;
    };

    class MarqueeLog : public FMTimedHudElement {
    public:
        void update(float dt) override;
        bool isBusy() const { return isShown() || isOutPlaying(); }
        void showMessage(int32_t kind, FMMarqueeHost& host);
        const std::string& getText() const { return m_text; }

    private:
        std::string m_text;
        float m_timer = 0.0f;
    };

    FMMarquee(FMMarqueeHost* host, FMMarqueeManager* manager) : m_host(host), m_manager(manager) {}

    void update(float dt) override;
    bool isBusy() const { return isShown() || m_log.isBusy(); }
    void refreshIcons();

    const MarqueeLog& getLog() const { return m_log; }
    MarqueeLog& getLog() { return m_log; }
    const Icon& getMissionIcon() const { return m_mission; }
    const std::array<Icon, kAppSlots>& getAppIcons() const { return m_apps; }

private:
    FMMarqueeHost* m_host;
    FMMarqueeManager* m_manager;
    MarqueeLog m_log;
    Icon m_mission;
    std::array<Icon, kAppSlots> m_apps{};
};
