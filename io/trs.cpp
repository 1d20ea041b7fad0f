// Trs: a scanner for parentheses, commas, the two arrows and names over the chunked lexing
// buffer, and a reader of the sections.  Terms are read by the shared term reader (without
// recursion, depth bounded); this reader says what a head is.
#include "io/trs.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "base/failure.hpp"
#include "io/term_reader.hpp"
#include "terms/terms.hpp"

namespace Trs {

namespace {

// Arrow is "->" and Equals is "==". Every other run of name bytes is a Name, including text such
// as "|" that the section readers refuse by hand.
enum class Kind { LParen, RParen, Comma, Arrow, Equals, Name, End };

struct Token {
  Kind kind;
  std::string text;
  long line;
  long column;
};

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
// Printable ASCII except space, the three punctuation bytes of the syntax and '"'. A byte outside
// this set that is not white space stops the scanner with a syntax error.
bool is_name_byte(int c) {
  return c > 0x20 && c < 0x7F && c != '(' && c != ')' && c != ',' && c != '"';
}
// The names that the rewrite systems handed to termination provers can hold.
bool is_plain_name(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '\'';
  });
}

class Reader {
 public:
  // The first token is scanned at construction, so look_ always holds the lookahead.
  explicit Reader(Lexer::Buffer& buffer) : buffer_(buffer) { look_ = scan(); }

  std::vector<Tptp::Clause> clauses() {
    // A file with no sections yields an empty list.
    while (look_.kind != Kind::End) {
      expect(Kind::LParen, "'('");
      // A COMMENT section is skipped byte by byte rather than tokenised, so its text may hold
      // anything. look_ still holds the word COMMENT afterwards and is replaced by a fresh scan.
      if (look_.kind == Kind::Name && look_.text == "COMMENT") {
        skip_comment(look_);
        look_ = scan();
        continue;
      }
      Token section = expect(Kind::Name, "a section name");
      if (section.text == "VAR") {
        variables();
      } else if (section.text == "RULES") {
        equations(Kind::Arrow, "rule");
      } else if (section.text == "EQUATIONS") {
        equations(Kind::Equals, "equation");
      } else {
        refuse(section, "the section " + section.text +
                            " is not read; only VAR, RULES, EQUATIONS and COMMENT are");
      }
      expect(Kind::RParen, "')'");
    }
    // The name check runs once, when both sets are complete, since a symbol may be read before or
    // after the variable it collides with.
    check_names();
    return std::move(clauses_);
  }

 private:
  std::string where(const Token& t) const {
    return buffer_.source_name() + " at line " + std::to_string(t.line) + ", column " +
           std::to_string(t.column);
  }
  [[noreturn]] void refuse(const Token& at, const std::string& why) const {
    throw Korvath::SystemError("Input error in " + where(at) + ": " + why);
  }

  Token scan() {
    while (is_space(buffer_.peek(0))) buffer_.advance(1);
    const long line = buffer_.line();
    const long column = buffer_.column();
    const int c = buffer_.peek(0);
    if (c < 0) return Token{Kind::End, "", line, column};
    if (c == '(' || c == ')' || c == ',') {
      buffer_.advance(1);
      Kind kind = c == '(' ? Kind::LParen : c == ')' ? Kind::RParen : Kind::Comma;
      return Token{kind, std::string(1, static_cast<char>(c)), line, column};
    }
    if (!is_name_byte(c))
      throw Korvath::SystemError("Syntax error in " + buffer_.source_name() + " at line " +
                                 std::to_string(line) + ", column " + std::to_string(column) +
                                 ": unexpected byte " + Lexer::describe_byte(c));
    size_t n = 0;
    while (is_name_byte(buffer_.peek(n))) ++n;
    std::string text(buffer_.text(n));
    // The arrows end a name: f(x)->x holds three tokens after the parenthesis.
    size_t arrow = std::min(text.find("->"), text.find("=="));
    if (arrow == 0) n = 2;
    if (arrow != std::string::npos && arrow > 0) n = arrow;
    text.resize(n);
    buffer_.advance(n);
    if (text == "->") return Token{Kind::Arrow, text, line, column};
    if (text == "==") return Token{Kind::Equals, text, line, column};
    return Token{Kind::Name, std::move(text), line, column};
  }

  void check_plain(const Token& name) const {
    if (!is_plain_name(name.text))
      refuse(name, "the name " + name.text +
                       " cannot be handed to a termination prover; names are made of letters, "
                       "digits, _ and '");
  }

  Token next() {
    Token current = std::move(look_);
    look_ = scan();
    return current;
  }

  Token expect(Kind kind, const std::string& expected) {
    if (look_.kind != kind) fail(expected);
    return next();
  }

  void variables() {
    while (look_.kind == Kind::Name) {
      Token name = next();
      check_plain(name);
      // A name used as a symbol before its VAR declaration is refused, because its earlier uses
      // were already read as a constant or function symbol. Declaring the same variable twice only
      // inserts it twice into the set.
      if (symbols_.count(name.text))
        refuse(name, name.text + " is declared a variable after it was used as a symbol");
      variables_.insert(name.text);
    }
  }

  void equations(Kind arrow, const std::string& prefix) {
    while (look_.kind != Kind::RParen) {
      Terms::Term left = term();
      if (look_.kind == Kind::Name && (look_.text == "->=" || look_.text.starts_with("|")))
        refuse(look_, "conditional and relative rules are not read");
      if (look_.kind != arrow) fail(arrow == Kind::Arrow ? "'->'" : "'=='");
      next();
      Terms::Term right = term();
      // A '|' after the right side marks a condition, which is refused rather than dropped.
      if (look_.kind == Kind::Name && look_.text.starts_with("|"))
        refuse(look_, "conditional rules are not read");
      // counts_[0] numbers rules and counts_[1] numbers equations across the whole file. A second
      // RULES section therefore continues with rule3 after rule1 and rule2. Every pair becomes a
      // one-formula positive axiom.
      std::string name = prefix + std::to_string(++counts_[arrow == Kind::Arrow ? 0 : 1]);
      clauses_.push_back(Tptp::Clause{std::move(name),
                                      Tptp::ClauseStatus::Axiom,
                                      {Tptp::Formula{true, left, right}},
                                      false,
                                      false});
    }
  }

  // Skips a comment's text, whatever bytes it holds, through its closing parenthesis; the
  // buffer stands right after the word COMMENT.
  void skip_comment(const Token& start) {
    // The section's '(' was already consumed, so at depth 0 the next ')' closes the section, while
    // inner pairs raise and lower depth. For "(COMMENT a (b) c)" the ')' after b brings depth from
    // 1 to 0, and the last ')' returns.
    long depth = 0;
    for (;;) {
      const int c = buffer_.peek(0);
      if (c < 0)
        throw Korvath::SystemError("Syntax error in " + where(start) +
                                   ": comment not closed before the end of the file");
      // Every byte is consumed, including bytes the scanner would refuse, such as '"' or non-ASCII
      // bytes.
      buffer_.advance(1);
      if (c == '(') ++depth;
      if (c == ')' && depth-- == 0) return;
    }
  }

  Terms::Term term() { return TermReader::read_term(*this); }

 public:
  // The hooks of the shared term reader.
  TermReader::Head head() {
    if (look_.kind != Kind::Name) fail("a term");
    Token name = next();
    check_plain(name);
    // A name is a variable only if a VAR section declared it earlier in the file. Otherwise it is
    // a symbol and is recorded for check_names.
    const bool is_variable = variables_.count(name.text) > 0;
    if (look_.kind != Kind::LParen) {
      if (!is_variable) symbols_.insert(name.text);
      Terms::Term t = is_variable ? Terms::var(name.text, 0) : Terms::constant(name.text);
      return TermReader::Head{false, std::move(t), {}, name.line, name.column};
    }
    if (is_variable) refuse(name, "the variable " + name.text + " is given arguments");
    symbols_.insert(name.text);
    next();
    // An immediate ')' makes the head a finished constant, so f() and f are the same term.
    // Otherwise Head.opens tells the term reader that arguments follow.
    if (look_.kind == Kind::RParen) {  // f() is the constant f
      next();
      return TermReader::Head{false, Terms::constant(name.text), {}, name.line, name.column};
    }
    return TermReader::Head{true, {}, Terms::Name::intern(name.text), name.line, name.column};
  }
  bool at_comma() const { return look_.kind == Kind::Comma; }
  bool at_close() const { return look_.kind == Kind::RParen; }
  void skip() { next(); }
  const std::string& source() const { return buffer_.source_name(); }
  [[noreturn]] void fail(const std::string& expected) const {
    // A name token is shown as its text in quotes. The end token has no text and is named instead.
    std::string shown = look_.kind == Kind::End ? "end of file" : "'" + look_.text + "'";
    throw Korvath::SystemError("Syntax error in " + where(look_) + ": unexpected " + shown +
                               ", expected " + expected);
  }

 private:
  // Variables are written with a numeric suffix (x as x0), so a symbol x0 next to a variable x
  // would be taken for it by every later reader of those texts.
  void check_names() const {
    for (const std::string& symbol : symbols_) {
      // digits ends as the index of the first trailing digit. For the symbol x10, digits is 1 and
      // the cuts test x and x1. If x1 is a variable, it is written x10 and would read like the
      // symbol.
      size_t digits = symbol.size();
      while (digits > 0 && symbol[digits - 1] >= '0' && symbol[digits - 1] <= '9') --digits;
      // A symbol with no trailing digit cannot look like a variable with a suffix, and an
      // all-digit symbol has no name part to cut.
      if (digits == symbol.size() || digits == 0) continue;
      for (size_t cut = digits; cut < symbol.size(); ++cut)
        if (variables_.count(symbol.substr(0, cut)))
          throw Korvath::SystemError("Input error in " + buffer_.source_name() + ": the symbol " +
                                     symbol + " could be taken for the variable " +
                                     symbol.substr(0, cut) +
                                     " (variables are written with a number after them)");
    }
  }

  Lexer::Buffer& buffer_;
  Token look_;
  std::set<std::string> variables_;
  std::set<std::string> symbols_;
  std::vector<Tptp::Clause> clauses_;
  long counts_[2] = {0, 0};
};

}  // namespace

std::vector<Tptp::Clause> read(Lexer::Buffer& buffer) {
  return Reader(buffer).clauses();
}

}  // namespace Trs
