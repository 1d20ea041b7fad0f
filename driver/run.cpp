// Running a loaded problem: trusted axioms become fixed orientations, the completion engine
// searches, the conjectures it left open are decided with the completed system, and the run of
// the file closes with a line on standard error.  The engine's signal that every conjecture is
// decided skips straight to that line.  With --ordered the ordered engine runs instead and
// decides the conjectures itself.  A completed system (with ordered completion, a ground-complete
// one with its equations) is also written to the --output-trs file when one is named.
#include <cerrno>
#include <cstdio>

#include "base/debug.hpp"
#include "base/prefs.hpp"
#include "completion/conjectures.hpp"
#include "completion/huet.hpp"
#include "completion/ordered.hpp"
#include "driver/main.hpp"
#include "io/source_file.hpp"
#include "io/trs_output.hpp"
#include "termination/orient.hpp"

namespace Main {
namespace {

// Writes the completed system to the --output-trs file, replacing what was there.
void write_completed_system(const Completion::Result& result, const Prefs::Settings& settings) {
  write_file(settings.output_trs, TrsOutput::render(result.rules, result.equations));
}

// The standard engine, then the conjectures it left open, decided with the completed system.
// The engine keeps the open conjectures in the problem's order and drops those that follow.
Completion::Result run_standard(const Problem& problem, Checker::Session& session,
                                Huet::Statistics& statistics) {
  const Prefs::Settings& settings = session.settings;
  Huet::Search search(settings, session, statistics);
  auto [rules, remaining] = Huet::grind(search, problem.equations, problem.conjectures);
  Completion::Result result;
  result.complete = true;
  result.rules = std::move(rules);
  if (!settings.output_trs.empty()) write_completed_system(result, settings);
  if (!remaining.empty())
    Debug::maybe_debug(Debug::Level::info, "Deciding remaining conjectures...");
  size_t next = 0;
  for (const Conjectures::Conjecture& c : problem.conjectures) {
    if (next < remaining.size() && Conjectures::same_conjecture(c, remaining[next])) {
      const bool equal =
          Conjectures::decide_conjecture(result.rules, remaining[next++], settings.debug_rewriting);
      result.goals.push_back(Completion::decided_in_complete_system(c, equal));
    } else {
      result.goals.push_back(Completion::GoalStatus::follows);
    }
  }
  return result;
}

}  // namespace

void write_file(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) throw SourceFile::file_error(path, errno);
  bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  int error = errno;
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) throw SourceFile::file_error(path, error);
}

Completion::Result run(const Problem& problem, const Prefs::Settings& settings, RunState& state) {
  // The file's own session: its trusted axioms and latest answer start empty.
  Checker::Session session(settings, state.checker);
  if (settings.trust_input)
    for (const Terms::Equation& axiom : problem.axioms)
      Orient::add_axiom(session.trusted_axioms, axiom);
  Completion::Result result;
  try {
    if (settings.ordered) {
      result = Ordered::run(problem.equations, problem.conjectures, session);
      if (result.complete && !settings.output_trs.empty()) write_completed_system(result, settings);
    } else {
      result = run_standard(problem, session, state.search);
    }
  } catch (const Huet::CONJECTURES_SOLVED&) {
    // Semi-decision drops only conjectures whose equations follow.
    result = Completion::Result{};
    result.goals.assign(problem.conjectures.size(), Completion::GoalStatus::follows);
  }
  if (settings.ordered) result.discipline = Completion::Discipline::ordered;
  Debug::maybe_debug(Debug::Level::quiet, "All conjectures solved.");
  return result;
}

}  // namespace Main
