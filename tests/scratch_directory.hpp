// A directory of the test's own, removed with everything in it when the test ends: tests that
// write files leave nothing behind in the temporary space, however they end.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace TestSupport {

class ScratchDirectory {
 public:
  // The name only helps a reader of the temporary space; the directory itself is always new.
  explicit ScratchDirectory(const std::string& name) {
    const char* tmpdir = std::getenv("TMPDIR");
    std::string base = tmpdir && *tmpdir ? std::string(tmpdir) + "/" : testing::TempDir();
    std::string pattern = base + "korvath_" + name + "_XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a directory " + pattern);
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // Returns: the path of name inside the directory.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace TestSupport
