#!/usr/bin/env python3
"""How long the real desktop program takes to show what a key did while its record files stall.

On a virtual X display (Xvfb, its screen mapped to a file with -fbdir, keys by xdotool) the
program is played: a new game, a few answers, Esc. For each key the time from sending it (xdotool's
own start included) to the first change of the screen is measured (about 2 ms resolution), and
for each answer how long
its feedback stayed (72 frames, 1.2 s, when no frame stalls). Cases:
  none       nothing stalls
  lock       another process holds both record files' flock (flock FILE ... sleep HOLD)
  slow_sync  every fsync of the program takes 500 ms (a small LD_PRELOAD shim, built here)
The program is then ended with SIGTERM while the stall goes on, and the time to its exit and
what it named on standard error are shown.

  bench/record_stall_xvfb.py BUILD/dual_task/dual_task [--cases none,lock,slow_sync]
                             [--answers 3] [--hold 25]
"""
import argparse
import mmap
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SESSIONS = "velmora_40_dual_task_switching_sessions.csv"
TRIALS = "velmora_40_dual_task_switching_trials.csv"

SHIM = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>
int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  usleep(500000);
  return real(fd);
}
"""


def build_shim(work):
    source = os.path.join(work, "slow_fsync.c")
    library = os.path.join(work, "slow_fsync.so")
    with open(source, "w") as f:
        f.write(SHIM)
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", library, source, "-ldl"], check=True)
    return library


class Screen:
    """The Xvfb screen as a file (-fbdir): compared whole, so any change of any pixel counts."""

    def __init__(self, path):
        self.file = open(path, "rb")
        self.map = mmap.mmap(self.file.fileno(), 0, access=mmap.ACCESS_READ)

    def picture(self):
        return self.map[:]

    def wait_change(self, before, timeout):
        """Seconds until the screen differs from `before` (None on time-out), and the new one."""
        start = time.monotonic()
        while time.monotonic() - start < timeout:
            now = self.map[:]
            if now != before:
                return time.monotonic() - start, now
            time.sleep(0.001)
        return None, before


def run_case(game_dir, case, answers, hold):
    work = tempfile.mkdtemp(prefix=f"record-stall-{case}.")
    procs = []
    holder = None
    try:
        shutil.copytree(game_dir, os.path.join(work, "game"))
        logs = os.path.join(work, "session_logs")
        os.makedirs(logs)
        fb = os.path.join(work, "fb")
        os.makedirs(fb)
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x1000x24",
                                 "-nolisten", "tcp", "-fbdir", fb], pass_fds=(w,),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(xvfb)
        os.close(w)
        display = ":" + os.read(r, 16).decode().strip()
        os.close(r)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        env.pop("SDL_VIDEODRIVER", None)
        if case == "lock":
            # In a process group of its own, so that ending it ends the inner flock and sleep too.
            holder = subprocess.Popen(["flock", os.path.join(logs, SESSIONS), "flock",
                                       os.path.join(logs, TRIALS), "sleep", str(hold)],
                                      start_new_session=True)
            procs.append(holder)
            while subprocess.run(["flock", "-n", os.path.join(logs, TRIALS), "true"],
                                 stderr=subprocess.DEVNULL).returncode == 0:
                time.sleep(0.05)
        if case == "slow_sync":
            env["LD_PRELOAD"] = build_shim(work)
        err = open(os.path.join(work, "stderr"), "w+")
        game = subprocess.Popen([os.path.join(work, "game", "dual_task")], env=env,
                                stdout=subprocess.DEVNULL, stderr=err)
        procs.append(game)
        window = ""
        for _ in range(200):
            window = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid",
                                     str(game.pid)], env=env, capture_output=True,
                                    text=True).stdout.split()
            if window:
                break
            time.sleep(0.1)
        if not window:
            raise RuntimeError("no window of the game")
        subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], env=env, check=True)
        time.sleep(1.0)
        screen = Screen(os.path.join(fb, "Xvfb_screen0"))
        timeout = hold + 15

        results = {"start": None, "answers": [], "feedback": [], "esc": None}

        def key_latency(key):
            before = screen.picture()
            start = time.monotonic()
            subprocess.run(["xdotool", "key", key], env=env, check=True)
            while time.monotonic() - start < timeout:
                if screen.map[:] != before:
                    return time.monotonic() - start
                time.sleep(0.001)
            return None

        results["start"] = key_latency("space")
        time.sleep(0.5)
        for _ in range(answers):
            results["answers"].append(key_latency("space"))
            shown = screen.picture()
            lasted, _ = screen.wait_change(shown, timeout)
            results["feedback"].append(lasted)
            time.sleep(0.3)
        results["esc"] = key_latency("Escape")
        time.sleep(0.5)
        start = time.monotonic()
        game.send_signal(signal.SIGTERM)
        try:
            game.wait(timeout=hold + 30)
            results["exit"] = time.monotonic() - start
        except subprocess.TimeoutExpired:
            results["exit"] = None
        err.seek(0)
        results["stderr"] = err.read()
        return results
    finally:
        for p in reversed(procs):
            if p.poll() is None:
                if p is holder:
                    os.killpg(p.pid, signal.SIGKILL)
                else:
                    p.kill()
                p.wait()
        shutil.rmtree(work, ignore_errors=True)


def ms(value):
    return "timed out" if value is None else f"{value * 1000:.0f} ms"


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("program", help="the dual_task executable (beside its assets)")
    parser.add_argument("--cases", default="none,lock,slow_sync")
    parser.add_argument("--answers", type=int, default=3)
    parser.add_argument("--hold", type=int, default=25, help="seconds the lock is held")
    args = parser.parse_args()
    game_dir = os.path.dirname(os.path.abspath(args.program))
    for case in args.cases.split(","):
        r = run_case(game_dir, case, args.answers, args.hold)
        print(f"== {case}")
        print(f"  new game: key to screen {ms(r['start'])}")
        print("  answers: key to feedback " + ", ".join(ms(v) for v in r["answers"]) +
              "; feedback shown " + ", ".join(ms(v) for v in r["feedback"]))
        print(f"  Esc: key to start screen {ms(r['esc'])}")
        print(f"  SIGTERM to exit: {ms(r['exit'])}")
        for line in r["stderr"].splitlines():
            print(f"  stderr: {line}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
