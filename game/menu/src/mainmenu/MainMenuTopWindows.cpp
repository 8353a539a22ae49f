// The top menu's banner, headline and party panel.
#include "menu/mainmenu/MainMenuTopWindows.h"

#include <cstring>
#include <string>

#include "ambrix/layout/PaneText.h"
#include "data/text/TextTable.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuTopQueries.h"
#include "menu/mainmenu/MenuReleaseConditions.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorSteps.h"

namespace steps = vxgl::scl::steps;
using mainmenu::PaneName;

namespace {

// The headline copies each text into a 256-byte buffer.
constexpr size_t kHeadlineTextBytes = 255;
// Parameter indices for PartyMember::getParam(), read in refresh().
constexpr int32_t kParamMaxHp = 59;
constexpr int32_t kParamMaxMp = 60;

// Cuts the text to 255 bytes, so a 300-byte text keeps its first 255. An unknown id gives an empty
// string, which refreshTexts() takes as a missing text.
std::string headlineText(int32_t id) {
    const char* text = TextTable::getText(id);
    return text != nullptr ? std::string(text, strnlen(text, kHeadlineTextBytes)) : std::string();
}

// Stops before playing, so that a replay does not depend on whether the previous run had ended.
void replayTopAnimation(vxgl::scl::CAnimatorBase* animator) {
    steps::stop(animator);
    steps::playOnce(animator);
}

} // namespace

// ---- banner ----

MainMenuWinMenuStart::MainMenuWinMenuStart()
    : MainMenuLayoutWindow(kLayout, Names{kRoot, kIn, nullptr, nullptr}) {}

void MainMenuWinMenuStart::setRootVisible(bool visible) {
    steps::setVisible(getRoot(), visible);
}

// ---- headline ----

MainMenuWinMenuDialog::MainMenuWinMenuDialog(ambrix::AXLayout* topLayout) : m_layout(topLayout) {
    // The layout is handed in by the caller; this window just looks up its panes and makes its
    // animators on it.
    m_title = mainmenu::findPane(m_layout, "Txt_hdline_info00");
    m_text = mainmenu::findPane(m_layout, "Txt_hdline_info01");
    m_in = mainmenu::createAnimator(m_layout, "Tag_mm_menu_right_in");
    m_out = mainmenu::createAnimator(m_layout, "Tag_mm_menu_right_out");
    m_reIn = mainmenu::createAnimator(m_layout, "Tag_mm_menu_right_re_in");
    m_current = m_in;
    refreshTexts();
}

// Shared by open() and reEnter(), which differ in the animation and in whether it may be skipped.
// On a headline that is already open, neither the animation nor the texts are touched.
void MainMenuWinMenuDialog::enter(vxgl::scl::CAnimatorBase* animation, bool skip) {
    if (!m_open) {
        m_open = true;
        steps::stopIfPlaying(m_out);
        replayTopAnimation(animation);
        // Comes after the start of the animation, which it then moves straight to its end, so a
        // skipped intro shows the final picture at once.
        if (skip)
            steps::setEndNow(animation);
        m_current = animation;
        refreshTexts();
    }
    // Outside the test on purpose: opening again withdraws an earlier finish request even if the
    // headline is open.
    m_finishedRequest = false;
}

void MainMenuWinMenuDialog::open() {
    enter(m_in, m_skipIntro);
}
void MainMenuWinMenuDialog::reEnter() {
    enter(m_reIn, false);
}

void MainMenuWinMenuDialog::close(bool finishedRequest) {
    if (m_open) {
        m_open = false;
        // Either animation may have been started by enter(), so both are stopped before the out
        // animation takes over.
        steps::stopIfPlaying(m_in);
        steps::stopIfPlaying(m_reIn);
        replayTopAnimation(m_out);
    }
    // Also set when the headline is closed already. A close(false) from suspend() followed by
    // close(true) from leave() thus raises the request without playing the out animation twice.
    m_finishedRequest = finishedRequest;
}

bool MainMenuWinMenuDialog::isBusy() const {
    // While open, the animation last started by enter() counts; once closed, the out animation
    // does.
    return steps::isPlaying(m_open ? m_current : m_out);
}

void MainMenuWinMenuDialog::refreshTexts() {
    const MainMenuTopQueries& queries = getMainMenuTopQueries();
    int32_t title = -1, body = -1;
    // With no query set, or no current summary, both panes are emptied rather than left with an
    // old headline.
    if (queries.currentSummary == nullptr || !queries.currentSummary(title, body)) {
        ambrix::setPaneText(m_title, "");
        ambrix::setPaneText(m_text, "");
        return;
    }
    // Both texts are fetched before either pane is written, so a title is not shown above the body
    // of another summary.
    const std::string titleText = headlineText(title);
    const std::string bodyText = headlineText(body);
    // A summary without one of its texts leaves the headline as it was.
    if (titleText.empty() || bodyText.empty())
        return;
    ambrix::setPaneText(m_title, titleText.c_str());
    ambrix::setPaneText(m_text, bodyText.c_str());
}

// ---- party panel ----

MainMenuWinMenuStatus::MainMenuWinMenuStatus(ambrix::AXLayout* topLayout) : m_layout(topLayout) {
    // Row i takes the panes whose names carry its number: row 1 finds Num_lv_pc01, and row 2 finds
    // Num_mp_pc002 for its MP.
    for (int32_t i = 0; i < kRowCount; ++i) {
        Row& row = m_rows[size_t(i)];
        row.panes[kPicture] = mainmenu::findPane(m_layout, PaneName("Tex_img_pc%02d", i));
        row.panes[kLevel] = mainmenu::findPane(m_layout, PaneName("Num_lv_pc%02d", i));
        row.panes[kHp] = mainmenu::findPane(m_layout, PaneName("Num_hp_pc%02d", i));
        row.panes[kHpMax] = mainmenu::findPane(m_layout, PaneName("Num_hp_max_pc%02d", i));
        row.panes[kHpSlash] = mainmenu::findPane(m_layout, PaneName("hp_slash_pc%02d", i));
        // The layouts name the last row's MP pane with three digits; kept so it is found.
        row.panes[kMp] =
            mainmenu::findPane(m_layout, PaneName(i == 2 ? "Num_mp_pc%03d" : "Num_mp_pc%02d", i));
        row.panes[kMpMax] = mainmenu::findPane(m_layout, PaneName("Num_mp_max_pc%02d", i));
        row.panes[kMpSlash] = mainmenu::findPane(m_layout, PaneName("mp_slash_pc%02d", i));
        row.panes[kGrowthBg] = mainmenu::findPane(m_layout, PaneName("growth_pt_bg_%02d", i));
        row.panes[kGrowthWhite] = mainmenu::findPane(m_layout, PaneName("Txt_growth_pt_pc%02d_w", i));
        row.panes[kGrowthBlack] = mainmenu::findPane(m_layout, PaneName("Txt_growth_pt_pc%02d_b", i));
        row.loop = mainmenu::createAnimator(m_layout, PaneName("Tag_grw_point_loop_%02d", i));
        // Growth background and picture start hidden; refresh() shows them once the slot has an
        // active member.
        steps::setVisible(row.panes[kGrowthBg], false);
        steps::setVisible(row.panes[kPicture], false);
    }
    refresh();
}

void MainMenuWinMenuStatus::open() {
    if (!m_open) {
        m_open = true;
        // close() stops the loops, so the flag is cleared here to let startPointLoops() start them
        // again.
        m_loopStarted = false;
        refresh();
    }
    m_finishedRequest = false;
}

// There is no out animation to play; closing stops the point loops and records the request.
void MainMenuWinMenuStatus::close(bool finishedRequest) {
    if (m_open) {
        for (Row& row : m_rows)
            steps::stopIfPlaying(row.loop);
        m_open = false;
    }
    m_finishedRequest = finishedRequest;
}

void MainMenuWinMenuStatus::startPointLoops() {
    // The top menu's state calls this frame after frame, and the flag keeps the loops from being
    // started over each time.
    if (m_loopStarted)
        return;
    m_loopStarted = true;
    for (Row& row : m_rows)
        steps::playLooped(row.loop);
}

void MainMenuWinMenuStatus::refresh() {
    const bool growthReleased = isStatusItemReleased(kStatusItemGrowth);
    for (int32_t slot = 0; slot < kRowCount; ++slot) {
        PartyMember* member = UserDataParty::isMemberActive(slot) ? UserDataParty::getMember(slot) : nullptr;
        // An inactive slot is skipped whole, so its row keeps what it showed before.
        if (member == nullptr)
            continue;
        Row& row = m_rows[size_t(slot)];
        // Has to run before the getParam() calls, so that they read freshly calculated values.
        member->recalcParams();
        ambrix::setPaneNumber(row.panes[kHp], member->getParam(kParamMaxHp));
        ambrix::setPaneNumber(row.panes[kMp], member->getParam(kParamMaxMp));
        // The panel shows one number each for HP and MP, namely the maximum, so the separate
        // maximum panes and the slashes are not needed.
        for (Pane hidden : {kHpMax, kMpMax, kHpSlash, kMpSlash})
            steps::setVisible(row.panes[hidden], false);
        ambrix::setPaneNumber(row.panes[kLevel], member->getLevel());
        const int32_t points = member->getGrowthPoints();
        // Points appear only if there are some and the growth item is released; 5 points before
        // the release still hide the background.
        if (points > 0 && growthReleased) {
            ambrix::setPaneNumber(row.panes[kGrowthWhite], points);
            // The white and the black text are two panes for the same number and must be set
            // together.
            ambrix::setPaneNumber(row.panes[kGrowthBlack], points);
            steps::setVisible(row.panes[kGrowthBg], true);
        } else {
            steps::setVisible(row.panes[kGrowthBg], false);
        }
        steps::setVisible(row.panes[kPicture], true);
    }
}
