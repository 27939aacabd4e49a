#pragma once

#include <QString>

class QFontMetrics;

namespace quillfen {

// Texts cut to `width` pixels of `metrics`, always by whole graphemes (never
// inside a surrogate pair or between a letter and its combining marks), with
// "…" where something was left out. A text that fits is returned as it is;
// the result is at most `width` wide, or "…" alone where even that is wider.

// Keeps the start and the end, about equally wide.
QString ElideMiddle(const QString& text, const QFontMetrics& metrics, int width);
// Keeps the start.
QString ElideEnd(const QString& text, const QFontMetrics& metrics, int width);

// A path (a folder row's ends with '/'): its last part, the name, stays whole
// while it fits, and the folder before it loses its middle; a name too long
// to fit on its own loses its middle too, leaving the folder a third of the
// width, so that where the file lies is still seen.
QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width);

}  // namespace quillfen
