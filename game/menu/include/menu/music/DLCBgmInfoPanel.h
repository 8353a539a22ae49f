// The right-hand panel of the music selection screen, the node "Info" of its main scene. In list
// view it shows what plays for the current target: the target's own music on the default line and
// up to ten assigned tracks, the frame growing with the lines shown; in pack view the picture and
// the name of the pack of a music source.
#pragma once

#include <array>
#include <cstdint>

class DLCBgm;
class UIDataBase;
class UINode;

class DLCBgmInfoPanel {
public:
    static constexpr int32_t kViewList = 0;
    static constexpr int32_t kViewPack = 1;
    static constexpr int32_t kLineCount = 10;
    // Heights of the list's window, frame and line column: a base plus one line height per line.
    static constexpr float kLineHeight = 42.0f;
    static constexpr float kWindowBase = 158.0f;
    static constexpr float kFrameBase = 31.0f;

    using Titles = std::array<int32_t, kLineCount>;

    explicit DLCBgmInfoPanel(UIDataBase* scene);

    // 0 and 2 show the list, 1 the pack.
    void setView(int32_t kind);
    void showPack(int32_t imageIndex, int32_t nameTextId);
    // A title of -1 hides its line; a loop flag of 1 shows the repeat icon, anything else the play
    // icon. Without any line the first shows that nothing is assigned.
    void showList(int32_t defaultTitle, int32_t defaultLoop, const Titles& titles, const Titles& loops);

    // The list view of a target: its own music on the default line and its assigned tracks.
    void showTarget(const DLCBgm& catalogue, int32_t target);
    // The pack view of a music source: the picture of its first track and the name of that track's
    // pack.
    void showSource(const DLCBgm& catalogue, int32_t product);

    UINode* getInfo() const { return m_info; }

private:
    UIDataBase* m_scene;
    UINode* m_info = nullptr;
};
