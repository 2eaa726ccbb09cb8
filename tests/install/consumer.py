"""A script of another project using the installed module tessera: reads
the table and the bump file it is given, seals the values to the bytes
Tessera wrote for them, opens them again, and gets each failure as a
tessera.Error carrying its status.
    consumer.py GTK BUMP QEL WORK_DIR
QEL is what Tessera wrote for GTK and BUMP; WORK_DIR holds no missing.gtk.
"""
import os
import sys

import tessera

gtk, bump, qel, work = sys.argv[1:5]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def expect_status(call, status, what):
    try:
        call()
    except tessera.Error as error:
        check(error.status == status,
              "%s: status %d (%s), expected %d" % (what, error.status, error, status))
    else:
        failures.append("%s: no failure" % what)


with open(qel, "rb") as file:
    expected = file.read()
table = tessera.read_table(gtk)
values = tessera.read_values(table, bump)
check(len(values) == table.entry_count > 1, "one value per entry")
sealed = tessera.seal(table, values)
check(sealed == expected, "sealed to the bytes Tessera wrote")
written = os.path.join(work, "sealed-by-python.qel")
tessera.seal(table, values, written)
with open(written, "rb") as file:
    check(file.read() == expected, "the written qel file is Tessera's")
check(tessera.open(table, sealed) == values, "opened from bytes")
check(tessera.open(table, qel) == values, "opened from Tessera's qel file")

expect_status(lambda: tessera.read_table(os.path.join(work, "missing.gtk")),
              tessera.ERROR_OPEN, "missing gtk file")
expect_status(lambda: tessera.seal(table, values[:-1]), tessera.ERROR_WRONG_COUNT,
              "one value short")
expect_status(lambda: tessera.open(table, sealed[:-1]), tessera.ERROR_WRONG_SIZE,
              "qel one byte short")
changed = bytearray(sealed)
changed[-1] ^= 0x40
expect_status(lambda: tessera.open(table, bytes(changed)),
              tessera.ERROR_VALUES_CHANGED, "a value changed")

if failures:
    print("\n".join("FAILED: " + failure for failure in failures))
    sys.exit(1)
print("python: sealed %d values to Tessera's bytes with %s, opened them,"
      " every failure as its status" % (table.entry_count, tessera.__file__))
