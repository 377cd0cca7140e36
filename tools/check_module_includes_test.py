#!/usr/bin/env python3
"""Tests of check_module_includes.py on small made-up source trees in a temporary folder."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, "check_module_includes.py")
sys.path.insert(0, HERE)
import check_module_includes  # noqa: E402

# base <- platform <- graphics; app uses graphics and base directly.
CLEAN_CMAKE = """\
# Modules in dependency order.
vellora_module(base)
vellora_module(platform DEPS base)  # trailing comment
vellora_module(graphics
               DEPS base
                    platform)
# vellora_module(old DEPS graphics)
vellora_module(app DEPS base graphics)
"""

CLEAN_FILES = {
    "src/base/error.hpp": "#pragma once\n#include <string>\n",
    "src/platform/dll.hpp": '#include "base/error.hpp"\n',
    "src/graphics/canvas.cpp": '#include "graphics/canvas.hpp"\n#include "platform/dll.hpp"\n'
                               '  #  include "base/error.hpp"\n',
    "src/graphics/canvas.hpp": "#pragma once\n",
    "src/app/run_win.cpp": '#include "graphics/canvas.hpp"\n#include "base/error.hpp"\n'
                           '#include "local_helper.hpp"\n#include <windows.h>\n',
    "tests/app/run_test.cpp": '#include "testing/temp_dir.hpp"\n#include "fixtures/probe.hpp"\n'
                              '#include "app/run.hpp"\n#include "graphics/canvas.hpp"\n',
    "tests/e2e/command_line_win_test.cpp": '#include "platform/dll.hpp"\n',
    "tests/testing/temp_dir.hpp": '#include "platform/dll.hpp"\n',
}


class FakeTree:
    def __init__(self, cmake=CLEAN_CMAKE, files=None, drop=()):
        self._dir = tempfile.TemporaryDirectory()
        self.root = self._dir.name
        self.write("src/CMakeLists.txt", cmake)
        for path, text in {**CLEAN_FILES, **(files or {})}.items():
            if path not in drop:
                self.write(path, text)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def faults(self):
        return check_module_includes.check(self.root)

    def close(self):
        self._dir.cleanup()


class CheckModuleIncludes(unittest.TestCase):
    def faults_of(self, **tree):
        t = FakeTree(**tree)
        self.addCleanup(t.close)
        return t.faults()

    def assert_one_fault(self, faults, *parts):
        self.assertEqual(len(faults), 1, faults)
        for part in parts:
            self.assertIn(part, faults[0])

    def test_a_tree_within_its_deps_passes(self):
        # Folders of tests that are no module (e2e, testing) and includes of no module (testing/,
        # fixtures/, a neighbour file, system headers) are not judged.
        self.assertEqual(self.faults_of(), [])

    def test_including_an_unlisted_module_is_reported_with_its_place(self):
        cases = {
            "source file": ("src/platform/dll.cpp", '#include "base/error.hpp"\n'
                            '#include "platform/dll.hpp"\n\n#include "graphics/canvas.hpp"\n',
                            "src/platform/dll.cpp:4", "platform"),
            "test file": ("tests/platform/dll_test.cpp", '#include "app/run.hpp"\n',
                          "tests/platform/dll_test.cpp:1", "platform"),
            # app reaches platform through graphics' DEPS, which is not enough.
            "transitive only": ("src/app/dll_use.cpp", '#include "platform/dll.hpp"\n',
                                "src/app/dll_use.cpp:1", "app"),
        }
        for name, (path, text, place, module) in cases.items():
            with self.subTest(name):
                faults = self.faults_of(files={path: text})
                self.assert_one_fault(faults, place, module + " includes")

    def test_base_must_be_listed_like_any_other_module(self):
        cmake = CLEAN_CMAKE.replace("vellora_module(app DEPS base graphics)",
                                    "vellora_module(app DEPS graphics)")
        faults = self.faults_of(cmake=cmake)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn('src/app/run_win.cpp:2: app includes "base/error.hpp"', faults[0])

    def test_a_cycle_in_the_deps_is_reported(self):
        cmake = CLEAN_CMAKE.replace("vellora_module(platform DEPS base)",
                                    "vellora_module(platform DEPS base app)")
        faults = self.faults_of(cmake=cmake, files={"src/platform/loop.hpp": '#include "app/x"\n'})
        self.assert_one_fault(faults, "cycle", "platform -> app -> graphics -> platform")

    def test_the_build_description_and_the_folders_must_agree(self):
        cases = {
            "module without folder": (CLEAN_CMAKE + "vellora_module(desktop DEPS base)\n", {}, (),
                                      "desktop has no folder"),
            "folder without module": (CLEAN_CMAKE, {"src/dock/dock.hpp": "#pragma once\n"}, (),
                                      "src/dock: folder is not declared"),
            "unknown dependency": (CLEAN_CMAKE.replace("DEPS base graphics)",
                                                       "DEPS base graphics menus)"),
                                   {}, (), "lists menus, which is no module"),
            "declared twice": (CLEAN_CMAKE + "vellora_module(base)\n", {}, (),
                               "base is declared twice"),
            "listed but never included": (CLEAN_CMAKE.replace("DEPS base graphics)",
                                                              "DEPS base platform graphics)"),
                                          {}, (), "app lists platform, but nothing"),
        }
        for name, (cmake, files, drop, part) in cases.items():
            with self.subTest(name):
                self.assert_one_fault(self.faults_of(cmake=cmake, files=files, drop=drop), part)

    def test_a_nested_module_owns_its_files(self):
        cmake = CLEAN_CMAKE + "vellora_module(app/panel DEPS base)\n"
        files = {"src/app/panel/panel.cpp": '#include "base/error.hpp"\n#include "app/run.hpp"\n'}
        faults = self.faults_of(cmake=cmake, files=files)
        self.assert_one_fault(faults, "src/app/panel/panel.cpp:2", "app/panel includes",
                              "do not list app")

    def test_the_script_fails_the_run_on_a_fault_and_passes_a_clean_tree(self):
        upward = {"src/base/up.hpp": '#include "app/run.hpp"\n'}
        for name, files, code in (("clean", {}, 0), ("violation", upward, 1)):
            with self.subTest(name):
                tree = FakeTree(files=files)
                self.addCleanup(tree.close)
                run = subprocess.run([sys.executable, SCRIPT, tree.root], capture_output=True,
                                     text=True, check=False)
                self.assertEqual(run.returncode, code, run.stderr)
                if code:
                    self.assertIn('src/base/up.hpp:1: base includes "app/run.hpp"', run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=1)
