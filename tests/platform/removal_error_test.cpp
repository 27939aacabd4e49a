/*
 * Pins how an action and an errno value become a RemovalError. The first test runs ErrorOf over a
 * table and compares whole errors with ones built by Failure; the second changes one error by hand
 * to see when it counts as stopped. No file is touched: the path is only carried into the error.
 */
#include "platform/removal_error.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "removal_errors.h"

namespace quillfen {
namespace {

using quillfen::testing::Failure;

// The errno values the removal's own steps give meanings to become causes at
// the boundary; any other stays the system's, with its value (the trash's
// own refusals come as causes from UserTrash, trash_test).
TEST(ErrorOf, TurnsTheMeaningsErrnoValuesCarriedIntoCauses) {
  struct Case {
    RemovalAction action;
    int code;
    RemovalError error;
  };
  const std::string p = "/s/a.o";
  constexpr auto kDelete = RemovalAction::kDelete;
  constexpr auto kTrash = RemovalAction::kTrash;
  constexpr auto kRestore = RemovalAction::kRestore;
  // The same code reads differently by action: ESTALE is kNotListedFile for a delete or a trashing
  // but kOriginalFolderChanged for a restore. A cause with a meaning of its own is expected with
  // code 0, Failure's default; only kSystem carries the errno value along.
  const Case cases[] = {
      {kDelete, ESTALE, Failure(kDelete, p, RemovalCause::kNotListedFile)},
      {kTrash, ESTALE, Failure(kTrash, p, RemovalCause::kNotListedFile)},
      {kTrash, EXDEV, Failure(kTrash, p, RemovalCause::kSystem, EXDEV)},
      {kDelete, ENOENT, Failure(kDelete, p, RemovalCause::kSystem, ENOENT)},
      {kTrash, EEXIST, Failure(kTrash, p, RemovalCause::kSystem, EEXIST)},
      {kRestore, EEXIST, Failure(kRestore, p, RemovalCause::kPlaceTaken)},
      {kRestore, ESTALE, Failure(kRestore, p, RemovalCause::kOriginalFolderChanged)},
      {kRestore, ENOENT, Failure(kRestore, p, RemovalCause::kNoLongerInTrash)},
      {kRestore, EXDEV, Failure(kRestore, p, RemovalCause::kSystem, EXDEV)},
      {kRestore, EACCES, Failure(kRestore, p, RemovalCause::kSystem, EACCES)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf(c.action, p, c.code), c.error) << static_cast<int>(c.action) << " " << c.code;
    EXPECT_TRUE(ErrorOf(c.action, p, c.code).failed());
  }
}

TEST(RemovalError, OnlyAFolderRowBackUnderItsNameCountsAsStopped) {
  RemovalError stopped = Failure(RemovalAction::kDelete, "/s/build/", RemovalCause::kStopped);
  EXPECT_TRUE(stopped.stopped());
  // The cause stays kStopped here, so setting keptAs alone has to turn stopped() false.
  stopped.keptAs = "/s/.aside";
  EXPECT_FALSE(stopped.stopped());
  EXPECT_FALSE(Failure(RemovalAction::kDelete, "/s/build/", RemovalCause::kSystem, EIO).stopped());
  EXPECT_FALSE(RemovalError{}.failed());
}

}  // namespace
}  // namespace quillfen
