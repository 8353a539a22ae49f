// The button-help bar at the bottom of the screen: two layouts ("99_cmn_btn_help" and the event
// style "99_cmn_btn_help_ivent"), one of which shows the help line. The game-mode manager updates
// it at the end of every update pass and draws it at the end of every render pass; its update and
// draw also drive the layout system's per-frame update and its render of draw lists 0 to 2, so
// every layout a screen queued during the frame is rendered when the bar draws.
//
// Composing the help line from the captions the input service collects each frame comes with
// those caption tables; until then the bar shows the text it is given.
#pragma once

#include <string>

#include "ambrix/core/AXSingleton.h"

namespace ambrix {
class AXLayout;
class AXLayoutSystem;
} // namespace ambrix

namespace vxgl::scl {
class CPaneBase;
}

class ButtonHelp : public ambrix::AXSingleton<ButtonHelp> {
public:
    static constexpr const char* kNormalLayoutName = "99_cmn_btn_help";
    static constexpr const char* kEventLayoutName = "99_cmn_btn_help_ivent";
    static constexpr const char* kTextPaneName = "Txt_btn_help";
    static constexpr int kBarDrawList = 2;

    ButtonHelp();
    ~ButtonHelp();

    // Loads both layouts and finds their text panes (once, while the game loads).
    void initialize();
    bool update(float dt);
    void beginFrame() { m_drawnThisFrame = false; }
    // Once per frame: queues the bar and renders draw lists 0 to 2.
    void draw();

    void setText(const char* text);
    const std::string& getText() const { return m_shownText; }
    // On: the event layout's text pane shows and the normal one is hidden; off: the reverse.
    void setEventStyle(bool on);
    bool isEventStyle() const { return m_eventStyle; }
    // A hidden bar draws nothing (conversations force it visible while their commands run).
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    // Keeps the bar out of sight in this frame only (the player's brain asks every frame while the
    // player moves); the frame's draw takes the request. The other layouts still render.
    void requestHide() { m_hideRequested = true; }
    // Whether the last draw of a visible bar showed it.
    bool wasShownAtLastDraw() const { return m_shownAtLastDraw; }

private:
    bool m_visible = true;
    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
    ambrix::AXLayout* m_normalLayout = nullptr;
    ambrix::AXLayout* m_eventLayout = nullptr;
    vxgl::scl::CPaneBase* m_normalText = nullptr;
    vxgl::scl::CPaneBase* m_eventText = nullptr;
    std::string m_shownText;
    bool m_eventStyle = false;
    bool m_drawnThisFrame = false;
    bool m_hideRequested = false;
    bool m_shownAtLastDraw = false;
};
