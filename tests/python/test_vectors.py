"""Every published vector through the module's entry points, on the
library built under the vectors' test keys: each table read or refused,
each run of Tessera sealed to the same bytes or refused with the status of
its message, each run of tessera-open opened or refused the same way. Paths
and bytes both, since they reach different C functions."""

import array
import os
import struct

import pytest

import tessera
from conftest import vector_cases

# The programs' messages, by their start, and the status each stands for.
MESSAGE_STATUS = [
    ("Couldn't open ", tessera.ERROR_OPEN),
    ("Couldn't read ", tessera.ERROR_READ),
    ("Couldn't seek in ", tessera.ERROR_SEEK),
    ("Too many entries in ", tessera.ERROR_TOO_MANY_ENTRIES),
    ("Incorrect number of entries in ", tessera.ERROR_WRONG_COUNT),
    ("Couldn't write to ", tessera.ERROR_WRITE),
    ("Incorrect size of ", tessera.ERROR_WRONG_SIZE),
    ("Sealed for another table or key: ", tessera.ERROR_OTHER_TABLE),
    ("Values don't match their digest in ", tessera.ERROR_VALUES_CHANGED),
]


def status_of(message):
    for start, status in MESSAGE_STATUS:
        if message.startswith(start):
            return status
    raise AssertionError("no status for the message %r" % message)


def read(vectors_dir, name):
    with open(os.path.join(vectors_dir, name), "rb") as f:
        return f.read()


def float_bits(values):
    return ["%08x" % struct.unpack("<I", struct.pack("<f", v))[0]
            for v in values]


def expect_error(status, call, *args):
    with pytest.raises(tessera.Error) as caught:
        call(*args)
    assert caught.value.status == status
    assert caught.value.text == call.__self__.status_text(status)


@pytest.mark.parametrize("case", vector_cases("tables"))
def test_table(case, vectors_dir, vectors_library):
    path = os.path.join(vectors_dir, case["file"])
    data = read(vectors_dir, case["file"])
    if case["refused"] is not None:
        status = status_of(case["refused"])
        expect_error(status, vectors_library.read_table, path)
        expect_error(status, vectors_library.read_table, data)
        return
    for source in (path, data):
        table = vectors_library.read_table(source)
        assert table.entry_count == case["entry_count"]
        assert [[kind, "%08x" % key] for kind, key in
                zip(table.kinds, table.keys)] == case["entries"]


@pytest.mark.parametrize("case", vector_cases("seal"))
def test_seal(case, vectors_dir, vectors_library, tmp_path):
    gtk, bump, qel = case["args"]
    expected_status = 0 if case["status"] == 0 else status_of(case["stdout"])
    try:
        table = vectors_library.read_table(os.path.join(vectors_dir, gtk))
    except tessera.Error as error:
        assert error.status == expected_status
        return
    bump_path = os.path.join(vectors_dir, bump)
    if case["status"] != 0:
        expect_error(expected_status, vectors_library.read_values, table,
                     bump_path)
        expect_error(expected_status, vectors_library.read_values, table,
                     read(vectors_dir, bump))
        return
    values = vectors_library.read_values(table, bump_path)
    assert float_bits(values) == case["values"]
    # The text in memory, zero bytes and long lines included, reads the same.
    assert float_bits(vectors_library.read_values(
        table, read(vectors_dir, bump))) == case["values"]
    sealed = read(vectors_dir, case["qel"])
    assert vectors_library.seal(table, values) == sealed
    written = tmp_path / qel
    assert vectors_library.seal(table, values, str(written)) is None
    assert written.read_bytes() == sealed
    # Numbers given one by one seal the same: every value is a float32.
    assert vectors_library.seal(table, list(values)) == sealed
    assert float_bits(vectors_library.open(table, sealed)) == case["values"]


@pytest.mark.parametrize("case", vector_cases("open"))
def test_open(case, vectors_dir, vectors_library):
    gtk, qel = case["args"]
    table = vectors_library.read_table(os.path.join(vectors_dir, gtk))
    path = os.path.join(vectors_dir, qel)
    data = read(vectors_dir, qel)
    if case["status"] != 0:
        status = status_of(case["stdout"])
        expect_error(status, vectors_library.open, table, path)
        expect_error(status, vectors_library.open, table, data)
        return
    for source in (path, data, bytearray(data), memoryview(data)):
        values = vectors_library.open(table, source)
        assert isinstance(values, array.array) and values.typecode == "f"
        # tessera-open prints each value as a text that reads back to it.
        assert values == array.array("f", map(float, case["stdout"].split()))
