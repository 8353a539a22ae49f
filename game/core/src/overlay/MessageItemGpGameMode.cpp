// The item window overlay and its two windows.
#include "core/overlay/MessageItemGpGameMode.h"

#include "data/items/ItemStatusData.h"
#include "ui/nodes/UIImage.h"

namespace {

// Runs two item windows, each with its own scene, which event commands address by the window index
// in argument 1. The mode offers a command to window 0 and then to window 1; isMyCommand claims it
// by code and index, and execCommand changes that window's position, picture or visible flag. The
// update advances both scenes, while render draws just the windows whose flag is set.
constexpr float kMessageHundredths = 100.0f;

// Tests arguments first to first + count - 1, so (2, 3) asks for arguments 2, 3 and 4.
bool hasArguments(const EventCmdArgList& cmd, size_t first, size_t count) {
    for (size_t i = first; i < first + count; ++i)
        if (!cmd.hasArgument(i))
            return false;
    return true;
}

} // namespace

MessageItemGp::MessageItemGp(int32_t index) : m_index(index) {
    m_scene.load(kScenePath);
}

bool MessageItemGp::isMyCommand(const EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    // The range test takes in each code from position to visible, so these codes have to stay
    // contiguous. A command without a window argument reads as -1 and matches neither window.
    return code >= kEventCmdItemWindowPosition && code <= kEventCmdItemWindowVisible &&
           cmd.getIntOr(1, -1) == m_index;
}

bool MessageItemGp::execCommand(const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kEventCmdItemWindowPosition: {
        Vector3 position(0.0f, 0.0f, 0.0f);
        // The position is taken whole or not at all: if one of the three coordinates is missing,
        // the window goes to the origin. Values are in hundredths, so 1250 becomes 12.5.
        if (hasArguments(cmd, 2, 3))
            position = Vector3(cmd.getInt(2) / kMessageHundredths, cmd.getInt(3) / kMessageHundredths,
                               cmd.getInt(4) / kMessageHundredths);
        if (UINode* root = m_scene.getRoot())
            root->setPosition(position);
        break;
    }
    // Argument 2 is the number inside the category given by argument 3. With both absent the item
    // is 0 * kItemsPerCategory - 1 = -1, which the range check turns into a null record.
    case kEventCmdItemWindowItem: {
        // In 64 bits: the category and number come from event data, and a product that passed the
        // 32-bit range would wrap onto a real item.
        const int64_t item = int64_t{cmd.getIntOr(3, 0)} * kItemsPerCategory + cmd.getIntOr(2, -1);
        // The item's record gives its picture number; an item without one keeps the picture.
        const ItemDataRecord* record =
            item >= 0 && item < kItemCount ? ItemStatusData::find(static_cast<int32_t>(item)) : nullptr;
        if (UIImage* node = UIImage::find(m_scene.getRoot(), kImageNode); node != nullptr && record != nullptr)
            node->setImageIndex(record->imageNumber, false);
        break;
    }
    case kEventCmdItemWindowVisible:
        // A missing argument hides the window. The flag is kept here and not in the scene, so it
        // affects drawing alone and a hidden window's scene still advances.
        m_isVisible = cmd.getIntOr(2, 0) != 0;
        break;
    default:
        break;
    }
    return true;
}

MessageItemGpGameMode::MessageItemGpGameMode(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_MESSAGE_ITEM_GP), m_windows{MessageItemGp(0), MessageItemGp(1)} {
    for (MessageItemGp& window : m_windows)
        window.setVisible(false);
}

bool MessageItemGpGameMode::update(float dt) {
    for (MessageItemGp& window : m_windows)
        window.getScene().update(dt);
    return true;
}

bool MessageItemGpGameMode::render() {
    for (MessageItemGp& window : m_windows)
        if (window.isVisible())
            window.getScene().render(0, 0);
    return true;
}

bool MessageItemGpGameMode::acceptEventCommand(const EventCmdArgList& cmd) {
    // Window 1 is offered the command only when window 0 declines it; the timed, query and
    // can-accept forms work the same way.
    return m_windows[0].acceptCommand(cmd) || m_windows[1].acceptCommand(cmd);
}

bool MessageItemGpGameMode::acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) {
    return m_windows[0].pushCommand(dt, cmd) || m_windows[1].pushCommand(dt, cmd);
}

bool MessageItemGpGameMode::canAcceptEventCommand(const EventCmdArgList& cmd) {
    return m_windows[0].canAccept(cmd) || m_windows[1].canAccept(cmd);
}

void MessageItemGpGameMode::updateEventCommands(float dt) {
    for (MessageItemGp& window : m_windows)
        window.processQueue(dt);
}

bool MessageItemGpGameMode::isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) {
    // Both windows are asked without stopping early, and their answer travels through done, since
    // the return value is false in either case.
    for (MessageItemGp& window : m_windows)
        window.checkWait(cmd, done);
    return false;
}

bool MessageItemGpGameMode::queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) {
    return m_windows[0].queryCommand(cmd, result) || m_windows[1].queryCommand(cmd, result);
}
