// One bust-up portrait and its commands.
#include "camera/portrait/Buc.h"

#include "camera/portrait/BucCommands.h"
#include "camera/portrait/BucIcon.h"
#include "save/systemdata/SystemData.h"
#include "ui/nodes/UINode.h"

namespace {

// Ties a portrait id to its group. BucManager compares groups to decide whether a shown portrait
// must fade out before it is replaced.
struct BucPortraitRow {
    int32_t id;
    int32_t group;
};
// The game has one portrait.
constexpr BucPortraitRow kBucPortraitRows[] = {{0, -1}};

const BucPortraitRow* findBucPortraitRow(int32_t id) {
    for (const BucPortraitRow& row : kBucPortraitRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

// Turns a fixed-point argument into seconds; a missing one gives 0.
float bucCommandSeconds(const EventCmdArgList& cmd, size_t element) {
    return float(cmd.getIntOr(element, 0)) / kEventCmdFixedScale;
}

const Vector3 kBucFocusOff(0.0f, 0.0f, 0.0f);
const Vector3 kBucFocusOn(1.0f, 1.0f, 0.0f);

} // namespace

Buc::Buc(int32_t index) : m_index(index) {
    // The scene comes first because reset and setVisible both reach for its root node.
    m_scene.reset(true);
    reset();
    // reset has already made m_visible false, so without force this call would not reach the node.
    setVisible(false, true);
}

Buc::~Buc() = default;

bool Buc::isValidPortraitId(int32_t id) { return findBucPortraitRow(id) != nullptr; }

int32_t Buc::getPortraitGroup(int32_t id) {
    const BucPortraitRow* row = findBucPortraitRow(id);
    return row != nullptr ? row->group : -1;
}

// Swaps the picture without changing whether it is shown. An id outside the table, such as 5,
// clears the portrait instead and hides it.
void Buc::setChara(int32_t id) {
    if (!isValidPortraitId(id)) {
        reset();
        return;
    }
    SystemData::buc().set(id);
    m_portraitId = id;
    // The visibility is the same as before, so it takes force to apply it to the root node again.
    setVisible(m_visible, true);
}

// Returns the portrait to its empty state. The id of -1 and kStateNone are what
// BucManager::setPortrait looks at to decide on a fade-in.
void Buc::reset() {
    setVisible(false, false);
    m_portraitId = -1;
    m_vectorMover.setValue(kBucFocusOff);
    m_focusMover.setValue(kBucFocusOff);
    m_scalarMover.setValue(0.0f);
    m_showState = kStateNone;
    m_focusState = kStateNone;
}

void Buc::focus(float seconds) {
    if (m_focusState == kFocused)
        return;
    m_focusState = kFocused;
    // The move starts from the fixed off value, not from wherever an earlier move had got to.
    m_focusMover.start(kBucFocusOff, kBucFocusOn, seconds);
}

void Buc::unfocus(float seconds) {
    // Unlike focus, this does nothing on a hidden portrait, and the focus state then stays as it
    // was.
    if (m_focusState == kUnfocused || !m_visible)
        return;
    m_focusState = kUnfocused;
    m_focusMover.start(kBucFocusOn, kBucFocusOff, seconds);
}

void Buc::setVisible(bool visible, bool force) {
    if (visible != m_visible || force) {
        if (UINode* root = m_scene.getRoot())
            root->setVisible(visible);
    }
    m_visible = visible;
}

// A hidden portrait counts as still even while its movers run, so waiting on it ends at once.
bool Buc::isMoving() const { return m_visible && (m_scalarMover.isMoving() || m_vectorMover.isMoving()); }

bool Buc::isFocusMoving() const { return m_visible && m_focusMover.isMoving(); }

bool Buc::update(float dt) {
    // The movers run whether or not an icon is attached, so a move that was started also ends.
    m_vectorMover.update(dt);
    m_focusMover.update(dt);
    m_scalarMover.update(dt);
    if (m_icon != nullptr)
        m_icon->update(dt);
    return true;
}

// The code alone is not enough: the command must also address this portrait. Wait-queue and query
// codes are left to the two tests below.
bool Buc::isMyCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kBucCmdSetChara:
    case kBucCmdShowOrHide:
    case kBucCmdShow:
    case kBucCmdHide:
    case kBucCmdWaitMove:
    case kBucCmdReset:
    case kBucCmdPlace:
    case kBucCmdIconValue:
    case kBucCmdFocus:
    case kBucCmdUnfocus:
    case kBucCmdWaitFocus:
        return addressesMe(cmd);
    default:
        return false;
    }
}

bool Buc::isMyWaitCommand(const EventCmdArgList& cmd) { return cmd.getCode() == kBucWaitQueue && addressesMe(cmd); }

bool Buc::isMyQueryCommand(const EventCmdArgList& cmd) { return cmd.getCode() == kBucQuery && addressesMe(cmd); }

bool Buc::execCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kBucCmdSetChara:
        // Word 0 is the code and word 1 the portrait index, so a command's own values begin at
        // word 2.
        setChara(cmd.getInt(2));
        break;
    case kBucCmdShowOrHide:
        // A toggle: an empty or hidden portrait is shown and a shown one hidden. In any other
        // state the command has no effect.
        if (m_showState == kStateNone || m_showState == kHidden)
            show(bucCommandSeconds(cmd, 2));
        else if (m_showState == kShown)
            hide(bucCommandSeconds(cmd, 2));
        break;
    case kBucCmdShow:
        show(bucCommandSeconds(cmd, 2));
        break;
    case kBucCmdHide:
        hide(bucCommandSeconds(cmd, 2));
        break;
    case kBucCmdReset:
        reset();
        break;
    case kBucCmdIconValue:
        if (m_icon != nullptr)
            m_icon->setParam(cmd.getIntOr(2, -1));
        break;
    case kBucCmdFocus:
        focus(bucCommandSeconds(cmd, 2));
        break;
    case kBucCmdUnfocus:
        unfocus(bucCommandSeconds(cmd, 2));
        break;
    // The wait codes have nothing to start, as updateCommand decides when they are over.
    default:
        break;
    }
    return true;
}

// Returns true once the command is over. Codes other than the two waits are over at the first
// call.
bool Buc::updateCommand(float, const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kBucCmdWaitMove:
        return !isMoving();
    case kBucCmdWaitFocus:
        return !isFocusMoving();
    default:
        return true;
    }
}
