// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The numbered lines under which "Start Converting" reports a failure, one statement each, in
// the order a batch comes to them.
namespace BatchLine {
inline constexpr int CheckChoices = 100;
inline constexpr int DeployTools = 104;
inline constexpr int ReadEntry = 112;
inline constexpr int PlanNames = 114;
inline constexpr int TidyFolder = 116;
inline constexpr int StartProbe = 118;
inline constexpr int ReadProbe = 120;
inline constexpr int PlanSoxRun = 122;
inline constexpr int SaveResult = 130;
inline constexpr int RemoveWorkingFiles = 132;
inline constexpr int RemoveSoxTools = 134;
}  // namespace BatchLine
