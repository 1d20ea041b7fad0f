// Totals of the prover's time per technique and verdict (see statistics.hpp).
#include "statistics.hpp"

#include <cstdio>
#include <ostream>

namespace Termination {
namespace {

// Turns every space into a hyphen so a name stays one space-separated field, e.g. "timed out"
// becomes "timed-out".
std::string one_word(std::string text) {
  for (char& c : text)
    if (c == ' ') c = '-';
  return text;
}

}  // namespace
std::string milliseconds_text(double ms) {
  char text[32];
  // Always three decimals, e.g. 0.2134 gives "0.213"; snprintf keeps the text within the 32-byte
  // buffer.
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

std::string verdict_word(Verdict verdict) {
  switch (verdict) {
    case Verdict::Yes:
      return "true";
    case Verdict::No:
      return "false";
    case Verdict::Maybe:
      return "maybe";
    case Verdict::TimedOut:
      return "timed out";
  }
  // Reached only for a value outside the four enumerators, which then reads as "maybe".
  return "maybe";
}

std::string verdict_token(Verdict verdict) {
  return one_word(verdict_word(verdict));
}

void Statistics::record_attempt(const std::string& technique, const std::string& outcome,
                                double ms) {
  // The key joins the one-word technique and the outcome with a space, so write prints them as two
  // fields.
  by_attempt_[one_word(technique) + ' ' + outcome].add(ms);
}

void Statistics::record_answer(const Answer& answer, double ms) {
  questions_.add(ms);
  by_verdict_[verdict_token(answer.verdict)].add(ms);
  by_answering_technique_[answer.technique].add(ms);
}

void Statistics::write(std::ostream& out) const {
  out << "questions " << questions_.count << " ms " << milliseconds_text(questions_.ms) << '\n';
  auto write_tallies = [&](const char* label, const std::map<std::string, Tally>& tallies) {
    // std::map yields keys in sorted order, so each group's lines come out sorted.
    for (const auto& [key, tally] : tallies)
      out << label << ' ' << key << ' ' << tally.count << " ms " << milliseconds_text(tally.ms)
          << '\n';
  };
  write_tallies("verdict", by_verdict_);
  write_tallies("answered-by", by_answering_technique_);
  write_tallies("tried", by_attempt_);
  out.flush();
}

}  // namespace Termination
