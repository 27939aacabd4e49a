#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace quillfen {

// Path bytes kept at fixed addresses: bytes are only ever added, in blocks
// that never move, so rows can point straight at them from any thread and a
// search can hand its paths to the list without copying them.
class PathStore {
 public:
  PathStore() = default;
  PathStore(PathStore&&) noexcept = default;
  PathStore& operator=(PathStore&&) noexcept = default;
  PathStore(const PathStore&) = delete;
  PathStore& operator=(const PathStore&) = delete;

  // Copies `first` followed by `second` into the store; the result stays
  // valid until Clear() or destruction.
  std::string_view Add(std::string_view first, std::string_view second = {});

  // Takes over every block of `other`, which is left empty.
  void Adopt(PathStore&& other);

  void Clear();
  std::size_t HeldBytes() const { return held_; }

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t used_ = 0;  // of the last block
  std::size_t held_ = 0;
};

}  // namespace quillfen
