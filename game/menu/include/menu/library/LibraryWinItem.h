// The library's item page: for the item under the list cursor, its number, icon, type icon, name
// and description, and up to two sections of where it is gathered, which monsters drop it and
// what it is crafted from (four rows each, a more mark from the fifth line on). Its four tabs
// filter the list by item category.
#pragma once

#include <array>

#include "menu/library/LibraryLayoutPage.h"

class LibraryWinItem final : public LibraryLayoutPage {
public:
    static constexpr int32_t kSectionCount = 2;
    static constexpr int32_t kRowCount = 4;

    explicit LibraryWinItem(ambrix::AXLayout* layout);

    // The tab row, then the section and row panes.
    int32_t initialize() override;
    int32_t finalize() override;
    void setVisible(bool visible) override;
    void showEntry(int32_t entry) override;

private:
    struct Section {
        vxgl::scl::CPaneBase* body = nullptr;
        vxgl::scl::CPaneBase* heading = nullptr;
        vxgl::scl::CPaneBase* more = nullptr;
        std::array<vxgl::scl::CPaneBase*, kRowCount> rows{};
        std::array<vxgl::scl::CPaneBase*, kRowCount> rowTexts{};
    };

    vxgl::scl::CPaneBase* m_body = nullptr;
    vxgl::scl::CPaneBase* m_number = nullptr;
    vxgl::scl::CPaneBase* m_name = nullptr;
    vxgl::scl::CPaneBase* m_typeIcon = nullptr;
    vxgl::scl::CPaneBase* m_icon = nullptr;
    vxgl::scl::CPaneBase* m_description = nullptr;
    std::array<Section, kSectionCount> m_sections{};
};
