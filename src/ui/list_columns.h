#pragma once

namespace quillfen {

class ReportView;

// The list's sections: "File Name", "Size", then "Modified".
inline constexpr int kNameSection = 0;
inline constexpr int kSizeSection = 1;
inline constexpr int kModifiedSection = 2;
// The widths of the first two at the window's default size.
inline constexpr int kNameColumnWidth = 580;
inline constexpr int kSizeColumnWidth = 85;

// Lays out the list's columns for its width: "Size" keeps its width; the
// "Modified" column is shown, as wide as a date, only where it fits beside
// the first two at their default widths (it does not at the window's default
// size, which the first two keep as they are); "File Name" takes the rest of
// the width, with room kept for a vertical scroll bar. `gained`: how much
// wider the list is than at the default size.
void LayOutListColumns(ReportView& view, int gained);

}  // namespace quillfen
