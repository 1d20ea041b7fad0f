#!/usr/bin/env python3
"""Certify korvath-termination's CPF documents on the termination sample with CeTA.

Every problem is run twice in file mode, one process per problem: with --cpf (only the techniques
that CeTA certifies; each YES and NO followed by its CPF document) and without (the default
techniques). Each document is given to CeTA (../shared/tools/ceta/ceta from the project root).
Counted: the YES and NO of --cpf mode that CeTA certifies, those it rejects (faults of the
prover), those without a document (not certifiable: also a fault, since --cpf mode answers MAYBE
when it cannot write a proof), and the answers of the default mode that --cpf mode loses. Wrong
answers are counted against expected.tsv as in run.py. Then the question sequences of
bench/termination/completion go through one process in persistent mode with --cpf-dir, where
proofs come from the memory of earlier questions, and every document written is certified too. The summary is printed and written as
Markdown (CPF-RESULTS.md by default) with the load average and the time taken.

Usage: cpf.py [--binary PATH] [--ceta PATH] [--problems DIR] [--timeout-ms N] [--output FILE]
"""

import argparse
import collections
import csv
import datetime
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def read_expected(directory):
    with open(os.path.join(directory, "expected.tsv"), newline="") as f:
        return {row["file"]: row["status"] for row in csv.DictReader(f, delimiter="\t")}


def prove(binary, path, timeout_ms, cpf):
    """Returns: the verdict, the method line and the CPF document ("" when there is none)."""
    command = [binary, "--timeout-ms", str(timeout_ms)] + (["--cpf"] if cpf else []) + [path]
    try:
        out = subprocess.run(command, capture_output=True, text=True,
                             timeout=timeout_ms / 1000 * 5 + 30).stdout
    except subprocess.TimeoutExpired:
        return "TIMEOUT", "", ""
    lines = out.splitlines()
    verdict = lines[0] if lines else "ERROR"
    method = next((l[len("method: "):] for l in lines if l.startswith("method: ")), "")
    start = out.find("<?xml")
    return verdict, method, out[start:] if start >= 0 else ""


def certify(ceta, document, scratch):
    """Returns: "CERTIFIED", "REJECTED" or "TIMEOUT", and CeTA's reason when it rejects."""
    path = os.path.join(scratch, "proof.cpf")
    with open(path, "w") as f:
        f.write(document)
    try:
        done = subprocess.run([ceta, path], capture_output=True, text=True, timeout=300)
    except subprocess.TimeoutExpired:
        return "TIMEOUT", ""
    first = done.stdout.strip().splitlines()[:1]
    verdict = first[0] if first else "REJECTED"
    return verdict, " ".join(done.stderr.split())[:300]


def persistent(binary, ceta, directory, timeout_ms, scratch):
    """Asks every question of directory in one process with --cpf-dir (the memory of earlier
    questions supplies most proofs there). Returns: the counts of verdicts, and of CeTA's verdicts
    on the documents written."""
    questions = "".join(open(os.path.join(directory, f)).read() + "\n.\n"
                        for f in sorted(os.listdir(directory)) if f.endswith(".trs"))
    folder = os.path.join(scratch, "persistent")
    os.mkdir(folder)
    out = subprocess.run([binary, "--timeout-ms", str(timeout_ms), "--cpf-dir", folder],
                         input=questions, capture_output=True, text=True).stdout.splitlines()
    verdicts = collections.Counter(out[0::3])
    certified = collections.Counter()
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name)) as f:
            certified[certify(ceta, f.read(), scratch)[0]] += 1
    return verdicts, certified


def technique(method):
    for prefix, name in [("uncurried, then", "uncurry"), ("LPO", "lpo"), ("RPO", "rpo"), ("KBO", "kbo"), ("rule removal", "removal"),
                         ("dependency pairs", "dp"), ("loop", "loop"), ("earlier", "cache"),
                         ("no rules", "syntactic"), ("violates", "variable condition")]:
        if method.startswith(prefix):
            return name
    return "other"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "prover",
                                                         "korvath-termination"))
    parser.add_argument("--ceta", default=os.path.join(ROOT, "..", "shared", "tools", "ceta",
                                                       "ceta"))
    parser.add_argument("--problems", default=os.path.join(ROOT, "..", "shared", "bench",
                                                           "termination"))
    parser.add_argument("--timeout-ms", type=int, default=2000)
    parser.add_argument("--output", default=os.path.join(HERE, "CPF-RESULTS.md"))
    args = parser.parse_args()
    if not os.path.exists(args.ceta):
        sys.exit(f"CeTA is not at {args.ceta}")
    expected = read_expected(args.problems)
    files = sorted(f for f in os.listdir(args.problems) if f.endswith(".trs"))
    load_before = os.getloadavg()
    started = time.time()
    counts = collections.Counter()
    by_technique = collections.Counter()
    rejected, missing, lost, wrong = [], [], [], []
    with tempfile.TemporaryDirectory(prefix="korvath_cpf_") as scratch:
        for name in files:
            path = os.path.join(args.problems, name)
            verdict, method, document = prove(args.binary, path, args.timeout_ms, True)
            default_verdict, default_method, _ = prove(args.binary, path, args.timeout_ms, False)
            counts["cpf " + verdict] += 1
            counts["default " + default_verdict] += 1
            want = expected.get(name, "MAYBE")
            if {verdict, want} == {"YES", "NO"}:
                wrong.append(f"{name}: answered {verdict}, expected {want}")
            if default_verdict in ("YES", "NO") and verdict != default_verdict:
                lost.append(f"{name} ({default_verdict} by {default_method[:110]})")
            if verdict not in ("YES", "NO"):
                continue
            if not document:
                missing.append(name)
                continue
            certified, reason = certify(args.ceta, document, scratch)
            counts[certified] += 1
            if certified == "CERTIFIED":
                by_technique[f"{technique(method)} {verdict}"] += 1
            else:
                rejected.append(f"{name} ({certified}): {reason}")
            print(f"{name}\t{verdict}\t{certified}\t{method}", flush=True)
        streams = os.path.join(HERE, "completion")
        verdicts, streamed = persistent(args.binary, args.ceta, streams, 400, scratch)
    elapsed = time.time() - started
    load_after = os.getloadavg()
    answered = counts["cpf YES"] + counts["cpf NO"]
    share = 100.0 * counts["CERTIFIED"] / answered if answered else 100.0
    out = ["# korvath-termination --cpf: CeTA on the termination sample", ""]
    out.append(f"{len(files)} problems of shared/bench/termination, file mode (one process per "
               f"problem), budget {args.timeout_ms} ms, binary `{os.path.relpath(args.binary, ROOT)}`, "
               f"CeTA 2.42; run on {datetime.date.today()} in {elapsed:.0f} s, load average "
               f"{load_before[0]:.1f} before and {load_after[0]:.1f} after (2 cores, shared).")
    out += ["", "| | YES | NO | MAYBE | TIMEOUT |", "|---|---|---|---|---|"]
    for mode in ("default", "cpf"):
        row = " | ".join(str(counts[f"{mode} {v}"]) for v in ("YES", "NO", "MAYBE", "TIMEOUT"))
        out.append(f"| {'--cpf' if mode == 'cpf' else 'default'} | {row} |")
    out += ["", f"Of the {answered} YES and NO of --cpf mode: **{counts['CERTIFIED']} certified** "
            f"({share:.1f}%), **{len(rejected)} rejected**, {len(missing)} without a document "
            f"(not certifiable). Wrong answers: {len(wrong)}. Answers of the default mode lost "
            f"in --cpf mode: {len(lost)}.", "", "| certified by | count |", "|---|---|"]
    out += [f"| {k} | {v} |" for k, v in sorted(by_technique.items())]
    answered_streams = verdicts["true"] + verdicts["false"]
    out += ["", f"Persistent mode with `--cpf-dir` on the question sequences of "
            f"`bench/termination/completion` (400 ms, as korvath asks; most proofs come from the "
            f"memory of earlier questions): {answered_streams} true or false of "
            f"{sum(verdicts.values())} questions, {sum(streamed.values())} documents, "
            f"**{streamed['CERTIFIED']} certified**."]
    for title, items in (("Rejected", rejected), ("Without a document", missing),
                         ("Wrong", wrong), ("Lost against the default mode", lost)):
        if items:
            out += ["", f"{title} ({len(items)}):", ""] + [f"- {i}" for i in items]
    text = "\n".join(out) + "\n"
    print(text)
    with open(args.output, "w") as f:
        f.write(text)
    stream_faults = answered_streams != sum(streamed.values()) or \
        streamed["CERTIFIED"] != answered_streams
    return 1 if rejected or missing or wrong or stream_faults else 0


if __name__ == "__main__":
    sys.exit(main())
