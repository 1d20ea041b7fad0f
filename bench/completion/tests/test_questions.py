"""The question log reader and the failure causes of the summary."""
import os
import tempfile
import unittest

from completion import korvath_output as ko
from completion import questions, report, runner

LOG = """(VAR X0)
(RULES
f(X0) -> X0)
.
answer: true lpo 1.500
(VAR X0)
(RULES
f(X0) -> f(f(X0)))
.
answer: false loop 2.000
(VAR )
(RULES
a -> b)
.
answer: maybe none 500.000
answer: timed-out timeout 1000.500
"""


class QuestionLogTest(unittest.TestCase):
    def test_counts_questions_time_and_maybe_answers(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "q.log")
            with open(path, "w") as f:
                f.write(LOG)
            log = questions.read_log(path)
            self.assertIsNone(questions.read_log(os.path.join(tmp, "absent.log")))
        self.assertEqual((log.questions, log.maybe), (4, 2))
        self.assertAlmostEqual(log.prover_seconds, 1.504)
        self.assertEqual(log.by_verdict["false"], (1, 0.002))

    def test_failure_causes_name_the_largest_share(self):
        waiting = runner.ProblemResult("slow", "c", "/x", outcome=ko.TIMEOUT, seconds=10.0,
                                       questions=questions.QuestionLog(100, 8.0, 3))
        engine = runner.ProblemResult("busy", "c", "/y", outcome=ko.TIMEOUT, seconds=10.0,
                                      questions=questions.QuestionLog(5, 1.0, 0))
        done = runner.ProblemResult("done", "c", "/z", outcome=ko.COMPLETED, seconds=1.0)
        lines = report.failure_causes([waiting, engine, done])
        rows = [line for line in lines if line.startswith("| c/")]
        self.assertEqual(len(rows), 2)
        self.assertIn("| 0.80 | 3 |", rows[0])
        self.assertIn("waiting for the prover", rows[0])
        self.assertIn("the engine", rows[1])
        self.assertEqual(report.failure_causes([done]), [])


if __name__ == "__main__":
    unittest.main()
