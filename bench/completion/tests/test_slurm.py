"""Tests of reading what Slurm and /usr/bin/time say about the tasks of a job array (the whole
--slurm path runs against a real single-node cluster in tests/slurm/)."""
import argparse
import contextlib
import io
import os
import shutil
import tempfile
import unittest

from completion import slurm

# sacct -n -P --format=JobID,State,ExitCode,TotalCPU,MaxRSS on an array of three tasks.
SACCT = """12_0|COMPLETED|0:0|01:02.500|
12_0.batch|COMPLETED|0:0|01:02.480|204800K
12_0.extern|COMPLETED|0:0|00:00:00|1.5G
12_1|OUT_OF_MEMORY|0:125|1-00:00:01|
12_1.batch|OUT_OF_MEMORY|0:125|1-00:00:01|4G
12_2|CANCELLED by 0|0:0|00:00:00|
120_0|COMPLETED|0:0|00:09.000|
"""


class ReadingTest(unittest.TestCase):
    def test_sacct_state_cpu_and_largest_step_memory_per_task(self):
        reports = slurm.parse_sacct(SACCT, "12")
        self.assertEqual(sorted(reports), [0, 1, 2])
        got = [(r.state, r.exit_code, r.cpu_seconds, r.peak_mib, r.figures_from)
               for r in (reports[0], reports[1], reports[2])]
        self.assertEqual(got, [("COMPLETED", "0:0", 62.5, 1536.0, "sacct"),
                               ("OUT_OF_MEMORY", "0:125", 86401.0, 4096.0, "sacct"),
                               ("CANCELLED", "0:0", 0.0, None, "sacct")])

    def test_time_file_of_a_task_killed_by_a_signal(self):
        with tempfile.NamedTemporaryFile("w", delete=False) as f:
            f.write("Command terminated by signal 9\n3.21 1.50 0.25 10240 0\n")
        self.addCleanup(os.unlink, f.name)
        self.assertEqual(slurm.parse_time_file(f.name), (1.75, 10.0))
        self.assertIsNone(slurm.parse_time_file(f.name + ".absent"))

    def test_scontrol_states_and_time_limits(self):
        text = ("JobId=13 ArrayJobId=12 ArrayTaskId=1 JobName=x JobState=TIMEOUT Reason=None "
                "ExitCode=0:15\nJobId=12 ArrayJobId=12 ArrayTaskId=0 JobState=COMPLETED "
                "ExitCode=0:0\n")
        self.assertEqual(slurm.parse_scontrol(text), {1: ("TIMEOUT", "0:15"),
                                                      0: ("COMPLETED", "0:0")})
        self.assertEqual(slurm.time_limit_text(90061.2), "1-01:01:02")


class SettingsTest(unittest.TestCase):
    def parse(self, *argv):
        parser = argparse.ArgumentParser(prog="runner")
        slurm.add_arguments(parser, "problems per task")
        args = parser.parse_args(list(argv))
        return slurm.settings_from(args, parser)

    def test_cluster_options_need_slurm(self):
        self.assertIsNone(self.parse())
        with self.assertRaises(SystemExit), contextlib.redirect_stderr(io.StringIO()) as err:
            self.parse("--partition", "short")
        self.assertIn("--partition needs --slurm", err.getvalue())
        s = self.parse("--slurm", "--qos", "long", "--max-running", "8",
                       "--sbatch-args", "--constraint=avx2 --comment='a b'")
        self.assertEqual((s.qos, s.max_running, s.mem, s.sbatch_args),
                         ("long", 8, "4G", ("--constraint=avx2", "--comment=a b")))
        base = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, base)
        job = slurm.ArrayJob("runner", s, 3, base)
        argv = job.sbatch_argv(125)
        self.assertIn("--array=0-2%8", argv)
        self.assertIn("--time=0-00:02:05", argv)
        self.assertIn("--qos=long", argv)
        self.assertEqual(argv[-3:-1], ["--constraint=avx2", "--comment=a b"])


if __name__ == "__main__":
    unittest.main()
