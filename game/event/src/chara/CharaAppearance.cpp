// What a character shows: the six parts-change groups with the mesh groups their skeleton nodes
// switch, the variant chosen per group, the colour with its effects and shadow, and the weapon's
// visibility.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "event/chara/Chara.h"

namespace {

constexpr const char* kCharaCenterParameterA = "ilaCenter";
constexpr const char* kCharaCenterParameterB = "snCenter";

// Mesh and node names are formatted into buffers of this size.
constexpr size_t kCharaPartNameLimit = 127;
constexpr const char* kCharaPartMarker = "_P_";

} // namespace

// Takes the part name out of a mesh group name, starting at the "P" of the marker.
// "body_P_arm1.002" is cut to "body_P_arm1", loses one digit to become "body_P_arm", and gives
// "P_arm". Only a single digit goes, and only when a dot was found. A null name or one without the
// marker gives an empty string.
std::string Chara::partOfMeshGroup(const char* meshGroup) {
    if (meshGroup == nullptr)
        return std::string();
    std::string name(meshGroup, strnlen(meshGroup, kCharaPartNameLimit));
    // From position 1 on, the first "." ends the name, and a digit just before it goes too.
    const size_t dot = name.find('.', 1);
    if (dot != std::string::npos) {
        name.resize(dot);
        if (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
            name.pop_back();
    }
    const size_t marker = name.find(kCharaPartMarker);
    return marker != std::string::npos ? name.substr(marker + 1) : std::string();
}

// Builds the name of the node that switches a part by dropping the two characters "P_" and putting
// the prefix in front: "P_arm" with digit 2 becomes "H_2_RFN_arm".
std::string Chara::partNodeName(const std::string& part, int32_t digit) {
    std::string node = "H_" + std::to_string(digit) + "_RFN_" + (part.size() > 2 ? part.substr(2) : std::string());
    if (node.size() > kCharaPartNameLimit)
        node.resize(kCharaPartNameLimit);
    return node;
}

// Tries the "H_2" node first, then "H_4". Index 0 does not count as found, and the second result
// is returned unchecked, so callers must test for a value above 0.
int32_t Chara::findPartNode(const std::string& part) const {
    const int32_t node = findNodeIndex(partNodeName(part, 2).c_str());
    return node > 0 ? node : findNodeIndex(partNodeName(part, 4).c_str());
}

void Chara::updateEmitterCenters() {
    setParametersToNodePositions(kCharaCenterParameterA);
    setParametersToNodePositions(kCharaCenterParameterB);
}

void Chara::clearAttachGroups() {
    for (auto& group : m_attachGroups)
        group.clear();
}

void Chara::releaseResources() {
    // The load callbacks only append to the groups, so without this a reload would add its
    // bindings to the old ones.
    clearAttachGroups();
    AXCharacterBase::releaseResources();
}

// Fills the groups from the parts-change table, keeping the table's order within each group. It
// must run before onShapeLoaded(), which looks at which groups are still empty. A character
// without a table list gets no bindings here.
void Chara::onBinaryLoaded() {
    const CharaDataTable* table = CharaDataTable::getInstance();
    const std::vector<CharaPartsChangeEntry>* list = table != nullptr ? table->findPartsChangeList(m_baseId) : nullptr;
    if (list == nullptr)
        return;
    for (int32_t g = 0; g < kPartsChangeGroups; ++g) {
        for (const CharaPartsChangeEntry& entry : *list) {
            if (entry.groupNo != g)
                continue;
            ambrix::PartVisibilityBinding binder;
            binder.bind(this, entry.nodes[0]);
            const int32_t node = findPartNode(entry.nodes[0]);
            // The index from the binding itself stays unless a switching node was found under the
            // part's name.
            if (node > 0)
                binder.trackIndex = node;
            m_attachGroups[size_t(g)].push_back(binder);
        }
    }
}

// Binds the parts that the mesh groups name but the table does not. They go into the first empty
// group, or into the last group when none is empty: with groups 0 and 1 filled, they go into group
// 2.
void Chara::onShapeLoaded() {
    size_t target = kPartsChangeGroups - 1;
    for (size_t g = 0; g < m_attachGroups.size(); ++g) {
        if (m_attachGroups[g].empty()) {
            target = g;
            break;
        }
    }
    for (const ambrix::SubModelEntry& entry : m_subModels) {
        const std::string part = partOfMeshGroup(entry.name);
        if (part.empty())
            continue;
        const int32_t node = findPartNode(part);
        // Bindings added earlier in this same loop are checked as well, so several mesh groups of
        // one part share a single binding.
        if (node <= 0 || hasAttachNode(node))
            continue;
        ambrix::PartVisibilityBinding binder;
        binder.bind(this, part);
        binder.trackIndex = node;
        m_attachGroups[target].push_back(binder);
    }
    m_weaponSwitch.rebuild();
}

bool Chara::hasAttachNode(int32_t node) const {
    for (const auto& group : m_attachGroups)
        for (const ambrix::PartVisibilityBinding& binder : group)
            if (binder.trackIndex == node)
                return true;
    return false;
}

// All bindings are updated before the first is applied. The chosen variants then narrow down what
// the nodes have shown, and the default comes last, because only then is it known whether a group
// has been left with nothing visible.
void Chara::updateAttachGroups() {
    for (auto& group : m_attachGroups)
        for (ambrix::PartVisibilityBinding& binder : group)
            binder.update();
    for (auto& group : m_attachGroups)
        for (ambrix::PartVisibilityBinding& binder : group)
            binder.apply();
    for (int32_t g = 0; g < kPartsChangeGroups; ++g) {
        applyPartsChange(g, m_partsChange[size_t(g)]);
        ensureGroupDefaultShown(g);
    }
}

// Only stores the choice; it takes effect in the next updateAttachGroups(). A negative variant
// means no choice, and a group out of range is ignored.
void Chara::setPartsChange(int32_t group, int32_t variant) {
    if (group >= 0 && group < kPartsChangeGroups)
        m_partsChange[size_t(group)] = variant;
}

int32_t Chara::getPartsChange(int32_t group) const {
    return group >= 0 && group < kPartsChangeGroups ? m_partsChange[size_t(group)] : -1;
}

// The variant counts only the entries of its own group, in table order. With entries of groups 0,
// 1, 0, 1, variant 1 of group 1 is the fourth entry. A variant past the last entry hides the whole
// group.
void Chara::applyPartsChange(int32_t group, int32_t variant) {
    const CharaDataTable* table = CharaDataTable::getInstance();
    const std::vector<CharaPartsChangeEntry>* list = table != nullptr ? table->findPartsChangeList(m_baseId) : nullptr;
    if (variant < 0 || list == nullptr)
        return;
    int32_t i = 0;
    for (const CharaPartsChangeEntry& entry : *list) {
        if (entry.groupNo != group)
            continue;
        // Only a shown mesh changes: the other variants are hidden, none is shown here.
        setSubModelVisibleIfShown(i == variant, findSubModel(entry.nodes[0].c_str()));
        ++i;
    }
}

// Shows the group's first entry when none of its meshes is enabled. A single entry without
// pakaPaka is enough to leave the group alone, since such a group may be entirely hidden.
void Chara::ensureGroupDefaultShown(int32_t group) {
    const CharaDataTable* table = CharaDataTable::getInstance();
    const std::vector<CharaPartsChangeEntry>* list = table != nullptr ? table->findPartsChangeList(m_baseId) : nullptr;
    if (list == nullptr)
        return;
    const CharaPartsChangeEntry* first = nullptr;
    for (const CharaPartsChangeEntry& entry : *list) {
        if (entry.groupNo != group)
            continue;
        if (!entry.pakaPaka)
            return;
        if (first == nullptr)
            first = &entry;
        if (entry.nodes[0].empty())
            continue;
        const int32_t mesh = findSubModel(entry.nodes[0].c_str());
        if (mesh >= 0 && isSubModelEnabled(mesh))
            return;
    }
    if (first != nullptr)
        setVisible(true, first->nodes[0].c_str());
}

// Passes the colour on to the characters in m_nodeCharas, which do the same with theirs, so that
// list must not form a circle. Effects take only the alpha, and only while this character is shown
// and their slot asks for it.
void Chara::setColor(const Vector4& colour) {
    AXModelBase::setColor(colour);
    if (CharaEffectHost* manager = getEffectManager(); manager != nullptr && isShown()) {
        for (const CharaEffectSlot* slot : m_effectSlots)
            if (slot->getParams().followAlpha && slot->getHandle() != -1 && manager->isEffectAlive(slot->getHandle()))
                manager->setEffectAlpha(slot->getHandle(), colour[3]);
    }
    for (Chara* chara : m_nodeCharas)
        chara->setColor(colour);
    // Any alpha above 0 still casts a shadow; it goes only when the character is fully
    // transparent.
    setShadowWanted(colour[3] > 0.0f);
}

void Chara::setShadowWanted(bool wanted) {
    m_shadowWanted = wanted;
    refreshShadow();
}

// A shadow needs both the general wish and the flag of the current model. It has to be called
// again after either of them or m_currentModel changes. The clamp lets a model index of -1 use
// slot 0.
void Chara::refreshShadow() {
    const int32_t slot = std::clamp(m_currentModel, 0, kMainModels - 1);
    m_castsShadow = m_shadowWanted && m_shadowDisplay[size_t(slot)] != 0;
    // A figure that casts a shadow also sends the main light back into the light propagation, as
    // the placed objects that cast do; one whose shadow is hidden or faded out sends none.
    m_castsLight = m_castsShadow;
}

// The flag belongs to the current model's slot, so the other models keep their own setting.
void Chara::setShadowDisplay(bool show) {
    m_shadowDisplay[size_t(std::clamp(m_currentModel, 0, kMainModels - 1))] = show ? 1 : 0;
    refreshShadow();
}

void Chara::setColorNow(const Vector4& colour) {
    // The curve is dropped first, so that no running colour change is left to overwrite this one.
    m_colorCurve.clear();
    setColor(colour);
}

// Weapon characters take precedence; without one, the weapon is part of the character's own meshes
// and the switch handles it.
void Chara::setWeaponVisible(bool shown) {
    if (m_firstWeapon != nullptr)
        m_firstWeapon->setVisible(shown, nullptr);
    else
        m_weaponSwitch.setAllVisible(shown);
}

bool Chara::isMeshGroupShown(int32_t index) const {
    // The range check also catches the negative index of a failed name lookup, so the functions
    // that go by name can pass their result straight on.
    return index >= 0 && size_t(index) < m_subModels.size() && isSubModelEnabled(index);
}

void Chara::setMeshGroupShown(int32_t index, bool shown) {
    if (index >= 0 && size_t(index) < m_subModels.size())
        setSubModelVisible(shown, index);
}

bool Chara::isMeshGroupShownByName(const char* text) {
    return isMeshGroupShown(findSubModel(text));
}

void Chara::setMeshGroupShownByName(const char* text, bool shown) {
    setMeshGroupShown(findSubModel(text), shown);
}

// A number out of range, a missing table or an empty name all read as not visible; the setter
// below ignores the same cases.
bool Chara::isPartsModelVisible(int32_t number) {
    const CharaDataTable* table = CharaDataTable::getInstance();
    if (table == nullptr || number < 0 || number >= kPartsModelCount)
        return false;
    const std::string& name = table->getPartsModelName(number);
    return !name.empty() && isMeshGroupShownByName(name.c_str());
}

void Chara::setPartsModelVisible(int32_t number, bool shown) {
    const CharaDataTable* table = CharaDataTable::getInstance();
    if (table == nullptr || number < 0 || number >= kPartsModelCount)
        return;
    const std::string& name = table->getPartsModelName(number);
    if (!name.empty())
        setMeshGroupShownByName(name.c_str(), shown);
}

void Chara::setFirstColor(const Vector4& colour) {
    // The full colour is kept with its alpha, while the colour parameter receives only the three
    // colour components.
    m_firstColor = colour;
    m_colorParam.setColor1(Vector3::fromVector4(colour));
}

void Chara::setSecondColor(const Vector4& colour) {
    m_secondColor = colour;
    m_colorParam.setColor2(Vector3::fromVector4(colour));
}
