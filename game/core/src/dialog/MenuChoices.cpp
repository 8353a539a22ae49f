// The yes/no rows of the confirmations.
#include "core/dialog/MenuChoices.h"

#include "ui/widgets/SharedScreenQueries.h"
#include "ui/widgets/SimpleMenuCtrl.h"

// Fills a menu with yes and no, either from a fixed list of text ids ended by -1 or from a choice
// group, using the fixed list when that group is empty.
void setYesNoChoices(SimpleMenuCtrl& menu, int32_t headingTextId) {
    static constexpr int32_t kRows[] = {kTextChoiceYes, kTextChoiceNo, -1};
    menu.setItems(kRows, headingTextId, true);
}

void setYesNoChoiceGroup(SimpleMenuCtrl& menu, int32_t headingTextId) {
    if (uiqueries::getChoiceGroupTexts(kYesNoChoiceGroup).empty())
        setYesNoChoices(menu, headingTextId);
    else
        menu.setItemsFromChoiceGroup(kYesNoChoiceGroup, headingTextId, true);
}
