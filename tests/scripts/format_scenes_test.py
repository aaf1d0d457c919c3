#!/usr/bin/env python3
"""The scene formatter: what it writes, what --check reports, what it refuses."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TOOL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "format-scenes")


def run(*args):
    p = subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)
    return p.returncode, p.stdout + p.stderr


class FormatScenes(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def write(self, name, text):
        path = os.path.join(self.dir.name, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def read(self, path):
        with open(path) as f:
            return f.read()

    def test_writes_compact_rounded_and_in_the_files_key_order(self):
        path = self.write("a.json", json.dumps({
            "zeta": 1, "alpha": {"position": [1.2000000000000002, -0.0, 3], "order": 2.0},
            "path": [[0, 0], [0.1 + 0.2, 1]], "objects": [{"id": "x", "children": []}],
            "long": ["item%02d" % i for i in range(30)]}, indent=4))
        self.assertEqual(run(path), (0, f"formatted {path}\n"))
        text = self.read(path)
        self.assertTrue(text.startswith('{\n  "zeta": 1,\n  "alpha": {"position": [1.2, 0.0, 3], "order": 2.0},\n'
                                        '  "path": [[0, 0], [0.3, 1]],\n'), text)
        self.assertIn('    {"id": "x", "children": []}\n', text)
        self.assertTrue(all(len(line) <= 100 for line in text.splitlines()))
        self.assertEqual(json.loads(text)["long"], ["item%02d" % i for i in range(30)])
        self.assertEqual(run("--check", path), (0, ""))  # formatting twice changes nothing

    def test_drops_a_name_that_only_repeats_the_id(self):
        path = self.write("names.json", json.dumps({
            "overrides": {"frame": {"name": "frame"}},
            "objects": [
                {"id": "a", "name": "a", "children": [{"id": "kid", "name": "kid"}]},
                {"id": "plate0", "name": "plate"},
                {"id": "plate1", "like": "plate0", "name": "plate1"},
                {"id": "b", "like": "a", "name": "b"}],
            "templates": [{"id": "t", "name": "t"}, {"name": "loose"}]}))
        self.assertEqual(run(path)[0], 0)
        data = json.loads(self.read(path))
        self.assertEqual(data["objects"][0], {"id": "a", "children": [{"id": "kid"}]})
        self.assertEqual(data["objects"][1]["name"], "plate")
        # Without its own name it would take the copied object's.
        self.assertEqual(data["objects"][2]["name"], "plate1")
        self.assertNotIn("name", data["objects"][3])
        self.assertEqual(data["templates"], [{"id": "t"}, {"name": "loose"}])
        self.assertEqual(data["overrides"], {"frame": {"name": "frame"}})

    def test_check_names_unformatted_files_and_changes_nothing(self):
        good = self.write("good.json", '{"a": [1, 2]}\n')
        bad = self.write("bad.json", '{"a": [\n1,\n2]}')
        code, out = run("--check", self.dir.name)
        self.assertEqual(code, 1)
        self.assertEqual(out, f"{bad}: not formatted (run scripts/format-scenes {bad})\n")
        self.assertEqual(self.read(bad), '{"a": [\n1,\n2]}')
        self.assertEqual(self.read(good), '{"a": [1, 2]}\n')

    def test_refuses_what_it_cannot_keep_in_one_line_and_leaves_the_file(self):
        cases = {"twice.json": '{"a": 1, "a": 2}', "broken.json": '{"a": ', "nan.json": '{"a": NaN}'}
        for name, text in cases.items():
            with self.subTest(name):
                path = self.write(name, text)
                code, out = run(path)
                self.assertEqual(code, 1)
                self.assertEqual(len(out.splitlines()), 1, out)
                self.assertTrue(out.startswith(f"{path}: cannot format: "), out)
                self.assertEqual(self.read(path), text)
        self.assertEqual(run("--nope")[0], 2)
        self.assertEqual(run(os.path.join(self.dir.name, "missing"))[0], 2)


if __name__ == "__main__":
    unittest.main()
