// Choosing the reader of a problem file (module Formats).
//
// Three notations are read, and the file's content decides which, never its name:
//   - TPTP input_clause records (the program's own format),
//   - TPTP as published: cnf records and include directives (io/cnf.hpp),
//   - rewrite systems of the completion literature: (VAR ...)(RULES ...) (io/trs.hpp).
// White space and % comment lines (shared by both TPTP notations) are read over first; then an
// opening parenthesis means a rewrite system, one of the TPTP keywords (cnf, include, fof, ...)
// means the published TPTP syntax, and anything else goes to the input_clause reader, which
// also reports an empty file.  Every reader yields the same clause records.
#pragma once

#include <string>
#include <vector>

#include "io/lexer.hpp"
#include "io/tptp.hpp"

namespace Formats {

enum class Format { InputClause, Cnf, Trs };

// Needs: a buffer at the start of a problem file.  Changes: reads over leading white space and
// complete % comment lines.  Returns the format of what follows.
Format detect(Lexer::Buffer& buffer);

// Reads the whole problem held by buffer in whatever format it is written; includes are
// resolved against the buffer's source name and then tptp_root ("" for none).  Throws the
// chosen reader's failures.
std::vector<Tptp::Clause> read(Lexer::Buffer& buffer, const std::string& tptp_root);

// Opens path and reads it as above.  Throws the file's failure if it cannot be opened.
std::vector<Tptp::Clause> read_file(const std::string& path, const std::string& tptp_root);

}  // namespace Formats
