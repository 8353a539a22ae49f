// The field's news header on the layout "05_field": when a free-time app has something new, the
// header slides in with the mission icon and the app icons (each with its "update" badge) and the
// news lines follow one another beside them, each held two seconds after its in animation. It
// runs only in the field's normal state on maps of area kind 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "field/hud/FMHudElementBase.h"

class FMMarqueeManager;

namespace ambrix {
class AXLayout;
}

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

// An icon of the header: its root, its picture and its "update" badge on the layout. What it was
// last told is kept as well.
class MarqueeIcon {
public:
    MarqueeIcon() = default;
    MarqueeIcon(ambrix::AXLayout* layout, const char* root, const char* icon, const char* badge);

    // The picture takes the layout's texture "fld_icon_frsp_0<i>".
    void setIcon(int32_t i);
    void setBadge(bool visible);
    void setVisible(bool visible);

    bool visible = false;
    bool badge = false;
    int32_t icon = -1;

private:
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CPaneBase* m_icon = nullptr;
    vxgl::scl::CPaneBase* m_badge = nullptr;
};

class FMMarquee : public FMHudElementBase {
public:
    static constexpr int32_t kAppSlots = 5;
    static constexpr float kLineSeconds = 2.0f;
    static constexpr int32_t kLineSe = 266;

    class MarqueeLog : public FMHudElementBase {
    public:
        explicit MarqueeLog(ambrix::AXLayout* layout);

        void update(float dt) override;
        // Shown, or its out animation still plays.
        bool isBusy() const { return isActive(); }
        // The kind's text (formatted with "" and 0) into the line, sound 266, and the line comes in.
        void showMessage(int32_t kind, FMMarqueeHost& host);
        const std::string& getText() const { return m_text; }

    private:
        std::string m_text;
        float m_timer = 0.0f;
    };

    FMMarquee(ambrix::AXLayout* layout, FMMarqueeHost* host, FMMarqueeManager* manager);

    void update(float dt) override;
    bool isBusy() const { return isIn() || m_log.isBusy(); }
    void refreshIcons();

    const MarqueeLog& getLog() const { return m_log; }
    MarqueeLog& getLog() { return m_log; }
    const MarqueeIcon& getMissionIcon() const { return m_mission; }
    const std::array<MarqueeIcon, kAppSlots>& getAppIcons() const { return m_apps; }

private:
    FMMarqueeHost* m_host;
    FMMarqueeManager* m_manager;
    MarqueeLog m_log;
    MarqueeIcon m_mission;
    std::array<MarqueeIcon, kAppSlots> m_apps{};
};
