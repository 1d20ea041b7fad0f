// The certificate mode's search (see certificate.hpp).
#include "certificate.hpp"

#include <algorithm>
#include <numeric>

#include "sat/kbo_search.hpp"
#include "sat/lpo_search.hpp"

namespace Termination {
namespace {

// Share of the budget, in CPU time, for each of the two searches.
constexpr double kSearchShare = 0.02;

// Returns: the symbols ordered greatest first by levels; ties keep signature order, except that
// the symbols in first_on_tie come before the others of their level.
std::vector<SymbolId> ranking(const Levels& levels, const std::vector<bool>& first_on_tie) {
  // Starts from the signature order 0..n-1 so that stable_sort keeps it among equal keys. With
  // levels f=1, g=2, h=2 and no first_on_tie the result is g, h, f; with first_on_tie[h] it is h,
  // g, f.
  std::vector<SymbolId> order(levels.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](SymbolId a, SymbolId b) {
    if (levels[a] != levels[b]) return levels[a] > levels[b];
    return first_on_tie[a] && !first_on_tie[b];
  });
  return order;
}

// Gives the symbol at position i the level size - i, so all levels differ and the first symbol is
// highest. For the order g, h, f this gives g=3, h=2, f=1.
Levels distinct_levels(const std::vector<SymbolId>& order) {
  Levels out(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) out[order[i]] = static_cast<int>(order.size() - i);
  return out;
}

// Marks each unary symbol whose weight is 0, so that ranking puts it first among the symbols of
// its level.
std::vector<bool> weightless_unary(const Signature& signature, const KboProof& proof) {
  std::vector<bool> out(signature.size());
  for (SymbolId f = 0; f < signature.size(); ++f)
    out[f] = signature.arity(f) == 1 && proof.weights[f] == 0;
  return out;
}

// Returns: the proof finder proposes, made total, or nothing (also when its share ran out).
// Throws: TimeUp when the question's own deadline has passed.
template <class Finder>
std::optional<TerminationProof> attempt(const Trs& trs, const Deadline& deadline, Finder finder) {
  // The finder gets only a share of the deadline. A TimeUp from that share alone ends this search
  // with nothing, so the next search still runs. Only an expired question deadline passes the
  // TimeUp on.
  try {
    if (auto proof = finder(trs, deadline.share(kSearchShare))) return totalize(trs, *proof);
  } catch (const TimeUp&) {
    if (deadline.expired()) throw;
  }
  return std::nullopt;
}

}  // namespace

std::optional<TerminationProof> totalize(const Trs& trs, const TerminationProof& proof) {
  const int n = trs.signature.size();
  if (const auto* lpo = std::get_if<LpoProof>(&proof)) {
    // A proof with status is not totalized, and LPO ties are broken in signature order alone.
    if (static_cast<int>(lpo->levels.size()) != n || has_status(*lpo)) return std::nullopt;
    LpoProof strict{distinct_levels(ranking(lpo->levels, std::vector<bool>(n))), {}};
    // Breaking ties changes the order, so the rules are checked again and the proof is dropped
    // when any of them no longer decreases.
    if (!lpo_orients(trs, strict)) return std::nullopt;
    return strict;
  }
  if (const auto* kbo = std::get_if<KboProof>(&proof)) {
    if (static_cast<int>(kbo->levels.size()) != n || static_cast<int>(kbo->weights.size()) != n)
      return std::nullopt;
    const std::vector<bool> top = weightless_unary(trs.signature, *kbo);
    // The weights are kept as found; only the levels are made distinct.
    KboProof strict{kbo->weights, distinct_levels(ranking(kbo->levels, top))};
    if (!kbo_orients(trs, strict)) return std::nullopt;
    return strict;
  }
  // Any other kind of proof cannot be stated as a certificate.
  return std::nullopt;
}

std::string certificate_line(const Trs& trs, const TerminationProof& proof) {
  const auto* kbo = std::get_if<KboProof>(&proof);
  const Levels& levels = kbo ? kbo->levels : std::get<LpoProof>(proof).levels;
  std::string out = kbo ? "kbo" : "lpo";
  // The levels from totalize are already distinct, so ranking with no tie preference lists the
  // symbols greatest first, e.g. "kbo f:0 g:1 e:1".
  for (SymbolId f : ranking(levels, std::vector<bool>(levels.size()))) {
    out += ' ';
    out += trs.signature.name(f);
    if (!kbo) continue;
    out += ':';
    out += std::to_string(kbo->weights[f]);
  }
  return out;
}

// Tries the remembered certificate first, rebound to this signature and checked again by totalize.
// Then LPO and then KBO are each given their own share of the deadline.
std::optional<TerminationProof> CertificateProver::search(const Trs& trs,
                                                          const Deadline& deadline) {
  if (last_)
    if (auto old = rebind(*last_, trs.signature))
      if (auto total = totalize(trs, *old)) return total;
  if (auto lpo =
          attempt(trs, deadline, [](const Trs& t, const Deadline& d) { return find_lpo(t, d); }))
    return lpo;
  return attempt(trs, deadline, [](const Trs& t, const Deadline& d) { return find_kbo(t, d); });
}

Answer CertificateProver::decide(Trs& trs, const Deadline& deadline) {
  std::optional<TerminationProof> found;
  try {
    found = search(trs, deadline);
  } catch (const TimeUp&) {
    // search only throws once the question's own deadline has passed.
    return Answer{Verdict::TimedOut, "timeout", "time budget exhausted", ""};
  }
  if (!found) return Answer{Verdict::Maybe, "none", "no certificate", ""};
  // Only a YES replaces the remembered certificate; Maybe and TimedOut keep the old one.
  last_ = remember(trs.signature, *found);
  return Answer{Verdict::Yes, technique_of(*found), certificate_line(trs, *found), ""};
}

}  // namespace Termination
