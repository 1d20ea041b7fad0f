// Fallback: access(2) checks along a fixed search order; the executable's own directory comes
// from /proc/self/exe.  The decision is taken once per command text and remembered, so the
// announcement is made once and later questions cost no file-system look-ups.
#include "termination/fallback.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/debug.hpp"

namespace Fallback {

namespace {

bool is_executable(const std::string& path) {
  return ::access(path.c_str(), X_OK) == 0;
}

std::string executable_directory() {
  char buffer[4096];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::string path_variable() {
  const char* path = std::getenv("PATH");
  return path == nullptr ? "" : path;
}

// The path in single quotes for the shell ('\'' for a quote inside).
std::string shell_quoted(const std::string& path) {
  std::string out = "'";
  for (char c : path) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The shell-quoted shipped prover when no aprove is on the PATH (announced here, once), or "".
std::string shipped_instead_of_aprove();

}  // namespace

std::optional<std::string> find_on_path(const std::string& name, const std::string& path_variable) {
  size_t start = 0;
  for (;;) {
    size_t colon = path_variable.find(':', start);
    std::string dir = path_variable.substr(start, colon - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (is_executable(candidate)) return candidate;
    if (colon == std::string::npos) return std::nullopt;
    start = colon + 1;
  }
}

std::optional<std::string> find_shipped_prover(const std::string& executable_dir,
                                               const std::string& path_variable) {
  if (!executable_dir.empty()) {
    for (const std::string& candidate :
         {executable_dir + "/" + kProverName, executable_dir + "/prover/" + kProverName})
      if (is_executable(candidate)) return candidate;
  }
  return find_on_path(kProverName, path_variable);
}

std::string shipped_program_of(const std::string& command) {
  const std::string program = command.substr(0, command.find(' '));
  const size_t slash = program.rfind('/');
  const bool shipped = program.substr(slash == std::string::npos ? 0 : slash + 1) == kProverName;
  return shipped ? program : "";
}

std::optional<std::string> shipped_prover_command() {
  std::optional<std::string> shipped = find_shipped_prover(executable_directory(), path_variable());
  if (!shipped) return std::nullopt;
  return shell_quoted(*shipped);
}

std::string resolve(const std::string& command, bool ordered) {
  if (command != "aprove") return command;
  static std::optional<std::string> decided;
  if (!decided) decided = shipped_instead_of_aprove();
  if (decided->empty()) return command;
  // Ordered completion accepts only certified orders, which the shipped prover gives on request.
  if (ordered) return *decided + " --certificate";
  return *decided + " --timeout-ms " + std::to_string(kQuestionBudgetMs);
}

namespace {

std::string shipped_instead_of_aprove() {
  if (find_on_path("aprove", path_variable())) return "";
  std::optional<std::string> shipped = find_shipped_prover(executable_directory(), path_variable());
  if (!shipped) return "";
  Debug::maybe_debug(Debug::Level::info,
                     "aprove is not on the PATH: using " + *shipped + " as the termination prover");
  return shell_quoted(*shipped);
}

}  // namespace

}  // namespace Fallback
