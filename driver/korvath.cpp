// The program entry: sets up the exit paths, runs the command line, and turns every failure that
// escapes it into the fatal-error line and exit status 2.
#include <string>

#include "base/exit.hpp"
#include "base/failure.hpp"
#include "driver/main.hpp"
#include "termination/checker.hpp"

int main(int argc, char** argv) {
  Korvath::install_termination_signal_handlers();
  Checker::initialize();
  std::string description;
  try {
    Main::main(argc, argv);
  } catch (...) {
    description = Main::failure_description();
  }
  Korvath::exit_program(2, "Fatal error: exception " + description + "\n");
}
