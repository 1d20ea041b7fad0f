// The answer to one question: the verdict, a one-line summary of the method that settled it, the
// readable proof for file mode, the short name of the technique (for statistics), and in CPF mode
// the proof as a CPF document.
#pragma once

#include <string>

namespace Termination {

enum class Verdict { Yes, No, Maybe, TimedOut };

struct Answer {
  Verdict verdict = Verdict::Maybe;
  std::string technique;  // e.g. "lpo", "kbo", "poly", "dp", "loop", "syntactic", "cache"
  std::string summary;    // one line
  std::string proof;      // several lines, ends with a line feed or is empty
  std::string cpf = {};   // in CPF mode the document of a YES or NO (cpf/cpf_proof.hpp), else empty
};

}  // namespace Termination
