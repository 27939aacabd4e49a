// The record of the last trash pass with folder rows in it, and the undo that
// reads it: a folder row comes back to the list as a folder row.
#include "core/trash_pass_record.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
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
  void SetUp() override {
    ::setenv("HOME", home_.root().c_str(), 1);
    ::setenv("XDG_DATA_HOME", home_.Path("data").c_str(), 1);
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
