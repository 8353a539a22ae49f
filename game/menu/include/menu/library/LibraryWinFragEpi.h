// The library's fragment-episode page: for the entry under the list cursor, the fragment's number,
// name, owner (picture and name), type icon and picture, and the episode text. Its four tabs
// filter the list by the fragment's type.
#pragma once

#include "menu/library/LibraryLayoutPage.h"

class LibraryWinFragEpi final : public LibraryLayoutPage {
public:
    explicit LibraryWinFragEpi(ambrix::AXLayout* layout);

    void setVisible(bool visible) override;
    // An entry without a fragment (-1, or whose fragment or base record is missing) hides the
    // detail and leaves the type icon and picture as they were.
    void showEntry(int32_t entry) override;

private:
    vxgl::scl::CPaneBase* m_detail = nullptr;
    vxgl::scl::CPaneBase* m_typeIcon = nullptr;
    vxgl::scl::CPaneBase* m_picture = nullptr;
    vxgl::scl::CPaneBase* m_number = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    vxgl::scl::CPaneBase* m_ownerName = nullptr;
    vxgl::scl::CPaneBase* m_ownerPicture = nullptr;
    vxgl::scl::CPaneBase* m_episode = nullptr;
};
