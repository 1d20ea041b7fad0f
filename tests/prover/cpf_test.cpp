// CPF mode: the proofs that CPF mode keeps, written as documents and checked by CeTA
// (../shared/tools/ceta/ceta from the project root; the tests that need it skip without it), and
// the options that ask for documents.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/parser.hpp"
#include "cpf/cpf_proof.hpp"
#include "options.hpp"
#include "protocol.hpp"
#include "prover.hpp"
#include "sat/kbo_search.hpp"
#include "sat/lpo_search.hpp"
#include "tests/scratch_directory.hpp"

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
  EXPECT_TRUE(check_proof(trs, proof));
  auto element = Cpf::termination_proof(trs, proof);
  EXPECT_TRUE(element);
  return element ? Cpf::document(trs, *element) : "";
}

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

TEST(Cpf, DependencyPairProofsAreNotWritten) {
  Trs trs = parse_problem("(VAR x)\n(RULES \nf(f(x)) -> f(g(f(x))))");
  EXPECT_FALSE(Cpf::termination_proof(trs, DpProof{}));
  RemovalProof rest_by_pairs{{}, DpProof{}};
  EXPECT_FALSE(Cpf::termination_proof(trs, rest_by_pairs));
}

// Terminating, but the prover's proof needs dependency pairs (the subterm criterion and a linear
// pair): no rule removal or order of CPF mode finds one.
constexpr const char* kQuot =
    "(VAR x y)\n(RULES \nminus(x,0) -> x\nminus(s(x),s(y)) -> minus(x,y)\nquot(0,s(y)) -> 0\n"
    "quot(s(x),s(y)) -> s(quot(minus(x,y),s(y))))";

struct AnswerCase {
  const char* text;
  Verdict verdict;
  const char* element;  // what the document proves with
};

// What the prover answers in CPF mode, each YES and NO with a certified document: loops at the
// root and below it, found by the syntactic check and by the loop search, a violated variable
// condition, an empty system, an order; a system that needs dependency pairs is MAYBE here.
const AnswerCase kAnswerCases[] = {
    {"(VAR x)\n(RULES \nf(x) -> f(f(x)))", Verdict::No, "<loop>"},
    {"(VAR x y)\n(RULES \nf(x,y) -> f(y,x))", Verdict::No, "<loop>"},
    {"(VAR x)\n(RULES \na -> b\nb -> g(a))", Verdict::No, "<funContext>"},
    {"(VAR x)\n(RULES \nf(s(x)) -> g(x)\ng(x) -> h(f(s(x))))", Verdict::No, "<loop>"},
    {"(VAR x y)\n(RULES \nf(x) -> y)", Verdict::No, "<variableConditionViolated/>"},
    {"(VAR x)\n(RULES \n)", Verdict::Yes, "<rIsEmpty/>"},
    {"(VAR x y)\n(RULES \nplus(0,y) -> y\nplus(s(x),y) -> s(plus(x,y)))", Verdict::Yes,
     "<ruleRemoval>"},
    {kQuot, Verdict::Maybe, ""},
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
  std::istringstream in(std::string("(VAR x)\n(RULES \nf(g(x)) -> g(f(x)))\n.\n") + kQuot +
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
}

}  // namespace
}  // namespace Termination
