#!/usr/bin/env python3
"""A single-node Slurm cluster on this machine, for the tests of the benchmark runners' --slurm.

It starts munged, slurmctld and slurmd in the foreground as child processes, with a configuration,
a munge key, state, spool, logs and pid files all in a fresh scratch directory under TMPDIR, and
ports on 127.0.0.1 that were free a moment before. The node has 2 CPUs and one partition, "debug".
There is no accounting database (sacct answers that accounting is disabled). Clients (sbatch,
squeue, sacct, scancel, scontrol) reach it through SLURM_CONF, which env() sets. stop() ends the
daemons it started, by their process ids, and nothing else.

As a program it starts a cluster, runs a command with SLURM_CONF set and stops the cluster:

    tests/slurm/cluster.py -- bench/run-completion --slurm --timeout 10 examples
"""
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

DAEMONS = ("munged", "slurmctld", "slurmd")
CLIENTS = ("sbatch", "squeue", "scancel", "scontrol", "sinfo")
PARTITION = "debug"
NODE = "korvathnode"


def missing_programs():
    """The Slurm and munge programs that cannot be found (daemons in /usr/sbin too)."""
    path = os.environ.get("PATH", "") + os.pathsep + "/usr/sbin" + os.pathsep + "/sbin"
    return [p for p in DAEMONS + CLIENTS if shutil.which(p, path=path) is None]


def _program(name):
    path = os.environ.get("PATH", "") + os.pathsep + "/usr/sbin" + os.pathsep + "/sbin"
    return shutil.which(name, path=path)


def _free_ports(count):
    """Ports on 127.0.0.1 that are free now (all held open together so that they differ)."""
    sockets = []
    try:
        for _ in range(count):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.bind(("127.0.0.1", 0))
            sockets.append(s)
        return [s.getsockname()[1] for s in sockets]
    finally:
        for s in sockets:
            s.close()


class Cluster:
    def __init__(self, cpus=2):
        self.cpus = cpus
        self.dir = None
        self.processes = {}  # daemon name -> Popen

    def conf_path(self):
        return os.path.join(self.dir, "slurm.conf")

    def env(self, base=None):
        env = dict(os.environ if base is None else base)
        env["SLURM_CONF"] = self.conf_path()
        return env

    def _write_conf(self, ctld_port, slurmd_port):
        host = socket.gethostname().split(".")[0]
        d = self.dir
        lines = [
            "ClusterName=korvathtest",
            f"SlurmctldHost={host}(127.0.0.1)",
            f"SlurmctldPort={ctld_port}",
            f"SlurmdPort={slurmd_port}",
            "AuthType=auth/munge",
            "CredType=cred/munge",
            f"AuthInfo=socket={d}/munge/munge.socket",
            "SlurmUser=root",
            "SlurmdUser=root",
            f"StateSaveLocation={d}/state",
            f"SlurmdSpoolDir={d}/spool",
            f"SlurmctldPidFile={d}/run/slurmctld.pid",
            f"SlurmdPidFile={d}/run/slurmd.pid",
            f"SlurmctldLogFile={d}/log/slurmctld.log",
            f"SlurmdLogFile={d}/log/slurmd.log",
            "ProctrackType=proctrack/linuxproc",
            "TaskPlugin=task/none",
            "JobAcctGatherType=jobacct_gather/linux",
            "AccountingStorageType=accounting_storage/none",
            "JobCompType=jobcomp/none",
            "SchedulerType=sched/backfill",
            # Start the next task of an array as soon as one ends, not up to seconds later (the
            # setting that high-throughput clusters use).
            "SchedulerParameters=batch_sched_delay=0",
            "SelectType=select/cons_tres",
            "SelectTypeParameters=CR_CPU_Memory",
            "MpiDefault=none",
            "ReturnToService=2",
            "SlurmctldTimeout=30",
            "SlurmdTimeout=30",
            "KillWait=5",
            f"NodeName={NODE} NodeHostname={host} NodeAddr=127.0.0.1 CPUs={self.cpus} "
            "RealMemory=8192 State=UNKNOWN",
            f"PartitionName={PARTITION} Nodes={NODE} Default=YES MaxTime=INFINITE State=UP",
        ]
        with open(self.conf_path(), "w") as f:
            f.write("\n".join(lines) + "\n")

    def _start(self, name, argv):
        log = open(os.path.join(self.dir, "log", name + ".out"), "w")
        self.processes[name] = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stdout=log,
                                                stderr=subprocess.STDOUT, env=self.env())
        log.close()

    def start(self, timeout=60):
        self.dir = tempfile.mkdtemp(prefix="korvath-slurm-")
        # munged wants every directory above its socket searchable by all users.
        os.chmod(self.dir, 0o711)
        for sub in ("munge", "state", "spool", "run", "log"):
            os.makedirs(os.path.join(self.dir, sub))
            os.chmod(os.path.join(self.dir, sub), 0o711 if sub == "munge" else 0o700)
        key = os.path.join(self.dir, "munge", "munge.key")
        with open(key, "wb") as f:
            f.write(os.urandom(1024))
        os.chmod(key, 0o400)
        ctld_port, slurmd_port = _free_ports(2)
        self._write_conf(ctld_port, slurmd_port)
        m = os.path.join(self.dir, "munge")
        self._start("munged", [_program("munged"), "--foreground", f"--socket={m}/munge.socket",
                               f"--key-file={key}", f"--pid-file={m}/munged.pid",
                               f"--log-file={m}/munged.log", f"--seed-file={m}/munged.seed"])
        self._wait_for(lambda: os.path.exists(f"{m}/munge.socket"), "munged", timeout)
        self._start("slurmctld", [_program("slurmctld"), "-D", "-i", "-f", self.conf_path()])
        self._start("slurmd", [_program("slurmd"), "-D", "-N", NODE, "-f", self.conf_path()])
        self._wait_for(self._node_ready, "the node", timeout)

    def _node_ready(self):
        done = subprocess.run(["sinfo", "-h", "-N", "-o", "%T"], capture_output=True, text=True,
                              env=self.env())
        return done.returncode == 0 and done.stdout.strip() in ("idle", "mixed", "allocated")

    def _wait_for(self, ready, what, timeout):
        deadline = time.monotonic() + timeout
        while not ready():
            for name, proc in self.processes.items():
                if proc.poll() is not None:
                    raise RuntimeError(f"{name} exited with status {proc.returncode} while "
                                       f"starting; logs in {self.dir}/log\n" + self.logs())
            if time.monotonic() > deadline:
                raise RuntimeError(f"{what} not ready after {timeout} s; logs in {self.dir}/log\n"
                                   + self.logs())
            time.sleep(0.2)

    def logs(self):
        out = []
        for root, _, files in os.walk(self.dir):
            for name in sorted(files):
                if name.endswith((".log", ".out")):
                    with open(os.path.join(root, name), errors="replace") as f:
                        tail = f.read()[-3000:]
                    out.append(f"--- {name}\n{tail}")
        return "\n".join(out)

    def _cancel_jobs(self, timeout=30):
        """Cancels every job of this cluster (all of them are the tests') and waits for them."""
        ctld = self.processes.get("slurmctld")
        if ctld is None or ctld.poll() is not None:
            return
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            listed = subprocess.run(["squeue", "-h", "-o", "%A"], capture_output=True, text=True,
                                    env=self.env())
            ids = listed.stdout.split()
            if listed.returncode != 0 or not ids:
                return
            subprocess.run(["scancel"] + ids, capture_output=True, env=self.env())
            time.sleep(0.5)

    def _holders(self):
        """Ids of the processes, other than this one, that have a file of the scratch directory
        open: a job step (slurmstepd) that outlived the cluster would be one."""
        prefix = self.dir + os.sep
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                fds = os.listdir(f"/proc/{entry}/fd")
                if any(os.readlink(f"/proc/{entry}/fd/{fd}").startswith(prefix) for fd in fds):
                    pids.append(int(entry))
            except OSError:
                continue
        return pids

    def stop(self, keep=False):
        """Ends the jobs, then the daemons this object started (slurmd, slurmctld, munged), by
        process id, and any job step left with files of the scratch directory open."""
        self._cancel_jobs()
        for name in ("slurmd", "slurmctld", "munged"):
            proc = self.processes.pop(name, None)
            if proc is None or proc.poll() is not None:
                continue
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(20)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        if self.dir:
            holders = self._holders()
            if holders:
                print(f"cluster.py: ending processes left with files of {self.dir} open: "
                      + " ".join(map(str, holders)), file=sys.stderr)
            for pid in holders:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            if not keep:
                shutil.rmtree(self.dir, ignore_errors=True)


def main(argv):
    if not argv or argv[0] != "--" or len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    missing = missing_programs()
    if missing:
        print("cluster.py: not installed: " + ", ".join(missing)
              + " (Debian packages slurm-wlm and munge)", file=sys.stderr)
        return 2
    cluster = Cluster()
    try:
        cluster.start()
        print(f"cluster.py: single-node cluster up (SLURM_CONF={cluster.conf_path()})",
              file=sys.stderr)
        return subprocess.run(argv[1:], env=cluster.env()).returncode
    finally:
        cluster.stop()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
