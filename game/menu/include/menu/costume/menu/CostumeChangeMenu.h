// The costume menu: one list window that shows either the fifteen costume characters or the
// costumes the chosen character may wear, a 3D preview of the character in the costume last
// decided, a cursor and the close question. Deciding a costume makes it the character's working
// selection at once; SQUARE in the costume list switches the preview between the costume's normal
// and full-variant model. The menu's steps run as six numbered modes:
//   0 opening     the window's open animations, then its background loop
//   1 rows in     every row slides in
//   2 costumes    the costume list of the chosen character
//   3 characters  the character list
//   4 question    the close question (reached from the character list)
//   5 closing     the window's close animations; the menu is finished once they end
#pragma once

#include <cstdint>
#include <vector>

#include "core/gamemode/UtilMode.h"
#include "data/screens/CostumeChangeController.h"
#include "menu/costume/list/CostumeListWindow.h"

class CommonDialogWindow;
class CostumePreview;
class GameModeCostume;
class PadConStrID;

class CostumeChangeMenu final : public CostumeCtrlMenu {
public:
    enum Mode : int32_t { kModeOpening, kModeRowsIn, kModeCostumes, kModeCharacters, kModeQuestion, kModeClosing };
    static constexpr int32_t kCharacterCount = 15;
    static constexpr int32_t kCostumeCount = 118;
    static constexpr int32_t kVisibleRows = 8;
    static constexpr int32_t kSeClick = 256;
    static constexpr int32_t kVariantButton = 0;  // SQUARE

    // The mode whose post effects the preview uses (may be null in tests).
    explicit CostumeChangeMenu(GameModeCostume* mode);
    ~CostumeChangeMenu() override;
    CostumeChangeMenu(const CostumeChangeMenu&) = delete;
    CostumeChangeMenu& operator=(const CostumeChangeMenu&) = delete;

    // Builds the window, the preview, the cursor and the dialog, fills the lists, shows the first
    // character and enters mode 0.
    void start() override;
    void update(float dt) override;
    void animate(float dt) override {}
    // The list window, then the preview.
    void drawBefore() override;
    // The dialog.
    void drawAfter() override;
    bool isFinished() const override { return m_finished; }

    int32_t getMode() const { return m_modes.currentMode(); }
    int32_t getCharacterCursor() const { return m_characterCursor; }
    int32_t getCostumeCursor() const { return m_costumeCursor; }
    int32_t getModelVariant() const { return m_modelVariant; }
    bool isCharacterList() const { return m_listMode == 1; }
    const std::vector<int32_t>& getCostumeOrder() const { return m_costumeOrder; }
    const std::vector<CostumeListEntry*>& getCurrentRows() const;
    const CostumeListEntry& getCharacterEntry(int32_t c) const { return m_characterEntries[c]; }
    const CostumeListEntry& getCostumeEntry(int32_t i) const { return m_costumeEntries[i]; }
    CostumeListWindow* getListWindow() const { return m_list; }
    CostumePreview* getPreview() const { return m_preview; }
    PadConStrID* getCursor() const { return m_cursor; }
    CommonDialogWindow* getDialog() const { return m_dialog; }

private:
    void enterOpening();
    int32_t updateOpening(float dt);
    void enterRowsIn();
    int32_t updateRowsIn(float dt);
    void enterCostumes();
    int32_t updateCostumes(float dt);
    void enterCharacters();
    int32_t updateCharacters(float dt);
    void enterQuestion();
    int32_t updateQuestion(float dt);
    void enterClosing();
    int32_t updateClosing(float dt);

    void fillCharacterEntries();
    void fillCostumeEntries();
    void refreshCostumeEntriesOfCharacter();
    void rebuildCostumeLists();
    void showRows(int32_t cursor, int32_t top);
    void clearNewMark(int32_t position);
    void showCharacter(bool changePreview);
    void showCostume(bool changePreview);
    void commitCostume();
    void stepModelVariant(bool reset);
    // The character index at the character cursor, -1 when the cursor is off the list.
    int32_t currentCharacter() const;
    // The current rows with the cursor at position, the highlight on it and its row marked.
    void enterList(int32_t position);
    // The list window follows the cursor's scroll top and moves its highlight to the cursor.
    void followCursor(bool animateArrows);

    UtilMode<CostumeChangeMenu> m_modes{this};
    CommonDialogWindow* m_dialog = nullptr;
    GameModeCostume* m_mode;
    CostumeListWindow* m_list = nullptr;
    CostumePreview* m_preview = nullptr;
    PadConStrID* m_cursor = nullptr;
    bool m_finished = false;
    CostumeListEntry m_characterEntries[kCharacterCount];
    CostumeListEntry m_costumeEntries[kCostumeCount];
    int32_t m_characterCursor = 0;
    int32_t m_costumeCursor = 0;
    int32_t m_modelVariant = 0;
    int32_t m_listMode = 1;
    int32_t m_markedPosition = 0;
    std::vector<int32_t> m_characterOrder;
    std::vector<int32_t> m_costumeOrder;
    std::vector<CostumeListEntry*> m_characterRows;
    std::vector<CostumeListEntry*> m_costumeRows;
};
