// The support members' fragment fields, read on the loading thread from
// "Saves/Reinforcement/SupportMemberFragmentField.xml": one field element per record (its
// "SupportTag" names the member), and under it one slot element per fragment placed ("IndexX"
// 0..2, "IndexY" 0..5, "FragmentBaseTag" a FRAGMENT_ tag). Slots outside the field are skipped and
// a later slot for the same cell wins. No screen reads the records yet; the board data shares
// their type.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/reinforce/FragmentField.h"

class SupportMemberFieldTable {
public:
    static constexpr const char* kFile = "Saves/Reinforcement/SupportMemberFragmentField.xml";
    static constexpr int32_t kSupportMemberCount = 12;
    static constexpr int32_t kDataLoadEntry = 24;

    // The table, created empty on first use; null only when no memory is left.
    static SupportMemberFieldTable* getInstance();
    // The table when it exists; never creates it.
    static SupportMemberFieldTable* findInstance();
    static void release();

    // Runs the table's loaders (one: the field file) in order; false at the first that fails.
    bool load();
    // Empties the table and reads the file; false, with the table empty, when the file is missing,
    // undecodable or not XML.
    bool loadFields();

    // The first record of support member 0..11; null for any other index or when none.
    const SupportMemberField* findField(int32_t supportMember) const;
    const std::vector<SupportMemberField>& getFields() const { return m_fields; }

private:
    std::vector<SupportMemberField> m_fields;
};
