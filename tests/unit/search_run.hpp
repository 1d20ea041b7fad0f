// A run of the standard search for unit tests: default settings, statistics from zero, and one
// Huet::Search over them.  Tests change run.settings (the search reads it by reference).
#pragma once

#include "base/prefs.hpp"
#include "completion/huet.hpp"
#include "termination/checker.hpp"

namespace TestSupport {

struct SearchRun {
  SearchRun() = default;
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;

  Prefs::Settings settings;
  Checker::Statistics checker;
  Checker::Session session{settings, checker};
  Huet::Statistics statistics;
  Huet::Search search{settings, session, statistics};
};

}  // namespace TestSupport
