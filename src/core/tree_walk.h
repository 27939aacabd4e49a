#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/dir_reader.h"

namespace quillfen {

// Walks a folder tree depth first and pre-order: first a folder's entries that
// are not directories, in the order the file system lists them, then each
// subfolder in that order, each finished before the next. Links are never
// followed, "." and ".." never entered, and a folder that is one of its own
// ancestors (a bind-mount loop) is not entered again.
//
// The visitor provides:
//   void File(int dir, const DirEntry& entry, const std::string& folder);
//   void FilesDone(std::size_t depth);       // a folder's own files are done
//   bool Descend();                          // asked before each subfolder pass
//   void SubfolderEntry();                   // after each entry of that pass
//   void FolderDone();                       // after a subfolder pass
template <typename Visitor>
class TreeWalk {
 public:
  explicit TreeWalk(Visitor& visitor) : visitor_(visitor) {}

  // `folder` ends with '/' and prefixes every path given to the visitor.
  void Run(const std::string& folder) {
    DirHandle root = DirHandle::Open(folder.c_str());
    if (!root.ok()) return;
    path_ = folder;
    Visit(root, 0);
  }

 private:
  void Visit(const DirHandle& dir, std::size_t depth) {
    const auto identity = IdentityOf(dir.fd());
    if (!identity) return;
    for (const FileIdentity& ancestor : ancestors_) {
      if (ancestor == *identity) return;
    }
    if (listings_.size() <= depth) listings_.resize(depth + 1);
    DirListing& listing = listings_[depth];
    listing.Read(dir.fd());

    for (const DirEntry& entry : listing) {
      if (IsDirectory(dir.fd(), entry)) continue;
      visitor_.File(dir.fd(), entry, path_);
    }
    visitor_.FilesDone(depth);
    if (!visitor_.Descend()) return;

    ancestors_.push_back(*identity);
    for (const DirEntry& entry : listing) {
      if (entry.name != "." && entry.name != ".." && IsDirectory(dir.fd(), entry)) {
        DirHandle child = DirHandle::OpenChild(dir.fd(), entry.name.data());
        if (child.ok()) {
          const std::size_t length = path_.size();
          path_.append(entry.name).push_back('/');
          Visit(child, depth + 1);
          path_.resize(length);
        }
      }
      visitor_.SubfolderEntry();
    }
    ancestors_.pop_back();
    visitor_.FolderDone();
  }

  Visitor& visitor_;
  std::string path_;
  std::deque<DirListing> listings_;  // one per depth, reused
  std::vector<FileIdentity> ancestors_;
};

}  // namespace quillfen
