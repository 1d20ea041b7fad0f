#!/usr/bin/env python3
"""The benchmark runners' --slurm on a real Slurm: a single-node cluster started for the test.

tests/slurm/cluster.py starts munged, slurmctld and slurmd with a configuration in a fresh scratch
directory under TMPDIR (2 CPUs, free ports on 127.0.0.1, no accounting, so the tasks' figures come
from /usr/bin/time), and stops them, by their process ids, when the tests end. The cases:

  - run-completion on the examples, locally and through --slurm: the same outcomes and verdicts,
    the task figures in results.csv and the Slurm section in summary.md;
  - the termination runner on its completion-style questions, locally and through --slurm, in
    several tasks: the same answers;
  - a task that dies (its korvath kills the task): reported, its problem listed, exit status 1,
    the other problem still judged;
  - no sbatch on the PATH, a partition that does not exist: exit status 2 and a message that says so;
  - SIGINT while the array runs: the runner cancels it (squeue is empty after) and its korvath is
    gone.

Where Slurm or munge is not installed the test fails under CI (CI=true; both are in .ci/packages,
so a missing one means the package list lost them) and is skipped elsewhere (exit status 77),
with a message naming the packages.

Usage: slurm_test.py KORVATH PROVER [unittest arguments]
"""
import csv
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(os.path.dirname(HERE))
RUN_COMPLETION = os.path.join(SOURCE_DIR, "bench", "run-completion")
TERMINATION_RUN = os.path.join(SOURCE_DIR, "bench", "termination", "run.py")
FAKE_KORVATH = os.path.join(SOURCE_DIR, "bench", "completion", "tests", "fake_korvath.py")
EXAMPLES = sorted(os.path.join(SOURCE_DIR, "examples", n)
                  for n in os.listdir(os.path.join(SOURCE_DIR, "examples")) if n.endswith(".tptp"))
SKIP_STATUS = 77
sys.path.insert(0, HERE)

import cluster  # noqa: E402

KORVATH = None
PROVER = None
CLUSTER = None


def read_csv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


class SlurmCase(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="korvath-slurm-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def run_tool(self, argv, env=None, timeout=240):
        done = subprocess.run([sys.executable] + argv, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=timeout,
                              env=env or CLUSTER.env())
        return done.returncode, done.stderr

    def completion(self, out, *extra, korvath=None, files=EXAMPLES, env=None):
        status, stderr = self.run_tool(
            [RUN_COMPLETION, "--korvath", korvath or KORVATH, "--prover", PROVER, "--no-e",
             "--timeout", "20", "--out", os.path.join(self.dir, out)] + list(extra) + files, env)
        rows = []
        if os.path.exists(os.path.join(self.dir, out, "results.csv")):
            rows = read_csv(os.path.join(self.dir, out, "results.csv"))
        return status, stderr, rows

    def summary(self, out):
        with open(os.path.join(self.dir, out, "summary.md")) as f:
            return f.read()


class CompletionTest(SlurmCase):
    def test_same_verdicts_as_a_local_run(self):
        status, stderr, local = self.completion("local", "--jobs", "2")
        self.assertEqual(status, 0, stderr)
        status, stderr, remote = self.completion("slurm", "--slurm", "--batch", "1")
        self.assertEqual(status, 0, stderr)
        verdicts = [(r["problem"], r["outcome"], r["korvath_answers"], r["rules"]) for r in local]
        self.assertEqual([(r["problem"], r["outcome"], r["korvath_answers"], r["rules"])
                          for r in remote], verdicts)
        self.assertTrue(all(r["outcome"] != "error" for r in remote), remote)
        # One task per problem, each measured by /usr/bin/time: this cluster keeps no accounting.
        self.assertEqual(sorted(int(r["slurm_task"]) for r in remote), list(range(len(EXAMPLES))))
        for r in remote:
            self.assertEqual((r["task_state"], r["task_figures_from"]),
                             ("COMPLETED", "/usr/bin/time"))
            self.assertGreater(float(r["task_cpu_s"]), 0)
            self.assertGreater(float(r["task_peak_mib"]), float(r["peak_mib"]) * 0.99)
        summary = self.summary("slurm")
        self.assertIn("## Slurm", summary)
        self.assertIn(f"{len(EXAMPLES)} tasks of up to 1 problem,", summary)
        self.assertIn("tasks that died: 0", summary)
        self.assertNotIn("slurm_task", local[0])
        self.assertEqual(sorted(os.listdir(os.path.join(self.dir, "slurm", "logs"))),
                         sorted(os.listdir(os.path.join(self.dir, "local", "logs"))))
        if subprocess.run([sys.executable, "-c", "import matplotlib"],
                          capture_output=True).returncode == 0:
            self.assertTrue(os.path.exists(os.path.join(self.dir, "slurm", "cactus.png")))

    def test_a_task_that_dies_is_reported_and_its_problem_listed(self):
        # The stand-in kills the task around it (its parent, the task's runner) for one problem.
        wrapper = os.path.join(self.dir, "korvath")
        with open(wrapper, "w") as f:
            f.write(f'#!/bin/sh\ncase "$*" in *doomed*) kill -KILL $PPID; exit 9;; esac\n'
                    f'exec {KORVATH} "$@"\n')
        os.chmod(wrapper, 0o755)
        doomed = os.path.join(self.dir, "doomed.tptp")
        shutil.copy(EXAMPLES[0], doomed)
        status, stderr, rows = self.completion("died", "--slurm", "--batch", "1", korvath=wrapper,
                                               files=[EXAMPLES[0], doomed])
        self.assertEqual(status, 1, stderr)
        self.assertIn("1 Slurm task(s) died", stderr)
        self.assertIn(rows[0]["outcome"], ("completed", "conjectures decided"))
        self.assertEqual(rows[1]["outcome"], "error")
        self.assertRegex(rows[1]["detail"], r"^Slurm task 1 \(job \d+_1\) died \(FAILED")
        self.assertEqual(rows[1]["task_state"], "FAILED")
        summary = self.summary("died")
        self.assertIn("tasks that died: 1: 1 (FAILED; " + os.path.basename(self.dir)
                      + "/doomed)", summary)
        self.assertIn("**" + os.path.basename(self.dir) + "/doomed**: reproduce with", summary)

    def test_clear_errors_for_bad_input(self):
        empty = os.path.join(self.dir, "bin")
        os.mkdir(empty)
        env = CLUSTER.env()
        env["PATH"] = empty
        status, stderr, _ = self.completion("nopath", "--slurm", env=env)
        self.assertEqual(status, 2)
        self.assertIn("not found: sbatch, squeue, scancel", stderr)
        status, stderr, _ = self.completion("nopart", "--slurm", "--partition", "nowhere")
        self.assertEqual(status, 2)
        self.assertIn("sbatch refused the job array: invalid partition specified: nowhere", stderr)
        status, stderr, _ = self.completion("nojobs", "--slurm", "--jobs", "2")
        self.assertEqual(status, 2)
        self.assertIn("--max-running", stderr)

    def test_interrupt_cancels_the_array(self):
        problem = os.path.join(self.dir, "slow.tptp")
        shutil.copy(EXAMPLES[0], problem)
        with open(problem + ".fake.json", "w") as f:
            json.dump({"sleep": 120}, f)
        runner = subprocess.Popen(
            [sys.executable, RUN_COMPLETION, "--korvath", FAKE_KORVATH, "--prover", PROVER,
             "--no-e", "--timeout", "100", "--out", os.path.join(self.dir, "out"), "--slurm",
             problem], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            text=True, env=CLUSTER.env())
        deadline = time.monotonic() + 60
        while not self.korvath_running(problem):
            self.assertLess(time.monotonic(), deadline, "the task never started its korvath")
            time.sleep(0.2)
        runner.send_signal(signal.SIGINT)
        _, stderr = runner.communicate(timeout=60)
        self.assertEqual(runner.returncode, 128 + signal.SIGINT, stderr)
        self.assertIn("cancelled Slurm job", stderr)
        deadline = time.monotonic() + 60
        while self.queued() or self.korvath_running(problem):
            self.assertLess(time.monotonic(), deadline, "the array or its korvath outlived scancel")
            time.sleep(0.2)

    @staticmethod
    def queued():
        return subprocess.run(["squeue", "-h"], capture_output=True, text=True,
                              env=CLUSTER.env()).stdout.strip()

    @staticmethod
    def korvath_running(problem):
        for entry in os.listdir("/proc"):
            try:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    argv = f.read().split(b"\0")
            except OSError:
                continue
            # The fake itself (python3 fake_korvath.py ... PROBLEM), not the runner that names it.
            if FAKE_KORVATH.encode() in argv[:2] and argv[-2:] == [problem.encode(), b""]:
                return True
        return False


class TerminationTest(SlurmCase):
    def test_same_answers_as_a_local_run(self):
        problems = os.path.join(SOURCE_DIR, "bench", "termination", "completion")
        answers = {}
        for name, extra in (("local", []), ("slurm", ["--slurm", "--batch", "10"])):
            details = os.path.join(self.dir, name + ".tsv")
            status, stderr = self.run_tool(
                [TERMINATION_RUN, "--binary", PROVER, "--problems", problems, "--timeout-ms",
                 "400", "--output", os.path.join(self.dir, name + ".md"), "--details", details]
                + extra)
            self.assertEqual(status, 0, stderr)
            with open(details) as f:
                answers[name] = [line.split("\t")[:3] for line in f]
        # The budget is CPU time, so a question settled near its end may come out MAYBE in one run
        # and YES in the other (a sanitizer build is slower still): the problems must be the same,
        # and every answer that both runs settle the same.
        self.assertEqual([row[0] for row in answers["slurm"]], [row[0] for row in answers["local"]])
        settled = ("YES", "NO")
        for slurm_row, local_row in zip(answers["slurm"], answers["local"]):
            if slurm_row[1] in settled and local_row[1] in settled:
                self.assertEqual(slurm_row, local_row)
        agreeing = sum(1 for a, b in zip(answers["slurm"], answers["local"]) if a == b)
        self.assertGreaterEqual(agreeing, 0.8 * len(answers["local"]), answers)
        self.assertEqual(len(answers["local"]), len([n for n in os.listdir(problems)
                                                     if n.endswith(".trs")]))
        with open(os.path.join(self.dir, "slurm.md")) as f:
            summary = f.read()
        self.assertIn("tasks of up to 10 problems", summary)
        self.assertIn("tasks that died: 0", summary)


def main():
    global KORVATH, PROVER, CLUSTER
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    KORVATH, PROVER = (os.path.abspath(p) for p in sys.argv[1:3])
    missing = cluster.missing_programs()
    if missing:
        message = ("slurm_test: Slurm or munge is not installed (missing: " + ", ".join(missing)
                   + "); the Debian packages slurm-wlm and munge are in .ci/packages: run "
                   ".ci/install-packages")
        print(message, file=sys.stderr)
        return 1 if os.environ.get("CI") == "true" else SKIP_STATUS
    CLUSTER = cluster.Cluster()
    try:
        CLUSTER.start()
        program = unittest.main(argv=[sys.argv[0]] + sys.argv[3:], exit=False)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        CLUSTER.stop()


if __name__ == "__main__":
    sys.exit(main())
