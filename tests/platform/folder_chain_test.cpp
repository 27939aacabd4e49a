/*
 * Checks that a chain of folder handles opens relative paths below its start without following
 * links, leaving the start or entering mounts made later, and that it notices when the folders it
 * holds are no longer reached by their names. Each test runs once per Way, so openat2 and the walk
 * name by name must agree, also when openat2 is refused. Results are compared by device and inode,
 * because an open handle stays valid after its folder is renamed. The refusing calls count
 * themselves in a global, which the fixture resets before a test and reads after it.
 */
#include "platform/folder_chain.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "deep_path.h"
#include "platform/file_identity.h"
#include "private_mounts.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

namespace fs = std::filesystem;
using quillfen::testing::DeepFolders;
using quillfen::testing::TempTree;

// Calls of the refusing openat2 below, so that a test can tell it was made.
int g_refusals = 0;

// An openat2 that fails with `kError`, as a sandbox or a kernel that cannot serve the call answers.
template <int kError>
long RefusingOpenat2(int, const char*, open_how*, std::size_t) {
  // Counted before failing, then reported as a failed system call is: -1, with the reason in
  // errno.
  ++g_refusals;
  errno = kError;
  return -1;
}

// How the chain resolves, and the openat2 call it makes (null: the system's).
// A refused call must fall back to name by name and give the same results.
struct Way {
  FolderChain::Resolution resolution;
  FolderChain::Openat2Call openat2;
  const char* name;
};

class FolderChainTest : public ::testing::TestWithParam<Way> {
 protected:
  // The counter is shared by the whole program, so a count left from an earlier test would satisfy
  // the check in TearDown.
  void SetUp() override { g_refusals = 0; }
  void TearDown() override {
    // Without this check, a chain that went name by name from the start would pass the refusing
    // cases without its fallback being tried.
    if (GetParam().openat2 != nullptr) {
      EXPECT_GT(g_refusals, 0) << "the refusing call was never made";
    }
  }

  FolderChain Chain() const {
    return FolderChain(FileHandle::Open(tree_.root().c_str()), GetParam().resolution, GetParam().openat2);
  }

  // The identity of a folder in the tree, found by path.
  FileIdentity At(const std::string& relative) const {
    // A failed stat leaves st zeroed and the test running: ASSERT_EQ needs a function returning
    // void, so a failure here is recorded and a zero identity returned.
    struct stat st {};
    EXPECT_EQ(::stat(tree_.Path(relative).c_str(), &st), 0) << relative;
    return {.device = st.st_dev, .inode = st.st_ino};
  }

  TempTree tree_;
};

TEST_P(FolderChainTest, OpensFoldersAndKeepsTheHandlesOnTheWay) {
  tree_.Folder("a/b/c");
  tree_.Folder("a/b/d");
  tree_.Folder("e");
  FolderChain chain = Chain();
  const FolderChain::Opened c = chain.Open("a/b/c");
  ASSERT_GE(c.fd, 0);
  EXPECT_EQ(IdentityOf(c.fd), At("a/b/c"));
  EXPECT_EQ(chain.Open("a/b/c").fd, c.fd);  // the same folder again opens nothing
  const FolderChain::Opened d = chain.Open("a/b/d");
  ASSERT_GE(d.fd, 0);
  EXPECT_EQ(IdentityOf(d.fd), At("a/b/d"));
  EXPECT_EQ(IdentityOf(chain.Open("e").fd), At("e"));
  // The empty path names the start folder itself and gives the chain's own handle, not a second
  // one.
  EXPECT_EQ(chain.Open("").fd, chain.start());
  EXPECT_EQ(IdentityOf(chain.Open("a").fd), At("a"));
  EXPECT_EQ(IdentityOf(chain.Open("a/b").fd), At("a/b"));
}

TEST_P(FolderChainTest, RefusesLinksNonFoldersAndWaysOut) {
  const TempTree outside;
  outside.Folder("x");
  tree_.Folder("real/inner");
  tree_.Link(outside.root() + "x", "link");
  // This link stays inside the tree, so a refusal cannot rest on where the target lies;
  // "relative-link/inner" would reach a real folder if links were followed.
  tree_.Link("real", "relative-link");
  tree_.File("file");
  FolderChain chain = Chain();
  ASSERT_GE(chain.Open("real/inner").fd, 0);
  struct Case {
    const char* relative;
    int error;
  };
  // A path must be plain names joined by single slashes. "real/./inner" and "real//inner" would
  // name the folder opened above, yet they give EINVAL, as do a leading or trailing slash and
  // "..", even where the path begins with a real folder.
  const Case cases[] = {
      {"link", ELOOP},          {"relative-link/inner", ELOOP}, {"file", ENOTDIR}, {"file/x", ENOTDIR},
      {"missing", ENOENT},      {"real/missing", ENOENT},       {"..", EINVAL},    {"real/../..", EINVAL},
      {"real/./inner", EINVAL}, {"real//inner", EINVAL},        {"/etc", EINVAL},  {"real/", EINVAL},
  };
  for (const Case& c : cases) {
    const FolderChain::Opened opened = chain.Open(c.relative);
    EXPECT_EQ(opened.fd, -1) << c.relative;
    // A link met with O_NOFOLLOW | O_DIRECTORY reads as "not a folder" on some kernels.
    if (c.error == ELOOP) {
      EXPECT_TRUE(opened.error == ELOOP || opened.error == ENOTDIR) << c.relative << ": " << opened.error;
    } else {
      EXPECT_EQ(opened.error, c.error) << c.relative;
    }
  }
  // A failure leaves the chain usable.
  EXPECT_EQ(IdentityOf(chain.Open("real/inner").fd), At("real/inner"));
}

TEST_P(FolderChainTest, ReachesFoldersBeyondPathMax) {
  const DeepFolders deep(tree_.root());
  // Confirms the premise that the path is too long for one system call. With Linux's PATH_MAX of
  // 4096 and names of 200 bytes, 20 names make 4019 bytes with their slashes, so a 21st is added,
  // giving 4220.
  ASSERT_GT(deep.relative().size(), static_cast<std::size_t>(PATH_MAX));
  FolderChain chain = Chain();
  const FolderChain::Opened opened = chain.Open(deep.relative());
  ASSERT_GE(opened.fd, 0) << opened.error;
  EXPECT_EQ(IdentityOf(opened.fd), IdentityOf(deep.deepest()));
}

TEST_P(FolderChainTest, TellsWhetherTheHeldFoldersAreStillReachedByTheirNames) {
  struct Case {
    const char* name;
    const char* from;  // renamed, below the tree's root
    const char* to;
    bool reached;
  };
  const Case cases[] = {
      {"nothing moved", nullptr, nullptr, true},
      {"the folder moved out", "a/b/c", "out", false},
      {"a folder on the way moved out", "a", "out", false},
      {"a folder on the way renamed", "a/b", "a/other", false},
      {"a folder on the way swapped for a link", "a", "out", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree_.Folder("a/b/c");
    FolderChain chain = Chain();
    ASSERT_GE(chain.Open("a/b/c").fd, 0);
    if (c.from != nullptr) fs::rename(tree_.Path(c.from), tree_.Path(c.to));
    // The ending of the case's name selects this step, so rewording that name would drop the link.
    // With it, a/b/c leads to the held folder again, but through a link, which must not count as
    // reached.
    if (std::string(c.name).ends_with("link")) tree_.Link(tree_.Path("out"), "a");
    EXPECT_EQ(chain.StillReached(), c.reached);
    if (c.from != nullptr) {
      // The link has to go first, since a folder cannot be renamed onto something that is not a
      // folder.
      if (fs::is_symlink(tree_.Path("a"))) fs::remove(tree_.Path("a"));
      fs::rename(tree_.Path(c.to), tree_.Path(c.from));
      // The same chain is asked again, so an earlier "no" must not stick once the names lead back
      // to the held folders.
      EXPECT_TRUE(chain.StillReached()) << "back under its names";
    }
    fs::remove_all(tree_.Path("a"));
  }
}

TEST_P(FolderChainTest, EntersOnlyTheMountsThereWhenItWasMade) {
  if (const int error = testing::EnterPrivateMounts(); error != 0) GTEST_SKIP() << "no mount namespace: " << error;
  const TempTree outside;
  outside.Folder("inner");
  tree_.Folder("before/inner");
  tree_.Folder("after/inner");
  tree_.Folder("held");
  ASSERT_EQ(::mount(outside.root().c_str(), tree_.Path("before").c_str(), nullptr, MS_BIND, nullptr), 0)
      << std::strerror(errno);
  // The chain is made between the mounts: "before" is already covered and may be entered, while
  // the two mounts below come too late.
  FolderChain chain = Chain();
  ASSERT_GE(chain.Open("held").fd, 0);
  // Bind mounts of the same file system: the device alone cannot tell them.
  ASSERT_EQ(::mount(outside.root().c_str(), tree_.Path("after").c_str(), nullptr, MS_BIND, nullptr), 0)
      << std::strerror(errno);
  ASSERT_EQ(::mount(outside.root().c_str(), tree_.Path("held").c_str(), nullptr, MS_BIND, nullptr), 0)
      << std::strerror(errno);
  EXPECT_FALSE(chain.StillReached());  // a mount now covers the folder held
  EXPECT_EQ(IdentityOf(chain.Open("before/inner").fd),
            IdentityOf(FileHandle::Open((outside.root() + "inner").c_str()).fd()));
  // "inner" exists both in the covered folder and in the mounted one, so the failure cannot be a
  // missing name. EXDEV marks the crossing, and mountPoint() gives the path where it was met,
  // without the rest.
  const FolderChain::Opened after = chain.Open("after/inner");
  EXPECT_EQ(after.fd, -1);
  EXPECT_EQ(after.error, EXDEV);
  EXPECT_EQ(chain.mountPoint(), "after");
  // A mount point cannot be removed while something is mounted on it, so the mounts go before the
  // trees are cleaned up.
  for (const char* point : {"before", "after", "held"}) ASSERT_EQ(::umount(tree_.Path(point).c_str()), 0) << point;
}

// The names become part of the test names, so GoogleTest needs them unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Resolutions, FolderChainTest,
    ::testing::Values(
        Way{.resolution = FolderChain::Resolution::kOpenat2WhereAvailable, .openat2 = nullptr, .name = "Openat2"},
        Way{.resolution = FolderChain::Resolution::kNameByName, .openat2 = nullptr, .name = "NameByName"},
        Way{.resolution = FolderChain::Resolution::kOpenat2WhereAvailable,
            .openat2 = RefusingOpenat2<EPERM>,
            .name = "NameByNameWhenOpenat2IsRefused"},
        Way{.resolution = FolderChain::Resolution::kOpenat2WhereAvailable,
            .openat2 = RefusingOpenat2<E2BIG>,
            .name = "NameByNameWhenOpenat2TakesNoSuchArgument"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillfen
