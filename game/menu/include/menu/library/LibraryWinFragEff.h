// The library's fragment-effect page: for the entry under the list cursor, the effect's number,
// type icon, fragment picture, name and description. Its four tabs (all, attack, recovery, common)
// filter the list.
#pragma once

#include "menu/library/LibraryLayoutPage.h"

class LibraryWinFragEff final : public LibraryLayoutPage {
public:
    explicit LibraryWinFragEff(ambrix::AXLayout* layout);

    void setVisible(bool visible) override;
    // The tab strip's step; a tab change is noted in the run's record.
    bool update(float dt) override;
    // Stores the flag; the tab change keeps its caption with the option off whatever the flag, as
    // no library state switches this page's tabs off and on.
    void setActive(bool active) override;
    // An entry without an effect (-1, or whose effect record is missing) hides the body, number,
    // name and description and leaves the type icon and picture as they were.
    void showEntry(int32_t entry) override;

private:
    vxgl::scl::CPaneBase* m_body = nullptr;
    vxgl::scl::CPaneBase* m_typeIcon = nullptr;
    vxgl::scl::CPaneBase* m_picture = nullptr;
    vxgl::scl::CPaneBase* m_number = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    vxgl::scl::CPaneBase* m_description = nullptr;
    int32_t m_shownTab = 0;
};
