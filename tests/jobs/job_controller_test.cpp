#include "jobs/job_controller.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

#include "../core/list_fixture.h"
#include "../core/reference_search.h"
#include "actions/removal_texts.h"
#include "gate.h"
#include "listing_search.h"
#include "platform/removal_errors.h"
#include "platform/stamped_file.h"
#include "scoped_variable.h"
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

// Gives the controller a list as a search would, and waits for it.
void Load(JobController& jobs, std::vector<ListedFile> files, std::optional<FileIdentity> start = std::nullopt) {
  jobs.StartSearch(CustomSearch("/r/", "*"), Listing(std::move(files), start));
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
}

void Tick(JobController& jobs, const Options& options) {
  for (std::size_t k = 0; k < options.ticked.size(); ++k) jobs.SetBuiltInTicked(k, options.ticked[k]);
  jobs.SetSubdirectories(options.subdir);
}

struct Events {
  std::vector<JobController::Job> started, finished;
  int progress = 0;
  int listChanges = 0;  // steps, each told once before and once after
  bool changing = false;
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
    QObject::connect(&jobs, &JobController::listAboutToChange, [this] {
      EXPECT_FALSE(changing);
      changing = true;
    });
    QObject::connect(&jobs, &JobController::listChanged, [this] {
      EXPECT_TRUE(changing);
      changing = false;
      ++listChanges;
    });
    QObject::connect(&jobs, &JobController::searchProgress, [this] { ++progress; });
    QObject::connect(&jobs, &JobController::removalProgress, [this] { ++progress; });
    QObject::connect(&jobs, &JobController::removalFailed,
                     [this](const RemovalFailure& failure) { failures.push_back(failure); });
  }
};

TEST(JobController, SearchHandsOverTheSortedRowsOfOneWalkPerMask) {
  TempTree tree;
  ManyFiles(tree, 300);
  tree.File("a.obj", 7);
  tree.File("sub/b.tds", 9);
  JobController jobs;
  Events events(jobs);
  Options options;
  options.ticked = {true, true, true, true, true, false, true};
  Tick(jobs, options);
  jobs.StartSearch({.startFolder = tree.root(), .custom = false, .customText = ""});
  EXPECT_TRUE(jobs.Busy());
  EXPECT_TRUE(jobs.list().empty());
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(events.started, std::vector{JobController::Job::Search});
  EXPECT_EQ(events.finished, std::vector{JobController::Job::Search});
  EXPECT_EQ(ListRows(jobs.list()), Sorted(Reference(tree.root(), options)));  // path order is a total order here
  EXPECT_EQ(jobs.list().SortDirection(), 1);
  EXPECT_FALSE(jobs.lastSearch().stopped);
  EXPECT_EQ(jobs.lastSearch().unreadable, 0u);
  EXPECT_EQ(events.listChanges, 2);  // emptied, then filled
}

TEST(JobController, AFailedSearchListsNothingAndSaysWhyOnce) {
  TempTree tree;
  tree.File("a.bak", 1);
  tree.File("sub/b.bak", 2);
  const SearchRequest request = CustomSearch(tree.root(), "*.bak");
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
         outcome.summary.failure = "no more handles";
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
  ManyFiles(tree, 200);
  // The click lands before the walk reads the sort column, or after it: the
  // search ends sorted by the clicked column either way, ascending.
  for (const bool clickFirst : {true, false}) {
    SCOPED_TRACE(clickFirst ? "click before the column is read" : "click after the column is read");
    Gate gate;
    JobController jobs;
    Events events(jobs);
    jobs.StartSearch(CustomSearch(tree.root(), "*.bak"),
                     [&](const SearchRequest& request, const LiveSearchOptions& options, const std::atomic<bool>& stop,
                         const std::atomic<bool>& abandon, const std::function<void(const SearchProgress&)>& progress) {
                       if (clickFirst) gate.Wait();
                       SearchOutcome outcome = RunSearch(request, options, stop, abandon, progress);
                       if (!clickFirst) gate.Wait();
                       return outcome;
                     });
    ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 1; }));
    jobs.ColumnClick(SortColumn::kSize);  // no rows yet: only the column and the direction change
    EXPECT_EQ(jobs.list().SortDirection(), -1);
    EXPECT_EQ(jobs.phase(), JobController::Phase::Searching);
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    EXPECT_EQ(events.finished, std::vector{JobController::Job::Search});
    const ResultList& list = jobs.list();
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list.SortColumn(), SortColumn::kSize);
    EXPECT_FALSE(list.SortedDescending());
    for (std::size_t i = 1; i < list.size(); ++i) ASSERT_LE(list.Bytes(i - 1), list.Bytes(i));
    // Emptied, filled, and sorted again only when the walk had read the name column.
    EXPECT_EQ(events.listChanges, clickFirst ? 2 : 3);
  }
}

// A search that finds `found` and then waits for a stop, as a long walk
// would; `ended` is set as it returns, to whether it was abandoned.
SearchFunction UntilStopped(Gate& gate, std::vector<ListedFile> found, std::atomic<int>* ended = nullptr) {
  return [&gate, found, ended](const SearchRequest&, const LiveSearchOptions&, const std::atomic<bool>& stop,
                               const std::atomic<bool>& abandon, const std::function<void(const SearchProgress&)>&) {
    gate.Wait();
    while (!stop) std::this_thread::yield();
    SearchOutcome outcome;
    outcome.summary.stopped = true;
    if (!abandon) outcome.rows = MakeRows(found);
    if (ended != nullptr) *ended = abandon ? 2 : 1;
    return outcome;
  };
}

TEST(JobController, StopListsWhatWasFoundAndDestructionDuringASearchReturns) {
  {
    Gate gate;
    gate.Open();
    JobController jobs;
    jobs.StartSearch(CustomSearch("/r/", "*"),
                     UntilStopped(gate, {{.path = "/r/a", .bytes = 1}, {.path = "/r/b", .bytes = 2}}));
    ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 1; }));
    EXPECT_TRUE(jobs.Busy());
    jobs.Stop();
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    EXPECT_TRUE(jobs.lastSearch().stopped);
    EXPECT_EQ(ListRows(jobs.list()), (Rows{{"/r/a", 1}, {"/r/b", 2}}));
  }
  // Closing: the worker is told nothing it finds is wanted, the controller
  // waits for it to end, and nothing is told to a window that is gone.
  Gate gate;
  std::atomic<int> ended{0};
  auto jobs = std::make_unique<JobController>();
  int finished = 0;
  QObject::connect(jobs.get(), &JobController::jobFinished, [&] { ++finished; });
  jobs->StartSearch(CustomSearch("/r/", "*"), UntilStopped(gate, {{.path = "/r/a", .bytes = 1}}, &ended));
  ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 1; }));
  jobs->Abandon();
  gate.Open();
  jobs.reset();
  EXPECT_EQ(ended, 2);                // returned, abandoned, before the controller was gone
  QCoreApplication::processEvents();  // whatever the worker posted went with the controller
  EXPECT_EQ(finished, 0);
}

// Rows "/r/<i>", their sizes scattered over [0, count).
std::vector<ListedFile> ScatteredSizes(std::size_t count) {
  std::vector<ListedFile> files;
  files.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    files.push_back({.path = "/r/" + std::to_string(i), .bytes = (i * 7919) % count});
  return files;
}

std::vector<std::string> SelectedPaths(const ResultList& list) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list.Selected(i)) out.emplace_back(list.Path(i));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// SortCopy held at a gate, each call counted.
struct GatedSort {
  Gate gate;
  std::atomic<int> calls{0};
  SortFunction Function() {
    return [this](const std::vector<ResultRow>& rows, SortColumn column, bool descending, bool ranked) {
      if (calls++ == 0) gate.Wait();
      return SortCopy(rows, column, descending, ranked);
    };
  }
};

// A list too long to sort on the window's thread, its rows' sizes
// scattered, and a controller whose first sort waits at a gate.
class LargeList : public ::testing::Test {
 protected:
  void SetUp() override { Load(jobs, ScatteredSizes(count)); }

  GatedSort sort;
  JobController jobs{nullptr, sort.Function()};
  Events events{jobs};
  const std::size_t count = JobController::kSortInPlaceBelow + 1000;
};

TEST_F(LargeList, SortsOnAWorkerAndSelectionFollowsTheRows) {
  for (std::size_t i = 0; i < count; i += 3) ASSERT_TRUE(jobs.SetSelected(i, i + 1, true));
  const std::vector<std::string> selected = SelectedPaths(jobs.list());
  const int changesBefore = events.listChanges;

  jobs.ColumnClick(SortColumn::kSize);  // direction 1 becomes -1: ascending
  EXPECT_EQ(jobs.phase(), JobController::Phase::Sorting);
  EXPECT_EQ(jobs.running(), JobController::Job::Sort);
  ASSERT_TRUE(WaitFor([&] { return sort.gate.Waiting() == 1; }));
  // During the sort: the selection may change (its flags live apart from the
  // rows the worker reads), and a click is sorted by afterwards.
  EXPECT_TRUE(jobs.SetSelected(1, 2, true));
  jobs.ColumnClick(SortColumn::kSize);  // -1 becomes 1: descending
  EXPECT_TRUE(jobs.list().SortedDescending());
  sort.gate.Open();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(sort.calls, 2);
  EXPECT_EQ(events.finished, (std::vector{JobController::Job::Search, JobController::Job::Sort}));
  EXPECT_EQ(events.listChanges, changesBefore + 2);  // one step per sort
  const ResultList& list = jobs.list();
  for (std::size_t i = 1; i < count; ++i) ASSERT_GE(list.Bytes(i - 1), list.Bytes(i));
  std::vector<std::string> expected = selected;
  expected.push_back("/r/1");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SelectedPaths(list), expected);
}

TEST_F(LargeList, SelectAllAndARangeDuringASortAreCarriedIntoTheNewOrder) {
  jobs.ColumnClick(SortColumn::kSize);
  ASSERT_TRUE(WaitFor([&] { return sort.gate.Waiting() == 1; }));
  std::vector<std::string> kept;  // what stays selected: all but the first 100 rows of the old order
  for (std::size_t i = 100; i < count; ++i) kept.emplace_back(jobs.list().Path(i));
  std::sort(kept.begin(), kept.end());
  EXPECT_TRUE(jobs.SelectAll());
  EXPECT_TRUE(jobs.SetSelected(0, 100, false));
  sort.gate.Open();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  const ResultList& list = jobs.list();
  for (std::size_t i = 1; i < count; ++i) ASSERT_LE(list.Bytes(i - 1), list.Bytes(i));
  EXPECT_EQ(SelectedPaths(list), kept);
  EXPECT_EQ(list.SelectedCount(), count - 100);
}

// A view takes back a range it changed while a sort runs on the worker: the
// restore reaches the sorted rows, and a removal pass refuses it.
TEST_F(LargeList, ARestoreDuringASortIsCarriedAndAPassRefusesIt) {
  for (std::size_t i = 0; i < 200; i += 2) ASSERT_TRUE(jobs.SetSelected(i, i + 1, true));
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < 200; i += 2) expected.emplace_back(jobs.list().Path(i));
  expected.emplace_back(jobs.list().Path(count - 1));
  std::sort(expected.begin(), expected.end());
  jobs.ColumnClick(SortColumn::kSize);
  ASSERT_TRUE(WaitFor([&] { return sort.gate.Waiting() == 1; }));
  RowSelection::Saved saved;
  jobs.list().Selection().Save(30, 170, saved);
  ASSERT_TRUE(jobs.SetSelected(30, 170, true));           // the view's change...
  ASSERT_TRUE(jobs.SetSelected(count - 1, count, true));  // ...and one outside what was saved
  ASSERT_TRUE(jobs.RestoreSelection(saved));              // ...taken back
  sort.gate.Open();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(SelectedPaths(jobs.list()), expected);
  EXPECT_EQ(jobs.list().SelectedCount(), expected.size());

  RowSelection::Saved none;
  jobs.list().Selection().Save(0, count, none);
  jobs.StartRemoval(false, [](const RemovalItem& item, bool) {
    return RemovalResult{.error = ErrorOf(RemovalAction::kDelete, item.path, EACCES)};
  });
  EXPECT_FALSE(jobs.RestoreSelection(none));
  EXPECT_EQ(jobs.list().SelectedCount(), expected.size());
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
}

TEST(JobController, AFailedSortKeepsTheOrderAndSaysWhy) {
  JobController jobs(
      nullptr, [](const std::vector<ResultRow>&, SortColumn, bool, bool) -> SortedCopy { throw std::bad_alloc(); });
  Events events(jobs);
  std::vector<std::string> reasons;
  QObject::connect(&jobs, &JobController::sortFailed, [&](const std::string& reason) {
    EXPECT_EQ(events.finished.back(), JobController::Job::Sort);  // told after the job is over
    reasons.push_back(reason);
  });
  const std::size_t count = JobController::kSortInPlaceBelow + 10;
  Load(jobs, ScatteredSizes(count));
  ASSERT_TRUE(jobs.SetSelected(5, 6, true));
  const std::string selected(jobs.list().Path(5));
  jobs.ColumnClick(SortColumn::kSize);
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  ASSERT_EQ(reasons.size(), 1u);
  EXPECT_FALSE(reasons[0].empty());
  EXPECT_EQ(jobs.list().size(), count);
  EXPECT_EQ(SelectedPaths(jobs.list()), std::vector<std::string>{selected});
  EXPECT_EQ(jobs.list().Path(5), selected);
}

TEST_F(LargeList, AfterALargeRemovalTheWorkerSortsAndAClickDuringItIsSortedByNext) {
  jobs.ColumnClick(SortColumn::kSize);  // a large list: sorted on the worker
  ASSERT_TRUE(WaitFor([&] { return sort.gate.Waiting() == 1; }));
  sort.gate.Open();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  const int sortsBefore = sort.calls;
  // Ten rows scattered through the list go; the pass fails at the last one selected.
  for (std::size_t i = 0; i < count; i += count / 10) ASSERT_TRUE(jobs.SetSelected(i, i + 1, true));
  ASSERT_TRUE(jobs.SetSelected(count - 1, count, true));  // kept: the pass fails there
  const std::string failing(jobs.list().Path(count - 1));
  jobs.StartRemoval(false, [&](const RemovalItem& item, bool) {
    return item.path == failing ? RemovalResult{.error = ErrorOf(RemovalAction::kDelete, item.path, EACCES)}
                                : RemovalResult{};
  });
  ASSERT_TRUE(WaitFor([&] { return sort.calls == sortsBefore + 1; }));
  EXPECT_EQ(jobs.phase(), JobController::Phase::Sorting);
  EXPECT_EQ(jobs.running(), JobController::Job::Removal);
  EXPECT_FALSE(jobs.SelectNone());  // the pass's rows stay as they are until it ends
  EXPECT_EQ(jobs.list().size(), count - 10);
  EXPECT_TRUE(events.failures.empty());  // told once the job is over
  jobs.ColumnClick(SortColumn::kName);
  EXPECT_EQ(jobs.phase(), JobController::Phase::Sorting);
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(sort.calls, sortsBefore + 2);
  EXPECT_EQ(std::count(events.finished.begin(), events.finished.end(), JobController::Job::Removal), 1);
  ASSERT_EQ(events.failures.size(), 1u);
  EXPECT_EQ(events.failures[0].path, failing);
  const ResultList& list = jobs.list();
  ASSERT_EQ(list.size(), count - 10);
  const bool descending = list.SortedDescending();
  EXPECT_EQ(descending, list.SortDirection() == 1);
  for (std::size_t i = 1; i < list.size(); ++i) {
    const int compared = ComparePaths(list.Path(i - 1), list.Path(i));
    ASSERT_TRUE(descending ? compared >= 0 : compared <= 0) << i;
  }
  EXPECT_EQ(SelectedPaths(list), std::vector<std::string>{failing});
  EXPECT_TRUE(jobs.SelectNone());
}

TEST(JobController, RemovalStopsAtAFailureOrAStopAndDropsTheRowsRemoved) {
  JobController jobs;
  Events events(jobs);
  Load(jobs, {{.path = "/r/a", .bytes = 1},
              {.path = "/r/b", .bytes = 1},
              {.path = "/r/c", .bytes = 1},
              {.path = "/r/d", .bytes = 1}});
  ASSERT_TRUE(jobs.SelectAll());
  const ResultList& list = jobs.list();
  std::vector<std::pair<std::string, bool>> calls;
  jobs.StartRemoval(false, [&](const RemovalItem& item, bool recycle) {
    calls.emplace_back(std::string(item.path), recycle);
    return item.path == "/r/c" ? RemovalResult{.error = ErrorOf(RemovalAction::kDelete, item.path, EIO)}
                               : RemovalResult{};
  });
  EXPECT_EQ(jobs.RemovalTotal(), (std::pair<std::size_t, std::uint64_t>{4, 4}));
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(jobs.lastPass().files, 2u);
  EXPECT_EQ(jobs.lastPass().bytes, 2u);  // the two it took, not the four it was given
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, bool>>{{"/r/a", false}, {"/r/b", false}, {"/r/c", false}}));
  ASSERT_EQ(events.failures.size(), 1u);
  EXPECT_EQ(events.failures[0].path, "/r/c");
  EXPECT_EQ(ListRows(list), (Rows{{"/r/c", 1}, {"/r/d", 1}}));
  EXPECT_TRUE(list.Selected(0) && list.Selected(1));

  // A stop ends the pass after the file at hand, with no failure to tell.
  calls.clear();
  Gate gate;
  jobs.StartRemoval(true, [&](const RemovalItem& item, bool) {
    calls.emplace_back(std::string(item.path), true);
    gate.Wait();
    return RemovalResult{};
  });
  ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 1; }));
  jobs.Stop();  // pressed during this file
  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(jobs.lastPass().bytes, 1u);
  EXPECT_EQ(events.failures.size(), 1u);
  EXPECT_EQ(ListRows(list), (Rows{{"/r/d", 1}}));
  EXPECT_TRUE(list.Selected(0));
}

// The whole list's count, which the totals read on every selection change,
// is counted as each step changes the list and stays as it is meanwhile.
TEST(JobController, TheListsCountFollowsEveryChangeOfTheList) {
  JobController jobs;
  const auto expectCounted = [&](const char* after) {
    const RowCount counted = jobs.list().Count();
    EXPECT_EQ(jobs.ListCount().files, counted.files) << after;
    EXPECT_EQ(jobs.ListCount().bytes, counted.bytes) << after;
    EXPECT_EQ(jobs.ListCount().freed, counted.freed) << after;
  };
  expectCounted("nothing yet");
  Load(jobs, {{.path = "/r/a", .bytes = 1}, {.path = "/r/b", .bytes = 20}, {.path = "/r/c", .bytes = 300}});
  EXPECT_EQ(jobs.ListCount().bytes, 321u);
  expectCounted("a search");
  ASSERT_TRUE(jobs.SetSelected(1, 3, true));
  EXPECT_EQ(jobs.ListCount().files, 3u);
  jobs.ColumnClick(SortColumn::kSize);
  expectCounted("a sort");
  jobs.StartRemoval(false, [](const RemovalItem&, bool) { return RemovalResult{}; });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  ASSERT_EQ(jobs.list().size(), 1u);
  EXPECT_EQ(jobs.ListCount().bytes, 1u);
  expectCounted("a removal");
  jobs.StartSearch(CustomSearch("/r/", "*"), [](auto&&...) -> SearchOutcome { throw std::bad_alloc(); });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(jobs.ListCount().files, 0u);
  expectCounted("a failed search");
}

TEST(JobController, ARemovalThatThrowsEndsAtItsFileAndTellsWhy) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* reason;
  };
  const Case cases[] = {
      {"a runtime error", [] { throw std::runtime_error("disk on fire"); }, "disk on fire"},
      {"no memory", [] { throw std::bad_alloc(); }, "記憶體不足"},
      {"not an exception class", [] { throw 42; }, "未知的錯誤"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JobController jobs;
    Events events(jobs);
    Load(jobs, {{.path = "/r/a", .bytes = 1}, {.path = "/r/b", .bytes = 2}, {.path = "/r/c", .bytes = 3}});
    jobs.SelectAll();
    jobs.StartRemoval(false, [&](const RemovalItem& item, bool) {
      if (item.path == "/r/b") c.raise();
      return RemovalResult{};
    });
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    EXPECT_EQ(events.finished.back(), JobController::Job::Removal);
    ASSERT_EQ(events.failures.size(), 1u);
    EXPECT_EQ(events.failures[0].path, "/r/b");
    EXPECT_EQ(RemovalFailureText(events.failures[0]), c.reason);
    // The file before is gone; the file at hand and those after stay, selected.
    EXPECT_EQ(ListRows(jobs.list()), (Rows{{"/r/b", 2}, {"/r/c", 3}}));
    EXPECT_EQ(Flags(jobs.list()), (std::vector<bool>{true, true}));
    EXPECT_EQ(jobs.lastPass().files, 1u);
  }
}

TEST(JobController, TheSelectionHoldsWhileARemovalPassWorksOnIt) {
  JobController jobs;
  Events events(jobs);
  Load(jobs, {{.path = "/r/a", .bytes = 1}, {.path = "/r/b", .bytes = 2}, {.path = "/r/c", .bytes = 3}});
  ASSERT_TRUE(jobs.SetSelected(0, 2, true));
  Gate gate;
  std::vector<std::string> removed;
  std::mutex removedLock;
  jobs.StartRemoval(true, [&](const RemovalItem& item, bool) {
    gate.Wait();
    std::lock_guard lock(removedLock);
    removed.emplace_back(item.path);
    return RemovalResult{};
  });
  ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 1; }));
  EXPECT_FALSE(jobs.SelectionOpen());
  EXPECT_FALSE(jobs.SelectAll());
  EXPECT_FALSE(jobs.SelectNone());
  EXPECT_FALSE(jobs.SetSelected(2, 3, true));
  EXPECT_EQ(Flags(jobs.list()), (std::vector<bool>{true, true, false}));
  jobs.ColumnClick(SortColumn::kSize);  // the rows stay where they are
  EXPECT_EQ(jobs.list().SortColumn(), SortColumn::kName);
  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(removed, (std::vector<std::string>{"/r/a", "/r/b"}));
  EXPECT_EQ(ListRows(jobs.list()), (Rows{{"/r/c", 3}}));
  EXPECT_TRUE(jobs.SelectAll());
  EXPECT_EQ(jobs.list().SelectedCount(), 1u);
}

TEST(JobController, ProgressReachesTheWindowThreadWhileTheWorkerWaits) {
  // The worker's reports arrive through the mailbox's wake-up while the job
  // still runs, in the order posted.
  Gate gate;
  JobController jobs;
  std::vector<std::uint64_t> seen;
  QObject::connect(&jobs, &JobController::searchProgress,
                   [&](const SearchProgress& progress) { seen.push_back(progress.foldersRead); });
  jobs.StartSearch(CustomSearch("/r/", "*"),
                   [&](const SearchRequest&, const LiveSearchOptions&, const std::atomic<bool>&,
                       const std::atomic<bool>&, const std::function<void(const SearchProgress&)>& progress) {
                     for (std::uint64_t i = 1; i <= 3; ++i)
                       progress(SearchProgress{
                           .foldersRead = i, .unreadable = 0, .filesFound = 0, .bytesFound = 0, .currentFolder = ""});
                     gate.Wait();
                     return SearchOutcome{};
                   });
  ASSERT_TRUE(WaitFor([&] { return seen.size() == 3; }));
  EXPECT_TRUE(jobs.Busy());
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 2, 3}));
  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
}

TEST(JobController, RemovalNeverFollowsAFolderSwappedForALinkAfterTheSearch) {
  TempTree tree;
  TempTree outside;
  tree.File("a/b.obj", 3);
  tree.File("c.obj", 4);
  outside.File("b.obj", 5);
  JobController jobs;
  Events events(jobs);
  jobs.StartSearch(CustomSearch(tree.root(), "*.obj"));
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  ASSERT_EQ(ListRows(jobs.list()), (Rows{{tree.Path("a/b.obj"), 3}, {tree.Path("c.obj"), 4}}));

  // Before Delete is pressed, folder a becomes a link to another folder with a b.obj.
  std::filesystem::remove_all(tree.Path("a"));
  tree.Link(outside.root(), "a");
  jobs.SelectAll();
  jobs.StartRemoval(false);
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_TRUE(std::filesystem::exists(outside.Path("b.obj")));
  EXPECT_TRUE(std::filesystem::exists(tree.Path("c.obj")));  // the pass stopped at the first row
  ASSERT_EQ(events.failures.size(), 1u);
  EXPECT_EQ(events.failures[0].path, tree.Path("a/b.obj"));
  EXPECT_EQ(jobs.list().size(), 2u);
}

// A listed file unlinked after the search and made again under its name
// (ext4 gives it the old inode number at once) is never taken, in either
// mode: the pass stops at it, naming it, and the new file keeps its bytes.
TEST(JobController, RemovalNeverTakesAFileMadeAgainUnderAListedNameAfterTheSearch) {
  for (const bool recycle : {false, true}) {
    SCOPED_TRACE(recycle ? "to the trash" : "for good");
    TempTree home;
    ScopedVariable data("XDG_DATA_HOME", home.Path("data"));
    ScopedVariable state("XDG_STATE_HOME", home.Path("state"));
    TempTree tree;
    tree.File("b.obj", 3);
    tree.File("c.obj", 4);
    JobController jobs;
    Events events(jobs);
    jobs.StartSearch(CustomSearch(tree.root(), "*.obj"));
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    ASSERT_EQ(ListRows(jobs.list()), (Rows{{tree.Path("b.obj"), 3}, {tree.Path("c.obj"), 4}}));

    StampedFile listed;
    ASSERT_EQ(ReadStampedFile(AT_FDCWD, tree.Path("b.obj").c_str(), listed), 0);
    for (StampedFile now = listed;
         now.stamp.seconds == listed.stamp.seconds && now.stamp.nanoseconds == listed.stamp.nanoseconds;) {
      std::filesystem::remove(tree.Path("b.obj"));
      WriteBytes(tree.Path("b.obj"), "a new file");
      ASSERT_EQ(ReadStampedFile(AT_FDCWD, tree.Path("b.obj").c_str(), now), 0);
    }
    jobs.SelectAll();
    jobs.StartRemoval(recycle);
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    EXPECT_EQ(ReadBytes(tree.Path("b.obj")), "a new file");
    EXPECT_TRUE(std::filesystem::exists(tree.Path("c.obj")));  // the pass stopped at the first row
    ASSERT_EQ(events.failures.size(), 1u);
    EXPECT_EQ(events.failures[0].path, tree.Path("b.obj"));
    EXPECT_EQ(std::get<RemovalError>(events.failures[0].error),
              Failure(recycle ? RemovalAction::kTrash : RemovalAction::kDelete, tree.Path("b.obj"),
                      RemovalCause::kNotListedFile));
    EXPECT_EQ(jobs.list().size(), 2u);
  }
}

// A trash pass through a stand-in remover: every file "moved" and given a place.
void TrashAll(JobController& jobs, const std::vector<std::string>& paths) {
  std::vector<ListedFile> files;
  for (const std::string& path : paths) files.push_back({.path = path, .bytes = 10});
  Load(jobs, files);
  jobs.SelectAll();
  jobs.StartRemoval(true, [](const RemovalItem& item, bool recycle) {
    RemovalResult result;
    if (recycle)
      result.trashed = std::make_shared<TrashPlacement>(TrashPlacement{nullptr, std::string(item.path), {}, {}});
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
    return row.path == "/r/c" ? RemovalResult{.error = ErrorOf(RemovalAction::kRestore, row.path, EEXIST)}
                              : RemovalResult{};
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
  // The file whose place was taken stays offered, and a second undo tries it alone.
  ASSERT_TRUE(jobs.CanUndo());
  tried.clear();
  jobs.StartUndo([&](const TrashedRow& row) {
    tried.push_back(row.path);
    return RemovalResult{};
  });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(tried, (std::vector<std::string>{"/r/c"}));
  EXPECT_EQ(ListRows(jobs.list()), (Rows{{"/r/a", 10}, {"/r/b", 10}, {"/r/c", 10}, {"/r/d", 10}}));
  EXPECT_FALSE(jobs.CanUndo());
}

// The list with the rows that come back is made on the worker from the
// selection as the undo began; what the user selects meanwhile still counts.
TEST(JobController, SelectionChangesDuringAnUndoAreKeptAndTheRowsThatComeBackAreSelected) {
  struct Case {
    const char* name;
    std::function<void(JobController&)> during;
    std::vector<bool> selected;  // a, b, c, d, e once the undo is over
  };
  const std::vector<Case> cases{
      {"none", [](JobController&) {}, {false, true, true, true, false}},
      {"a range", [](JobController& jobs) { jobs.SetSelected(0, 2, true); }, {true, true, true, true, false}},
      {"select all", [](JobController& jobs) { jobs.SelectAll(); }, {true, true, true, true, true}},
      {"a range taken back",
       [](JobController& jobs) {
         RowSelection::Saved saved;
         jobs.list().Selection().Save(0, 3, saved);
         jobs.SetSelected(0, 3, true);
         jobs.RestoreSelection(saved);  // as a Shift+click moved on takes its rows back
       },
       {false, true, true, true, false}},
      {"select none, then e",
       [](JobController& jobs) {
         jobs.SelectNone();
         jobs.SetSelected(2, 3, true);  // e: the rows left are a, b, e
       },
       {false, false, true, true, true}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    JobController jobs;
    Load(jobs, {{.path = "/r/a", .bytes = 1},
                {.path = "/r/b", .bytes = 2},
                {.path = "/r/c", .bytes = 4},
                {.path = "/r/d", .bytes = 8},
                {.path = "/r/e", .bytes = 16}});
    ASSERT_TRUE(jobs.SetSelected(2, 4, true));  // c and d go to the trash
    jobs.StartRemoval(true, [](const RemovalItem& item, bool) {
      RemovalResult result;
      result.trashed = std::make_shared<TrashPlacement>(TrashPlacement{nullptr, std::string(item.path), {}, {}});
      return result;
    });
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    ASSERT_EQ(ListRows(jobs.list()), (Rows{{"/r/a", 1}, {"/r/b", 2}, {"/r/e", 16}}));
    ASSERT_TRUE(jobs.SetSelected(1, 2, true));  // b

    Gate gate;
    jobs.StartUndo([&](const TrashedRow&) {
      gate.Wait();
      return RemovalResult{};
    });
    EXPECT_EQ(jobs.RemovalTotal(), (std::pair<std::size_t, std::uint64_t>{2, 12}));
    ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 1; }));
    test.during(jobs);
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    const ResultList& list = jobs.list();
    ASSERT_EQ(ListRows(list), (Rows{{"/r/a", 1}, {"/r/b", 2}, {"/r/c", 4}, {"/r/d", 8}, {"/r/e", 16}}));
    std::vector<bool> selected;
    std::size_t count = 0;
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      selected.push_back(list.Selected(i));
      count += list.Selected(i) ? 1 : 0;
      bytes += list.Selected(i) ? list.Bytes(i) : 0;
    }
    EXPECT_EQ(selected, test.selected);
    EXPECT_EQ(list.SelectedCount(), count);
    EXPECT_EQ(list.SelectedBytes(), bytes);
    EXPECT_EQ(jobs.lastPass().bytes, 12u);
  }
}

TEST(JobController, AStoppedUndoKeepsTheFilesNotTriedOffered) {
  JobController jobs;
  TrashAll(jobs, {"/r/a", "/r/b", "/r/c"});
  std::vector<std::string> tried;
  Gate gate;
  jobs.StartUndo([&](const TrashedRow& row) {
    tried.push_back(row.path);
    gate.Wait();
    return RemovalResult{};
  });
  ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 1; }));
  jobs.Stop();  // pressed during this file
  gate.Open();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(tried, (std::vector<std::string>{"/r/c"}));
  EXPECT_TRUE(jobs.lastPass().stopped);
  ASSERT_TRUE(jobs.CanUndo());
  jobs.StartUndo([&](const TrashedRow& row) {
    tried.push_back(row.path);
    return RemovalResult{};
  });
  EXPECT_EQ(jobs.RemovalTotal(), (std::pair<std::size_t, std::uint64_t>{2, 20}));  // the two left, 10 bytes each
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(tried, (std::vector<std::string>{"/r/c", "/r/b", "/r/a"}));
  EXPECT_EQ(ListRows(jobs.list()), (Rows{{"/r/a", 10}, {"/r/b", 10}, {"/r/c", 10}}));
  EXPECT_FALSE(jobs.CanUndo());
}

// A worker that runs out of memory making a list-sized part of a job's end:
// the rows a removal pass keeps and the list an undo brings back are then
// made on the window's thread, with the same outcome; the record of a trash
// pass is made before any file moves, so a pass that cannot make it moves
// nothing.
TEST(JobController, AJobWhoseWorkerRunsOutOfMemoryEndsAsItWouldHave) {
  struct Case {
    ListStep failing;
    Rows rows;  // once the trash pass (b and d selected) and an undo are over
    std::vector<bool> selected;
    bool moved;  // whether the pass moved b and d
  };
  const Case cases[] = {
      {ListStep::KeptRows, {{"/r/a", 1}, {"/r/b", 2}, {"/r/c", 4}, {"/r/d", 8}}, {true, true, false, true}, true},
      {ListStep::AppendedRows, {{"/r/a", 1}, {"/r/b", 2}, {"/r/c", 4}, {"/r/d", 8}}, {true, true, false, true}, true},
      {ListStep::TrashRecord, {{"/r/a", 1}, {"/r/b", 2}, {"/r/c", 4}, {"/r/d", 8}}, {false, true, false, true}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(static_cast<int>(test.failing));
    std::mutex stepsLock;
    std::vector<ListStep> steps;
    JobController jobs(nullptr, SortCopy, [&](ListStep step) {
      std::lock_guard lock(stepsLock);
      steps.push_back(step);
      if (step == test.failing) throw std::bad_alloc();
    });
    Events events(jobs);
    Load(jobs, {{.path = "/r/a", .bytes = 1},
                {.path = "/r/b", .bytes = 2},
                {.path = "/r/c", .bytes = 4},
                {.path = "/r/d", .bytes = 8}});
    ASSERT_TRUE(jobs.SetSelected(1, 2, true));
    ASSERT_TRUE(jobs.SetSelected(3, 4, true));
    std::vector<std::string> moved;
    jobs.StartRemoval(true, [&](const RemovalItem& item, bool) {
      moved.emplace_back(item.path);
      RemovalResult result;
      result.trashed = std::make_shared<TrashPlacement>(TrashPlacement{nullptr, std::string(item.path), {}, {}});
      return result;
    });
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    if (!test.moved) {
      EXPECT_TRUE(moved.empty());
      ASSERT_EQ(events.failures.size(), 1u);
      EXPECT_EQ(RemovalFailureText(events.failures[0]), "記憶體不足");
      EXPECT_FALSE(jobs.CanUndo());
      EXPECT_EQ(ListRows(jobs.list()), test.rows);
      EXPECT_EQ(Flags(jobs.list()), test.selected);
      continue;
    }
    EXPECT_EQ(moved, (std::vector<std::string>{"/r/b", "/r/d"}));
    EXPECT_TRUE(events.failures.empty());
    EXPECT_EQ(ListRows(jobs.list()), (Rows{{"/r/a", 1}, {"/r/c", 4}}));
    EXPECT_EQ(Flags(jobs.list()), (std::vector<bool>{false, false}));
    ASSERT_TRUE(jobs.CanUndo());

    // During the undo a is selected, on the list the window shows.
    Gate gate;
    jobs.StartUndo([&](const TrashedRow&) {
      gate.Wait();
      return RemovalResult{};
    });
    ASSERT_TRUE(WaitFor([&] { return gate.Waiting() == 1; }));
    ASSERT_TRUE(jobs.SetSelected(0, 1, true));
    gate.Open();
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    EXPECT_EQ(ListRows(jobs.list()), test.rows);
    EXPECT_EQ(Flags(jobs.list()), test.selected);
    EXPECT_EQ(jobs.list().SelectedCount(), 3u);
    EXPECT_EQ(jobs.list().SelectedBytes(), 11u);
    EXPECT_EQ(jobs.lastPass().files, 2u);
    EXPECT_EQ(jobs.lastPass().bytes, 10u);
    EXPECT_EQ(std::count(steps.begin(), steps.end(), test.failing), 1);  // the worker did reach the step
  }
}

TEST(JobController, TheUndoIsOfferedUntilTheNextSearchOrRemovalAndNeverForPermanentOnes) {
  TempTree tree;
  JobController jobs;
  TrashAll(jobs, {"/r/a"});
  ASSERT_TRUE(jobs.CanUndo());
  jobs.StartSearch(CustomSearch(tree.root(), "*.x"));
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_FALSE(jobs.CanUndo());

  TrashAll(jobs, {"/r/b"});
  ASSERT_TRUE(jobs.CanUndo());
  jobs.StartRemoval(true, [](const RemovalItem&, bool) { return RemovalResult{}; });  // nothing selected
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_FALSE(jobs.CanUndo());

  Load(jobs, {{.path = "/r/c", .bytes = 1}});
  jobs.SelectAll();
  jobs.StartRemoval(false, [](const RemovalItem&, bool) { return RemovalResult{}; });
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(jobs.lastPass().kind, PassSummary::Kind::Deleted);
  EXPECT_FALSE(jobs.CanUndo());
}

// Whether the next worker thread fails to start, as on a system out of
// threads. Only the test's thread sets it, before asking for a job.
bool g_failThreadStart = false;

std::thread StartOrFail(std::function<void()> body) {
  if (g_failThreadStart) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  return std::thread(std::move(body));
}

// A job whose thread cannot start changes nothing: the list, its selection
// and the undo on offer stay; no job starts; the window is told why. A sort
// that cannot start ends its job with the rows in their order.
TEST(JobController, AJobWhoseThreadCannotStartChangesNothingAndSaysWhy) {
  struct Case {
    const char* name;
    JobController::Job job;
    std::function<void(JobController&)> ask;
  };
  const auto remove = [](const RemovalItem&, bool) { return RemovalResult{}; };
  const std::vector<Case> cases = {
      {"search", JobController::Job::Search, [](JobController& jobs) { jobs.StartSearch(CustomSearch("/r/", "*")); }},
      {"trash pass", JobController::Job::Removal, [&](JobController& jobs) { jobs.StartRemoval(true, remove); }},
      {"permanent pass", JobController::Job::Removal, [&](JobController& jobs) { jobs.StartRemoval(false, remove); }},
      {"undo", JobController::Job::Undo,
       [](JobController& jobs) { jobs.StartUndo([](const TrashedRow&) { return RemovalResult{}; }); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_failThreadStart = false;
    JobController jobs(nullptr, SortCopy, {}, StartOrFail);
    // Rows listed, one selected, and the undo of a trash pass on offer.
    Load(jobs, {{.path = "/r/a", .bytes = 1}, {.path = "/r/b", .bytes = 2}, {.path = "/r/c", .bytes = 3}});
    ASSERT_TRUE(jobs.SetSelected(0, 1, true));
    jobs.StartRemoval(true, [](const RemovalItem& item, bool) {
      RemovalResult result;
      result.trashed = std::make_shared<TrashPlacement>(TrashPlacement{nullptr, std::string(item.path), {}, {}});
      return result;
    });
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    ASSERT_TRUE(jobs.CanUndo());
    ASSERT_TRUE(jobs.SetSelected(0, 1, true));
    const Rows before = ListRows(jobs.list());
    const std::size_t selectedBefore = jobs.list().SelectedCount();
    const bool undoBefore = jobs.CanUndo();

    Events events(jobs);
    std::vector<std::pair<JobController::Job, std::string>> notStarted;
    QObject::connect(&jobs, &JobController::jobNotStarted,
                     [&](JobController::Job job, const std::string& reason) { notStarted.emplace_back(job, reason); });
    g_failThreadStart = true;
    c.ask(jobs);
    ASSERT_EQ(notStarted.size(), 1u);
    EXPECT_EQ(notStarted[0].first, c.job);
    EXPECT_EQ(notStarted[0].second, "系統資源暫時不足");
    EXPECT_FALSE(jobs.Busy());
    EXPECT_TRUE(events.started.empty());
    EXPECT_EQ(events.listChanges, 0);
    EXPECT_EQ(ListRows(jobs.list()), before);
    EXPECT_EQ(jobs.list().SelectedCount(), selectedBefore);
    EXPECT_EQ(jobs.CanUndo(), undoBefore);

    // Once threads start again, the same request runs.
    g_failThreadStart = false;
    c.ask(jobs);
    EXPECT_TRUE(jobs.Busy());
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    EXPECT_EQ(events.started, std::vector<JobController::Job>{c.job});
  }
  g_failThreadStart = false;
}

TEST(JobController, ASortWhoseThreadCannotStartKeepsTheOrderAndSaysWhy) {
  g_failThreadStart = false;
  JobController jobs(nullptr, SortCopy, {}, StartOrFail);
  Load(jobs, ScatteredSizes(JobController::kSortInPlaceBelow + 10));
  const std::string first(jobs.list().Path(0));
  Events events(jobs);
  std::vector<std::string> sortFailures;
  QObject::connect(&jobs, &JobController::sortFailed,
                   [&](const std::string& reason) { sortFailures.push_back(reason); });
  g_failThreadStart = true;
  jobs.ColumnClick(SortColumn::kSize);
  g_failThreadStart = false;
  EXPECT_FALSE(jobs.Busy());
  EXPECT_EQ(events.started, std::vector<JobController::Job>{JobController::Job::Sort});
  EXPECT_EQ(events.finished, std::vector<JobController::Job>{JobController::Job::Sort});
  EXPECT_EQ(sortFailures, std::vector<std::string>{"系統資源暫時不足"});
  EXPECT_EQ(std::string(jobs.list().Path(0)), first);
  // The next click sorts.
  jobs.ColumnClick(SortColumn::kSize);
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(sortFailures.size(), 1u);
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
  jobs.SetStateFolder(data.Path("state/quillfen"));
  Events events(jobs);
  jobs.StartSearch(CustomSearch(tree.root(), "*.obj"));
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  jobs.SelectAll();
  jobs.StartRemoval(true);
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  ASSERT_TRUE(events.failures.empty()) << RemovalFailureText(events.failures[0]);
  EXPECT_FALSE(std::filesystem::exists(tree.Path("a.obj")));
  // The pass kept a journal there and took it away as it ended, leaving the
  // record of what it moved, which the undo then uses up.
  EXPECT_EQ(NamesIn(data.Path("state/quillfen")), (std::set<std::string>{"last-trash-pass"}));
  ASSERT_TRUE(jobs.CanUndo());
  jobs.StartUndo();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_TRUE(events.undoFailures.empty());
  EXPECT_EQ(Identity(tree.Path("a.obj")), a);
  EXPECT_EQ(Identity(tree.Path("sub/b.obj")), b);
  EXPECT_TRUE(std::filesystem::is_empty(data.Path("share/Trash/info")));
  EXPECT_EQ(ListRows(jobs.list()), (Rows{{tree.Path("a.obj"), 3}, {tree.Path("sub/b.obj"), 4}}));
  EXPECT_EQ(jobs.list().Identity(0), a);
  EXPECT_TRUE(std::filesystem::is_empty(data.Path("state/quillfen")));
  if (oldData.empty()) {
    ::unsetenv("XDG_DATA_HOME");
  } else {
    ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  }
}

// Two links of one file whose third link lies outside the list, trashed and
// put back, in this run and after a restart (through the record): the list
// frees what it freed before the pass, as the file's links are counted again.
TEST(JobController, RowsPutBackByAnUndoCountTheirFilesLinks) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "after a restart" : "in the same run");
    TempTree tree;
    TempTree data;
    const ScopedVariable xdgData("XDG_DATA_HOME", data.Path("share"));
    const std::string state = data.Path("state/quillfen");
    tree.Folder("a");
    WriteBytes(tree.Path("a/x1.obj"), std::string(8192, 'x'));
    ASSERT_EQ(::link(tree.Path("a/x1.obj").c_str(), tree.Path("a/x2.obj").c_str()), 0);
    ASSERT_EQ(::link(tree.Path("a/x1.obj").c_str(), tree.Path("keep.txt").c_str()), 0);
    WriteBytes(tree.Path("o.obj"), std::string(8192, 'o'));
    RowCount before;
    auto jobs = std::make_unique<JobController>();
    jobs->SetStateFolder(state);
    jobs->StartSearch(CustomSearch(tree.root(), "*.obj"));
    ASSERT_TRUE(WaitFor([&] { return !jobs->Busy(); }));
    ASSERT_EQ(jobs->list().size(), 3u);
    before = jobs->ListCount();
    ASSERT_GT(before.freed, 0u);
    ASSERT_LT(before.freed, before.disk);  // the file's blocks stay with keep.txt
    jobs->SelectAll();
    EXPECT_EQ(jobs->list().SelectedRowCount().freed, before.freed);
    jobs->StartRemoval(true);
    ASSERT_TRUE(WaitFor([&] { return !jobs->Busy(); }));
    ASSERT_TRUE(jobs->list().empty());
    if (restart) {
      jobs = std::make_unique<JobController>();
      jobs->SetStateFolder(state);
      jobs->OfferSavedTrashPass();
    }
    ASSERT_TRUE(jobs->CanUndo());
    jobs->StartUndo();
    ASSERT_TRUE(WaitFor([&] { return !jobs->Busy(); }));
    ASSERT_EQ(jobs->list().size(), 3u);
    EXPECT_EQ(jobs->ListCount().disk, before.disk);
    EXPECT_EQ(jobs->ListCount().freed, before.freed);
    EXPECT_EQ(jobs->list().SelectedRowCount().freed, before.freed);
    // Without one of the links, the file still frees nothing.
    for (std::size_t i = 0; i < jobs->list().size(); ++i) {
      if (jobs->list().Path(i).ends_with("x1.obj")) jobs->SetSelected(i, i + 1, false);
    }
    EXPECT_EQ(jobs->list().SelectedRowCount().freed, before.freed);
    jobs->SelectNone();
    for (std::size_t i = 0; i < jobs->list().size(); ++i) {
      if (jobs->list().Path(i).ends_with(".obj") && !jobs->list().Path(i).ends_with("o.obj"))
        jobs->SetSelected(i, i + 1, true);
    }
    EXPECT_EQ(jobs->list().SelectedRowCount().freed, 0u);
  }
}

}  // namespace
TEST(JobController, AnEarlierRunsTrashPassIsOfferedAndUndoneAfterARestart) {
  TempTree tree;
  TempTree data;
  const std::string oldData = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
  ::setenv("XDG_DATA_HOME", data.Path("share").c_str(), 1);
  const std::string state = data.Path("state/quillfen");
  tree.File("a.obj", 3);
  tree.File("sub/b.obj", 4);
  tree.File("sub/c.obj", 5);
  const FileIdentity a = Identity(tree.Path("a.obj"));
  {
    JobController jobs;
    jobs.SetStateFolder(state);
    jobs.StartSearch(CustomSearch(tree.root(), "*.obj"));
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    jobs.SelectAll();
    jobs.StartRemoval(true);
    ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
    ASSERT_TRUE(jobs.CanUndo());
  }  // the window closes; its undo is gone with it

  // The next run: nothing searched yet, the pass offered.
  JobController jobs;
  Events events(jobs);
  EXPECT_FALSE(jobs.CanUndo());
  jobs.SetStateFolder(state);
  jobs.OfferSavedTrashPass();
  ASSERT_TRUE(jobs.CanUndo());
  EXPECT_EQ(jobs.lastPass().kind, PassSummary::Kind::Offered);
  EXPECT_EQ(jobs.lastPass().files, 3u);
  EXPECT_EQ(jobs.lastPass().bytes, 12u);
  // The trash was emptied of one file meanwhile.
  std::filesystem::remove(data.Path("share/Trash/files/b.obj"));
  jobs.StartUndo();
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_EQ(Identity(tree.Path("a.obj")), a);
  EXPECT_TRUE(std::filesystem::exists(tree.Path("sub/c.obj")));
  EXPECT_FALSE(std::filesystem::exists(tree.Path("sub/b.obj")));
  ASSERT_EQ(events.undoFailures.size(), 1u);
  EXPECT_EQ(events.undoFailures[0].second.path, tree.Path("sub/b.obj"));
  EXPECT_EQ(RemovalFailureText(events.undoFailures[0].second),
            "無法復原「" + tree.Path("sub/b.obj") + "」：資源回收筒中已沒有這個檔案");
  // The rows that came back, selected; the record used up.
  EXPECT_EQ(ListRows(jobs.list()), (Rows{{tree.Path("a.obj"), 3}, {tree.Path("sub/c.obj"), 5}}));
  EXPECT_EQ(jobs.list().SelectedCount(), 2u);
  EXPECT_FALSE(jobs.CanUndo());
  EXPECT_TRUE(std::filesystem::is_empty(state));
  // They can be removed again: they are checked against the folder they came from.
  jobs.StartRemoval(false);
  ASSERT_TRUE(WaitFor([&] { return !jobs.Busy(); }));
  EXPECT_FALSE(std::filesystem::exists(tree.Path("a.obj")));
  if (oldData.empty()) {
    ::unsetenv("XDG_DATA_HOME");
  } else {
    ::setenv("XDG_DATA_HOME", oldData.c_str(), 1);
  }
}

}  // namespace quillfen

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
