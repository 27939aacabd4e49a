#pragma once

#include <cstdint>

#include <QString>

namespace quillfen {

// How the window writes a date: year first and a 24-hour clock, as dates are
// written in Taiwan; the locale's own short format spells its day period with
// a letter Qt leaves as is. The file dialogs and the list's "Modified" column
// both write dates so.
inline constexpr char kDateFormat[] = "yyyy/MM/dd HH:mm";

// A time in seconds since 1970 in the window's format and the local time
// zone; empty for kUnknownModified.
QString ModifiedText(std::int64_t seconds);

// A date as wide as any the format writes: what a column of dates makes room for.
QString WidestDateText();

}  // namespace quillfen
