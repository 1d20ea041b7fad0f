// Work that outlives its deadline: formulas fold to constants and refuse to be solved, the term
// bank ends term work with TimeUp, and large-stack runs pass results and failures back, all on one
// worker thread.
#include "core/deadline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "core/large_stack.hpp"
#include "core/term.hpp"
#include "sat/formula.hpp"

namespace Termination {
namespace {

TEST(Deadline, AFormulaPastItsDeadlineFoldsAndIsNotSolved) {
  Formula formula{Deadline(0)};
  Lit last = Formula::top();
  for (int i = 0; i < 1000 && last != Formula::bottom(); ++i)
    last = formula.conj(formula.fresh(), formula.fresh());
  EXPECT_EQ(last, Formula::bottom());
  EXPECT_TRUE(formula.expired());
  EXPECT_TRUE(formula.add(formula.number(8), formula.number(8)).empty());
  EXPECT_EQ(formula.solve(Deadline(1000)), SatResult::Interrupted);
  EXPECT_THROW(formula.check(), TimeUp);
}

TEST(Deadline, AFormulaWithinItsDeadlineIsSolved) {
  Deadline deadline(60000);
  Formula formula(deadline);
  Lit a = formula.fresh(), b = formula.fresh();
  formula.require(formula.conj(a, -b));
  EXPECT_FALSE(formula.expired());
  ASSERT_EQ(formula.solve(deadline), SatResult::Satisfiable);
  EXPECT_TRUE(formula.value(a));
  EXPECT_FALSE(formula.value(b));
}

TEST(Deadline, AShareEndsAfterItsCpuTimeAndNotBefore) {
  Deadline whole(60000);
  long long start = Deadline::thread_cpu_ns();
  Deadline share = whole.share(0.001);  // 60 ms of this thread's CPU time
  EXPECT_FALSE(share.expired());
  auto give_up = Deadline::Clock::now() + std::chrono::seconds(20);
  volatile unsigned spin = 0;
  while (!share.expired() && Deadline::Clock::now() < give_up) spin = spin + 1;
  EXPECT_TRUE(share.expired());
  EXPECT_GE(Deadline::thread_cpu_ns() - start, 60'000'000LL);
  EXPECT_FALSE(whole.expired());
}

TEST(Deadline, TheTermBankEndsTermWorkPastTheActiveDeadline) {
  Signature signature;
  SymbolId f = signature.add("f", 1);
  TermBank bank;
  TermId t = bank.apply(signature.add("a", 0), {});
  Deadline passed(0);
  {
    DeadlineScope scope(passed);
    EXPECT_THROW(for (int i = 0; i < 100000; ++i) t = bank.apply(f, {t}), TimeUp);
  }
  for (int i = 0; i < 100000; ++i) t = bank.apply(f, {t});  // no scope: no limit
  Deadline later(60000);
  DeadlineScope scope(later);
  for (int i = 0; i < 100000; ++i) t = bank.apply(f, {t});
}

TEST(Deadline, LargeStackRunsReturnResultsAndFailures) {
  int depth = 0;
  std::function<void(int)> descend = [&](int n) {
    volatile char frame[1024];  // far more than an 8 MB stack holds 100,000 times
    frame[0] = 1;
    depth = std::max(depth, n + frame[0] - 1);
    if (n < 100000) descend(n + 1);
  };
  run_on_large_stack([&] { descend(0); });
  EXPECT_EQ(depth, 100000);
  EXPECT_THROW(run_on_large_stack([] { throw TimeUp{}; }), TimeUp);
}

TEST(Deadline, OneLargeStackThreadServesEveryRunAndNestedRunsDoNotWait) {
  static thread_local int runs_on_this_thread = 0;  // survives only on a thread that lives on
  int seen = 0;
  std::thread::id worker, nested;
  run_on_large_stack([&] { ++runs_on_this_thread; });
  run_on_large_stack([&] {
    seen = ++runs_on_this_thread;
    worker = std::this_thread::get_id();
    run_on_large_stack([&] { nested = std::this_thread::get_id(); });
  });
  EXPECT_GE(seen, 2);
  EXPECT_EQ(runs_on_this_thread, 0);
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_NE(nested, worker);
  EXPECT_NE(nested, std::thread::id());
}

}  // namespace
}  // namespace Termination
