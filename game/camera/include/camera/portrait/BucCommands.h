// The event-command codes of the bust-up portraits: a portrait's own commands (element 1 its
// index 0..3), the manager's commands for all four or for one with its partner, the balloon
// frame's commands, and the portrait effect layers' start and stop. Times are hundredths of a
// second.
#pragma once

#include <cstdint>

// One portrait.
inline constexpr uint32_t kBucCmdSetChara = 0x74200001u;
inline constexpr uint32_t kBucCmdShowOrHide = 0x74200002u;
inline constexpr uint32_t kBucCmdShow = 0x74200003u;
inline constexpr uint32_t kBucCmdHide = 0x74200004u;
inline constexpr uint32_t kBucCmdWaitMove = 0x74200005u;
inline constexpr uint32_t kBucCmdReset = 0x74200006u;
inline constexpr uint32_t kBucCmdPlace = 0x74200007u;
inline constexpr uint32_t kBucCmdIconValue = 0x74200010u;
inline constexpr uint32_t kBucCmdFocus = 0x74200014u;
inline constexpr uint32_t kBucCmdUnfocus = 0x74200015u;
inline constexpr uint32_t kBucCmdWaitFocus = 0x74200016u;
inline constexpr uint32_t kBucWaitQueue = 0x75000013u;
inline constexpr uint32_t kBucQuery = 0x7600000du;

// All four portraits: forwarded as the portrait command kBucCmdShowOrHide + (code - first).
inline constexpr uint32_t kBucAllShowOrHide = 0x74200008u;
inline constexpr uint32_t kBucAllLast = 0x7420000du;
// Waits on all four portraits.
inline constexpr uint32_t kBucWaitAll = 0x7420000eu;
inline constexpr uint32_t kBucWaitAllToo = 0x74200018u;
inline constexpr uint32_t kBucWaitManager = 0x75000014u;
// One portrait through the manager, with the pair rule.
inline constexpr uint32_t kBucPairShowOrHide = 0x75f00001u;
inline constexpr uint32_t kBucPairShow = 0x75f00002u;
inline constexpr uint32_t kBucPairHide = 0x75f00003u;
inline constexpr uint32_t kBucPairSetChara = 0x75f00004u;
inline constexpr uint32_t kBucPairWaitMove = 0x75f00005u;

// The portrait effect layers.
inline constexpr uint32_t kBucEffectPlay = 0x74200017u;
inline constexpr uint32_t kBucEffectStop = 0x7420001au;
