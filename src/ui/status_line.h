#pragma once

#include <QWidget>

#include "ui/status_messages.h"

class QFontMetrics;
class QLabel;
class QPushButton;

namespace quillfen {

// The line as it fits in `width` pixels: the path gives way first (the
// folder's middle), then the lead (its middle), and the text itself (its
// end) only when nothing else is left; never wider than `width`.
QString FittedLine(const StatusText& status, const QFontMetrics& metrics, int width);

// The line below the list, across the window's width: a sentence (what the
// running job has done, or the totals) and, at its right end, the stop button
// while a job runs or the undo button while the last trash pass can be undone.
// The sentence takes the room the buttons leave (see FittedLine), and the
// whole of it is the tooltip and the label's accessible description.
class StatusLine : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 22;

  explicit StatusLine(QWidget* parent = nullptr);

  QLabel* label() const { return label_; }
  QPushButton* stopButton() const { return stop_; }
  QPushButton* undoButton() const { return undo_; }

  // What the line says from now on.
  void SetStatus(const StatusText& status);
  void SetStopShown(bool shown);
  void SetUndoShown(bool shown);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut();

  QLabel* label_;
  QPushButton* stop_;
  QPushButton* undo_;
  StatusText status_;
};

}  // namespace quillfen
