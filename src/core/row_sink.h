#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace quillfen {

// Receives one result row: the file's full path (raw bytes) and its size.
using RowSink = std::function<void(std::string_view path, std::uint64_t bytes)>;

}  // namespace quillfen
