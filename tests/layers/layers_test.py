#!/usr/bin/env python3
"""The layering of korvath, checked on the source tree.

Bottom to top: base < terms < io < termination < completion < driver.  A file may include
headers of its own layer and of the layers below; terms and base use the standard library only.
Each layer's library (its CMakeLists.txt) links only libraries of the layers below it.  The
termination prover (prover/) shares nothing with korvath: neither side includes the other's
headers.

Inside prover/ the folders are ordered too, bottom to top: core < check < cpf, sat < dp, loops <
the program at the top of prover/.  A file includes headers of its own folder and of the folders
below, naming the folder; dp/ and loops/ stand side by side and do not include each other, and
cpf/ (the CPF writer, which reads the proofs of check/) includes neither sat/ nor what is above.
check/ is the trusted base: it includes neither search code nor the solver, and only sat/
includes the solver.  Within prover/ no include runs back up: taking a header and its source as
one module, the modules' includes have no cycle.

Usage: layers_test.py SOURCE_DIR
"""
import os
import re
import sys
import unittest

LAYERS = ["base", "terms", "io", "termination", "completion", "driver"]
# What each layer may include and link besides itself (the layers below it, with two that use the
# standard library only).
ALLOWED = {layer: set(LAYERS[:i]) for i, layer in enumerate(LAYERS)}
ALLOWED["terms"] = set()
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
LINK = re.compile(r"target_link_libraries\(\s*(\S+)([^)]*)\)", re.S)

# The prover's folders, each with those it may include besides itself ("" is prover/ itself).
PROVER_BELOW = {
    "core": set(),
    "check": {"core"},
    "cpf": {"core", "check"},
    "sat": {"core", "check"},
    "dp": {"core", "check", "sat"},
    "loops": {"core", "check", "sat"},
    "": {"core", "check", "cpf", "sat", "dp", "loops"},
}
SEARCH_FOLDERS = {"sat", "dp", "loops", ""}
SOLVER = re.compile(r'^\s*#\s*include\s+[<"]cadical', re.M)

SOURCE_DIR = None


def sources(directory):
    for root, _, names in os.walk(os.path.join(SOURCE_DIR, directory)):
        for name in sorted(names):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(root, name)


def includes(path):
    with open(path, encoding="utf-8") as f:
        return INCLUDE.findall(f.read())


def top_directory(include):
    return include.split("/")[0] if "/" in include else None


def prover_folder(path):
    """The prover folder of a file: its directory relative to prover/, "" at the top."""
    return os.path.dirname(os.path.relpath(path, os.path.join(SOURCE_DIR, "prover")))


def prover_includes():
    """Yields (file relative to prover/, include) for every quoted include of the prover."""
    for path in sources("prover"):
        for include in includes(path):
            yield os.path.relpath(path, os.path.join(SOURCE_DIR, "prover")), include


def module_of(name):
    return os.path.splitext(name)[0]


def find_cycle(edges):
    """A cycle of the directed graph edges (node -> set of nodes) as a list, or None."""
    state = {}
    for start in sorted(edges):
        if start in state:
            continue
        stack = [(start, iter(sorted(edges[start])))]
        path = [start]
        state[start] = "open"
        while stack:
            node, successors = stack[-1]
            following = next(successors, None)
            if following is None:
                state[node] = "done"
                stack.pop()
                path.pop()
            elif state.get(following) == "open":
                return path[path.index(following):] + [following]
            elif following not in state:
                state[following] = "open"
                path.append(following)
                stack.append((following, iter(sorted(edges.get(following, ())))))
    return None


class Layers(unittest.TestCase):

    def test_no_file_includes_a_header_of_a_higher_layer(self):
        for layer in LAYERS:
            for path in sources(layer):
                for include in includes(path):
                    used = top_directory(include)
                    with self.subTest(file=os.path.relpath(path, SOURCE_DIR), include=include):
                        self.assertIsNotNone(used, "includes name their layer's directory")
                        self.assertTrue(used == layer or used in ALLOWED[layer],
                                        f"{layer}/ may not include {used}/")

    def test_each_library_links_only_the_layers_below(self):
        for layer in LAYERS:
            with open(os.path.join(SOURCE_DIR, layer, "CMakeLists.txt"), encoding="utf-8") as f:
                text = f.read()
            for target, rest in LINK.findall(text):
                linked = [w for w in rest.split() if w not in ("PUBLIC", "PRIVATE", "INTERFACE")]
                with self.subTest(library=target):
                    self.assertEqual(target, layer)
                    self.assertEqual(set(linked) - ALLOWED[layer], set())

    def test_the_termination_prover_and_korvath_share_nothing(self):
        for path in sources("prover"):
            for include in includes(path):
                with self.subTest(file=os.path.relpath(path, SOURCE_DIR), include=include):
                    self.assertNotIn(top_directory(include), LAYERS)
        for layer in LAYERS:
            for path in sources(layer):
                for include in includes(path):
                    with self.subTest(file=os.path.relpath(path, SOURCE_DIR), include=include):
                        self.assertNotEqual(top_directory(include), "prover")


    def test_the_prover_folders_include_only_themselves_and_those_below(self):
        prover = os.path.join(SOURCE_DIR, "prover")
        for name, include in prover_includes():
            folder = os.path.dirname(name)
            used = os.path.dirname(include)
            with self.subTest(file=name, include=include):
                self.assertIn(folder, PROVER_BELOW, "a folder of the prover has its place")
                self.assertTrue(os.path.isfile(os.path.join(prover, include)),
                                "an include names the header's folder inside prover/")
                self.assertTrue(used == folder or used in PROVER_BELOW[folder],
                                f"prover/{folder} may not include prover/{used}")

    def test_the_checker_includes_no_search_and_only_sat_the_solver(self):
        for path in sources("prover"):
            folder = prover_folder(path)
            with open(path, encoding="utf-8") as f:
                uses_solver = SOLVER.search(f.read()) is not None
            with self.subTest(file=os.path.relpath(path, SOURCE_DIR)):
                self.assertFalse(uses_solver and folder != "sat", "only sat/ includes the solver")
                if folder == "check":
                    used = {os.path.dirname(include) for include in includes(path)}
                    self.assertEqual(used & SEARCH_FOLDERS, set(), "check/ includes no search")

    def test_no_include_runs_back_up_inside_the_prover(self):
        edges = {}
        for name, include in prover_includes():
            source, target = module_of(name), module_of(include)
            edges.setdefault(source, set())
            if target != source:
                edges[source].add(target)
        self.assertIsNone(find_cycle(edges))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.stderr.write("usage: %s SOURCE_DIR [unittest arguments]\n" % sys.argv[0])
        sys.exit(64)
    SOURCE_DIR = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
