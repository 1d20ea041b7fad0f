// Test helper: clauses as one line of text, for comparing what a reader built.
#pragma once

#include <string>
#include <vector>

#include "io/print.hpp"
#include "io/tptp.hpp"

namespace ClauseListing {

// "name,status: formula formula | name,status: formula ..." in list order.
inline std::string listing(const std::vector<Tptp::Clause>& clauses) {
  std::string out;
  for (const Tptp::Clause& c : clauses) {
    if (!out.empty()) out += " | ";
    out += c.name + "," + Print::string_of_status(c.status) + ":";
    for (const Tptp::Formula& f : c.formulas) {
      out += ' ';
      out += Print::string_of_formula(f);
    }
  }
  return out;
}

}  // namespace ClauseListing
