// The ground-total LPO and KBO comparators and the reading of the prover's certificates.
#include "terms/ordering.hpp"

#include <gtest/gtest.h>

#include "term_text.hpp"
#include "termination/certificate.hpp"

namespace {

using TermText::rule;
using TermText::rules;
using TermText::term;

std::vector<Terms::Name> names(std::initializer_list<const char*> texts) {
  std::vector<Terms::Name> out;
  for (const char* t : texts) out.push_back(Terms::Name::intern(t));
  return out;
}

struct Comparison {
  const char* s;
  const char* t;
  bool lpo;  // s > t under LPO with i > f > e
  bool kbo;  // s > t under KBO with i:0 > f:1 > e:1
};

TEST(Ordering, ComparesTermsAsTheTextbookOrders) {
  const Ordering::Order lpo = Ordering::make_order(Ordering::Kind::Lpo, names({"i", "f", "e"}));
  const Ordering::Order kbo =
      Ordering::make_order(Ordering::Kind::Kbo, names({"i", "f", "e"}), {0, 1, 1});
  const Comparison cases[] = {
      {"f(X0,e)", "X0", true, true},
      {"X0", "f(X0,e)", false, false},
      {"i(f(X0,Y0))", "f(i(Y0),i(X0))", true, true},
      {"f(f(X0,Y0),Z0)", "f(X0,f(Y0,Z0))", true, true},
      {"f(X0,Y0)", "f(Y0,X0)", false, false},    // not comparable with variables
      {"f(e,i(e))", "f(i(e),e)", false, false},  // lexicographic on ground terms
      {"f(i(e),e)", "f(e,i(e))", true, true},
      {"i(i(X0))", "X0", true, true},
      {"f(X0,X0)", "f(X0,Y0)", false, false},  // a variable of t missing in s
      {"f(a,b)", "f(b,a)", false, false},      // unknown symbols: a below b by name
      {"f(b,a)", "f(a,b)", true, true},
      {"e", "b", true, true},  // known symbols rank above unknown ones
  };
  for (const Comparison& c : cases) {
    SCOPED_TRACE(std::string(c.s) + " > " + c.t);
    EXPECT_EQ(Ordering::greater(lpo, term(c.s), term(c.t)), c.lpo);
    EXPECT_EQ(Ordering::greater(kbo, term(c.s), term(c.t)), c.kbo);
  }
}

TEST(Ordering, IsTotalOnGroundTermsOverAnySignature) {
  const Ordering::Order lpo = Ordering::make_order(Ordering::Kind::Lpo, names({"f", "g"}));
  const char* ground[] = {"a", "b", "f(a,b)", "f(b,a)", "g(a)", "g(f(a,a))", "f(g(b),a)"};
  for (const char* s : ground)
    for (const char* t : ground) {
      const bool above = Ordering::greater(lpo, term(s), term(t));
      const bool below = Ordering::greater(lpo, term(t), term(s));
      EXPECT_EQ(above || below, std::string(s) != t) << s << " " << t;
      EXPECT_FALSE(above && below) << s << " " << t;
    }
}

// With unknown_incomparable, s > t only where every placement of the unknown symbols gives it.
TEST(Ordering, LpoWithUnknownSymbolsIncomparableHoldsForEveryPlacement) {
  Ordering::Order lpo = Ordering::make_order(Ordering::Kind::Lpo, names({"i", "f", "e"}));
  lpo.unknown_incomparable = true;
  const std::pair<const char*, const char*> greater[] = {
      {"g(f(X0,e))", "f(X0,e)"},  // a subterm, whatever g's place
      {"f(X0,e)", "X0"},
      {"i(f(X0,Y0))", "f(i(Y0),i(X0))"},  // known symbols only
      {"g(a,b)", "b"},
  };
  const std::pair<const char*, const char*> open[] = {
      {"g(X0)", "h(X0)"},        // g and h: either way
      {"e", "a"},                // a known and an unknown constant
      {"f(b,a)", "f(a,b)"},      // by name without the flag
      {"g(h(X0))", "h(g(X0))"},  // the default precedence would orient it
  };
  for (const auto& [s, t] : greater)
    EXPECT_TRUE(Ordering::greater(lpo, term(s), term(t))) << s << " > " << t;
  for (const auto& [s, t] : open) {
    EXPECT_FALSE(Ordering::greater(lpo, term(s), term(t))) << s << " > " << t;
    EXPECT_FALSE(Ordering::greater(lpo, term(t), term(s))) << t << " > " << s;
  }
}

struct CertificateCase {
  const char* line;
  bool accepted;
};

TEST(Certificate, ReadsOnlyWellFormedAdmissibleOrders) {
  const std::vector<Terms::Rule> group =
      rules({"f(e,X0) -> X0", "f(i(X0),X0) -> e", "i(f(X0,Y0)) -> f(i(Y0),i(X0))"});
  const CertificateCase cases[] = {
      {"lpo i f e", true},
      {"kbo i:0 f:0 e:1", true},
      {"kbo f:0 i:0 e:1", false},  // a weightless unary symbol below another
      {"kbo i:0 f:1 e:0", false},  // a constant of weight 0
      {"kbo i f e", false},        // weights missing
      {"kbo i:0 f:-1 e:1", false},
      {"lpo i f i", false},  // a symbol twice
      {"rpo i f e", false},
      {"", false},
      {"LPO with precedence i > f > e", false},  // a summary of the default mode
  };
  for (const CertificateCase& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Certificate::parse(c.line, group).has_value(), c.accepted);
  }
  const std::optional<Ordering::Order> kbo = Certificate::parse("kbo i:0 f:0 e:1", group);
  ASSERT_TRUE(kbo);
  EXPECT_EQ(Ordering::describe(*kbo), "kbo i:0 > f:0 > e:1");
  EXPECT_TRUE(Ordering::orients(*kbo, group));
}

}  // namespace

namespace {

// The orders written down directly from their definitions, without shortcuts or memo: the
// comparators must agree with them on every pair of a table of terms.
struct Reference {
  const Ordering::Order& order;

  long rank(Terms::Name f) const {
    for (size_t i = 0; i < order.precedence.size(); ++i)
      if (order.precedence[i] == f) return static_cast<long>(order.precedence.size() - i);
    return 0;
  }
  bool above(Terms::Name f, Terms::Name g) const {
    const long rf = rank(f), rg = rank(g);
    if (rf > 0 || rg > 0) return rf > rg;
    return Terms::compare(f, g) > 0;
  }
  bool lpo(const Terms::Term& s, const Terms::Term& t) const {
    if (s.is_var() || s == t) return false;
    if (t.is_var()) return Terms::occurs(t.var(), s);
    for (const Terms::Term& a : s.args())
      if (a == t || lpo(a, t)) return true;
    for (const Terms::Term& b : t.args())
      if (!lpo(s, b)) return false;
    if (above(s.name(), t.name())) return true;
    if (!(s.name() == t.name()) || s.arity() != t.arity()) return false;
    for (size_t i = 0; i < s.arity(); ++i)
      if (!(s.arg(i) == t.arg(i))) return lpo(s.arg(i), t.arg(i));
    return false;
  }
  long weight(const Terms::Term& t) const {
    if (t.is_var()) return 1;
    long w = 1;
    for (size_t i = 0; i < order.precedence.size(); ++i)
      if (order.precedence[i] == t.name() && i < order.weight.size())
        w = order.weight[t.name().id()];
    for (const Terms::Term& a : t.args()) w += weight(a);
    return w;
  }
  long count(const Terms::Term& t, const Terms::Variable& v) const {
    if (t.is_var()) return t.var() == v ? 1 : 0;
    long n = 0;
    for (const Terms::Term& a : t.args()) n += count(a, v);
    return n;
  }
  bool kbo(const Terms::Term& s, const Terms::Term& t) const {
    if (s.is_var() || s == t) return false;
    for (const Terms::Variable& v : Terms::find_vars(t))
      if (count(s, v) < count(t, v)) return false;
    const long ws = weight(s), wt = weight(t);
    if (ws != wt) return ws > wt;
    if (t.is_var()) return true;
    if (!(s.name() == t.name())) return above(s.name(), t.name());
    for (size_t i = 0; i < s.arity() && i < t.arity(); ++i)
      if (!(s.arg(i) == t.arg(i))) return kbo(s.arg(i), t.arg(i));
    return s.arity() > t.arity();
  }
};

// Every term of depth at most depth over i/1, f/2, e and the variables X0, Y0, with some larger
// ones built from them.
std::vector<Terms::Term> table(int depth) {
  std::vector<Terms::Term> out = {term("e"), term("c"), term("X0"), term("Y0")};
  if (depth == 1) return out;
  const std::vector<Terms::Term> below = table(depth - 1);
  for (const Terms::Term& s : below) out.push_back(Terms::app("i", {s}));
  for (const Terms::Term& s : below)
    for (const Terms::Term& t : below) out.push_back(Terms::app("f", {s, t}));
  return out;
}

TEST(Ordering, AgreesWithTheDefinitionsOnATableOfTerms) {
  std::vector<Terms::Term> terms = table(3);
  // Larger terms, so that comparisons meet the same pairs of subterms down several branches.
  for (size_t k = 0; k + 2 < terms.size(); k += 37)
    terms.push_back(Terms::app("f", {Terms::app("f", {terms[k], terms[k + 1]}),
                                     Terms::app("f", {terms[k + 2], terms[k]})}));
  const Ordering::Order lpo = Ordering::make_order(Ordering::Kind::Lpo, names({"i", "f", "e"}));
  const Ordering::Order kbo =
      Ordering::make_order(Ordering::Kind::Kbo, names({"i", "f", "e"}), {0, 1, 1});
  const Reference ref_lpo{lpo}, ref_kbo{kbo};
  long disagreements = 0;
  for (size_t a = 0; a < terms.size(); a += 3)
    for (size_t b = 0; b < terms.size(); b += 2) {
      const Terms::Term& s = terms[a];
      const Terms::Term& t = terms[b];
      if (Ordering::greater(lpo, s, t) != ref_lpo.lpo(s, t) ||
          Ordering::greater(kbo, s, t) != ref_kbo.kbo(s, t)) {
        if (++disagreements <= 5)
          ADD_FAILURE() << TermText::show(s) << " against " << TermText::show(t);
      }
    }
  EXPECT_EQ(disagreements, 0);
}

}  // namespace
