#include "core/path_store.h"

#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quillfen {
namespace {

// Recorded paths of every length near a block's end, between plain ones that
// leave the block's free end at every offset: each reads back its length,
// its volume and its bytes from its pointer alone, also once its blocks have
// moved into another store.
TEST(PathStore, RecordedPathsReadBackWhereverTheyFallInABlock) {
  PathStore store;
  struct Recorded {
    const char* at;
    std::string path;
    PathVolume volume;
  };
  std::vector<Recorded> recorded;
  std::string filler;
  for (std::size_t i = 0; i < 6000; ++i) {
    filler.assign(i * 7 % 613, 'x');
    store.Add(filler);
    const std::string path = "/r/" + std::string(i % 300, static_cast<char>('a' + i % 26));
    const PathVolume volume{.device = i % 5, .inodeHigh = i % 3};
    recorded.push_back({.at = store.AddRecorded(path.substr(0, 3), path.substr(3), volume, i % 2 == 0 ? 48 : 0),
                        .path = path,
                        .volume = volume});
  }
  PathStore other;
  other.Adopt(std::move(store));
  EXPECT_EQ(store.HeldBytes(), 0u);
  for (const Recorded& r : recorded) {
    ASSERT_EQ(PathStore::RecordedLength(r.at), r.path.size());
    EXPECT_EQ(std::string(r.at, r.path.size()), r.path);
    EXPECT_EQ(PathStore::RecordedVolume(r.at), r.volume) << r.path;
  }
}

}  // namespace
}  // namespace quillfen
