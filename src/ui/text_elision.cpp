#include "ui/text_elision.h"

#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

namespace quillfen {
namespace {

const QString& Ellipsis() {
  static const QString ellipsis(QChar(0x2026));
  return ellipsis;
}

// Every place a cut may fall: 0, each grapheme boundary, the text's length.
std::vector<qsizetype> Boundaries(const QString& text) {
  std::vector<qsizetype> cuts{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) cuts.push_back(at);
  if (cuts.back() != text.size()) cuts.push_back(text.size());
  return cuts;
}

// The widest of `kept(k)` for k in 0..most that fits, by bisection: each more
// grapheme kept makes the text no narrower.
template <typename Kept>
QString Widest(const QFontMetrics& metrics, int width, std::size_t most, Kept kept) {
  std::size_t low = 0;
  std::size_t high = most;
  while (low < high) {
    const std::size_t middle = (low + high + 1) / 2;
    if (metrics.horizontalAdvance(kept(middle)) <= width) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return kept(low);
}

}  // namespace

QString ElideMiddle(const QString& text, const QFontMetrics& metrics, int width) {
  if (text.isEmpty() || metrics.horizontalAdvance(text) <= width) return text;
  const std::vector<qsizetype> cuts = Boundaries(text);
  const std::size_t graphemes = cuts.size() - 1;
  // k graphemes kept: the first half of them from the start, the rest from the end.
  return Widest(metrics, width, graphemes - 1, [&](std::size_t k) {
    const std::size_t front = (k + 1) / 2;
    const std::size_t back = k - front;
    return text.left(cuts[front]) + Ellipsis() + text.mid(cuts[graphemes - back]);
  });
}

QString ElideEnd(const QString& text, const QFontMetrics& metrics, int width) {
  if (text.isEmpty() || metrics.horizontalAdvance(text) <= width) return text;
  const std::vector<qsizetype> cuts = Boundaries(text);
  return Widest(metrics, width, cuts.size() - 2, [&](std::size_t k) { return text.left(cuts[k]) + Ellipsis(); });
}

QString ElidedPath(const QString& path, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(path) <= width) return path;
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);  // a folder row ends with '/'
  if (slash < 0) return ElideMiddle(path, metrics, width);
  const QString folder = path.left(slash + 1);
  const QString name = path.mid(slash + 1);
  const int nameWidth = metrics.horizontalAdvance(name);
  // A name that fits leaves the folder the rest; one that does not leaves it
  // a third of the width (or all it needs, when less).
  const int ellipsis = metrics.horizontalAdvance(Ellipsis());
  const int folderRoom =
      nameWidth + ellipsis <= width ? width - nameWidth : std::min(width / 3, metrics.horizontalAdvance(folder));
  const QString shownFolder = ElideMiddle(folder, metrics, folderRoom);
  const QString shown = shownFolder + ElideMiddle(name, metrics, width - metrics.horizontalAdvance(shownFolder));
  // Too narrow for a part of each: one ellipsis, not two.
  return metrics.horizontalAdvance(shown) <= width ? shown : ElideMiddle(path, metrics, width);
}

}  // namespace quillfen
