// The four item tables read from their encoded files, and the rules over them.
#include "data/items/ItemStatusData.h"

#include <iterator>
#include <string>

#include "../records/DataTableHolder.h"
#include "../records/FrameworkQuit.h"
#include "../records/TableIndex.h"
#include "../records/TableRows.h"
#include "../text/TableTagLookups.h"
#include "vxgl/math/Random.h"

namespace {

DataTableHolder<ItemStatusData> g_itemStatusData;

// Holds one item as text, numbers and flags. The numbers start at 0 and the flags at false, and
// convertItems later turns the tags into indices.
struct ItemRow {
    std::string name, use, kind, range;
    std::string categories[kItemCategorySlots];
    int32_t image = 0, order = 0;
    bool pc[kItemCharaFlags] = {};
    int32_t params[kItemParamCount] = {};
    static void bind(FileXmlLoader& loader) {
        loader.addString(&ItemRow::name, "name_str_id");
        loader.addInt(&ItemRow::image, "image_no");
        loader.addInt(&ItemRow::order, "abc_order");
        loader.addString(&ItemRow::use, "use");
        loader.addString(&ItemRow::kind, "kind");
        loader.addString(&ItemRow::range, "range");
        // The numbered attributes of this file are padded to two digits, while the status, effect
        // and potential files use unpadded numbers.
        bindArray(loader, XML_FIELD_STRING, &ItemRow::categories, "category%02d");
        bindArray(loader, XML_FIELD_BOOL, &ItemRow::pc, "pc%02d");
        bindArray(loader, XML_FIELD_INT, &ItemRow::params, "param%02d");
    }
};

struct StatusRow {
    std::string effects[kItemStatusSlots];
    std::string potentials[kItemStatusSlots];
    static void bind(FileXmlLoader& loader) {
        bindArray(loader, XML_FIELD_STRING, &StatusRow::effects, "eff_%d");
        bindArray(loader, XML_FIELD_STRING, &StatusRow::potentials, "potential_%d");
    }
};

struct EffectRow {
    std::string name, hitSe;
    std::string acts[kItemEffectActions], atts[kItemEffectActions];
    // min_0, max_0, min_1, max_1 for action 0; min_2 .. max_3 for action 1.
    std::string values[kItemEffectActions * 4];
    static void bind(FileXmlLoader& loader) {
        loader.addString(&EffectRow::name, "name_str_id");
        loader.addString(&EffectRow::hitSe, "hit_se");
        bindArray(loader, XML_FIELD_STRING, &EffectRow::acts, "act_tag_%d");
        bindArray(loader, XML_FIELD_STRING, &EffectRow::atts, "att_tag_%d");
        // Attributes are numbered per min and max pair while values is flat, so i / 2 gives the
        // number and the parity of i gives the name. For i = 5 this is max_2, which readAction
        // stores as max1 of action 1.
        for (size_t i = 0; i < size_t(kItemEffectActions * 4); ++i)
            bindElement(loader, XML_FIELD_STRING, &EffectRow::values, i,
                        attributeName(i % 2 == 0 ? "min_%d" : "max_%d", int(i / 2)));
    }
};

// One potential entry is spread over three parallel arrays: subs[e], minimums[e] and maximums[e]
// belong together.
struct PotentialRow {
    std::string name;
    std::string subs[kItemPotentialEntries], minimums[kItemPotentialEntries], maximums[kItemPotentialEntries];
    static void bind(FileXmlLoader& loader) {
        loader.addString(&PotentialRow::name, "name_str_id");
        bindArray(loader, XML_FIELD_STRING, &PotentialRow::subs, "item_sub_%d");
        bindArray(loader, XML_FIELD_STRING, &PotentialRow::minimums, "min_%d");
        bindArray(loader, XML_FIELD_STRING, &PotentialRow::maximums, "max_%d");
    }
};

// A value of the effect and potential files: a decimal number or a named constant; -1 when empty.
int32_t readValue(const std::string& text) { return findTagValue(text.c_str()); }

// Takes four consecutive values for action a, so a must be below kItemEffectActions. For a = 1
// these are values 4 to 7, bound from min_2, max_2, min_3 and max_3.
ItemEffectAction readAction(const EffectRow& row, size_t a) {
    ItemEffectAction action;
    action.act = tagOf(findActTag, row.acts[a]);
    action.att = tagOf(findAttTag, row.atts[a]);
    action.min1 = readValue(row.values[4 * a]);
    action.max1 = readValue(row.values[4 * a + 1]);
    action.min2 = readValue(row.values[4 * a + 2]);
    action.max2 = readValue(row.values[4 * a + 3]);
    return action;
}

// Applies two limits: the id must lie below the fixed id count, and tableRowAt then deals with the
// number of rows loaded. Rows beyond idCount stay in the vector but cannot be reached through the
// lookups.
template <class T>
const T* rowWithin(const std::vector<T>& rows, int32_t id, int32_t idCount) {
    return id >= 0 && id < idCount ? tableRowAt(rows, id) : nullptr;
}

// Two separate values mark a potential slot without a potential, so both have to be ruled out
// before an id is looked up.
bool isPotentialId(int32_t potential) { return potential != kItemNoPotential && potential != kItemPotentialUnset; }

void appendAction(const ItemEffectAction& values, std::vector<ItemAction>& out) {
    ItemAction action;
    action.values = values;
    // Actions built from an effect record carry rate 100; the filler entry at the end of
    // buildItemActions keeps the defaults of ItemAction instead.
    action.rate = 100;
    out.push_back(action);
}

} // namespace

ItemStatusData* ItemStatusData::getInstance() { return g_itemStatusData.get(); }
void ItemStatusData::releaseInstance() { g_itemStatusData.release(); }

bool ItemStatusData::loadAll() {
    bool (ItemStatusData::*const steps[])() = {&ItemStatusData::loadItems, &ItemStatusData::loadStatus,
                                              &ItemStatusData::loadEffects, &ItemStatusData::loadPotentials};
    for (auto step : steps) {
        // Checked before each file so that a quit does not wait for the rest. Stopping this way
        // returns true, so a caller cannot take true to mean that all four tables are filled.
        if (isFrameworkQuitting())
            return true;
        if (!(this->*step)())
            return false;
    }
    return true;
}

namespace {

std::vector<ItemDataRecord> convertItems(const std::vector<ItemRow>& rows) {
    std::vector<ItemDataRecord> items;
    items.reserve(rows.size());
    for (const ItemRow& row : rows) {
        ItemDataRecord item;
        item.nameTextId = findTableTextId(row.name);
        item.imageNumber = row.image;
        item.order = row.order;
        item.use = tagOf(findItemUseTag, row.use);
        item.kind = tagOf(findItemKindTag, row.kind);
        // The target array sets the loop length and the same index reads the row, so categories
        // must not be larger than kItemCategorySlots. The flag and parameter loops below depend on
        // matching sizes in the same way.
        for (size_t i = 0; i < item.categories.size(); ++i)
            item.categories[i] = tagOf(findItemCategoryTag, row.categories[i]);
        item.range = tagOf(findRangeTag, row.range);
        for (size_t i = 0; i < item.charaFlags.size(); ++i)
            item.charaFlags[i] = row.pc[i];
        for (size_t i = 0; i < item.params.size(); ++i)
            item.params[i] = row.params[i];
        // The original texts are kept beside the resolved ids, so both forms remain available
        // after the rows are gone.
        item.nameString = row.name;
        item.rangeString = row.range;
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

bool ItemStatusData::loadItems() {
    ByteBuffer text;
    // text owns the bytes that parseItems reads, so it has to live until that call returns; file
    // supplies the name passed along with them.
    const std::string file = readXmlRecordText(kItemDataPath, text);
    return parseItems(reinterpret_cast<const char*>(text.data()), text.size(), file.c_str());
}

bool ItemStatusData::parseItems(const char* text, size_t length, const char* name) {
    // Emptied before parsing, so items from an earlier load do not survive a failure. The other
    // three loaders clear their tables first for the same reason.
    m_items.clear();
    std::vector<ItemRow> rows;
    if (!parseTableRows(text, length, rows, name))
        return false;
    m_items = convertItems(rows);
    return true;
}

bool ItemStatusData::loadStatus() {
    m_status.clear();
    std::vector<StatusRow> rows;
    if (!loadTableRows(kItemStatusPath, rows))
        return false;
    m_status.reserve(rows.size());
    for (const StatusRow& row : rows) {
        ItemStatusRecord status;
        // One index walks both arrays, so effects and potentials must have the same number of
        // slots.
        for (size_t i = 0; i < status.effects.size(); ++i) {
            status.effects[i] = tagOf(findItemEffTag, row.effects[i]);
            status.potentials[i] = tagOf(findItemPotentialTag, row.potentials[i]);
        }
        m_status.push_back(status);
    }
    return true;
}

bool ItemStatusData::loadEffects() {
    m_effects.clear();
    std::vector<EffectRow> rows;
    if (!loadTableRows(kItemEffectPath, rows))
        return false;
    m_effects.reserve(rows.size());
    for (const EffectRow& row : rows) {
        ItemEffectRecord effect;
        effect.nameTextId = findTableTextId(row.name);
        effect.hitSound = tagOf(findSeTag, row.hitSe);
        for (size_t a = 0; a < effect.actions.size(); ++a)
            effect.actions[a] = readAction(row, a);
        m_effects.push_back(effect);
    }
    return true;
}

bool ItemStatusData::loadPotentials() {
    m_potentials.clear();
    std::vector<PotentialRow> rows;
    if (!loadTableRows(kItemPotentialPath, rows))
        return false;
    m_potentials.reserve(rows.size());
    for (const PotentialRow& row : rows) {
        ItemPotentialRecord potential;
        potential.nameTextId = findTableTextId(row.name);
        // The sub tag becomes an index, while the bounds go through readValue and may be numbers
        // or named constants. An empty bound is stored as -1.
        for (size_t e = 0; e < potential.entries.size(); ++e)
            potential.entries[e] = ItemPotentialEntry{tagOf(findItemSubTag, row.subs[e]), readValue(row.minimums[e]),
                                                      readValue(row.maximums[e])};
        m_potentials.push_back(potential);
    }
    return true;
}

const ItemDataRecord* ItemStatusData::find(int32_t itemId) {
    // peek can yield null, and the lookup then answers null, so callers need only one check for a
    // missing table and a missing item. The other static lookups work the same way.
    const ItemStatusData* data = g_itemStatusData.peek();
    return data != nullptr ? rowWithin(data->m_items, itemId, kItemIdCount) : nullptr;
}

const ItemStatusRecord* ItemStatusData::findStatus(int32_t itemId) {
    const ItemStatusData* data = g_itemStatusData.peek();
    return data != nullptr ? rowWithin(data->m_status, itemId, kItemIdCount) : nullptr;
}

const ItemEffectRecord* ItemStatusData::findEffect(int32_t effectId) {
    const ItemStatusData* data = g_itemStatusData.peek();
    return data != nullptr ? rowWithin(data->m_effects, effectId, kItemEffectIdCount) : nullptr;
}

const ItemPotentialRecord* ItemStatusData::findPotential(int32_t potentialId) {
    const ItemStatusData* data = g_itemStatusData.peek();
    return data != nullptr ? rowWithin(data->m_potentials, potentialId, kItemPotentialIdCount) : nullptr;
}

int32_t getItemNameTextId(int32_t itemId) {
    const ItemDataRecord* item = ItemStatusData::find(itemId);
    // -1 stands for an unknown item here and in the three getters below, so callers need no
    // pointer check of their own.
    return item != nullptr ? item->nameTextId : -1;
}

int32_t getItemKind(int32_t itemId) {
    const ItemDataRecord* item = ItemStatusData::find(itemId);
    return item != nullptr ? item->kind : -1;
}

int32_t getItemRange(int32_t itemId) {
    const ItemDataRecord* item = ItemStatusData::find(itemId);
    return item != nullptr ? item->range : -1;
}

int32_t getItemCategory(int32_t itemId) {
    const ItemDataRecord* item = ItemStatusData::find(itemId);
    // Only the first category slot is reported; the remaining slots have to be read from the
    // record.
    return item != nullptr ? item->categories[0] : -1;
}

void collectItemsOfKind(int32_t kind, std::vector<int32_t>& out) {
    // Walks the ids in ascending order and appends, so earlier contents of out stay in front. Ids
    // without a record are skipped.
    for (int32_t item = 0; item < kItemIdCount; ++item)
        if (const ItemDataRecord* record = ItemStatusData::find(item); record != nullptr && record->kind == kind)
            out.push_back(item);
}

bool potentialHasSub(int32_t potentialId, int32_t sub, int32_t entry) {
    const ItemPotentialRecord* potential = ItemStatusData::findPotential(potentialId);
    // An unknown potential or an entry out of range counts as not having the sub, so callers may
    // pass unchecked numbers.
    if (potential == nullptr || entry < 0 || entry >= kItemPotentialEntries)
        return false;
    return potential->entries[size_t(entry)].subKind == sub;
}

bool itemHasPotentialSub(int32_t itemId, int32_t sub) {
    const ItemStatusRecord* status = ItemStatusData::findStatus(itemId);
    if (status == nullptr)
        return false;
    // Looks at each entry of each potential in use and stops at the first match, so the answer
    // tells neither which entry matched nor how many do.
    for (int32_t potential : status->potentials)
        if (isPotentialId(potential))
            for (int32_t entry = 0; entry < kItemPotentialEntries; ++entry)
                if (potentialHasSub(potential, sub, entry))
                    return true;
    return false;
}

int32_t potentialRoll(int32_t potentialId, int32_t entry) {
    const ItemPotentialRecord* potential = ItemStatusData::findPotential(potentialId);
    // The two failures give different results: an unknown potential yields -1 and a bad entry
    // yields 0. Either could also be a rolled value if the range includes it.
    if (potential == nullptr)
        return -1;
    if (entry < 0 || entry >= kItemPotentialEntries)
        return 0;
    const ItemPotentialEntry& range = potential->entries[size_t(entry)];
    // Rolls anew on each call, so a caller that needs the same value twice must keep the result.
    return randRangeInt(range.minimum, range.maximum);
}

void buildItemActions(int32_t itemId, std::vector<ItemAction>& out) {
    const ItemStatusRecord* status = ItemStatusData::findStatus(itemId);
    // Without a status record out is left untouched, and the filler entry at the end is not added
    // either.
    if (status == nullptr)
        return;
    // Determined once for the whole item, because the sub may sit in any of its potentials. It
    // changes the attribute of actions from the status effects only, not of those added by
    // potentials further down.
    const bool blessing = itemHasPotentialSub(itemId, kItemSubBlessingChange);
    for (int32_t effectId : status->effects) {
        // -1 marks an empty effect slot. An id without a record is passed over in the same way, so
        // one bad slot does not stop the others.
        const ItemEffectRecord* effect = effectId != -1 ? ItemStatusData::findEffect(effectId) : nullptr;
        if (effect == nullptr)
            continue;
        for (const ItemEffectAction& values : effect->actions)
            if (values.act >= 0) {
                // The table record is shared and const, so the attribute is changed on a copy.
                ItemEffectAction changed = values;
                if (blessing)
                    changed.att = kItemBlessingAttribute;
                appendAction(changed, out);
            }
    }
    for (int32_t potentialId : status->potentials) {
        if (!isPotentialId(potentialId))
            continue;
        // Entries are handled one by one, so a potential with several matching entries makes a
        // separate roll for each.
        for (int32_t entry = 0; entry < kItemPotentialEntries; ++entry) {
            // For this sub the entry's bounds span effect ids: a roll of 40 appends the usable
            // actions of effect 40. Because of the roll, two calls for the same item can give
            // different lists.
            if (!potentialHasSub(potentialId, kItemSubAddUseEffect, entry))
                continue;
            // A rolled value that names no effect record adds nothing.
            const ItemEffectRecord* effect = ItemStatusData::findEffect(potentialRoll(potentialId, entry));
            if (effect == nullptr)
                continue;
            for (const ItemEffectAction& values : effect->actions)
                if (values.act >= 0)
                    appendAction(values, out);
        }
    }
    // Adds a single default entry when out holds fewer than two: an empty list ends with one, and
    // a list of one ends with two. Entries the caller already had in out count as well.
    if (out.size() < 2)
        out.push_back(ItemAction{});
}
