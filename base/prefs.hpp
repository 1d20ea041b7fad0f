// The settings of a run (module Prefs).  The driver builds one Settings from the command line,
// option by option from left to right, and passes it down by const reference to the engines, the
// orientation code and the output code; each problem file is solved under the settings established
// to its left.  Nothing here is global: a run's statistics and search state live in objects of
// their own (Checker::Statistics, Huet::Search).  The verbosity stays in Debug, for the exit path.
#pragma once

#include <string>

namespace Prefs {

struct Settings {
  bool debug_learning = false;
  bool debug_checker = false;
  bool debug_rewriting = false;
  bool complete = false;
  bool find_all = false;
  long timeout = 0;  // seconds; 0 or less means no limit
  bool trust_input = false;
  bool ordered = false;          // ordered completion (rules and unorientable equations)
  bool auto_discipline = false;  // both disciplines at once, the first result wins (--auto)
  bool detect_divergence = false;
  long max_exp_factor = 3;
  bool szs = false;           // a status line per problem file (--szs)
  std::string cpf_directory;  // where to write CPF certificates (--cpf), "" for nowhere
  std::string output_trs;     // where to write completed systems (--output-trs), "" for nowhere
};

}  // namespace Prefs
