#include "actions/row_output.h"

#include "actions/json_object.h"
#include "actions/shown_name.h"
#include "actions/summary_texts.h"
#include "text/decimal.h"

namespace quillfen {

std::vector<std::string> EvidenceWords(const FolderEvidence& evidence) {
  std::vector<std::string> words;
  if (evidence.cacheDirTag) words.emplace_back("cachedir-tag");
  if (evidence.gitIgnored) words.emplace_back("git-ignored");
  for (const EvidenceMarker& marker : evidence.markers) words.push_back("marker:" + marker.name);
  return words;
}

void AppendRow(std::string& out, OutputForm form, std::string_view path, std::uint64_t bytes,
               const FolderContents* contents, Guard guard, std::optional<std::uint64_t> disk) {
  switch (form) {
    case OutputForm::kLines:
      AppendDecimal(out, bytes);
      out += '\t';
      AppendShownName(out, path);
      out += '\n';
      return;
    case OutputForm::kNul:
      out.append(path);
      out += '\0';
      return;
    case OutputForm::kJson: {
      JsonObject row(out);
      row.String("path", path).Number("bytes", bytes);
      if (disk) row.Number("disk", *disk);
      if (path.ends_with('/')) {
        row.Bool("folder", true);
        if (contents != nullptr) {
          row.Number("files", contents->files).Number("folders", contents->folders).Bool("mount", contents->holdsMount);
          if (!contents->evidence.empty()) row.Strings("evidence", EvidenceWords(contents->evidence));
        }
      }
      if (guard != Guard::None) row.String("guard", GuardKey(guard));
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
    case Guard::Tracked:
    case Guard::HoldsTracked:
      return "tracked";
    case Guard::OwnGit:
      return "own-git";
    case Guard::KeepFile:
      return "keep-file";
  }
  return {};
}

void AppendTotal(std::string& out, OutputForm form, std::uint64_t files, std::uint64_t folders, std::uint64_t bytes,
                 std::optional<std::uint64_t> disk) {
  switch (form) {
    case OutputForm::kLines:
      AppendDecimal(out, bytes);
      out += "\t共 ";
      out += FilesAndFoldersText(files, folders, folders > 0);
      out += '\n';
      return;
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
