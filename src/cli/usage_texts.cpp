/*
 * Builds the sentences for arguments the programs cannot take, each from fixed wording and the
 * caller's pieces. A sentence carries neither the program's name nor a line break; the last
 * function adds both, with the hint, when the error is to be printed. Nothing here checks an
 * argument: that is settled before a text is asked for.
 */
#include "cli/usage_texts.h"

#include "core/debug_check.h"
#include "core/preset_table.h"

namespace quillfen {

std::string UnknownOptionText(std::string_view argument) { return "不明的選項「" + std::string(argument) + "」"; }

std::string FolderArgumentText(FolderArgument::Problem problem, std::string_view argument) {
  switch (problem) {
    case FolderArgument::Problem::kEmpty:
      return "指定的資料夾是空字串";
    case FolderArgument::Problem::kNotLocal:
      return "「" + std::string(argument) + "」不是本機的資料夾";
    case FolderArgument::Problem::kNone:
      // Leaves the switch for the assertion below; a build with NDEBUG goes on to return an empty
      // text.
      break;
  }
  QUILLFEN_ASSERT(false);  // a folder that was named has nothing to say
  return {};
}

std::string NotTogetherText(std::string_view first, std::string_view second) {
  return std::string(first) + " 與 " + std::string(second) + " 不能同時使用";
}

std::string NoModeText(std::string_view modes) { return "須指定 " + std::string(modes) + " 其中之一"; }

std::string NeedsValueText(std::string_view option, std::string_view value) {
  return std::string(option) + " 之後須指定 " + std::string(value);
}

std::string SortValueText(std::string_view value) {
  return "--sort 只接受 path、size 或 modified，不接受「" + std::string(value) + "」";
}

// The limit is the caller's, so the text follows the check: value "400" with max 365 gives "0 到
// 365" and quotes 「400」.
std::string IdleValueText(std::string_view value, int max) {
  return "--idle 只接受 0 到 " + std::to_string(max) + " 的整數天數，不接受「" + std::string(value) + "」";
}

std::string TakesNoFolderText(std::string_view mode) { return std::string(mode) + " 不接受資料夾"; }

std::string BelongsToText(std::string_view option, std::string_view modes) {
  return std::string(option) + " 只能用於 " + std::string(modes);
}

std::string UnknownPresetText(std::string_view name, std::string_view names) {
  return "沒有名為「" + std::string(name) + "」的預設清單；可用的有：" + std::string(names);
}

std::string PresetNames() {
  std::string names;
  for (const Preset& preset : Presets()) {
    // The separator goes before each name but the first, so none trails and an empty table gives
    // an empty text.
    if (!names.empty()) names += "、";
    names += preset.name;
  }
  return names;
}

std::string UsageErrorText(std::string_view error) {
  return "quillfen: " + std::string(error) + "\n" + std::string(kHelpHintText) + "\n";
}

}  // namespace quillfen
