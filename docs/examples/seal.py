"""Seals the values of a bump file to the table of a gtk file, opens the
sealed file again, and shows what a changed byte does.
    python3 seal.py gtk_file bump_file qel_file"""
import sys

import tessera

gtk_path, bump_path, qel_path = sys.argv[1:4]
with tessera.read_table(gtk_path) as table:  # wiped at the end of the block
    values = tessera.read_values(table, bump_path)  # an array('f')
    tessera.seal(table, values, qel_path)
    opened = tessera.open(table, qel_path)

    print("libtessera %s: %d values sealed and opened"
          % (tessera.version(), table.entry_count))
    for n, (kind, value) in enumerate(zip(table.kinds, opened)):
        print(n, kind, "%.9g" % value)  # 9 digits give a float back

    # The same values sealed in memory, then one byte of them changed.
    qel = bytearray(tessera.seal(table, values))
    qel[-1] ^= 1
    for what, changed in ("a changed byte", qel), ("a byte short", qel[:-1]):
        try:
            tessera.open(table, changed)
        except tessera.Error as error:
            print("%s: %s (status %d)" % (what, error.text, error.status))
