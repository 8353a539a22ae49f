// The speech balloon's frame: scene and window choice, name, size and placement.
#include "event/BalloonFrame.h"

#include <algorithm>
#include <vector>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PanePlacement.h"
#include "ambrix/layout/PaneText.h"
#include "data/text/TextTable.h"
#include "event/BucFrameGp.h"
#include "event/chara/CharaSpeakers.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextAttributes.h"
#include "screenlayout/TextBoxPane.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"

namespace {

// Null until the query is set, which selectLayout takes as no event running.
BalloonFrame::EventRunningQuery g_eventRunning = nullptr;

// Layout units of the field window around its text (at layout scale 1).
constexpr float kTextPadWidth = 18.0f;
constexpr float kTextPadHeight = 34.0f;
constexpr float kWindowPadWidth = 248.0f;
constexpr float kWindowPadHeight = 154.0f;
constexpr float kLayoutWidth = 1920.0f;
constexpr float kLayoutHeight = 1080.0f;
// Width of the bands along the screen edges in which computeAnchorCode treats a point as being at
// the edge; kAnchorEdgeY is the same for top and bottom.
constexpr float kAnchorEdgeX = 256.0f;
constexpr float kAnchorEdgeY = 144.0f;
constexpr float kNpcTalkPadding = 25.0f;
// The message pane's font height at text scale 1, in layout units.
constexpr float kMessageFontUnits = 48.0f;

// Counts the bytes that begin a character, skipping UTF-8 continuation bytes (binary 10xxxxxx).
// The two bytes C3 A9 count as one character.
int32_t utf8Length(const std::string& text) {
    int32_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

// One separator is chosen for the whole text: "^00" before a newline, a newline before "<CR>". The
// ones not chosen stay inside the lines. The result has at least one entry: an empty text gives
// one empty line, and a separator at the end gives an empty last line.
std::vector<std::string> splitLines(const std::string& text) {
    std::string separator = "<CR>";
    if (text.find('\n') != std::string::npos)
        separator = "\n";
    if (text.find("^00") != std::string::npos)
        separator = "^00";
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, from)) {
        lines.push_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    lines.push_back(text.substr(from));
    return lines;
}

// Columns the line takes on screen: its characters less what its markup tags add to the count.
int32_t lineWidth(const std::string& line) { return utf8Length(line) - ambrix::countTagOverhead(line.c_str()); }

} // namespace

void BalloonFrame::setEventRunningQuery(EventRunningQuery query) { g_eventRunning = query; }

// ---- geometry ----

int32_t BalloonFrame::measureLineWidth(const std::string& text, int32_t minimum, int32_t maximum) {
    int32_t widest = 0;
    for (const std::string& line : splitLines(text))
        widest = std::max(widest, lineWidth(line));
    return std::clamp(widest, minimum, maximum);
}

// Each line counts once, plus the extra rows it wraps into. At a wrap of 27, a width of 27 adds
// none, 28 adds one, 54 adds one and 55 adds two; the remainder test keeps an exact multiple from
// getting an empty row. A wrap of 0 or less turns wrapping off.
int32_t BalloonFrame::countLines(const std::string& text, int32_t minimum, int32_t maximum, int32_t wrap) {
    const std::vector<std::string> lines = splitLines(text);
    int32_t count = int32_t(lines.size());
    for (const std::string& line : lines) {
        const int32_t width = lineWidth(line);
        if (wrap > 0 && width > wrap)
            count += width / wrap - (width % wrap == 0 ? 1 : 0);
    }
    return std::clamp(count, minimum, maximum);
}

BalloonWindowFit BalloonFrame::fitWindowToText(const std::string& text, int32_t frameType, int32_t fontHeight,
                                               int32_t lineSpacing, int32_t charSpacing) {
    BalloonWindowFit fit{};
    if (frameType == 5) {
        // The window is at most 27 columns wide, and a longer line wraps in it there: its rows are
        // counted at that width (at 30, a line of 28 to 30 got one row and its end was cut off).
        fit.columns = measureLineWidth(text, 10, 26) + 1;
        fit.rows = countLines(text, 1, 6, 27);
    } else {
        fit.columns = measureLineWidth(text, 10, 20) + 1;
        fit.rows = countLines(text, 1, 3, 20);
    }
    const float s = kLayoutScale;
    // Sizes come from a grid of square cells. At layout scale 1, 11 columns of font height 48
    // without character spacing give 528 across, a text width of 546 and a window width of 776.
    // Two rows with a line spacing of 10 give 96 + 30 = 126 down, a text height of 160 and a
    // window height of 280. An empty text still gets 11 columns and one row.
    const float across = float(fit.columns * fontHeight + (fit.columns - 1) * charSpacing);
    const float down = float(fit.rows * fontHeight + (fit.rows + 1) * lineSpacing);
    fit.textWidth = int32_t(across + kTextPadWidth * s);
    fit.textHeight = int32_t(down + kTextPadHeight * s);
    fit.windowWidth = int32_t(across + kWindowPadWidth * s);
    fit.windowHeight = int32_t(down + kWindowPadHeight * s);
    return fit;
}

// Sorts the point into a 3 by 3 grid of edge bands and middle, and returns which part of the frame
// is to touch it. On a 1920 by 1080 screen, the point (100, 500) falls in the left column and
// middle row and gives 4. In the centre a window gets 10 and a balloon 2.
int32_t BalloonFrame::computeAnchorCode(const Vector3& point, float width, float height, bool windowFrame) {
    const int32_t column = point.getX() < kAnchorEdgeX ? 0 : (point.getX() >= width - kAnchorEdgeX ? 2 : 1);
    const int32_t row = point.getY() < kAnchorEdgeY ? 0 : (point.getY() >= height - kAnchorEdgeY ? 2 : 1);
    // Indexed by row, then column. The -1 in the middle is not returned, as the centre is handled
    // before the lookup.
    static constexpr int32_t kCodes[3][3] = {{5, 6, 7}, {4, -1, 8}, {3, 2, 9}};
    if (row == 1 && column == 1)
        return windowFrame ? 10 : 2;
    return kCodes[row][column];
}

// Leaves a margin of 2.5 percent on each side, cut to whole pixels: 1920 by 1080 gives left 48,
// top 27, right 1872 and bottom 1053.
BalloonSafeArea BalloonFrame::screenSafeArea(float width, float height) {
    return {float(int32_t(0.025f * width)), float(int32_t(0.025f * height)), float(int32_t(0.975f * width)),
            float(int32_t(0.975f * height))};
}

BalloonSafeArea BalloonFrame::withNameBase(BalloonSafeArea area, float nameBaseHeight, float screenHeight,
                                           bool nameShown) {
    // The plate's height is in layout units of a 1080 high screen: 60 units are 40 pixels on a
    // screen 720 high.
    const float height = nameBaseHeight * screenHeight / kLayoutHeight;
    area.bottom -= height;
    if (!nameShown)
        area.top -= height;
    return area;
}

// The lower and right limits are applied last, so they win when the frame is larger than the area.
// A width of 2000 between 48 and 1872 gives x = -128: the right edge fits and the left one runs
// off.
Vector3 BalloonFrame::clampToSafeArea(const Vector3& point, const Vector3& size, const BalloonSafeArea& area) {
    Vector3 out = point;
    out.y() = std::max(out.y(), area.top);
    out.y() = std::min(out.y(), area.bottom - size.getY());
    out.x() = std::max(out.x(), area.left);
    out.x() = std::min(out.x(), area.right - size.getX());
    return out;
}

// Returns the frame's top left corner. Placement 0 puts it at the point, 1 shifts it by the anchor
// code, 2 is bottom centre and 3 is the middle; these four are clamped to the area, while other
// values return the point unchanged.
Vector3 BalloonFrame::computePosition(int32_t placement, int32_t anchorCode, const Vector3& point,
                                      const Vector3& size, const BalloonSafeArea& area) {
    Vector3 out = point;
    switch (placement) {
    case 0:
        return clampToSafeArea(point, size, area);
    case 1:
        // The code tells how much of the size to take off. Code 2 puts the bottom centre on the
        // point: (960, 500) with a size of 400 by 200 gives (760, 300). Code 5 takes nothing off,
        // so the frame starts at the point, and code 10 is shifted sideways but not up.
        if (anchorCode == 2 || anchorCode == 6 || anchorCode == 10)
            out.x() -= size.getX() / 2.0f;
        else if (anchorCode == 7 || anchorCode == 8 || anchorCode == 9)
            out.x() -= size.getX();
        if (anchorCode == 2 || anchorCode == 3 || anchorCode == 9)
            out.y() -= size.getY();
        else if (anchorCode == 4 || anchorCode == 8)
            out.y() -= size.getY() / 2.0f;
        return clampToSafeArea(out, size, area);
    case 2:
        out.x() = (area.left + area.right - size.getX()) / 2.0f;
        out.y() = area.bottom - size.getY();
        return clampToSafeArea(out, size, area);
    case 3:
        out.x() = (area.left + area.right - size.getX()) / 2.0f;
        out.y() = (area.top + area.bottom - size.getY()) / 2.0f;
        return clampToSafeArea(out, size, area);
    default:
        return point;
    }
}

// ---- the frame ----

BalloonFrame::BalloonFrame(UINode* ownerNode) : m_ownerNode(ownerNode) {}

BalloonFrame::~BalloonFrame() { releaseWindow(); }

// Window frames are measured in real screen pixels, the others in the units of a fixed canvas.
// Points, sizes and safe areas must be in the same units as the frame.
float BalloonFrame::screenWidth() const {
    return isWindowFrame() ? float(ambrix::getScreenWidth()) : kCanvasWidth;
}
float BalloonFrame::screenHeight() const {
    return isWindowFrame() ? float(ambrix::getScreenHeight()) : kCanvasHeight;
}

UINode* BalloonFrame::findSceneNode(const char* name) const {
    return m_scene.getRoot() != nullptr ? UINode::findNode(m_scene.getRoot(), name) : nullptr;
}

UIText* BalloonFrame::getMessageTextNode() {
    UINode* node = findSceneNode("msg_text");
    return node != nullptr ? node->asText() : nullptr;
}

// Decides whether the frame is centred, and the choice stays with the frame: later lines come
// through setMessageKeepCentred, which leaves m_centred as it is.
void BalloonFrame::setMessage(const BalloonFrameSetup& setup, const Vector3& point, const Vector3& textExtent,
                              const std::string& text, bool centred, bool frameOption) {
    m_centred = centred;
    applySetup(setup, point, textExtent, text, frameOption);
}

void BalloonFrame::setMessageKeepCentred(const BalloonFrameSetup& setup, const Vector3& point,
                                         const Vector3& textExtent, const std::string& text, bool frameOption) {
    applySetup(setup, point, textExtent, text, frameOption);
}

void BalloonFrame::applySetup(const BalloonFrameSetup& setup, const Vector3& point, const Vector3& textExtent,
                              const std::string& text, bool frameOption) {
    // The order matters: selectLayout binds the panes that updateName and the sizing write to, and
    // place works from the m_size the sizing has just set. The skip icon ends up hidden; the
    // balloon sets it again once the line is shown.
    m_setup = setup;
    selectLayout(point, frameOption);
    updateName();
    if (isWindowFrame() && m_centred) {
        fitWindow(text);
        place(point);
    } else if (!isWindowFrame() && !m_centred) {
        sizePanel(textExtent);
        place(point);
    }
    setSkipIcon(false);
}

void BalloonFrame::selectLayout(const Vector3& point, bool frameOption) {
    const int32_t type = m_setup.frameType;
    // Starts from the scene in use, so a frame type outside 0 to 5 keeps the current scene and
    // drops the window layout.
    std::string file = m_sceneFile;
    std::string windowName;
    if (type == 0) {
        file = kSceneNpcTalk;
        m_minimumSize = Vector3{350.0f, 85.0f, 0.0f};
    } else if (type == 1) {
        file = kSceneCompellation;
    } else if (type >= 2 && type <= 5) {
        file = kSceneWindow;
        windowName = kFieldWindow;
    } else {
        windowName.clear();
    }
    const bool eventRunning = type != 5 && g_eventRunning != nullptr && g_eventRunning();
    m_borrowed = false;
    // While an event runs, frames other than the call-out take the event variant; frameOption asks
    // for it regardless. If the portrait frame is on screen and this type has a window, the text
    // goes into the portrait frame's layout, which is then borrowed and not owned.
    if ((eventRunning && file != kSceneCompellation) || frameOption) {
        if (file == kSceneWindow)
            file = kSceneEventWindow;
        BucFrameGp* portraits = BucFrameGp::getInstance();
        if (portraits != nullptr && portraits->isShown() && !windowName.empty()) {
            windowName = BucFrameGp::kLayoutName;
            m_borrowed = true;
        }
    }
    // A loaded scene is kept while the file stays the same, so lines that share a scene do not
    // load it again.
    if (!file.empty() && (!m_scene.isLoaded() || file != m_sceneFile)) {
        m_scene.reset();
        m_scene.load(file.c_str());
        m_sceneFile = file;
    }
    // The second test tries again when the layout was to be borrowed but could not be had the last
    // time, although the name is unchanged.
    if (windowName != m_windowName || (m_borrowed && m_window == nullptr)) {
        m_windowName = windowName;
        createWindowLayout();
        bindWindowParts();
    }
    // For the anchored placement the code is worked out from the point, replacing the option1 that
    // came with the setup.
    if (m_setup.option2 == 1)
        m_setup.option1 = computeAnchorCode(point, screenWidth(), screenHeight(), isWindowFrame());
    if (UINode* nameBase = findSceneNode("name_base")) {
        if (type == 3 || type == 5)
            nameBase->setVisible(false);
        else if (type != 1)
            nameBase->setVisible(true);
    }
    if (type == 5 && m_arrowPane != nullptr) {
        m_arrowPane->setVisible(false);
        // Remembers that the frame type hid the arrow, so setPageArrowShown(true) does not bring
        // it back. Binding a new layout clears the mark.
        m_arrowHiddenByKind = true;
    }
}

// A borrowed layout belongs to the portrait frame and is let go without being deleted. The bound
// panes and animators still point into the old layout afterwards, which is why bindWindowParts
// follows createWindowLayout.
void BalloonFrame::releaseWindow() {
    if (m_ownsWindow)
        ambrix::deleteLayout(m_window);
    m_window = nullptr;
    m_ownsWindow = false;
}

void BalloonFrame::createWindowLayout() {
    releaseWindow();
    if (m_windowName.empty())
        return;
    if (m_borrowed) {
        BucFrameGp* portraits = BucFrameGp::getInstance();
        m_window = portraits != nullptr ? portraits->getLayout() : nullptr;
        return;
    }
    m_window = ambrix::AXLayout::create();
    m_ownsWindow = m_window != nullptr;
    if (m_window != nullptr)
        m_window->load(m_windowName.c_str());
}

void BalloonFrame::bindWindowParts() {
    // Everything bound is cleared first, as it belongs to the previous layout. A part the new
    // layout lacks stays null, and users of these pointers test for that.
    m_openAnim = m_closeAnim = m_arrowLoopAnim = m_arrowOffAnim = nullptr;
    m_namePane = m_messagePane = m_arrowPane = m_bodyPane = m_nameBasePane = m_rootPane = nullptr;
    if (m_window == nullptr)
        return;
    if (m_borrowed) {
        // No null test is needed: in the borrowed case m_window came from this same instance, so a
        // window here means the instance exists.
        BucFrameGp* portraits = BucFrameGp::getInstance();
        m_openAnim = portraits->getTextInAnimator();
        m_closeAnim = portraits->getTextOutAnimator();
        m_namePane = portraits->getNamePane();
        m_messagePane = portraits->getMessagePane();
    } else if (m_windowName == kFieldWindow) {
        auto animator = [this](const char* name) {
            vxgl::scl::CAnimatorBase* found = m_window->findAnimator(name);
            return found != nullptr ? found : m_window->createAnimator(name);
        };
        m_openAnim = animator("Tag_fld_win_in");
        m_closeAnim = animator("Tag_fld_win_out");
        m_arrowLoopAnim = animator("Tag_fld_win_arrow_loop");
        m_arrowOffAnim = animator("Tag_fld_win_arrow_off");
        m_namePane = m_window->findPane("Txt_win_name_00");
        m_messagePane = m_window->findPane("Txt_win_txt_00");
        m_arrowPane = m_window->findPane("fld_win_arrow_00");
        m_arrowHiddenByKind = false;
        if (m_arrowSuppressed && m_arrowPane != nullptr)
            m_arrowPane->setVisible(false);
        m_bodyPane = m_window->findPane("fld_win_00");
        m_nameBasePane = m_window->findPane("fld_win_nmbase_00");
        m_rootPane = m_window->findPane("Null_fld_window_00");
        // The window's size follows its text in the message pane's own metrics.
        if (m_messagePane != nullptr) {
            vxgl::scl::S_TEXT_ATTRIBUTES metrics;
            m_messagePane->getTextAttributes(&metrics);
            // A scale of 0.75 gives a font height of 36. A result of 0 or less would collapse the
            // window, so the previous height is kept.
            const int32_t fontHeight = int32_t(kMessageFontUnits * metrics.scaleX);
            if (fontHeight > 0)
                m_fontHeight = fontHeight;
            m_charSpacing = metrics.charSpacing;
            m_lineSpacing = metrics.lineSpacing;
        }
    }
    if (m_namePane != nullptr)
        ambrix::setPaneText(m_namePane, "");
}

void BalloonFrame::updateName() {
    const int32_t type = m_setup.frameType;
    m_name.clear();
    // System and centred frames carry no name: both the window panes and the scene's name base are
    // hidden.
    if (type == 3 || type == 5) {
        m_nameShown = false;
        for (vxgl::scl::CPaneBase* pane : {m_nameBasePane, m_namePane})
            if (pane != nullptr)
                pane->setVisible(false);
        if (UINode* nameBase = findSceneNode("name_base"))
            nameBase->setVisible(false);
        return;
    }
    if (type != 0 && type != 2 && type != 4)
        return;
    const SpeakerEntry* speaker = getSpeakerEntry(m_setup.nameEntry);
    if (speaker != nullptr && speaker->nameTextId >= 0)
        TextTable::copyText(speaker->nameTextId, m_name);
    // The borrowed layout gets the name with a separator behind it. An empty name stays empty, so
    // no lone separator is shown.
    if (m_borrowed && !m_name.empty())
        m_name += " : ";
    if (isWindowFrame()) {
        m_nameShown = !m_name.empty() && m_namePane != nullptr;
        if (m_nameShown)
            ambrix::setPaneText(m_namePane, m_name.c_str());
        for (vxgl::scl::CPaneBase* pane : {m_nameBasePane, m_namePane})
            if (pane != nullptr)
                pane->setVisible(m_nameShown);
        return;
    }
    UINode* nameBase = findSceneNode("name_base");
    UINode* nameText = findSceneNode("name_text");
    if (speaker != nullptr) {
        if (nameText != nullptr && nameText->asText() != nullptr)
            nameText->asText()->setText(speaker->nameTextId, m_name.c_str());
        for (UINode* node : {nameBase, nameText})
            if (node != nullptr)
                node->setVisible(true);
    } else if (nameBase != nullptr) {
        nameBase->setVisible(false);
    }
}

void BalloonFrame::sizePanel(const Vector3& textExtent) {
    const int32_t type = m_setup.frameType;
    UINode* node = findSceneNode("panel");
    UIImage* panel = node != nullptr ? node->asImage() : nullptr;
    if (type == 0 || type == 1) {
        // An NPC balloon has a minimum size of 350 by 85: a text of 200 by 60 becomes 225 by 60
        // with the padding and is raised to 350 by 85, while 400 by 120 becomes 425 by 120. A
        // call-out has no minimum.
        m_size = Vector3{textExtent.getX() + kNpcTalkPadding, textExtent.getY(), 0.0f};
        if (type == 0) {
            m_size.x() = std::max(m_size.getX(), m_minimumSize.getX());
            m_size.y() = std::max(m_size.getY(), m_minimumSize.getY());
        }
        // The drawn balloon grows and shrinks with its text.
        if (panel != nullptr)
            panel->setSize(m_size.getX(), m_size.getY());
    } else if (type >= 2 && type <= 5 && panel != nullptr) {
        // Window frames laid out by their scene take the panel's own size.
        m_size = Vector3{panel->getWidth(), panel->getHeight(), 0.0f};
    }
}

void BalloonFrame::fitWindow(const std::string& text) {
    const int32_t type = m_setup.frameType;
    // A borrowed layout keeps the size its owner gave it.
    if (m_borrowed || type < 2 || type > 5 || m_messagePane == nullptr || m_bodyPane == nullptr)
        return;
    const BalloonWindowFit fit = fitWindowToText(text, type, m_fontHeight, m_lineSpacing, m_charSpacing);
    m_messagePane->setSize(int16_t(fit.textWidth), int16_t(fit.textHeight));
    m_bodyPane->setSize(int16_t(fit.windowWidth), int16_t(fit.windowHeight));
    // A text box draws into targets of its box's size: without new ones its text is drawn at the
    // old size and squeezed into the new box.
    if (vxgl::scl::CTextBoxPane* box = vxgl::scl::CTextBoxPane::asTextBoxPane(m_messagePane))
        box->layoutText();
    // The layout is 1920 by 1080 units whatever the screen is, while m_size is used in screen
    // pixels: a window 776 units wide is about 517 pixels on a screen 1280 wide.
    m_size = Vector3{float(fit.windowWidth) * screenWidth() / kLayoutWidth,
                     float(fit.windowHeight) * screenHeight() / kLayoutHeight, 0.0f};
    // The page arrow sits at the text's lower right corner.
    if (m_arrowPane != nullptr) {
        vxgl::scl::S_FLOAT_VECTOR4 at = m_messagePane->getPosition();
        const int16_t* textSize = m_messagePane->getSize();
        at.x += float(textSize[0]);
        // Layout y grows upwards, so going down the text's height is a subtraction. With a text
        // 160 high and an arrow 40 high, the arrow moves by -160 + 20 = -140.
        at.y += -float(textSize[1]) + float(m_arrowPane->getSize()[1]) / 2.0f;
        m_arrowPane->setPosition(at);
    }
}

// Changes the size but not the position; the new m_size takes effect on the position at the next
// place.
void BalloonFrame::resize(const Vector3& textExtent, const std::string& text) {
    if (isWindowFrame() && m_centred)
        fitWindow(text);
    else
        sizePanel(textExtent);
}

void BalloonFrame::update(float dt) {
    if (!isWindowFrame()) {
        m_scene.update(dt);
        return;
    }
    if (m_window != nullptr && !m_borrowed)
        m_window->update(dt);
    // The arrow's loop starts once per opening, after the opening animation has finished, so the
    // two do not play over each other. close stops it and clears the flag.
    if (m_arrowPane != nullptr && m_arrowPane->isVisible() && m_entered && !m_arrowLooping &&
        (m_openAnim == nullptr || !m_openAnim->isPlaying()) && m_arrowLoopAnim != nullptr) {
        m_arrowLoopAnim->play(1, true);
        m_arrowLooping = true;
    }
}

void BalloonFrame::render() {
    if (!isWindowFrame())
        m_scene.render(0, 0);
    else if (m_window != nullptr && !m_borrowed)
        m_window->draw();
}

void BalloonFrame::open(float) {
    if (!isWindowFrame()) {
        UIAnimCtrl* enter = m_scene.getRoot() != nullptr ? m_scene.findAnimCtrl("anim_enter") : nullptr;
        if (enter != nullptr) {
            enter->setPlayMode(false);
            enter->play();
        }
        m_entered = true;
        return;
    }
    // Opening a window that is already open does nothing, so its animation does not start over.
    // The time passed in is not used: the animation runs at its own length.
    if (!m_entered) {
        for (vxgl::scl::CAnimatorBase* anim : {m_closeAnim, m_openAnim})
            if (anim != nullptr && anim->isPlaying())
                anim->stop();
        if (m_openAnim != nullptr)
            m_openAnim->play(0, true);
    }
    m_entered = true;
}

void BalloonFrame::close(float) {
    if (!isWindowFrame()) {
        // The opening played backwards, from the opened pose to the closed one.
        UIAnimCtrl* enter = m_scene.getRoot() != nullptr ? m_scene.findAnimCtrl("anim_enter") : nullptr;
        if (enter != nullptr) {
            enter->setPlayMode(true);
            enter->play();
        }
        m_entered = false;
        return;
    }
    if (m_entered) {
        for (vxgl::scl::CAnimatorBase* anim : {m_closeAnim, m_openAnim})
            if (anim != nullptr && anim->isPlaying())
                anim->stop();
        // The loop is replaced by the arrow's own off animation; clearing the flag lets the loop
        // start again at the next opening.
        if (m_arrowLooping) {
            if (m_arrowLoopAnim != nullptr)
                m_arrowLoopAnim->stop();
            if (m_arrowOffAnim != nullptr)
                m_arrowOffAnim->play(0, true);
            m_arrowLooping = false;
        }
        if (m_closeAnim != nullptr)
            m_closeAnim->play(0, true);
        // The window takes the first poses of the animations just started at once: a closing
        // window may be drawn on without further updates (a talk's choice shows it under the
        // question), and its page arrow must not stay there asking for a press.
        if (m_window != nullptr && !m_borrowed)
            m_window->update(0.0f);
    }
    m_entered = false;
}

void BalloonFrame::showOpened() {
    if (!isWindowFrame()) {
        // Played forwards from its end: the next update shows the opened pose and stops it.
        if (UIAnimCtrl* enter = m_scene.getRoot() != nullptr ? m_scene.findAnimCtrl("anim_enter") : nullptr) {
            enter->setPlayMode(false);
            enter->play();
            enter->setTime(enter->getDuration());
        }
        return;
    }
    if (m_openAnim != nullptr) {
        // The animation is started, moved to its last frame and stopped there, which leaves the
        // window in its opened pose with nothing playing, so isAnimating does not hold the balloon
        // back.
        m_openAnim->stop();
        m_openAnim->play(0, true);
        m_openAnim->setFrame(m_openAnim->getEndFrame());
        m_openAnim->stop();
    }
}

bool BalloonFrame::isAnimating() const {
    if (!isWindowFrame()) {
        const UIAnimCtrl* enter = m_scene.getRoot() != nullptr ? m_scene.findAnimCtrl("anim_enter") : nullptr;
        return enter != nullptr && enter->isPlaying();
    }
    // m_entered tells which animation matters: the opening one after open, the closing one after
    // close. Scene frames use a single animation for both directions.
    const vxgl::scl::CAnimatorBase* anim = m_entered ? m_openAnim : m_closeAnim;
    return anim != nullptr && anim->isPlaying();
}

void BalloonFrame::setPageArrowShown(bool shown) {
    const bool wasSuppressed = m_arrowSuppressed;
    // Stored even without an arrow pane, because the window may be bound later and bindWindowParts
    // applies it then. The arrow is shown again only if it was suppressed before, so repeated
    // calls with true leave its visibility alone.
    m_arrowSuppressed = !shown;
    if (m_arrowPane == nullptr)
        return;
    if (!shown)
        m_arrowPane->setVisible(false);
    else if (wasSuppressed && !m_arrowHiddenByKind)
        m_arrowPane->setVisible(true);
}

void BalloonFrame::setSkipIcon(bool shown) {
    if (isWindowFrame())
        return;
    if (UINode* icon = findSceneNode("skip_icon"))
        icon->setVisible(shown);
    m_skipIconShown = shown;
}

void BalloonFrame::setPosition(const Vector3& point) {
    m_position = point;
    if (isWindowFrame()) {
        // A window sized to its text stands where it was placed: its root pane takes the point in
        // layout units. Other windows stay where their layout (or its owner) puts them.
        if (m_centred && m_rootPane != nullptr) {
            Vector3 at = point;
            ambrix::setPanePositionFromScreen(m_rootPane, at);
        }
        return;
    }
    if (UINode* root = m_scene.getRoot())
        root->setPosition(point);
}

void BalloonFrame::place(const Vector3& point) {
    BucFrameGp* portraits = BucFrameGp::getInstance();
    // While the portrait frame is shown, the position is left alone, even for a frame that does
    // not borrow its layout.
    if (m_borrowed || (portraits != nullptr && portraits->isShown()))
        return;
    BalloonSafeArea area = isWindowFrame() ? screenSafeArea(screenWidth(), screenHeight()) : kCanvasSafeArea;
    // The speaker's name plate sits on the window's top edge: the window keeps room for it.
    if (isWindowFrame() && m_nameBasePane != nullptr)
        area = withNameBase(area, float(m_nameBasePane->getSize()[1]), screenHeight(), m_nameShown);
    setPosition(computePosition(m_setup.option2, m_setup.option1, point, m_size, area));
}
