#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace quillfen {

// The window's one way between the bytes the file system uses (paths, masks,
// error texts that name paths) and text, lossless both ways. Well-formed
// UTF-8 becomes its characters; every byte of anything else becomes the lone
// surrogate U+DC00 + byte (U+DC80..U+DCFF) and turns back into that byte, so
// a name that is not UTF-8 survives a trip through an edit field.
QString PathText(std::string_view bytes);

// A path as the list, its tooltips and the window's messages show it: the
// text ShownName (actions/shown_name.h) makes of it, which both front ends
// share, so that no name reads as another and every byte is seen. For
// display only.
QString ShownPathText(std::string_view bytes);

// The inverse of PathText. A surrogate half that PathText never makes
// (U+D800..U+DC7F, U+DD00..U+DFFF, unpaired) becomes U+FFFD in UTF-8.
std::string PathBytes(const QString& text);

}  // namespace quillfen
