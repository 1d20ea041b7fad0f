// The answer of a check: accepted, or refused with the reason why.
//
// Every checker of the trusted base answers with this rather than a bare truth value, so that a
// refusal names the claim that failed (the strategy counts refusals, the tests read the reasons).
// A reason is a short phrase, e.g. "step 2 does not apply"; it is built only when a check
// refuses, so that accepting costs nothing.
#pragma once

#include <string>
#include <utility>

namespace Termination {

class CheckResult {
 public:
  static CheckResult accept() { return CheckResult(true, {}); }
  static CheckResult refuse(std::string reason) { return CheckResult(false, std::move(reason)); }

  bool accepted() const { return accepted_; }
  // Returns: why the check refused; empty when it accepted.
  const std::string& reason() const { return reason_; }

 private:
  CheckResult(bool accepted, std::string reason)
      : accepted_(accepted), reason_(std::move(reason)) {}

  bool accepted_;
  std::string reason_;
};

}  // namespace Termination
