#include "ui/list_columns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

#include "ui/date_text.h"
#include "ui/report_view.h"

namespace quillfen {

void LayOutListColumns(ReportView& view, int gained) {
  const QFontMetrics metrics = view.fontMetrics();
  const int dateWidth = metrics.horizontalAdvance(WidestDateText()) + 2 * metrics.averageCharWidth();
  // The width rows have once a vertical scroll bar shows; kept the same
  // without one, so that the columns do not jump as the list fills.
  const int rows =
      view.width() - 2 * view.frameWidth() - view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
  const int room = rows - kNameColumnWidth - kSizeColumnWidth;
  const bool dated = room >= dateWidth;
  view.header()->setSectionHidden(kModifiedSection, !dated);
  view.setColumnWidth(kSizeSection, kSizeColumnWidth);
  if (dated) view.setColumnWidth(kModifiedSection, dateWidth);
  // Without the date it gets what the list gained beyond its default width.
  view.setColumnWidth(kNameSection, dated ? rows - kSizeColumnWidth - dateWidth : kNameColumnWidth + gained);
}

}  // namespace quillfen
