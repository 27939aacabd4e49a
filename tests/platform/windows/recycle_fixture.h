#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/file_identity.h"
#include "platform/windows/held_folders.h"
#include "platform/windows/wide_text.h"

namespace quillfen {

// A fresh folder under the system's temporary folder, with paths of the
// program's form ('/' between names, the folder ending with '/'), and what a
// search would have recorded of each entry. It is left behind on purpose when
// a test fails, to be looked at; the bin keeps what the tests put there.
class RecycleFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring temp(MAX_PATH + 1, L'\0');
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
    ASSERT_FALSE(temp.empty());
    const std::wstring name = L"qf-recycle-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(++counter_);
    start_ = ProgramPath(temp + name) + "/";
    ASSERT_TRUE(CreateDirectoryW(SystemPath(start_).c_str(), nullptr));
  }

  std::string Path(std::string_view relative) const { return start_ + std::string(relative); }

  void MakeFolder(std::string_view relative) const {
    ASSERT_TRUE(CreateDirectoryW(SystemPath(Path(relative)).c_str(), nullptr)) << relative;
  }

  void MakeFile(std::string_view relative, std::string_view bytes = "x") const {
    HANDLE file = CreateFileW(SystemPath(Path(relative)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << relative;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
  }

  bool Exists(std::string_view relative) const {
    return GetFileAttributesW(SystemPath(Path(relative)).c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  // The entry as a search saw it (a folder row's path may end in '/').
  StampedFile Listed(std::string_view relative) const {
    std::string path = Path(relative);
    if (path.ends_with('/')) path.pop_back();
    OpenedEntry entry;
    EXPECT_EQ(OpenEntryByPath(path, entry), 0) << relative;
    return entry.facts;
  }

  FileIdentity StartIdentity() const { return Listed("").identity; }

  std::string start_;

 private:
  static inline int counter_ = 0;
};

}  // namespace quillfen
