// Entry point of korvath-termination: parses the command line and runs the chosen mode.
#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>

#include "options.hpp"
#include "protocol.hpp"

int main(int argc, char** argv) {
  // Every search builds a SAT solver and frees it again a few milliseconds later, many times a
  // question. With glibc's defaults its large arrays come from and go back to the kernel each
  // time (mmap and munmap, or the heap's top trimmed and grown), which cost more than the
  // solving; the prover's memory stays small, so it keeps what it had. Without fast bins the
  // solver's large requests no longer sweep up the small chunks the encoders freed
  // (malloc_consolidate), which was a tenth of the time.
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MXFAST, 0);
  std::ios::sync_with_stdio(false);
  using namespace Termination;
  Options options;
  try {
    options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::cerr << "korvath-termination: " << e.what() << "\n(see --help)\n";
    return 2;
  }
  try {
    switch (options.mode) {
      case Mode::Help:
        std::cout << help_text();
        return 0;
      case Mode::Version:
        std::cout << "korvath-termination " << kVersion << "\n";
        return 0;
      case Mode::OneShot:
        return run_one_shot(std::cin, std::cout, std::cerr, options);
      case Mode::Files:
        return run_files(std::cout, std::cerr, options);
      case Mode::Persistent:
        break;
    }
    return run_persistent(std::cin, std::cout, std::cerr, options);
  } catch (const UsageError& e) {
    std::cerr << "korvath-termination: " << e.what() << '\n';
    return 2;
  }
}
