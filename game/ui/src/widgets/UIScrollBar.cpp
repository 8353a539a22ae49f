// Scroll bars: the template read from the style, and the knob's length and place.
#include "ui/widgets/UIScrollBar.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdint>

#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/scene/UIStyleTable.h"
#include "ui/nodes/UITraverser.h"
#include "vxgl/system/Log.h"

namespace {

constexpr const char* kScrollBarLogTag = "ui";

// Whole units of a length read from a file: 0 for a negative or undefined one, and no more than
// a screen could ever show.
int64_t wholeUnits(float length) {
    constexpr float kLongest = 1048576.0f;
    return length > 0.0f ? int64_t(std::min(length, kLongest)) : 0;
}

void setImageHeight(UIImage* image, float height) {
    if (image->getHeight() != height)
        image->setSize(image->getWidth(), height);
}

} // namespace

void UIScrollBar::copyFrom(const UINode& source) {
    UINode::copyFrom(source);
    if (const UIScrollBar* bar = const_cast<UINode&>(source).asScrollBar())
        m_params = bar->m_params;
}

void UIScrollBar::cloneFrom(const UINode& source) {
    copyFrom(source);
    // The template's nodes were cloned below this one; only the parts are looked up again.
    findParts();
    if (const UIScrollBar* bar = const_cast<UINode&>(source).asScrollBar())
        m_trackOffset = bar->m_trackOffset;
    layout();
}

void UIScrollBar::loadXml(UINodeScene& scene, const tinyxml2::XMLElement& element) {
    UINode::loadXml(scene, element);
    if (const char* name = element.Attribute("style"))
        m_params.style = scene.findScrollBarStyle(name);
    if (m_params.style == nullptr)
        m_params.style = scene.findScrollBarStyle(kDefaultStyle);
    m_params.height = element.FloatAttribute("size_h", m_params.height);
    m_params.shownLines = element.IntAttribute("disp_lines", m_params.shownLines);
    m_params.totalLines = element.IntAttribute("total_lines", m_params.totalLines);
    m_params.selectedLine = element.IntAttribute("select_lines", m_params.selectedLine);
    m_params.pageHead = element.IntAttribute("select_page_head", m_params.pageHead);
    if (m_params.style == nullptr) {
        vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, kScrollBarLogTag,
                       "scroll bar \"%s\": no style and no \"%s\"; it is not laid out\n", getName().c_str(),
                       kDefaultStyle);
        m_warned = true;
        return;
    }
    scene.loadInto(m_params.style->templateXml.c_str(), this);
    UIFlagSetTraverser mark(kFlagInsideWidgetTemplate, true, this);
    traverse(mark);
    findParts();
    if (m_base != nullptr && m_slider != nullptr)
        m_trackOffset = m_slider->getHeight() - m_base->getHeight();
    layout();
}

void UIScrollBar::findParts() {
    UINode* base = findNode(this, kBaseName);
    UINode* slider = findNode(this, kSliderName);
    m_base = base != nullptr ? base->asImage() : nullptr;
    m_slider = slider != nullptr ? slider->asImage() : nullptr;
    if (m_base != nullptr && m_slider != nullptr)
        return;
    // Half a bar would show a knob that follows nothing: the template's nodes stay hidden.
    for (UINode* child = getFirstChild(); child != nullptr; child = child->getNextSibling())
        child->setVisible(false);
    if (!m_warned) {
        m_warned = true;
        vxgl::logPrint(vxgl::kLogLevelWarn1R, false, __FILE__, __LINE__, kScrollBarLogTag,
                       "scroll bar \"%s\": its template lacks \"%s\" or \"%s\"; it draws nothing\n",
                       getName().c_str(), kBaseName, kSliderName);
    }
}

void UIScrollBar::setParams(const UIScrollParams& params) {
    m_params = params;
    layout();
}

void UIScrollBar::layout() {
    if (m_params.style == nullptr || m_base == nullptr || m_slider == nullptr)
        return;
    const float height = m_params.height;
    setImageHeight(m_base, height);
    const float track = m_trackOffset + height;
    // Counts may come from a file: below 0 they count as 0, and the sums are taken wide.
    const int64_t shown = std::max(m_params.shownLines, 0);
    const int64_t total = std::max(m_params.totalLines, 0);
    const int64_t selected = m_params.selectedLine;
    const UIStyleImageInterface* sliderStyle = m_slider->getStyle();
    Vector3 position = m_slider->getPosition();
    if (m_params.style->stretchKnob) {
        // Whole units throughout, as the knob is drawn on whole pixels.
        int64_t minKnob = 0;
        if (sliderStyle != nullptr) {
            const Vector4 margin = sliderStyle->getEdgeMargin(0);
            minKnob = wholeUnits(margin.getY() + margin.w());
        }
        const int64_t length = wholeUnits(track);
        int64_t knob = shown < total ? (length / total) * shown : length;
        knob = std::max(knob, minKnob);
        int64_t top = m_params.pageHead;
        if (selected < top)
            top = selected;
        if (selected - shown >= top)
            top = selected - shown + 1;
        top = std::max<int64_t>(top, 0);
        const int64_t offset = shown < total ? top * (length - knob) / (total - shown) : 0;
        position.y() = float(offset);
        m_slider->setPosition(position);
        setImageHeight(m_slider, float(knob));
    } else {
        const int32_t index = std::max(m_slider->getImageIndex(), 0);
        if (sliderStyle != nullptr)
            setImageHeight(m_slider, sliderStyle->getUvwh(index).w());
        // A single line has nowhere to move: it stays at the top.
        float y = 0.0f;
        if (total > 1)
            y = (track - m_slider->getHeight()) * float(selected) / float(total - 1);
        position.y() = y;
        m_slider->setPosition(position);
    }
}
