// Parser: recursive descent with one token of lookahead.
//
// Clauses, statuses and formulas have a fixed shape and are read by straight-line code.  Terms
// nest, so they are read by the shared term reader (io/term_reader.hpp), without recursion and
// with a bounded depth; this reader only says what a head is.
#include "io/parser.hpp"

#include <string>
#include <utility>

#include "base/failure.hpp"
#include "io/term_reader.hpp"
#include "terms/terms.hpp"

namespace Parser {

namespace {

using Lexer::Kind;
using Lexer::Token;

// What an expected token of this kind is called in messages.
std::string kind_name(Kind kind) {
  // LSYM and USYM tokens are described by their text, which an expected kind does not have, so
  // those two get a generic name. Every other kind is described through a dummy token with no text
  // and position 0, 0.
  if (kind == Kind::LSYM) return "a lower-case name";
  if (kind == Kind::USYM) return "an upper-case name";
  return Lexer::describe(Token{kind, "", 0, 0});
}

class Reader {
 public:
  // The first token is read at construction, so look_ always holds the one token of lookahead that
  // every decision below inspects.
  Reader(TokenFunction lexer, Lexer::Buffer& buffer)
      : lexer_(lexer), buffer_(buffer), look_(lexer(buffer)) {}

  std::vector<Tptp::Clause> clauses() {
    std::vector<Tptp::Clause> result;
    // The do-while demands at least one clause. Empty input, or input of only comments, fails at
    // the end of file with expected 'input_clause'.
    do {
      if (look_.kind != Kind::INPUT_CLAUSE) fail("'input_clause'");
      result.push_back(clause());
    } while (look_.kind != Kind::END_OF_FILE);
    return result;
  }

 private:
  std::string where(const Token& t) const {
    return buffer_.source_name() + " at line " + std::to_string(t.line) + ", column " +
           std::to_string(t.column);
  }

  Token next() {
    // The token is moved out before the next one is read, so the caller gets its text and position
    // while look_ advances.
    Token current = std::move(look_);
    look_ = lexer_(buffer_);
    return current;
  }

  Token expect(Kind kind) {
    if (look_.kind != kind) fail(kind_name(kind));
    return next();
  }

  Tptp::Clause clause() {
    expect(Kind::INPUT_CLAUSE);
    expect(Kind::LPAREN);
    std::string name = expect(Kind::LSYM).text;
    expect(Kind::COMMA);
    Tptp::ClauseStatus status = clause_status();
    expect(Kind::COMMA);
    expect(Kind::LBRACKET);
    // The bracket must hold at least one formula. Each later formula follows a comma, so a
    // trailing comma fails inside formula().
    std::vector<Tptp::Formula> formulas{formula()};
    while (look_.kind == Kind::COMMA) {
      next();
      formulas.push_back(formula());
    }
    expect(Kind::RBRACKET);
    expect(Kind::RPAREN);
    expect(Kind::DOT);
    // This grammar has no syntax for negated_conjecture or goal, so both flags stay false.
    return Tptp::Clause{std::move(name), status, std::move(formulas), false, false};
  }

  Tptp::ClauseStatus clause_status() {
    switch (look_.kind) {
      case Kind::AXIOM:
        next();
        return Tptp::ClauseStatus::Axiom;
      case Kind::HYPOTHESIS:
        next();
        return Tptp::ClauseStatus::Hypothesis;
      case Kind::CONJECTURE:
        next();
        return Tptp::ClauseStatus::Conjecture;
      default:
        // fail never returns, so no value is needed after the switch.
        fail("'axiom', 'hypothesis' or 'conjecture'");
    }
  }

  Tptp::Formula formula() {
    // The sign is one token: PLUSPLUS for a positive literal, MINUSMINUS for a negative one.
    // Anything else fails before the sign is consumed.
    bool positive = look_.kind == Kind::PLUSPLUS;
    if (!positive && look_.kind != Kind::MINUSMINUS) fail("'++' or '--'");
    next();
    expect(Kind::EQUAL);
    expect(Kind::LPAREN);
    Terms::Term left = term();
    expect(Kind::COMMA);
    Terms::Term right = term();
    expect(Kind::RPAREN);
    return Tptp::Formula{positive, std::move(left), std::move(right)};
  }

  Terms::Term term() { return TermReader::read_term(*this); }

 public:
  // The hooks of the shared term reader.
  TermReader::Head head() {
    // A variable is always a finished head. In X(a) the '(' stays the lookahead and is then
    // refused as neither ',' nor ')', or by the formula's expect at top level.
    if (look_.kind == Kind::USYM) {
      Token v = next();
      return TermReader::Head{false, Terms::var(v.text, 0), {}, v.line, v.column};
    }
    if (look_.kind != Kind::LSYM) fail("a term");
    Token symbol = next();
    // A lower-case name is an application only when '(' follows directly. The '(' is then consumed
    // here, as Head.opens promises. An empty list f() is refused, because the next head() sees ')'
    // and fails with 'a term'.
    if (look_.kind != Kind::LPAREN)
      return TermReader::Head{false, Terms::constant(symbol.text), {}, symbol.line, symbol.column};
    next();
    return TermReader::Head{true, {}, Terms::Name::intern(symbol.text), symbol.line, symbol.column};
  }
  bool at_comma() const { return look_.kind == Kind::COMMA; }
  bool at_close() const { return look_.kind == Kind::RPAREN; }
  void skip() { next(); }
  const std::string& source() const { return buffer_.source_name(); }
  [[noreturn]] void fail(const std::string& expected) const {
    throw Korvath::SystemError("Syntax error in " + where(look_) + ": unexpected " +
                               Lexer::describe(look_) + ", expected " + expected);
  }

 private:
  TokenFunction lexer_;
  Lexer::Buffer& buffer_;
  Token look_;
};

}  // namespace

std::vector<Tptp::Clause> start(TokenFunction lexer, Lexer::Buffer& buffer) {
  return Reader(lexer, buffer).clauses();
}

}  // namespace Parser
