#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <ctime>
#include <string>

namespace quillfen::testing {

// Sets the file's modification time two minutes back, as if that long had
// passed since it was last written: the clean-up of leftover temporary files
// takes only files at least a minute old.
inline void MakeOld(const std::string& path) {
  timespec times[2];
  ASSERT_EQ(::clock_gettime(CLOCK_REALTIME, &times[0]), 0);
  times[0].tv_sec -= 120;
  times[1] = times[0];
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

}  // namespace quillfen::testing
