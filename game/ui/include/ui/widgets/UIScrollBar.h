// The vertical scroll bar of a UI scene (element "scroll_bar"): a template of child nodes read from
// its scroll-bar style's file, whose image "_base" is stretched to the bar's height and whose image
// "_slider" (the knob) shows how many lines of a list are visible and where the selection is. A
// menu owns one and feeds it its line counts; the template's nodes update and draw themselves.
#pragma once

#include <cstdint>

#include "ui/nodes/UINode.h"

class UIStyleScrollBar;

// The scroll bar's parameter record: callers copy it, change it and hand it back to setParams.
struct UIScrollParams {
    float height = 100.0f;
    int32_t shownLines = 1;
    int32_t totalLines = 1;
    int32_t selectedLine = 0;
    // The first line of the page the list shows.
    int32_t pageHead = 0;
    const UIStyleScrollBar* style = nullptr;
};

class UIScrollBar final : public UINode {
public:
    static constexpr const char* kDefaultStyle = "default_scroll_bar";
    static constexpr const char* kBaseName = "_base";
    static constexpr const char* kSliderName = "_slider";

    explicit UIScrollBar(UINodeScene* owner) : UINode(owner) {}

    int32_t getKind() const override { return UI_NODE_KIND_SCROLL_BAR; }
    UIScrollBar* asScrollBar() override { return this; }
    void copyFrom(const UINode& source) override;
    void cloneFrom(const UINode& source) override;
    void loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) override;

    // Takes the whole record (the style included) and lays the bar out at once.
    void setParams(const UIScrollParams& params);
    const UIScrollParams& getParams() const { return m_params; }
    // Sizes the base to the height and places and sizes the knob from the line counts. A bar
    // without a style or without both template images is left as it is.
    void layout();

    UIImage* getBase() const { return m_base; }
    UIImage* getSlider() const { return m_slider; }
    // The knob's track is the bar's height plus this (the slider's template height minus the base's).
    float getTrackOffset() const { return m_trackOffset; }

private:
    // Finds "_base" and "_slider" below the bar; a template missing either is hidden whole.
    void findParts();

    UIScrollParams m_params;
    UIImage* m_base = nullptr;
    UIImage* m_slider = nullptr;
    float m_trackOffset = 0.0f;
    bool m_warned = false;
};
