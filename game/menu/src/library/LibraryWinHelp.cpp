// The library's help and glossary-word pages.
#include "menu/library/LibraryWinHelp.h"

#include "LibraryPageSteps.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "core/picture/IpuManager.h"
#include "menu/MenuLayoutSteps.h"
#include "menu/library/LibraryData.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;

namespace {

// The page animation runs at 120 frames a second.
constexpr float kPageFramesPerSecond = 120.0f;

// The values are positional and must follow the order of Kind's members. The four functions are
// what let one window class serve both tables. Both flags, loadsLayout and
// clearsPictureBeforeSlide, are off for help.
const LibraryPagedWindow::Kind kHelp = {
    LibraryTabStrip::kPageHelp, "page_change_05", "page_num_05", "page_all_num_05", "detail_05", "txt_help_num",
    "txt_help_name", "help_capture", "txt_help_exp", "page_05_IN", "PAGEchange_page_05", &library::getHelpNumber,
    &library::getHelpName, &library::getHelpPageText, &library::getHelpPageImage, false, false,
};

// Here both flags are on: the constructor loads an extra sheet, and showPage clears the picture
// while the slide in is still to come.
const LibraryPagedWindow::Kind kWord = {
    LibraryTabStrip::kPageWord, "page_change_04", "page_num_04", "page_all_num_04", "detail_04",
    "txt_glossary_num", "txt_glossary_name", "glossary_capture", "txt_glossary_exp", "page_04_IN",
    "PAGEchange_page_04", &library::getWordNumber, &library::getWordName, &library::getWordPageText,
    &library::getWordPageImage, true, true,
};

// Null and the empty string count alike as no text, so either one ends the page count in
// showEntry.
bool hasText(const char* text) { return text != nullptr && text[0] != 0; }

// Drops w so that the travel can be worked out in three components; update puts a w of 0 back when
// it compares positions.
Vector3 xyz(const Vector4& v) { return Vector3(v.getX(), v.getY(), v.getZ()); }

} // namespace

LibraryPagedWindow::LibraryPagedWindow(ambrix::AXLayout* layout, IpuManager* pictures, const Kind& kind)
    : LibraryLayoutPage(layout, kind.pageIn, kind.page), m_kind(kind), m_pictures(pictures) {
    if (kind.loadsLayout && layout != nullptr)
        layout->loadExternal("21_database");
    m_pageChange = menu_steps::findPane(layout, kind.pageChange);
    m_pageNumber = menu_steps::findPane(layout, kind.pageNumber);
    m_pageTotal = menu_steps::findPane(layout, kind.pageTotal);
    m_detail = menu_steps::findPane(layout, kind.detail);
    m_number = menu_steps::findPane(layout, kind.number);
    m_title = menu_steps::findPane(layout, kind.title);
    m_capture = menu_steps::findPane(layout, kind.capture);
    m_text = menu_steps::findPane(layout, kind.text);
    m_pageTurn = menu_steps::createAnimator(layout, kind.pageTurn);
}

LibraryWinHelp::LibraryWinHelp(ambrix::AXLayout* layout, IpuManager* pictures)
    : LibraryPagedWindow(layout, pictures, kHelp) {}

LibraryWinWord::LibraryWinWord(ambrix::AXLayout* layout, IpuManager* pictures)
    : LibraryPagedWindow(layout, pictures, kWord) {}

// w is set to 0 so that the result can equal the stored start and end positions, which update
// extends with a w of 0. Without a picture frame each reading is the origin, so update sees no
// movement and starts no slide.
Vector4 LibraryPagedWindow::capturePosition() const {
    if (m_capture == nullptr)
        return Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    const vxgl::scl::S_FLOAT_VECTOR4 p = m_capture->getWorldPosition();
    return Vector4(p.x, p.y, p.z, 0.0f);
}

int32_t LibraryPagedWindow::initialize() {
    LibraryLayoutPage::initialize();
    // The frame is hidden because it serves as a position marker: its world position is still read
    // here and in update, while the pictures come from m_pictures.
    steps::setVisible(m_capture, false);
    // Where the page animation's first and last frames put the picture frame.
    steps::setStartNow(m_pageIn);
    if (m_layout != nullptr)
        m_layout->update(0.0f);
    m_captureStart = xyz(capturePosition());
    steps::setEndNow(m_pageIn);
    // The zero-length update lets the jump to the last frame reach the panes before the position
    // is read.
    if (m_layout != nullptr)
        m_layout->update(0.0f);
    m_captureEnd = xyz(capturePosition());
    return 0;
}

int32_t LibraryPagedWindow::finalize() {
    // The picture manager was handed in through the constructor, so its front picture is hidden
    // and the manager itself is left alone.
    if (m_pictures != nullptr)
        m_pictures->hideFront();
    return LibraryLayoutPage::finalize();
}

void LibraryPagedWindow::open() {
    // The flags must be set before openWithAnimation, which sets m_open and would make this test
    // fail. Opening arms the slide in and drops a slide out that has not begun.
    if (!m_open) {
        m_slideInDone = false;
        m_slideOutDone = true;
    }
    openWithAnimation(m_pageIn);
}

void LibraryPagedWindow::close() {
    // The reverse of open: a slide in that has not begun is dropped, so it cannot start while the
    // page is moving out.
    if (m_open) {
        m_slideInDone = true;
        m_slideOutDone = false;
    }
    closeWithAnimation(m_pageIn);
}

void LibraryPagedWindow::setVisible(bool visible) { steps::setVisible(m_detail, visible); }

void LibraryPagedWindow::showEntry(int32_t entry) {
    m_entry = entry;
    m_page = 0;
    m_pageCount = 0;
    const bool shown = entry != -1;
    steps::setVisible(m_detail, shown);
    steps::setVisible(m_pageChange, shown);
    if (shown) {
        // The pages run up to the first one without text.
        while (m_pageCount < kMaxPages && hasText(m_kind.pageText(entry, m_pageCount)))
            ++m_pageCount;
        // A single page needs no page counter. Texts on pages 0 and 1 give a count of 2, but texts
        // on pages 0 and 2 give 1, because the gap ends the count.
        if (m_pageCount < 2)
            steps::setVisible(m_pageChange, false);
        else
            ambrix::setPaneNumber(m_pageTotal, m_pageCount);
        library_page::setEntryNumber(m_number, m_kind.entryNumber(entry));
        library_page::setText(m_title, m_kind.entryName(entry));
    }
    showPage(0);
}

// The argument picks the text and the page number, while the picture is taken from m_page, so
// callers set m_page to the same page first. Pages count from 0 and are displayed from 1.
void LibraryPagedWindow::showPage(int32_t page) {
    if (m_entry == -1) {
        if (m_pictures != nullptr)
            m_pictures->show(-1, false);
        return;
    }
    library_page::setText(m_text, m_kind.pageText(m_entry, page));
    ambrix::setPaneNumber(m_pageNumber, page + 1);
    if (m_pictures == nullptr)
        return;
    // Before the slide in begins, the picture is left to update, which fades it in together with
    // the moving frame. Afterwards a page turn or a new entry shows its picture at once.
    if (m_slideInDone) {
        const int32_t image = m_kind.pageImage(m_entry, m_page);
        if (image != -1)
            m_pictures->show(image, false);
    } else if (m_kind.clearsPictureBeforeSlide) {
        m_pictures->show(-1, false);
    }
}

void LibraryPagedWindow::updateInput(float dt) {
    if (m_pageCount > 1 && library_page::pageTurnPressed()) {
        // A turn while the last one still plays is dropped, and the tabs wait for the next frame.
        if (steps::isPlaying(m_pageTurn))
            return;
        // Wraps to the first page: with 3 pages, page 2 goes to (2 + 1) % 3 = 0. The test above
        // keeps the divisor above 1.
        m_page = (m_page + 1) % m_pageCount;
        showPage(m_page);
        // The last turn left the animator at its end, so it is rewound before it plays again.
        menu_steps::stopAndRewind(m_pageTurn);
        menu_steps::playForwards(m_pageTurn);
        library_page::playPageTurnSound();
    }
    LibraryLayoutPage::updateInput(dt);
}

Vector3 LibraryPagedWindow::getSlideOffset() const {
    const Vector3 travel = m_captureEnd - m_captureStart;
    int32_t width = 0;
    int32_t height = 0;
    const vxgl::scl::CLayout* layout = m_layout != nullptr ? m_layout->getLayout() : nullptr;
    if (layout != nullptr)
        layout->getDesignSize(width, height);
    // A layout without a design size gives no offset rather than a division by zero.
    if (width <= 0 || height <= 0)
        return Vector3(0.0f);
    // Scales the travel from layout units to screen units: a travel of 300 in a layout 1920 wide
    // becomes 200 on a screen 1280 wide. The depth is not scaled.
    return Vector3(float(ambrix::getScreenWidth()) / float(width) * travel.getX(),
                   float(ambrix::getScreenHeight()) / float(height) * travel.getY(), travel.getZ());
}

bool LibraryPagedWindow::update(float dt) {
    LibraryLayoutPage::update(dt);
    if (m_pictures == nullptr)
        return true;
    const Vector3 offset = getSlideOffset();
    const Vector3 zero(0.0f);
    const Vector4 position = capturePosition();
    // The page animation has begun to move the frame in: the picture fades and slides in over
    // the rest of the animation.
    if (!m_slideInDone && position != Vector4::fromVector3(m_captureStart, 0.0f)) {
        const vxgl::scl::CAnimatorBase* in = m_pageIn;
        // The frames left divided by the frame rate give the seconds left, so 60 frames make 0.5
        // seconds. The value is a member because the slide out below uses it again.
        m_slideSeconds = in != nullptr ? (in->getEndFrame() - in->getCurrentFrame()) / kPageFramesPerSecond : 0.0f;
        m_pictures->crossFade(m_kind.pageImage(m_entry, m_page), m_slideSeconds);
        if (Ipu* picture = m_pictures->getBack())
            picture->moveTo(offset, zero, m_slideSeconds);
        // Set once per opening, so the fade does not restart on the next frame; from here on
        // showPage puts up the pictures itself.
        m_slideInDone = true;
    }
    // The backwards animation has begun to move it out: the picture fades and slides out with it.
    if (!m_slideOutDone && position != Vector4::fromVector3(m_captureEnd, 0.0f)) {
        // The offsets are swapped against the slide in, so the picture leaves along the path it
        // came by. There may be no back picture, and the slide then still counts as done.
        if (Ipu* picture = m_pictures->getBack()) {
            picture->fadeOut(m_slideSeconds);
            picture->moveTo(zero, offset, m_slideSeconds);
        }
        m_slideOutDone = true;
    }
    return true;
}
