// The table chat's top menu.
#include "freespace/tablechat/TableChatTopMenuWnd.h"

#include <cstdio>

#include "event/chara/CharaRegistry.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "freespace/tables/ChatIdTables.h"
#include "freespace/tables/FreeSpaceXml.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace freespace {

// Shows the caption and member faces above the table chat screens, with animations for coming in
// and going out. The constructor loads the layout and registers the modes; open then finds the
// panes, clears them and starts the in mode, which turns idle once both its animations have ended.
// showMembers can refill the slots without a mode change. close starts the out mode, and its end
// sets m_finished, which the owner waits for before destroying the window.
TableChatTopMenuWnd::TableChatTopMenuWnd() {
    m_modes.addMode(&TableChatTopMenuWnd::enterIn, &TableChatTopMenuWnd::updateIn, nullptr);
    m_modes.addMode(&TableChatTopMenuWnd::enterNothing, &TableChatTopMenuWnd::updateIdle, nullptr);
    m_modes.addMode(&TableChatTopMenuWnd::enterOut, &TableChatTopMenuWnd::updateOut, nullptr);
    m_layout.load(kLayoutName);
    m_layout.loadExternal(kIconResources);
}

// Must run before the member functions have panes to fill.
void TableChatTopMenuWnd::open() {
    m_caption = m_layout.findPane("txt_table_name");
    char name[32];
    // Slots count from 0 but pane names from 1: slot 0 is Null_chara_0001, tex_char_icon01_0001
    // and txt_charaname01.
    for (int32_t i = 0; i < kMemberSlots; ++i) {
        std::snprintf(name, sizeof name, "Null_chara_%04d", i + 1);
        m_slots[i] = m_layout.findPane(name);
        std::snprintf(name, sizeof name, "tex_char_icon01_%04d", i + 1);
        m_faces[i] = m_layout.findPane(name);
        std::snprintf(name, sizeof name, "txt_charaname%02d", i + 1);
        m_names[i] = m_layout.findPane(name);
    }
    // Panes are looked up on each open, but the animators are created only while m_captionIn is
    // null, so a second open reuses them.
    if (m_captionIn == nullptr) {
        m_captionIn = m_layout.createAnimator("caption_in");
        m_captionOut = m_layout.createAnimator("caption_out");
        m_memberIn = m_layout.createAnimator("member_in");
        m_memberOut = m_layout.createAnimator("member_out");
    }
    clearMembers();
    m_modes.changeMode(kIn);
}

// If the layout is not ready, the id is out of range or the tables lack the record, it returns
// early and the earlier display stays.
void TableChatTopMenuWnd::showMembers(int32_t tableChatId, bool withName) {
    if (!m_layout.isReady() || tableChatId < 0 || tableChatId >= TableChat::kCount)
        return;
    const FreeSpaceXml* tables = FreeSpaceXml::peekInstance();
    // The file holds the table chats in id order: the record at the id's position.
    if (tables == nullptr || size_t(tableChatId) >= tables->getTableChatGroups().size())
        return;
    const TableChatGroupRecord& record = tables->getTableChatGroups()[size_t(tableChatId)];
    const size_t members = record.members.size();
    // Goes through all slots, not just the members, so that faces from a larger group are hidden:
    // with three members, slots 0 to 2 are shown and the rest hidden. Members beyond kMemberSlots
    // are not shown.
    for (int32_t i = 0; i < kMemberSlots; ++i) {
        if (size_t(i) < members) {
            const int32_t member = record.members[size_t(i)];
            setPaneTextureFromList(&m_layout, m_faces[i], TableChat::getFaceNo(member), kIconListTableMember);
            setPaneTextId(m_names[i], getCharaNameTextId(member), true);
            setPaneVisible(m_slots[i], true);
        } else {
            setPaneVisible(m_slots[i], false);
        }
    }
    setPaneTextId(m_caption, withName ? record.nameTextId : kTextDefaultCaption, true);
}

void TableChatTopMenuWnd::clearMembers() {
    for (vxgl::scl::CPaneBase* slot : m_slots)
        setPaneVisible(slot, false);
    setPaneTextId(m_caption, kTextDefaultCaption, true);
}

// The owner calls this on each update while the selection is closing; without the mode test the
// out animations would start over each time.
void TableChatTopMenuWnd::close() {
    if (m_modes.currentMode() != kOut)
        m_modes.changeMode(kOut);
}

// Modes go first, so an animation started by a mode step is already advanced by the layout in the
// same frame.
void TableChatTopMenuWnd::update(float dt) {
    m_modes.update(dt);
    m_layout.update(dt);
}

void TableChatTopMenuWnd::draw() {
    m_modes.draw();
    m_layout.draw();
}

void TableChatTopMenuWnd::enterIn() {
    playAnimationExclusive(&m_layout, "caption_in", 1.0f, false, true);
    playAnimationExclusive(&m_layout, "member_in", 1.0f, false, true);
}

int32_t TableChatTopMenuWnd::updateIn(float) {
    if (!isAnimatorPlaying(m_captionIn) && !isAnimatorPlaying(m_memberIn))
        m_modes.changeMode(kIdle);
    return 0;
}

void TableChatTopMenuWnd::enterOut() {
    playAnimationExclusive(&m_layout, "caption_out", 1.0f, false, true);
    playAnimationExclusive(&m_layout, "member_out", 1.0f, false, true);
}

// Stays in the out mode after finishing. Both animations must end, since the window may be
// destroyed as soon as m_finished is set.
int32_t TableChatTopMenuWnd::updateOut(float) {
    if (!isAnimatorPlaying(m_captionOut) && !isAnimatorPlaying(m_memberOut))
        m_finished = true;
    return 0;
}

} // namespace freespace
