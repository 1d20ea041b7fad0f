// The term syntax shared by every problem reader (module TermReader).
//
// All formats write a term as a head, optionally followed by a parenthesised, comma-separated
// argument list.  The terms are read without recursion: a stack of open applications grows when
// a head opens an argument list and shrinks at each closing parenthesis, so the nesting depth is
// bounded by kMaxTermDepth and hostile input cannot exhaust the call stack here or in any later
// walk over the terms.  What a head is (a variable, a symbol, a quoted name) is the format's
// business; the loop, the depth bound and the closing are this module's.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "terms/terms.hpp"

namespace TermReader {

// The deepest term accepted, in levels (a constant or variable is one level, f(a) two).
constexpr long kMaxTermDepth = 10000;

// What a format's reader found at the start of a term.
struct Head {
  bool opens;          // true: symbol followed by "(", which has been read
  Terms::Term done;    // when !opens: the finished term (variable, constant, ...)
  Terms::Name symbol;  // when opens
  long line;           // where the head starts
  long column;
};

// Needs: reader with
//   Head head()                      reads one head (fails itself on anything else),
//   bool at_comma(), bool at_close() whether the next token is "," or ")",
//   void skip()                      reads over that token,
//   void fail(const std::string&)    [[noreturn]]: the syntax error "expected ...",
//   const std::string& source()      the name of the text for messages.
// Returns the term; throws Korvath::SystemError for a term deeper than kMaxTermDepth.
template <class Reader>
Terms::Term read_term(Reader& reader) {
  struct Open {
    Terms::Name symbol;
    std::vector<Terms::Term> args;
  };
  std::vector<Open> open;
  for (;;) {
    Head head = reader.head();
    Terms::Term done = std::move(head.done);
    if (head.opens) {
      if (open.size() + 1 >= static_cast<size_t>(kMaxTermDepth))
        throw Korvath::SystemError("Unsupported input in " + reader.source() +
                                   ": term nested deeper than " + std::to_string(kMaxTermDepth) +
                                   " levels at line " + std::to_string(head.line) + ", column " +
                                   std::to_string(head.column));
      open.push_back(Open{head.symbol, {}});
      continue;
    }
    // Close every level that this term finishes.
    for (;;) {
      if (open.empty()) return done;
      open.back().args.push_back(std::move(done));
      if (reader.at_comma()) {
        reader.skip();
        break;
      }
      if (!reader.at_close()) reader.fail("',' or ')'");
      reader.skip();
      done = Terms::app(open.back().symbol, std::move(open.back().args));
      open.pop_back();
    }
  }
}

}  // namespace TermReader
