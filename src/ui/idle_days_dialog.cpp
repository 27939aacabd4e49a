#include "ui/idle_days_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "settings/user_choices.h"

namespace quillfen {

IdleDaysDialog::IdleDaysDialog(int days, QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("閒置天數"));
  auto* label = new QLabel(QString::fromUtf8("閒置天數(&D)："), this);
  auto* about = new QLabel(QString::fromUtf8("只列出所屬專案至少這麼多天沒有變動的項目；0 為不篩選"), this);
  about->setWordWrap(true);
  days_ = new QSpinBox(this);
  days_->setRange(0, kMaxIdleDays);
  days_->setValue(days);
  days_->setSuffix(QString::fromUtf8(" 天"));
  days_->setSpecialValueText(QString::fromUtf8("不篩選"));
  days_->setAccessibleName(QString::fromUtf8("閒置天數"));
  days_->setAccessibleDescription(about->text());
  label->setBuddy(days_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(about);
  layout->addWidget(label);
  layout->addWidget(days_);
  layout->addWidget(buttons);
  days_->setFocus();
  days_->selectAll();
}

int IdleDaysDialog::Days() const { return days_->value(); }

QString IdleDaysActionText(int days) {
  return days == 0 ? QString::fromUtf8("閒置天數(&I)：不篩選…") : QString::fromUtf8("閒置天數(&I)：%1 天…").arg(days);
}

}  // namespace quillfen
