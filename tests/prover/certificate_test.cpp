// Certificate mode: total LPO or KBO orders stated on the summary line, nothing else.
#include "certificate.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "core/parser.hpp"
#include "protocol.hpp"

namespace Termination {
namespace {

constexpr const char* kGroupInverse =
    "(VAR x y z)\n(RULES \nf(e,x) -> x\nf(i(x),x) -> e\nf(f(x,y),z) -> f(x,f(y,z))\n"
    "i(e) -> e\ni(i(x)) -> x\ni(f(x,y)) -> f(i(y),i(x)))";

struct CertificateCase {
  const char* text;
  Verdict verdict;
  const char* summary;  // its beginning (symbols of equal rank may come in either order)
};

TEST(CertificateProver, AnswersWithATotalOrderOrMaybe) {
  const CertificateCase cases[] = {
      {kGroupInverse, Verdict::Yes, "lpo i "},
      {"(VAR x)\n(RULES \nf(g(x)) -> g(f(x)))", Verdict::Yes, "lpo f g"},
      // Terminating (a dependency-pair proof exists) but not by LPO or KBO.
      {"(VAR x)\n(RULES \nf(f(x)) -> f(g(f(x))))", Verdict::Maybe, "no certificate"},
      {"(VAR x y)\n(RULES \nf(x,y) -> f(y,x))", Verdict::Maybe, "no certificate"},
  };
  for (const CertificateCase& c : cases) {
    SCOPED_TRACE(c.text);
    CertificateProver prover;
    Trs trs = parse_problem(c.text);
    Answer a = prover.decide(trs, Deadline(10000));
    EXPECT_EQ(a.verdict, c.verdict);
    EXPECT_EQ(a.summary.rfind(c.summary, 0), 0u) << a.summary;
  }
}

TEST(CertificateProver, BreaksTiesAndChecksAgain) {
  Trs trs = parse_problem("(VAR x)\n(RULES \nf(x) -> g(x)\nh(x) -> g(x))");
  // f and h tie; any total order keeps both rules.
  std::optional<TerminationProof> total = totalize(trs, LpoProof{{1, 0, 1}, {}});
  ASSERT_TRUE(total);
  EXPECT_EQ(certificate_line(trs, *total), "lpo f h g");
  // Levels that do not orient the rules give no certificate.
  EXPECT_FALSE(totalize(trs, LpoProof{{0, 1, 0}, {}}));
  Trs group = parse_problem(kGroupInverse);
  // A weightless unary symbol goes first among its ties (admissibility).
  KboProof kbo{std::vector<int>(group.signature.size(), 1),
               std::vector<int>(group.signature.size(), 0)};
  kbo.weights[group.signature.find("i")] = 0;
  kbo.weights[group.signature.find("f")] = 0;
  kbo.levels[group.signature.find("i")] = 0;
  std::optional<TerminationProof> total_kbo = totalize(group, kbo);
  ASSERT_TRUE(total_kbo);
  EXPECT_EQ(certificate_line(group, *total_kbo).rfind("kbo i:0 ", 0), 0u);
}

TEST(CertificateProver, ReusesTheLastOrderWhenItStillFits) {
  CertificateProver prover;
  Trs first = parse_problem("(VAR x)\n(RULES \nh(x) -> g(x))");
  EXPECT_EQ(prover.decide(first, Deadline(10000)).summary, "lpo h g");
  Trs second = parse_problem("(VAR x)\n(RULES \nh(x) -> g(x)\nk(x) -> x)");
  EXPECT_EQ(prover.decide(second, Deadline(10000)).summary, "lpo h g k");
}

TEST(CertificateProtocol, PutsTheCertificateOnTheSummaryLine) {
  Options options;
  options.certificate = true;
  std::istringstream in(
      "(VAR x)\n(RULES \nf(g(x)) -> g(f(x)))\n.\n(VAR x y)\n(RULES \nf(x,y) -> "
      "f(y,x))\n.\n");
  std::ostringstream out, err;
  EXPECT_EQ(run_persistent(in, out, err, options), 0);
  std::istringstream lines(out.str());
  std::string line[6];
  for (std::string& l : line) std::getline(lines, l);
  EXPECT_EQ(line[0], "true");
  EXPECT_EQ(line[1], "lpo f g");
  EXPECT_EQ(line[3], "maybe");
  EXPECT_EQ(line[4], "no certificate");
}

}  // namespace
}  // namespace Termination
