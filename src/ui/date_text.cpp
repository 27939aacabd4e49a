/*
 * Formats file times and a sample date for column sizing, both through kDateFormat, so a width
 * measured from the sample suits the dates shown.
 */
#include "ui/date_text.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "platform/row_facts.h"

namespace quillfen {

QString ModifiedText(std::int64_t seconds) {
  if (seconds == kUnknownModified) return {};
  return QDateTime::fromSecsSinceEpoch(seconds).toString(QString::fromLatin1(kDateFormat));
}

QString WidestDateText() {
  return QDateTime(QDate(2000, 12, 28), QTime(23, 59)).toString(QString::fromLatin1(kDateFormat));
}

}  // namespace quillfen
