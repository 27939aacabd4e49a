#pragma once

#include "version.h"

namespace quillfen {

// Task-bar text and the caption of every message and error box.
inline constexpr char kApplicationTitle[] = "Quillfen - 霓杉";
// The main window's own caption.
inline constexpr char kWindowCaption[] = "Quillfen - 霓杉 v" QUILLFEN_VERSION;

}  // namespace quillfen
