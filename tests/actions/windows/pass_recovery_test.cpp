// A trash pass killed on Windows becomes the last trash pass, as on Linux:
// the next start records what it moved, and the record is what an undo is
// offered.
#include "actions/pass_recovery.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/trash_pass_record.h"
#include "platform/trash_directory.h"
#include "platform/windows/left_trash_journal.h"
#include "platform/windows/recycle_bin.h"
#include "platform/windows/recycle_fixture.h"

namespace quillfen {
namespace {

using WindowsPassRecoveryTest = RecycleFixture;

TEST_F(WindowsPassRecoveryTest, AKilledTrashPassBecomesTheRecordOfTheLastPass) {
  const std::string state = start_ + "state";
  MakeFile("a.o", "12345");
  MakeFolder("build");
  MakeFile("build/x.c");
  MakeFile("stays.o");
  const StampedFile a = Listed("a.o");
  ASSERT_TRUE(testing::LeaveTrashJournal(state, start_.substr(0, start_.size() - 1), StartIdentity(),
                                         {{.relative = "a.o", .seen = a},
                                          {.relative = "build/", .seen = Listed("build")},
                                          {.relative = "stays.o", .seen = Listed("stays.o")}}));
  ASSERT_EQ(SendToRecycleBin(Path("a.o")).cause, RemovalCause::kNone);
  ASSERT_EQ(SendToRecycleBin(Path("build")).cause, RemovalCause::kNone);

  const RecoveryReport report = RecoverPasses(state);
  EXPECT_EQ(report.passes, 1u);
  int error = 0;
  const std::optional<TrashPass> pass = LoadTrashPass(state, error);
  ASSERT_EQ(error, 0);
  ASSERT_TRUE(pass.has_value());
  EXPECT_EQ(pass->id, 0xabu);
  EXPECT_EQ(pass->startFolder, start_);
  EXPECT_EQ(pass->bytes, 5u);
  ASSERT_EQ(pass->rows.size(), 2u);
  EXPECT_EQ(pass->rows[0].path, Path("a.o"));
  EXPECT_EQ(pass->rows[1].path, Path("build/"));
  const TrashPlacement& placement = *pass->rows[0].placement;
  EXPECT_EQ(placement.directory->path(), kShellRecycleBin);
  EXPECT_EQ(placement.file, a.identity);
  EXPECT_EQ(placement.stamp, a.stamp);  // what the undo checks the item in the bin by, kept by the record
  EXPECT_TRUE(pass->rows[1].placement->isFolder);
}

}  // namespace
}  // namespace quillfen
