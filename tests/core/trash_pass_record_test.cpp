// The record of the last trash pass with folder rows in it, and the undo that
// reads it: a folder row comes back to the list as a folder row.
#include "core/trash_pass_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/result_list.h"
#include "core/undo_pass.h"
#include "platform/listed_file_remover.h"
#include "platform/removal_errors.h"
#include "platform/trash_directory.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using quillfen::testing::Exists;
using quillfen::testing::Identity;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

class TrashPassRecordTest : public ::testing::Test {
 protected:
  // The variables must be set before anything is trashed, since the home trash is located through
  // them; otherwise the tests would use the real one of whoever runs them.
  void SetUp() override {
    ::setenv("HOME", home_.root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
    // Makes "build/" a folder of 4 + 2 = 6 bytes in two files with one subfolder, the figures that
    // TrashBoth writes into its row.
    tree_.Folder("start/build/sub");
    WriteBytes(tree_.Path("start/build/a.o"), "aaaa");
    WriteBytes(tree_.Path("start/build/sub/b.o"), "bb");
    WriteBytes(tree_.Path("start/c.obj"), "ccc");
    start_ = tree_.Path("start/");
    state_ = home_.Path("state");
  }

  // A pass that trashed the folder row "build/" and the file row "c.obj".
  TrashPass TrashBoth() const {
    TrashPass pass;
    pass.startFolder = start_;
    pass.startIdentity = Identity(start_);
    ListedFileRemover remover(start_, Identity(start_));
    TrashedRow folder{.path = start_ + "build/",
                      .facts = {.bytes = 6, .identity = Identity(start_ + "build")},
                      .contents = {.bytes = 6, .files = 2, .folders = 1, .holdsMount = false}};
    TrashedRow file{.path = start_ + "c.obj", .facts = {.bytes = 3, .identity = Identity(start_ + "c.obj")}};
    for (TrashedRow* row : {&folder, &file}) {
      RemovalResult result = remover.Remove(row->path, row->facts.identity, true, row->facts.bytes);
      EXPECT_TRUE(result.ok()) << result.error;
      row->placement = result.trashed;
      pass.rows.push_back(*row);
      pass.bytes += row->facts.bytes;
    }
    return pass;
  }

  TempTree home_;
  TempTree tree_;
  std::string start_;
  std::string state_;
};

TEST_F(TrashPassRecordTest, AFolderRowRoundTripsAndComesBackToTheListAsAFolderRow) {
  const TrashPass pass = TrashBoth();
  ASSERT_EQ(pass.rows.size(), 2u);
  ASSERT_EQ(SaveTrashPass(state_, pass), 0);
  // The offer of an undo counts the files inside the folder row, and the row.
  const std::optional<SavedPassSummary> summary = SavedTrashPass(state_);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->rows, 2u);
  EXPECT_EQ(summary->files, 3u);
  EXPECT_EQ(summary->folders, 1u);
  EXPECT_EQ(summary->bytes, 9u);
  int error = -1;
  std::optional<TrashPass> loaded = LoadTrashPass(state_, error);
  ASSERT_EQ(error, 0);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->rows.size(), 2u);
  const TrashedRow& folder = loaded->rows[0];
  EXPECT_EQ(folder.path, start_ + "build/");
  EXPECT_TRUE(folder.Folder());
  ASSERT_NE(folder.placement, nullptr);
  EXPECT_TRUE(folder.placement->isFolder);
  EXPECT_EQ(folder.placement->stamp, pass.rows[0].placement->stamp);
  EXPECT_EQ(folder.contents.bytes, 6u);
  EXPECT_EQ(folder.contents.files, 2u);
  EXPECT_EQ(folder.contents.folders, 1u);
  EXPECT_FALSE(loaded->rows[1].placement->isFolder);
  EXPECT_FALSE(loaded->rows[1].Folder());

  // The undo, as the window runs it from the record.
  ResultList list;
  list.AppendSelected({{.path = "/elsewhere/kept.obj", .facts = {.bytes = 9}}});
  UndoOutcome outcome;
  RestoreRows(loaded->rows, ListedFileRestoration(loaded->startFolder, loaded->startIdentity), nullptr, {}, outcome);
  ASSERT_EQ(outcome.restored.size(), 2u);
  EXPECT_EQ(ReadBytes(start_ + "build/sub/b.o"), "bb");
  EXPECT_EQ(ReadBytes(start_ + "c.obj"), "ccc");
  list.AppendSelected(RowsBack(loaded->rows, outcome.restored));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list.FolderCount(), 1u);
  EXPECT_EQ(list.SelectedFolders(), 1u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const FolderContents* contents = list.Folder(i);
    EXPECT_EQ(contents != nullptr, list.Path(i) == start_ + "build/") << list.Path(i);
    if (contents != nullptr) {
      EXPECT_EQ(contents->files, 2u);
      EXPECT_EQ(contents->folders, 1u);
      EXPECT_EQ(list.Bytes(i), 6u);
    }
  }
}

TEST_F(TrashPassRecordTest, ARecordWithoutFolderFieldsIsReadAsFiles) {
  // A record as written before folder rows went to the trash, and a line
  // naming a folder row without its fields (damaged): that one is skipped.
  const TrashPass pass = TrashBoth();
  const std::string trash = home_.Path("data/Trash");
  const FileIdentity file = pass.rows[1].facts.identity;
  const FileIdentity folder = pass.rows[1].placement->folder;
  const auto line = [&](const std::string& name, const std::string& listed) {
    return "3 " + std::to_string(file.device) + " " + std::to_string(file.inode) + " " + std::to_string(folder.device) +
           " " + std::to_string(folder.inode) + " c 5 6 3 " + trash + " " + name + " " + listed + "\n";
  };
  fs::create_directories(state_);
  WriteBytes(state_ + "/last-trash-pass", "quillfen-trash-pass-1 2 6 " + std::to_string(pass.startIdentity.device) +
                                              " " + std::to_string(pass.startIdentity.inode) + " " + start_ + "\n" +
                                              line("c.obj", start_ + "c.obj") + line("build", start_ + "build/"));
  const std::optional<SavedPassSummary> summary = SavedTrashPass(state_);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->files, 2u);
  EXPECT_EQ(summary->folders, 0u);
  int error = -1;
  const std::optional<TrashPass> loaded = LoadTrashPass(state_, error);
  ASSERT_EQ(error, 0);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->rows.size(), 1u);
  EXPECT_EQ(loaded->rows[0].path, start_ + "c.obj");
  EXPECT_FALSE(loaded->rows[0].placement->isFolder);
  EXPECT_EQ(loaded->rows[0].placement->stamp->size, 3u);
  EXPECT_EQ(loaded->rows[0].placement->trashName, "c.obj");
}

// The time and disk usage a row showed come back with it through the record,
// on a line of their own after the row's: each row's line keeps the shape
// an older reader takes (12 fields, 16 for a folder row), and a "+" line it
// cannot read is one it skips.
TEST_F(TrashPassRecordTest, ARowsTimeAndDiskUsageComeBackThroughTheRecord) {
  TrashPass pass = TrashBoth();
  pass.rows[0].facts.modified = -86'400;  // before 1970
  pass.rows[0].facts.disk = 12'288;
  pass.rows[1].facts.modified = 1'700'000'000;
  pass.rows[1].facts.disk = 4'096;
  ASSERT_EQ(SaveTrashPass(state_, pass), 0);

  const std::optional<std::string> saved = ReadBytes(state_ + "/last-trash-pass");
  ASSERT_TRUE(saved);
  std::vector<std::string> lines;
  for (std::size_t from = 0, end; (end = saved->find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(saved->substr(from, end - from));
  }
  ASSERT_EQ(lines.size(), 5u);
  for (std::size_t i = 1; i < lines.size(); i += 2) {
    const std::size_t fields = std::count(lines[i].begin(), lines[i].end(), ' ') + 1;
    EXPECT_EQ(fields, lines[i].find(" d ") != std::string::npos ? 16u : 12u) << lines[i];
    EXPECT_TRUE(lines[i + 1].starts_with("+ ")) << lines[i + 1];
  }

  int error = -1;
  const std::optional<TrashPass> loaded = LoadTrashPass(state_, error);
  ASSERT_TRUE(loaded) << error;
  ASSERT_EQ(loaded->rows.size(), 2u);
  UndoOutcome outcome;
  RestoreRows(loaded->rows, ListedFileRestoration(loaded->startFolder, loaded->startIdentity), nullptr, {}, outcome);
  ASSERT_EQ(outcome.restored.size(), 2u);
  ResultList list;
  list.AppendSelected(RowsBack(loaded->rows, outcome.restored));
  ASSERT_EQ(list.size(), 2u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TrashedRow& was = pass.rows[list.Path(i) == start_ + "build/" ? 0 : 1];
    EXPECT_EQ(list.Facts(i).modified, was.facts.modified) << list.Path(i);
    EXPECT_EQ(list.Disk(i), was.facts.disk) << list.Path(i);
  }
  EXPECT_EQ(list.Count().disk, 16'384u);
}

// A record as the build before times and disk usage wrote it (no "+" lines)
// still loads and undoes; its rows come back with no time and no disk usage.
// A damaged "+" line leaves its row so, and one after a row line that could
// not be read is not taken for the row before.
TEST_F(TrashPassRecordTest, ARecordWithoutTimesStillUndoesAndDamagedTimesAreLeftOut) {
  const TrashPass pass = TrashBoth();
  const std::string trash = home_.Path("data/Trash");
  const auto ids = [](const FileIdentity& id) { return std::to_string(id.device) + " " + std::to_string(id.inode); };
  const TrashedRow& folder = pass.rows[0];
  const TrashedRow& file = pass.rows[1];
  const auto stamp = [](const TrashedRow& row) {
    const FileStamp& at = *row.placement->stamp;
    return std::string(at.time == FileStamp::Time::kBirth ? "b " : "c ") + std::to_string(at.seconds) + " " +
           std::to_string(at.nanoseconds) + " " + std::to_string(at.size);
  };
  const std::string header = "quillfen-trash-pass-1 2 9 " + ids(pass.startIdentity) + " " + start_ + " 1 2 " +
                             "00000000000abcde\n";
  const std::string folderLine = "6 " + ids(folder.facts.identity) + " " + ids(folder.placement->folder) + " " +
                                 stamp(folder) + " " + trash + " " + folder.placement->trashName + " " + folder.path +
                                 " d 2 1 0\n";
  const std::string fileLine = "3 " + ids(file.facts.identity) + " " + ids(file.placement->folder) + " " +
                               stamp(file) + " " + trash + " " + file.placement->trashName + " " + file.path + "\n";
  struct Case {
    const char* name;
    std::string record;
    std::size_t rows;
    std::int64_t fileModified;
    std::uint64_t fileDisk;
  };
  const Case cases[] = {
      {"as written before", header + folderLine + fileLine, 2, kUnknownModified, 0},
      {"a damaged + line", header + folderLine + "+ soon 4096\n" + fileLine + "+ 5 x\n+ 6 64\n", 2, kUnknownModified,
       0},
      {"a + line after a damaged row", header + folderLine + "6 damaged\n+ 7 4096\n" + fileLine + "+ 9 512\n", 2, 9,
       512},
      {"an unknown time, a second + line", header + folderLine + fileLine + "+ - 512\n+ 9 1024\n", 2,
       kUnknownModified, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(state_);
    WriteBytes(state_ + "/last-trash-pass", c.record);
    int error = -1;
    const std::optional<TrashPass> loaded = LoadTrashPass(state_, error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->rows.size(), c.rows);
    EXPECT_EQ(loaded->id, 0xabcdeu);
    EXPECT_EQ(loaded->rows[0].facts.modified, kUnknownModified);
    EXPECT_EQ(loaded->rows[0].facts.disk, 0u);
    EXPECT_EQ(loaded->rows[1].facts.modified, c.fileModified);
    EXPECT_EQ(loaded->rows[1].facts.disk, c.fileDisk);
  }

  // The record as written before undoes: both come back where they were.
  WriteBytes(state_ + "/last-trash-pass", header + folderLine + fileLine);
  int error = -1;
  const std::optional<TrashPass> loaded = LoadTrashPass(state_, error);
  ASSERT_TRUE(loaded);
  UndoOutcome outcome;
  RestoreRows(loaded->rows, ListedFileRestoration(loaded->startFolder, loaded->startIdentity), nullptr, {}, outcome);
  EXPECT_EQ(outcome.restored.size(), 2u);
  EXPECT_EQ(outcome.failed, 0u);
  EXPECT_EQ(ReadBytes(start_ + "build/sub/b.o"), "bb");
  EXPECT_EQ(ReadBytes(start_ + "c.obj"), "ccc");
}

// The files with several links a row held come back with it through the
// record, on "=" lines after its own; a damaged one is left out, and one
// after a row line that could not be read is not taken for the row before.
TEST_F(TrashPassRecordTest, ARowsFilesWithSeveralLinksComeBackThroughTheRecord) {
  TrashPass pass = TrashBoth();
  pass.rows[0].links = {
      {.identity = {.device = 7, .inode = std::uint64_t{1} << 63}, .disk = 8192, .links = 3, .inside = 2},
      {.identity = {.device = 7, .inode = 12}, .disk = 4096, .links = 2, .inside = 1}};
  pass.rows[1].links = {{.identity = {.device = 8, .inode = 12}, .disk = 4096, .links = 4, .inside = 1}};
  ASSERT_EQ(SaveTrashPass(state_, pass), 0);
  const std::optional<std::string> saved = ReadBytes(state_ + "/last-trash-pass");
  ASSERT_TRUE(saved);
  using Link = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>;
  const auto links = [](const TrashedRow& row) {
    std::vector<Link> out;
    for (const LinkedFile& f : row.links)
      out.emplace_back(f.identity.device, f.identity.inode, f.disk, f.links, f.inside);
    return out;
  };
  struct Case {
    const char* name;
    std::string record;
  };
  const Case cases[] = {
      {"as written", *saved},
      {"damaged = lines", *saved + "= 9 9 4096\n= 9 9 4096 1 1\n= 9 9 4096 2 3\n= 9 9 4096 2 x\n"},
      {"a = line after a damaged row", *saved + "6 damaged\n= 9 9 4096 2 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(state_ + "/last-trash-pass", c.record);
    int error = -1;
    const std::optional<TrashPass> loaded = LoadTrashPass(state_, error);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(loaded->rows.size(), 2u);
    EXPECT_EQ(links(loaded->rows[0]), links(pass.rows[0]));
    EXPECT_EQ(links(loaded->rows[1]), links(pass.rows[1]));
  }
}

// The record is replaced whole or left as it was, and removed once no row is
// left to offer; the identities in it keep every bit of their 64.
TEST_F(TrashPassRecordTest, TheRecordIsReplacedWholeOrRemoved) {
  TrashPass pass = TrashBoth();
  pass.startIdentity = {.device = (std::uint64_t{1} << 40) | 5, .inode = (std::uint64_t{1} << 63) | 3};
  ASSERT_EQ(SaveTrashPass(state_, pass), 0);
  int error = -1;
  std::optional<TrashPass> loaded = LoadTrashPass(state_, error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->startIdentity, pass.startIdentity);
  EXPECT_EQ(loaded->id, 0u);
  EXPECT_EQ(loaded->rows.size(), 2u);
  const std::optional<std::string> saved = ReadBytes(state_ + "/last-trash-pass");
  ASSERT_TRUE(saved);

  // A record that cannot take the new one's place stays, and nothing of the new one is left.
  fs::rename(state_ + "/last-trash-pass", state_ + "/kept");
  fs::create_directories(state_ + "/last-trash-pass/inside");
  EXPECT_EQ(SaveTrashPass(state_, pass), EISDIR);
  EXPECT_EQ(NamesIn(state_), (std::set<std::string>{"kept", "last-trash-pass"}));
  EXPECT_EQ(ReadBytes(state_ + "/kept"), saved);
  fs::remove_all(state_ + "/last-trash-pass");
  fs::rename(state_ + "/kept", state_ + "/last-trash-pass");

  EXPECT_EQ(SaveTrashPass(state_, TrashPass{}), 0);
  EXPECT_FALSE(Exists(state_ + "/last-trash-pass"));
  EXPECT_FALSE(SavedTrashPass(state_));
  EXPECT_EQ(SaveTrashPass(state_, TrashPass{}), 0);
}

// What an undo leaves replaces the record only while the record is still its
// pass's: its id, every bit of it, as the record keeps it. A record written
// before records had an id reads as 0 and is its own pass's.
TEST_F(TrashPassRecordTest, WhatAnUndoLeftReplacesOnlyItsOwnPasssRecord) {
  TrashPass older = TrashBoth();
  older.id = (std::uint64_t{1} << 63) | 0xabc;
  ASSERT_EQ(SaveTrashPass(state_, older), 0);
  int error = -1;
  ASSERT_EQ(LoadTrashPass(state_, error)->id, older.id);

  TrashPass left = older;
  left.rows.pop_back();
  ASSERT_EQ(ReplaceUndoneTrashPass(state_, left), 0);
  EXPECT_EQ(SavedTrashPass(state_)->rows, 1u);

  TrashPass newer = older;
  newer.id = NewPassId();
  ASSERT_NE(newer.id, older.id);
  ASSERT_EQ(SaveTrashPass(state_, newer), 0);
  const std::optional<std::string> newerBytes = ReadBytes(state_ + "/last-trash-pass");
  for (const TrashPass& undone :
       {left, TrashPass{.rows = {}, .bytes = 0, .startFolder = {}, .startIdentity = {}, .id = older.id}}) {
    ASSERT_EQ(ReplaceUndoneTrashPass(state_, undone), 0);
    EXPECT_EQ(ReadBytes(state_ + "/last-trash-pass"), newerBytes);
  }
  ASSERT_EQ(ReplaceUndoneTrashPass(
                state_, TrashPass{.rows = {}, .bytes = 0, .startFolder = {}, .startIdentity = {}, .id = newer.id}),
            0);
  EXPECT_FALSE(Exists(state_ + "/last-trash-pass"));

  // No record, no id: nothing is made.
  ASSERT_EQ(ReplaceUndoneTrashPass(state_, left), 0);
  EXPECT_FALSE(Exists(state_ + "/last-trash-pass"));
}

}  // namespace
}  // namespace quillfen
