#!/usr/bin/env python3
"""Signals and exit paths: SIGINT and SIGTERM end korvath promptly with status 128 + signal and the
prover shut down, wherever korvath is (waiting for an answer, searching, stopping the prover);
every way out (normal end, --help, command-line error, fatal error, time-out, signal) leaves no
process behind.

Usage: signals_test.py KORVATH PROVER [--sanitized]
"""
import os
import signal

import harness

SPLIT = "input_clause(ab, axiom, [++equal(a, b)]).\n"
# Completion of this one equation runs on and on (new rules at every step).
DIVERGING = "input_clause(a, axiom, [++equal(f(g(f(X))), g(f(X)))]).\n"


class Signals(harness.KorvathCase):

    def fake(self, mode, tpa=False):
        command = "%s --mode %s --starts %s --log %s" % (
            harness.MISBEHAVING, mode, self.path("starts.log"), self.path("prover.log"))
        return command + (" --tpa" if tpa else "")

    def test_signal_while_waiting_for_an_answer(self):
        # The fake never answers and ignores SIGINT, SIGTERM and the end of its input.
        self.write("split.tptp", SPLIT)
        for sig in (signal.SIGINT, signal.SIGTERM):
            for tpa in (False, True):
                with self.subTest(signal=sig, tpa=tpa):
                    for name in ("starts.log", "prover.log"):
                        if os.path.exists(self.path(name)):
                            os.unlink(self.path(name))
                    args = ["--complete"] + (["--tpa"] if tpa else [])
                    r = harness.run(args + ["--cmd", self.fake("never-answers", tpa),
                                            "split.tptp"], self.work, timeout=20,
                                    signal_at=(harness.file_has_text(self.path("prover.log")),
                                               sig))
                    self.assert_clean_exit(r, 128 + sig)
                    self.assert_pids_gone(harness.started_pids(self.path("starts.log")))

    def test_signal_during_a_long_search(self):
        # The signal comes half a second after the prover started, so korvath is well into its
        # search whatever the load (a fixed delay from korvath's start may come before it has set
        # up its handlers under the sanitizers on a busy machine).
        self.write("diverging.tptp", DIVERGING)
        started = self.path("started.log")
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig):
                if os.path.exists(started):
                    os.unlink(started)
                command = "echo started > %s; exec %s" % (started, harness.PROVER)
                r = harness.run(["--complete", "--cmd", command, "diverging.tptp"],
                                self.work, timeout=30,
                                signal_at=(harness.after_file_has_text(started, 0.5), sig))
                self.assert_clean_exit(r, 128 + sig)

    def test_signal_while_the_prover_is_being_stopped(self):
        # The fake answers, then takes 30 s to exit at the end of its input; korvath is waiting
        # for it at the end of the run when the signal comes.  The prover must still go.
        self.write("split.tptp", SPLIT)
        for sig in (signal.SIGINT, signal.SIGTERM):
            with self.subTest(signal=sig):
                if os.path.exists(self.path("starts.log")):
                    os.unlink(self.path("starts.log"))
                r = harness.run(["--complete", "--cmd", self.fake("slow-exit"), "split.tptp"],
                                self.work, timeout=20,
                                signal_at=(lambda err: "All conjectures solved." in err, sig))
                self.assertIn(r.status, (0, 128 + sig), r)
                self.assertEqual(r.leftovers, [], r)
                self.assert_pids_gone(harness.started_pids(self.path("starts.log")))

    def test_the_time_out_during_the_exit_keeps_the_message_and_its_status(self):
        # The prover lingers 5 s at the end of its input, so stopping it takes korvath's whole
        # grace time, and the 1 s time-out fires while korvath waits for it.  The text that
        # decides the status must already be out by then, and the status must be its own.
        self.write("split.tptp", SPLIT)
        cases = [
            ("fatal error", "--mode garbage --delay 0.5 --linger 5", 2,
             'Fatal error: exception Failure("Error communicating with AProVE: responded with '
             'I am not a prover")\n'),
            ("all solved", "--mode slow-exit --linger 5", 0, "All conjectures solved.\n"),
        ]
        for name, fake_arguments, status, last_words in cases:
            with self.subTest(case=name):
                if os.path.exists(self.path("starts.log")):
                    os.unlink(self.path("starts.log"))
                command = "%s %s --starts %s" % (harness.MISBEHAVING, fake_arguments,
                                                 self.path("starts.log"))
                r = harness.run(["-t", "1", "--complete", "--cmd", command, "split.tptp"],
                                self.work, timeout=20)
                self.assert_clean_exit(r, status)
                self.assertTrue(r.err.endswith(last_words), r)
                self.assertNotIn("Timeout", r.err, r)
                self.assert_pids_gone(harness.started_pids(self.path("starts.log")))

    def test_every_exit_path_stops_the_prover(self):
        # A first file starts a well-behaved prover (kept running between questions); then the
        # run ends in each of the possible ways.
        self.write("split.tptp", SPLIT)
        self.write("diverging.tptp", DIVERGING)
        self.write("bad.tptp", "input_clause(x, axiom, [++equal(a,")
        endings = [
            ("normal end", [], 0),
            ("help", ["--help"], 0),
            ("unknown option", ["--frobnicate"], 2),
            ("missing argument", ["--cmd"], 2),
            ("wrong argument", ["-t", "x"], 2),
            ("bad verbosity", ["--verbosity", "loud"], 2),
            ("syntax error", ["bad.tptp"], 2),
            ("missing file", ["missing.tptp"], 2),
            ("time-out", ["-t", "1", "diverging.tptp"], 1),
        ]
        for name, tail, status in endings:
            with self.subTest(ending=name):
                if os.path.exists(self.path("starts.log")):
                    os.unlink(self.path("starts.log"))
                command = "%s --default YES --starts %s" % (harness.FAKE, self.path("starts.log"))
                r = harness.run(["--complete", "--cmd", command, "split.tptp"] + tail,
                                self.work, timeout=20)
                self.assert_clean_exit(r, status)
                self.assert_pids_gone(harness.started_pids(self.path("starts.log")))
                self.assertIn("All conjectures solved.", r.err)


if __name__ == "__main__":
    harness.main()
