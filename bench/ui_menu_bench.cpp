// A UI menu against its peer in the same run: a 200-item menu (one text per row) whose cursor
// moves one row per frame for 600 frames, each frame refreshing the rows (visibility, place, row
// look, cursor), against a bare loop that only shows the same 200 row nodes of the page and places
// them for the same 600 frames. Their ratio is what the menu's row looks, controller and cursor
// add to the row window itself.
#include <benchmark/benchmark.h>

#include <vector>

#include "ui/scene/UIDataBase.h"
#include "ui/widgets/UIMenu.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"

namespace {

constexpr int kItems = 200;
constexpr int kFrames = 600;
constexpr int kRows = 10;
constexpr float kPitch = 40.0f;
constexpr float kFrame = 1.0f / 60.0f;

// A menu built in code from a template node holding its row list and cursor.
UIMenu* buildMenu(UIDataBase& scene) {
    scene.reset(true);
    UINode* templates = scene.newNode();
    templates->attachTo(scene.getRoot(), true);
    templates->setVisible(false);
    UINode* list = scene.newNode();
    list->setName(UIMenu::kItemListName);
    list->attachTo(templates, true);
    UINode* cursor = scene.newNode();
    cursor->setName(UIMenu::kCursorName);
    cursor->attachTo(templates, true);
    UIMenu* menu = scene.newMenu();
    menu->attachTo(scene.getRoot(), true);
    menu->buildFromTemplate(templates, nullptr);
    UI_MENU_CREATE_DATA data;
    data.disp_lines = kRows;
    data.item_height = kPitch;
    menu->initialize(data);
    for (int i = 0; i < kItems; ++i)
        menu->addItem(scene.newText());
    menu->update(kFrame);
    return menu;
}

void BM_MenuScroll200Items600Frames(benchmark::State& state) {
    UIDataBase scene;
    UIMenu* menu = buildMenu(scene);
    for (auto _ : state) {
        for (int frame = 0; frame < kFrames; ++frame) {
            menu->setCursor((frame + 1) % kItems);
            menu->update(kFrame);
        }
        benchmark::DoNotOptimize(menu->getScrollTop());
    }
}
BENCHMARK(BM_MenuScroll200Items600Frames);

// The peer: the page window over the same kind of row nodes, kept as the menu keeps its first row.
void BM_BareRowVisibility200Items600Frames(benchmark::State& state) {
    UIDataBase scene;
    scene.reset(true);
    std::vector<UINode*> rows;
    for (int i = 0; i < kItems; ++i) {
        UINode* row = scene.newMenuItem();
        scene.newText()->attachTo(row, true);
        row->attachTo(scene.getRoot(), true);
        rows.push_back(row);
    }
    for (auto _ : state) {
        int top = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            const int cursor = (frame + 1) % kItems;
            if (cursor < top)
                top = cursor;
            else if (cursor >= top + kRows)
                top = cursor - kRows + 1;
            for (int i = 0; i < kItems; ++i) {
                const bool shown = i >= top && i < top + kRows;
                rows[size_t(i)]->setVisible(shown);
                if (shown) {
                    Vector3 position = rows[size_t(i)]->getPosition();
                    position.y() = kPitch * float(i - top);
                    rows[size_t(i)]->setPosition(position);
                }
            }
        }
        benchmark::DoNotOptimize(top);
    }
}
BENCHMARK(BM_BareRowVisibility200Items600Frames);

} // namespace

BENCHMARK_MAIN();
