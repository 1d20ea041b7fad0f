// libFuzzer target for the published TPTP reader (built as cnf_fuzz) and the rewrite-system
// reader (built as trs_fuzz); KORVATH_FUZZ_TRS selects the second.
//
// Each input is read twice, from memory in one piece and through a chunked source (chunk size
// taken from the first byte, so tokens and comments straddle chunk boundaries), and both reads
// must end the same way with the same clauses.  A refusal is an expected outcome; any other
// escape, crash or sanitizer report is a finding.  Includes are resolved against a directory that
// does not exist, and inputs naming an absolute path are skipped, so no run reads a real file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/failure.hpp"
#include "io/cnf.hpp"
#include "io/print.hpp"
#include "io/trs.hpp"
#include "tests/fuzz/chunked_buffer.hpp"

namespace {

constexpr const char* kSource = "/nonexistent-korvath-fuzz/problem";

std::string read(Lexer::Buffer& buffer) {
  try {
#ifdef KORVATH_FUZZ_TRS
    std::vector<Tptp::Clause> clauses = Trs::read(buffer);
#else
    std::vector<Tptp::Clause> clauses = Cnf::read(buffer, "");
#endif
    std::string text = "ok\n";
    for (const Tptp::Clause& c : clauses) text += Print::string_of_clause(c) + "\n";
    return text;
  } catch (const Korvath::Error& e) {
    return e.description();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.find("'/") != std::string_view::npos) return 0;
  Lexer::Buffer whole(text, kSource);
  std::string first = read(whole);

  size_t chunk = size > 0 ? 1 + data[0] % 7 : 1;
  Lexer::Buffer pieces = ChunkedBuffer::chunked(text, chunk, kSource);
  if (read(pieces) != first) std::abort();
  return 0;
}
