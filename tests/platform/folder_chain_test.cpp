#include "platform/folder_chain.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "deep_path.h"
#include "platform/file_identity.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::DeepFolders;
using quillfen::testing::TempTree;

// Calls of the refusing openat2 below, so that a test can tell it was made.
int g_refusals = 0;

// An openat2 that fails with `kError`, as a sandbox or a kernel that cannot serve the call answers.
template <int kError>
long RefusingOpenat2(int, const char*, open_how*, std::size_t) {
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
  void SetUp() override { g_refusals = 0; }
  void TearDown() override {
    if (GetParam().openat2 != nullptr) {
      EXPECT_GT(g_refusals, 0) << "the refusing call was never made";
    }
  }

  FolderChain Chain() const {
    return FolderChain(FileHandle::Open(tree_.root().c_str()), GetParam().resolution, GetParam().openat2);
  }

  // The identity of a folder in the tree, found by path.
  FileIdentity At(const std::string& relative) const {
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
  EXPECT_EQ(chain.Open("").fd, chain.start());
  EXPECT_EQ(IdentityOf(chain.Open("a").fd), At("a"));
  EXPECT_EQ(IdentityOf(chain.Open("a/b").fd), At("a/b"));
}

TEST_P(FolderChainTest, RefusesLinksNonFoldersAndWaysOut) {
  const TempTree outside;
  outside.Folder("x");
  tree_.Folder("real/inner");
  tree_.Link(outside.root() + "x", "link");
  tree_.Link("real", "relative-link");
  tree_.File("file");
  FolderChain chain = Chain();
  ASSERT_GE(chain.Open("real/inner").fd, 0);
  struct Case {
    const char* relative;
    int error;
  };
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
  ASSERT_GT(deep.relative().size(), static_cast<std::size_t>(PATH_MAX));
  FolderChain chain = Chain();
  const FolderChain::Opened opened = chain.Open(deep.relative());
  ASSERT_GE(opened.fd, 0) << opened.error;
  EXPECT_EQ(IdentityOf(opened.fd), IdentityOf(deep.deepest()));
}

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
