/*
 * Turns search and removal counts into one text and redraws it over the previous one on the
 * terminal. Both go through Show, which holds back texts that come within 100 ms of the last one
 * drawn and records that a line is on screen, so that Clear erases only what was drawn.
 */
#include "cli/progress_line.h"

#include "core/size_text.h"
#include "platform/write_all.h"

namespace quillfen {
namespace {

constexpr std::chrono::milliseconds kEvery{100};

}  // namespace

void ProgressLine::ShowSearch(const SearchProgress& progress) {
  if (!on_) return;
  Show("搜尋中：已讀取 " + std::to_string(progress.foldersRead) + " 個資料夾，找到 " +
           std::to_string(progress.filesFound) + " 個檔案，" + ShortSizeText(progress.bytesFound),
       false);
}

void ProgressLine::ShowRemoval(const RemovalProgress& progress, bool recycle) {
  if (!on_) return;
  Show(std::string(recycle ? "丟到資源回收筒中：" : "刪除中：") + std::to_string(progress.done) + " / " +
           std::to_string(progress.total) + " 個檔案，" + ShortSizeText(progress.bytesDone) + " / " +
           ShortSizeText(progress.bytesTotal),
       progress.done == progress.total);
}

void ProgressLine::Show(const std::string& text, bool last) {
  const auto now = std::chrono::steady_clock::now();
  // The final removal count passes regardless, so 50 / 50 is shown even 10 ms after 49 / 50.
  if (now < next_ && !last) return;
  next_ = now + kEvery;
  // Back to the start of the line, the text, and the rest of the old line cleared.
  WriteAll(fd_, "\r" + text + "\x1b[K");
  shown_ = true;
}

void ProgressLine::Clear() {
  if (!shown_) return;
  WriteAll(fd_, "\r\x1b[K");
  shown_ = false;
}

}  // namespace quillfen
