#include "ui/status_line.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <vector>

#include "ui/text_elision.h"

namespace quillfen {
namespace {

constexpr int kButtonWidth = 80;
constexpr int kMargin = 4;  // at the left end, and between the sentence and a button

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setVisible(false);
  return button;
}

// A sentence in pieces: what must stay (numbers and other ASCII,
// bracketed counts and states such as "（1.2 GB）" or "（已停止）", the gaps
// between sentences), the words between them, which may lose their ends,
// and a path in 「」, which loses its folder's middle first.
struct Piece {
  enum class Kind { Kept, Words, Path };
  QString text;
  Kind kind;
};

std::vector<Piece> Pieces(const QString& sentence) {
  std::vector<Piece> pieces;
  const auto add = [&](const QString& text, Piece::Kind kind) {
    if (!pieces.empty() && pieces.back().kind == kind && kind != Piece::Kind::Path) {
      pieces.back().text += text;
    } else {
      pieces.push_back({.text = text, .kind = kind});
    }
  };
  for (qsizetype at = 0; at < sentence.size();) {
    const QChar c = sentence[at];
    if (c == QChar(0xFF08) || c == QChar(0x300C)) {  // （ or 「
      const qsizetype end = sentence.indexOf(c == QChar(0xFF08) ? QChar(0xFF09) : QChar(0x300D), at + 1);
      if (end > at) {
        if (c == QChar(0xFF08)) {
          add(sentence.mid(at, end - at + 1), Piece::Kind::Kept);
        } else {
          add(c, Piece::Kind::Kept);
          add(sentence.mid(at + 1, end - at - 1), Piece::Kind::Path);
          add(sentence[end], Piece::Kind::Kept);
        }
        at = end + 1;
        continue;
      }
    }
    add(c, c.unicode() < 0x80 || c == QChar(0x3000) ? Piece::Kind::Kept : Piece::Kind::Words);
    ++at;
  }
  return pieces;
}

// The first `count` graphemes of `text`.
QString Start(const QString& text, int count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  for (int i = 0; i < count && end >= 0 && end < text.size(); ++i) end = finder.toNextBoundary();
  return text.left(end < 0 ? text.size() : end);
}

QString Joined(const std::vector<Piece>& pieces) {
  QString text;
  for (const Piece& piece : pieces) text += piece.text;
  return text;
}

// A sentence cut towards `width`: its paths first, then its longest runs of
// words from their ends (a run starts with its verb: "丟到…", "上次丟到…"),
// so that what was done, how much and how it ended stay.
QString FittedSentence(const QString& sentence, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(sentence) <= width) return sentence;
  std::vector<Piece> pieces = Pieces(sentence);
  const auto excess = [&] { return metrics.horizontalAdvance(Joined(pieces)) - width; };
  // A path's folder, down to the name it ends in; its name goes last of all.
  for (Piece& piece : pieces) {
    if (piece.kind != Piece::Kind::Path || excess() <= 0) continue;
    const QString name = piece.text.mid(piece.text.lastIndexOf(QLatin1Char('/'), piece.text.size() - 2) + 1);
    const int least = metrics.horizontalAdvance(QChar(0x2026) + name);
    piece.text = ElidedPath(piece.text, metrics, std::max(least, metrics.horizontalAdvance(piece.text) - excess()));
  }
  std::vector<Piece*> words;
  for (Piece& piece : pieces) {
    if (piece.kind == Piece::Kind::Words) words.push_back(&piece);
  }
  std::stable_sort(words.begin(), words.end(), [&](const Piece* a, const Piece* b) {
    return metrics.horizontalAdvance(a->text) > metrics.horizontalAdvance(b->text);
  });
  // First down to each run's first two graphemes (its verb), then further.
  for (const bool keepVerb : {true, false}) {
    for (Piece* piece : words) {
      if (excess() <= 0) break;
      int target = metrics.horizontalAdvance(piece->text) - excess();
      if (keepVerb) target = std::max(target, metrics.horizontalAdvance(Start(piece->text, 2) + QChar(0x2026)));
      piece->text = ElideEnd(piece->text, metrics, target);
    }
  }
  for (Piece& piece : pieces) {
    if (piece.kind != Piece::Kind::Path || excess() <= 0) continue;
    piece.text = ElidedPath(piece.text, metrics, metrics.horizontalAdvance(piece.text) - excess());
  }
  return Joined(pieces);
}

}  // namespace

QString FittedLine(const StatusText& status, const QFontMetrics& metrics, int width) {
  const QString whole = status.Whole();
  if (metrics.horizontalAdvance(whole) <= width) return whole;
  if (!status.aside.isEmpty()) {
    StatusText without = status;
    without.aside.clear();
    return FittedLine(without, metrics, width);
  }
  if (!status.note.isEmpty()) {
    StatusText without = status;
    without.note.clear();
    return FittedLine(without, metrics, width);
  }
  const QString gap = QString::fromUtf8("　");
  const int textWidth = metrics.horizontalAdvance(status.text);
  const int leadWidth = status.lead.isEmpty() ? 0 : metrics.horizontalAdvance(status.lead + gap);
  // The path gives way first: its folder's middle, so that the folder's
  // start and the name it ends in stay in view.
  QString path = status.path;
  QString text = status.text;
  if (!path.isEmpty()) {
    const int ellipsis = metrics.horizontalAdvance(QChar(0x2026));
    path = ElidedPath(path, metrics, std::max(ellipsis, width - leadWidth - textWidth));
    // Without a lead, the name the path ends in (the folder being read) is
    // worth some of the text's words.
    const QString name = status.path.mid(status.path.lastIndexOf(QLatin1Char('/'), status.path.size() - 2) + 1);
    const int least = std::min(metrics.horizontalAdvance(QChar(0x2026) + name), width / 4);
    if (status.lead.isEmpty() && metrics.horizontalAdvance(path) < least) {
      text = FittedSentence(text, metrics, width - least);
      path = ElidedPath(status.path, metrics, std::max(ellipsis, width - metrics.horizontalAdvance(text)));
    }
  }
  const int rest = width - metrics.horizontalAdvance(text) - metrics.horizontalAdvance(path);
  QString line = text + path;
  if (!status.lead.isEmpty()) {
    // Then the lead's words (see FittedSentence); a lead that cannot be
    // made to fit is left to the tooltip.
    const int room = rest - metrics.horizontalAdvance(gap);
    const QString lead = FittedSentence(status.lead, metrics, room);
    if (metrics.horizontalAdvance(lead) <= room) line = lead + gap + line;
  }
  // The text itself only where nothing else is left, from its end: a glyph
  // is never cut by the line's edge.
  return ElideEnd(line, metrics, width);
}

StatusLine::StatusLine(QWidget* parent) : QWidget(parent) {
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("lblStatus"));
  label_->setTextFormat(Qt::PlainText);
  stop_ = Button(this, "btnStop", "停止(&T)");
  undo_ = Button(this, "btnUndo", "復原(&Z)");
  LayOut();
}

void StatusLine::SetStatus(const StatusText& status) {
  status_ = status;
  LayOut();
}

void StatusLine::SetStopShown(bool shown) {
  stop_->setVisible(shown);
  LayOut();
}

void StatusLine::SetUndoShown(bool shown) {
  undo_->setVisible(shown);
  LayOut();
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  LayOut();
  QWidget::resizeEvent(event);
}

void StatusLine::LayOut() {
  // Both buttons take the same place: at most one of them is shown at a time.
  const QRect button(width() - kButtonWidth - 2, 1, kButtonWidth, kHeight - 2);
  stop_->setGeometry(button);
  undo_->setGeometry(button);
  // Hidden, not merely unseen: the line is laid out before the window first shows.
  const bool buttonShown = !stop_->isHidden() || !undo_->isHidden();
  const int right = buttonShown ? button.left() - kMargin : width() - kMargin;
  label_->setGeometry(kMargin, 0, std::max(0, right - kMargin), kHeight);
  label_->setText(FittedLine(status_, QFontMetrics(label_->font()), label_->width() - kMargin));
  // The whole line, for the pointer and for assistive technology.
  label_->setToolTip(status_.Whole());
  label_->setAccessibleDescription(status_.Whole());
}

}  // namespace quillfen
