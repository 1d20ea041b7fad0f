#!/usr/bin/env python3
"""cmake --install puts korvath and korvath-termination in one bin/ directory, and the installed
korvath, with no aprove on the PATH and no --cmd, proves a conjecture with the prover beside it.

Usage: install_test.py BUILD_DIR SOURCE_DIR
"""
import os
import subprocess
import sys
import tempfile
import unittest

BUILD_DIR, SOURCE_DIR = sys.argv[1], sys.argv[2]

PROBLEM = """input_clause(idempotent, axiom, [++equal(f(f(X)),f(X))]).
input_clause(goal, conjecture, [--equal(f(f(f(a))),f(a))]).
"""


class Install(unittest.TestCase):

    def test_both_programs_in_one_bin_and_the_fallback_prover_is_found(self):
        with tempfile.TemporaryDirectory() as prefix:
            subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], check=True,
                           capture_output=True)
            bin_dir = os.path.join(prefix, "bin")
            self.assertEqual(sorted(os.listdir(bin_dir)), ["korvath", "korvath-termination"])
            problem = os.path.join(prefix, "idempotent.tptp")
            with open(problem, "w") as f:
                f.write(PROBLEM)
            # The PATH without the directories that hold an aprove or a korvath-termination.
            path = [d for d in os.environ.get("PATH", "").split(os.pathsep)
                    if d and not any(os.access(os.path.join(d, name), os.X_OK)
                                     for name in ("aprove", "korvath-termination"))]
            env = dict(os.environ, PATH=os.pathsep.join(path))
            r = subprocess.run([os.path.join(bin_dir, "korvath"), "--szs", "--debug-checker",
                                problem], env=env,
                               capture_output=True, text=True, cwd=prefix, timeout=60)
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertIn("aprove is not on the PATH: using " + bin_dir +
                          "/korvath-termination as the termination prover\n", r.stdout)
            self.assertTrue(r.stdout.endswith("% SZS status Unsatisfiable for idempotent\n"),
                            r.stdout)
            # Started with korvath's budget per question, not the prover's own default.
            self.assertIn("Starting AProVE ('" + bin_dir + "/korvath-termination' --timeout-ms 400)",
                          r.stdout + r.stderr)
            # Said once, however many questions were asked.
            self.assertEqual(r.stdout.count("aprove is not on the PATH"), 1)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
