// The discrimination tree (see index.hpp).
//
// A node keeps its wildcard child apart from its symbol children, which are few at every node but
// the root and are searched in a short vector.  Retrieval recurses once per symbol of the path it
// follows, so its depth is the length of a pattern's sequence; the subterms still to be read are
// kept on one stack shared by the whole walk and restored on the way back.
#include "terms/index.hpp"

#include <algorithm>
#include <utility>

namespace Index {

using Terms::Term;

namespace {

// A symbol with its arity; 0 is never one (names of symbols are never empty).
uint64_t key_of(const Term& t) {
  return (uint64_t(t.name().id()) << 32) | uint64_t(t.arity());
}

uint32_t arity_of(uint64_t key) {
  return static_cast<uint32_t>(key & 0xffffffffu);
}

}  // namespace

struct DiscriminationTree::Node {
  std::unique_ptr<Node> star;
  std::vector<std::pair<uint64_t, std::unique_ptr<Node>>> children;
  std::vector<Value> values;  // of the patterns that end here

  Node* child(uint64_t key) const {
    for (const auto& [k, c] : children)
      if (k == key) return c.get();
    return nullptr;
  }
  bool unused() const { return !star && children.empty() && values.empty(); }
};

DiscriminationTree::DiscriminationTree() : root_(std::make_unique<Node>()) {}
DiscriminationTree::~DiscriminationTree() = default;
DiscriminationTree::DiscriminationTree(DiscriminationTree&&) noexcept = default;
DiscriminationTree& DiscriminationTree::operator=(DiscriminationTree&&) noexcept = default;

namespace {

// The pattern's sequence in pre-order: 0 for a variable, else the symbol's key.
void flatten(const Term& t, std::vector<uint64_t>& out) {
  std::vector<const Term*> todo{&t};
  while (!todo.empty()) {
    const Term* u = todo.back();
    todo.pop_back();
    if (u->is_var()) {
      out.push_back(0);
      continue;
    }
    out.push_back(key_of(*u));
    auto args = u->args();
    for (size_t i = args.size(); i-- > 0;) todo.push_back(&args[i]);
  }
}

}  // namespace

void DiscriminationTree::insert(const Term& pattern, Value value) {
  std::vector<uint64_t> keys;
  flatten(pattern, keys);
  Node* n = root_.get();
  for (uint64_t k : keys) {
    if (k == 0) {
      if (!n->star) n->star = std::make_unique<Node>();
      n = n->star.get();
      continue;
    }
    Node* c = n->child(k);
    if (!c) {
      n->children.emplace_back(k, std::make_unique<Node>());
      c = n->children.back().second.get();
    }
    n = c;
  }
  n->values.push_back(value);
  ++size_;
}

bool DiscriminationTree::remove(const Term& pattern, Value value) {
  std::vector<uint64_t> keys;
  flatten(pattern, keys);
  std::vector<Node*> path{root_.get()};
  for (uint64_t k : keys) {
    Node* n = path.back();
    Node* c = k == 0 ? n->star.get() : n->child(k);
    if (!c) return false;
    path.push_back(c);
  }
  std::vector<Value>& values = path.back()->values;
  auto found = std::find(values.begin(), values.end(), value);
  if (found == values.end()) return false;
  values.erase(found);
  --size_;
  // Free the nodes left unused, from the leaf up (never the root).
  for (size_t i = keys.size(); i > 0 && path[i]->unused(); --i) {
    Node* parent = path[i - 1];
    if (keys[i - 1] == 0) {
      parent->star.reset();
    } else {
      auto& cs = parent->children;
      cs.erase(std::find_if(cs.begin(), cs.end(),
                            [&](const auto& c) { return c.first == keys[i - 1]; }));
    }
  }
  return true;
}

namespace {

using Node = DiscriminationTree::Node;
using Value = DiscriminationTree::Value;

void add_values(const Node* n, std::vector<Value>& out) {
  out.insert(out.end(), n->values.begin(), n->values.end());
}

// needs: todo holds the query's subterms still to be read, the next one last.
// changes: out, extended by the values below n that fit them.  todo is restored.
void generalizations_from(const Node* n, std::vector<const Term*>& todo, std::vector<Value>& out) {
  if (todo.empty()) {
    add_values(n, out);
    return;
  }
  const Term* t = todo.back();
  todo.pop_back();
  if (n->star) generalizations_from(n->star.get(), todo, out);
  if (!t->is_var() && !n->children.empty()) {
    if (const Node* c = n->child(key_of(*t))) {
      auto args = t->args();
      for (size_t i = args.size(); i-- > 0;) todo.push_back(&args[i]);
      generalizations_from(c, todo, out);
      todo.resize(todo.size() - args.size());
    }
  }
  todo.push_back(t);
}

void instances_from(const Node* n, std::vector<const Term*>& todo, std::vector<Value>& out);

// Skips count whole stored terms below n, then goes on reading todo.
void skip_then(const Node* n, size_t count, std::vector<const Term*>& todo,
               std::vector<Value>& out) {
  if (count == 0) {
    instances_from(n, todo, out);
    return;
  }
  if (n->star) skip_then(n->star.get(), count - 1, todo, out);
  for (const auto& [k, c] : n->children) skip_then(c.get(), count - 1 + arity_of(k), todo, out);
}

void instances_from(const Node* n, std::vector<const Term*>& todo, std::vector<Value>& out) {
  if (todo.empty()) {
    add_values(n, out);
    return;
  }
  const Term* t = todo.back();
  todo.pop_back();
  if (t->is_var()) {
    skip_then(n, 1, todo, out);
  } else if (const Node* c = n->child(key_of(*t))) {
    auto args = t->args();
    for (size_t i = args.size(); i-- > 0;) todo.push_back(&args[i]);
    instances_from(c, todo, out);
    todo.resize(todo.size() - args.size());
  }
  todo.push_back(t);
}

}  // namespace

void DiscriminationTree::generalizations(const Term& t, std::vector<Value>& out) const {
  todo_.clear();
  todo_.push_back(&t);
  generalizations_from(root_.get(), todo_, out);
}

void DiscriminationTree::instances(const Term& t, std::vector<Value>& out) const {
  // A nested retrieval (none is made today) must not share the stack.
  std::vector<const Term*> todo{&t};
  instances_from(root_.get(), todo, out);
}

}  // namespace Index
