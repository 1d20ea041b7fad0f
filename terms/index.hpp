// A term index for generalization retrieval (module Index): a discrimination tree.
//
// Rewriting asks, at every subterm it visits, which left sides of a rewrite system may match the
// subterm.  Trying every left side costs a step time in proportion to the size of the system;
// the index answers with the few whose symbols fit, at a cost that depends on the term and on
// how many patterns share its shape, not on how many patterns there are.
//
// Each pattern is flattened into the sequence of its symbols in pre-order, each symbol taken
// with its arity, and every variable written as the one wildcard *.  For example f(g(X), a)
// becomes  f/2 g/1 * a/0.  Because every symbol carries its arity, the sequence determines the
// term's shape, and the patterns are stored in a trie over these sequences: a path from the root
// to a leaf spells one pattern's sequence, and the leaf holds the values of the patterns with
// that sequence (the caller's numbers for them).  Patterns that start alike share their path.
//
// Retrieval of the generalizations of a query term t walks the trie along t's own pre-order
// sequence with a stack of the subterms still to be read.  At a node, the subterm s on top of the
// stack is read in up to two ways: by the child labelled with s's root symbol (then s's arguments
// take its place on the stack), and by the wildcard child (then s is skipped as a whole, since a
// pattern variable takes all of it).  A query variable is read only by the wildcard, since no
// pattern symbol matches it.  Each leaf reached with an empty stack holds patterns that match t
// up to the consistency of repeated variables: every pattern with a path to such a leaf
// matches t when each of its variables occurs once, and no other pattern does.  A pattern with a
// repeated variable (f(X, X)) is filed under f/2 * *; the caller's final match, which it runs in
// any case to obtain the substitution, rejects the candidates whose repeated variables would take
// different subterms.  So the answer holds every pattern that matches t, and only patterns of
// t's shape up to variables.
//
// Insertion walks or creates the path of the pattern's sequence and adds the value at its leaf;
// removal walks the same path, takes the value out, and frees the nodes left without children or
// values, from the leaf upwards.  Both cost the length of the sequence, so a system's index
// follows the system as rules come and go, without ever being rebuilt.
//
// Instance retrieval is the same walk with the roles reversed: a query variable skips one whole
// stored term (a wildcard, or a symbol followed by as many stored terms as its arity), a query
// symbol follows its own label, and a stored wildcard matches a query symbol only when the query
// subterm is itself a variable.  This answers which patterns are instances of a term, up to
// repeated query variables (the caller matches again).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "terms/terms.hpp"

namespace Index {

class DiscriminationTree {
 public:
  using Value = uint32_t;
  struct Node;  // a node of the trie, defined with the retrieval

  DiscriminationTree();
  ~DiscriminationTree();
  DiscriminationTree(DiscriminationTree&&) noexcept;
  DiscriminationTree& operator=(DiscriminationTree&&) noexcept;

  // changes: the index, which holds value under pattern once more.
  void insert(const Terms::Term& pattern, Value value);
  // changes: one copy of value under pattern leaves the index, when there is one.
  // returns: whether there was one.
  bool remove(const Terms::Term& pattern, Value value);
  // changes: out, extended by the value of every pattern that may match t (every one that does
  // is among them; a pattern with a repeated variable may not).  The order is unspecified.
  void generalizations(const Terms::Term& t, std::vector<Value>& out) const;
  // changes: out, extended by the value of every pattern that may be an instance of t (every one
  // that is is among them).  The order is unspecified.
  void instances(const Terms::Term& t, std::vector<Value>& out) const;
  // returns: the number of values held.
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  std::unique_ptr<Node> root_;
  size_t size_ = 0;
  // Working stack of the subterms still to be read in a retrieval; kept between calls.
  mutable std::vector<const Terms::Term*> todo_;
};

}  // namespace Index
