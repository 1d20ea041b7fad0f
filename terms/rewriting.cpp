// Innermost normalization.
//
// The normal form of f(t1..tn) is found by normalizing the arguments left to right, rebuilding
// the term, and trying one root step with the first rule (in list order) whose left side matches;
// a reduct is normalized again from scratch.  The result depends only on the term (the rule list
// being fixed for one call), so each call keeps a memo from terms to their normal forms: shared
// subterms are normalized once, and the subterms that a reduct takes over from the matched term
// are recognised as normal at once.  Terms are hash-consed, so the memo is keyed by node (an
// open-addressing table).  The walk uses an explicit stack, so neither deep terms nor long rewrite
// sequences deepen the call stack.  Most calls normalize small terms, so the memo and the stacks
// are kept from one call to the next instead of being allocated each time.  The index and memo of
// each of the last few rule lists are kept too (its entries are normal forms with respect to that
// list), since callers normalize many terms with one list, or alternate between two or three
// lists; a list is recognised by comparing it with the kept ones.  Rules are looked up by the
// root symbol of the term: each symbol has the list of the rules whose left side has that root
// symbol or is a variable, in the order of the rule list, so the first rule that applies is still
// the first one in list order.  Before matching, a rule is skipped cheaply when its left side's
// arity or size rule it out, and a ground left side is compared by identity.
#include "terms/rewriting.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "terms/substitution.hpp"

namespace Rewriting {

using Terms::Rule;
using Terms::Term;

namespace {

// Arguments of a left side whose root symbols are checked before matching.
constexpr size_t kCheckedArgs = 4;

// What a root step needs to know about a rule's left side to skip it without matching.
struct RuleKey {
  const Rule* rule;
  bool any_root;  // the left side is a variable: it matches every term
  Terms::Name symbol;
  size_t arity;
  long size;
  bool ground;
  // The name ids of the first arguments' root symbols, 0 for a variable argument: an instance
  // has an application with that symbol there.
  uint32_t arg_symbols[kCheckedArgs];

  // Whether the first arguments of u (an application of the left side's arity) have the root
  // symbols an instance of the left side needs.
  bool arguments_fit(std::span<const Term> args) const {
    const size_t n = std::min(args.size(), kCheckedArgs);
    for (size_t i = 0; i < n; ++i)
      if (arg_symbols[i] != 0 && (args[i].is_var() || args[i].name().id() != arg_symbols[i]))
        return false;
    return true;
  }
};

RuleKey key_of(const Rule& r) {
  const Term& l = r.lhs;
  const bool any = l.is_var();
  RuleKey k{&r, any, any ? Terms::Name() : l.name(), any ? 0 : l.arity(), l.size(), l.ground(), {}};
  if (!any) {
    auto args = l.args();
    for (size_t i = 0; i < std::min(args.size(), kCheckedArgs); ++i)
      k.arg_symbols[i] = args[i].is_var() ? 0 : args[i].name().id();
  }
  return k;
}

// The rules of one list by root symbol.  buckets[bucket_of[id]] lists, in list order, the keys of
// the rules whose left side has the symbol with that name id at its root or is a variable; symbols
// without a bucket of their own use buckets[0], which holds the variable left sides alone.
struct RuleIndex {
  std::vector<RuleKey> keys;
  std::vector<uint32_t> bucket_of;  // by name id; 0 for symbols without rules of their own
  std::vector<std::vector<const RuleKey*>> buckets;

  // changes: the index, rebuilt for rules (which must outlive its use).
  void build(const std::vector<Rule>& rules) {
    keys.clear();
    for (const Rule& r : rules) keys.push_back(key_of(r));
    for (uint32_t& b : bucket_of) b = 0;
    for (auto& bucket : buckets) bucket.clear();
    size_t used = 1;
    for (const RuleKey& k : keys) {
      if (k.any_root) continue;
      uint32_t id = k.symbol.id();
      if (id >= bucket_of.size()) bucket_of.resize(id + 1, 0);
      if (bucket_of[id] == 0) bucket_of[id] = static_cast<uint32_t>(used++);
    }
    if (buckets.size() < used) buckets.resize(used);
    for (const RuleKey& k : keys) {
      if (k.any_root) {
        for (size_t b = 0; b < used; ++b) buckets[b].push_back(&k);
      } else {
        buckets[bucket_of[k.symbol.id()]].push_back(&k);
      }
    }
  }

  const std::vector<const RuleKey*>& candidates(Terms::Name symbol) const {
    uint32_t id = symbol.id();
    return buckets[id < bucket_of.size() ? bucket_of[id] : 0];
  }
};

class RootStepper {
 public:
  // needs: index built for the rule list in use.
  // changes: sigma is taken over as working storage.
  RootStepper(const RuleIndex& index, Terms::Substitution& sigma) : index_(index), sigma_(sigma) {}

  // needs: u is an application.
  // returns: the reduct of the first rule that applies at the root of u, if any.
  std::optional<Term> step(const Term& u) {
    Terms::Name symbol = u.name();
    size_t arity = u.arity();
    long size = u.size();
    auto args = u.args();
    for (const RuleKey* k : index_.candidates(symbol)) {
      if (!k->any_root) {
        if (k->arity != arity || k->size > size) continue;
        if (k->ground) {
          if (k->rule->lhs == u) return k->rule->rhs;
          continue;
        }
        if (!k->arguments_fit(args)) continue;
      }
      sigma_.mutable_bindings().clear();
      if (Terms::match_into(k->rule->lhs, u, sigma_)) return Terms::lift(sigma_, k->rule->rhs);
    }
    return std::nullopt;
  }

 private:
  const RuleIndex& index_;
  Terms::Substitution& sigma_;
};

// A map from terms to terms, keyed by node: open addressing with linear probing over a
// power-of-two table.  Every slot carries the generation it was filled in, and only slots of the
// current generation count as used, so clearing is one increment: one table can serve many short
// normalizations in a row, and a cleared slot gives its terms up when it is filled again.
class Memo {
 public:
  const Term* find(const Term& key) const {
    if (slots_.empty()) return nullptr;
    for (size_t i = home(key);; i = (i + 1) & mask()) {
      const Slot& s = slots_[i];
      if (s.generation != generation_) return nullptr;
      if (s.key == key) return &s.value;
    }
  }

  void put(const Term& key, const Term& value) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    size_t i = home(key);
    while (slots_[i].generation == generation_ && !(slots_[i].key == key)) i = (i + 1) & mask();
    if (slots_[i].generation != generation_) {
      slots_[i].key = key;
      slots_[i].generation = generation_;
      ++used_;
    }
    slots_[i].value = value;
  }

  size_t size() const { return used_; }

  // Empties the table; a table grown large is given back.
  void clear() {
    used_ = 0;
    if (slots_.size() > kKeptSlots) {
      slots_ = std::vector<Slot>();
    } else if (++generation_ == 0) {  // wrapped around: the old marks could read as current
      for (Slot& s : slots_) s = Slot();
      generation_ = 1;
    }
  }

 private:
  struct Slot {
    Term key;
    Term value;
    uint32_t generation = 0;  // used when equal to the table's
  };
  static constexpr size_t kKeptSlots = size_t(1) << 14;

  size_t mask() const { return slots_.size() - 1; }
  size_t home(const Term& key) const {
    auto bits = reinterpret_cast<uintptr_t>(key.node());
    return static_cast<size_t>((bits >> 4) * 0x9e3779b97f4a7c15ULL) & mask();
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_ = std::vector<Slot>(old.empty() ? 64 : 2 * old.size());
    const uint32_t current = generation_;
    used_ = 0;
    generation_ = 1;
    for (Slot& s : old)
      if (s.generation == current) put(s.key, s.value);
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  uint32_t generation_ = 1;
};

// The memo is dropped when it grows past this many entries, which bounds the memory of one very
// long normalization (the memo is only a cache: dropping it loses no result).
constexpr size_t memo_limit = size_t(1) << 20;

// One application being normalized.  Its argument normal forms collect in done from args_base
// on; every term whose normal form is this frame's result (the original term, rebuilt terms and
// reducts) collects in same_nf from same_nf_base on.
struct Frame {
  Term term;
  size_t next;
  size_t args_base;
  size_t same_nf_base;
};

// A memo kept for the next call with the same rules is dropped beyond this many entries.
constexpr size_t kept_memo_limit = size_t(1) << 12;

// One rule list with its index and the normal forms found with it.
struct Book {
  std::vector<Rule> rules;
  RuleIndex index;
  Memo memo;
  uint64_t last_use = 0;  // 0: never used
};

// Rule lists whose books are kept: callers often alternate between a few lists (the new rule and
// the whole list in inter-reduction, a node's rules and its constraints).
constexpr size_t kBooks = 4;

// Working storage of normalization, kept between calls to save allocations.  Between calls it
// holds the books of the last few rule lists; the stacks are empty.
struct Workspace {
  bool busy = false;
  Book books[kBooks];
  uint64_t uses = 0;
  std::vector<Frame> stack;
  std::vector<Term> done;
  std::vector<Term> same_nf;
  Terms::Substitution sigma;

  // changes: the book of the given list becomes the most recently used one; when no book holds
  // that list, the least recently used book is taken over for it (its memo cleared).
  // returns: that book.
  Book& use(const std::vector<Rule>& given) {
    ++uses;
    Book* oldest = &books[0];
    for (Book& book : books) {
      if (book.last_use != 0 && book.rules == given) {
        book.last_use = uses;
        return book;
      }
      if (book.last_use < oldest->last_use) oldest = &book;
    }
    oldest->memo.clear();
    oldest->rules = given;
    oldest->index.build(oldest->rules);
    oldest->last_use = uses;
    return *oldest;
  }
};

class Normalizer {
 public:
  Normalizer(const std::vector<Rule>& rules, Workspace& w)
      : w_(w), book_(w.use(rules)), stepper_(book_.index, w.sigma) {}

  ~Normalizer() {
    if (book_.memo.size() > kept_memo_limit) book_.memo.clear();
    w_.stack.clear();
    w_.done.clear();
    w_.same_nf.clear();
    w_.sigma.mutable_bindings().clear();
  }

  Term run(const Term& t) {
    if (t.is_var()) return t;
    if (const Term* known = book_.memo.find(t)) return *known;
    open(t);
    while (!w_.stack.empty()) advance();
    Term result = std::move(w_.done.back());
    w_.done.pop_back();
    return result;
  }

 private:
  void open(const Term& t) {
    w_.stack.push_back({t, 0, w_.done.size(), w_.same_nf.size()});
    w_.same_nf.push_back(t);
  }

  // One move of the walk: visit the next argument of the top frame, or rewrite at its root.
  void advance() {
    Frame& top = w_.stack.back();
    auto args = top.term.args();
    if (top.next < args.size()) {
      const Term& a = args[top.next++];
      const Term* known = a.is_var() ? &a : book_.memo.find(a);
      if (known) {
        w_.done.push_back(*known);
      } else {
        Term child = a;  // top is invalidated by the push below
        open(child);
      }
      return;
    }
    Term u = rebuilt(top);
    if (!(u == top.term)) {
      if (const Term* known = book_.memo.find(u)) return finish(*known);
      w_.same_nf.push_back(u);
    }
    std::optional<Term> v = stepper_.step(u);
    if (!v) return finish(u);
    if (v->is_var()) return finish(*v);
    if (const Term* known = book_.memo.find(*v)) return finish(*known);
    top.term = std::move(*v);
    top.next = 0;
    w_.same_nf.push_back(top.term);
  }

  // The top frame's term with its arguments replaced by their normal forms.
  Term rebuilt(const Frame& top) {
    auto args = top.term.args();
    std::span<const Term> nfs(w_.done.data() + top.args_base, args.size());
    bool same = true;
    for (size_t i = 0; i < args.size() && same; ++i) same = nfs[i] == args[i];
    Term u = same ? top.term : Terms::app(top.term.name(), nfs);
    w_.done.resize(top.args_base);
    return u;
  }

  // Records n as the normal form of every term of the top frame and hands it to the parent.
  void finish(const Term& n) {
    Term result = n;  // n may live in the memo, which may be dropped below
    if (book_.memo.size() > memo_limit) book_.memo.clear();
    size_t base = w_.stack.back().same_nf_base;
    for (size_t i = base; i < w_.same_nf.size(); ++i) book_.memo.put(w_.same_nf[i], result);
    if (!(w_.same_nf.back() == result)) book_.memo.put(result, result);
    w_.same_nf.resize(base);
    w_.stack.pop_back();
    w_.done.push_back(std::move(result));
  }

  Workspace& w_;
  Book& book_;
  RootStepper stepper_;
};

// Runs work(normalizer) with a normalizer for rules on the shared workspace, or on a fresh one
// should a normalization ever start inside another.
template <class Work>
auto with_normalizer(const std::vector<Rule>& rules, Work&& work) {
  static Workspace* shared = new Workspace();  // never destroyed: used until the very end
  if (shared->busy) {
    Workspace own;
    Normalizer normalizer(rules, own);
    return work(normalizer);
  }
  shared->busy = true;
  struct Release {
    bool& busy;
    ~Release() { busy = false; }
  } release{shared->busy};
  Normalizer normalizer(rules, *shared);
  return work(normalizer);
}

}  // namespace

std::optional<Term> rewrite(const std::vector<Rule>& rules, const Term& t) {
  if (t.is_var()) {
    for (const Rule& r : rules)
      if (auto sigma = Terms::match_with(r.lhs, t)) return Terms::lift(*sigma, r.rhs);
    return std::nullopt;
  }
  RuleIndex index;
  index.build(rules);
  Terms::Substitution sigma;
  return RootStepper(index, sigma).step(t);
}

Term norm(const std::vector<Rule>& rules, const Term& t) {
  if (t.is_var() || rules.empty()) return t;
  return with_normalizer(rules, [&](Normalizer& normalizer) { return normalizer.run(t); });
}

std::vector<Term> norm_all(const std::vector<Rule>& rules, const std::vector<Term>& terms) {
  if (rules.empty()) return terms;
  return with_normalizer(rules, [&](Normalizer& normalizer) {
    std::vector<Term> out;
    out.reserve(terms.size());
    for (const Term& t : terms) out.push_back(normalizer.run(t));
    return out;
  });
}

}  // namespace Rewriting
