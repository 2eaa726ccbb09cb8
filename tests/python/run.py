#!/usr/bin/python3
"""Runs the tests of the Python module with pytest, or says why they are
skipped: exit status 77 where this interpreter has no pytest.

    run.py [PYTEST_ARGS...]
"""

import os
import sys

# Nothing written into the source tree: no bytecode, no cache directory.
sys.dont_write_bytecode = True
try:
    import pytest
except ImportError:
    print("skipped: %s has no pytest (Debian: apt-get install python3-pytest)"
          % sys.executable)
    sys.exit(77)

here = os.path.dirname(os.path.abspath(__file__))
sys.exit(pytest.main(["-p", "no:cacheprovider", "-q", here] + sys.argv[1:]))
