#!/usr/bin/env python3
"""Checks a session_logs folder that the desktop game wrote, against what the game said on its
standard error about rows it could not write.

    check_logs.py DIR --stderr FILE [--sessions N] [--answers A,B,...] [--status S]
                  [--no-loss] [--stats] [--faults CLASS,...] [--faults-from FILE]
                  [--writers N]
                  [--report-sessions N]

What is checked:
  - each record file begins with its header; every line ends in CR LF, with no bare CR, and
    with a bare LF only where the game named a write whose file end it could not read (its
    line feed goes first: it finishes a lone CR, ends a torn line or makes an empty one), and
    ending a whole row only as often as the game named a row written without its line end;
  - every line after the header is a whole row: 12 fields in the session file, 20 or 21 in the
    trial file (the 21st, session_id, came later, so either width may sit under either header).
    A torn line is accepted only as often as the game named a partial row it could not take
    back in that file, and never when it still reads as a row (cut inside its last field);
  - every session is written once or named lost: rows written plus rows named lost equal the
    sessions played (--sessions), and no two session rows are the same;
  - the trial rows of each session number its answers 1, 2, 3, ... and there are as many as its
    row's correct_actions + wrong_actions, split the same way into right and wrong, unless trial
    rows were named lost. A row that cannot be written holds back every later row of its file,
    so what is lost is always the tail: the rows on disk are a prefix of the answers given.
  - with --faults, the game's own account on standard error shows each fault class named
    (open, write, fsync, ftruncate, pread) at least once: a fault case that never reached the
    writer proves nothing.
An empty line is no row and no fault: a writer that could not read how the file ended puts a
line feed before its row, since a row glued to a torn line would be lost.
Exit status 0 when all holds, 1 with one line per problem otherwise.
"""

import argparse
import csv
import re
import sys
from pathlib import Path

GAME = "velmora_40_dual_task_switching"
SESSIONS = GAME + "_sessions.csv"
TRIALS = GAME + "_trials.csv"
SESSION_HEADER = ("game,status,started_at,ended_at,duration_seconds,language,levels_cleared,"
                  "correct_actions,wrong_actions,hints_used,restarts,score")
TRIAL_HEADER_20 = ("session_started_at,trial_index,level,trial,schedule,rule,previous_rule,"
                   "transition,run_position,size,color,shape,options,correct_option,"
                   "chosen_option,correct,rt_ms,input,focus_lost,platform")
TRIAL_HEADER_21 = TRIAL_HEADER_20 + ",session_id"
TIME = re.compile(r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}$")
NOT_SAVED = re.compile(r"\(session record not saved\): (.*?\.csv): .*\((\d+) rows?\)\s*$")
NOT_SYNCED = "(session record not synced)"
WITHOUT_LINE_END = "written without its line end"
REPAIRED = "(record file repaired)"
# The game's words for a write that put a line feed first, not knowing how the file ended.
BLIND_END = "a line feed went first"
# A session key whole, as the game writes it: the start to the millisecond, then the offset from
# UTC, the session's number and the process's tag; or, before the offset was added, the tag and
# the number. Group 1 is the start to the second.
SESSION_ID = re.compile(r"^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2})\.\d{3}"
                        r"(?:[+-]\d{2}:\d{2}-[1-9]\d*-[0-9a-f]{8}|-[0-9a-f]{8}-[1-9]\d*)$")
# How each injected fault shows in the game's account: the reason of a failed attempt (libfiu's
# failinfo: EACCES for open, ENOSPC for write, EIO for the others) in the context that names
# the call.
FAULT_SIGNS = {
    "open": re.compile(r"\(record write failed, tried again\): Permission denied"),
    "write": re.compile(r"No space left on device"),
    "fsync": re.compile(r"not synced: Input/output error"),
    "ftruncate": re.compile(r"could not be removed: Input/output error"),
    "pread": re.compile(r"could not be read \(Input/output error\)"),
}


class Problems:
    def __init__(self, where):
        self.where = where
        self.lines = []

    def add(self, text):
        self.lines.append(text)


def read_stderr(path):
    """What the game named: rows never written, rows written but not synced, and partial rows
    it could not take back, per record file name."""
    lost = {SESSIONS: 0, TRIALS: 0}
    unended = {SESSIONS: 0, TRIALS: 0}
    unsynced = 0
    partial = {SESSIONS: 0, TRIALS: 0}
    blind = {SESSIONS: 0, TRIALS: 0}
    faults = {name: 0 for name in FAULT_SIGNS}
    text = Path(path).read_text(encoding="utf-8", errors="replace") if path else ""
    for line in text.splitlines():
        for fault, sign in FAULT_SIGNS.items():
            if sign.search(line):
                faults[fault] += 1
        m = NOT_SAVED.search(line)
        if m:
            name = Path(m.group(1)).name
            if name in lost:
                lost[name] += int(m.group(2))
            continue
        if NOT_SYNCED in line:
            unsynced += 1
            for name in unended:
                if name in line and WITHOUT_LINE_END in line:
                    unended[name] += 1
        for name in partial:
            if name in line and "partial row" in line:
                partial[name] += 1
            if REPAIRED in line and name in line and BLIND_END in line:
                blind[name] += 1
    return lost, unsynced, partial, faults, unended, blind


def whole_row(name, fields):
    """Whether a line with the right number of fields is a whole row, not one cut inside its
    last field: a session row's score is its right answers, a trial row's key is whole."""
    if name == SESSIONS:
        return fields[0] != GAME or fields[11] == fields[7]
    if len(fields) == 21:
        m = SESSION_ID.match(fields[20])
        return bool(m) and m.group(1) == fields[0]
    return True


def read_rows(path, headers, widths, lost, partial, problems, unended=0, blind=0):
    """The parsed rows of one record file, in file order."""
    if not path.exists():
        return []
    data = path.read_bytes()
    name = path.name
    if not data:
        # A failed first write may leave the file empty; acceptable only when the game said so.
        if lost == 0:
            problems.add(f"{name}: empty, without its header, and no row of it was named lost")
        return []
    # A partial row that could be neither taken back nor finished before the program ended stays
    # as the file's last line; the game names it, and the next writer ends that line.
    # A row written whole but for its line end is named so; the next write ends its line.
    if not data.endswith(b"\r\n") and partial == 0 and unended == 0:
        problems.add(f"{name}: the last line does not end in CR LF")
    bare_lf = len(re.findall(rb"(?<!\r)\n", data))
    if bare_lf > blind:
        problems.add(f"{name}: {bare_lf} line(s) end in a bare LF, but the game named {blind} "
                     "write(s) that put a line feed before a file end it could not read")
    if re.search(rb"\r(?!\n)", data[:-1] if unended and data.endswith(b"\r") else data):
        problems.add(f"{name}: a bare CR inside a line")
    # Lines and the line end of each (b"" for a last line without one).
    parts = re.split(rb"(\r\n|\r|\n)", data)
    lines, ends = parts[0::2], parts[1::2] + [b""]
    if lines and lines[-1] == b"":
        lines.pop()
        ends.pop()
    if lines and lines[0] == b"":
        problems.add(f"{name}: an empty line above the header")
    if ends[0] == b"\n":
        problems.add(f"{name}: the header ends in a bare LF")
    try:
        first = lines[0].decode("utf-8")
    except UnicodeDecodeError:
        first = None
    if first not in headers:
        problems.add(f"{name}: does not begin with its header (first line: {lines[0][:80]!r})")
        return []
    rows, torn = [], []
    bare_rows = 0
    for number, raw in enumerate(lines[1:], start=2):
        if raw == b"":
            continue
        try:
            fields = next(csv.reader([raw.decode("utf-8")]))
        except (UnicodeDecodeError, csv.Error, StopIteration):
            fields = None
        # A file begun with the id column gets the id in every row.
        width_ok = fields is not None and len(fields) in widths and not (
            first == TRIAL_HEADER_21 and len(fields) != 21)
        if not width_ok or not whole_row(name, fields):
            torn.append(f"line {number}: {raw[:80]!r}")
            continue
        rows.append((number, fields))
        if ends[number - 1] == b"\n":
            bare_rows += 1
    # A bare LF ending a whole row comes only after a row its writer left without CR LF.
    if bare_rows > unended:
        problems.add(f"{name}: {bare_rows} whole row(s) end in a bare LF, but the game named "
                     f"{unended} row(s) written without their line end")
    if len(torn) > partial:
        problems.add(f"{name}: {len(torn)} line(s) are not whole rows but the game named "
                     f"{partial} partial row(s) it could not remove: " + "; ".join(torn[:3]))
    # A partial row left in place and written again later may still have all its fields (cut
    # inside the last one): every reader takes it for a row of its own, named or not.
    for number, _ in rows:
        raw = lines[number - 1]
        for later in range(number, min(number + 3, len(lines))):
            if lines[later].startswith(raw) and len(lines[later]) > len(raw):
                problems.add(f"{name}: line {number} is the cut-off start of line {later + 1} "
                             "and reads as a whole row")
                break
    return rows


def number(text):
    return int(text) if re.fullmatch(r"\d+", text) else None


def check(args):
    folder = Path(args.dir)
    problems = Problems(folder)
    lost, unsynced, partial, faults, unended, blind = read_stderr(args.stderr)
    for other in args.faults_from or []:
        for fault, count in read_stderr(other)[3].items():
            faults[fault] += count
    for fault in args.faults or []:
        if fault not in faults:
            problems.add(f"unknown fault class {fault}")
        elif faults[fault] == 0:
            problems.add(f"the game's account names no {fault} fault: did libfiu reach it?")
    if args.no_loss:
        for name, count in lost.items():
            if count:
                problems.add(f"{name}: {count} row(s) named lost, none expected")

    sessions = []
    for line, f in read_rows(folder / SESSIONS, (SESSION_HEADER,), (12,), lost[SESSIONS],
                             partial[SESSIONS], problems, unended[SESSIONS], blind[SESSIONS]):
        counters = [number(v) for v in f[6:12]]
        if f[0] != GAME or not TIME.match(f[2]) or not TIME.match(f[3]) or None in counters:
            problems.add(f"{SESSIONS}: line {line} is not a session row of this game: {f}")
            continue
        if args.status and f[1] != args.status:
            problems.add(f"{SESSIONS}: line {line}: status {f[1]!r}, expected {args.status!r}")
        sessions.append({"line": line, "fields": f, "started": f[2], "correct": counters[1],
                         "wrong": counters[2], "answers": counters[1] + counters[2],
                         "got": 0, "got_correct": 0})
    # One game writes each session once; games of several programs begun and ended in the same
    # seconds with the same answers write the same row, once each.
    seen, times = {}, {}
    for s in sessions:
        key = tuple(s["fields"])
        times[key] = times.get(key, 0) + 1
        if times[key] > args.writers:
            problems.add(f"{SESSIONS}: line {s['line']} repeats line {seen[key]}")
        seen.setdefault(key, s["line"])

    # Trial rows grouped by session: by session_id where the row has one, otherwise by the
    # start second, a new group beginning wherever the numbering starts again at 1 (two games
    # begun in the same second).
    groups, by_key = [], {}
    trial_rows = read_rows(folder / TRIALS, (TRIAL_HEADER_20, TRIAL_HEADER_21), (20, 21),
                           lost[TRIALS], partial[TRIALS], problems, unended[TRIALS],
                           blind[TRIALS])
    for line, f in trial_rows:
        index, correct = number(f[1]), f[15]
        if not TIME.match(f[0]) or not index or correct not in ("0", "1"):
            problems.add(f"{TRIALS}: line {line} is not a trial row: {f[:4]}...")
            continue
        sid = f[20] if len(f) == 21 else None
        key = (f[0], sid)
        group = by_key.get(key)
        if group is None or (sid is None and index == 1 and group["rows"]):
            group = {"started": f[0], "id": sid, "rows": [], "first_line": line, "paired": None}
            groups.append(group)
            by_key[key] = group
        group["rows"].append((line, index, correct == "1"))
    for g in groups:
        indexes = [i for _, i, _ in g["rows"]]
        if indexes != list(range(1, len(indexes) + 1)):
            problems.add(f"{TRIALS}: the session begun {g['started']}"
                         f"{' (' + g['id'] + ')' if g['id'] else ''} numbers its rows {indexes}"
                         f" from line {g['first_line']}: a row repeated, missing or out of order")

    # Each session row takes a group of its start second: first one whose rows match its counts
    # (games of several programs may begin in one second), then the first not yet taken.
    order = {id(g): n for n, g in enumerate(groups)}

    def right_rows(g):
        return sum(1 for _, _, c in g["rows"] if c)

    for exact in (True, False):
        for s in sessions:
            if s["answers"] == 0 or "group" in s:
                continue
            fitting = []
            for g in groups:
                if g["paired"] is not None or g["started"] != s["started"]:
                    continue
                if exact and (len(g["rows"]), right_rows(g)) != (s["answers"], s["correct"]):
                    continue
                # With several writers a group with more right or more wrong answers than the
                # row is another game's of the same second, whose own row was lost.
                wrong_rows = len(g["rows"]) - right_rows(g)
                if args.writers > 1 and (right_rows(g) > s["correct"] or
                                         wrong_rows > s["answers"] - s["correct"]):
                    continue
                fitting.append(g)
            if not fitting:
                continue
            # One writer's sessions of a second follow in file order. With several, a row that
            # fits more than one group takes the fullest: the others are then games whose own
            # rows were lost, and no more trial rows count as missing than the files must.
            g = fitting[0] if args.writers == 1 else max(fitting, key=lambda f: len(f["rows"]))
            g["paired"] = s
            s["got"] = len(g["rows"])
            s["got_correct"] = right_rows(g)
            s["group"] = g
    orphans = [g for g in groups if g["paired"] is None]

    if args.sessions is not None and len(sessions) + lost[SESSIONS] != args.sessions:
        problems.add(f"{SESSIONS}: {len(sessions)} row(s) written and {lost[SESSIONS]} named "
                     f"lost, but {args.sessions} session(s) were played")
    if args.answers is not None:
        for n, (s, want) in enumerate(zip(sessions, args.answers), start=1):
            if s["answers"] != want:
                problems.add(f"{SESSIONS}: session {n} (line {s['line']}) counts "
                             f"{s['correct']}+{s['wrong']} answers, {want} were given")

    deficit = 0
    short_seen = None
    for s in sessions:
        got, want = s["got"], s["answers"]
        if got > want:
            problems.add(f"{TRIALS}: {got} trial rows for the session begun {s['started']} "
                         f"(line {s['line']}), whose row counts {want} answers")
        elif got == want and want and s["got_correct"] != s["correct"]:
            problems.add(f"{TRIALS}: the session begun {s['started']} (line {s['line']}) has "
                         f"{s['got_correct']} right trial rows, its row says {s['correct']}")
        if got and short_seen and args.writers == 1:
            problems.add(f"{TRIALS}: rows of the session begun {s['started']} were written "
                         f"although rows of the session at line {short_seen} before it are "
                         "missing")
        if got < want:
            deficit += want - got
            short_seen = short_seen or s["line"]
    paired_last = max((order[id(s["group"])] for s in sessions if "group" in s), default=-1)
    for g in orphans:
        if lost[SESSIONS] == 0:
            problems.add(f"{TRIALS}: {len(g['rows'])} trial row(s) from line {g['first_line']} "
                         f"(session begun {g['started']}) belong to no session row, and no "
                         "session row was named lost")
        elif args.writers == 1 and (order[id(g)] < paired_last or short_seen):
            problems.add(f"{TRIALS}: trial rows from line {g['first_line']} belong to no session "
                         "row but are not among the last sessions, whose rows alone can be lost")
    if len(orphans) > lost[SESSIONS]:
        problems.add(f"{TRIALS}: {len(orphans)} sessions have trial rows but no session row; "
                     f"{lost[SESSIONS]} session row(s) were named lost")
    # With every session row on disk, the missing trial rows are exactly those named lost.
    if lost[SESSIONS] == 0 and deficit != lost[TRIALS]:
        problems.add(f"{TRIALS}: {deficit} trial row(s) missing against the session rows, "
                     f"{lost[TRIALS]} named lost")
    if lost[SESSIONS] and deficit > lost[TRIALS]:
        problems.add(f"{TRIALS}: {deficit} trial row(s) missing against the session rows, only "
                     f"{lost[TRIALS]} named lost")

    # The progress report's own reading of the folder must find the same sessions: one more
    # is a phantom made of a fragment, one fewer a session it failed to see.
    phantom = 0
    if args.report_sessions is not None:
        phantom = abs(args.report_sessions - (len(sessions) + len(orphans)))
        if phantom:
            problems.add(f"the report finds {args.report_sessions} session(s) where the files "
                         f"hold {len(sessions) + len(orphans)}")
    written_trials = sum(len(g["rows"]) for g in groups)
    if args.stats:
        print(f"stats sessions_written={len(sessions)} sessions_lost={lost[SESSIONS]} "
              f"trial_rows={written_trials} trials_lost={lost[TRIALS]} unsynced={unsynced} "
              f"partial={partial[SESSIONS] + partial[TRIALS]} problems={len(problems.lines)} "
              f"phantom={phantom} "
              + " ".join(f"{name}_faults={count}" for name, count in faults.items()))
    if problems.lines:
        for p in problems.lines:
            print(f"record check FAILED: {folder}: {p}")
        return 1
    print(f"records ok: {folder}: {len(sessions)} session rows + {lost[SESSIONS]} named lost; "
          f"{written_trials} trial rows + {lost[TRIALS]} named lost; {unsynced} unsynced")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("dir")
    parser.add_argument("--stderr", help="the game's standard error")
    parser.add_argument("--sessions", type=int, help="sessions played")
    parser.add_argument("--answers", type=lambda t: [int(v) for v in t.split(",") if v],
                        help="answers given in each session, in order")
    parser.add_argument("--status", help="the status every session row must have")
    parser.add_argument("--no-loss", action="store_true", help="no row may be named lost")
    parser.add_argument("--stats", action="store_true", help="print a stats line for benches")
    parser.add_argument("--writers", type=int, default=1,
                        help="games that wrote into the folder at the same time; with more than "
                             "one, what is lost is the tail of each game's rows, not of the file")
    parser.add_argument("--report-sessions", type=int,
                        help="sessions the progress report found in the folder")
    parser.add_argument("--faults", type=lambda t: [v for v in t.split(",") if v],
                        help="fault classes the game's account must name")
    parser.add_argument("--faults-from", action="append",
                        help="the standard error of another run of the same case, whose named "
                             "faults count towards --faults")
    return check(parser.parse_args())


if __name__ == "__main__":
    sys.exit(main())
