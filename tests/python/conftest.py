"""What the tests of the Python module are given, by environment variable
(tests/CMakeLists.txt sets them all):

    TESSERA_LIBRARY          the library under this build's keys
    TESSERA_VECTORS_LIBRARY  the same library under the published vectors'
                             test keys
    TESSERA_VECTORS_DIR      vectors/, with manifest.json
    TESSERA_PROGRAM          this build's Tessera
    TESSERA_EXAMPLE_GTK      the example's table, made for this build's keys
    TESSERA_EXAMPLE_BUMP     example/example.bump

A test whose variable is not set is skipped, saying which.
"""

import json
import os
import sys

import pytest

SOURCE_DIR = os.path.dirname(os.path.dirname(
    os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(SOURCE_DIR, "python"))


def given(name):
    value = os.environ.get(name)
    if not value:
        pytest.skip("%s is not set" % name)
    return value


@pytest.fixture(scope="session")
def vectors_dir():
    return given("TESSERA_VECTORS_DIR")


@pytest.fixture(scope="session")
def manifest(vectors_dir):
    with open(os.path.join(vectors_dir, "manifest.json"), encoding="utf-8") as f:
        return json.load(f)


@pytest.fixture(scope="session")
def vectors_library():
    import tessera
    return tessera.Library(given("TESSERA_VECTORS_LIBRARY"))


@pytest.fixture(scope="session")
def program():
    return given("TESSERA_PROGRAM")


@pytest.fixture(scope="session")
def example():
    """The example's gtk and bump paths, under this build's keys."""
    return given("TESSERA_EXAMPLE_GTK"), given("TESSERA_EXAMPLE_BUMP")


def vector_cases(kind):
    """The cases of one list of the manifest, for parametrize: read at
    collection, so each case is a test of its own, named by its case."""
    directory = os.environ.get("TESSERA_VECTORS_DIR")
    if not directory:
        return [pytest.param(None, marks=pytest.mark.skip(
            reason="TESSERA_VECTORS_DIR is not set"))]
    with open(os.path.join(directory, "manifest.json"), encoding="utf-8") as f:
        cases = json.load(f)[kind]
    return [pytest.param(case, id=case.get("name", case.get("file")))
            for case in cases]
