#!/usr/bin/env python3
"""The layering of korvath, checked on the source tree.

Bottom to top: base < terms < io < termination < completion < driver.  A file may include
headers of its own layer and of the layers below; terms and base use the standard library only.
Each layer's library (its CMakeLists.txt) links only libraries of the layers below it.  The
termination prover (prover/) shares nothing with korvath: neither side includes the other's
headers.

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


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.stderr.write("usage: %s SOURCE_DIR [unittest arguments]\n" % sys.argv[0])
        sys.exit(64)
    SOURCE_DIR = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
