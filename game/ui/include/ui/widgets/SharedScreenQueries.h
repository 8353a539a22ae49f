// What the shared dialog and the simple menus learn from the layers above the UI toolkit: whether
// the message log is open over the field (their input waits then), the choice texts of a choice
// group and the text of a system message. Each layer installs its query while it lives; without
// one the answers are "closed", no texts and no message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace uiqueries {

// The most texts a choice group holds.
constexpr int32_t kChoiceGroupSize = 12;

using MessageLogQuery = bool (*)();
void setMessageLogQuery(MessageLogQuery query);
bool isMessageLogOpen();

// Entry i of a group, or null for an empty or missing entry.
using ChoiceTextQuery = const char* (*)(int32_t group, int32_t entry);
void setChoiceTextQuery(ChoiceTextQuery query);
// The group's texts from the first up to the first empty one, at most kChoiceGroupSize.
std::vector<std::string> getChoiceGroupTexts(int32_t group);

// The text of system message n; false when there is none.
using SystemMessageQuery = bool (*)(int32_t message, std::string& text);
void setSystemMessageQuery(SystemMessageQuery query);
bool getSystemMessageText(int32_t message, std::string& text);

} // namespace uiqueries
