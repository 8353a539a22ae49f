// The item screen's data: its layouts in every language's layout folder (the frame "03_itemmenu"
// with the detail panel, the page arrows, the tab anchor and the party's target panels; the row
// template "03_itemmenu_SL"; the nine-row list area "03_itemmenu_VL"), the item information
// panel's UI scene "Saves/ui/q27_item_info/uil_q27_item_info.xml" with its styles, and a saved
// game holding items of every tab (and the fragment screen's fragments), written by the game's own
// save sections, loose under "scenario/menu-docs/". Tests open the screen and the panel over the
// same descriptions.
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DemoTables.h"
#include "save/saveload/GameSaveSections.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveDataManager.h"
#include "save/archive/SaveSections.h"
#include "save/sections/UserDataFragment.h"
#include "save/sections/UserDataItem.h"
#include "save/party/UserDataParty.h"

namespace demodata {

namespace {

constexpr uint16_t kItemMenuFrames = 10;
constexpr uint16_t kItemCursorLoopFrames = 40;
constexpr int16_t kItemRowWidth = 360;
constexpr int16_t kItemRowHeight = 40;
constexpr int32_t kItemVisibleRows = 9;
// The list's top-left corner and the members' panels' middle, in layout units from the screen's
// middle (y up).
constexpr float kItemListLeft = -150.0f;
constexpr float kItemListTop = 300.0f;
constexpr float kItemTargetX = 620.0f;

std::string itemName(const char* format, int32_t a, int32_t b = 0) {
    char name[40];
    std::snprintf(name, sizeof name, format, a, b);
    return name;
}

uint8_t itemPaneKind(const std::string& pane) {
    if (pane.rfind("Txt_", 0) == 0 || pane.rfind("Num_", 0) == 0)
        return 2;
    return pane.rfind("Tex_", 0) == 0 ? 1 : 0;
}

layoutfile::LayoutDescription fromNames(const std::vector<std::string>& panes,
                                        const std::vector<std::pair<std::string, uint16_t>>& animations) {
    layoutfile::LayoutDescription d;
    for (const std::string& pane : panes)
        d.panes.push_back(demoPane(pane, itemPaneKind(pane)));
    for (const auto& [name, frames] : animations)
        d.animationTags.push_back({name, 0, frames, {}});
    return d;
}

layoutfile::LayoutDescription itemMenuFrame() {
    std::vector<std::string> panes = {"Root_itemmenu",      "Root_item_detail",    "Txt_det_itemname",
                                      "Txt_det_itemexp",    "Num_itemstock",       "Tex_item_icon",
                                      "Swt_col_itm_ctg_01", "Swt_col_itm_ctg_02",  "Swt_col_itm_ctg_03",
                                      "itm_icn_arw_up",     "itm_icn_arw_down",    "Pos_listchange"};
    std::vector<std::pair<std::string, uint16_t>> animations = {{"Tag_itemmenu_in", kItemMenuFrames},
                                                                {"Tag_itemmenu_out", kItemMenuFrames},
                                                                {"Tag_pc_select_in", kItemMenuFrames},
                                                                {"Tag_pc_select_out", kItemMenuFrames}};
    for (int32_t n = 0; n < 3; ++n) {
        panes.push_back(itemName("Root_status_pc%02d", n));
        panes.push_back(itemName("Num_lv_pc%02d", n));
        for (int32_t j = 0; j < 2; ++j)
            for (const char* format : {"Root_status_pc%02d_%d", "Num_hp_pc%02d_%d", "Num_hp_max_pc%02d_%d",
                                       "Num_mp_pc%02d_%d", "Num_mp_max_pc%02d_%d"})
                panes.push_back(itemName(format, n, j));
        animations.push_back({itemName("Tag_pc_cursor_%02d", n), kItemMenuFrames});
    }
    layoutfile::LayoutDescription d = fromNames(panes, animations);
    // The list takes the middle column between the main menu's items and its party panel, which
    // stay up under the screen, with the tab bar above it and the scroll arrows at its ends; under
    // it the chosen item's icon, name, stock and explanation. The members' panels stand in rows on
    // the right, under the party panel's first card, each read as the other party panels read: the
    // member's name plate over "Lv" and the level on the left, "HP" and "MP" each with its value
    // over its maximum on the right (a member's two sets of numbers share their place).
    constexpr float kRowOffset = 22.0f;
    constexpr int16_t kValueWidth = 90;
    // Side by side, each text in a box of its own: caption, value (to its box's right end), slash,
    // maximum (from its box's left end), all over the cursor's bar.
    constexpr float kLabelX = kItemTargetX - 50.0f, kValueX = kItemTargetX + 25.0f;
    constexpr float kSlashX = kItemTargetX + 82.0f, kMaximumX = kItemTargetX + 139.0f;
    for (int32_t n = 0; n < 3; ++n) {
        const float y = -150.0f - 120.0f * float(n);
        const std::string root = itemName("Root_status_pc%02d", n);
        placeDemoPane(d, root, 480, 100, kItemTargetX, y);
        placeDemoPane(d, itemName("Num_lv_pc%02d", n), 64, kDemoTextBoxHeight, kItemTargetX - 143.0f, y - kRowOffset);
        for (int32_t j = 0; j < 2; ++j) {
            placeDemoPane(d, itemName("Root_status_pc%02d_%d", n, j), 260, 100, kItemTargetX + 50.0f, y);
            for (const auto& [value, maximum, at] :
                 {std::tuple{"Num_hp_pc%02d_%d", "Num_hp_max_pc%02d_%d", y + kRowOffset},
                  std::tuple{"Num_mp_pc%02d_%d", "Num_mp_max_pc%02d_%d", y - kRowOffset}}) {
                placeDemoPane(d, itemName(value, n, j), kValueWidth, kDemoTextBoxHeight, kValueX, at);
                placeDemoPane(d, itemName(maximum, n, j), kValueWidth, kDemoTextBoxHeight, kMaximumX, at);
                for (layoutfile::LayoutPaneDescription& pane : d.panes)
                    if (pane.name == itemName(value, n, j))
                        pane.textAlignment = 0x21;
                    else if (pane.name == itemName(maximum, n, j))
                        pane.textAlignment = 0x01;
            }
        }
        // The captions and the name plate hang under the member's panel, from its middle, so that
        // a member out of the squad shows none of them; their names keep out of the members'
        // group below, which takes every pane named by party number.
        const auto label = [&](const char* format, const char16_t* text, int16_t width, float x, float at) {
            layoutfile::LayoutPaneDescription pane = demoLabel(itemName(format, n), text, width, x - kItemTargetX, at);
            pane.textAlignment = 0x11;
            d.panes.push_back(pane);
            hangPane(d, pane.name, root);
        };
        label("Txt_itm_tgt_lv_%02d", u"Lv", 60, kItemTargetX - 205.0f, -kRowOffset);
        label("Txt_itm_tgt_hp_%02d", u"HP", 60, kLabelX, kRowOffset);
        label("Txt_itm_tgt_hp_slash_%02d", u"/", 24, kSlashX, kRowOffset);
        label("Txt_itm_tgt_mp_%02d", u"MP", 60, kLabelX, -kRowOffset);
        label("Txt_itm_tgt_mp_slash_%02d", u"/", 24, kSlashX, -kRowOffset);
        const std::string plate = itemName("Tex_itm_tgt_name_%02d", n);
        d.panes.push_back({plate, 1, false, 140, 40, 0x11, 1, {}, -165.0f, kRowOffset});
        d.panes.back().texture = itemName("29_grw_chr_name_pc%02d", n);
        hangPane(d, plate, root);
    }
    const float listMiddle = kItemListLeft + float(kItemRowWidth) / 2.0f;
    placeDemoPane(d, "Pos_listchange", 400, 40, listMiddle, kItemListTop + 40.0f);
    placeDemoPane(d, "itm_icn_arw_up", 32, 16, listMiddle, kItemListTop + 12.0f);
    placeDemoPane(d, "itm_icn_arw_down", 32, 16, listMiddle, kItemListTop - float(kItemVisibleRows * kItemRowHeight) - 12.0f);
    placeDemoPane(d, "Tex_item_icon", 64, 64, -200.0f, -130.0f);
    placeDemoPane(d, "Txt_det_itemname", 280, kDemoTextBoxHeight, 0.0f, -130.0f);
    placeDemoPane(d, "Num_itemstock", 96, kDemoTextBoxHeight, 220.0f, -130.0f);
    // Two lines under the name: the explanations wrap at the box's width, and a box of one line
    // cut the second line off.
    placeDemoPane(d, "Txt_det_itemexp", 540, 2 * kDemoTextBoxHeight, 30.0f, -212.0f);
    // The item page's detail, tabs and arrows come in and go out with the page, and the members'
    // panels with the choice of a member, so that neither stays drawn under the menu's top page
    // once its window has closed (the windows show and hide the detail and each panel themselves).
    showPaneWith(d, "Root_itemmenu", "Tag_itemmenu_in", kItemMenuFrames, "Tag_itemmenu_out");
    // The page goes as its out animation starts: the list and its tabs leave at once when the page
    // closes, and the detail must not stand alone over the menu's top page while the out animation
    // runs to its end (the detail's window waits for it before it goes).
    for (layoutfile::LayoutCurveDescription& curve : d.curves)
        if (curve.pane == "Root_itemmenu" && curve.attribute == layoutfile::kCurveVisibility)
            curve.keys.back().frame = 2.0f * float(kItemMenuFrames) + 0.5f;
    for (const char* pane : {"Root_item_detail", "Swt_col_itm_ctg_01", "Swt_col_itm_ctg_02",
                             "Swt_col_itm_ctg_03", "itm_icn_arw_up", "itm_icn_arw_down", "Pos_listchange"})
        hangPane(d, pane, "Root_itemmenu");
    for (const char* pane : {"Txt_det_itemname", "Txt_det_itemexp", "Num_itemstock", "Tex_item_icon"})
        hangPane(d, pane, "Root_item_detail");
    // The member the cursor picks: a warm bar under its HP and MP in the panel's highlighted look,
    // shown by the member's cursor animation.
    for (int32_t n = 0; n < 3; ++n) {
        const std::string bar = itemName("Pic_member_cursor_%02d", n);
        d.panes.push_back({bar, 1, false, 280, 92, 0x11, 1, {}, 0.0f, 0.0f, "dialog_sel_frame"});
        hangPane(d, bar, itemName("Root_status_pc%02d_%d", n, 1));
        addCursorLook(d, {bar}, {itemName("Tag_pc_cursor_%02d", n), {}}, kItemMenuFrames);
    }
    d.panes.insert(d.panes.begin() + 1, {"Null_item_members", 0, false});
    showPaneWith(d, "Null_item_members", "Tag_pc_select_in", kItemMenuFrames, "Tag_pc_select_out");
    for (const layoutfile::LayoutPaneDescription& pane :
         std::vector<layoutfile::LayoutPaneDescription>(d.panes))
        if (pane.name.find("_pc0") != std::string::npos)
            hangPane(d, pane.name, "Null_item_members");
    return d;
}

// The item row that the item list, the battle's result and the field's item log copy (lists want
// their roots anchored at the top-left corner): its root is "Null_itemmenu_SL", the pane the
// battle's result shows and hides a row by (and hides in the template, which it draws too); under
// it the row's two looks, "itm_slot_off" (the plain row, which the item log shows while its row
// is in) and "itm_slot_on" (the highlighted row, which the log and the result hide), each with the
// item's icon, name and count from the row's top-left corner; the log's in and out animations
// play on the plain look: the log keeps a row's look shown once it has come in, so its out
// animation (frames 2 x to 3 x the in's) slides the look off to the left, fades it and hides it by
// its last frame, and the in animation, before those keys, brings it back where it stands.
layoutfile::LayoutDescription itemMenuRow() {
    layoutfile::LayoutDescription d =
        fromNames({}, {{"Tag_itemmenu_slot_in", kItemMenuFrames}, {"Tag_itemmenu_slot_out", kItemMenuFrames}});
    constexpr float kOutStart = 2.0f * float(kItemMenuFrames);
    constexpr float kOutEnd = 3.0f * float(kItemMenuFrames);
    d.animationTags.push_back({"Tag_itemget_slot_in", 0, kItemMenuFrames, {"itm_slot_off"}});
    d.animationTags.push_back(
        {"Tag_itemget_slot_out", uint16_t(kOutStart), uint16_t(kOutEnd), {"itm_slot_off"}});
    d.curves.push_back({"itm_slot_off", layoutfile::kCurveTranslateX, 0,
                        {{kOutStart, 0.0f}, {kOutEnd, -float(kItemRowWidth)}}});
    d.curves.push_back({"itm_slot_off", layoutfile::kCurveAlpha, 0, {{kOutStart, 1.0f}, {kOutEnd, 0.0f}}});
    d.curves.push_back({"itm_slot_off", layoutfile::kCurveVisibility, 0,
                        {{kOutStart, 1.0f, layoutfile::kKeyConstant}, {kOutEnd - 0.5f, 0.0f, layoutfile::kKeyConstant}}});
    d.panes.push_back({"Null_itemmenu_SL", 0, false, kItemRowWidth, kItemRowHeight, 0});
    constexpr float kMiddle = -float(kItemRowHeight) / 2.0f;
    const char* looks[2] = {"itm_slot_off", "itm_slot_on"};
    for (int32_t suffix = 0; suffix < 2; ++suffix) {
        d.panes.push_back({looks[suffix], 0, false});
        if (suffix == 1) {
            // The highlighted look carries the cursor's bar under its texts, across the row.
            d.panes.push_back({"Pic_itm_cursor", 1, false, kItemRowWidth, kItemRowHeight - 4, 0x11, 1, {},
                               float(kItemRowWidth) / 2.0f, kMiddle, "dialog_sel_frame"});
            d.parents.push_back({"Pic_itm_cursor", looks[suffix]});
        }
        for (const char* format : {"Txt_itemname%d", "Num_itemstock%d", "Tex_item_icon%d"}) {
            const std::string name = itemName(format, suffix);
            d.panes.push_back(demoPane(name, itemPaneKind(name)));
            d.parents.push_back({name, looks[suffix]});
        }
        placeDemoPane(d, itemName("Tex_item_icon%d", suffix), 32, 32, 24.0f, kMiddle);
        placeDemoPane(d, itemName("Txt_itemname%d", suffix), 220, kDemoTextBoxHeight, 160.0f, kMiddle);
        placeDemoPane(d, itemName("Num_itemstock%d", suffix), 72, kDemoTextBoxHeight, 316.0f, kMiddle);
        for (layoutfile::LayoutPaneDescription& pane : d.panes)
            if (pane.name == itemName("Num_itemstock%d", suffix))
                pane.textAlignment = 0x21;
            else if (pane.name == itemName("Txt_itemname%d", suffix))
                pane.textAlignment = 0x01;
    }
    addCursorLook(d, {"Pic_itm_cursor"}, {"Tag_cursor_in", "Tag_cursor_out", "Tag_cursor_loop"}, kItemMenuFrames,
                  kItemCursorLoopFrames);
    return d;
}

layoutfile::LayoutDescription itemMenuListArea() {
    layoutfile::LayoutDescription d;
    d.panes = {{"Root_itemmenu_VL", 0, false, kItemRowWidth, int16_t(kItemVisibleRows * kItemRowHeight), 0}};
    d.panes[0].x = kItemListLeft;
    d.panes[0].y = kItemListTop;
    return d;
}

// Items held in the demo save, by the demo item table's kinds (id % 5: 0 material, 1 heal,
// 2 field, 3 accessory, 4 important): two materials, three healing items (one a single piece),
// two field items, an accessory and an important item.
struct HeldItem {
    int32_t item;
    int32_t count;
};
constexpr HeldItem kHeldItems[] = {{0, 12}, {5, 3}, {1, 5}, {6, 1}, {11, 99}, {2, 2}, {7, 1}, {3, 1}, {4, 1}};
// Growth points by party slot.
constexpr std::pair<int32_t, int32_t> kGrowthPoints[] = {{0, 3}, {1, 2}};

} // namespace

const std::vector<std::pair<std::string, layoutfile::LayoutDescription>>& itemScreenLayoutDescriptions() {
    static const std::vector<std::pair<std::string, layoutfile::LayoutDescription>> layouts = {
        {"03_itemmenu", itemMenuFrame()},
        {"03_itemmenu_SL", itemMenuRow()},
        {"03_itemmenu_VL", itemMenuListArea()},
    };
    return layouts;
}

std::string itemInfoSceneStyles() {
    std::string styles = "<root><image_list name=\"q27_item_image\">";
    for (int32_t i = 0; i < 16; ++i)
        styles += "<image texture=\"ui/sys_white.g1t\" uvwh=\"0," + std::to_string(i * 8) +
                  ",96,96\" color=\"240,160,64,255\"/>";
    styles += "</image_list><image_list name=\"q27_item_pc\">";
    for (int32_t i = 0; i < 3; ++i)
        styles += "<image texture=\"ui/sys_white.g1t\" uvwh=\"" + std::to_string(i * 32) +
                  ",0,32,32\" color=\"132,150,188,255\"/>";
    return styles + "</image_list></root>";
}

std::string itemInfoScene() {
    std::string labelRows, categories, equip, params, ups;
    for (int32_t i = 0; i < 6; ++i)
        labelRows += "<node name=\"row" + std::to_string(i) + "\"><text name=\"name\"/><text name=\"value\"/></node>";
    for (int32_t i = 0; i < 4; ++i)
        categories += "<node name=\"category" + std::to_string(i) +
                      "\"><text name=\"name\"/><image name=\"image\" style=\"q27_item_pc\"/></node>";
    for (int32_t i = 0; i < 12; ++i)
        equip += "<node name=\"chara" + std::to_string(i) + "\" pos=\"" + std::to_string(i * 36) +
                 ",0,0\"><image name=\"on\" style=\"q27_item_pc\"/><image name=\"off\" style=\"q27_item_pc\""
                 " color=\"96,96,96,255\"/></node>";
    for (int32_t i = 0; i < 8; ++i)
        params += "<text name=\"param" + std::to_string(i) + "\"/>";
    for (int32_t i = 0; i < 7; ++i)
        ups += "<node name=\"up" + std::to_string(i) + "\"><text name=\"text\"/></node>";
    return "<root><command load_style=\"Saves/ui/q27_item_info/uis_q27_item_info.xml\"/>"
           "<node name=\"top\" pos=\"820,120,0\">"
           "<node name=\"upside\"><node name=\"name\"><text name=\"text\"/></node>"
           "<node name=\"itembg\"><node name=\"item_graphic_group\"><image name=\"item_image\" style=\"q27_item_image\"/>"
           "</node><node name=\"lv_bg\"><text name=\"lv\"/></node><image name=\"rarity\" style=\"q27_item_pc\"/>"
           "<node name=\"item_use\"><text name=\"use_count\"/></node><image name=\"is_base\" style=\"q27_item_pc\"/>"
           "<node name=\"item_color\"/></node>"
           "<node name=\"quality\"><text name=\"quality_number\"/></node><node name=\"size\"><node name=\"block_bg\"/>"
           "</node></node>"
           "<node name=\"downside1\" pos=\"0,200,0\"><node name=\"effect\"><node name=\"list\"/></node>"
           "<node name=\"potential\"><node name=\"list\"/></node></node>"
           "<node name=\"downside2\" pos=\"0,200,0\"><node name=\"label\"><text name=\"mix_eff_value\"/><node name=\"list\">" +
           labelRows + "</node></node><node name=\"category\"><node name=\"list\">" + categories +
           "</node></node></node>"
           "<node name=\"downside3\" pos=\"0,200,0\"><node name=\"equip_chara\"><node name=\"list\">" + equip +
           "</node></node></node>"
           "<node name=\"downside4\" pos=\"0,200,0\"><node name=\"status\"><node name=\"param_list\">" + params +
           "</node><node name=\"up_list\">" + ups + "</node></node><node name=\"count\"><node name=\"list\"/></node></node>"
           "<node name=\"page\" pos=\"300,400,0\"/><text name=\"page_text\" pos=\"330,400,0\"/></node>"
           "<anim_ctrl name=\"fade_in\"><bind_node node=\"top\" anim=\"fade\"/></anim_ctrl></root>";
}

void writeItemScreenData(DemoDataSet& set) {
    writeScreenLayouts(set, itemScreenLayoutDescriptions(), {});
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    set.addTable("ui/q27_item_info/uis_q27_item_info.xml", TableForm::Plain, head + itemInfoSceneStyles() + "\n");
    set.addTable("ui/q27_item_info/uil_q27_item_info.xml", TableForm::Plain, head + itemInfoScene() + "\n");

    // A program that has its save sections registered already keeps them as they were.
    const bool registered = getSaveSectionCreator(kSaveListGame, "item") != nullptr;
    if (!registered)
        registerGameSaveSections();
    std::vector<uint8_t> bytes;
    {
        SaveDataManager manager;
        UserDataItem::reset();
        for (const HeldItem& held : kHeldItems)
            UserDataItem::setCount(held.item, held.count);
        // Growth points for the growth screen: two members have some to spend.
        UserDataParty::reset();
        for (const auto& [slot, points] : kGrowthPoints)
            UserDataParty::getMember(slot)->setGrowthPoints(points);
        UserDataFragment::reset();
        setDemoSaveFragments();
        if (manager.serializeGame() == kArchiveDone && manager.gameBuffer().resize(kGameArchiveBytes, 0)) {
            const ByteBuffer& buffer = manager.gameBuffer();
            bytes.assign(buffer.data(), buffer.data() + kGameArchiveBytes);
        }
    }
    UserDataItem::reset();
    UserDataFragment::reset();
    UserDataParty::reset();
    if (!registered)
        unregisterGameSaveSections();
    if (bytes.empty()) {
        set.fail("the item screen's demo save could not be built");
        return;
    }
    set.addLooseFile("scenario/menu-docs/MarlQuint/NERITH/SAVEDATA/GAMEDATA00.pcsave", bytes);
}

} // namespace demodata
