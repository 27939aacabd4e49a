#pragma once

#include <QDialog>
#include <QString>

class QSpinBox;

namespace quillfen {

// Asks for the idle filter of the next searches: how many days a row's
// project must have been idle to be listed, 0 for every row. The spin box
// has its label as its buddy and its name for screen readers; Enter takes
// the value, Escape keeps the old one.
class IdleDaysDialog final : public QDialog {
  Q_OBJECT

 public:
  IdleDaysDialog(int days, QWidget* parent);

  int Days() const;
  QSpinBox* daysBox() const { return days_; }

 private:
  QSpinBox* days_;
};

// The list menu's item for the filter, with the days it holds now.
QString IdleDaysActionText(int days);

}  // namespace quillfen
