# convert() and run_streaming() against the program, and their errors.
# SPDX-License-Identifier: MIT
import errno
import glob
import io
import os

import pytest

import xyz2geo
from conftest import GOLDEN, run_program

CASES = sorted(glob.glob(os.path.join(GOLDEN, "*.in")))
EXAMPLE = os.path.join(GOLDEN, "..", "..", "examples", "listing.in")


def read(path, default=b""):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return default


def expected(case):
    base = case[:-3]
    status = int(read(base + ".status", b"0"))
    return read(base + ".out"), read(base + ".err"), status


def test_every_golden_listing():
    assert len(CASES) >= 24
    for case in CASES:
        out, err, status = expected(case)
        r = xyz2geo.convert(read(case))
        assert (r.stdout, r.stderr, r.status & 0xFF) == (out, err, status), case
        assert r.status in (0, 1, 666)
        assert isinstance(r, xyz2geo.Conversion) and isinstance(r.stdout, bytes)


@pytest.mark.parametrize("case", ["end-stop-second", "end-eof-inside-triple", "reader-f6103"])
def test_streaming_equals_convert(case, tmp_path):
    data = read(os.path.join(GOLDEN, case + ".in"))
    want = xyz2geo.convert(data)
    # Files...
    with open(tmp_path / "out", "wb") as out, open(tmp_path / "err", "wb") as err:
        status = xyz2geo.run_streaming(io.BytesIO(data), out, err)
    assert (read(tmp_path / "out"), read(tmp_path / "err"), status) == tuple(want)
    # ...and functions, one call per write, reading a few bytes at a time.
    source = io.BytesIO(data)
    writes = []
    status = xyz2geo.run_streaming(lambda n: source.read(min(n, 7)),
                                   lambda b: writes.append((1, b)),
                                   lambda b: writes.append((2, b)))
    assert status == want.status
    assert b"".join(b for fd, b in writes if fd == 1) == want.stdout
    assert b"".join(b for fd, b in writes if fd == 2) == want.stderr
    if want.stderr:
        # The report comes before the line end that standard output still owes.
        assert writes[-1] == (1, b"\r\n") and writes[-2][0] == 2


def test_buffers_and_the_program():
    data = read(EXAMPLE)
    want = run_program(data)
    for form in (data, bytearray(data), memoryview(data), memoryview(b"xx" + data)[2:]):
        assert tuple(xyz2geo.convert(form)) == want
    assert xyz2geo.convert(b"").stdout == b""


def test_str_is_refused():
    with pytest.raises(TypeError, match="encode"):
        xyz2geo.convert(read(EXAMPLE).decode("latin-1"))
    with pytest.raises(TypeError):
        xyz2geo.convert(12)
    with pytest.raises(TypeError, match="binary mode"):
        xyz2geo.run_streaming(io.StringIO(" adjusted point\n"), io.BytesIO())
    with pytest.raises(TypeError, match="binary mode"):
        xyz2geo.run_streaming(lambda n: "text", io.BytesIO())
    with pytest.raises(TypeError):
        xyz2geo.run_streaming(io.BytesIO(), 3)


def test_a_read_that_raises_leaves_the_run():
    class Broken(Exception):
        pass

    calls = []

    def read_then_fail(n):
        calls.append(n)
        if len(calls) > 1:
            raise Broken("gone")
        return b" adjusted point\n1 2 3\n"

    out = io.BytesIO()
    with pytest.raises(Broken, match="gone"):
        xyz2geo.run_streaming(read_then_fail, out, io.BytesIO())
    with pytest.raises(ValueError, match=r"read\(65536\) returned 65545 bytes"):
        xyz2geo.run_streaming(lambda n: b"x" * (n + 9), io.BytesIO())


def test_a_failed_read_is_the_programs_report():
    def fail(n):
        raise OSError(errno.EIO, "input/output error")

    err = io.BytesIO()
    assert xyz2geo.run_streaming(fail, io.BytesIO(), err) == 1
    assert b"F6500" in err.getvalue()


@pytest.mark.parametrize("number, report", [(errno.ENOSPC, b"F6422"), (errno.EDQUOT, b"F6422"),
                                            (errno.EACCES, b"F6421"), (errno.EPERM, b"F6421")])
def test_a_failed_write_is_the_programs_report(number, report):
    data = read(EXAMPLE)
    written = []

    def write(b):
        if len(written) == 3:
            raise OSError(number, os.strerror(number))
        written.append(b)

    err = io.BytesIO()
    assert xyz2geo.run_streaming(io.BytesIO(data), write, err) == 1
    assert report in err.getvalue()
    assert b"".join(written) == xyz2geo.convert(data).stdout[:len(b"".join(written))]


def test_lost_writes_and_partial_writes():
    data = read(EXAMPLE)
    want = xyz2geo.convert(data)

    def broken_pipe(b):
        raise BrokenPipeError(errno.EPIPE, "broken pipe")

    assert xyz2geo.run_streaming(io.BytesIO(data), broken_pipe, io.BytesIO()) == 0
    got = []

    def takes_five(b):
        got.append(b[:5])
        return min(5, len(b))

    assert xyz2geo.run_streaming(io.BytesIO(data), takes_five) == want.status
    assert b"".join(got) == want.stdout
    interrupted = []

    def interrupted_once(b):
        if not interrupted:
            interrupted.append(b)
            raise InterruptedError(errno.EINTR, "interrupted")
        got.append(b)

    got.clear()
    assert xyz2geo.run_streaming(io.BytesIO(data), interrupted_once) == want.status
    assert b"".join(got) == want.stdout


def test_reports_go_to_sys_stderr_by_default(capsys):
    data = read(os.path.join(GOLDEN, "reader-f6103.in"))
    want = xyz2geo.convert(data)
    assert xyz2geo.run_streaming(io.BytesIO(data), io.BytesIO()) == 1
    assert capsys.readouterr().err == want.stderr.decode("ascii")
