// Run-wide settings.  Created with their defaults at program start, changed only by the command
// line, never reset between problem files.  (The verbosity lives in Debug, the prover choice and
// command in Checker.)
#pragma once

#include <string>

namespace Prefs {

extern bool debug_learning;
extern bool debug_checker;
extern bool debug_rewriting;
extern bool complete;
extern bool find_all;
extern long timeout;  // seconds; 0 or less means no limit
extern bool trust_input;
extern bool ordered;          // ordered completion (rules and unorientable equations)
extern bool auto_discipline;  // both disciplines at once, the first result wins (--auto)
extern bool detect_divergence;
extern long max_exp_factor;
extern long max_exp_threshold;
extern bool szs;                   // a status line per problem file (--szs)
extern std::string cpf_directory;  // where to write CPF certificates (--cpf), "" for nowhere
extern std::string output_trs;  // where to write completed systems (--output-trs), "" for nowhere

}  // namespace Prefs
