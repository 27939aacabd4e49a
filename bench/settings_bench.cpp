// Start-up and exit cost of the settings on hostile Setting.ini files: what
// the window does at start (LoadChoices) and at exit (SaveChoices), timed
// on the first run over each file and on the run after it. The goal is
// under 100 ms each, for any file.
// Run: build/bench/quillfen_settings_bench [FOLDER] (default /tmp/qf-settings-bench;
// needs about 200 MB of disk, most of it for the two 100 MB files).
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "settings/user_choices.h"

namespace {

using Clock = std::chrono::steady_clock;
using quillfen::IniFile;
using quillfen::UserChoices;

// Binary mode keeps lone CRs, NULs and BOM bytes exactly as given, and the count comes from
// bytes.size(), so a NUL does not end the output early.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the head once, then whole blocks of at least 1 MiB until the target is reached, so the
// file overshoots rather than cutting a line. The 19-byte junk entry gives blocks of 1,048,591
// bytes, and 100 MB takes 96 of them. An empty line would never fill the block.
void WriteRepeated(const std::string& path, const std::string& head, const std::string& line, std::uint64_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << head;
  std::string block;
  while (block.size() < (1 << 20)) block += line;
  for (std::uint64_t done = 0; done < bytes; done += block.size()) out << block;
}

// Stops before the line that would pass the limit, so the result is whole lines and at most
// `bytes` long.
std::string Repeated(const std::string& line, std::size_t bytes) {
  std::string text;
  while (text.size() + line.size() <= bytes) text += line;
  return text;
}

// Extends the file past its head with a hole that reads as NULs, which gives gigabytes of length
// for next to no disk space.
void WriteSparse(const std::string& path, const std::string& head, std::uint64_t bytes) {
  Write(path, head);
  if (::truncate(path.c_str(), static_cast<off_t>(bytes)) != 0) std::perror("truncate");
}

// The fixed seed gives the same bytes on each run, so the timings compare. Blocks of 131,072 words
// are 1 MiB each, so the size rounds up to a whole block.
void WriteRandom(const std::string& path, std::uint64_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::mt19937_64 random(1);
  std::vector<std::uint64_t> block(1 << 17);
  for (std::uint64_t done = 0; done < bytes; done += block.size() * 8) {
    for (auto& word : block) word = random();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
  }
}

struct Case {
  const char* name;
  std::function<void(const std::string&)> make;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Uses binary units, while the case names count in decimal: 512 MB shows as 488.3 MiB.
std::string Size(std::uint64_t bytes) {
  char text[32];
  if (bytes >= (1ull << 30)) {
    std::snprintf(text, sizeof text, "%.1f GiB", static_cast<double>(bytes) / (1ull << 30));
  } else if (bytes >= (1ull << 20)) {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1ull << 20));
  } else {
    std::snprintf(text, sizeof text, "%llu B", static_cast<unsigned long long>(bytes));
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp/qf-settings-bench";
  std::filesystem::create_directories(folder);
  // A Setting.ini already in this folder is deleted by the first run, so FOLDER must not hold real
  // settings.
  const std::string path = folder + "/Setting.ini";
  constexpr std::uint64_t kMB = 1000 * 1000;
  constexpr std::uint64_t kGiB = 1ull << 30;

  std::string distinctKeys = "[SearchType]\n";
  // An int has at most 10 digits, so a line is at most 25 bytes; stopping 32 short keeps the text
  // under the bound.
  for (int i = 0; distinctKeys.size() < IniFile::kMaxFileBytes - 32; ++i) {
    distinctKeys += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  }

  const Case cases[] = {
      {"100 MB of lines",
       [&](const std::string& p) { WriteRepeated(p, "[SearchType]\n*.dsk=1\n", "[Junk]\nkey = value\n", 100 * kMB); }},
      {"100 MB of random bytes", [&](const std::string& p) { WriteRandom(p, 100 * kMB); }},
      {"512 MB sparse", [&](const std::string& p) { WriteSparse(p, "[SearchType]\n*.dsk=1\n", 512 * kMB); }},
      {"4 GiB sparse", [&](const std::string& p) { WriteSparse(p, "[SearchType]\n*.dsk=1\n", 4 * kGiB); }},
      {"broken section line",
       [&](const std::string& p) { Write(p, "; my comment\n[SearchType]\n*.bak=0\n[Recycle\nallowUndo=0\n"); }},
      {"NULs and BOMs inside",
       [&](const std::string& p) {
         // The explicit length is needed because the literal holds NULs, where a plain conversion
         // would stop. It must match the literal: 32 bytes up to the second BOM, then 13, 12 and 3
         // make 60.
         Write(p, std::string("\xEF\xBB\xBF; bom\n[SearchType]\0\0*.dsk=1\0\n"
                              "\xEF\xBB\xBF[Recycle]\nallowUndo=0\n\0\0\0",
                              60));
       }},
      {"lone CRs", [&](const std::string& p) { Write(p, "; mac\r[SearchType]\r*.dsk=1\r"); }},
      {"256 KiB of distinct keys", [&](const std::string& p) { Write(p, distinctKeys); }},
      {"256 KiB of '[' lines", [&](const std::string& p) { Write(p, Repeated("[\n", IniFile::kMaxFileBytes - 4)); }},
  };

  UserChoices choices;
  choices.custom = true;
  choices.customType = "*.tmp;*.log";

  std::printf("%-24s %10s %10s | %9s %9s | %9s %9s\n", "file", "size", "after", "start ms", "exit ms", "start 2",
              "exit 2");
  for (const Case& c : cases) {
    constexpr int kRuns = 3;
    double start = 0, exit = 0, start2 = 0, exit2 = 0;  // worst of the runs
    std::uint64_t before = 0, after = 0;
    bool refused = false;
    for (int run = 0; run < kRuns; ++run) {
      // A fresh file for each run: pass 0 meets the hostile content, pass 1 whatever the first
      // save left, which is the same content if that save was refused.
      std::filesystem::remove(path);
      c.make(path);
      ::sync();  // on disk, as an old file would be: replacing it then frees real blocks
      before = std::filesystem::file_size(path);
      for (int pass = 0; pass < 2; ++pass) {
        const auto t0 = Clock::now();
        IniFile ini(path);
        const UserChoices loaded = LoadChoices(ini);
        const auto t1 = Clock::now();
        try {
          SaveChoices(ini, choices);
        } catch (const quillfen::IniWriteError&) {
          refused = true;  // a file past the bound is kept as it is, and the save says so
        }
        // Taken after the catch, so the exit time of a refused save includes the throw.
        const auto t2 = Clock::now();
        (pass == 0 ? start : start2) = std::max(pass == 0 ? start : start2, Ms(t1 - t0));
        (pass == 0 ? exit : exit2) = std::max(pass == 0 ? exit : exit2, Ms(t2 - t1));
        if (loaded.customType.empty()) std::printf("?");  // keeps the load from being optimised away
      }
      after = std::filesystem::file_size(path);
    }
    std::printf("%-24s %10s %10s | %9.2f %9.2f | %9.2f %9.2f%s\n", c.name, Size(before).c_str(), Size(after).c_str(),
                start, exit, start2, exit2, refused ? "  (save refused: file kept)" : "");
  }
  std::filesystem::remove(path);
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in KiB. It is the peak of the whole process, the generators' buffers
  // included.
  std::printf("peak memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024);
  return 0;
}
