"""The module on this build's library: the same bytes as this build's
Tessera, each failure as its status, the forms values and paths may take,
and how the library is found."""

import array
import os
import pathlib
import re
import struct
import subprocess
import sys

import pytest

import tessera
from conftest import SOURCE_DIR


@pytest.fixture
def reference(example, program, tmp_path):
    """The example sealed by this build's Tessera: (gtk, bump, qel bytes)."""
    gtk, bump = example
    qel = tmp_path / "reference.qel"
    run = subprocess.run([program, gtk, bump, str(qel)], capture_output=True)
    assert run.returncode == 0, run.stdout
    return gtk, bump, qel.read_bytes()


@pytest.fixture
def table(example):
    with tessera.read_table(example[0]) as table:
        yield table


def test_seals_what_tessera_seals(reference, tmp_path):
    gtk, bump, sealed = reference
    table = tessera.read_table(pathlib.Path(gtk))
    values = tessera.read_values(table, pathlib.Path(bump))
    assert isinstance(values, array.array) and values.typecode == "f"
    assert len(values) == table.entry_count == len(table.keys) \
        == len(table.kinds)
    assert tessera.sealed_size(table) == len(sealed) \
        == tessera.SEALED_HEADER_SIZE + 4 * table.entry_count
    assert tessera.seal(table, values) == sealed
    out = tmp_path / "out.qel"
    tessera.seal(table, values, out)
    assert out.read_bytes() == sealed
    assert tessera.open(table, out) == values
    assert tessera.open(table, sealed) == values
    # The example's text as Python floats rounds to the same float32s.
    with open(bump, encoding="ascii") as f:
        assert tessera.seal(table, [float(x) for x in f.read().split()]) \
            == sealed


def test_values_sealed_bit_for_bit(table):
    # -0, a subnormal, infinities and NaNs with payloads keep their bits,
    # which a float() of each would not for a signalling NaN's payload.
    bits = [0x80000000, 0x00000001, 0x7F800000, 0xFF800000, 0x7FC12345,
            0x7F812345, 0xFFFFFFFF]
    values = array.array("f", struct.pack("<%dI" % len(bits), *bits))
    values = values[:table.entry_count] + array.array(
        "f", [0.0] * (table.entry_count - len(values)))
    opened = tessera.open(table, tessera.seal(table, values))
    assert opened.tobytes() == values.tobytes()


def test_failures_carry_their_status(table, tmp_path):
    values = array.array("f", range(table.entry_count))
    sealed = tessera.seal(table, values)
    changed = bytearray(sealed)
    changed[-1] ^= 1
    other = tessera.Table()  # no entries: another table, another key
    # The gtk file's own failures are the published vectors' cases.
    cases = [
        (tessera.ERROR_OPEN, tessera.read_table, tmp_path / "none.gtk"),
        (tessera.ERROR_OPEN, tessera.read_values, table, tmp_path / "none"),
        (tessera.ERROR_WRONG_COUNT, tessera.read_values, table, b"1 2 3"),
        (tessera.ERROR_WRONG_COUNT, tessera.read_values, table,
         b"1 " * (table.entry_count + 1)),
        (tessera.ERROR_OPEN, tessera.seal, table, values, tmp_path),
        (tessera.ERROR_OPEN, tessera.open, table, tmp_path / "none.qel"),
        (tessera.ERROR_WRONG_SIZE, tessera.open, table, sealed[:-1]),
        (tessera.ERROR_WRONG_SIZE, tessera.open, table, sealed + b"\0"),
        (tessera.ERROR_WRONG_SIZE, tessera.open, other, sealed),
        (tessera.ERROR_OTHER_TABLE, tessera.open, other,
         tessera.seal(table, values)[:32]),
        (tessera.ERROR_VALUES_CHANGED, tessera.open, table, bytes(changed)),
        (tessera.ERROR_WRONG_COUNT, tessera.seal, table, values[:-1]),
        (tessera.ERROR_WRONG_COUNT, tessera.seal, table, list(values) + [0]),
    ]
    for status, call, *args in cases:
        with pytest.raises(tessera.Error) as caught:
            call(*args)
        assert caught.value.status == status, (call.__name__, args)
        assert isinstance(caught.value, Exception)
        assert str(caught.value).startswith(tessera.status_text(status))


@pytest.mark.skipif(not os.path.exists("/dev/full"), reason="no /dev/full")
def test_write_failure(table):
    values = [0.0] * table.entry_count
    with pytest.raises(tessera.Error) as caught:
        tessera.seal(table, values, "/dev/full")
    assert caught.value.status == tessera.ERROR_WRITE


def test_a_failing_seal_leaves_nothing_behind(table, tmp_path):
    # A seal that fails before writing creates no file.
    with pytest.raises(tessera.Error):
        tessera.seal(table, [1.0], tmp_path / "never.qel")
    assert not (tmp_path / "never.qel").exists()


@pytest.mark.parametrize("values, message", [
    (array.array("d", [0.0] * 7), "format 'd'"),
    (bytes(28), "format 'B'"),
    (bytearray(28), "format 'B'"),
    ("1234567", "not a str"),
    ([1.0, "2"] + [0.0] * 5, "numbers"),
    (memoryview(bytes(28)).cast("f", (7, 1)), "one-dimensional"),
    (memoryview(bytes(28)).cast("i"), "format 'i'"),
])
def test_refuses_what_is_not_float32_values(values, message, table):
    assert table.entry_count == 7, "the cases are sized for the example"
    with pytest.raises(TypeError, match=re.escape(message)):
        tessera.seal(table, values)


def test_sources_of_other_types(table):
    for call, args in [(tessera.read_table, (42,)),
                       (tessera.read_values, (table, 42)),
                       (tessera.open, (table, None)),
                       (tessera.seal, ("table", [])),
                       (tessera.open, (object(), b""))]:
        with pytest.raises(TypeError):
            call(*args)


def test_paths(reference, tmp_path):
    gtk, bump, sealed = reference
    # A name beyond ASCII reaches fopen as os.fsencode gives it.
    named = tmp_path / "t\u00e4ble \u2014 1.gtk"
    named.write_bytes(pathlib.Path(gtk).read_bytes())
    table = tessera.read_table(named)
    values = tessera.read_values(table, str(bump))
    out = tmp_path / "v\u00e4lues.qel"
    tessera.seal(table, values, out)
    assert out.read_bytes() == sealed
    assert tessera.open(table, str(out)) == values
    # A zero byte would end the path early in C: refused before the call.
    for call, args in [(tessera.read_table, (str(named) + "\0x",)),
                       (tessera.seal, (table, values, str(out) + "\0x")),
                       (tessera.open, (table, str(out) + "\0x"))]:
        with pytest.raises(ValueError):
            call(*args)


def test_numpy_arrays(reference):
    numpy = pytest.importorskip("numpy")
    gtk, bump, sealed = reference
    table = tessera.read_table(gtk)
    values = tessera.read_values(table, bump)
    plain = numpy.array(values, dtype=numpy.float32)
    assert tessera.seal(table, plain) == sealed
    frozen = plain.copy()
    frozen.setflags(write=False)
    assert tessera.seal(table, frozen) == sealed
    spaced = numpy.zeros(2 * len(values), dtype=numpy.float32)
    spaced[::2] = plain
    assert tessera.seal(table, spaced[::2]) == sealed
    # Items of other types or byte order would be other values: refused.
    for wrong in (plain.astype(numpy.float64), plain.astype(">f4"),
                  numpy.zeros(len(plain), numpy.int32),
                  plain.reshape(1, -1)):
        with pytest.raises(TypeError):
            tessera.seal(table, wrong)
    # Numbers of NumPy's own types, given one by one, are numbers.
    assert tessera.seal(table, list(plain.astype(numpy.float64))) == sealed
    assert numpy.array_equal(numpy.frombuffer(tessera.open(table, sealed),
                                              dtype=numpy.float32), plain)


def test_wipe(example):
    table = tessera.read_table(example[0])
    assert any(table.keys)
    table.wipe()
    assert table.entry_count == 0 and table.keys == [] and table.kinds == []
    assert bytes(table.record) == bytes(len(bytes(table.record)))
    with tessera.read_table(example[0]) as held:
        assert held.entry_count > 0
    assert bytes(held.record) == bytes(len(bytes(held.record)))


def test_agrees_with_the_header():
    """Constants and the record's size as include/tessera.h gives them."""
    with open(os.path.join(SOURCE_DIR, "include", "tessera.h"),
              encoding="ascii") as f:
        header = f.read()
    statuses = dict(re.findall(r"TESSERA_((?:OK|ERROR_\w+)) = (\d+)", header))
    assert len(statuses) == 12
    for name, number in statuses.items():
        assert getattr(tessera, name) == int(number), name
    defines = dict(re.findall(r"#define TESSERA_(\w+) (\S+)\n", header))
    assert tessera.MAX_ENTRIES == int(defines["MAX_ENTRIES"])
    assert tessera.SEALED_HEADER_SIZE == int(defines["SEALED_HEADER_SIZE"])
    assert tessera.version() == defines["VERSION_STRING"].strip('"')
    texts = [tessera.status_text(n) for n in range(12)]
    assert all(texts) and len(set(texts)) == 12
    assert tessera.status_text(12) and tessera.status_text(-1)


def run_module(code, env, cwd):
    run = subprocess.run([sys.executable, "-c", code], env=env, cwd=cwd,
                         capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def test_finds_the_library(tmp_path):
    """TESSERA_LIBRARY first, then a library beside the module."""
    built = os.environ.get("TESSERA_LIBRARY")
    if not built:
        pytest.skip("TESSERA_LIBRARY is not set")
    module = tmp_path / "tessera.py"
    module.write_bytes(pathlib.Path(SOURCE_DIR, "python",
                                    "tessera.py").read_bytes())
    env = {k: v for k, v in os.environ.items() if k != "TESSERA_LIBRARY"}
    code = "import tessera; print(tessera.library().path)"

    env["TESSERA_LIBRARY"] = str(tmp_path / "none.so")
    status, output = run_module(code, env, tmp_path)
    assert status != 0 and "none.so" in output

    del env["TESSERA_LIBRARY"]
    beside = tmp_path / tessera._library_names()[0]
    beside.write_bytes(pathlib.Path(built).read_bytes())
    status, output = run_module(code, env, tmp_path)
    assert (status, output) == (0, str(beside) + "\n")

    env["TESSERA_LIBRARY"] = built
    status, output = run_module(code, env, tmp_path)
    assert (status, output) == (0, built + "\n")
