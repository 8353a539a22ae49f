// Small helpers the phone's screens share over their layouts: a pane's text from a text id, a
// pane's texture from an icon list or by name, showing panes, and playing animations, one of them
// so that an animation first settles every other one still running on the panes it drives.
#pragma once

#include <cstdint>

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace freespace {

// The icon lists setPaneTextureFromList takes, by number.
enum FreeSpaceIconList : int32_t {
    kIconListTableMember = 0,
    kIconListTableChatChara = 1,
    kIconListEmotion = 2,
    kIconListStamp = 3,
    kIconListCount = 4,
};
inline constexpr const char* kIconListNames[kIconListCount] = {
    "freespace_table_member_icon", "freespace_table_chat_chara_icon", "freespace_emo_icon", "freespace_stamp_icon"};

// The text of the id into the pane (setPaneText with applyFormat). A text box whose marquee was
// running is stopped for the change and started again from its beginning; answers whether it was
// restarted.
bool setPaneTextId(vxgl::scl::CPaneBase* pane, int32_t textId, bool applyFormat);
// Starts the text scrolling of a text box (a text longer than its box scrolls) again from its
// beginning; false for null, a pane that is no text box or one without scrolling.
bool restartPaneTextScroll(vxgl::scl::CPaneBase* pane);
// The sprite texture named by entry n of icon list `list` becomes the pane's first texture stage.
// False (nothing changed) for a null layout or pane, a list outside 0..3, a list without an n-th
// entry or a layout without that texture.
bool setPaneTextureFromList(ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, int32_t n, int32_t list);
// The same from the layout list of that name; false also for a null name.
bool setPaneTextureFromNamedList(ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, int32_t n,
                                 const char* listName);
// The same with the pane found by name and the texture named directly.
bool setPaneTextureByName(ambrix::AXLayout* layout, const char* paneName, const char* textureName);
// Nothing for a null layout or a pane it lacks.
void setPaneVisibleByName(ambrix::AXLayout* layout, const char* paneName, bool visible);
void setPaneVisible(vxgl::scl::CPaneBase* pane, bool visible);
// Plays the layout's animator of that name. First every other animation of the layout that drives
// at least one of the same panes, and is playing, jumps to its end frame and stops (so an "in" cut
// short an "out" leaves those panes in their final "out" state); the named one, when playing, goes
// back to its start. Nothing for a null layout or name, or without an animator of that name.
void playAnimationExclusive(ambrix::AXLayout* layout, const char* name, float speed, bool looped, bool fromStart);
// Plays the animator at the speed, once or looped; nothing for null.
void playAnimator(vxgl::scl::CAnimatorBase* animator, float speed, bool looped, bool fromStart);
// Stops the animator on its end frame (atEnd) or its start frame; with apply the frame reaches
// its panes at once instead of at the layout's next update. Nothing for null.
void stopAnimatorAt(vxgl::scl::CAnimatorBase* animator, bool atEnd, bool apply);
// False for null.
bool isAnimatorPlaying(const vxgl::scl::CAnimatorBase* animator);

} // namespace freespace
