#include "jobs/job_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "../core/reference_search.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using namespace quillfen::testing;

// Runs the event loop until `done` holds; false after 20 s.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > 20000) return false;
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
  return true;
}

Rows ListRows(const ResultList& list) {
  Rows rows;
  for (std::size_t i = 0; i < list.size(); ++i) rows.emplace_back(std::string(list.Path(i)), list.Bytes(i));
  return rows;
}

void ManyFiles(const TempTree& tree, int count) {
  for (int i = 0; i < count; ++i) tree.File("many/" + std::to_string(i % 100) + "/" + std::to_string(i) + ".bak", i);
}

struct Events {
  std::vector<JobController::Job> started, finished;
  int progress = 0;
  std::vector<RemovalFailure> failures;
  std::vector<std::pair<std::size_t, RemovalFailure>> undoFailures;
  std::vector<std::string> searchFailures;
  std::size_t finishedBeforeSearchFailure = 0;
  explicit Events(JobController& jobs) {
    QObject::connect(&jobs, &JobController::searchFailed, [this](const std::string& reason) {
      searchFailures.push_back(reason);
      finishedBeforeSearchFailure = finished.size();
    });
    QObject::connect(&jobs, &JobController::undoFailed, [this](std::size_t count, const RemovalFailure& first) {
      undoFailures.emplace_back(count, first);
    });
    QObject::connect(&jobs, &JobController::jobStarted, [this](JobController::Job job) { started.push_back(job); });
    QObject::connect(&jobs, &JobController::jobFinished, [this](JobController::Job job) { finished.push_back(job); });
    QObject::connect(&jobs, &JobController::searchProgress, [this] { ++progress; });
    QObject::connect(&jobs, &JobController::removalProgress, [this] { ++progress; });
    QObject::connect(&jobs, &JobController::removalFailed,
                     [this](const RemovalFailure& failure) { failures.push_back(failure); });
  }
};

TEST(JobController, SearchHandsOverTheSortedRowsOfOneWalkPerMask) {
  TempTree tree;
  ManyFiles(tree, 3000);
  tree.File("a.obj", 7);
  tree.File("sub/b.tds", 9);
  JobController jobs;
  Events events(jobs);
  Options options;
  options.ticked = {true, true, true, true, true, false, true};
  Mirror(options, jobs.searchOptions());
  jobs.StartSearch({tree.root(), false, ""});
  EXPECT_TRUE(jobs.Busy());
  EXPECT_TRUE(jobs.list().empty());
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(events.started, std::vector{JobController::Job::Search});
  EXPECT_EQ(events.finished, std::vector{JobController::Job::Search});
  EXPECT_EQ(ListRows(jobs.list()), Sorted(Reference(tree.root(), options)));  // path order is a total order here
  EXPECT_EQ(jobs.list().SortDirection(), 1);
  EXPECT_FALSE(jobs.lastSearch().stopped);
  EXPECT_EQ(jobs.lastSearch().unreadable, 0u);
}

TEST(JobController, AFailedSearchListsNothingAndSaysWhyOnce) {
  TempTree tree;
  tree.File("a.bak", 1);
  tree.File("sub/b.bak", 2);
  const SearchRequest request{tree.root(), true, "*.bak"};
  struct Case {
    SearchFunction search;
    const char* reason;
  };
  const Case cases[] = {
      {[](auto&&...) -> SearchOutcome { throw std::bad_alloc(); }, "記憶體不足"},
      {[](auto&&...) -> SearchOutcome { throw std::length_error("vector::reserve"); }, "vector::reserve"},
      // A walk that failed hands back its failure; whatever rows came with it stay unlisted.
      {[](const SearchRequest& request, const LiveSearchOptions& options, const std::atomic<bool>& stop,
          const std::atomic<bool>& abandon, const std::function<void(const SearchProgress&)>& progress) {
         SearchOutcome outcome = RunSearch(request, options, stop, abandon, progress);
         outcome.failure = "no more handles";
         return outcome;
       },
       "no more handles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    JobController jobs;
    Events events(jobs);
    jobs.StartSearch(request);  // a list to lose
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    ASSERT_EQ(jobs.list().size(), 2u);

    jobs.StartSearch(request, c.search);
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    EXPECT_TRUE(jobs.list().empty());
    EXPECT_EQ(events.searchFailures, std::vector<std::string>{c.reason});
    EXPECT_EQ(events.finishedBeforeSearchFailure, 2u);  // the window is idle when it is told
    ASSERT_TRUE(jobs.lastSearch().failure.has_value());
    EXPECT_EQ(*jobs.lastSearch().failure, c.reason);

    // The next search starts afresh.
    jobs.StartSearch(request);
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    EXPECT_EQ(jobs.list().size(), 2u);
    EXPECT_FALSE(jobs.lastSearch().failure.has_value());
    EXPECT_EQ(events.searchFailures.size(), 1u);
  }
}

TEST(JobController, AHeaderClickDuringASearchChoosesTheColumnItEndsSortedBy) {
  TempTree tree;
  ManyFiles(tree, 2000);
  JobController jobs;
  jobs.StartSearch({tree.root(), true, "*.bak"});
  jobs.ColumnClick(kSizeColumn);  // no rows yet: only the column and the direction change
  EXPECT_EQ(jobs.list().SortDirection(), -1);
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  const ResultList& list = jobs.list();
  ASSERT_EQ(list.size(), 2000u);
  for (std::size_t i = 1; i < list.size(); ++i) ASSERT_LE(list.Bytes(i - 1), list.Bytes(i));
}

TEST(JobController, StopListsWhatWasFoundAndDestructionDuringASearchReturns) {
  TempTree tree;
  ManyFiles(tree, 5000);
  {
    JobController jobs;
    jobs.StartSearch({tree.root(), true, "*"});
    jobs.Stop();
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    EXPECT_TRUE(jobs.lastSearch().stopped);
    EXPECT_LT(jobs.list().size(), 5000u);
  }
  auto jobs = std::make_unique<JobController>();
  jobs->StartSearch({tree.root(), true, "*"});
  jobs->Abandon();
  jobs.reset();  // waits for the worker, which an abandoned search ends at once
  SUCCEED();
}

TEST(JobController, LargeListsSortOnAWorkerAndSelectionFollowsTheRows) {
  JobController jobs;
  Events events(jobs);
  ResultList& list = jobs.list();
  const std::size_t count = JobController::kSortInPlaceBelow + 1000;
  list.BeginUpdate();
  for (std::size_t i = 0; i < count; ++i) list.Append("/r/" + std::to_string(i), (i * 7919) % count);
  list.EndUpdate();
  for (std::size_t i = 0; i < count; i += 3) list.SetSelected(i, true);
  std::vector<std::string> selected;
  for (std::size_t i = 0; i < count; ++i) {
    if (list.Selected(i)) selected.emplace_back(list.Path(i));
  }
  jobs.ColumnClick(kSizeColumn);  // direction 0 stays 0: ascending
  EXPECT_EQ(jobs.running(), JobController::Job::Sort);
  jobs.ColumnClick(kSizeColumn);  // during the sort: sorted again afterwards, the same way
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(events.finished, std::vector{JobController::Job::Sort});
  for (std::size_t i = 1; i < count; ++i) ASSERT_LE(list.Bytes(i - 1), list.Bytes(i));
  std::vector<std::string> after;
  for (std::size_t i = 0; i < count; ++i) {
    if (list.Selected(i)) after.emplace_back(list.Path(i));
  }
  std::sort(selected.begin(), selected.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, selected);
}

TEST(JobController, RemovalStopsAtAFailureOrAStopAndDropsTheRowsRemoved) {
  JobController jobs;
  Events events(jobs);
  ResultList& list = jobs.list();
  for (const char* path : {"/r/a", "/r/b", "/r/c", "/r/d"}) list.Append(path, 1);
  list.SelectAll();
  std::vector<std::pair<std::string, bool>> calls;
  jobs.StartRemoval(false, [&](const RemovalItem& item, bool recycle) {
    calls.emplace_back(std::string(item.path), recycle);
    return item.path == "/r/c" ? RemovalResult{5, "refused"} : RemovalResult{};
  });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{"/r/a", false}, {"/r/b", false}, {"/r/c", false}}));
  ASSERT_EQ(events.failures.size(), 1u);
  EXPECT_EQ(events.failures[0].path, "/r/c");
  EXPECT_EQ(ListRows(list), (Rows{{"/r/c", 1}, {"/r/d", 1}}));
  EXPECT_TRUE(list.Selected(0) && list.Selected(1));

  // A stop ends the pass after the file at hand, with no failure to tell.
  calls.clear();
  jobs.StartRemoval(true, [&](const RemovalItem& item, bool) {
    calls.emplace_back(std::string(item.path), true);
    jobs.Stop();  // as if pressed during this file
    return RemovalResult{};
  });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(events.failures.size(), 1u);
  EXPECT_EQ(ListRows(list), (Rows{{"/r/d", 1}}));
  EXPECT_TRUE(list.Selected(0));
}

TEST(JobController, RemovalNeverFollowsAFolderSwappedForALinkAfterTheSearch) {
  TempTree tree;
  TempTree outside;
  tree.File("a/b.obj", 3);
  tree.File("c.obj", 4);
  outside.File("b.obj", 5);
  JobController jobs;
  Events events(jobs);
  jobs.StartSearch({tree.root(), true, "*.obj"});
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  ASSERT_EQ(ListRows(jobs.list()), (Rows{{tree.Path("a/b.obj"), 3}, {tree.Path("c.obj"), 4}}));

  // Before Delete is pressed, folder a becomes a link to another folder with a b.obj.
  std::filesystem::remove_all(tree.Path("a"));
  tree.Link(outside.root(), "a");
  jobs.list().SelectAll();
  jobs.StartRemoval(false);
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_TRUE(std::filesystem::exists(outside.Path("b.obj")));
  EXPECT_TRUE(std::filesystem::exists(tree.Path("c.obj")));  // the pass stopped at the first row
  ASSERT_EQ(events.failures.size(), 1u);
  EXPECT_EQ(events.failures[0].path, tree.Path("a/b.obj"));
  EXPECT_EQ(jobs.list().size(), 2u);
}

// A trash pass through a stand-in remover: every file "moved" and given a place.
void TrashAll(JobController& jobs, const std::vector<std::string>& paths) {
  for (const std::string& path : paths) jobs.list().Append(path, 10);
  jobs.list().SelectAll();
  jobs.StartRemoval(true, [](const RemovalItem& item, bool recycle) {
    RemovalResult result;
    if (recycle) result.trashed = std::make_shared<TrashPlacement>(TrashPlacement{nullptr, std::string(item.path), {}, {}});
    return result;
  });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
}

TEST(JobController, UndoPutsBackWhatItCanLastFirstAndTellsWhatStayed) {
  JobController jobs;
  Events events(jobs);
  TrashAll(jobs, {"/r/a", "/r/b", "/r/c", "/r/d"});
  EXPECT_TRUE(jobs.list().empty());
  ASSERT_TRUE(jobs.CanUndo());
  EXPECT_EQ(jobs.lastPass().kind, PassSummary::Kind::Trashed);
  EXPECT_EQ(jobs.lastPass().files, 4u);
  EXPECT_EQ(jobs.lastPass().bytes, 40u);

  std::vector<std::string> tried;
  jobs.StartUndo([&](const TrashedRow& row) {
    tried.push_back(row.path);
    EXPECT_EQ(row.placement->trashName, row.path);
    return row.path == "/r/c" ? RemovalResult{EEXIST, "taken"} : RemovalResult{};
  });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(tried, (std::vector<std::string>{"/r/d", "/r/c", "/r/b", "/r/a"}));
  // Back in the list's order, selected; the one that stayed is told once.
  EXPECT_EQ(ListRows(jobs.list()), (Rows{{"/r/a", 10}, {"/r/b", 10}, {"/r/d", 10}}));
  EXPECT_EQ(jobs.list().SelectedCount(), 3u);
  ASSERT_EQ(events.undoFailures.size(), 1u);
  EXPECT_EQ(events.undoFailures[0].first, 1u);
  EXPECT_EQ(events.undoFailures[0].second.path, "/r/c");
  EXPECT_TRUE(events.failures.empty());
  EXPECT_EQ(jobs.lastPass().kind, PassSummary::Kind::Restored);
  EXPECT_EQ(jobs.lastPass().files, 3u);
  EXPECT_EQ(jobs.lastPass().notRestored, 1u);
  EXPECT_FALSE(jobs.CanUndo());  // offered once
}

TEST(JobController, AStoppedUndoKeepsTheFilesNotTriedOffered) {
  JobController jobs;
  TrashAll(jobs, {"/r/a", "/r/b", "/r/c"});
  std::vector<std::string> tried;
  jobs.StartUndo([&](const TrashedRow& row) {
    tried.push_back(row.path);
    jobs.Stop();  // as if pressed during this file
    return RemovalResult{};
  });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(tried, (std::vector<std::string>{"/r/c"}));
  EXPECT_TRUE(jobs.lastPass().stopped);
  ASSERT_TRUE(jobs.CanUndo());
  jobs.StartUndo([&](const TrashedRow& row) {
    tried.push_back(row.path);
    return RemovalResult{};
  });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(tried, (std::vector<std::string>{"/r/c", "/r/b", "/r/a"}));
  EXPECT_EQ(ListRows(jobs.list()), (Rows{{"/r/a", 10}, {"/r/b", 10}, {"/r/c", 10}}));
  EXPECT_FALSE(jobs.CanUndo());
}

TEST(JobController, TheUndoIsOfferedUntilTheNextSearchOrRemovalAndNeverForPermanentOnes) {
  TempTree tree;
  JobController jobs;
  TrashAll(jobs, {"/r/a"});
  ASSERT_TRUE(jobs.CanUndo());
  jobs.StartSearch({tree.root(), true, "*.x"});
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_FALSE(jobs.CanUndo());

  TrashAll(jobs, {"/r/b"});
  ASSERT_TRUE(jobs.CanUndo());
  jobs.StartRemoval(true, [](const RemovalItem&, bool) { return RemovalResult{}; });  // nothing selected
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_FALSE(jobs.CanUndo());

  jobs.list().Append("/r/c", 1);
  jobs.list().SelectAll();
  jobs.StartRemoval(false, [](const RemovalItem&, bool) { return RemovalResult{}; });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(jobs.lastPass().kind, PassSummary::Kind::Deleted);
  EXPECT_FALSE(jobs.CanUndo());
}

TEST(JobController, ATrashPassUndoneReturnsTheVeryFilesToTheirFolders) {
  TempTree tree;
  TempTree data;
  const std::string oldData = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
  ::setenv("XDG_DATA_HOME", data.Path("share").c_str(), 1);
  tree.File("a.obj", 3);
  tree.File("sub/b.obj", 4);
  const FileIdentity a = Identity(tree.Path("a.obj"));
  const FileIdentity b = Identity(tree.Path("sub/b.obj"));
  JobController jobs;
  Events events(jobs);
  jobs.StartSearch({tree.root(), true, "*.obj"});
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  jobs.list().SelectAll();
  jobs.StartRemoval(true);
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  ASSERT_TRUE(events.failures.empty()) << events.failures[0].error;
  EXPECT_FALSE(std::filesystem::exists(tree.Path("a.obj")));
  ASSERT_TRUE(jobs.CanUndo());
  jobs.StartUndo();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_TRUE(events.undoFailures.empty());
  EXPECT_EQ(Identity(tree.Path("a.obj")), a);
  EXPECT_EQ(Identity(tree.Path("sub/b.obj")), b);
  EXPECT_TRUE(std::filesystem::is_empty(data.Path("share/Trash/info")));
  EXPECT_EQ(ListRows(jobs.list()), (Rows{{tree.Path("a.obj"), 3}, {tree.Path("sub/b.obj"), 4}}));
  EXPECT_EQ(jobs.list().Identity(0), a);
  if (oldData.empty()) {
    ::unsetenv("XDG_DATA_HOME");
  } else {
    ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  }
}

}  // namespace
}  // namespace quillfen

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
