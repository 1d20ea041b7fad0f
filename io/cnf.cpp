// Cnf: a scanner for the TPTP token classes over the chunked lexing buffer, and a recursive-
// descent reader with one token of lookahead.  Terms are read by the shared term reader (without
// recursion, depth bounded); this reader says what a head is.  Annotations
// after the clause are skipped by balancing brackets: they carry nothing the prover uses.
// Includes are read by a fresh reader over the included file; the chain of files being read is
// kept (by their resolved paths) to refuse a cycle.
#include "io/cnf.hpp"

#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "base/failure.hpp"
#include "io/source_file.hpp"
#include "io/term_reader.hpp"
#include "terms/terms.hpp"

namespace Cnf {

namespace {

// The order of these kinds must match the names table in Reader::expect, which is indexed by the
// enumerator value. Both lists hold 18 entries, so a new kind needs its name inserted at the same
// place.
enum class Kind {
  Lower,     // lower_word
  Upper,     // variable
  Quoted,    // 'single quoted' (text: the content, escapes resolved)
  Dollar,    // $word or $$word
  Number,    // digits
  Distinct,  // "distinct object"
  LParen,
  RParen,
  LBracket,
  RBracket,
  Comma,
  Dot,
  Equal,     // =
  NotEqual,  // !=
  Pipe,      // |
  Tilde,     // ~
  Other,     // another connective or sign (&, =>, :, ...), text holds it
  End,
};

// Line and column are those of the token's first byte, taken after layout is skipped. Every error
// message points there.
struct Token {
  Kind kind;
  std::string text;
  long line;
  long column;
};

bool is_lower(int c) {
  return c >= 'a' && c <= 'z';
}
bool is_upper(int c) {
  return c >= 'A' && c <= 'Z';
}
bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
bool is_alnum(int c) {
  return is_lower(c) || is_upper(c) || is_digit(c) || c == '_';
}
bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string position(const std::string& file, long line, long column) {
  return file + " at line " + std::to_string(line) + ", column " + std::to_string(column);
}

class Scanner {
 public:
  explicit Scanner(Lexer::Buffer& buffer) : buffer_(buffer) {}

  // A token starting with a letter, a digit or $ is one word continued by letters, digits and _.
  // Its kind comes from the first byte alone, so "3abc" is a single Number token. A second $ is
  // allowed right after the first.
  Token next() {
    skip_layout();
    const long line = buffer_.line();
    const long column = buffer_.column();
    const int c = buffer_.peek(0);
    // A negative peek means the input is exhausted. End is then returned again on every later
    // call.
    if (c < 0) return Token{Kind::End, "", line, column};
    if (is_lower(c) || is_upper(c) || is_digit(c) || c == '$') {
      size_t n = 1;
      if (c == '$' && buffer_.peek(1) == '$') n = 2;
      while (is_alnum(buffer_.peek(n))) ++n;
      std::string text(buffer_.text(n));
      // A $ word must hold something besides $ signs. So "$" or "$$" followed by a space fails at
      // the first $.
      if (c == '$' && text.find_first_not_of('$') == std::string::npos) fail_byte(line, column, c);
      buffer_.advance(n);
      Kind kind = is_lower(c)   ? Kind::Lower
                  : is_upper(c) ? Kind::Upper
                  : is_digit(c) ? Kind::Number
                                : Kind::Dollar;
      return Token{kind, std::move(text), line, column};
    }
    if (c == '\'' || c == '"') return quoted(c, line, column);
    return punctuation(c, line, column);
  }

  const std::string& file() const { return buffer_.source_name(); }

 private:
  [[noreturn]] void fail_byte(long line, long column, int c) const {
    throw Korvath::SystemError("Syntax error in " + position(file(), line, column) +
                               ": unexpected byte " + Lexer::describe_byte(c));
  }

  // White space, % line comments (to a line feed or the end of the input) and /* */ comments.
  void skip_layout() {
    // Loops because blanks and comments may alternate any number of times before the next token.
    for (;;) {
      const int c = buffer_.peek(0);
      if (is_space(c)) {
        buffer_.advance(1);
      } else if (c == '%') {
        // A % comment without a line feed runs to the end of the input, and the loop consumes all
        // of it.
        size_t lf = buffer_.find_line_feed();
        if (lf == std::string::npos) {
          while (buffer_.peek(0) >= 0) buffer_.advance(1);
        } else {
          buffer_.advance(lf + 1);
        }
      } else if (c == '/' && buffer_.peek(1) == '*') {
        // The start of the comment is remembered, so an unclosed comment is reported where it
        // opened rather than at the end of the file.
        const long line = buffer_.line();
        const long column = buffer_.column();
        buffer_.advance(2);
        while (!(buffer_.peek(0) == '*' && buffer_.peek(1) == '/')) {
          if (buffer_.peek(0) < 0)
            throw Korvath::SystemError("Syntax error in " + position(file(), line, column) +
                                       ": comment not closed before the end of the file");
          buffer_.advance(1);
        }
        buffer_.advance(2);
      } else {
        return;
      }
    }
  }

  // 'atom' or "distinct object": printable ASCII, with \\ and \' (\") as the only escapes.
  Token quoted(int quote, long line, long column) {
    // Nothing is consumed until the closing quote is found. n is the offset from the opening quote
    // at offset 0, and the final advance of n + 1 steps past the closing quote.
    std::string text;
    size_t n = 1;
    for (;;) {
      int c = buffer_.peek(n);
      if (c < 0 || c == '\n')
        throw Korvath::SystemError("Syntax error in " + position(file(), line, column) +
                                   ": quoted name not closed on its line");
      if (c == quote) break;
      if (c == '\\') {
        // Only a backslash or the same quote may follow a backslash: 'a\'b' yields the text a'b.
        // The escaped byte is kept by the push below, because c now holds it.
        c = buffer_.peek(++n);
        if (c != '\\' && c != quote) {
          buffer_.advance(n);
          // A quoted name never spans lines, so the bad byte lies n columns right of the quote. At
          // the end of the input the byte is described as 0.
          fail_byte(line, column + static_cast<long>(n), c < 0 ? 0 : c);
        }
      } else if (c < 0x20 || c > 0x7E) {
        buffer_.advance(n);
        fail_byte(buffer_.line(), buffer_.column(), c);
      }
      text.push_back(static_cast<char>(c));
      ++n;
    }
    buffer_.advance(n + 1);
    return Token{quote == '\'' ? Kind::Quoted : Kind::Distinct, std::move(text), line, column};
  }

  Token punctuation(int c, long line, long column) {
    static constexpr std::string_view kSingles = "()[],.=|~";
    // Parallel to kSingles, position for position: the index found in kSingles selects the kind.
    static constexpr Kind kKinds[] = {Kind::LParen,   Kind::RParen, Kind::LBracket,
                                      Kind::RBracket, Kind::Comma,  Kind::Dot,
                                      Kind::Equal,    Kind::Pipe,   Kind::Tilde};
    // Two-byte signs are tried before single ones, so "!=" and "=>" are not split into "!" or "="
    // followed by another token.
    const int next = buffer_.peek(1);
    if (c == '!' && next == '=') {
      buffer_.advance(2);
      return Token{Kind::NotEqual, "!=", line, column};
    }
    if (c == '=' && next == '>') {
      buffer_.advance(2);
      return Token{Kind::Other, "=>", line, column};
    }
    size_t at = kSingles.find(static_cast<char>(c));
    if (at != std::string_view::npos) {
      buffer_.advance(1);
      return Token{kKinds[at], std::string(1, static_cast<char>(c)), line, column};
    }
    if (std::string_view("&:!?<>@+-*/^#").find(static_cast<char>(c)) != std::string_view::npos) {
      buffer_.advance(1);
      return Token{Kind::Other, std::string(1, static_cast<char>(c)), line, column};
    }
    // Any byte not listed above, such as a control character or a non-ASCII byte, is a syntax
    // error.
    fail_byte(line, column, c);
  }

  Lexer::Buffer& buffer_;
};

// The chain of files being read, outermost first, by resolved path.
using Chain = std::vector<std::string>;

// realpath resolves symbolic links and "..", so one file reached by two spellings gives one key.
// When realpath fails, the path as given is the key. realpath allocates with malloc, hence the
// free deleter.
std::string chain_key(const std::string& path) {
  std::unique_ptr<char, decltype(&::free)> real(::realpath(path.c_str(), nullptr), &::free);
  return real ? std::string(real.get()) : path;
}

std::vector<Tptp::Clause> read_file(const std::string& path, const std::string& tptp_root,
                                    Chain& chain);

// look_ is the one token of lookahead. It is read in the constructor, which works only because
// scanner_ is declared, and so initialized, before look_. tptp_root_ and chain_ are references, so
// both must outlive the reader.
class Reader {
 public:
  Reader(Lexer::Buffer& buffer, const std::string& tptp_root, Chain& chain)
      : scanner_(buffer), tptp_root_(tptp_root), chain_(chain), look_(scanner_.next()) {}

  // Reads statements until the end of the input. Included clauses are spliced in at the place of
  // their include, so file order is kept across files.
  std::vector<Tptp::Clause> clauses() {
    std::vector<Tptp::Clause> result;
    while (look_.kind != Kind::End) {
      if (look_.kind != Kind::Lower) fail("'cnf' or 'include'");
      Token word = look_;
      if (word.text == "cnf") {
        result.push_back(clause());
      } else if (word.text == "include") {
        std::vector<Tptp::Clause> included = include();
        std::move(included.begin(), included.end(), std::back_inserter(result));
      } else if (is_tptp_keyword(word.text)) {
        next();
        expect(Kind::LParen);
        std::string name = clause_name();
        refuse(word, "formula " + name + " is written in " + word.text +
                         "; only cnf unit equalities are read");
      } else {
        fail("'cnf' or 'include'");
      }
    }
    return result;
  }

 private:
  [[noreturn]] void refuse(const Token& at, const std::string& why) const {
    throw Korvath::SystemError("Input error in " + where(at) + ": " + why);
  }

  std::string where(const Token& t) const { return position(scanner_.file(), t.line, t.column); }

  static std::string describe(const Token& t) {
    if (t.kind == Kind::End) return "end of file";
    std::string shown = t.text.substr(0, 40);
    if (t.kind == Kind::Quoted) shown = "'" + shown + "'";
    if (t.kind == Kind::Distinct) shown = "\"" + shown + "\"";
    return "'" + shown + "'";
  }

  // Returns the current lookahead and reads the following token into look_.
  Token next() {
    Token current = std::move(look_);
    look_ = scanner_.next();
    return current;
  }

  Token expect(Kind kind) {
    static const char* const kNames[] = {"a lower-case name",
                                         "a variable",
                                         "a quoted name",
                                         "a $ word",
                                         "a number",
                                         "a string",
                                         "'('",
                                         "')'",
                                         "'['",
                                         "']'",
                                         "','",
                                         "'.'",
                                         "'='",
                                         "'!='",
                                         "'|'",
                                         "'~'",
                                         "a sign",
                                         "end of file"};
    // On a mismatch the message names the expected kind and shows the token actually found.
    if (look_.kind != kind) fail(kNames[static_cast<int>(kind)]);
    return next();
  }

  // A clause or formula name: a lower-case word, a quoted name or a number.
  std::string clause_name() {
    // These three kinds are the only ones a name may be. Any other token fails with "a name".
    if (look_.kind == Kind::Lower || look_.kind == Kind::Quoted || look_.kind == Kind::Number)
      return next().text;
    fail("a name");
  }

  Tptp::Clause clause() {
    next();
    expect(Kind::LParen);
    std::string name = clause_name();
    expect(Kind::Comma);
    Token role = expect(Kind::Lower);
    expect(Kind::Comma);
    Token literal_start = look_;
    // Brackets around the literal are counted and matched after it. So "cnf(a, axiom, ((f(X) =
    // X)))." reads like one without them.
    size_t parens = 0;
    while (look_.kind == Kind::LParen) {
      next();
      ++parens;
    }
    Tptp::Formula formula = literal(name);
    // A disjunction is read through only to count its literals for the refusal: "p = q | r = s | t
    // = u" gives 3.
    if (look_.kind == Kind::Pipe) {
      size_t literals = 1;
      while (look_.kind == Kind::Pipe) {
        next();
        skip_literal();
        ++literals;
      }
      refuse(literal_start, "clause " + name + " is not a unit equality: a disjunction of " +
                                std::to_string(literals) + " literals");
    }
    for (; parens > 0; --parens) expect(Kind::RParen);
    if (look_.kind == Kind::Comma) skip_annotations();
    expect(Kind::RParen);
    expect(Kind::Dot);
    // The role is checked only after the clause has been read to its dot, so a syntax error later
    // in the clause is reported before an unknown role.
    Tptp::ClauseStatus status = status_of_role(role, name, formula);
    const bool negated = role.text == "negated_conjecture";
    return Tptp::Clause{
        std::move(name), status, {std::move(formula)}, negated, role.text == "conjecture"};
  }

  // The status of a role; a conjecture is turned into its denial here.
  Tptp::ClauseStatus status_of_role(const Token& role, const std::string& name,
                                    Tptp::Formula& formula) const {
    const std::string& r = role.text;
    // lemma and definition are read as axioms.
    if (r == "axiom" || r == "lemma" || r == "definition") return Tptp::ClauseStatus::Axiom;
    if (r == "hypothesis") return Tptp::ClauseStatus::Hypothesis;
    if (r == "negated_conjecture") return Tptp::ClauseStatus::Conjecture;
    if (r == "conjecture") {
      // A conjecture is stored denied, like a negated_conjecture: s = t is kept as s != t, and the
      // flag passed into the clause records the original role.
      formula.positive = !formula.positive;
      return Tptp::ClauseStatus::Conjecture;
    }
    refuse(role, "clause " + name + " has the role " + r +
                     "; the roles read are axiom, hypothesis, lemma, definition, "
                     "negated_conjecture and conjecture");
  }

  Tptp::Formula literal(const std::string& name) {
    // A negated predicate is refused at the ~, before any term is read.
    if (look_.kind == Kind::Tilde)
      refuse(look_, "clause " + name + " is not an equality: a negated predicate");
    Token start = look_;
    Terms::Term left = term(name);
    bool positive = look_.kind == Kind::Equal;
    if (!positive && look_.kind != Kind::NotEqual) {
      // A comma, ')' or '|' right after the left term means it stood alone as a predicate atom,
      // for instance "p(X)" with no equality sign.
      if (look_.kind == Kind::Comma || look_.kind == Kind::RParen || look_.kind == Kind::Pipe)
        refuse(start, "clause " + name + " is not an equality: the predicate " + left.name().str());
      fail("'=' or '!='");
    }
    next();
    Terms::Term right = term(name);
    return Tptp::Formula{positive, std::move(left), std::move(right)};
  }

  // The rest of a disjunction whose first literal is already refused: read over one literal.
  void skip_literal() {
    // The literal is not parsed: an optional ~ is dropped, then tokens are skipped up to the next
    // separator outside brackets.
    if (look_.kind == Kind::Tilde) next();
    skip_balanced_until({Kind::Pipe, Kind::RParen, Kind::Comma});
  }

  void skip_annotations() {
    expect(Kind::Comma);
    skip_balanced_until({Kind::RParen});
  }

  // Reads tokens until one of stops is met outside any brackets.
  void skip_balanced_until(std::initializer_list<Kind> stops) {
    // depth counts '(' and '[' together. A stop kind counts only outside all brackets. Running out
    // of input fails with "')'", and a close at depth 0 that is not a stop fails with "a term".
    long depth = 0;
    for (;;) {
      Kind k = look_.kind;
      if (k == Kind::End) fail("')'");
      if (depth == 0 && std::find(stops.begin(), stops.end(), k) != stops.end()) return;
      if (k == Kind::LParen || k == Kind::LBracket) ++depth;
      if (k == Kind::RParen || k == Kind::RBracket) {
        if (depth == 0) fail("a term");
        --depth;
      }
      next();
    }
  }

  // A symbol name: plain words as they are, quoted ones bare when they are plain words.
  std::string symbol_name(const Token& t, const std::string& clause) const {
    // A quoted name that is a plain lower-case word names the same symbol as the unquoted word:
    // 'f' and f are one symbol. Other names of letters, digits and _ keep their quotes, so 'Foo'
    // becomes the symbol 'Foo'. Anything else, including the empty name '', is refused.
    if (t.kind == Kind::Lower) return t.text;
    bool plain = !t.text.empty() && is_lower(static_cast<unsigned char>(t.text[0])) &&
                 std::all_of(t.text.begin(), t.text.end(),
                             [](char c) { return is_alnum(static_cast<unsigned char>(c)); });
    if (plain) return t.text;
    bool writable = !t.text.empty() && std::all_of(t.text.begin(), t.text.end(), [](char c) {
      return is_alnum(static_cast<unsigned char>(c));
    });
    if (!writable)
      refuse(t, "clause " + clause + " uses the name '" + t.text +
                    "', which cannot be handed to a termination prover; names are made of "
                    "letters, digits and _");
    return "'" + t.text + "'";
  }

  Terms::Term term(const std::string& clause) {
    // head reads the clause name through this pointer for its messages. The pointer refers to the
    // caller's string, which lives until read_term returns.
    clause_ = &clause;
    return TermReader::read_term(*this);
  }

 public:
  // The hooks of the shared term reader.
  TermReader::Head head() {
    const std::string& clause = *clause_;
    if (look_.kind == Kind::Upper) {
      Token v = next();
      // Variables are made with index 0.
      return TermReader::Head{false, Terms::var(v.text, 0), {}, v.line, v.column};
    }
    if (look_.kind == Kind::Dollar) {
      const std::string& word = look_.text;
      refuse(look_, "clause " + clause + " uses " + word +
                        (word == "$true" || word == "$false"
                             ? "; only equations between terms are read"
                             : ", a defined symbol; only uninterpreted symbols are read"));
    }
    if (look_.kind == Kind::Number || look_.kind == Kind::Distinct)
      refuse(look_, "clause " + clause + " uses " + describe(look_) +
                        " as a term; numbers and distinct objects are not read");
    if (look_.kind != Kind::Lower && look_.kind != Kind::Quoted) fail("a term");
    Token symbol = next();
    std::string name = symbol_name(symbol, clause);
    // A name without '(' is a constant.
    if (look_.kind != Kind::LParen)
      return TermReader::Head{false, Terms::constant(name), {}, symbol.line, symbol.column};
    // With '(' the bracket is consumed here, and the interned name is returned with the first
    // field true.
    next();
    return TermReader::Head{true, {}, Terms::Name::intern(name), symbol.line, symbol.column};
  }
  bool at_comma() const { return look_.kind == Kind::Comma; }
  bool at_close() const { return look_.kind == Kind::RParen; }
  void skip() { next(); }
  const std::string& source() const { return scanner_.file(); }
  // Reports the current lookahead, at its own position.
  [[noreturn]] void fail(const std::string& expected) const {
    throw Korvath::SystemError("Syntax error in " + where(look_) + ": unexpected " +
                               describe(look_) + ", expected " + expected);
  }

 private:
  std::vector<Tptp::Clause> include() {
    next();
    expect(Kind::LParen);
    Token file = expect(Kind::Quoted);
    bool selecting = false;
    std::vector<std::string> selection;
    // An empty list "[]" still counts as a selection, so that include yields no clause at all.
    if (look_.kind == Kind::Comma) {
      next();
      selecting = true;
      expect(Kind::LBracket);
      if (look_.kind != Kind::RBracket) {
        selection.push_back(clause_name());
        while (look_.kind == Kind::Comma) {
          next();
          selection.push_back(clause_name());
        }
      }
      expect(Kind::RBracket);
    }
    expect(Kind::RParen);
    expect(Kind::Dot);
    // The file is resolved and read only after the whole include statement has been parsed. Its
    // clauses are read with the same chain, so nested includes are checked as well.
    std::string path = resolve(file);
    std::vector<Tptp::Clause> clauses = read_file(path, tptp_root_, chain_);
    if (!selecting) return clauses;
    return select(file, clauses, selection);
  }

  // Clauses are kept in the included file's order, not in the order of the list, and a name listed
  // twice keeps its clause once. Every listed name must occur in the file, or the include is
  // refused.
  std::vector<Tptp::Clause> select(const Token& file, const std::vector<Tptp::Clause>& clauses,
                                   const std::vector<std::string>& names) const {
    std::vector<Tptp::Clause> kept;
    for (const Tptp::Clause& c : clauses)
      if (std::find(names.begin(), names.end(), c.name) != names.end()) kept.push_back(c);
    for (const std::string& name : names) {
      bool found = std::any_of(clauses.begin(), clauses.end(),
                               [&](const Tptp::Clause& c) { return c.name == name; });
      if (!found)
        refuse(file, "the include of '" + file.text + "' selects " + name +
                         ", which that file does not hold");
    }
    return kept;
  }

  // The path of an included file: beside the including file, else under the TPTP root.
  std::string resolve(const Token& file) const {
    const std::string& name = file.text;
    std::string here = SourceFile::directory_of(scanner_.file());
    // A relative name is tried beside the including file. An absolute name, or a file with no
    // directory part, is tried as written, and the TPTP root is the fallback. For example,
    // "Axioms/A.ax" included from "P/x.p" tries "P/Axioms/A.ax" first, then the same name under
    // the root.
    std::string beside = here.empty() || name.starts_with("/") ? name : here + "/" + name;
    std::string found;
    if (SourceFile::is_readable_file(beside)) {
      found = beside;
    } else if (!tptp_root_.empty() && SourceFile::is_readable_file(tptp_root_ + "/" + name)) {
      found = tptp_root_ + "/" + name;
    } else {
      refuse(file, "included file '" + name + "' not found (looked for " + beside +
                       (tptp_root_.empty() ? ", and TPTP is not set)"
                                           : " and " + tptp_root_ + "/" + name + ")"));
    }
    std::string key = chain_key(found);
    // The chain holds the keys of the files currently being read. A hit lists the cycle from that
    // file down to this one and back, for example "a.p -> b.p -> a.p".
    if (std::find(chain_.begin(), chain_.end(), key) != chain_.end()) {
      std::string cycle;
      for (auto at = std::find(chain_.begin(), chain_.end(), key); at != chain_.end(); ++at)
        cycle += *at + " -> ";
      refuse(file, "include cycle: " + cycle + key);
    }
    return found;
  }

  Scanner scanner_;
  const std::string& tptp_root_;
  Chain& chain_;
  Token look_;
  const std::string* clause_ = nullptr;  // the clause whose terms are being read
};

std::vector<Tptp::Clause> read_chained(Lexer::Buffer& buffer, const std::string& tptp_root,
                                       Chain& chain) {
  // The file's own key is pushed first, so a file including itself is caught as a cycle. The key
  // is popped once its clauses are read, so the same file may be included again by a sibling.
  chain.push_back(chain_key(buffer.source_name()));
  std::vector<Tptp::Clause> clauses = Reader(buffer, tptp_root, chain).clauses();
  chain.pop_back();
  return clauses;
}

std::vector<Tptp::Clause> read_file(const std::string& path, const std::string& tptp_root,
                                    Chain& chain) {
  // The input file object is kept alive here for as long as the buffer taken from it is read.
  SourceFile::InputFile file(path);
  Lexer::Buffer buffer = file.buffer();
  return read_chained(buffer, tptp_root, chain);
}

}  // namespace

bool is_tptp_keyword(const std::string& word) {
  // cnf and include are listed too, although Reader::clauses handles both before it asks.
  static const char* const kWords[] = {"cnf", "fof", "tff", "thf", "tcf", "tpi", "include"};
  return std::any_of(std::begin(kWords), std::end(kWords),
                     [&](const char* w) { return word == w; });
}

std::vector<Tptp::Clause> read(Lexer::Buffer& buffer, const std::string& tptp_root) {
  // A top-level read starts with an empty chain, so separate reads never see each other's files.
  Chain chain;
  return read_chained(buffer, tptp_root, chain);
}

}  // namespace Cnf
