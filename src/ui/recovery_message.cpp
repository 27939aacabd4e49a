/*
 * Joins a recovery report into one text: the kept items under a heading, then a paragraph for each
 * unreachable folder.
 */
#include "ui/recovery_message.h"

#include "actions/recovery_texts.h"
#include "ui/path_text.h"

namespace quillfen {
namespace {

// A box lists this many items; the rest are counted.
constexpr std::size_t kItemsNamed = 10;

}  // namespace

QString RecoveryMessage(const RecoveryReport& report) {
  QString text;
  if (!report.kept.empty()) {
    text += PathText(kKeptItemsHeading);
    for (std::size_t i = 0; i < report.kept.size() && i < kItemsNamed; ++i) {
      text += QLatin1Char('\n') + PathText(KeptItemText(report.kept[i]));
    }
    if (report.kept.size() > kItemsNamed) {
      // With 13 items kept, ten are named and this line counts 3.
      text += QStringLiteral("\n還有 %1 個項目。").arg(report.kept.size() - kItemsNamed);
    }
  }
  for (const std::string& folder : report.unreachable) {
    // The blank line only separates: without kept items the first folder opens the text.
    if (!text.isEmpty()) text += QStringLiteral("\n\n");
    text += PathText(UnreachableFolderText(folder));
  }
  return text;
}

}  // namespace quillfen
