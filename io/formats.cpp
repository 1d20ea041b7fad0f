// Formats: a look at the first significant bytes, then a hand-over to one reader.
#include "io/formats.hpp"

#include "io/cnf.hpp"
#include "io/parser.hpp"
#include "io/source_file.hpp"
#include "io/trs.hpp"

namespace Formats {

namespace {

// Only ASCII letters, digits and underscores count; any other byte ends a word.
bool is_word_byte(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Leading bytes are consumed, but the first significant byte is not, so the chosen reader starts
// on it; a % line without a line feed ends the text, and the input_clause reader then meets end of
// file.
Format detect(Lexer::Buffer& buffer) {
  for (;;) {
    const int c = buffer.peek(0);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
      buffer.advance(1);
      continue;
    }
    if (c == '%') {
      size_t lf = buffer.find_line_feed();
      if (lf == std::string::npos) return Format::InputClause;
      buffer.advance(lf + 1);
      continue;
    }
    if (c == '(') return Format::Trs;
    size_t n = 0;
    while (is_word_byte(buffer.peek(n)) && n <= 8) ++n;
    if (n > 0 && Cnf::is_tptp_keyword(std::string(buffer.text(n)))) return Format::Cnf;
    return Format::InputClause;
  }
}

// detect has already moved the buffer past white space and comments, so each reader starts at the
// first significant byte.
std::vector<Tptp::Clause> read(Lexer::Buffer& buffer, const std::string& tptp_root) {
  switch (detect(buffer)) {
    case Format::Cnf:
      return Cnf::read(buffer, tptp_root);
    case Format::Trs:
      return Trs::read(buffer);
    case Format::InputClause:
      break;
  }
  return Parser::start(buffer);
}

std::vector<Tptp::Clause> read_file(const std::string& path, const std::string& tptp_root) {
  SourceFile::InputFile file(path);
  Lexer::Buffer buffer = file.buffer();
  return read(buffer, tptp_root);
}

}  // namespace Formats
