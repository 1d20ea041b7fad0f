#!/usr/bin/env python3
"""Independent re-check of the completed systems that korvath's tests and examples produce.

A golden file only says that korvath prints what it printed before; it does not say that what it
printed is right.  These tests hand every completed system to the re-checker of the completion
benchmark (bench/completion/recheck.py, which shares no code with korvath): each critical pair of
the system must be joinable (local confluence), each input equation must be joinable (the system
proves the input theory), and each conjecture verdict must agree with the system.

  Goldens           the completion blocks of the end-to-end cases' expected standard error.  Those
                    cases run against scripted fake provers, so the check is of the text the golden
                    file shows, read per problem file in the order the arguments name them: the
                    output of one file ends with "All conjectures solved.".  Every completion block
                    is checked against its file's input; the conjecture verdicts are checked with
                    the last block of a file whose run ended with all conjectures solved.  The
                    mutation fixture (a completed system with one rule removed) must fail the check.
  Examples          korvath with the real korvath-termination on every file of examples/.
  PublicCompletion  the same on the problems of ../shared/bench/completion listed in
                    public_completion.txt (those completed within a second each when the list was
                    made).  Skipped, with a message, when the shared data are absent
                    (../shared, or $KORVATH_SHARED when set).

Usage: recheck_test.py KORVATH PROVER [unittest arguments]
"""
import os
import subprocess
import sys
import unittest

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "bench"))

from completion import korvath_output, recheck  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
CASES_DIR = os.path.join(SOURCE_DIR, "tests", "e2e", "cases")
EXAMPLES_DIR = os.path.join(SOURCE_DIR, "examples")
# The shared data: $KORVATH_SHARED when set (relative to the project root), else ../shared.
SHARED_DIR = os.path.join(SOURCE_DIR,
                          os.environ.get("KORVATH_SHARED", os.path.join("..", "shared")))
PUBLIC_DIR = os.path.normpath(os.path.join(SHARED_DIR, "bench", "completion"))
PROBLEM_SUFFIXES = (".tptp", ".p")
# Rewrite systems and TPTP cnf files: the re-checker reads input_clause problems only, so those
# cases are left out.
UNREAD_SUFFIXES = (".trs",)
UNREAD_OPENING = "cnf("
SKIP_STATUS = 77  # ctest's SKIP_RETURN_CODE for this script
RUN_SECONDS = 60  # korvath's own -t limit for one real run; ctest's TIMEOUT guards the whole test

KORVATH = None
PROVER = None


def read(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return f.read()


# ---- reading a run's standard error per problem file ---------------------------------------------

def per_file(stderr):
    """The standard error of a run cut after each "All conjectures solved." line: one piece per
    problem file, the last one possibly unfinished (the run stopped during that file)."""
    pieces, current = [], []
    for line in stderr.split("\n"):
        current.append(line)
        if line == korvath_output.ALL_SOLVED:
            pieces.append("\n".join(current) + "\n")
            current = []
    rest = "\n".join(current)
    if rest.strip():
        pieces.append(rest)
    return pieces


def check_file_output(problem, stderr):
    """Failures (texts) of the output that one problem file produced; empty when it is sound."""
    run = korvath_output.classify("", stderr, 0, False)
    failures = [f"unreadable output: {fault}" for fault in run.faults]
    blocks = run.systems
    without_conjectures = recheck.Problem(problem.equations, [], problem.clauses)
    for n, rules in enumerate(blocks):
        last = n == len(blocks) - 1
        if last and run.all_solved:
            found = recheck.check_completion(problem, rules, run.verdicts)
        else:
            found = recheck.check_completion(without_conjectures, rules, [])
        failures.extend(f"completion {n + 1} of {len(blocks)}: {f}" for f in found)
    if not blocks and run.all_solved:
        failures.extend(recheck.check_verdicts(problem, run.verdicts))
    return failures


def check_case(case_dir):
    """(number of completion blocks, failures) of the expected standard error of an end-to-end
    case (or of a fixture laid out like one) against the problem files its arguments name.  A
    case without a completion block has nothing to check."""
    stderr_path = os.path.join(case_dir, "stderr")
    stderr = read(stderr_path) if os.path.exists(stderr_path) else ""
    if korvath_output.COMPLETION_BANNER not in stderr.split("\n"):
        return 0, []
    args_path = os.path.join(case_dir, "args")
    args = read(args_path).split("\n") if os.path.exists(args_path) else []
    files = [a.replace("{case}/", "") for a in args]
    if any(f.endswith(UNREAD_SUFFIXES) for f in files):
        return 0, []
    files = [f for f in files
             if f.endswith(PROBLEM_SUFFIXES) and os.path.isfile(os.path.join(case_dir, f))]
    if any(read(os.path.join(case_dir, f)).lstrip().startswith(UNREAD_OPENING) for f in files):
        return 0, []
    pieces = per_file(stderr)
    if len(pieces) > len(files):
        return 0, [f"{len(pieces)} pieces of output for {len(files)} problem files"]
    count, failures = 0, []
    for name, piece in zip(files, pieces):
        problem = recheck.load_problem(read(os.path.join(case_dir, name)))
        count += korvath_output.classify("", piece, 0, False).completions
        failures.extend(f"{name}: {f}" for f in check_file_output(problem, piece))
    return count, failures


# ---- running korvath for real ------------------------------------------------------------------

def run_and_check(testcase, path):
    """Runs korvath --complete with the real prover on path and re-checks its completed system."""
    argv = [KORVATH, "--complete", "-t", str(RUN_SECONDS), "--cmd", PROVER, path]
    result = subprocess.run(argv, capture_output=True, text=True, errors="surrogateescape")
    run = korvath_output.classify(result.stdout, result.stderr, result.returncode, False)
    testcase.assertEqual(run.outcome, korvath_output.COMPLETED,
                         f"{' '.join(argv)}: {run.outcome} {run.detail}\n{result.stderr[-2000:]}")
    problem = recheck.load_problem(read(path))
    failures = check_file_output(problem, result.stderr)
    testcase.assertEqual(failures, [], " ".join(argv))


class Goldens(unittest.TestCase):

    def test_every_completed_system_of_the_end_to_end_cases(self):
        checked = 0
        for name in sorted(os.listdir(CASES_DIR)):
            with self.subTest(case=name):
                count, failures = check_case(os.path.join(CASES_DIR, name))
                self.assertEqual(failures, [])
                checked += count
        # The cases hold completed systems; a check that found none would check nothing.
        self.assertGreater(checked, 0)

    def test_a_system_with_one_rule_removed_fails(self):
        count, failures = check_case(os.path.join(HERE, "mutation"))
        self.assertEqual(count, 1)
        self.assertTrue(any("critical pair not joinable" in f for f in failures), failures)

    def test_a_system_that_does_not_prove_an_input_equation_fails(self):
        count, failures = check_case(os.path.join(HERE, "unproved_equation"))
        self.assertEqual(count, 1)
        self.assertTrue(any("input equation not joinable" in f for f in failures), failures)


class Examples(unittest.TestCase):

    def test_every_example_completes_soundly(self):
        names = sorted(n for n in os.listdir(EXAMPLES_DIR) if n.endswith(PROBLEM_SUFFIXES))
        self.assertTrue(names)
        for name in names:
            with self.subTest(example=name):
                run_and_check(self, os.path.join(EXAMPLES_DIR, name))


class PublicCompletion(unittest.TestCase):

    def test_the_listed_public_problems_complete_soundly(self):
        listed = read(os.path.join(HERE, "public_completion.txt")).split("\n")
        names = [line.strip() for line in listed if line.strip() and not line.startswith("#")]
        self.assertTrue(names)
        for name in names:
            with self.subTest(problem=name):
                run_and_check(self, os.path.join(PUBLIC_DIR, name))


def main():
    global KORVATH, PROVER
    if len(sys.argv) < 3:
        sys.stderr.write("usage: %s KORVATH PROVER [unittest arguments]\n" % sys.argv[0])
        return 64
    KORVATH, PROVER = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    rest = [sys.argv[0]] + sys.argv[3:]
    if "PublicCompletion" in rest and not os.path.isdir(PUBLIC_DIR):
        print(f"skipped: the public completion problems are not at {PUBLIC_DIR} (../shared/bench/"
              "completion from the project root, or $KORVATH_SHARED/bench/completion)")
        return SKIP_STATUS
    program = unittest.main(argv=rest, verbosity=2, exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
