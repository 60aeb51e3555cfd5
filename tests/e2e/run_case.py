#!/usr/bin/env python3
"""Runs one end-to-end case: a program fed its answers on standard input in a
fresh directory, then the screen transcript, the result file and the exit
status compared byte for byte with the case's expected files.

A case is a folder holding:
  program          kadris or veltor
  answers          the bytes typed, fed on standard input
  command_line     (optional) the arguments, split on blanks
  environment      (optional) NAME=VALUE lines added to the environment
  expected_screen  standard output, byte for byte
  expected_status  (optional) exit status, default 0; "SIGINT" for interrupted
  result_name      (optional) the result file to compare, default none
  expected_result  (with result_name) its bytes
  expected_files   (optional) the names that must be in the directory afterwards, one a line
"""
import os
import shutil
import subprocess
import sys
import tempfile

from e2e_support import add_build_directory  # programs of the build start through PROGRAM_RUNNER


def visible(data: bytes) -> str:
    out = []
    for b in data:
        if b == 13:
            out.append("<CR>")
        elif b == 10:
            out.append("<LF>\n")
        elif b < 32 or b >= 127:
            out.append("<%d>" % b)
        else:
            out.append(chr(b))
    return "".join(out)


def first_difference(a: bytes, b: bytes) -> str:
    n = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    return "first difference at byte %d (got %d bytes, expected %d)\n got: %s\nwant: %s" % (
        n, len(a), len(b), visible(a[max(0, n - 60):n + 60]), visible(b[max(0, n - 60):n + 60]))


def read(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


def run_case(bin_dir: str, case_dir: str, update: bool) -> bool:
    program = read(os.path.join(case_dir, "program")).decode().strip()
    answers = read(os.path.join(case_dir, "answers"), b"")
    args = read(os.path.join(case_dir, "command_line"), b"").decode().split()
    env = dict(os.environ)
    for line in read(os.path.join(case_dir, "environment"), b"").decode().splitlines():
        if "=" in line:
            k, v = line.split("=", 1)
            env[k] = v
    work = tempfile.mkdtemp(prefix="e2e-")
    try:
        proc = subprocess.run([os.path.join(bin_dir, program, program)] + args, input=answers,
                              stdout=subprocess.PIPE, cwd=work, env=env, timeout=1200)
        status = "SIGINT" if proc.returncode == -2 else str(proc.returncode)
        result_name = read(os.path.join(case_dir, "result_name"), b"").decode().strip()
        result = read(os.path.join(work, result_name)) if result_name else None
        files = sorted(os.listdir(work))
        if update:
            with open(os.path.join(case_dir, "expected_screen"), "wb") as f:
                f.write(proc.stdout)
            if status != "0":
                with open(os.path.join(case_dir, "expected_status"), "w") as f:
                    f.write(status + "\n")
            if result_name and result is not None:
                with open(os.path.join(case_dir, "expected_result"), "wb") as f:
                    f.write(result)
            return True
        ok = True
        expected_screen = read(os.path.join(case_dir, "expected_screen"), b"")
        if proc.stdout != expected_screen:
            print("screen differs: " + first_difference(proc.stdout, expected_screen))
            ok = False
        expected_status = read(os.path.join(case_dir, "expected_status"), b"0").decode().strip()
        if status != expected_status:
            print("exit status %s, expected %s" % (status, expected_status))
            ok = False
        if result_name:
            expected_result = read(os.path.join(case_dir, "expected_result"))
            if result is None:
                print("result file %s missing" % result_name)
                ok = False
            elif result != expected_result:
                print("result file differs: " + first_difference(result, expected_result))
                ok = False
        expected_files = read(os.path.join(case_dir, "expected_files"))
        if expected_files is not None and files != sorted(expected_files.decode().split()):
            print("files afterwards %s, expected %s" % (files, expected_files.decode().split()))
            ok = False
        return ok
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    update = "--update" in sys.argv
    argv = [a for a in sys.argv[1:] if a != "--update"]
    add_build_directory(argv[0])
    sys.exit(0 if run_case(argv[0], argv[1], update) else 1)
