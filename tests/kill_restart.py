#!/usr/bin/env python3
"""Stops the built-in player at random moments and starts it again on the same data folder.

    tests/kill_restart.py [--game PATH] [--stops N] [--levels L] [--seed S] [--keep]

Runs `joinwright --headless --autoplay --autoplay-levels 40 --seed 11 --log-events F --data-dir D`,
stops it N times with SIGTERM and N times with SIGKILL (shuffled, each at a random moment of the run)
and restarts it on the same D each time; a last run plays to its end. `--levels` changes the 40 (the
short version in the test suite plays fewer levels per run). After every stop it checks what
a player would notice:

- the coins on disk are never fewer than the last save before the stop held (every `save` line of
  the event log has been written to disk before it is logged);
- no level saved as finished is played again: each run starts at the saved level number;
- no star is counted twice or lost: the stars saved (those in the circle plus ten per full circle,
  paid or still waiting) are exactly the pieces of the levels saved as finished;
- coins == 25 x the full circles earned across all runs, plus what the shop took (a reward still
  waiting counts once it is paid: the start of the next run pays it), and at the end nothing is
  left waiting;
- a SIGTERM ends a started run the usual way, with exit status 0 (the save written, the folder's lock
  released).

Prints the figures and exits 1 at the first broken rule.
"""
import argparse
import json
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

SLOTS = 10  # slots of the star circle
REWARD = 25  # coins of a full circle
PRICES = [25, 100, 250, 500, 750]  # the next wood finish / screw head, by how many were bought
WOODS = ["Wood_Distressed", "Wood_Painted", "Wood_Oak", "Wood_Plywood", "Wood_Plastic"]
SCREWS = ["Screw_02", "Screw_03", "Screw_04", "Screw_05", "Screw_06"]


def spent(values):
    """Coins spent in the shop, from what is unlocked (the first of each kind is free)."""
    total = 0
    for keys in (WOODS, SCREWS):
        bought = sum(1 for k in keys if values.get(k, 0) == 1)
        total += sum(PRICES[:bought])
    return total


def worth(values):
    """Coins earned so far: held plus spent."""
    return values.get("Coins", 0) + spent(values)


def read_prefs(d):
    path = os.path.join(d, "preferences.json")
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        return json.load(f)


def read_log(path):
    lines = []
    if not os.path.exists(path):
        return lines
    with open(path) as f:
        for raw in f:
            raw = raw.strip()
            if not raw:
                continue
            try:
                lines.append(json.loads(raw))
            except ValueError:
                pass  # a line cut by SIGKILL
    return lines


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", default=os.path.join(here, "..", "build", "rel", "src", "app", "joinwright"))
    ap.add_argument("--stops", type=int, default=50, help="stops of each kind (SIGTERM and SIGKILL)")
    ap.add_argument("--levels", type=int, default=40, help="levels each run plays (--autoplay-levels)")
    ap.add_argument("--seed", type=int, default=1, help="seed of the stop moments")
    ap.add_argument("--keep", action="store_true", help="keep the data folder")
    args = ap.parse_args()

    rng = random.Random(args.seed)
    d = tempfile.mkdtemp(prefix="jw_kill_")
    game = os.path.abspath(args.game)

    def run(index, stop=None, after=0.0):
        log = os.path.join(d, "events_%03d.jsonl" % index)
        cmd = [game, "--headless", "--autoplay", "--autoplay-levels", str(args.levels), "--seed", "11",
               "--log-events", log, "--data-dir", d]
        p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if stop is None:
            rc = p.wait(timeout=600)
        else:
            try:
                rc = p.wait(timeout=after)
            except subprocess.TimeoutExpired:
                p.send_signal(stop)
                rc = p.wait(timeout=60)
        return rc, read_log(log)

    # How long a whole run takes, so the stops fall anywhere in one.
    probe_dir = tempfile.mkdtemp(prefix="jw_kill_probe_")
    t0 = time.monotonic()
    subprocess.run([game, "--headless", "--autoplay", "--autoplay-levels", str(args.levels), "--seed", "11",
                    "--data-dir", probe_dir], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=600)
    whole = time.monotonic() - t0
    subprocess.run(["rm", "-rf", probe_dir])

    stops = [signal.SIGTERM] * args.stops + [signal.SIGKILL] * args.stops
    rng.shuffle(stops)
    pieces_of = {}  # level number -> pieces of the board last started under that number
    failures = []
    figures = {"runs": 0, "levels_started": 0, "replayed_unfinished": 0, "rewards_paid_at_start": 0,
               "stops_mid_level_end": 0}
    last_started = [None]  # number of the last level the previous run started

    def check(index, rc, lines, prefs_before, stopped_by):
        figures["runs"] += 1
        prefs = read_prefs(d)
        starts = [e for e in lines if e.get("event") == "level_start"]
        saves = [e["values"] for e in lines if e.get("event") == "save"]
        figures["levels_started"] += len(starts)
        where = "run %d (%s, exit %s)" % (index, stopped_by, rc)
        # SIGTERM ends a started game the usual way (saved, unlocked, status 0); one sent before the
        # game got going (no event written yet) may still find the default action.
        if stopped_by == "SIGTERM" and lines and rc != 0:
            failures.append("%s: SIGTERM did not end the run cleanly" % where)

        # Each run starts at the saved level number; numbers only go up.
        expected = prefs_before.get("CurrentLevel", 1)
        if starts and starts[0]["number"] != expected:
            failures.append("%s: started level number %d, the save said %d" % (where, starts[0]["number"], expected))
        if starts and starts[0]["number"] == last_started[0]:
            figures["replayed_unfinished"] += 1
        if starts:
            last_started[0] = starts[-1]["number"]
        for a, b in zip(starts, starts[1:]):
            if b["number"] <= a["number"]:
                failures.append("%s: level number %d after %d" % (where, b["number"], a["number"]))
        for e in starts:
            pieces_of[e["number"]] = e["pieces"]

        # A reward left waiting is paid when the next run starts.
        if prefs_before.get("PendingCircleRewards", 0) > 0 and saves:
            figures["rewards_paid_at_start"] += prefs_before["PendingCircleRewards"]

        if not prefs:
            return
        # What the log says was saved is on disk (a stop between a write and its log line leaves the
        # disk one save ahead of the log, never behind it).
        if saves:
            last = saves[-1]
            if prefs.get("CurrentLevel", 1) < last.get("CurrentLevel", 1):
                failures.append("%s: level %s on disk, the last save logged %s"
                                % (where, prefs.get("CurrentLevel"), last.get("CurrentLevel")))
            if worth(prefs) < worth(last):
                failures.append("%s: coins on disk %d (+%d spent), fewer than the last save logged (%d, +%d spent)"
                                % (where, prefs.get("Coins", 0), spent(prefs), last.get("Coins", 0), spent(last)))
        if worth(prefs) < worth(prefs_before):
            failures.append("%s: coins fell from %d to %d" % (where, worth(prefs_before), worth(prefs)))
        for earlier, later in zip(saves, saves[1:]):
            if worth(later) < worth(earlier):
                failures.append("%s: coins fell within the run (%d -> %d)" % (where, worth(earlier), worth(later)))

        # Stars: those banked are the pieces of the levels saved as finished, each once.
        level = prefs.get("CurrentLevel", 1)
        earned = 0
        for n in range(1, level):
            if n not in pieces_of:
                failures.append("%s: level %d is saved as finished but was never started" % (where, n))
                return
            earned += pieces_of[n]
        coins, pending, stars = worth(prefs), prefs.get("PendingCircleRewards", 0), prefs.get("CurrentStars", 0)
        circles = coins // REWARD + pending
        if stars + SLOTS * circles != earned:
            failures.append("%s: %d stars in the circle and %d circles, but the %d finished levels earned %d stars"
                            % (where, stars, circles, level - 1, earned))
        if coins + REWARD * pending != REWARD * (earned // SLOTS) or stars != earned % SLOTS:
            failures.append("%s: coins %d + %d waiting rewards for %d stars earned" % (where, coins, pending, earned))
        if pending > 0:
            figures["stops_mid_level_end"] += 1

    for i, sig in enumerate(stops):
        before = read_prefs(d)
        rc, lines = run(i, sig, rng.uniform(0.05, whole))
        check(i, rc, lines, before, signal.Signals(sig).name)
        if failures:
            break

    if not failures:
        before = read_prefs(d)
        rc, lines = run(len(stops))
        check(len(stops), rc, lines, before, "to the end")
        prefs = read_prefs(d)
        if prefs.get("PendingCircleRewards", 0) != 0:
            failures.append("a reward is still waiting at the end")

    prefs = read_prefs(d)
    print("data folder %s%s" % (d, "" if args.keep else " (removed)"))
    print("a whole run of %d levels takes %.2f s; %d stops (%d SIGTERM, %d SIGKILL) and a last whole run"
          % (args.levels, whole, len(stops), stops.count(signal.SIGTERM), stops.count(signal.SIGKILL)))
    print("runs %d, levels started %d, runs that replayed the level they were stopped in %d"
          % (figures["runs"], figures["levels_started"], figures["replayed_unfinished"]))
    print("stops that left a circle reward waiting %d, rewards paid at the next start %d"
          % (figures["stops_mid_level_end"], figures["rewards_paid_at_start"]))
    earned = sum(pieces_of[n] for n in range(1, prefs.get("CurrentLevel", 1)) if n in pieces_of)
    print("end: level %d, %d stars earned, %d in the circle, %d full circles, coins %d + %d spent (25 x %d = %d), "
          "waiting %d" % (prefs.get("CurrentLevel", 1), earned, prefs.get("CurrentStars", 0), earned // SLOTS,
                          prefs.get("Coins", 0), spent(prefs), earned // SLOTS, REWARD * (earned // SLOTS),
                          prefs.get("PendingCircleRewards", 0)))
    if not args.keep:
        subprocess.run(["rm", "-rf", d])
    if failures:
        print("FAILED:")
        for f in failures[:20]:
            print("  " + f)
        return 1
    print("all checks held")
    return 0


if __name__ == "__main__":
    sys.exit(main())
