// The library's monster page: for the monster under the list cursor, its number, picture, name,
// five battle values scaled by the difficulty setting, four attribute evaluations and a
// description on the first sub-page, the areas it is met in and its drops on the second; SQUARE
// turns between the two. The monster list has no tabs.
#pragma once

#include <array>

#include "menu/library/LibraryLayoutPage.h"

class LibraryWinMonster final : public LibraryLayoutPage {
public:
    static constexpr int32_t kRowCount = 4;
    static constexpr int32_t kAttributeCount = 4;

    explicit LibraryWinMonster(ambrix::AXLayout* layout);

    int32_t initialize() override;
    // SQUARE turns to the other sub-page unless the page-change animation still plays.
    void updateInput(float dt) override;
    void setVisible(bool visible) override;

    // A monster without a stat set (or no monster) hides the page body.
    void showEntry(int32_t entry) override;
    int32_t getSubPage() const { return m_subPage; }

private:
    void showSubPage();

    vxgl::scl::CPaneBase* m_body = nullptr;
    vxgl::scl::CPaneBase* m_pageNumber = nullptr;
    vxgl::scl::CPaneBase* m_icon = nullptr;
    vxgl::scl::CPaneBase* m_number = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    std::array<vxgl::scl::CPaneBase*, 5> m_values{};  // hit points, attack, defense, speed, luck
    vxgl::scl::CPaneBase* m_statusSection = nullptr;
    vxgl::scl::CPaneBase* m_description = nullptr;
    vxgl::scl::CPaneBase* m_areaSection = nullptr;
    vxgl::scl::CPaneBase* m_areaMore = nullptr;
    vxgl::scl::CPaneBase* m_dropSection = nullptr;
    vxgl::scl::CPaneBase* m_dropMore = nullptr;
    std::array<vxgl::scl::CPaneBase*, kAttributeCount> m_attributes{};
    std::array<vxgl::scl::CPaneBase*, kRowCount> m_areaRows{};
    std::array<vxgl::scl::CPaneBase*, kRowCount> m_areaRowTexts{};
    std::array<vxgl::scl::CPaneBase*, kRowCount> m_dropRows{};
    std::array<vxgl::scl::CPaneBase*, kRowCount> m_dropRowTexts{};
    vxgl::scl::CAnimatorBase* m_pageChange = nullptr;
    int32_t m_subPage = 0;
};
