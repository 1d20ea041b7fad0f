// Szs: the pending line lives in a std::string for the normal paths; its two signal variants in
// static buffers, selected by the exit status that the signal exit settled (1 is the time-out).
#include "base/szs.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/exit.hpp"

namespace Szs {

namespace {

char timeout_line[512];
char signal_line[512];
volatile sig_atomic_t pending = 0;
std::string pending_name;

std::string line(const char* status, const std::string& name) {
  return std::string("% SZS status ") + status + " for " + name + "\n";
}

void prepare(char (&buffer)[512], const std::string& text) {
  std::strncpy(buffer, text.c_str(), sizeof buffer - 1);
  buffer[sizeof buffer - 1] = '\0';
  if (text.size() >= sizeof buffer - 1) buffer[sizeof buffer - 2] = '\n';
}

// Signal-safe: the prepared line for the way the process is ending.
void write_on_signal() {
  if (!pending) return;
  pending = 0;
  const char* text = Korvath::settled_exit_status() == 1 ? timeout_line : signal_line;
  Korvath::write_all(STDOUT_FILENO, text, std::strlen(text));
}

}  // namespace

std::string problem_name(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

void begin_file(const std::string& path) {
  static bool registered = false;
  if (!registered) {
    Korvath::add_signal_exit_action(write_on_signal);
    registered = true;
  }
  Korvath::ExitSignalsBlocked blocked;
  pending_name = problem_name(path);
  prepare(timeout_line, line("Timeout", pending_name));
  prepare(signal_line, line("User", pending_name));
  pending = 1;
}

void set_timeout_status(const std::string& status) {
  Korvath::ExitSignalsBlocked blocked;
  if (pending) prepare(timeout_line, line(status.c_str(), pending_name));
}

void drop_file() {
  Korvath::ExitSignalsBlocked blocked;
  pending = 0;
}

void end_file(const char* status) {
  std::string text;
  {
    Korvath::ExitSignalsBlocked blocked;
    if (!pending) return;
    pending = 0;
    text = line(status, pending_name);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace Szs
