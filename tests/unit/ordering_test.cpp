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
