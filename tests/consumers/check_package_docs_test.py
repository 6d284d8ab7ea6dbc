#!/usr/bin/env python3
"""check_package_docs.py on a small package made for each case: a package
whose documents hold only what it holds passes, and each fault of a case
below is found and named.

  check_package_docs_test.py"""
import os
import sys
import tempfile
import unittest
import zipfile

# The checker is imported from the source tree, which gets no __pycache__.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_package_docs import check  # noqa: E402

VERSION = "1.1.0"
SECTION = "example.com-Launcher"
CHANGELOG = ("# Changelog\n\n## 1.1.0 (2027-01-04)\n\n- `kxlink.dll`, `docs/kxlink.md`.\n\n"
             "## 1.0.0 (2026-12-23)\n")
README = ("# kxagent\n\n`bin/kxagent.dll`, `bin/kxlink.dll`, `lib/cmake/kxagent/`; "
          "[kxlink.md](share/doc/kxagent/docs/kxlink.md), the symbols in "
          "`kxagent-1.1.0-win64-symbols.zip`, `quickstart.c`.\n")
PAGE = ("# kxlink\n\n[wire](wire.md), [the example](../examples/im_client/main.c), "
        "`include/kxlink.h`, `./src/link/exports_agent.cpp:12`.\n")
FILES = {
    "README.md": README,
    "bin/kxagent.dll": "",
    "bin/kxlink.dll": "",
    "lib/cmake/kxagent/kxagentConfig.cmake": "",
    "include/kxlink.h": "",
    "include/kxagent.h": f"/* section [{SECTION}] */\n",
    "share/doc/kxagent/CHANGELOG.md": CHANGELOG,
    "share/doc/kxagent/docs/kxlink.md": PAGE,
    "share/doc/kxagent/docs/wire.md": "# wire\n",
    "share/doc/kxagent/docs/calling.md": f"# calling\n\nsection `[{SECTION}]`\n",
    "share/doc/kxagent/examples/im_client/main.c": "",
    "share/kxagent/csharp/KxAgent.cs": "",
}
DIST = ("kxagent-1.1.0-win64.zip", "kxagent-1.1.0-win64-symbols.zip", "SHA256SUMS")
BUNDLE = {"README.md": "# tests\n\n`run-tests.cmd`, `kxagent-1.1.0-win64-tests.zip`\n",
          "run-tests.cmd": ""}


def make_package(root, added, replaced, bundle_readme=""):
    """The package of FILES with the texts `added` appended to its files and
    those of `replaced` in their place, and a release folder beside it with
    the test bundle, whose README gets `bundle_readme` appended."""
    package = os.path.join(root, "package")
    dist = os.path.join(root, "dist")
    os.makedirs(dist)
    for name in DIST:
        open(os.path.join(dist, name), "w").close()
    with zipfile.ZipFile(os.path.join(dist, "kxagent-1.1.0-win64-tests.zip"), "w") as bundle:
        for name, text in BUNDLE.items():
            extra = bundle_readme if name == "README.md" else ""
            bundle.writestr(f"kxagent-1.1.0-tests/{name}", text + extra)
    files = dict(FILES)
    for path, text in added.items():
        files[path] = files[path] + text
    files.update(replaced)
    for path, text in files.items():
        full = os.path.join(package, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)
    return package, dist


class CheckPackageDocs(unittest.TestCase):
    def faults(self, added, replaced=None, bundle_readme=""):
        with tempfile.TemporaryDirectory() as root:
            package, dist = make_package(root, added, replaced or {}, bundle_readme)
            return check(package, VERSION, SECTION, dist)[0]

    def test_a_package_that_names_only_what_it_holds_passes(self):
        self.assertEqual(self.faults({}), [])

    def test_each_fault_is_found_and_named(self):
        page = "share/doc/kxagent/docs/kxlink.md"
        changelog = "share/doc/kxagent/CHANGELOG.md"
        cases = [
            ("a link to a file it lacks", {page: "[speed](performance.md)\n"},
             "links to performance.md"),
            ("a page of the source tree", {changelog: "- `docs/reliability.md`\n"},
             "names docs/reliability.md"),
            ("a file it holds elsewhere only",
             {page: "`bindings/csharp/KxAgent.cs`\n"}, "names bindings/csharp/KxAgent.cs"),
            ("a folder it lacks", {changelog: "- `examples/game/`\n"}, "names examples/game/"),
            ("a file name it lacks", {"README.md": "`kxagent.pdb`\n"}, "names kxagent.pdb"),
            ("an archive of another version", {"README.md": "`kxagent-1.0.0-win64.zip`\n"},
             "names version 1.0.0"),
            ("another version in a Windows path",
             {page: "`C:\\Symbols\\kxagent-1.0.0-win64\\bin`\n"}, "names version 1.0.0"),
            ("a command of the source tree", {"README.md": "`./kx demo`\n"}, "./kx command"),
            ("an unreleased section", {changelog: "## Unreleased\n"}, "\"Unreleased\""),
        ]
        for what, changes, expected in cases:
            with self.subTest(what):
                faults = self.faults(changes)
                self.assertTrue(any(expected in fault for fault in faults), faults)

    def test_the_changelog_begins_with_the_packages_version_newest_first(self):
        changelog = "share/doc/kxagent/CHANGELOG.md"
        cases = [
            ("an older version on top", "# Changelog\n\n## 1.0.0 (2026-12-23)\n",
             "but the package is 1.1.0"),
            ("an unreleased section on top", "## Unreleased\n\n## 1.1.0 (2027-01-04)\n",
             "\"Unreleased\""),
            ("sections out of order", "## 1.1.0 (2027-01-04)\n\n## 1.1.0 (2026-12-30)\n",
             "below a section that is not newer"),
            ("no section", "# Changelog\n", "no section for 1.1.0"),
        ]
        for what, text, expected in cases:
            with self.subTest(what):
                faults = self.faults({}, {changelog: text})
                self.assertTrue(any(expected in fault for fault in faults), faults)

    def test_the_test_bundles_readme_names_only_what_the_bundle_holds(self):
        faults = self.faults({}, bundle_readme="`kxbench.exe`, `kxagent-1.0.0-tests`\n")
        self.assertTrue(any("bundle's README.md:4 names kxbench.exe" in f for f in faults), faults)
        self.assertTrue(any("names version 1.0.0" in f for f in faults), faults)

    def test_the_ini_section_is_named_where_the_launcher_is_documented(self):
        faults = self.faults({}, {"share/doc/kxagent/docs/calling.md": "# calling\n"})
        self.assertTrue(any("calling.md does not name the INI section" in f for f in faults),
                        faults)


if __name__ == "__main__":
    unittest.main()
