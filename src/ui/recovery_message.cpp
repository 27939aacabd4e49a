/*
 * Builds the plain text for a recovery report: kept items first, a line each up to a cap, then a
 * sentence for each unreachable folder.
 */
#include "ui/recovery_message.h"

#include "ui/path_text.h"

namespace quillfen {
namespace {

// A box lists this many items; the rest are counted.
constexpr std::size_t kItemsNamed = 10;

}  // namespace

QString RecoveryMessage(const RecoveryReport& report) {
  QString text;
  if (!report.kept.empty()) {
    text += QStringLiteral("上次的刪除在完成前中斷了。下列項目不是列出的檔案，原名又已被占用，無法放回原處：");
    for (std::size_t i = 0; i < report.kept.size() && i < kItemsNamed; ++i) {
      const KeptItem& item = report.kept[i];
      text += QStringLiteral("\n「%1」現在位於%2「%3」")
                  .arg(PathText(item.listedPath), item.inTrash ? QStringLiteral("資源回收筒中的") : QString(),
                       PathText(item.wherePath));
    }
    // With 13 kept items, ten are named above and this line counts the other 3.
    if (report.kept.size() > kItemsNamed) {
      text += QStringLiteral("\n還有 %1 個項目。").arg(report.kept.size() - kItemsNamed);
    }
  }
  for (const std::string& folder : report.unreachable) {
    // Separates paragraphs only when something precedes, so the text never opens with blank lines.
    if (!text.isEmpty()) text += QStringLiteral("\n\n");
    text += QStringLiteral("上次在「%1」的刪除在完成前中斷了，而這個資料夾已不存在或已變更，無法完成。")
                .arg(PathText(folder));
  }
  return text;
}

}  // namespace quillfen
