/*
 * Writes result rows and a closing total as text lines, NUL-ended paths or JSON objects, appended
 * to a string the caller owns. AppendRow and AppendTotal each switch on the form and write
 * straight into that string. EvidenceWords, GuardKey and UtcText supply values that only the JSON
 * form uses. Optional facts are left out rather than written as empty or zero, so a missing key
 * means the fact is unknown or does not apply.
 */
#include "actions/row_output.h"

#include <chrono>
#include <cstdio>

#include "actions/json_object.h"
#include "actions/shown_name.h"
#include "actions/summary_texts.h"
#include "platform/path_form.h"
#include "text/decimal.h"

namespace quillfen {

std::vector<std::string> EvidenceWords(const FolderEvidence& evidence) {
  std::vector<std::string> words;
  if (evidence.cacheDirTag) words.emplace_back("cachedir-tag");
  if (evidence.gitIgnored) words.emplace_back("git-ignored");
  // The prefix keeps a marker apart from the fixed words, even one that is itself named
  // "git-ignored".
  for (const EvidenceMarker& marker : evidence.markers) words.push_back("marker:" + marker.name);
  return words;
}

std::string UtcText(std::int64_t seconds) {
  using namespace std::chrono;
  // Within these bounds the year has at most four digits and no sign, so the text is 20 characters
  // long; outside them the result is empty.
  constexpr std::int64_t kFirst = -62'167'219'200;  // 0000-01-01T00:00:00Z
  constexpr std::int64_t kLast = 253'402'300'799;   // 9999-12-31T23:59:59Z
  if (seconds < kFirst || seconds > kLast) return {};
  const sys_seconds time{std::chrono::seconds{seconds}};
  // floor rounds down also before 1970. For -1 the day is 1969-12-31 and the clock 23:59:59;
  // rounding toward zero would give 1970-01-01 and a negative time of day.
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{time - day};
  char text[64];  // room for any int the compiler might fear
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

namespace {

// `path` as the system writes it; a copy in `scratch` only where the forms
// differ, so that a Linux listing copies no path.
std::string_view InSystemForm(std::string_view path, std::string& scratch) {
  // On other systems the returned view points into `scratch`, which must therefore outlive the
  // view and be empty on entry, since the path is appended to it.
  if constexpr (kSystemPathForm == PathForm::kPosix) return path;
  AppendInForm(scratch, path);
  return scratch;
}

void AddModified(JsonObject& row, std::int64_t modified) {
  // An unknown time writes no key. A known one beyond UtcText's range, such as 253402300800, still
  // writes its seconds but no "modified_utc".
  if (modified == kUnknownModified) return;
  row.Signed("modified", modified);
  if (const std::string utc = UtcText(modified); !utc.empty()) row.String("modified_utc", utc);
}

}  // namespace

void AppendRow(std::string& out, OutputForm form, std::string_view path, std::uint64_t bytes,
               const FolderContents* contents, Guard guard, std::optional<std::uint64_t> disk,
               std::int64_t modified) {
  switch (form) {
    case OutputForm::kLines:
      AppendDecimal(out, bytes);
      out += '\t';
      AppendShownName(out, path);
      out += '\n';
      return;
    case OutputForm::kNul:
      // No escaping is needed, because a path cannot hold a NUL.
      AppendInForm(out, path);
      out += '\0';
      return;
    case OutputForm::kJson: {
      JsonObject row(out);
      std::string scratch;
      row.String("path", InSystemForm(path, scratch)).Number("bytes", bytes);
      if (disk) row.Number("disk", *disk);
      // The path's ending alone makes the row a folder's; without `contents` it gets "folder":true
      // and no counts.
      if (path.ends_with('/')) {
        row.Bool("folder", true);
        if (contents != nullptr) {
          row.Number("files", contents->files).Number("folders", contents->folders).Bool("mount", contents->holdsMount);
          if (!contents->evidence.empty()) row.Strings("evidence", EvidenceWords(contents->evidence));
        }
      }
      if (guard != Guard::None) row.String("guard", GuardKey(guard));
      AddModified(row, modified);
      // The object has to be closed before the line break, which ends the record and is no part of
      // the JSON.
      row.Close();
      out += '\n';
      return;
    }
  }
}

std::string_view GuardKey(Guard guard) {
  switch (guard) {
    case Guard::None:
      break;
    // Both share one word, so the output does not tell a tracked row from one that holds something
    // tracked.
    case Guard::Tracked:
    case Guard::HoldsTracked:
      return "tracked";
    case Guard::OwnGit:
      return "own-git";
    case Guard::KeepFile:
      return "keep-file";
    case Guard::IndexUnread:
      return "index-unread";
  }
  return {};
}

void AppendTotal(std::string& out, OutputForm form, std::uint64_t files, std::uint64_t folders, std::uint64_t bytes,
                 std::optional<std::uint64_t> disk) {
  switch (form) {
    case OutputForm::kLines:
      AppendDecimal(out, bytes);
      out += "\t共 ";
      // Folders are named only when there are some: 3 files, 0 folders and 1200 bytes give
      // "1200\t共 3 個檔案".
      out += FilesAndFoldersText(files, folders, folders > 0);
      out += '\n';
      return;
    // Each NUL-ended field is a path, so a total would be read as one more.
    case OutputForm::kNul:
      return;
    case OutputForm::kJson:
    {
      JsonObject total(out);
      total.Number("files", files).Number("folders", folders).Number("bytes", bytes);
      if (disk) total.Number("disk", *disk);
      total.Close();
    }
      out += '\n';
      return;
  }
}

}  // namespace quillfen
