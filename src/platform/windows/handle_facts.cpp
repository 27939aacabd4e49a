#include "platform/windows/handle_facts.h"

#include <windows.h>

namespace quillfen {

ListedStamp StampOfCreationTime(std::int64_t ticks) {
  constexpr std::int64_t kTicksPerSecond = 10'000'000;
  constexpr std::int64_t kSeconds1601To1970 = 11'644'473'600;
  // Floor division, so a time before 1970 keeps its ticks in [0, 1 s).
  std::int64_t seconds = ticks / kTicksPerSecond;
  std::int64_t rest = ticks % kTicksPerSecond;
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  return ListedStamp::Of(FileStamp::Time::kBirth, seconds - kSeconds1601To1970, static_cast<std::uint32_t>(rest * 100));
}

std::optional<HandleFacts> FactsOf(NativeHandle handle) {
  const std::optional<FileIdentity> identity = IdentityOf(handle);
  FILE_BASIC_INFO basic{};
  FILE_STANDARD_INFO standard{};
  if (!identity || !GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    return std::nullopt;
  }
  const DWORD attributes = basic.FileAttributes;
  const bool reparse = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  return HandleFacts{.identity = *identity,
                     .stamp = StampOfCreationTime(basic.CreationTime.QuadPart),
                     .attributes = attributes,
                     .folder = !reparse && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                     .reparse = reparse,
                     .readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0,
                     .size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
                     .links = standard.NumberOfLinks};
}

}  // namespace quillfen
