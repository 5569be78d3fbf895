#!/usr/bin/env python3
"""The record checker against folders with one fault each, so that every rule it states is
seen to fail on the fault it is there for (and not on a sound folder).

    python3 tests/program/test_check_logs.py
"""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import check_logs  # noqa: E402

S, T = check_logs.SESSIONS, check_logs.TRIALS
LOST = "세션 기록을 저장하지 못했습니다 (session record not saved): /x/session_logs/{}: {} ({} rows)"
PARTIAL = ("기록 파일을 손보았습니다 (record file repaired): /x/session_logs/{}: "
           "a partial row could not be removed (Input/output error)")

BLIND = ("기록 파일을 손보았습니다 (record file repaired): /x/session_logs/{}: the file's end "
         "could not be read (Input/output error); a line feed went first, so the row was put on "
         "a line of its own")
UNENDED = ("세션 기록을 디스크에 확정하지 못했습니다 (session record not synced): /x/session_logs/"
           "{}: written without its line end: No space left on device")


def session(start, right, wrong):
    return (f"{check_logs.GAME},stopped,{start},{start[:-2]}59,40,ko,0,{right},{wrong},0,0,"
            f"{right}")


def key(start, label):
    """The session key the game writes, its process tag made of the label's letters."""
    return f"{start}.100+09:00-1-{label.encode().hex():0>8}"


def trial(start, index, right, sid=None):
    row = (f"{start},{index},1,{index},blocks_of_3,color,,first,1,큰,빨강,별,빨강|파랑,빨강,"
           f"{'빨강' if right else '파랑'},{int(right)},900,key,0,linux")
    return row if sid is None else f"{row},{sid}"


A, B = "2026-03-01T10:00:00", "2026-03-01T10:05:00"
# Two games: the first answered right then wrong, the second right once.
SOUND = {
    S: [check_logs.SESSION_HEADER, session(A, 1, 1), session(B, 1, 0)],
    T: [check_logs.TRIAL_HEADER_21, trial(A, 1, True, key(A, "a")), trial(A, 2, False, key(A, "a")),
        trial(B, 1, True, key(B, "b"))],
}


def lines(name, change=None):
    rows = list(SOUND[name])
    return change(rows) if change else rows


def trial_bytes(ends):
    """The sound trial file with the line end after each line given by `ends` (CR LF where
    it gives none); b"" there leaves the line without one."""
    return b"".join(line.encode() + ends.get(n, b"\r\n") for n, line in enumerate(SOUND[T]))


# name, session lines, trial lines, raw bytes of a file instead, stderr, extra arguments,
# expected text of the failure (None: the folder is sound).
CASES = [
    ("sound", None, None, None, [], [], None),
    ("old 20-field trial rows", None,
     lambda r: [check_logs.TRIAL_HEADER_20] + [x.rsplit(",", 1)[0] for x in r[1:]], None, [], [],
     None),
    ("two games in one second, rows without ids",
     lambda r: [r[0], session(A, 1, 1), session(A, 1, 0)],
     lambda r: [check_logs.TRIAL_HEADER_20, trial(A, 1, True), trial(A, 2, False),
                trial(A, 1, True)], None, [], ["--answers", "2,1"], None),
    ("header missing", lambda r: r[1:], None, None, [], [], "does not begin with its header"),
    ("empty file, nothing named", None, None, (T, b""), [], [], "empty, without its header"),
    ("bare LF", None, None, (T, None), [], [], "bare LF"),
    ("torn line not named", None, lambda r: r[:2] + [r[2][:40]] + r[2:], None, [], [],
     "not whole rows"),
    ("torn line named", None, lambda r: r[:2] + [r[2][:40]] + r[2:], None, [PARTIAL.format(T)],
     [], None),
    ("torn line that reads as a row, named", None,
     # (an old 20-field row cut inside its platform: a key cut short no longer reads as one)
     lambda r: [check_logs.TRIAL_HEADER_20] + [x.rsplit(",", 1)[0] for x in r[1:2]]
     + [r[2].rsplit(",", 1)[0][:-1]] + [x.rsplit(",", 1)[0] for x in r[2:]],
     None, [PARTIAL.format(T)], [], "cut-off start"),
    ("a key cut short, named", None, lambda r: r[:2] + [r[2][:-1]] + r[2:], None,
     [PARTIAL.format(T)], [], None),
    ("a key cut short, not named", None, lambda r: r[:2] + [r[2][:-1]] + r[2:], None, [], [],
     "not whole rows"),
    # A writer that cannot read the file's end puts a bare LF first: an empty line after a
    # whole one, the end of a torn line or of a row left without its CR LF, never a CR.
    ("an empty line of a bare LF, the blind write named", None, None,
     (T, trial_bytes({1: b"\r\n\n"})), [BLIND.format(T)], [], None),
    ("an empty line of a bare LF, nothing named", None, None,
     (T, trial_bytes({1: b"\r\n\n"})), [], [], "bare LF"),
    ("two bare LFs, one blind write named", None, None,
     (T, trial_bytes({1: b"\r\n\n", 2: b"\r\n\n"})), [BLIND.format(T)], [], "bare LF"),
    ("a blind write named for the other file", None, None,
     (T, trial_bytes({1: b"\r\n\n"})), [BLIND.format(S)], [], "bare LF"),
    ("the header ending in a bare LF, a blind write named", None, None,
     (T, trial_bytes({0: b"\n"})), [BLIND.format(T)], [], "header ends in a bare LF"),
    ("a torn line ended by a bare LF, named", None, None,
     (T, trial_bytes({1: b"\r\n" + SOUND[T][2][:40].encode() + b"\n"})),
     [PARTIAL.format(T), BLIND.format(T)], [], None),
    ("a whole row ending in a bare LF, only the blind write named", None, None,
     (T, trial_bytes({1: b"\n"})), [BLIND.format(T)], [], "whole row(s) end in a bare LF"),
    ("a whole row ending in a bare LF, its unended write named too", None, None,
     (T, trial_bytes({1: b"\n"})), [BLIND.format(T), UNENDED.format(T)], [], None),
    ("a CR doubled before its LF", None, None,
     (T, trial_bytes({1: b"\r\r\n"})), [BLIND.format(T), UNENDED.format(T)], [],
     "bare CR inside a line"),
    # Two games of one second, one of whose session rows was lost: the row that is there takes
    # the trial rows that fit it best, so only the one trial row named lost is missing.
    ("two games of one second, a row fitting two groups", lambda r: [r[0], session(A, 1, 2)],
     lambda r: [r[0], trial(A, 1, False, key(A, "x")), trial(A, 1, False, key(A, "y")),
                trial(A, 2, False, key(A, "y"))], None,
     [LOST.format(S, "EIO", 1), LOST.format(T, "EIO", 1)], ["--writers", "2", "--sessions", "2"],
     None),
    ("two games of one second, more trial rows missing than named", lambda r: [r[0], session(A, 1, 3)],
     lambda r: [r[0], trial(A, 1, False, key(A, "x")), trial(A, 1, False, key(A, "y")),
                trial(A, 2, False, key(A, "y"))], None,
     [LOST.format(S, "EIO", 1), LOST.format(T, "EIO", 1)], ["--writers", "2", "--sessions", "2"],
     "only 1 named lost"),
    ("a row whole but for its line end, named", None, None,
     (T, "\r\n".join(SOUND[T]).encode() + b"\r"),
     ["세션 기록을 디스크에 확정하지 못했습니다 (session record not synced): /x/session_logs/"
      f"{T}: written without its line end: No space left on device"], [], None),
    ("session row twice", lambda r: r + [r[2]], None, None, [], ["--sessions", "2"],
     "repeats line"),
    ("trial row twice", None, lambda r: r[:3] + [r[2]] + r[3:], None, [], [],
     "numbers its rows [1, 2, 2]"),
    ("trial row missing, not named", None, lambda r: r[:3], None, [], [], "missing against"),
    ("last trial row missing, named", None, lambda r: r[:3], None, [LOST.format(T, "EIO", 1)],
     [], None),
    ("a middle trial row missing", None, lambda r: r[:2] + r[3:], None,
     [LOST.format(T, "EIO", 1)], [], "are missing"),
    ("trial split wrong", None, lambda r: [r[0], trial(A, 1, True, key(A, "a")), trial(A, 2, True, key(A, "a")),
                                           r[3]], None, [], [], "right trial rows"),
    ("more trial rows than answers", None, lambda r: r + [trial(B, 2, True, key(B, "b"))], None, [], [],
     "whose row counts 1 answers"),
    ("last session row missing, named", lambda r: r[:2], None, None,
     [LOST.format(S, "No space left on device", 1)], ["--sessions", "2"], None),
    ("last session row missing, not named", lambda r: r[:2], None, None, [],
     ["--sessions", "2"], "but 2 session(s) were played"),
    ("first session row missing, named", lambda r: [r[0], r[2]], None, None,
     [LOST.format(S, "EACCES", 1)], ["--sessions", "2"], "not among the last sessions"),
    ("answers not as given", None, None, None, [], ["--answers", "2,2"], "2 were given"),
    ("status not as expected", None, None, None, [], ["--status", "completed"],
     "expected 'completed'"),
    ("a fault class never named", None, None, None,
     ["기록을 쓰지 못해 다시 시도했습니다 (record write failed, tried again): Permission denied "
      "(2 times)"], ["--faults", "open,pread"], "names no pread fault"),
    ("every fault class named", None, None, None,
     ["기록을 쓰지 못해 다시 시도했습니다 (record write failed, tried again): Permission denied "
      "(2 times)", "기록 파일을 손보았습니다 (record file repaired): /x: the file's end "
      "could not be read (Input/output error); a line feed went first, so the row was put on a "
      "line of its own"],
     ["--faults", "open,pread"], None),
]


class CheckLogsTest(unittest.TestCase):
    def test_each_fault_is_caught(self):
        for name, change_s, change_t, raw, stderr, extra, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                folder = Path(tmp)
                for file, change in ((S, change_s), (T, change_t)):
                    text = "".join(line + "\r\n" for line in lines(file, change))
                    (folder / file).write_bytes(text.encode("utf-8"))
                if raw:
                    file, data = raw
                    if data is None:  # one line end without its CR
                        data = (folder / file).read_bytes().replace(b"\r\n", b"\n", 1)
                    (folder / file).write_bytes(data)
                err = folder / "stderr"
                err.write_text("".join(line + "\n" for line in stderr), encoding="utf-8")
                result = subprocess.run(
                    [sys.executable, str(HERE / "check_logs.py"), str(folder), "--stderr",
                     str(err)] + extra, capture_output=True, text=True, check=False)
                if expected is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                else:
                    self.assertEqual(result.returncode, 1, result.stdout)
                    self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    unittest.main()
