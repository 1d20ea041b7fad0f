// Terms, rules, positions, substitutions, contexts and the input in CPF (see cpf_terms.hpp).
#include "cpf/cpf_terms.hpp"

#include <algorithm>

namespace Termination::Cpf {

void write_name(Xml& xml, const Signature& signature, SymbolId f, SymbolId first_tuple) {
  // A tuple symbol is one whose id is first_tuple or higher. With kNoTuples, no symbol qualifies.
  if (f < first_tuple) {
    xml.leaf("name", signature.name(f));
    return;
  }
  const std::string& name = signature.name(f);  // the marked symbol's name and "#"
  // The last character, the "#", is dropped, so "f#" is written as <sharp><name>f</name></sharp>.
  xml.open("sharp").leaf("name", name.substr(0, name.size() - 1)).close("sharp");
}

void write_term(Xml& xml, const Trs& trs, TermId t, SymbolId first_tuple) {
  enum class Do { Term, Argument, CloseArgument, CloseFunapp };
  struct Item {
    Do what;
    TermId term;
  };
  const TermBank& bank = trs.bank;
  // The stack is processed last-in first-out. Arguments are pushed in reverse so that the first
  // one is popped first, and each argument's closing tag is queued before its subterm. For f(x,y)
  // the output is: open funapp and name f, then arg x, close arg, then arg y, close arg, then
  // close funapp.
  std::vector<Item> todo{{Do::Term, t}};
  while (!todo.empty()) {
    Item item = todo.back();
    todo.pop_back();
    switch (item.what) {
      case Do::CloseArgument:
        xml.close("arg");
        continue;
      case Do::CloseFunapp:
        xml.close("funapp");
        continue;
      case Do::Argument:
        xml.open("arg");
        // The close-arg item is pushed below whatever the argument term pushes, so </arg> comes
        // out only after the whole subterm has been written.
        todo.push_back({Do::CloseArgument, 0});
        break;
      case Do::Term:
        break;
    }
    TermId u = item.term;
    if (bank.is_variable(u)) {
      xml.leaf("var", trs.variable_name(bank.variable_of(u)));
      continue;
    }
    xml.open("funapp");
    write_name(xml, trs.signature, bank.symbol_of(u), first_tuple);
    todo.push_back({Do::CloseFunapp, 0});
    auto args = bank.args(u);
    for (std::size_t i = args.size(); i-- > 0;) todo.push_back({Do::Argument, args[i]});
  }
}

void write_rule(Xml& xml, const Trs& trs, const Rule& rule, SymbolId first_tuple) {
  xml.open("rule").open("lhs");
  write_term(xml, trs, rule.lhs, first_tuple);
  xml.close("lhs").open("rhs");
  write_term(xml, trs, rule.rhs, first_tuple);
  xml.close("rhs").close("rule");
}

void write_rules(Xml& xml, const Trs& trs, const std::vector<Rule>& rules, SymbolId first_tuple) {
  xml.open("rules");
  for (const Rule& rule : rules) write_rule(xml, trs, rule, first_tuple);
  xml.close("rules");
}

void write_position(Xml& xml, const Position& p) {
  xml.open("positionInTerm");
  // Position entries are counted from 1 in CPF, so the internal index i is written as i + 1.
  for (int i : p) xml.leaf("position", i + 1);
  xml.close("positionInTerm");
}

void write_substitution(Xml& xml, const Trs& trs, const Substitution& sigma) {
  // In variable order, so that the same loop always gives the same document.
  std::vector<VarId> vars;
  for (const auto& entry : sigma) vars.push_back(entry.first);
  std::sort(vars.begin(), vars.end());
  xml.open("substitution");
  for (VarId v : vars) {
    xml.open("substEntry").leaf("var", trs.variable_name(v));
    write_term(xml, trs, sigma.at(v));
    xml.close("substEntry");
  }
  xml.close("substitution");
}

void write_context(Xml& xml, const Trs& trs, TermId t, const Position& p) {
  const TermBank& bank = trs.bank;
  // On the way down, each position step opens a <funContext> and writes the arguments before the
  // hole's index. After the <box>, the path is walked back from the deepest term, writing the
  // arguments after the index and closing. For example, t = f(a,g(b,c),e) with p = {1,0} gives f
  // before (a), g before (), box, g after (c), f after (e).
  std::vector<TermId> path;  // the terms the hole's position passes through, the root first
  for (int index : p) {
    path.push_back(t);
    auto args = bank.args(t);
    xml.open("funContext").leaf("name", trs.signature.name(bank.symbol_of(t))).open("before");
    for (int i = 0; i < index; ++i) write_term(xml, trs, args[i]);
    xml.close("before");
    t = args[index];
  }
  xml.empty("box");
  for (std::size_t depth = p.size(); depth-- > 0;) {
    auto args = bank.args(path[depth]);
    xml.open("after");
    for (std::size_t i = p[depth] + 1; i < args.size(); ++i) write_term(xml, trs, args[i]);
    xml.close("after").close("funContext");
  }
}

void write_input(Xml& xml, const Trs& trs) {
  xml.open("input").open("trsInput").open("trs");
  write_rules(xml, trs, trs.rules);
  xml.close("trs");
  // The strategy element appears only for innermost questions, so the document states the
  // innermost question itself.
  if (trs.innermost) xml.open("strategy").empty("innermost").close("strategy");
  xml.close("trsInput").close("input");
}

}  // namespace Termination::Cpf
