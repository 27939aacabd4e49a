/*
 * Checks what a probe finds around one named folder, given a handle to that folder's parent: a
 * cache tag inside it, and marker files beside or inside it. The trees pair what must be found
 * with lookalikes that must not be, such as links to a valid tag or folders bearing a marker's
 * name. The parent's handle stays open for as long as a probe uses it.
 */
#include "platform/evidence_probe.h"

#include <gtest/gtest.h>

#include <string>

#include "temp_tree.h"

namespace quillfen {
namespace {

using testing::TempTree;

// Only a regular file inside, read through no link, that begins with the
// signature is a tag.
TEST(EvidenceProbe, ACacheDirTagIsARegularFileBeginningWithTheSignature) {
  const std::string signature(kCacheDirSignature);
  const std::pair<const char*, std::string> tags[] = {
      {"the signature alone", signature},
      {"then comments, as Cargo writes it", signature + "\n# This file is a cache directory tag created by cargo.\n"},
  };
  // The first lacks just the signature's last byte and the second shifts a complete signature to
  // offset 1, so neither a shorter comparison nor a search within the file would give the right
  // answer.
  const std::pair<const char*, std::string> notTags[] = {
      {"one byte short", signature.substr(0, signature.size() - 1)},
      {"a blank before it", " " + signature},
      {"another hash", "Signature: 00000000000000000000000000000000\n"},
      {"empty", ""},
  };
  // Builds a new tree for each call, so the bytes of one case cannot reach the next.
  const auto probed = [](const std::string& bytes) {
    TempTree tree;
    tree.File("target/CACHEDIR.TAG");
    testing::WriteBytes(tree.Path("target/CACHEDIR.TAG"), bytes);
    const FileHandle root = FileHandle::Open(tree.root().c_str());
    EvidenceProbe probe(root.native(), "target");
    return probe.HoldsCacheDirTag();
  };
  for (const auto& [what, bytes] : tags) EXPECT_TRUE(probed(bytes)) << what;
  for (const auto& [what, bytes] : notTags) EXPECT_FALSE(probed(bytes)) << what;
}

TEST(EvidenceProbe, FollowsNoLink) {
  TempTree tree;
  tree.File("real/CACHEDIR.TAG");
  testing::WriteBytes(tree.Path("real/CACHEDIR.TAG"), std::string(kCacheDirSignature));
  tree.Folder("linked");
  // The target is relative to "linked", so it resolves to the valid tag in "real". The content
  // would pass, which leaves the link itself as the reason to refuse.
  tree.Link("../real/CACHEDIR.TAG", "linked/CACHEDIR.TAG");
  tree.Link("real", "alias");
  tree.Folder("dir/CACHEDIR.TAG");
  const FileHandle root = FileHandle::Open(tree.root().c_str());
  EXPECT_TRUE(EvidenceProbe(root.native(), "real").HoldsCacheDirTag());
  EXPECT_FALSE(EvidenceProbe(root.native(), "linked").HoldsCacheDirTag());  // the tag is a link
  EXPECT_FALSE(EvidenceProbe(root.native(), "alias").HoldsCacheDirTag());   // the folder is a link
  EXPECT_FALSE(EvidenceProbe(root.native(), "dir").HoldsCacheDirTag());     // a folder of that name
}

// A marker is anything but a folder, named exactly or by a wildcard.
TEST(EvidenceProbe, FindsAMarkerBesideOrInsideByNameOrWildcard) {
  TempTree tree;
  tree.File("p/App.csproj");
  tree.File("p/obj/project.assets.json");
  // These folders carry names that the lookups in q ask for, so those lookups must fail on the
  // kind of entry and not on a missing name.
  tree.Folder("q/Lib.csproj/");
  tree.Folder("q/obj/CMakeCache.txt/");
  const FileHandle p = FileHandle::Open(tree.Path("p").c_str());
  const FileHandle q = FileHandle::Open(tree.Path("q").c_str());
  // The case differs from App.csproj, which this mask must still match: a wildcard ignores case,
  // while an exact name does not.
  const WildcardMask csproj("*.CSPROJ");
  const WildcardMask json("*.json");
  EvidenceProbe inP(p.native(), "obj");
  EXPECT_EQ(inP.Beside("App.csproj", nullptr), "App.csproj");
  EXPECT_EQ(inP.Beside("app.csproj", nullptr), std::nullopt);  // a name given exactly is matched so
  // With a wildcard, the result is the name of the file found, not the text of the mask.
  EXPECT_EQ(inP.Beside("*.CSPROJ", &csproj), "App.csproj");
  EXPECT_EQ(inP.Inside("project.assets.json", nullptr), "project.assets.json");
  EXPECT_EQ(inP.Inside("*.json", &json), "project.assets.json");
  EXPECT_EQ(inP.Inside("CMakeCache.txt", nullptr), std::nullopt);
  EvidenceProbe inQ(q.native(), "obj");
  EXPECT_EQ(inQ.Beside("*.CSPROJ", &csproj), std::nullopt);
  EXPECT_EQ(inQ.Beside("Lib.csproj", nullptr), std::nullopt);
  EXPECT_EQ(inQ.Inside("CMakeCache.txt", nullptr), std::nullopt);
}

}  // namespace
}  // namespace quillfen
