#!/usr/bin/python3
"""docs/library.md against its examples: the C and the Python example are
in the page exactly as they are in docs/examples/, each prints exactly the
output the page shows for it, and seals the file Tessera seals; the page's
status table gives each status's number, name and text as the library does.

    library_examples.py SOURCE_DIR C_EXAMPLE TESSERA GTK BUMP

The Python example and the statuses use the library in TESSERA_LIBRARY.
Exit status 77 where that variable is not set.
"""

import os
import re
import subprocess
import sys
import tempfile


def main():
    source_dir, c_example, program, gtk, bump = sys.argv[1:6]
    library = os.environ.get("TESSERA_LIBRARY")
    if not library:
        print("skipped: TESSERA_LIBRARY is not set")
        return 77
    with open(os.path.join(source_dir, "docs", "library.md"),
              encoding="utf-8") as f:
        page = f.read()
    failures = []

    def check(holds, what):
        if not holds:
            failures.append(what)

    examples = os.path.join(source_dir, "docs", "examples")
    for name, fence in (("seal.c", "c"), ("seal.py", "python")):
        with open(os.path.join(examples, name), encoding="utf-8") as f:
            text = f.read()
        check("```%s\n%s```\n" % (fence, text) in page,
              "docs/library.md does not show docs/examples/%s as it is" % name)

    # The console blocks: each command line, then what it prints.
    shown = []
    for block in re.findall(r"```console\n(.*?)```\n", page, re.S):
        for run in re.split(r"^\$ ", block, flags=re.M)[1:]:
            command, _, output = run.partition("\n")
            if output:
                shown.append((command, output))
    check(len(shown) == 2, "expected 2 example outputs, the page shows %d"
          % len(shown))

    env = dict(os.environ)
    env["PYTHONPATH"] = os.path.join(source_dir, "python")
    with tempfile.TemporaryDirectory() as work:
        reference = os.path.join(work, "reference.qel")
        subprocess.run([program, gtk, bump, reference], check=True)
        with open(reference, "rb") as f:
            sealed = f.read()
        runs = [("./seal", [c_example]),
                ("seal.py", [sys.executable, os.path.join(examples, "seal.py")])]
        for (marker, command), (line, output) in zip(runs, shown):
            check(marker in line, "%r shown where %s was expected"
                  % (line, marker))
            qel = os.path.join(work, marker.strip("./") + ".qel")
            run = subprocess.run(command + [gtk, bump, qel], env=env,
                                 capture_output=True, text=True)
            check(run.returncode == 0 and run.stderr == "",
                  "%s: status %d, %r" % (marker, run.returncode, run.stderr))
            check(run.stdout == output, "%s prints\n%sthe page shows\n%s"
                  % (marker, run.stdout, output))
            with open(qel, "rb") as f:
                check(f.read() == sealed, "%s seals other bytes than Tessera"
                      % marker)

    sys.path.insert(0, env["PYTHONPATH"])
    import tessera  # pylint: disable=import-outside-toplevel
    rows = re.findall(r"^\| (\d+) \| `(TESSERA_\w+)` \| ([^|]*) \|", page, re.M)
    check(len(rows) == 12, "the status table has %d rows" % len(rows))
    for number, name, text in rows:
        status = int(number)
        check(getattr(tessera, name[len("TESSERA_"):], None) == status,
              "%s is not %d" % (name, status))
        check(tessera.status_text(status) == text.strip(),
              "status %d: the page says %r, the library %r"
              % (status, text.strip(), tessera.status_text(status)))

    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
