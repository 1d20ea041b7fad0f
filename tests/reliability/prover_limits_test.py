#!/usr/bin/env python3
"""korvath-termination on questions with terms as deep as korvath's reader accepts (10,000
levels): it must answer within its own time budget and must not run out of stack, also when
built with the sanitizers.

Usage: prover_limits_test.py KORVATH PROVER [--sanitized]

Found by the deep-term runs of deep_terms_test.py:
  1. f^9999(X) -> g^9999(X): the LPO encoder, recursive over pairs of subterms, builds a
     quadratic formula; it must notice the deadline while it builds, not only in the solver.
  2. Any 10,000-deep question in the sanitizer build: a reader that recurses once per level
     overflows an 8 MB stack (the sanitizers' frames are large).
"""
import subprocess
import time

import harness

DEPTH = 9999


def tower(symbol, leaf):
    return symbol + "(" + (symbol + "(") * (DEPTH - 1) + leaf + ")" * DEPTH


def ask(rule, variables="X"):
    question = "(VAR %s)\n(RULES\n%s\n)\n.\n" % (variables, rule)
    start = time.monotonic()
    try:
        r = subprocess.run([harness.PROVER, "--timeout-ms", "2000"], input=question.encode(),
                           capture_output=True, timeout=30)
    except subprocess.TimeoutExpired:
        return None, "", 30.0
    return r.stdout.decode().split("\n")[0], r.stderr.decode(), time.monotonic() - start


class ProverLimits(harness.KorvathCase):

    def test_answers_within_its_budget_on_two_deep_towers(self):
        verdict, err, seconds = ask("%s -> %s" % (tower("f", "X"), tower("g", "X")))
        self.assertIn(verdict, ("true", "false", "maybe", "timed out"), err[-2000:])
        self.assertLess(seconds, 10)

    def test_deep_ground_question_does_not_exhaust_the_stack(self):
        verdict, err, _ = ask("%s -> a" % tower("f", "a"), variables="")
        self.assertNotIn("stack-overflow", err)
        self.assertEqual(verdict, "true", err[-2000:])


if __name__ == "__main__":
    harness.main()
