// Removes listed files the way the window's removal pass does (the pass over
// the items, one remover, its journal in the user's state folder): the
// removal benchmark's stand-in for the window.
// The list is what a search would have recorded: "path<TAB>device<TAB>inode"
// per line, as `find START -type f -printf '%p\t%D\t%i\n'` writes it.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "actions/removal_texts.h"
#include "core/removal_pass.h"
#include "platform/state_folder.h"

namespace {

struct Listed {
  std::string path;
  quillfen::FileIdentity identity;
};

bool ReadList(const char* file, std::vector<Listed>& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    const std::size_t inodeTab = line.rfind('\t');
    const std::size_t deviceTab = line.rfind('\t', inodeTab - 1);
    if (inodeTab == std::string::npos || deviceTab == std::string::npos) return false;
    const auto device = static_cast<dev_t>(std::strtoull(line.c_str() + deviceTab + 1, nullptr, 10));
    const auto inode = static_cast<ino_t>(std::strtoull(line.c_str() + inodeTab + 1, nullptr, 10));
    line.resize(deviceTab);
    out.push_back({.path = std::move(line), .identity = {.device = device, .inode = inode}});
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "delete") != 0 && std::strcmp(argv[1], "trash") != 0)) {
    std::fputs("usage: quillfen_removal_cli delete|trash START LIST\n", stderr);
    return 2;
  }
  const bool recycle = std::strcmp(argv[1], "trash") == 0;
  std::string start = argv[2];
  if (start.back() != '/') start += '/';
  struct stat st;
  std::vector<Listed> listed;
  if (::stat(start.c_str(), &st) != 0 || !ReadList(argv[3], listed)) {
    std::fputs("removal_cli: cannot read the start folder or the list\n", stderr);
    return 2;
  }
  std::vector<quillfen::RemovalItem> items;
  items.reserve(listed.size());
  for (std::size_t i = 0; i < listed.size(); ++i)
    items.push_back({.row = i, .path = listed[i].path, .facts = {.identity = listed[i].identity}});
  quillfen::RemovalOutcome outcome;
  quillfen::RemoveItems(
      items, recycle,
      quillfen::ListedFileRemoval(start, {.device = st.st_dev, .inode = st.st_ino}, quillfen::StateFolder()), nullptr,
      nullptr, outcome);
  if (outcome.failure) {
    std::fprintf(stderr, "%s\n", quillfen::RemovalFailureText(*outcome.failure).c_str());
    return 1;
  }
  return 0;
}
