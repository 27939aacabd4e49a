#pragma once

#include <QIcon>
#include <QImage>

namespace quillfen {

// The program's icon drawn at `size` pixels square: a quill over a teal tile,
// sweeping three specks away.
QImage DrawAppIcon(int size);

// The icon at 16, 32 and 48 pixels.
QIcon AppIcon();

}  // namespace quillfen
