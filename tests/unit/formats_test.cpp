/*
 * Tests Formats::read_file on small inputs written to scratch directories: each case lists its
 * files, the reader is run on main with or without a TPTP root, and the result is compared as a
 * clause listing or as the error text. The cases cover the TPTP input_clause and cnf forms,
 * includes found beside the file or under the TPTP root, include selections and cycles, and the
 * TRS format with VAR, RULES and EQUATIONS. They also cover each kind of input the reader refuses,
 * with the line and column it reports.
 */
#include "io/formats.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "tests/scratch_directory.hpp"
#include "tests/unit/clause_listing.hpp"

namespace {

// Creates every parent directory first, cutting at each slash after the first character so the
// leading slash of an absolute path gives no empty name; for /s/x/Axioms/g.ax it makes /s, /s/x
// and /s/x/Axioms, and a mkdir that fails on an existing directory leaves it as it is.
void write(const std::string& path, const std::string& text) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    ::mkdir(path.substr(0, slash).c_str(), 0755);
  std::ofstream(path, std::ios::binary) << text;
}

// The clauses read from dir/main, one per " | ", or "error: " and the failure with the directory
// written as {dir}.
std::string read(const std::string& dir, const std::string& tptp_root) {
  try {
    return ClauseListing::listing(Formats::read_file(dir + "/main", tptp_root));
  } catch (const Korvath::Error& e) {
    std::string text = e.description();
    // The scratch path is replaced wherever it occurs, in file names and in include chains alike,
    // so the expected texts can be written without it.
    for (size_t at; (at = text.find(dir)) != std::string::npos;)
      text.replace(at, dir.size(), "{dir}");
    return "error: " + text;
  }
}

// One input: the files to write, whether a TPTP root is given, and the expected listing or error.
struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // relative path, text; main first
  bool tptp_root;                                          // TPTP points at {dir}/tptp
  const char* result;
};

// In the TRS cases, rules and equations are named rule1, rule2, ... and equation1 in order, and
// their variables are numbered as in cnf. COMMENT text is skipped even when it holds bytes that
// the cnf reader refuses.
TEST(FormatsTest, ReadsEachFormatAndRefusesWhatItCannotRead) {
  // As the expected listings show, variables get a number after them (X becomes X0), and lemma and
  // definition are read as axiom. A negated_conjecture keeps its sign but is listed as conjecture,
  // while a conjecture is negated (a = d becomes --equal, a != e becomes ++equal). Quoted names
  // that need no quotes lose them ('f' becomes f) and the others keep them ('Big').
  const Case cases[] = {
      {"input_clause",
       {{"main", "input_clause(a,axiom,[++equal(f(X),X)]).\n"}},
       false,
       "a,axiom: ++equal(f(X0),X0)"},
      {"cnf_roles",
       {{"main",
         "%comment\ncnf(a, axiom, f(X) = X).\ncnf(h, hypothesis, (a = b)).\n"
         "cnf(l, lemma, c = d, inference(x,[],[])).\ncnf(d, definition, (( e = g ))).\n"
         "cnf(n, negated_conjecture, a != c).\ncnf(c, conjecture, a = d).\n"
         "cnf(c2, conjecture, a != e).\n/* block\n comment */ cnf('q 1', axiom, 'Big'(a) = a)."}},
       false,
       "a,axiom: ++equal(f(X0),X0) | h,hypothesis: ++equal(a,b) | l,axiom: ++equal(c,d) | "
       "d,axiom: ++equal(e,g) | n,conjecture: --equal(a,c) | c,conjecture: --equal(a,d) | "
       "c2,conjecture: ++equal(a,e) | q 1,axiom: ++equal('Big'(a),a)"},
      {"cnf_quoted_plain",
       {{"main", "cnf(a,axiom,'f'(X) = 'b')."}},
       false,
       "a,axiom: ++equal(f(X0),b)"},
      {"include_relative",
       {{"main", "include('Axioms/g.ax').\ncnf(c,negated_conjecture,f(a) != a)."},
        {"Axioms/g.ax", "cnf(g1,axiom,f(X) = X).\ncnf(g2,axiom,g(X) = X)."}},
       false,
       "g1,axiom: ++equal(f(X0),X0) | g2,axiom: ++equal(g(X0),X0) | "
       "c,conjecture: --equal(f(a),a)"},
      {"include_tptp_root_and_selection",
       {{"main", "include('Axioms/g.ax',[g2]).\ncnf(c,negated_conjecture,f(a) != a)."},
        {"tptp/Axioms/g.ax", "cnf(g1,axiom,f(X) = X).\ncnf(g2,axiom,g(X) = X)."}},
       true,
       "g2,axiom: ++equal(g(X0),X0) | c,conjecture: --equal(f(a),a)"},
      {"include_selects_missing_name",
       {{"main", "include('g.ax',[g3])."}, {"g.ax", "cnf(g1,axiom,f(X) = X)."}},
       false,
       "error: Input error in {dir}/main at line 1, column 9: the include of 'g.ax' selects g3, "
       "which that file does not hold"},
      {"include_missing",
       {{"main", "cnf(a,axiom,a = b).\ninclude('Axioms/none.ax')."}},
       true,
       "error: Input error in {dir}/main at line 2, column 9: included file 'Axioms/none.ax' not "
       "found (looked for {dir}/Axioms/none.ax and {dir}/tptp/Axioms/none.ax)"},
      {"include_cycle",
       {{"main", "include('a.ax')."}, {"a.ax", "include('b.ax')."}, {"b.ax", "include('a.ax')."}},
       false,
       "error: Input error in {dir}/b.ax at line 1, column 9: include cycle: {dir}/a.ax -> "
       "{dir}/b.ax -> {dir}/a.ax"},
      {"cnf_disjunction",
       {{"main", "cnf(a,axiom,a = b).\ncnf(d,axiom,(a = b | c != d))."}},
       false,
       "error: Input error in {dir}/main at line 2, column 13: clause d is not a unit equality: "
       "a disjunction of 2 literals"},
      {"cnf_predicate",
       {{"main", "cnf(p,axiom,p(a))."}},
       false,
       "error: Input error in {dir}/main at line 1, column 13: clause p is not an equality: the "
       "predicate p"},
      {"cnf_negated_predicate",
       {{"main", "cnf(p,axiom,~ p(a))."}},
       false,
       "error: Input error in {dir}/main at line 1, column 13: clause p is not an equality: a "
       "negated predicate"},
      {"cnf_true",
       {{"main", "cnf(t,axiom,$true = a)."}},
       false,
       "error: Input error in {dir}/main at line 1, column 13: clause t uses $true; only "
       "equations between terms are read"},
      {"cnf_number",
       {{"main", "cnf(t,axiom,f(1) = a)."}},
       false,
       "error: Input error in {dir}/main at line 1, column 15: clause t uses '1' as a term; "
       "numbers and distinct objects are not read"},
      {"fof",
       {{"main", "fof(f,axiom,![X]: f(X) = X)."}},
       false,
       "error: Input error in {dir}/main at line 1, column 1: formula f is written in fof; only "
       "cnf unit equalities are read"},
      {"cnf_unknown_role",
       {{"main", "cnf(t,theorem,a = b)."}},
       false,
       "error: Input error in {dir}/main at line 1, column 7: clause t has the role theorem; the "
       "roles read are axiom, hypothesis, lemma, definition, negated_conjecture and conjecture"},
      {"cnf_unknown_byte",
       {{"main", "cnf(t,axiom,g\xc3\xa9(a) = b)."}},
       false,
       "error: Syntax error in {dir}/main at line 1, column 14: unexpected byte 0xC3"},
      {"cnf_syntax",
       {{"main", "cnf(t,axiom,a = b)\ncnf(u,axiom,a = b)."}},
       false,
       "error: Syntax error in {dir}/main at line 2, column 1: unexpected 'cnf', expected '.'"},
      {"trs",
       {{"main",
         "(COMMENT a group (from a book) \xc3\xa9)\n(VAR x y z)\n(RULES\n  f(x, e) -> x\n"
         "  f(i(x),x)->e\n  f(f(x,y),z) -> f(x,f(y,z))\n)\n(EQUATIONS g(x) == x)\n"}},
       false,
       "rule1,axiom: ++equal(f(x0,e),x0) | rule2,axiom: ++equal(f(i(x0),x0),e) | "
       "rule3,axiom: ++equal(f(f(x0,y0),z0),f(x0,f(y0,z0))) | equation1,axiom: "
       "++equal(g(x0),x0)"},
      {"trs_strategy",
       {{"main", "(VAR x)(STRATEGY INNERMOST)(RULES f(x) -> x)"}},
       false,
       "error: Input error in {dir}/main at line 1, column 9: the section STRATEGY is not read; "
       "only VAR, RULES, EQUATIONS and COMMENT are"},
      {"trs_variable_with_arguments",
       {{"main", "(VAR x)(RULES x(a) -> a)"}},
       false,
       "error: Input error in {dir}/main at line 1, column 15: the variable x is given "
       "arguments"},
      {"trs_symbol_like_a_variable",
       {{"main", "(VAR x)(RULES f(x) -> x0)"}},
       false,
       "error: Input error in {dir}/main: the symbol x0 could be taken for the variable x "
       "(variables are written with a number after them)"},
      {"trs_late_variable",
       {{"main", "(RULES f(x) -> x)(VAR x)"}},
       false,
       "error: Input error in {dir}/main at line 1, column 23: x is declared a variable after "
       "it was used as a symbol"},
      {"cnf_unwritable_name",
       {{"main", "cnf(t,axiom,'*'(a) = a)."}},
       false,
       "error: Input error in {dir}/main at line 1, column 13: clause t uses the name '*', which "
       "cannot be handed to a termination prover; names are made of letters, digits and _"},
      {"trs_unwritable_name",
       {{"main", "(VAR x)(RULES +(x, 0) -> x)"}},
       false,
       "error: Input error in {dir}/main at line 1, column 15: the name + cannot be handed to a "
       "termination prover; names are made of letters, digits, _ and '"},
      {"trs_conditional",
       {{"main", "(VAR x)(RULES f(x) -> x | x == a)"}},
       false,
       "error: Input error in {dir}/main at line 1, column 25: conditional rules are not read"},
  };
  for (const Case& c : cases) {
    // Each case gets its own directory named after it, so the files of one case never show up in
    // another.
    const TestSupport::ScratchDirectory scratch(std::string("formats_") + c.name);
    const std::string& dir = scratch.path();
    // Files are written in list order; write makes the subdirectories such as Axioms or
    // tptp/Axioms.
    for (const auto& [path, text] : c.files) write(dir + "/" + path, text);
    // Without a TPTP root an empty string is passed; with one, a missing include is looked for
    // both beside main and under dir/tptp, as the include_missing text lists.
    EXPECT_EQ(read(dir, c.tptp_root ? dir + "/tptp" : ""), c.result) << c.name;
  }
}

}  // namespace
