"""Runs a benchmark as one Slurm job array, waits for it and tells how each task ended.

A runner splits its problems into tasks (one problem each, or a few for short limits) and writes
what the tasks need into a fresh directory that the compute nodes share. One `sbatch` submits the
array: task i runs the runner's own program again with `--slurm-task DIR i`, which does the work
of a local run on its problems and leaves each result in DIR/results/. Every task has the same
time limit and the same memory limit, one CPU, and its output in DIR/logs/task-i.out.

While the array runs, the runner is called back every second to pick up the results that have
arrived, and `squeue` says when no task is left. Then `sacct` gives each task's state, CPU time and
peak memory. A cluster without accounting (sacct fails) still has the figures: every task runs
under /usr/bin/time when the node has it (Debian package `time`), and its state comes from
`scontrol`, which knows finished jobs for some minutes. Interrupted (SIGINT, SIGTERM, SIGHUP),
the runner cancels the array with `scancel` before it exits (so does any error while it waits).
"""
import argparse
import contextlib
import os
import pickle
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass

CLIENTS = ("sbatch", "squeue", "scancel")
TIME_PROGRAM = "/usr/bin/time"
# What /usr/bin/time writes for a task: wall, user and system seconds, peak resident KiB, exit.
TIME_FORMAT = "%e %U %S %M %x"


class SlurmError(Exception):
    """A Slurm step that failed, with a message for the user."""


class Interrupted(Exception):
    def __init__(self, signum):
        super().__init__(signal.Signals(signum).name)
        self.signum = signum


@dataclass
class Settings:
    partition: object = None
    account: object = None
    qos: object = None
    mem: str = "4G"
    max_running: object = None  # tasks running at once (the array's %N), or None
    batch: object = None  # problems per task, or None to let the runner choose
    sbatch_args: tuple = ()
    shared_dir: object = None
    poll_seconds: float = 10.0  # between two squeue calls
    cpus_per_task: int = 1  # korvath --auto runs two disciplines at once, one on each CPU


@dataclass
class TaskReport:
    state: str = ""  # Slurm's job state (COMPLETED, FAILED, TIMEOUT...), or "" when unknown
    exit_code: str = ""  # Slurm's "status:signal"
    cpu_seconds: object = None
    peak_mib: object = None
    figures_from: str = ""  # "sacct", "/usr/bin/time" or ""
    log: str = ""  # the task's own output file

    def log_tail(self, lines=3):
        try:
            with open(self.log, errors="replace") as f:
                text = f.read().strip().splitlines()
        except OSError:
            return ""
        return " / ".join(text[-lines:])


def add_arguments(parser, batch_help):
    """The --slurm options of a runner; settings_from reads them back."""
    group = parser.add_argument_group(
        "Slurm", "With --slurm the run is one Slurm job array instead of local processes. The "
        "programs, the problems and the shared directory must be reachable from the compute nodes.")
    group.add_argument("--slurm", action="store_true",
                       help="run the problems as one Slurm job array and wait for it")
    group.add_argument("--partition", help="Slurm partition (default: the cluster's default)")
    group.add_argument("--account", help="Slurm account to charge")
    group.add_argument("--qos", help="Slurm quality of service")
    group.add_argument("--mem", help="memory limit of every task, as sbatch --mem takes it "
                       "(default 4G)")
    group.add_argument("--max-running", type=int, metavar="N",
                       help="at most N tasks of the array running at once (default: no limit)")
    group.add_argument("--batch", type=int, metavar="N", help=batch_help)
    group.add_argument("--sbatch-args", metavar="ARGS",
                       help="more sbatch arguments, one string split as a shell would split it "
                       "(e.g. '--constraint=avx2 --nice=10')")
    group.add_argument("--shared-dir", metavar="DIR",
                       help="directory on a file system the compute nodes share; each run gets "
                       "a fresh directory in it for its tasks' files (default: the output "
                       "directory)")
    group.add_argument("--slurm-task", nargs=2, metavar=("DIR", "INDEX"), help=argparse.SUPPRESS)


def settings_from(args, parser):
    """Settings from parsed arguments; a usage error for Slurm options given without --slurm."""
    given = [name for name in ("partition", "account", "qos", "mem", "max_running", "batch",
                               "sbatch_args", "shared_dir") if getattr(args, name) is not None]
    if not args.slurm:
        if given:
            parser.error("--" + given[0].replace("_", "-") + " needs --slurm")
        return None
    for name in ("max_running", "batch"):
        value = getattr(args, name)
        if value is not None and value <= 0:
            parser.error(f"--{name.replace('_', '-')} needs a positive value")
    try:
        extra = tuple(shlex.split(args.sbatch_args or ""))
    except ValueError as e:
        parser.error(f"--sbatch-args: {e}")
    return Settings(args.partition, args.account, args.qos, args.mem or "4G", args.max_running,
                    args.batch, extra, args.shared_dir)


def check_clients(prog):
    missing = [c for c in CLIENTS if shutil.which(c) is None]
    if missing:
        raise SlurmError(f"{prog}: --slurm needs Slurm's client programs on the PATH; not found: "
                         f"{', '.join(missing)}. Run it on a machine of the cluster (a login node), "
                         "or install them (Debian package slurm-client).")


def task_command(script, directory):
    """The argv that runs a task of the array, to which its index is appended: the runner's own
    script in task mode, under this Python without site packages (the tasks need only the
    standard library, and a site's start-up hooks can take a large part of a short task)."""
    return [sys.executable, "-S", os.path.abspath(script), "--slurm-task", directory]


def batches(items, size):
    """items in consecutive groups of at most size."""
    return [items[i:i + size] for i in range(0, len(items), size)]


def time_limit_text(seconds):
    """seconds as sbatch --time takes it: D-HH:MM:SS."""
    seconds = int(seconds + 0.999)
    days, rest = divmod(seconds, 86400)
    return f"{days}-{rest // 3600:02d}:{rest % 3600 // 60:02d}:{rest % 60:02d}"


def write_result(directory, name, value):
    """Stores value as DIR/results/name, whole or not at all (a reader never sees half of it)."""
    results = os.path.join(directory, "results")
    fd, tmp = tempfile.mkstemp(dir=results, prefix=".tmp-")
    with os.fdopen(fd, "wb") as f:
        pickle.dump(value, f)
    os.replace(tmp, os.path.join(results, name))


def read_result(directory, name):
    """The value stored as name, or None when the task has not written it (yet)."""
    try:
        with open(os.path.join(directory, "results", name), "rb") as f:
            return pickle.load(f)
    except FileNotFoundError:
        return None


def parse_duration(text):
    """Seconds of a Slurm duration: [D-][HH:]MM:SS[.mmm]; None for an empty field."""
    text = text.strip()
    if not text:
        return None
    days = 0
    if "-" in text:
        d, text = text.split("-", 1)
        days = int(d)
    parts = [float(p) for p in text.split(":")]
    while len(parts) < 3:
        parts.insert(0, 0.0)
    return days * 86400 + parts[0] * 3600 + parts[1] * 60 + parts[2]


def parse_size_mib(text):
    """MiB of a Slurm size such as 123K, 4.5M or 2G (no unit: bytes); None for an empty field."""
    m = re.fullmatch(r"\s*([\d.]+)([KMGTP]?)\s*", text)
    if not m:
        return None
    scale = {"": 1 / 1048576, "K": 1 / 1024, "M": 1, "G": 1024, "T": 1048576, "P": 1073741824}
    return float(m.group(1)) * scale[m.group(2)]


def parse_sacct(text, job_id):
    """TaskReports by array index from `sacct -n -P --format=JobID,State,ExitCode,TotalCPU,MaxRSS`:
    the state and exit code of each task's line, its CPU time (the task's line, which counts all
    its steps) and the largest MaxRSS of its steps."""
    reports = {}
    for line in text.splitlines():
        fields = line.split("|")
        if len(fields) < 5:
            continue
        m = re.fullmatch(re.escape(job_id) + r"_(\d+)(\.[\w.]+)?", fields[0])
        if not m:
            continue
        report = reports.setdefault(int(m.group(1)), TaskReport(figures_from="sacct"))
        if m.group(2) is None:
            report.state = fields[1].split()[0] if fields[1] else ""
            report.exit_code = fields[2]
            report.cpu_seconds = parse_duration(fields[3])
        else:
            peak = parse_size_mib(fields[4])
            if peak is not None:
                report.peak_mib = max(report.peak_mib or 0.0, peak)
    return reports


def parse_scontrol(text):
    """(state, exit code) by array index from `scontrol -o show job JOB`."""
    states = {}
    for line in text.splitlines():
        fields = dict(f.split("=", 1) for f in line.split() if "=" in f)
        if fields.get("ArrayTaskId", "").isdigit():
            states[int(fields["ArrayTaskId"])] = (fields.get("JobState", ""),
                                                  fields.get("ExitCode", ""))
    return states


def parse_time_file(path):
    """(CPU seconds, peak MiB) from what /usr/bin/time wrote for a task, or None."""
    try:
        with open(path, errors="replace") as f:
            lines = f.read().strip().splitlines()
    except OSError:
        return None
    # A task killed by a signal has "Command terminated by signal N" before the figures.
    fields = lines[-1].split() if lines else []
    try:
        _, user, system, peak_kib = (float(x) for x in fields[:4])
    except ValueError:
        return None
    return user + system, peak_kib / 1024.0


class ArrayJob:
    """One job array of n_tasks tasks; task i runs task_argv + [i] in the shared directory."""

    def __init__(self, prog, settings, n_tasks, default_dir):
        self.prog = prog
        self.settings = settings
        self.n_tasks = n_tasks
        base = settings.shared_dir or default_dir
        os.makedirs(base, exist_ok=True)
        self.dir = os.path.abspath(tempfile.mkdtemp(prefix="slurm-", dir=base))
        for sub in ("results", "logs", "time"):
            os.makedirs(os.path.join(self.dir, sub))
        self.job_id = None
        self.time_limit = None
        self.submitted_at = None

    def script(self, task_argv):
        command = " ".join(shlex.quote(a) for a in task_argv) + ' "$SLURM_ARRAY_TASK_ID"'
        time_file = shlex.quote(os.path.join(self.dir, "time")) + '/"$SLURM_ARRAY_TASK_ID"'
        return "\n".join([
            "#!/bin/sh",
            f"# One task of the {self.prog} job array; {TIME_PROGRAM} measures it where the node "
            "has it.",
            f"if [ -x {TIME_PROGRAM} ]; then",
            f"  exec {TIME_PROGRAM} -f {shlex.quote(TIME_FORMAT)} -o {time_file} {command}",
            "fi",
            f"exec {command}", ""])

    def sbatch_argv(self, time_seconds):
        s = self.settings
        array = f"0-{self.n_tasks - 1}" + (f"%{s.max_running}" if s.max_running else "")
        argv = ["sbatch", "--parsable", f"--job-name={self.prog}", f"--array={array}",
                f"--time={time_limit_text(time_seconds)}", f"--mem={s.mem}", "--ntasks=1",
                f"--cpus-per-task={s.cpus_per_task}", f"--output={os.path.join(self.dir, 'logs', 'task-%a.out')}",
                f"--chdir={self.dir}"]
        for option, value in (("partition", s.partition), ("account", s.account),
                              ("qos", s.qos)):
            if value:
                argv.append(f"--{option}={value}")
        return argv + list(s.sbatch_args) + [os.path.join(self.dir, "job.sh")]

    def submit(self, task_argv, time_seconds):
        path = os.path.join(self.dir, "job.sh")
        with open(path, "w") as f:
            f.write(self.script(task_argv))
        os.chmod(path, 0o755)
        argv = self.sbatch_argv(time_seconds)
        try:
            done = subprocess.run(argv, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        except OSError as e:
            raise SlurmError(f"{self.prog}: cannot run sbatch: {e}") from e
        if done.returncode != 0:
            said = "; ".join(line.replace("sbatch: error: ", "")
                             for line in done.stderr.strip().splitlines()) or "no message"
            raise SlurmError(f"{self.prog}: sbatch refused the job array: {said}\n  command: "
                             + " ".join(shlex.quote(a) for a in argv))
        self.job_id = done.stdout.strip().split(";")[0].strip()
        if not self.job_id.isdigit():
            raise SlurmError(f"{self.prog}: sbatch answered no job id: {done.stdout.strip()!r}")
        self.time_limit = time_limit_text(time_seconds)
        self.submitted_at = time.monotonic()
        return self.job_id

    def _queued(self):
        """Number of the array's tasks that squeue still lists, or None when squeue failed."""
        done = subprocess.run(["squeue", "-h", "-r", "-j", self.job_id, "-o", "%i %T"],
                              capture_output=True, text=True, stdin=subprocess.DEVNULL)
        if done.returncode != 0:
            # A job that has ended and been purged is an "invalid" job id to squeue.
            return 0 if "Invalid job id" in done.stderr else None
        return len(done.stdout.split("\n")) - 1 if done.stdout.strip() else 0

    @contextlib.contextmanager
    def guarded(self):
        """While inside: SIGINT, SIGTERM and SIGHUP raise Interrupted, and any exception that
        leaves cancels the array (when it was submitted)."""
        def interrupt(signum, _frame):
            raise Interrupted(signum)

        previous = {s: signal.signal(s, interrupt)
                    for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)}
        try:
            yield self
        except BaseException:
            self.cancel()
            raise
        finally:
            for s, handler in previous.items():
                signal.signal(s, handler)

    def wait(self, collect):
        """Waits until no task of the array is queued or running. collect() is called every
        second and answers whether every result is in; squeue is asked every poll_seconds, and
        every second once all results are in."""
        last_asked, failures = 0.0, 0
        while True:
            all_in = collect()
            now = time.monotonic()
            if all_in or now - last_asked >= self.settings.poll_seconds:
                last_asked = now
                queued = self._queued()
                if queued == 0:
                    break
                failures = failures + 1 if queued is None else 0
                if failures >= 30:
                    raise SlurmError(f"{self.prog}: squeue has failed 30 times in a row; job "
                                     f"{self.job_id} may still run (its files: {self.dir})")
            time.sleep(1.0)
        collect()

    def cancel(self):
        if self.job_id is None:
            return
        # Signals once more would stop the cancelling half-way.
        for s in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            signal.signal(s, signal.SIG_IGN)
        subprocess.run(["scancel", self.job_id], capture_output=True, stdin=subprocess.DEVNULL)
        print(f"{self.prog}: cancelled Slurm job {self.job_id} (scancel); the finished tasks' "
              f"files are in {self.dir}", file=sys.stderr, flush=True)

    def reports(self):
        """TaskReport by array index: from sacct when the cluster keeps accounting, else the
        state from scontrol and the figures from /usr/bin/time."""
        done = subprocess.run(["sacct", "-n", "-P", "-j", self.job_id,
                               "--format=JobID,State,ExitCode,TotalCPU,MaxRSS"],
                              capture_output=True, text=True, stdin=subprocess.DEVNULL) \
            if shutil.which("sacct") else None
        reports = parse_sacct(done.stdout, self.job_id) if done and done.returncode == 0 else {}
        states = {}
        if not reports:
            shown = subprocess.run(["scontrol", "-o", "show", "job", self.job_id],
                                   capture_output=True, text=True, stdin=subprocess.DEVNULL) \
                if shutil.which("scontrol") else None
            states = parse_scontrol(shown.stdout) if shown and shown.returncode == 0 else {}
        for i in range(self.n_tasks):
            report = reports.setdefault(i, TaskReport())
            report.log = os.path.join(self.dir, "logs", f"task-{i}.out")
            if i in states:
                report.state, report.exit_code = states[i]
            if report.cpu_seconds is None and report.peak_mib is None:
                figures = parse_time_file(os.path.join(self.dir, "time", str(i)))
                if figures is not None:
                    report.cpu_seconds, report.peak_mib = figures
                    report.figures_from = TIME_PROGRAM
        return reports

    def died(self, index, report):
        """The sentence for a task that left results missing."""
        state = report.state or "state unknown"
        if report.exit_code:
            state += f", exit {report.exit_code}"
        tail = report.log_tail()
        return (f"Slurm task {index} (job {self.job_id}_{index}) died ({state}) before it gave "
                f"this result" + (f"; its output ends: {tail}" if tail else "")
                + f"; output file {report.log}")

    def facts(self, problems_per_task):
        s = self.settings
        text = (f"job {self.job_id}: {self.n_tasks} tasks of up to {problems_per_task} "
                f"problem{'s' if problems_per_task != 1 else ''}, each with 1 CPU, a time limit "
                f"of {self.time_limit} and --mem={s.mem}")
        for what, value in (("partition", s.partition), ("account", s.account), ("QoS", s.qos),
                            ("at most running at once", s.max_running)):
            if value:
                text += f", {what} {value}"
        if s.sbatch_args:
            text += ", sbatch " + " ".join(shlex.quote(a) for a in s.sbatch_args)
        return text
