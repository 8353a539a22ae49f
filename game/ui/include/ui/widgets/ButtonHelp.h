// The button-help bar at the bottom of the screen: the pad buttons the game listens to at this
// moment, each as a button glyph and its caption. Nobody tells the bar what to show: every poll of
// a logical button or stick with a caption leaves the caption in the input layer's per-frame
// tables, and once per frame the bar composes its line from them, so buttons not polled in a
// frame vanish from the bar. A line shows, changes or hides only once it was composed the same on
// two updates in a row.
//
// Two layouts ("99_cmn_btn_help" and the event style "99_cmn_btn_help_ivent") hold the line; the
// style chooses whose text pane shows. The game-mode manager updates the bar at the end of every
// update pass and draws it at the end of every render pass; its update and draw also drive the
// layout system's per-frame update and its render of draw lists 0 to 2, so every layout a screen
// queued during the frame is rendered when the bar draws.
#pragma once

#include <memory>
#include <string>

#include "ambrix/core/AXSingleton.h"

namespace ambrix {
class AXLayout;
class AXLayoutManager;
class AXLayoutSystem;
} // namespace ambrix

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class UIDataBase;

class ButtonHelp : public ambrix::AXSingleton<ButtonHelp> {
public:
    static constexpr const char* kNormalLayoutName = "99_cmn_btn_help";
    static constexpr const char* kEventLayoutName = "99_cmn_btn_help_ivent";
    static constexpr const char* kTextPaneName = "Txt_btn_help";
    static constexpr const char* kInAnimationName = "Tag_btn_help_in";
    static constexpr const char* kOutAnimationName = "Tag_btn_help_out";
    static constexpr const char* kShadeScenePath = "Saves/ui/q26_button_help/uil_q26_shade.xml";
    static constexpr int kBarDrawList = 2;
    static constexpr int kButtonCount = 16;
    static constexpr int kStickCount = 2;

    // One frame's captions: per logical button the latest and an earlier caption of the frame,
    // per stick (0 left, 1 right) its caption; null or empty for none.
    struct Captions {
        const char* latest[kButtonCount] = {};
        const char* earlier[kButtonCount] = {};
        const char* stick[kStickCount] = {};
    };
    // The input layer's tables as they stand.
    static Captions readInputCaptions();
    // The help line of a frame's captions: glyph tags and captions, one space between entries.
    static std::string compose(const Captions& captions);

    ButtonHelp();
    ~ButtonHelp();
    ButtonHelp(const ButtonHelp&) = delete;
    ButtonHelp& operator=(const ButtonHelp&) = delete;

    // Loads the shade scene and both layouts and finds their panes and animations (once, while
    // the game loads).
    void initialize();
    // Composes the frame's line from the input captions, advances the layouts, then shows, changes
    // or hides the bar; a hide request holds for this update only.
    bool update(float dt);
    // The same with captions given (update reads the input layer's).
    void update(float dt, const Captions& captions);
    void beginFrame() { m_drawnThisFrame = false; }
    // Whether draw has run since the last beginFrame.
    bool isDrawnThisFrame() const { return m_drawnThisFrame; }
    // Once per frame: queues the bar and renders draw lists 0 to 2.
    void draw();

    void setText(const char* text);
    const std::string& getText() const { return m_shownText; }
    // On: the event layout's text pane shows and the normal one is hidden; off: the reverse.
    void setEventStyle(bool on);
    bool isEventStyle() const { return m_eventStyle; }
    // Shows or hides both layouts' root panes (event balloons and the message log take the whole
    // bar away).
    void setVisible(bool visible);
    bool isVisible() const;
    // Hides a stable line at this frame's update (a field brain asks every frame while its timer
    // runs); the bar shows again on the next update that is not asked.
    void requestHide() { m_hideRequest = true; }
    // Puts the bar out of sight at once, its out animations at their end (the loading icon does so
    // while it shows).
    void hideImmediately();
    // Whether the in animations were the last played.
    bool isShown() const { return m_shown; }
    // The normal or the event layout, for tests.
    const ambrix::AXLayout* getLayout(bool event) const { return event ? m_event.layout : m_normal.layout; }

private:
    struct Bar {
        ambrix::AXLayout* layout = nullptr;
        vxgl::scl::CPaneBase* text = nullptr;
        vxgl::scl::CAnimatorBase* in = nullptr;
        vxgl::scl::CAnimatorBase* out = nullptr;
    };
    void loadBar(Bar& bar, const char* name);
    void show();
    void hide();

    std::unique_ptr<UIDataBase> m_shadeScene;
    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
    ambrix::AXLayoutManager* m_layoutManager = nullptr;
    Bar m_event;
    Bar m_normal;
    std::string m_shownText;
    bool m_eventStyle = false;
    std::string m_lastComposed;
    bool m_drawnThisFrame = false;
    bool m_hideRequest = false;
    bool m_shown = false;
};
