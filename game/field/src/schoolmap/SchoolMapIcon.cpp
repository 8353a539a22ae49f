// School map markers: the clone shared by the markers of one place, its icons and its in and out
// animations.
#include "field/schoolmap/SchoolMapIcon.h"

#include <cstdio>
#include <string>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PanePlacement.h"
#include "field/hud/FMHudElementBase.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneGroup.h"

namespace {

// Gives a map record its marker by cloning a hidden template pane under a name built from the
// record index. The first object for a record and variant makes the clone, its pane group and its
// two animators; later ones find the same panes and animators by name. After build(), the owner
// chooses icons and a position, then show() and hide() play the in and out animations. Objects
// that share a clone therefore move and animate the same panes, though each keeps its own shown
// state.
struct SchoolMapIconVariant {
    const char* root;
    const char* group;
    const char* icon;  // %02d: 0 to 3
    const char* in;
    const char* out;
};

constexpr SchoolMapIconVariant kTopListVariant = {"Root_sclmap_add_m", "Grp_sclm_sdd_m", "scl_map_icn_m_%02d",
                                                  "Tag_schoolmap_add_m_in", "Tag_schoolmap_add_m_out"};
constexpr SchoolMapIconVariant kPlaceVariant = {"Root_sclmap_add_s", "Grp_sclm_sdd_s", "scl_map_icn_s_%02d",
                                                "Tag_schoolmap_add_s_in", "Tag_schoolmap_add_s_out"};

std::string schoolMapIconName(const char* prefix, const char* name) { return std::string(prefix) + name; }

} // namespace

SchoolMapIcon::SchoolMapIcon(ambrix::AXLayout* layout, int32_t recordIndex)
    : m_layout(layout), m_recordIndex(recordIndex), m_parentKind(-1) {
    build();
}

SchoolMapIcon::SchoolMapIcon(ambrix::AXLayout* layout, int32_t recordIndex, int32_t parentKind)
    : m_layout(layout), m_recordIndex(recordIndex), m_parentKind(parentKind) {
    build();
}

void SchoolMapIcon::build() {
    // Record 7 gives "schoolMapIcon_07_", so its large root is
    // "schoolMapIcon_07_Root_sclmap_add_m". The prefix is made before the layout check, so it is
    // set even without a layout.
    std::snprintf(m_prefix, sizeof m_prefix, "schoolMapIcon_%02d_", int(m_recordIndex));
    if (m_layout == nullptr)
        return;
    // A parent kind of -1, set by the shorter constructor, stands for the top list and picks the
    // large marker.
    const SchoolMapIconVariant& variant = m_parentKind == -1 ? kTopListVariant : kPlaceVariant;
    m_root = m_layout->findPane(schoolMapIconName(m_prefix, variant.root).c_str());
    // The clone is made only when no pane has the prefixed name yet; otherwise the pane found is
    // reused and m_madeClone keeps its value.
    if (m_root == nullptr) {
        vxgl::scl::CPaneBase* source = m_layout->findPane(variant.root);
        vxgl::scl::CPaneBase* parent = source != nullptr ? source->getParent() : nullptr;
        m_root = source != nullptr ? m_layout->clonePane(m_prefix, source, nullptr, 0) : nullptr;
        if (m_root != nullptr) {
            if (parent != nullptr) {
                // Room is reserved for the whole cloned tree before it is attached beside its
                // template.
                parent->reserveChildren(uint32_t(ambrix::countPanesInTree(m_root) + 1));
                vxgl::scl::CPaneBase::attachTo(parent, m_root, true);
            }
            // Sized for the root and its direct children, which are the panes added below.
            m_group = m_layout->createPaneGroup(schoolMapIconName(m_prefix, variant.group).c_str(),
                                                m_root->getChildCount() + 1);
            if (m_group != nullptr) {
                m_group->addPane(m_root);
                for (uint32_t i = 0; i < m_root->getChildCount(); ++i)
                    m_group->addPane(m_root->getChild(i));
            }
            m_madeClone = 1;
        }
    }
    char icon[48];
    for (int32_t n = 0; n < kIconCount; ++n) {
        std::snprintf(icon, sizeof icon, variant.icon, int(n));
        m_icons[n] = m_layout->findPane(schoolMapIconName(m_prefix, icon).c_str());
    }
    const std::string inName = schoolMapIconName(m_prefix, variant.in);
    const std::string outName = schoolMapIconName(m_prefix, variant.out);
    // Animators are created only by the object that made the clone and its group, since they are
    // bound to that group by name. Any other object leaves both pointers null here and picks up
    // the existing animators by name below.
    if (m_madeClone != 0 && m_group != nullptr) {
        const std::string groupName = schoolMapIconName(m_prefix, variant.group);
        m_inAnim = m_layout->createGroupAnimator(variant.in, inName.c_str(), groupName.c_str());
        m_outAnim = m_layout->createGroupAnimator(variant.out, outName.c_str(), groupName.c_str());
    }
    if (m_inAnim == nullptr)
        m_inAnim = m_layout->findAnimator(inName.c_str());
    if (m_outAnim == nullptr)
        m_outAnim = m_layout->findAnimator(outName.c_str());
    fmhud::setVisible(m_root, true);
    // Puts the panes in the pose in which the in animation begins, so the marker does not stand in
    // its final pose before show().
    if (m_inAnim != nullptr)
        m_inAnim->setFrame(m_inAnim->getStartFrame());
}

void SchoolMapIcon::setIcon(int32_t n, bool visible) { fmhud::setVisible(getIconPane(n), visible); }

void SchoolMapIcon::setPosition(const vxgl::scl::S_FLOAT_VECTOR4& position) {
    if (m_root != nullptr)
        m_root->setPosition(position);
}

void SchoolMapIcon::show() {
    // Repeated calls return here, so a caller may ask each frame without restarting the animation.
    if (m_shown != 0)
        return;
    m_shown = 1;
    fmhud::stopIfPlaying(m_outAnim);
    fmhud::stopIfPlaying(m_inAnim);
    fmhud::playOnce(m_inAnim);
}

void SchoolMapIcon::hide() {
    if (m_shown == 0)
        return;
    m_shown = 0;
    fmhud::stopIfPlaying(m_inAnim);
    fmhud::stopIfPlaying(m_outAnim);
    fmhud::playOnce(m_outAnim);
}

// The shown state picks the animation that was started last: in after show(), out after hide().
bool SchoolMapIcon::isAnimating() const { return fmhud::isPlaying(m_shown != 0 ? m_inAnim : m_outAnim); }
