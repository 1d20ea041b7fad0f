/*
 * Tests of the tokenizer. lex drains a Lexer::Buffer through Lexer::token until END_OF_FILE and
 * writes each token as one word, and refusal turns a thrown Korvath::Error into its description.
 * The cases cover keywords against identifiers, the doubled signs, comments, the line and column
 * of each token, and the messages for bytes no rule accepts. A buffer fed by a callback in small
 * chunks must yield the same token stream as one built from the whole string.
 */
#include "io/lexer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/failure.hpp"

namespace {

using Lexer::Kind;

// The token stream of text, one word per token: identifiers as L:name / U:name, the rest by kind.
std::string lex(const std::string& text) {
  // "t" is the source name that error messages quote, as in "Syntax error in t at ...".
  Lexer::Buffer buffer(text, "t");
  std::string out;
  // The loop ends only at END_OF_FILE; a lexing error leaves it as an exception.
  for (;;) {
    Lexer::Token t = Lexer::token(buffer);
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case Kind::LSYM:
        out += "L:" + t.text;
        break;
      case Kind::USYM:
        out += "U:" + t.text;
        break;
      case Kind::INPUT_CLAUSE:
        out += "INPUT_CLAUSE";
        break;
      case Kind::AXIOM:
        out += "AXIOM";
        break;
      case Kind::HYPOTHESIS:
        out += "HYPOTHESIS";
        break;
      case Kind::CONJECTURE:
        out += "CONJECTURE";
        break;
      case Kind::EQUAL:
        out += "EQUAL";
        break;
      case Kind::LPAREN:
        out += "(";
        break;
      case Kind::RPAREN:
        out += ")";
        break;
      case Kind::LBRACKET:
        out += "[";
        break;
      case Kind::RBRACKET:
        out += "]";
        break;
      case Kind::PLUSPLUS:
        out += "++";
        break;
      case Kind::MINUSMINUS:
        out += "--";
        break;
      case Kind::COMMA:
        out += ",";
        break;
      case Kind::DOT:
        out += ".";
        break;
      case Kind::END_OF_FILE:
        out += "EOF";
        return out;
    }
  }
}

struct Case {
  const char* input;
  const char* tokens;
};

TEST(LexerTest, KeywordsAndIdentifiers) {
  // A keyword is recognised only as an exact lowercase word; longer words or other capitalisations
  // are identifiers. A leading capital gives USYM and a lowercase letter gives LSYM, and digits
  // and underscores may follow.
  const Case cases[] = {
      {"input_clause axiom hypothesis conjecture equal",
       "INPUT_CLAUSE AXIOM HYPOTHESIS CONJECTURE EQUAL EOF"},
      {"axioms Axiom equals input_clauses equal_1",
       "L:axioms U:Axiom L:equals L:input_clauses "
       "L:equal_1 EOF"},
      {"Equal EQUAL xAxiom", "U:Equal U:EQUAL L:xAxiom EOF"},
      {"f_1Ab X_y9", "L:f_1Ab U:X_y9 EOF"},
      {"axiomx", "L:axiomx EOF"},
      {"axiom(", "AXIOM ( EOF"},
  };
  for (const Case& c : cases) EXPECT_EQ(lex(c.input), c.tokens) << c.input;
}

TEST(LexerTest, PunctuationAndLongestMatch) {
  // "----" splits into two "--" tokens, and empty input gives EOF alone.
  const Case cases[] = {
      {"()[].,", "( ) [ ] . , EOF"},
      {"++equal --equal", "++ EQUAL -- EQUAL EOF"},
      {"----", "-- -- EOF"},
      {"", "EOF"},
  };
  for (const Case& c : cases) EXPECT_EQ(lex(c.input), c.tokens) << c.input;
}

// The failure that lexing text ends with, or "" when it lexes to the end.
std::string refusal(const std::string& text) {
  try {
    lex(text);
    // Reaching EOF without an exception means the text was accepted.
    return "";
  } catch (const Korvath::Error& e) {
    return e.description();
  }
}

// Every byte that starts no token, comment or white space is refused where it stands; a form
// feed counts as white space.
TEST(LexerTest, RefusesBytesThatNoRuleMatches) {
  // Columns are 1-based byte positions. A printable byte is shown quoted with its hex code and any
  // other byte by hex alone. A lone + or - is refused, and so is % or # on a last line with no
  // line feed, which the comment cases accept once a newline follows.
  const Case cases[] = {
      {"f(1)", "line 1, column 3: unexpected byte '1' (0x31)"},
      {"_x", "line 1, column 1: unexpected byte '_' (0x5F)"},
      {"a=b", "line 1, column 2: unexpected byte '=' (0x3D)"},
      {"a !b", "line 1, column 3: unexpected byte '!' (0x21)"},
      {"g\xc3\xa9(a)", "line 1, column 2: unexpected byte 0xC3"},
      {"a\n\xffz", "line 2, column 1: unexpected byte 0xFF"},
      {"a\vb", "line 1, column 2: unexpected byte 0x0B"},
      {"+equal", "line 1, column 1: unexpected byte '+' (0x2B)"},
      {"+++equal", "line 1, column 3: unexpected byte '+' (0x2B)"},
      {"- -", "line 1, column 1: unexpected byte '-' (0x2D)"},
      {"a\x7f", "line 1, column 2: unexpected byte 0x7F"},
      {"a\n% done", "line 2, column 1: unexpected byte '%' (0x25)"},
      {"# x(y)", "line 1, column 1: unexpected byte '#' (0x23)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal(c.input), std::string("Syntax error in t at ") + c.tokens) << c.input;
  // The length 3 keeps the NUL byte inside the string.
  EXPECT_EQ(refusal(std::string("a\0b", 3)),
            "Syntax error in t at line 1, column 2: unexpected byte 0x00");
  // Form feed, space, tab, CR and LF separate tokens; vertical tab does not.
  EXPECT_EQ(lex("a\fb \t\r\nc"), "L:a L:b L:c EOF");
}

TEST(LexerTest, Comments) {
  const Case cases[] = {
      {"% comment ( ]\na", "L:a EOF"},
      {"# comment\na", "L:a EOF"},
      {"a % c\nb # d\nc", "L:a L:b L:c EOF"},
      {"%\n", "EOF"},
      {"a\n% done\n", "L:a EOF"},
      {"%%%\n", "EOF"},
      {"%a %b\n", "EOF"},
      {"%a\r\nb", "L:b EOF"},
  };
  for (const Case& c : cases) EXPECT_EQ(lex(c.input), c.tokens) << c.input;
}

TEST(LexerTest, Positions) {
  Lexer::Buffer buffer("a\n  bc % x\n\t(", "t");
  std::vector<std::pair<long, long>> seen;
  for (;;) {
    Lexer::Token t = Lexer::token(buffer);
    seen.emplace_back(t.line, t.column);
    if (t.kind == Kind::END_OF_FILE) break;
  }
  // The EOF token is placed just past the last byte, and the tab before "(" counts as one column.
  std::vector<std::pair<long, long>> expected{{1, 1}, {2, 3}, {3, 2}, {3, 3}};
  EXPECT_EQ(seen, expected);
}

// Reads in chunks of a few bytes, so that tokens and comments straddle chunk boundaries.
TEST(LexerTest, ChunkedInputGivesTheSameTokens) {
  const std::string text =
      "input_clause(axioms_1, axiom, [++equal(f(X,Y), g(Y))]).\n% comment\n++equal # x\n";
  for (size_t chunk : {1, 2, 3, 7}) {
    size_t at = 0;
    Lexer::Buffer buffer(
        [&](char* dest, size_t size) {
          // Each call copies at most chunk bytes and never past the end of text; returning 0 tells
          // the buffer the input is over.
          size_t n = std::min({size, chunk, text.size() - at});
          text.copy(dest, n, at);
          at += n;
          return n;
        },
        "t");
    std::string out;
    for (;;) {
      Lexer::Token t = Lexer::token(buffer);
      // Kind number, text, line and column are all compared, so positions must survive chunk
      // boundaries too.
      out += std::to_string(static_cast<int>(t.kind)) + t.text + "@" + std::to_string(t.line) +
             ":" + std::to_string(t.column) + " ";
      if (t.kind == Kind::END_OF_FILE) break;
    }
    std::string whole;
    Lexer::Buffer reference(text, "t");
    for (;;) {
      Lexer::Token t = Lexer::token(reference);
      whole += std::to_string(static_cast<int>(t.kind)) + t.text + "@" + std::to_string(t.line) +
               ":" + std::to_string(t.column) + " ";
      if (t.kind == Kind::END_OF_FILE) break;
    }
    EXPECT_EQ(out, whole) << "chunk " << chunk;
  }
}

TEST(LexerTest, LongIdentifiersAndUnterminatedComments) {
  std::string name(10000, 'a');
  EXPECT_EQ(lex(name + " " + "Z" + name), "L:" + name + " U:Z" + name + " EOF");
  // A long last line of comment signs without a line feed is looked at once, not once per byte.
  EXPECT_EQ(refusal("x\n" + std::string(200000, '%') + "y"),
            "Syntax error in t at line 2, column 1: unexpected byte '%' (0x25)");
}

TEST(LexerTest, DescribesTokensForMessages) {
  // Identifiers are quoted, keywords are shown as their source spelling and EOF is named in words.
  // A 50-character name is cut to 40 characters followed by "..." and its length.
  EXPECT_EQ(Lexer::describe({Kind::LSYM, "done", 1, 1}), "'done'");
  EXPECT_EQ(Lexer::describe({Kind::AXIOM, "", 1, 1}), "'axiom'");
  EXPECT_EQ(Lexer::describe({Kind::END_OF_FILE, "", 1, 1}), "end of file");
  // Built piece by piece: GCC 12 warns (-Wrestrict) on a literal plus a temporary string here.
  std::string long_name = "'";
  long_name.append(40, 'X');
  long_name += "...' (50 characters)";
  EXPECT_EQ(Lexer::describe({Kind::USYM, std::string(50, 'X'), 1, 1}), long_name);
}

}  // namespace
