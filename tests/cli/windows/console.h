#pragma once

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

namespace quillfen::testing {

// The console of this test program, made when it has none, as descriptors
// a run takes for its streams. Wine makes a console only for a program
// started on a terminal (AllocConsole fails with error 5 under ctest), so
// a test that needs one is skipped without it.
class TestConsole {
 public:
  TestConsole() {
    if (GetConsoleWindow() == nullptr) AllocConsole();
    const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (out != INVALID_HANDLE_VALUE && GetConsoleMode(out, &mode))
      out_ = _open_osfhandle(reinterpret_cast<intptr_t>(out), 0);
    if (in != INVALID_HANDLE_VALUE && GetConsoleMode(in, &mode))
      in_ = _open_osfhandle(reinterpret_cast<intptr_t>(in), 0);
  }
  ~TestConsole() {
    if (out_ >= 0) _close(out_);
    if (in_ >= 0) _close(in_);
  }
  TestConsole(const TestConsole&) = delete;
  TestConsole& operator=(const TestConsole&) = delete;

  bool ok() const { return out_ >= 0 && in_ >= 0; }
  int out() const { return out_; }
  int in() const { return in_; }
  HANDLE outHandle() const { return reinterpret_cast<HANDLE>(_get_osfhandle(out_)); }
  HANDLE inHandle() const { return reinterpret_cast<HANDLE>(_get_osfhandle(in_)); }

  // Types `text` on the console's keyboard ('\r' is Enter).
  void Type(const std::wstring& text) const {
    for (const wchar_t c : text) {
      INPUT_RECORD key{};
      key.EventType = KEY_EVENT;
      key.Event.KeyEvent.bKeyDown = TRUE;
      key.Event.KeyEvent.wRepeatCount = 1;
      key.Event.KeyEvent.uChar.UnicodeChar = c;
      if (c == L'\r') key.Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
      DWORD written = 0;
      WriteConsoleInputW(inHandle(), &key, 1, &written);
    }
  }

 private:
  int out_ = -1;
  int in_ = -1;
};

// A pipe whose write end a run writes to as a descriptor, and whose read
// end the test reads.
class TestPipe {
 public:
  TestPipe() {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
    if (!CreatePipe(&read, &write, nullptr, 1 << 20)) return;
    read_ = read;
    fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(write), 0);
  }
  ~TestPipe() {
    CloseWriter();
    CloseReader();
  }
  TestPipe(const TestPipe&) = delete;
  TestPipe& operator=(const TestPipe&) = delete;

  int fd() const { return fd_; }
  void CloseWriter() {
    if (fd_ >= 0) _close(fd_);
    fd_ = -1;
  }
  void CloseReader() {
    if (read_ != nullptr) CloseHandle(read_);
    read_ = nullptr;
  }
  // Everything written, once the writer is closed.
  std::string Text() {
    CloseWriter();
    std::string text;
    char block[4096];
    DWORD got = 0;
    while (ReadFile(read_, block, sizeof block, &got, nullptr) && got > 0) text.append(block, got);
    return text;
  }

 private:
  HANDLE read_ = nullptr;
  int fd_ = -1;
};

}  // namespace quillfen::testing

// Skips a test that needs a console where none can be had.
#define QUILLFEN_NEEDS_CONSOLE(console)                                                                    \
  do {                                                                                                     \
    if (!(console).ok())                                                                                   \
      GTEST_SKIP() << "no console: Wine makes one only for a program started on a terminal (AllocConsole " \
                      "fails with error 5)";                                                               \
  } while (false)
