// A save killed at any point leaves the old file or the new one, whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "settings/file_age.h"
#include "settings/user_choices.h"
#include "temp_tree.h"

namespace quillfen {
namespace {

using quillfen::testing::MakeOld;
using quillfen::testing::NamesIn;
using quillfen::testing::ReadBytes;
using quillfen::testing::TempTree;
using quillfen::testing::WriteBytes;

TEST(SaveKillTest, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  TempTree folder;
  const std::string path = folder.Path("Setting.ini");
  WriteBytes(path, "; mine\n[Other]\nx=1\n");
  IniFile ini(path);

  // Two sets of choices whose files differ in every part; the long text
  // makes a save take long enough to be caught in the middle.
  UserChoices small;
  small.customType = "*.tmp";
  UserChoices large;
  large.masks = {false, false, false, false, false, true, false};
  large.customType = std::string(200000, 'x');
  SaveChoices(ini, large);
  const std::string largeFile = ReadBytes(path).value();
  SaveChoices(ini, small);
  const std::string smallFile = ReadBytes(path).value();
  ASSERT_NE(smallFile, largeFile);

  std::mt19937 random(9);
  int leftovers = 0;
  constexpr int kTrials = 150;
  for (int trial = 0; trial < kTrials; ++trial) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        for (int i = 0;; ++i) SaveChoices(ini, i % 2 == 0 ? large : small);
      } catch (...) {
      }
      ::_exit(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own";

    const auto file = ReadBytes(path);
    ASSERT_TRUE(file.has_value()) << "trial " << trial << ": Setting.ini is missing";
    ASSERT_TRUE(*file == smallFile || *file == largeFile)
        << "trial " << trial << ": Setting.ini is neither save (" << file->size() << " bytes)";
    leftovers += static_cast<int>(NamesIn(folder.root()).size()) - 1;

    // The next save a minute later removes whatever the killed one left.
    for (const auto& name : NamesIn(folder.root())) {
      if (name != "Setting.ini") MakeOld(folder.Path(name));
    }
    SaveChoices(ini, small);
    ASSERT_EQ(NamesIn(folder.root()), std::set<std::string>{"Setting.ini"}) << "trial " << trial;
  }
  std::cout << "[ info     ] " << kTrials << " kills left " << leftovers << " temporary files\n";
}

}  // namespace
}  // namespace quillfen
