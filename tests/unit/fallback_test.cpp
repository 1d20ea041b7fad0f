/*
 * Tests where the termination prover is looked for: find_shipped_prover tries the program
 * directory, then its prover subdirectory, then each PATH entry, and find_on_path returns the
 * first executable match or nothing. A command that is given is kept as it is.
 */
#include "termination/fallback.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/scratch_directory.hpp"

namespace {

// Writes a shell stub, with or without the execute bits.
void make_program(const std::string& path, bool executable = true) {
  std::ofstream(path) << "#!/bin/sh\n";
  ::chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(FallbackTest, TheShippedProverIsSoughtBesideThenInProverThenOnThePath) {
  const TestSupport::ScratchDirectory scratch("fallback_order");
  const std::string& root = scratch.path();
  const std::string bin = root + "/bin", path_dir = root + "/path";
  for (const std::string& dir : {bin, bin + "/prover", path_dir}) ::mkdir(dir.c_str(), 0755);
  const std::string path = "/nonexistent:" + path_dir;

  // Each copy put in a place searched earlier takes over, so the expected result moves from the
  // PATH directory to bin/prover and then to bin.
  EXPECT_EQ(Fallback::find_shipped_prover(bin, path), std::nullopt);
  make_program(path_dir + "/korvath-termination");
  EXPECT_EQ(Fallback::find_shipped_prover(bin, path), path_dir + "/korvath-termination");
  make_program(bin + "/prover/korvath-termination");
  EXPECT_EQ(Fallback::find_shipped_prover(bin, path), bin + "/prover/korvath-termination");
  make_program(bin + "/korvath-termination");
  EXPECT_EQ(Fallback::find_shipped_prover(bin, path), bin + "/korvath-termination");
}

TEST(FallbackTest, OnlyExecutableFilesOnThePathCount) {
  const TestSupport::ScratchDirectory scratch("fallback_path");
  const std::string& dir = scratch.path();
  make_program(dir + "/plain", false);
  make_program(dir + "/tool");
  EXPECT_EQ(Fallback::find_on_path("plain", dir), std::nullopt);
  // The nonexistent entry and the empty one between the colons are passed over; an empty PATH
  // finds nothing.
  EXPECT_EQ(Fallback::find_on_path("tool", "/nonexistent::" + dir), dir + "/tool");
  EXPECT_EQ(Fallback::find_on_path("tool", ""), std::nullopt);
}

TEST(FallbackTest, AGivenCommandIsKept) {
  EXPECT_EQ(Fallback::resolve("/some/prover --flag", false), "/some/prover --flag");
}

}  // namespace
