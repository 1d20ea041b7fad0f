// Reader of the question text (see parser.hpp for the accepted language).
#include "core/parser.hpp"

#include <cctype>
#include <unordered_map>

namespace Termination {
namespace {

// Identifier characters are letters, digits, underscores and apostrophes. at_keyword also uses
// this test, so a keyword only matches when no such character follows it: "(VARS" is not "(VAR".
bool is_identifier_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '\'';
}

// Single pass over the text, with pos_ as the cursor. text_ is a reference, so the text must
// outlive the Reader. read() moves trs_ out, so each Reader reads once.
class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  // Comments and strategies are accepted anywhere. Declarations are accepted only before the rule
  // list, and several of them add up. Anything after the rule list other than a comment or a
  // strategy fails.
  Trs read() {
    bool rules_read = false;
    for (skip_space(); pos_ < text_.size(); skip_space()) {
      if (at_keyword("(COMMENT")) {
        skip_comment();
      } else if (at_keyword("(STRATEGY")) {
        read_strategy();
      } else if (!rules_read && at_keyword("(VAR")) {
        read_variables();
      } else if (!rules_read && at_keyword("(RULES")) {
        // 6 is the length of "(RULES".
        pos_ += 6;
        read_rules();
        rules_read = true;
      } else {
        fail(rules_read ? "unexpected text after the rule list" : "expected \"(RULES\"");
      }
    }
    if (!rules_read) fail("expected \"(RULES\"");
    // bank.variable raises the fresh counter only for variables that occur in a rule. This call
    // also moves it past declared variables that no rule uses, so fresh variables never take a
    // declared number.
    trs_.bank.reserve_variables(static_cast<VarId>(trs_.variable_names.size()));
    return std::move(trs_);
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    int line = 1;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) line += text_[i] == '\n';
    throw ParseError("line " + std::to_string(line) + ": " + what);
  }

  void skip_space() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }

  // This does not skip space itself, so callers skip first. pos_ never exceeds the text size,
  // which std::string::compare needs.
  bool at_keyword(const std::string& word) const {
    if (text_.compare(pos_, word.size(), word) != 0) return false;
    std::size_t end = pos_ + word.size();
    return end == text_.size() || !is_identifier_char(text_[end]);
  }

  // This skips whitespace but consumes nothing.
  bool at(char c) {
    skip_space();
    return pos_ < text_.size() && text_[pos_] == c;
  }

  void expect(char c) {
    if (!at(c)) fail(std::string("expected \"") + c + "\"");
    ++pos_;
  }

  std::string identifier() {
    skip_space();
    std::size_t start = pos_;
    while (pos_ < text_.size() && is_identifier_char(text_[pos_])) ++pos_;
    if (start == pos_) fail("expected an identifier");
    return text_.substr(start, pos_ - start);
  }

  // A comment's text may hold anything but unbalanced parentheses.
  void skip_comment() {
    // pos_ starts on the '(' of "(COMMENT". The first increment steps past it, so depth counts
    // only nested parentheses. The ')' met at depth 0 closes the comment. In "(COMMENT a (b) c)",
    // the inner ')' sees depth 1, and the final one sees 0.
    int depth = 0;
    for (++pos_; pos_ < text_.size(); ++pos_) {
      if (text_[pos_] == '(') ++depth;
      if (text_[pos_] == ')' && depth-- == 0) {
        ++pos_;
        return;
      }
    }
    fail("unterminated comment");
  }

  void read_strategy() {
    // 9 is the length of "(STRATEGY".
    pos_ += 9;
    skip_space();
    std::string strategy = identifier();
    if (strategy != "INNERMOST")
      fail("the strategy " + strategy + " is not supported (only INNERMOST is)");
    trs_.innermost = true;
    expect(')');
  }

  void read_variables() {
    // 4 is the length of "(VAR". A variable's number is its index among distinct declared names,
    // so a repeated name keeps its first number.
    pos_ += 4;
    while (!at(')')) {
      // at() is false at the end of the text as well, so this check turns a missing ")" into its
      // own message.
      if (pos_ >= text_.size()) fail("unterminated variable declaration");
      std::string name = identifier();
      if (variables_.contains(name)) continue;
      variables_.emplace(name, static_cast<VarId>(trs_.variable_names.size()));
      trs_.variable_names.push_back(name);
    }
    ++pos_;
  }

  void read_rules() {
    while (!at(')')) {
      if (pos_ >= text_.size()) fail("missing \")\" after the last rule");
      TermId lhs = term();
      skip_space();
      // The arrow must be written as two adjacent characters. Either side may be a declared
      // variable.
      if (text_.compare(pos_, 2, "->") != 0) fail("expected \"->\"");
      pos_ += 2;
      TermId rhs = term();
      trs_.rules.push_back(Rule{lhs, rhs});
    }
    ++pos_;
  }

  // Reads one term with an explicit stack of the applications still open, so that the depth of
  // a term costs heap, not call stack. Symbols are entered when their argument list closes, as
  // a recursive reader would.
  TermId term() {
    struct Open {
      std::string name;
      std::vector<TermId> args;
    };
    std::vector<Open> open;
    for (;;) {
      std::string name = identifier();
      auto var = variables_.find(name);
      // at() skips whitespace, so "f (x)" is an application too.
      bool has_args = at('(');
      TermId done;
      if (var != variables_.end()) {
        if (has_args) fail("variable " + name + " applied to arguments");
        done = trs_.bank.variable(var->second);
      } else if (has_args) {
        ++pos_;
        // "f()" is rejected; constants are written without parentheses.
        if (at(')')) fail("empty argument list");
        open.push_back(Open{std::move(name), {}});
        continue;
      } else {
        done = trs_.bank.apply(symbol(name, 0), {});
      }
      for (;;) {  // done completes an argument of the innermost open application, if any
        if (open.empty()) return done;
        open.back().args.push_back(done);
        // A comma returns to the outer loop to read the next argument of the same open
        // application.
        if (at(',')) {
          ++pos_;
          break;
        }
        expect(')');
        Open closed = std::move(open.back());
        open.pop_back();
        // The arity is fixed when the list closes, so inner applications register first. In
        // f(f(a),b), the inner f fixes arity 1, and the outer f then fails with 2.
        SymbolId f = symbol(closed.name, static_cast<int>(closed.args.size()));
        done = trs_.bank.apply(f, std::move(closed.args));
      }
    }
  }

  SymbolId symbol(const std::string& name, int arity) {
    SymbolId f = trs_.signature.find(name);
    // find gives -1 for an unknown name, and the first use fixes the arity.
    if (f < 0) return trs_.signature.add(name, arity);
    if (trs_.signature.arity(f) != arity)
      fail("symbol " + name + " used with " + std::to_string(trs_.signature.arity(f)) + " and " +
           std::to_string(arity) + " arguments");
    return f;
  }

  const std::string& text_;
  std::size_t pos_ = 0;
  Trs trs_;
  // Only names in this map are variables; every other identifier becomes a symbol.
  std::unordered_map<std::string, VarId> variables_;
};

}  // namespace

Trs parse_problem(const std::string& text) {
  return Reader(text).read();
}

}  // namespace Termination
