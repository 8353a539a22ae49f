// The options list: eleven rows over the screen layout "24_config" (four volume sliders, six
// switches and a row that restores the defaults), bound to their panes and animations by names
// made from the row's number and key, filled from the settings and focused by a row cursor. The
// option page drives it and writes every change into the settings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
}
class OptionItem;

class OptionWindow {
public:
    static constexpr int32_t kRowCount = 11;
    // Rows by meaning.
    static constexpr int32_t kRowBgm = 0, kRowVoice = 1, kRowSe = 2, kRowMovie = 3, kRowVibration = 4;
    static constexpr int32_t kRowComskip = 5, kRowEventSkip = 6, kRowCameraUpDown = 7, kRowCameraLeftRight = 8;
    static constexpr int32_t kRowDifficulty = 9, kRowDefaults = 10;
    static constexpr const char* kLayoutName = "24_config";
    static constexpr const char* kOpenAnimation = "Tag_config_in";
    static constexpr const char* kCloseAnimation = "Tag_config_out";

    // The names one choice of a switch row looks up.
    struct ChoiceNames {
        std::string choice;
        std::string text;
        std::string dot;
        std::string cursor;
        std::string selectIn;
        std::string selectLoop;
    };
    // The names of one row; empty where the row has no such part.
    struct RowNames {
        std::string key;
        std::string root;
        std::string head;     // the head text (the defaults row: its text)
        std::string cursorA;
        std::string cursorB;  // sliders only
        std::string gauge;    // sliders only
        std::string headIn;
        std::string selectIn;   // sliders; the defaults row: its decide animation
        std::string selectLoop; // sliders and the defaults row
        std::vector<ChoiceNames> choices;
    };
    // The names a row is bound by; the vibration row has none (it is built without panes).
    static RowNames rowNames(int32_t row);

    // Loads the layout, makes its open and close animators and builds the eleven rows; the switches
    // start at the current settings.
    OptionWindow();
    ~OptionWindow();
    OptionWindow(const OptionWindow&) = delete;
    OptionWindow& operator=(const OptionWindow&) = delete;

    // Puts the current settings into the rows. A switch value the settings hold outside the row's
    // choices (a damaged system file) shows the first choice.
    void loadValues();
    // The old row loses focus, the new one gains it.
    void setCursor(int32_t row);
    int32_t getCursor() const { return m_cursor; }
    OptionItem* getItem(int32_t row) const;
    OptionItem* getCurrentItem() const { return getItem(m_cursor); }
    // The current row's kind; -1 when there is no item.
    int32_t getCurrentKind() const;
    // The current slider's value; 0 on a row that is not a slider.
    float getSliderValue() const;
    // On a slider row: the value clamped to the slider's range.
    void setSliderValue(float value);
    void decideCurrent();

    void open();
    void close();
    bool isOpen() const { return m_shown; }
    // The open animation (while open) or the close animation (while closed) plays.
    bool isAnimating() const;

    void update(float dt);
    void draw();

    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    int32_t m_cursor = 0;
    std::array<OptionItem*, kRowCount> m_items{};
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_openAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_closeAnim = nullptr;
    bool m_shown = false;
};
