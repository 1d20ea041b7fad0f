"""Reads the question log that korvath-termination writes with --log-questions: every question
korvath asked, each followed by a line "answer: VERDICT TECHNIQUE MILLISECONDS". The runner asks
the prover for this log on every problem, to tell where the time of a run that does not complete
went: how long korvath waited for the prover, and how many questions were answered maybe (each
such answer leaves an equation unoriented in that branch, which closes the branch unless the
other orientation works).
"""
import os
from dataclasses import dataclass, field


@dataclass
class QuestionLog:
    questions: int = 0
    prover_seconds: float = 0.0
    maybe: int = 0  # maybe or timed out
    by_verdict: dict = field(default_factory=dict)  # verdict -> (count, seconds)


def read_log(path):
    """QuestionLog of the file at path, or None when there is none (the prover was not asked, or
    does not write logs)."""
    if not os.path.exists(path):
        return None
    log = QuestionLog()
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            words = line.split()
            if len(words) != 4 or words[0] != "answer:":
                continue
            try:
                seconds = float(words[3]) / 1000.0
            except ValueError:
                continue
            log.questions += 1
            log.prover_seconds += seconds
            if words[1] not in ("true", "false"):
                log.maybe += 1
            count, total = log.by_verdict.get(words[1], (0, 0.0))
            log.by_verdict[words[1]] = (count + 1, total + seconds)
    return log
