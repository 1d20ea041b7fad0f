// Both disciplines at once (--auto).
//
// Standard completion and ordered completion each complete systems the other misses, and a user
// should not have to guess which one a problem needs.  With --auto each discipline solves the
// problem in a child process of its own (one on each core), under the settings in force, with its
// standard output and error going to unlinked temporary files.  The first child that ends with a
// result (exit status 0: a complete system, or every conjecture decided) wins: the other is sent
// SIGTERM, on which its own exit path stops its termination prover, and is reaped.  The winner's
// output is then passed on unchanged, after one line on standard error naming its discipline.
// Under --complete, a ground completion that keeps equations waits for the standard child, whose
// convergent system is the better answer, and wins only when that one ends without a result.
// When neither gives a result, the standard discipline's output and exit status stand, as if it
// had run alone: a time-out ends the program with status 1, a fatal error with 2.
//
// Each child starts its own termination prover; the ordered one needs certified orders, so the
// shipped prover gets --certificate there.  A --output-trs file and --cpf certificates are
// written by the children into temporary places, and only the winner's are moved into place.  A
// signal or time-out ending this process stops both children first (a signal-safe exit action).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/debug.hpp"
#include "base/exit.hpp"
#include "base/failure.hpp"
#include "base/prefs.hpp"
#include "base/szs.hpp"
#include "completion/ordered.hpp"
#include "driver/main.hpp"
#include "io/source_file.hpp"
#include "termination/checker.hpp"
#include "termination/fallback.hpp"

namespace Main {
namespace {

// The children running now, for the signal-safe exit action; -1 for none.
volatile pid_t running_children[2] = {-1, -1};

void stop_children_from_signal() {
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = running_children[i];
    if (pid <= 0) continue;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    running_children[i] = -1;
  }
}

std::string temporary_directory() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// returns: a descriptor of a new, already unlinked, temporary file.
int unlinked_temporary_file() {
  std::string path = temporary_directory() + "/korvath-auto-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd < 0) throw SourceFile::file_error(path, errno);
  unlink(path.c_str());
  return fd;
}

// The prover command for ordered completion: the shipped prover must state its orders.
std::string certifying(const std::string& command) {
  if (Fallback::shipped_program_of(command).empty() ||
      command.find("--certificate") != std::string::npos)
    return command;
  return command + " --certificate";
}

struct Child {
  bool ordered = false;
  pid_t pid = -1;
  int out = -1, err = -1;
  std::string trs;  // where this child writes the completed system, or ""
  std::string cpf;  // the directory where this child writes its certificates, or ""
  int status = -1;  // the wait status once reaped
};

// In the child, with the exit signals blocked: solves the problem with one discipline and ends
// the process.  The signals are let in only once the output goes to the child's own files, so
// that a child stopped at once writes nothing into the parent's.
[[noreturn]] void run_child(const Child& child, const std::string& path, const sigset_t& mask,
                            const Prefs::Settings& settings, RunState& state) {
  running_children[0] = -1;
  running_children[1] = -1;
  dup2(child.out, STDOUT_FILENO);
  dup2(child.err, STDERR_FILENO);
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  Prefs::Settings own = settings;
  own.auto_discipline = false;
  own.ordered = child.ordered;
  own.output_trs = child.trs;
  own.cpf_directory = child.cpf;
  if (child.ordered) Checker::aprove_command = certifying(Checker::aprove_command);
  std::string description;
  try {
    go(path, own, state);
    Korvath::exit_program(0);
  } catch (...) {
    description = failure_description();
  }
  Korvath::exit_program(2, "Fatal error: exception " + description + "\n");
}

void start(Child& child, int slot, const std::string& path, const Prefs::Settings& settings,
           RunState& state) {
  child.out = unlinked_temporary_file();
  child.err = unlinked_temporary_file();
  const std::string own = temporary_directory() + "/korvath-auto-" + std::to_string(getpid()) +
                          "-" + (child.ordered ? "ordered" : "standard");
  if (!settings.output_trs.empty()) child.trs = own + ".trs";
  if (!settings.cpf_directory.empty()) child.cpf = own + ".cpf";
  std::fflush(nullptr);
  Korvath::ExitSignalsBlocked blocked;
  const pid_t pid = fork();
  if (pid < 0) throw Korvath::Failure("--auto: cannot start a process");
  if (pid == 0) run_child(child, path, blocked.previous(), settings, state);
  child.pid = pid;
  running_children[slot] = pid;
}

bool gave_result(const Child& child) {
  return child.status >= 0 && WIFEXITED(child.status) && WEXITSTATUS(child.status) == 0;
}

// returns: the file open at fd holds text.
bool file_contains(int fd, const std::string& text) {
  std::string content;
  char buffer[65536];
  off_t offset = 0;
  for (ssize_t n; (n = pread(fd, buffer, sizeof buffer, offset)) > 0; offset += n)
    content.append(buffer, static_cast<size_t>(n));
  return content.find(text) != std::string::npos;
}

// A ground completion that keeps equations answers --complete less well than a convergent system:
// it waits for the standard run and is shown only when that one ends without a result.
bool weaker_result(const Child& child, const Prefs::Settings& settings) {
  const std::string banner = Ordered::kGroundCompletionBanner;
  return child.ordered && settings.complete &&
         (file_contains(child.err, banner) || file_contains(child.out, banner));
}

// Stops a child still running: SIGTERM, then SIGKILL when it has not ended within five seconds.
void stop(Child& child, int slot) {
  if (child.status >= 0) return;
  kill(child.pid, SIGTERM);
  for (int waited = 0; child.status < 0; ++waited) {
    int status = 0;
    const pid_t reaped = waitpid(child.pid, &status, waited < 500 ? WNOHANG : 0);
    if (reaped == child.pid) child.status = status;
    if (reaped == 0) {
      const timespec pause{0, 10'000'000};
      nanosleep(&pause, nullptr);
      if (waited == 499) kill(child.pid, SIGKILL);
    }
    if (reaped < 0 && errno != EINTR) child.status = 0;
  }
  running_children[slot] = -1;
}

void copy_all(int from, int to) {
  lseek(from, 0, SEEK_SET);
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    Korvath::write_all(to, buffer, static_cast<size_t>(n));
  }
}

// Copies the child's system into the --output-trs file, when it wrote one.
void move_system(const Child& child, const std::string& output_trs) {
  if (child.trs.empty()) return;
  const int from = open(child.trs.c_str(), O_RDONLY);
  if (from < 0) return;
  const int to = open(output_trs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (to < 0) {
    const int error = errno;
    close(from);
    throw SourceFile::file_error(output_trs, error);
  }
  copy_all(from, to);
  close(from);
  close(to);
}

// Moves the child's certificates into the --cpf directory cpf_directory (with_files), or only
// removes them.
void move_certificates(const Child& child, bool with_files, const std::string& cpf_directory) {
  if (child.cpf.empty()) return;
  if (DIR* dir = opendir(child.cpf.c_str())) {
    if (with_files) mkdir(cpf_directory.c_str(), 0777);
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string from = child.cpf + "/" + name;
      if (with_files) {
        const int in = open(from.c_str(), O_RDONLY);
        const std::string target = cpf_directory + "/" + name;
        const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (in >= 0 && out >= 0) copy_all(in, out);
        if (in >= 0) close(in);
        if (out >= 0) close(out);
      }
      unlink(from.c_str());
    }
    closedir(dir);
  }
  rmdir(child.cpf.c_str());
}

void discard(Child& child) {
  if (child.out >= 0) close(child.out);
  if (child.err >= 0) close(child.err);
  if (!child.trs.empty()) unlink(child.trs.c_str());
  move_certificates(child, false, "");
}

}  // namespace

void go_auto(const std::string& path, const Prefs::Settings& settings, RunState& state) {
  static bool registered = false;
  if (!registered) {
    Korvath::add_signal_exit_action(stop_children_from_signal);
    registered = true;
  }
  // A prover left running by an earlier file must not be shared by the two children.
  Checker::shutdown();
  if (settings.szs) Szs::begin_file(path);
  Child children[2];
  children[1].ordered = true;
  for (int i = 0; i < 2; ++i) start(children[i], i, path, settings, state);
  int winner = -1, fallback = -1;
  while (winner < 0 && (children[0].status < 0 || children[1].status < 0)) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      throw Korvath::Failure("--auto: lost the processes of the two disciplines");
    }
    for (int i = 0; i < 2; ++i)
      if (children[i].pid == pid) {
        children[i].status = status;
        running_children[i] = -1;
        if (!gave_result(children[i])) continue;
        if (children[1 - i].status < 0 && weaker_result(children[i], settings))
          fallback = i;
        else
          winner = i;
      }
  }
  if (winner < 0) winner = fallback;
  for (int i = 0; i < 2; ++i) stop(children[i], i);
  const Child& shown = children[winner < 0 ? 0 : winner];
  if (settings.szs) Szs::drop_file();
  std::fflush(nullptr);
  if (winner >= 0)
    Debug::maybe_debug(Debug::Level::quiet, shown.ordered
                                                ? "--auto: the result is ordered completion's"
                                                : "--auto: the result is standard completion's");
  else
    Debug::maybe_debug(Debug::Level::quiet,
                       "--auto: no result from either discipline; standard completion's run:");
  copy_all(shown.out, STDOUT_FILENO);
  copy_all(shown.err, STDERR_FILENO);
  if (winner >= 0) {
    move_system(shown, settings.output_trs);
    move_certificates(shown, true, settings.cpf_directory);
  }
  for (Child& child : children) discard(child);
  if (winner >= 0) return;
  const int status =
      WIFEXITED(shown.status) ? WEXITSTATUS(shown.status) : 128 + WTERMSIG(shown.status);
  Korvath::exit_program(status);
}

}  // namespace Main
