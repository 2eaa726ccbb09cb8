"""Tessera's tables, bump files and qel files from Python.

A thin layer over libtessera's C interface, with ctypes and nothing else:
the reading, sealing and opening are the library's own, so the bytes and
checks are exactly those of Tessera and tessera-open (docs/library.md).

    import tessera
    with tessera.read_table("site.gtk") as table:
        values = tessera.read_values(table, "values.bump")  # array('f')
        tessera.seal(table, values, "values.qel")
        assert tessera.open(table, "values.qel") == values

Every failure the library reports raises tessera.Error, which carries the
status number (.status, one of the constants below) and its text (.text).
A values object that is neither numbers nor a buffer of float32 items
raises TypeError, and a path holding a zero byte ValueError, before the
library is called.

The library is found by the environment variable TESSERA_LIBRARY (a path),
then beside this file, then by its installed name. Library(path) loads
another one, such as a build under other keys; its methods are this
module's functions.
"""

import array
import ctypes
import ctypes.util
import os
import sys

__all__ = [
    "Error", "Library", "Table", "MAX_ENTRIES", "SEALED_HEADER_SIZE",
    "library", "find_library", "version", "status_text", "read_table",
    "read_values", "sealed_size", "seal", "open",
    "OK", "ERROR_OPEN", "ERROR_READ", "ERROR_SEEK", "ERROR_TOO_MANY_ENTRIES",
    "ERROR_WRONG_COUNT", "ERROR_WRITE", "ERROR_WRONG_SIZE",
    "ERROR_OTHER_TABLE", "ERROR_VALUES_CHANGED", "ERROR_BAD_ARGUMENT",
    "ERROR_BUFFER_TOO_SMALL",
]

# The header's capacities, which a library of this major version keeps.
MAX_ENTRIES = 4098
SEALED_HEADER_SIZE = 32  # the two 16-byte digests ahead of the values
_LIBRARY_MAJOR = 1

# The statuses of tessera.h; their numbers never change.
OK = 0
ERROR_OPEN = 1
ERROR_READ = 2
ERROR_SEEK = 3
ERROR_TOO_MANY_ENTRIES = 4
ERROR_WRONG_COUNT = 5
ERROR_WRITE = 6
ERROR_WRONG_SIZE = 7
ERROR_OTHER_TABLE = 8
ERROR_VALUES_CHANGED = 9
ERROR_BAD_ARGUMENT = 10
ERROR_BUFFER_TOO_SMALL = 11


class Error(Exception):
    """A failure the library reported: .status and its .text; .detail says
    more where the module knows more (such as the counts)."""

    def __init__(self, status, text, detail=None):
        self.status = status
        self.text = text
        self.detail = detail
        super().__init__(text if detail is None else "%s: %s" % (text, detail))


class _Record(ctypes.Structure):
    """tessera_table, the caller-owned record of tessera.h."""
    _fields_ = [
        ("entry_count", ctypes.c_uint32),
        ("kinds", ctypes.c_uint32 * MAX_ENTRIES),
        ("keys", ctypes.c_uint32 * MAX_ENTRIES),
    ]


class Table:
    """An entry table as read from a gtk file. Its keys are what its qel
    files are sealed under: wipe() it when done, or use it in a with
    block, which wipes it on leaving. The ctypes record is .record."""

    def __init__(self, library=None):
        self.record = _Record()
        self._library = library

    @property
    def entry_count(self):
        return self.record.entry_count

    @property
    def kinds(self):
        """Each entry's kind, in table order."""
        return self.record.kinds[:self.record.entry_count]

    @property
    def keys(self):
        """Each entry's key, in table order."""
        return self.record.keys[:self.record.entry_count]

    def wipe(self):
        """Sets every byte of the record to zero: no entries are left."""
        if self._library is not None:
            self._library.wipe_table(self)
        else:
            # A record made here and never read: zeroed in place.
            ctypes.memset(ctypes.addressof(self.record), 0,
                          ctypes.sizeof(self.record))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.wipe()
        return False

    def __repr__(self):
        return "<tessera.Table of %d entries>" % self.entry_count


def _library_names():
    if sys.platform == "win32" or sys.platform == "cygwin":
        return ("tessera.dll", "libtessera.dll", "libtessera-1.dll",
                "cygtessera-1.dll")
    if sys.platform == "darwin":
        return ("libtessera.1.dylib", "libtessera.dylib")
    return ("libtessera.so.1", "libtessera.so")


def find_library():
    """The path or name Library() loads by default: TESSERA_LIBRARY, then a
    library beside this file, then the installed library's name."""
    given = os.environ.get("TESSERA_LIBRARY")
    if given:
        return given
    here = os.path.dirname(os.path.abspath(__file__))
    names = _library_names()
    for name in names:
        path = os.path.join(here, name)
        if os.path.isfile(path):
            return path
    # The name with the major version first: the dynamic loader's search
    # then finds only a library with this interface.
    if sys.platform not in ("win32", "cygwin", "darwin"):
        return names[0]
    return ctypes.util.find_library("tessera") or names[0]


def _path(path):
    """A path as the bytes fopen is given: os.fsencode, no zero byte."""
    encoded = os.fsencode(path)
    if b"\0" in encoded:
        raise ValueError("a path holding a zero byte: %r" % (path,))
    return encoded


def _is_path(source):
    return isinstance(source, (str, os.PathLike))


def _bytes_of(source, what):
    """The bytes of a bytes-like object, without a copy where it is bytes."""
    if isinstance(source, bytes):
        return source
    try:
        view = memoryview(source)
    except TypeError:
        raise TypeError("%s: a path (str or os.PathLike) or bytes-like "
                        "object is needed, not %s"
                        % (what, type(source).__name__)) from None
    return view.tobytes()


# The item formats of a buffer of native float32 items: struct's codes,
# with the byte order marks that name this machine's order.
_FLOAT32_FORMATS = {"f", "@f", "=f", "<f" if sys.byteorder == "little" else ">f"}


class Library:
    """libtessera loaded from a path or name (None: find_library()). Its
    methods are this module's functions, under that library's keys."""

    def __init__(self, path=None):
        self.path = find_library() if path is None else os.fspath(path)
        self._lib = ctypes.CDLL(self.path)
        self._declare()
        major = self.version().split(".")[0]
        if major != str(_LIBRARY_MAJOR):
            raise OSError("%s is libtessera %s; this module needs version %d"
                          % (self.path, self.version(), _LIBRARY_MAJOR))

    def _declare(self):
        lib = self._lib
        table = ctypes.POINTER(_Record)
        floats = ctypes.POINTER(ctypes.c_float)
        signatures = {
            "tessera_version": (ctypes.c_char_p, []),
            "tessera_status_text": (ctypes.c_char_p, [ctypes.c_int]),
            "tessera_load_table_file": (ctypes.c_int, [ctypes.c_char_p, table]),
            "tessera_load_table": (ctypes.c_int,
                                   [ctypes.c_void_p, ctypes.c_size_t, table]),
            "tessera_read_values_file": (ctypes.c_int,
                                         [ctypes.c_char_p, table, floats]),
            "tessera_read_values": (ctypes.c_int, [ctypes.c_char_p,
                                                   ctypes.c_size_t, table,
                                                   floats]),
            "tessera_sealed_size": (ctypes.c_size_t, [table]),
            "tessera_seal": (ctypes.c_int, [table, floats, ctypes.c_void_p,
                                            ctypes.c_size_t]),
            "tessera_seal_file": (ctypes.c_int, [table, floats,
                                                 ctypes.c_char_p]),
            "tessera_open": (ctypes.c_int, [table, ctypes.c_void_p,
                                            ctypes.c_size_t, floats]),
            "tessera_open_file": (ctypes.c_int, [table, ctypes.c_char_p,
                                                 floats]),
            "tessera_wipe_table": (None, [table]),
        }
        for name, (restype, argtypes) in signatures.items():
            function = getattr(lib, name)
            function.restype = restype
            function.argtypes = argtypes

    def _check(self, status, detail=None):
        if status != OK:
            raise Error(status, self.status_text(status), detail)

    def version(self):
        """The running library's version, as "1.0.0"."""
        return self._lib.tessera_version().decode("ascii")

    def status_text(self, status):
        """A line of text on a status number (any int)."""
        return self._lib.tessera_status_text(status).decode("utf-8", "replace")

    def read_table(self, source):
        """The table of a gtk file: a path (str or os.PathLike) or the
        file's bytes."""
        table = Table(self)
        if _is_path(source):
            status = self._lib.tessera_load_table_file(_path(source),
                                                       table.record)
        else:
            data = _bytes_of(source, "gtk file")
            status = self._lib.tessera_load_table(data, len(data),
                                                  table.record)
        self._check(status)
        return table

    def read_values(self, table, source):
        """Exactly table.entry_count values of a bump file, as Tessera reads
        them, as array('f'): a path or the file's bytes."""
        record = _record(table)
        values = array.array("f", bytes(4 * record.entry_count))
        out = _float_pointer(values)
        if _is_path(source):
            status = self._lib.tessera_read_values_file(_path(source), record,
                                                        out)
        else:
            text = _bytes_of(source, "bump file")
            status = self._lib.tessera_read_values(text, len(text), record,
                                                   out)
        self._check(status)
        return values

    def sealed_size(self, table):
        """The size of the table's qel files: 32 + 4 * entry_count."""
        return self._lib.tessera_sealed_size(_record(table))

    def seal(self, table, values, qel_path=None):
        """Seals table.entry_count values to the table: writes the qel file
        at qel_path (created or truncated), or returns its bytes when no
        path is given. values: a buffer of float32 items (array('f'), a
        NumPy float32 array, a memoryview), used as it is, or numbers that
        are not a buffer (a list, a tuple), each rounded to float32."""
        record = _record(table)
        staged, count = _float32_values(values)
        if count != record.entry_count:
            raise Error(ERROR_WRONG_COUNT, self.status_text(ERROR_WRONG_COUNT),
                        "%d values for %d entries"
                        % (count, record.entry_count))
        staged = _float_pointer(staged)
        if qel_path is None:
            size = self._lib.tessera_sealed_size(record)
            qel = ctypes.create_string_buffer(size)
            self._check(self._lib.tessera_seal(record, staged, qel, size))
            return qel.raw
        self._check(self._lib.tessera_seal_file(record, staged,
                                                _path(qel_path)))
        return None

    def open(self, table, source):
        """The values of a qel file sealed for the table, as array('f'),
        after tessera-open's three checks: a path or the file's bytes."""
        record = _record(table)
        values = array.array("f", bytes(4 * record.entry_count))
        out = _float_pointer(values)
        if _is_path(source):
            status = self._lib.tessera_open_file(record, _path(source), out)
        else:
            data = _bytes_of(source, "qel file")
            status = self._lib.tessera_open(record, data, len(data), out)
        self._check(status)
        return values

    def wipe_table(self, table):
        """table.wipe() by the library's own function."""
        self._lib.tessera_wipe_table(_record(table))


def _record(table):
    if isinstance(table, Table):
        return table.record
    if isinstance(table, _Record):
        return table
    raise TypeError("a tessera.Table is needed, not %s"
                    % type(table).__name__)


def _float_pointer(values):
    """The float32 items of an array('f') or a one-dimensional float32
    memoryview as the library reads or writes them: in place where the
    memory is writable and contiguous, else one bulk copy, never item by
    item. None for no items, which the library accepts."""
    count = len(values)
    if count == 0:
        return None
    if isinstance(values, memoryview) and (values.readonly or
                                           not values.c_contiguous):
        return (ctypes.c_float * count).from_buffer_copy(values.tobytes())
    return (ctypes.c_float * count).from_buffer(values)


def _float32_values(values):
    """values as (float32 items, their count): a float32 buffer as it is,
    other numbers converted one by one into an array('f'). A buffer of
    other items is refused: rounding float64 items, or reading bytes as
    floats, would seal values that were not given."""
    try:
        view = memoryview(values)
    except TypeError:
        view = None
    if view is None:
        if isinstance(values, str):
            raise TypeError("values: numbers are needed, not a str")
        try:
            staged = array.array("f", values)
        except TypeError as error:
            raise TypeError("values: numbers or a float32 buffer are "
                            "needed: %s" % error) from None
        return staged, len(staged)
    if view.format not in _FLOAT32_FORMATS:
        raise TypeError(
            "values: a buffer of float32 items is needed, this one holds "
            "items of format %r; convert it first (NumPy: "
            "values.astype(numpy.float32))" % view.format)
    if view.ndim != 1:
        raise TypeError("values: a one-dimensional buffer is needed, "
                        "this one has %d dimensions" % view.ndim)
    return view, len(view)


_default = None


def library():
    """The Library this module's functions use, loaded on first use."""
    global _default
    if _default is None:
        _default = Library()
    return _default


def version():
    return library().version()


def status_text(status):
    return library().status_text(status)


def read_table(gtk_path):
    return library().read_table(gtk_path)


def read_values(table, bump_path):
    return library().read_values(table, bump_path)


def sealed_size(table):
    return library().sealed_size(table)


def seal(table, values, qel_path=None):
    return library().seal(table, values, qel_path)


def open(table, source):  # pylint: disable=redefined-builtin
    return library().open(table, source)


for _name in ("version", "status_text", "read_table", "read_values",
              "sealed_size", "seal", "open"):
    globals()[_name].__doc__ = getattr(Library, _name).__doc__
del _name
