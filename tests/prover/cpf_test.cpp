// CPF mode: the proofs that CPF mode keeps, written as documents and checked by CeTA
// (../shared/tools/ceta/ceta from the project root; the tests that need it skip without it), and
// the options that ask for documents.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "check/dependency_pairs.hpp"
#include "core/parser.hpp"
#include "cpf/cpf_proof.hpp"
#include "cpf/cpf_uncurry.hpp"
#include "options.hpp"
#include "protocol.hpp"
#include "prover.hpp"
#include "sat/kbo_search.hpp"
#include "sat/lpo_search.hpp"
#include "tests/scratch_directory.hpp"
#include "uncurry.hpp"

namespace Termination {
namespace {

const std::string kCeta = std::string(KORVATH_SOURCE_DIR) + "/../shared/tools/ceta/ceta";

const TestSupport::ScratchDirectory& scratch() {
  static const TestSupport::ScratchDirectory directory("cpf");
  return directory;
}

// Runs command in a shell. Returns: its standard output (and standard error, when both).
std::string run(const std::string& command, int& status) {
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  status = pclose(pipe);
  return out;
}

// Returns: CeTA's verdict on the document ("CERTIFIED", or "REJECTED" with its reason).
std::string certify(const std::string& document) {
  static int count = 0;
  std::string path = scratch().file("proof" + std::to_string(++count) + ".cpf");
  std::ofstream(path) << document;
  int status = -1;
  std::string out = run(kCeta + " " + path + " 2>&1", status);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

#define SKIP_WITHOUT_CETA()                                                               \
  if (!std::filesystem::exists(kCeta))                                                    \
  GTEST_SKIP() << "CeTA is not at ../shared/tools/ceta/ceta (from the project root), so " \
                  "the CPF documents are not certified"

int symbol(const Trs& trs, const char* name) {
  return trs.signature.find(name);
}

// Returns: the document of a termination proof that the prover's own checker accepts.
std::string termination_document(Trs& trs, const TerminationProof& proof) {
  EXPECT_TRUE(check_proof(trs, proof).accepted());
  auto element = Cpf::termination_proof(trs, proof);
  EXPECT_TRUE(element);
  return element ? Cpf::document(trs, *element) : "";
}

// Terminating; the prover's proof needs dependency pairs (the subterm criterion and a linear
// pair): no rule removal or path order finds one.
constexpr const char* kQuot =
    "(VAR x y)\n(RULES \nminus(x,0) -> x\nminus(s(x),s(y)) -> minus(x,y)\nquot(0,s(y)) -> 0\n"
    "quot(s(x),s(y)) -> s(quot(minus(x,y),s(y))))";

// Terminating; the prover's proof needs the size-change principle, which is not written: MAYBE in
// CPF mode.
constexpr const char* kSizeChange =
    "(VAR xs ys zs w ws y z)\n(RULES \nr(xs,ys,zs,nil) -> xs\n"
    "r(xs,nil,zs,cons(w,ws)) -> r(xs,xs,cons(succ(zero),zs),ws)\n"
    "r(xs,cons(y,ys),nil,cons(w,ws)) -> r(xs,xs,cons(succ(zero),nil),ws)\n"
    "r(xs,cons(y,ys),cons(z,zs),cons(w,ws)) -> r(ys,cons(y,ys),zs,cons(succ(zero),cons(w,ws))))";

struct TechniqueCase {
  const char* name;
  const char* text;
  TerminationProof (*proof)(const Trs&);
};

// One proof per technique that CPF mode keeps: path orders (LPO found by the search, RPO with
// multiset and right-to-left status), KBO with a weightless unary symbol, direct linear and
// matrix interpretations, and rule removal in two steps (linear, then matrix).
const TechniqueCase kTechniqueCases[] = {
    {"lpo",
     "(VAR x y z)\n(RULES \nf(e,x) -> x\nf(i(x),x) -> e\nf(f(x,y),z) -> f(x,f(y,z))\n"
     "i(e) -> e\ni(i(x)) -> x\ni(f(x,y)) -> f(i(y),i(x)))",
     [](const Trs& trs) -> TerminationProof { return *find_lpo(trs, Deadline(10000)); }},
    {"rpo multiset", "(VAR x y)\n(RULES \nf(g(x),y) -> f(y,x))",
     [](const Trs& trs) -> TerminationProof {
       LpoProof p{{0, 0}, {Status::LeftToRight, Status::LeftToRight}};
       p.levels[symbol(trs, "f")] = 1;
       p.status[symbol(trs, "f")] = Status::Multiset;
       return p;
     }},
    {"rpo right to left", "(VAR x y z)\n(RULES \nf(x,f(y,z)) -> f(f(x,y),z)\nf(x,a) -> x)",
     [](const Trs& trs) -> TerminationProof {
       LpoProof p{{0, 0}, {Status::LeftToRight, Status::LeftToRight}};
       p.levels[symbol(trs, "f")] = 1;
       p.status[symbol(trs, "f")] = Status::RightToLeft;
       return p;
     }},
    {"kbo", "(VAR x y)\n(RULES \ni(i(x)) -> x\ni(f(x,y)) -> f(i(y),i(x)))",
     [](const Trs& trs) -> TerminationProof { return *find_kbo(trs, Deadline(10000)); }},
    {"linear", "(VAR x)\n(RULES \nf(g(x)) -> g(f(x)))",
     [](const Trs& trs) -> TerminationProof {
       LinearInterpretation i{{0, 0}, {{0}, {0}}};
       i.coefficients[symbol(trs, "f")] = {2};
       i.constants[symbol(trs, "g")] = 1;
       i.coefficients[symbol(trs, "g")] = {1};
       return PolyProof{i};
     }},
    {"matrix", "(VAR x)\n(RULES \nf(g(x)) -> g(f(x)))",
     [](const Trs& trs) -> TerminationProof {
       // [f] = ((1 1) (0 1)) x and [g] = x + (0 1): f(g(x)) has constant (1 1), g(f(x)) (0 1),
       // so the matrix must be read by rows as the prover writes it.
       MatrixInterpretation m{2, {{0, 0}, {0, 0}}, {{{1, 0, 0, 1}}, {{1, 0, 0, 1}}}};
       m.matrices[symbol(trs, "f")][0] = {1, 1, 0, 1};
       m.constants[symbol(trs, "g")] = {0, 1};
       return MatrixProof{m};
     }},
    {"rule removal", "(VAR x)\n(RULES \nf(x) -> g(x)\ng(x) -> x)",
     [](const Trs& trs) -> TerminationProof {
       LinearInterpretation first{{0, 0}, {{1}, {1}}};
       first.constants[symbol(trs, "f")] = 1;  // removes f(x) -> g(x)
       MatrixInterpretation second{2, {{0, 0}, {0, 0}}, {{{1, 0, 0, 1}}, {{1, 0, 0, 1}}}};
       second.constants[symbol(trs, "g")] = {1, 0};  // removes g(x) -> x
       return RemovalProof{{first, second}, std::nullopt};
     }},
};

TEST(Cpf, CetaCertifiesEveryTechniqueOfCpfMode) {
  SKIP_WITHOUT_CETA();
  for (const TechniqueCase& c : kTechniqueCases) {
    SCOPED_TRACE(c.name);
    for (bool innermost : {false, true}) {
      Trs trs = parse_problem(c.text);
      trs.innermost = innermost;
      std::string document = termination_document(trs, c.proof(trs));
      EXPECT_EQ(document.rfind("<?xml", 0), 0u);
      EXPECT_EQ(document.find("<innermost/>") != std::string::npos, innermost);
      EXPECT_EQ(certify(document), "CERTIFIED") << document;
    }
  }
}

// Returns: the index of the pair whose left and right sides have the given roots.
int pair_between(const DpProblem& problem, const char* from, const char* to) {
  const Trs& trs = problem.trs;
  for (std::size_t i = 0; i < problem.pairs.size(); ++i) {
    const Rule& pair = problem.pairs[i];
    if (trs.signature.name(trs.bank.symbol_of(pair.lhs)) == from &&
        trs.signature.name(trs.bank.symbol_of(pair.rhs)) == to)
      return static_cast<int>(i);
  }
  return -1;
}

TEST(Cpf, CetaCertifiesDependencyPairsWithAFilteredPathOrder) {
  SKIP_WITHOUT_CETA();
  // The minus pair goes by the subterm criterion, the quot pair by an LPO that collapses minus
  // to its first argument and quot# to its first, under which the minus rules decrease weakly.
  Trs trs = parse_problem(kQuot);
  DpProblem problem = make_dp_problem(trs);
  const Signature& extended = problem.trs.signature;
  int minus_pair = pair_between(problem, "minus#", "minus#");
  int quot_pair = pair_between(problem, "quot#", "quot#");
  ASSERT_GE(minus_pair, 0);
  ASSERT_GE(quot_pair, 0);
  SubtermProjection pi{std::vector<int>(extended.size(), -1)};
  pi.projection[extended.find("minus#")] = 0;
  FilteredLpo lpo{
      {std::vector<int>(extended.size(), -1), {}}, std::vector<int>(extended.size(), 0), {}};
  for (SymbolId f = 0; f < extended.size(); ++f) {
    std::vector<int> all(extended.arity(f));
    for (int i = 0; i < extended.arity(f); ++i) all[i] = i;
    lpo.filter.kept.push_back(all);
  }
  for (const char* collapsed : {"minus", "quot#"}) {
    lpo.filter.collapse[extended.find(collapsed)] = 0;
    lpo.filter.kept[extended.find(collapsed)].clear();
  }
  DpProof proof{false, {{{minus_pair}, pi}, {{quot_pair}, FilteredLpoPair{lpo}}}};
  for (bool innermost : {false, true}) {
    trs.innermost = innermost;
    std::string document = termination_document(trs, proof);
    EXPECT_NE(document.find("<subtermProc>"), std::string::npos);
    EXPECT_NE(document.find("<collapsing>1</collapsing>"), std::string::npos);
    EXPECT_EQ(certify(document), "CERTIFIED") << document;
  }
}

TEST(Cpf, DependencyPairStepsOfOtherKindsAreNotWritten) {
  Trs trs = parse_problem(kQuot);
  DpProblem problem = make_dp_problem(trs);
  int minus_pair = pair_between(problem, "minus#", "minus#");
  EXPECT_FALSE(Cpf::termination_proof(trs, DpProof{false, {{{minus_pair}, SizeChange{1}}}}));
  EXPECT_FALSE(Cpf::termination_proof(trs, DpProof{true, {}}));  // narrowed pairs
  RemovalProof rest_by_size_change{{}, DpProof{false, {{{minus_pair}, SizeChange{1}}}}};
  EXPECT_FALSE(Cpf::termination_proof(trs, rest_by_size_change));
}

TEST(Cpf, UncurryingWithEtaRulesIsNotWritten) {
  // f meets one argument in the first rule and two in the second: uncurrying adds the first
  // rule applied to a further variable, which is not written.
  Trs trs = parse_problem("(VAR x y)\n(RULES \napp(f,x) -> x\napp(app(f,x),y) -> y)");
  std::optional<Uncurrying> uncurrying = uncurry(trs);
  ASSERT_TRUE(uncurrying);
  EXPECT_FALSE(Cpf::uncurried_termination_proof(trs, *uncurrying, LpoProof{}));
}

struct AnswerCase {
  const char* text;
  Verdict verdict;
  const char* element;  // what the document proves with
};

// What the prover answers in CPF mode, each YES and NO with a certified document: loops at the
// root and below it, found by the syntactic check and by the loop search, a violated variable
// condition, an empty system, an order, dependency pairs (the graph alone, the subterm criterion
// with a linear pair, a matrix pair), uncurrying; a system whose proof needs size change is
// MAYBE here.
const AnswerCase kAnswerCases[] = {
    {"(VAR x)\n(RULES \nf(x) -> f(f(x)))", Verdict::No, "<loop>"},
    {"(VAR x y)\n(RULES \nf(x,y) -> f(y,x))", Verdict::No, "<loop>"},
    {"(VAR x)\n(RULES \na -> b\nb -> g(a))", Verdict::No, "<funContext>"},
    {"(VAR x)\n(RULES \nf(s(x)) -> g(x)\ng(x) -> h(f(s(x))))", Verdict::No, "<loop>"},
    {"(VAR x y)\n(RULES \nf(x) -> y)", Verdict::No, "<variableConditionViolated/>"},
    {"(VAR x)\n(RULES \n)", Verdict::Yes, "<rIsEmpty/>"},
    {"(VAR x y)\n(RULES \nplus(0,y) -> y\nplus(s(x),y) -> s(plus(x,y)))", Verdict::Yes,
     "<ruleRemoval>"},
    {kQuot, Verdict::Yes, "<subtermProc>"},
    {"(VAR )\n(RULES \nf(a,b) -> f(a,c)\nf(c,d) -> f(b,d))", Verdict::Yes, "<depGraphProc>"},
    {"(VAR x)\n(RULES \na(a(f(b,a(x)))) -> f(a(a(a(x))),b)\na(a(x)) -> f(b,a(f(a(x),b)))\n"
     "f(a(x),b) -> f(b,a(x)))",
     Verdict::Yes, "<redPairUrProc>"},
    // The quot pair's usable rules with respect to the linear pair leave out the plus rules
    // (minus's second argument is ignored), which the pair does not orient.
    {"(VAR x y z)\n(RULES \nminus(x,0) -> x\nminus(s(x),s(y)) -> minus(x,y)\n"
     "quot(0,s(y)) -> 0\nquot(s(x),s(y)) -> s(quot(minus(x,y),s(y)))\nplus(0,y) -> y\n"
     "plus(s(x),y) -> s(plus(x,y))\nminus(minus(x,y),z) -> minus(x,plus(y,z)))",
     Verdict::Yes, "<usableRules>"},
    // Applicative: KBO and dependency pairs on the uncurried system.
    {"(VAR x)\n(RULES \nf(f(a,a),x) -> f(x,f(f(a,f(a,a)),a)))", Verdict::Yes, "<uncurry>"},
    {"(VAR f x xs y)\n(RULES \napp(app(map,f),nil) -> nil\n"
     "app(app(map,f),app(app(cons,x),xs)) -> app(app(cons,app(f,x)),app(app(map,f),xs))\n"
     "app(sum,app(app(cons,x),xs)) -> app(app(plus,x),app(sum,xs))\n"
     "app(size,app(app(node,x),xs)) -> app(s,app(sum,app(app(map,size),xs)))\n"
     "app(app(plus,0),x) -> 0\napp(app(plus,app(s,x)),y) -> app(s,app(app(plus,x),y)))",
     Verdict::Yes, "<uncurry>"},
    {kSizeChange, Verdict::Maybe, ""},
};

TEST(Cpf, CpfModeAnswersCarryCertifiedDocuments) {
  SKIP_WITHOUT_CETA();
  Prover prover(nullptr, nullptr, true, true);
  for (const AnswerCase& c : kAnswerCases) {
    SCOPED_TRACE(c.text);
    Trs trs = parse_problem(c.text);
    Answer a = prover.decide(trs, Deadline(10000));
    ASSERT_EQ(a.verdict, c.verdict) << a.summary;
    if (c.verdict == Verdict::Maybe) {
      EXPECT_EQ(a.cpf, "");
      continue;
    }
    EXPECT_NE(a.cpf.find(c.element), std::string::npos) << a.cpf;
    EXPECT_EQ(certify(a.cpf), "CERTIFIED") << a.cpf;
  }
}

TEST(Cpf, WithoutCpfModeAnswersCarryNoDocument) {
  Prover prover;
  for (const AnswerCase& c : kAnswerCases) {
    Trs trs = parse_problem(c.text);
    EXPECT_EQ(prover.decide(trs, Deadline(10000)).cpf, "") << c.text;
  }
}

TEST(Cpf, FileModeWritesTheDocumentAfterTheProof) {
  SKIP_WITHOUT_CETA();
  std::string path = scratch().file("loop.trs");
  std::ofstream(path) << "(VAR x)\n(RULES \nf(x) -> g(f(x)))\n";
  int status = -1;
  std::string out = run(std::string(KORVATH_TERMINATION_BINARY) + " --cpf " + path, status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(out.rfind("NO\n", 0), 0u) << out;
  std::size_t start = out.find("<?xml");
  ASSERT_NE(start, std::string::npos) << out;
  EXPECT_TRUE(out.ends_with("</certificationProblem>\n")) << out;
  EXPECT_EQ(certify(out.substr(start)), "CERTIFIED");
  // Without --cpf the same run writes no document.
  EXPECT_EQ(run(std::string(KORVATH_TERMINATION_BINARY) + " " + path, status).find("<?xml"),
            std::string::npos);
}

TEST(Cpf, CpfDirHoldsOneDocumentPerSettledQuestion) {
  SKIP_WITHOUT_CETA();
  Options options;
  options.cpf_dir = scratch().file("persistent");
  std::filesystem::create_directory(options.cpf_dir);
  std::istringstream in(std::string("(VAR x)\n(RULES \nf(g(x)) -> g(f(x)))\n.\n") + kSizeChange +
                        "\n.\n(VAR x)\n(RULES \nf(x) -> f(f(x)))\n.\n");
  std::ostringstream out, err;
  EXPECT_EQ(run_persistent(in, out, err, options), 0);
  EXPECT_EQ(out.str().find("true\n"), 0u) << out.str();
  EXPECT_FALSE(std::filesystem::exists(options.cpf_dir + "/2.cpf"));  // maybe: no document
  for (const char* name : {"/1.cpf", "/3.cpf"}) {
    std::ifstream file(options.cpf_dir + name);
    std::stringstream document;
    document << file.rdbuf();
    EXPECT_EQ(certify(document.str()), "CERTIFIED") << name;
  }
}

TEST(Cpf, OptionsAskForDocumentsWhereTheyCanGo) {
  EXPECT_TRUE(parse_options({"--cpf", "a.trs"}).cpf);
  EXPECT_EQ(parse_options({"--cpf-dir", "out"}).cpf_dir, "out");
  EXPECT_TRUE(cpf_mode(parse_options({"--tpa", "--cpf-dir", "out"})));
  EXPECT_FALSE(cpf_mode(parse_options({"a.trs"})));
  const std::vector<std::string> refused[] = {
      {"--cpf"}, {"--tpa", "--cpf"}, {"--cpf-dir"}, {"--certificate", "--cpf", "a.trs"}};
  for (const auto& args : refused) EXPECT_THROW(parse_options(args), UsageError);
  for (const char* option : {"--cpf ", "--cpf-dir DIR"})
    EXPECT_NE(help_text().find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace Termination
