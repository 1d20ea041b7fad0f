// The termination prover used when AProVE is not installed (module Fallback).
//
// The default prover command is "aprove".  Where no program of that name is on the PATH, the
// termination prover shipped with korvath is started instead, under AProVE's protocol, which it
// speaks.  It is looked for, in this order, in the directory of the running korvath executable
// (an installation puts both programs in one bin/ directory), in the prover/ directory beside it
// (the build tree), and on the PATH.  The switch is announced once, at the normal verbosity.  A
// command given with --cmd, and "aprove" where it exists, are used as they are.
#pragma once

#include <optional>
#include <string>

namespace Fallback {

// The name of the shipped termination prover.
inline constexpr const char* kProverName = "korvath-termination";

// The shipped prover's budget per question in standard completion, in milliseconds (its own
// default, 2000, suits one problem asked once).  A completion asks thousands of questions, and a
// question that no technique settles costs a share of the budget in every technique; a "maybe"
// only closes the one branch, which the best-first search can afford more than the waiting.
inline constexpr int kQuestionBudgetMs = 400;

// Needs: command, the command about to be started for the AProVE client.  Returns it unchanged,
// or the shell-quoted path of the shipped prover when command is "aprove" and no aprove is on
// the PATH (announced the first time), with korvath's budget per question (kQuestionBudgetMs); in
// ordered completion (ordered) it is asked for certified orders instead. When
// the shipped prover cannot be found either, returns command unchanged, so that its failure is the
// one reported.
std::string resolve(const std::string& command, bool ordered);

// returns: the program of command (its first word) when that is the shipped prover, else "".
std::string shipped_program_of(const std::string& command);

// The shell-quoted path of the shipped prover, found as resolve finds it (without the test for
// aprove), or none.
std::optional<std::string> shipped_prover_command();

// The path of an executable file name in the directories of path_variable (colon-separated,
// an empty entry meaning the current directory), or none.
std::optional<std::string> find_on_path(const std::string& name, const std::string& path_variable);

// The shipped prover for an executable in executable_dir: beside it, then in prover/ beside it,
// then on path_variable; or none.
std::optional<std::string> find_shipped_prover(const std::string& executable_dir,
                                               const std::string& path_variable);

}  // namespace Fallback
