// The table chat's top menu: a caption with the name of a table chat and up to six member faces
// with their names, shown for the chat under the group select's cursor.
#pragma once

#include <cstdint>

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/UtilMode.h"

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace freespace {

class TableChatTopMenuWnd {
public:
    static constexpr const char* kLayoutName = "17_tablechat_top";
    static constexpr const char* kIconResources = "x0_cmn_chr_icon";
    static constexpr int32_t kMemberSlots = 6;
    static constexpr int32_t kTextDefaultCaption = 0x120001;
    enum Mode : int32_t { kIn = 0, kIdle = 1, kOut = 2 };

    TableChatTopMenuWnd();
    TableChatTopMenuWnd(const TableChatTopMenuWnd&) = delete;
    TableChatTopMenuWnd& operator=(const TableChatTopMenuWnd&) = delete;

    void open();
    // The members of the table chat at that position of the table-chat list; the caption is the
    // chat's name with withName, else the default caption.
    void showMembers(int32_t tableChatId, bool withName);
    void clearMembers();
    void close();
    void animate(float) {}
    void update(float dt);
    void draw();
    bool isFinished() const { return m_finished; }

    int32_t getMode() const { return m_modes.currentMode(); }
    ambrix::AXLayout& getLayout() { return m_layout; }
    vxgl::scl::CPaneBase* getMemberSlot(int32_t i) const {
        return i >= 0 && i < kMemberSlots ? m_slots[i] : nullptr;
    }

private:
    void enterIn();
    int32_t updateIn(float);
    void enterNothing() {}
    int32_t updateIdle(float) { return 0; }
    void enterOut();
    int32_t updateOut(float);

    UtilMode<TableChatTopMenuWnd> m_modes{this};
    ambrix::AXLayout m_layout;
    vxgl::scl::CPaneBase* m_caption = nullptr;
    vxgl::scl::CPaneBase* m_slots[kMemberSlots] = {};
    vxgl::scl::CPaneBase* m_faces[kMemberSlots] = {};
    vxgl::scl::CPaneBase* m_names[kMemberSlots] = {};
    vxgl::scl::CAnimatorBase* m_captionIn = nullptr;
    vxgl::scl::CAnimatorBase* m_captionOut = nullptr;
    vxgl::scl::CAnimatorBase* m_memberIn = nullptr;
    vxgl::scl::CAnimatorBase* m_memberOut = nullptr;
    bool m_finished = false;
};

} // namespace freespace
