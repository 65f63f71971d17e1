#!/usr/bin/python3
"""The program against the bare engine window (bench/baseline), side by side on one private desktop.

Both run alternately (which one goes first alternates by round) under the same X server and D-Bus
session, against the same local stand-in service, loading the same app page with the same
certificate trust. Per round and side:

  exec -> window mapped     the first viewable window of the launched process (X11)
  exec -> app page loaded   the stand-in's app page reports itself loaded (its report's arrival)
  PSS, RSS, private         smaps_rollup summed over the process and all its descendants (web and
                            network processes), after the page has loaded and settled
  idle wake-ups             context switches of the UI process's threads over the idle seconds
  round trip                a second launch with the remote inspector: 10,000 awaited calls,
                            `__voomiInvoke("schedule_notifications", {items: []})` in the program,
                            `webkit.messageHandlers.voomi.postMessage(...)` with reply in the bare window

and prints per measure the min and median of each side, the ratio of the medians and the median of
the rounds' own ratios.

    compare.py --program build/default/voomi-local --baseline build/default/bench/baseline/voomi-baseline
               --cert-dir build/default/local-service --port 47443 [--rounds 5] [--idle-seconds 60]
"""

from __future__ import annotations

import argparse
import os
import signal
import statistics
import sys
import time
from dataclasses import dataclass, field
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))

from harness import DesktopSession, StandInService, inspector  # noqa: E402
from harness.session import wait_until  # noqa: E402

CALLS = 10_000
SETTLE_SECONDS = 3.0
MiB = 1024 * 1024

PROGRAM_CALL = "window.__voomiInvoke('schedule_notifications', args)"
BASELINE_CALL = "window.webkit.messageHandlers.voomi.postMessage(args)"
ROUND_TRIP = """(async () => {
  const args = {items: []};
  for (let i = 0; i < 100; i++) await %(call)s;   // warm up
  const start = performance.now();
  for (let i = 0; i < %(calls)d; i++) await %(call)s;
  return (performance.now() - start) / %(calls)d;
})()"""


@dataclass
class Side:
    name: str
    argv: list[str]
    call: str
    samples: dict[str, list[float]] = field(default_factory=dict)

    def add(self, measure: str, value: float) -> None:
        self.samples.setdefault(measure, []).append(value)


def descendants(pid: int) -> list[int]:
    children: dict[int, list[int]] = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
                ppid = int(stat[stat.rfind(")") + 2:].split()[1])
                children.setdefault(ppid, []).append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        todo.extend(children.get(p, []))
    return out


def memory(pid: int) -> dict[str, int]:
    """PSS, RSS and private memory (USS) in bytes, summed over the process tree. PSS splits shared
    pages among every process that maps them, also those of other programs on the machine; the
    private part does not depend on them."""
    total = {"Pss": 0, "Rss": 0, "Private": 0}
    for p in descendants(pid):
        try:
            with open("/proc/%d/smaps_rollup" % p) as f:
                for line in f:
                    key, _, rest = line.partition(":")
                    key = "Private" if key in ("Private_Clean", "Private_Dirty") else key
                    if key in total:
                        total[key] += int(rest.split()[0]) * 1024
        except OSError:
            pass
    return total


def context_switches(pid: int) -> dict[str, int]:
    """Voluntary and involuntary context switches of each thread of the process, by thread id."""
    counts = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/status" % (pid, task)) as f:
                counts[task] = sum(int(line.split()[1]) for line in f
                                   if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")))
        except OSError:
            pass  # a thread that ended
    return counts


def wake_ups(before: dict[str, int], after: dict[str, int]) -> int:
    """Switches between two readings, over the threads alive at the second (a thread started in
    between counts from zero; one that ended is not seen)."""
    return sum(n - before.get(tid, 0) for tid, n in after.items())


def viewable_window(session: DesktopSession, pid: int) -> int | None:
    for w in session.x11.client_windows():
        if session.x11.pid(w) == pid and session.x11.is_viewable(w):
            return w
    return None


def stop(process) -> None:
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=20)
        except Exception:
            process.kill()
            process.wait()


def page_reports(service: StandInService) -> int:
    return sum(1 for r in service.reports() if r.get("kind") == "page")


def new_page_report(service: StandInService, seen: int, timeout: float = 60) -> dict:
    def found():
        pages = [r for r in service.reports() if r.get("kind") == "page"]
        return pages[seen] if len(pages) > seen else None
    return wait_until(found, timeout, "the app page to load", interval=0.005)


def measure_start(session: DesktopSession, service: StandInService, side: Side, idle: float) -> None:
    seen = page_reports(service)
    start = time.time()
    process = session.launch(side.argv[0], *side.argv[1:], name=side.name)
    try:
        wait_until(lambda: viewable_window(session, process.pid), 60, "the window", interval=0.002)
        side.add("exec -> window mapped (ms)", (time.time() - start) * 1000)
        report = new_page_report(service, seen)
        side.add("exec -> app page loaded (ms)", (report["_received"] - start) * 1000)
        time.sleep(SETTLE_SECONDS)
        used = memory(process.pid)
        side.add("PSS, all processes (MiB)", used["Pss"] / MiB)
        side.add("RSS, all processes (MiB)", used["Rss"] / MiB)
        side.add("private (USS), all processes (MiB)", used["Private"] / MiB)
        if idle > 0:
            before = context_switches(process.pid)
            time.sleep(idle)
            side.add("UI wake-ups over %.0f s idle" % idle, wake_ups(before, context_switches(process.pid)))
    finally:
        stop(process)


def measure_round_trip(session: DesktopSession, service: StandInService, side: Side, app_url: str) -> None:
    probe = inspector.Inspector(inspector.free_port())
    seen = page_reports(service)
    process = session.launch(side.argv[0], *side.argv[1:], name=side.name + "-rt", env=probe.env)
    try:
        new_page_report(service, seen)
        page = probe.loaded_page(app_url)
        try:
            per_call = page.evaluate(ROUND_TRIP % {"call": side.call, "calls": CALLS}, timeout=600)
        finally:
            page.close()
        side.add("round trip, %d awaited calls (us/call)" % CALLS, per_call * 1000)
    finally:
        stop(process)


def report(sides: list[Side]) -> None:
    """Per measure: min and median of each side, the ratio of the medians, and the paired ratio
    (the median over rounds of program / baseline within the round), which a machine whose load
    drifts between rounds disturbs less."""
    program, baseline = sides
    measures = list(program.samples)
    width = max(len(m) for m in measures)
    print("\n%-*s  %21s  %21s  %7s  %7s" % (width, "measure", "program min / median",
                                           "baseline min / median", "ratio", "paired"))
    for m in measures:
        a, b = program.samples.get(m, []), baseline.samples.get(m, [])
        if not a or not b:
            continue
        ma, mb = statistics.median(a), statistics.median(b)
        ratio = "%.3f" % (ma / mb) if mb else "-"
        pairs = [x / y for x, y in zip(a, b) if y]
        paired = "%.3f" % statistics.median(pairs) if pairs else "-"
        extra = "  (%+.1f MiB)" % (ma - mb) if "MiB" in m else ""
        print("%-*s  %9.1f / %9.1f  %9.1f / %9.1f  %7s  %7s%s" % (width, m, min(a), ma, min(b), mb, ratio,
                                                                 paired, extra))
    print("(ratio: program median / baseline median; paired: median of the rounds' ratios; %d rounds)"
          % len(program.samples[measures[0]]))


def main() -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--program", type=Path, required=True)
    p.add_argument("--baseline", type=Path, required=True)
    p.add_argument("--cert-dir", type=Path, required=True)
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--idle-seconds", type=float, default=60)
    args = p.parse_args()

    app_url = "https://localhost:%d/app" % args.port
    sides = [
        Side("program", [str(args.program.resolve())], PROGRAM_CALL),
        Side("baseline", [str(args.baseline.resolve()), app_url, "--cert", str(args.cert_dir.resolve() / "cert.pem"),
                          "--host", "localhost"], BASELINE_CALL),
    ]
    service = StandInService(args.cert_dir / "cert.pem", args.cert_dir / "key.pem", port=args.port)
    service.start()
    try:
        with DesktopSession(name="bench") as session:
            for n in range(args.rounds):
                order = sides if n % 2 == 0 else sides[::-1]
                for side in order:
                    measure_start(session, service, side, args.idle_seconds)
                for side in order:
                    measure_round_trip(session, service, side, app_url)
                print("round %d of %d: %s" % (n + 1, args.rounds, "; ".join(
                    "%s %s" % (side.name, ", ".join("%.1f" % v[-1] for v in side.samples.values()))
                    for side in sides)), file=sys.stderr, flush=True)
    finally:
        service.stop()
    report(sides)
    return 0


if __name__ == "__main__":
    sys.exit(main())
