#pragma once

#include <string>
#include <string_view>

#include "core/folder_argument.h"

namespace quillfen {

// What both programs say of arguments they cannot take: each sentence of a
// usage error, and the hint that follows one. Options are named as the
// table spells them; what the user typed is quoted in 「」, as paths are.

// "不明的選項「ARGUMENT」"
std::string UnknownOptionText(std::string_view argument);
inline constexpr std::string_view kOneFolderText = "只能指定一個資料夾";
// Why `argument` names no folder (`problem` is not kNone).
std::string FolderArgumentText(FolderArgument::Problem problem, std::string_view argument);

// "FIRST 與 SECOND 不能同時使用", for two modes or two output forms.
std::string NotTogetherText(std::string_view first, std::string_view second);
// -0 and --total: the reason too.
inline constexpr std::string_view kNulWithTotalText = "-0 與 --total 不能同時使用：-0 只寫出路徑";
// "須指定 MODES 其中之一", the modes as ModeNames lists them with "或".
std::string NoModeText(std::string_view modes);
// "OPTION 之後須指定 VALUE", VALUE as --help names it.
std::string NeedsValueText(std::string_view option, std::string_view value);
inline constexpr std::string_view kNoMaskText = "--masks 至少須有一個檔案類型（所有檔案請用 '*.*'）";
// "沒有名為「NAME」的預設清單；可用的有：NAMES", the names separated by "、".
std::string UnknownPresetText(std::string_view name, std::string_view names);
// The presets' names, separated by "、", in their order.
std::string PresetNames();
// "--sort 只接受 path 或 size，不接受「VALUE」"
std::string SortValueText(std::string_view value);
// "--idle 只接受 0 到 MAX 的整數天數，不接受「VALUE」"
std::string IdleValueText(std::string_view value, int max);
// "MODE 不接受資料夾"
std::string TakesNoFolderText(std::string_view mode);
inline constexpr std::string_view kUndoOptionsText = "--undo 只接受 --quiet、-0 與 --json 選項";
// "OPTION 只能用於 MODES", the modes as ModeNames lists them with "與".
std::string BelongsToText(std::string_view option, std::string_view modes);

// What the program says on Windows when no mode is named, as it has no
// window there yet.
inline constexpr std::string_view kNoWindowHereText =
    "Windows 版尚無視窗，請以 --list、--trash、--delete 或 --undo 執行";

// What follows a usage error: where the whole use is told.
inline constexpr std::string_view kHelpHintText = "請執行「quillfen --help」查看用法。";
// What a program prints for a usage error: "quillfen: ERROR", then the hint,
// a line each.
std::string UsageErrorText(std::string_view error);

}  // namespace quillfen
