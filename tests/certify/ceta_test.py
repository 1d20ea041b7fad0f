#!/usr/bin/env python3
"""korvath's certificates (--cpf) checked by CeTA, the certifier generated from a formalisation of
rewriting, which shares nothing with korvath.

Each case runs korvath on a fixture with --cpf and expects the named documents, every one of them
CERTIFIED.  Where CeTA is not at ../shared/tools/ceta from the project root ($KORVATH_SHARED
instead of ../shared when set), the test says so and is skipped.

usage: ceta_test.py KORVATH PROVER
"""
import os
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHARED_DIR = os.path.join(SOURCE_DIR, os.environ.get("KORVATH_SHARED", os.path.join("..", "shared")))
CETA = os.path.normpath(os.path.join(SHARED_DIR, "tools", "ceta", "ceta"))
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
SKIP_STATUS = 77

KORVATH = PROVER = None

# (fixture, korvath options before it, the documents expected)
CASES = [
    # A completed system, and a goal that follows.
    ("idempotent_goal.p", ["--cmd", "{prover}"], ["idempotent_goal.cpf", "idempotent_goal-1.cpf"]),
    # A goal that does not follow: its disproof through the completed system.
    ("idempotent_counter.p", ["--cmd", "{prover}"],
     ["idempotent_counter.cpf", "idempotent_counter-1.cpf"]),
    # A completion whose termination proof takes a path order with several symbols.
    ("group.p", ["--complete", "--cmd", "{prover}"], ["group.cpf"]),
    ("group_goal.p", ["--cmd", "{prover}"], ["group_goal-1.cpf"]),
    # A goal that follows in a completed system: rewriting to its normal form, the rules as lemmas.
    ("group_goal.p", ["--complete", "--cmd", "{prover}"], ["group_goal.cpf", "group_goal-1.cpf"]),
    ("group_goal.p", ["--ordered", "--cmd", "{prover} --certificate"], ["group_goal-1.cpf"]),
    ("commutative_goal.p", ["--ordered", "--cmd", "{prover} --certificate"],
     ["commutative_goal-1.cpf"]),
    # Ordered completion that leaves no equation: a convergent system, each rule with the
    # derivation of its own fact; and a goal disproved through such a system.
    ("group.p", ["--ordered", "--complete", "--cmd", "{prover} --certificate"], ["group.cpf"]),
    ("idempotent_counter.p", ["--ordered", "--cmd", "{prover} --certificate"],
     ["idempotent_counter.cpf", "idempotent_counter-1.cpf"]),
    # A ground-complete system that keeps an equation has no document, nor its disproofs: the
    # certifier would need the whole run of ordered completion, with a Knuth-Bendix order.
    ("commutative_counter.p", ["--ordered", "--cmd", "{prover} --certificate"], []),
    # Only the winner's documents arrive.
    ("group_goal.p", ["--auto", "--cmd", "{prover}"], ["group_goal-1.cpf"]),
]


def ceta(path):
    result = subprocess.run([CETA, path], capture_output=True, text=True, timeout=300)
    return result.stdout.strip() + result.stderr.strip()[:2000]


class Certificates(unittest.TestCase):

    def test_every_document_is_certified(self):
        for fixture, options, expected in CASES:
            with self.subTest(fixture=fixture, options=" ".join(options)), \
                    tempfile.TemporaryDirectory() as work:
                out = os.path.join(work, "cpf")
                argv = [KORVATH, "--quiet", "-t", "60"] + \
                    [o.replace("{prover}", PROVER) for o in options] + \
                    ["--cpf", out, os.path.join(FIXTURES, fixture)]
                run = subprocess.run(argv, capture_output=True, text=True, timeout=120)
                self.assertEqual(run.returncode, 0, run.stderr)
                self.assertEqual(sorted(os.listdir(out)), sorted(expected), run.stdout)
                for name in expected:
                    self.assertEqual(ceta(os.path.join(out, name)), "CERTIFIED", name)

    def test_a_wrong_step_is_rejected(self):
        # The certifier is not a rubber stamp: a document whose conversion ends elsewhere fails.
        with tempfile.TemporaryDirectory() as work:
            out = os.path.join(work, "cpf")
            subprocess.run([KORVATH, "--quiet", "--cmd", PROVER, "--cpf", out,
                            os.path.join(FIXTURES, "idempotent_goal.p")], capture_output=True)
            path = os.path.join(out, "idempotent_goal-1.cpf")
            with open(path) as f:
                text = f.read()
            last = text.rfind("<var>X0</var></arg></funapp></equationStep>")
            self.assertGreater(last, 0, text)
            with open(path, "w") as f:
                f.write(text[:last] + "<funapp><name>a</name></funapp></arg></funapp>"
                        "</equationStep>" + text[last + len("<var>X0</var></arg></funapp>"
                                                          "</equationStep>"):])
            self.assertNotEqual(ceta(path), "CERTIFIED")


def main():
    global KORVATH, PROVER
    if len(sys.argv) < 3:
        sys.stderr.write("usage: %s KORVATH PROVER [unittest arguments]\n" % sys.argv[0])
        return 64
    if not os.access(CETA, os.X_OK):
        print(f"skipped: CeTA is not at {CETA} (../shared/tools/ceta from the project root)")
        return SKIP_STATUS
    KORVATH, PROVER = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    program = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2, exit=False)
    return 0 if program.result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
