// Status lines for scripts (module Szs).
//
// With --szs, the run of every problem file ends with one line on standard output,
//   % SZS status STATUS for NAME
// where STATUS is a word of the SZS ontology that TPTP tools share (Unsatisfiable, Satisfiable,
// GaveUp, Timeout, InputError, Error, User) and NAME the file's name without directory and
// extension.  The line must come on every way out of a file: a normal end, a fatal error, the
// time-out and a terminating signal.  The last two end the process inside a signal handler, so
// the lines they need are prepared when the file starts, in fixed buffers, and written there with
// write(2) only.  A file has at most one line: the first status given wins.
#pragma once

#include <string>

namespace Szs {

// Needs: the path of the problem file about to be solved.  Changes: that file's line is pending;
// the lines for a time-out and a signal are prepared.  Registers the signal exit action once.
void begin_file(const std::string& path);

// Needs: a file begun.  Changes: the status its line gets if the time-out ends the run (by
// default Timeout): what was shown before the time-out, once that settles the problem.
void set_timeout_status(const std::string& status);

// Changes: writes the pending line with status (to standard output, flushed) and clears it; does
// nothing when no line is pending.
void end_file(const char* status);

// Changes: forgets the pending line without writing it (its status was written by another
// process, whose output this one passes on).
void drop_file();

// The name a file is reported under: its base name without its last extension.
std::string problem_name(const std::string& path);

}  // namespace Szs
