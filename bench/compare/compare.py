#!/usr/bin/python3
"""The program against the bare engine window (bench/baseline), side by side on one private desktop.

Both run alternately (which one goes first alternates by round) under the same X server and D-Bus
session, against the same local stand-in service, loading the same app page with the same
certificate trust. Per round and side:

  exec -> window mapped     the first viewable window of the launched process (X11)
  exec -> app page loaded   the stand-in's app page reports itself loaded (its report's arrival)
  PSS, RSS, private         smaps_rollup summed over the process and all its descendants (web and
                            network processes), after the page has loaded and settled
  private dirty             smaps_rollup's Private_Dirty, over all processes and per process kind
                            (UI: the launched process; web; network)
  idle wake-ups             context switches of the UI process's threads over the idle seconds
  round trip                a second launch whose app page runs the loop itself, with no inspector
                            or other tool attached: 10,000 awaited calls,
                            `__voomiInvoke("schedule_notifications", {items: []})` in the program,
                            `webkit.messageHandlers.voomi.postMessage(...)` with reply in the bare
                            window; the page posts its wall time per call to the stand-in's /report,
                            and the on-CPU time (utime + stime) of each process over the loop is
                            divided by the calls as well

and prints per measure the min and median of each side, the ratio of the medians and the paired
ratio (the median of the rounds' own ratios), then a summary of the headline figures with the
machine's load average at the start and at the end.

    compare.py --program build/default/voomi-local --baseline build/default/bench/baseline/voomi-baseline
               --cert-dir build/default/local-service --port 47443 [--rounds 5] [--idle-seconds 60]
               [--calls 10000] [--service-delay 0] [--env NAME=VALUE ...]

`--env` sets a variable in the desktop session, for both sides: `WEBKIT_FORCE_COMPOSITING_MODE=1`
has both composite as on a machine with a GPU (on one without, the program turns the engine's
compositing off unless the user has chosen, as this variable does).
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

from harness import DesktopSession, StandInService  # noqa: E402
from harness.session import wait_until  # noqa: E402

CALLS = 10_000
WARM_UP = 200
SETTLE_SECONDS = 3.0
MiB = 1024 * 1024
TICKS = os.sysconf("SC_CLK_TCK")

# The round-trip loop, a probe that the app page of a round-trip launch loads (no inspector or
# other tool attached to the page). It calls the program's bridge where there is one, the bare
# window's raw script message handler with reply otherwise, each looked up once. It begins once the
# page has settled (its first frames painted: the engine's first paints compile their shaders on
# worker threads of the web process, work that is no part of a call). Its start report
# is awaited (the service has it before the loop begins), so that compare.py reads the processes'
# CPU times at the loop's start and again at its end report.
ROUND_TRIP_PROBE = "round-trip"
# The call that is timed (and that instructions.py counts), in the probes' own scope: `call()` and
# `via`, which side it went through. It is looked up once.
TIMED_CALL_JS = r"""  var args = {items: []};
  var invoke = window.__voomiInvoke;
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.voomi;
  var via = typeof invoke === "function" ? "bridge" : "message handler";
  var call = typeof invoke === "function"
    ? function () { return invoke("schedule_notifications", args); }
    : function () { return handler.postMessage(args); };"""
ROUND_TRIP_JS = r"""
(function () {
  var calls = %(calls)d, warmUp = %(warm_up)d, settle = %(settle_ms)d;
%(timed_call)s
  async function run() {
    try {
      for (var i = 0; i < warmUp; i++) await call();
      await voomiReport("round-trip-start", {via: via});
      var start = performance.now();
      for (var j = 0; j < calls; j++) await call();
      var perCall = (performance.now() - start) / calls;
      voomiReport("round-trip", {via: via, ms_per_call: perCall});
    } catch (error) {
      voomiReport("round-trip", {via: via, error: String(error)});
    }
  }
  function later() { setTimeout(run, settle); }
  if (document.readyState === "complete") later(); else window.addEventListener("load", later);
})();
"""


@dataclass
class Side:
    name: str
    argv: list[str]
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


PROCESS_KINDS = ("UI", "web", "network")


def process_kinds(pid: int) -> dict[int, str]:
    """The launched process ("UI") and its descendants by kind: WebKit's web and network processes
    by their names, anything else (a sandbox's helpers) as "other"."""
    kinds = {}
    for p in descendants(pid):
        try:
            with open("/proc/%d/comm" % p) as f:
                comm = f.read().strip()
        except OSError:
            continue
        kinds[p] = ("UI" if p == pid else "web" if comm.startswith("WebKitWebProces")
                    else "network" if comm.startswith("WebKitNetworkP") else "other")
    return kinds


def memory(pid: int) -> dict[str, int]:
    """PSS, RSS, private memory (USS) and private dirty memory in bytes, summed over the process
    tree, and private dirty memory per process kind ("Private_Dirty UI" ...). PSS splits shared
    pages among every process that maps them, also those of other programs on the machine; the
    private part does not depend on them."""
    total = {"Pss": 0, "Rss": 0, "Private": 0, "Private_Dirty": 0}
    total.update({"Private_Dirty " + kind: 0 for kind in PROCESS_KINDS})
    for p, kind in process_kinds(pid).items():
        try:
            with open("/proc/%d/smaps_rollup" % p) as f:
                for line in f:
                    key, _, rest = line.partition(":")
                    if key not in ("Pss", "Rss", "Private_Clean", "Private_Dirty"):
                        continue
                    size = int(rest.split()[0]) * 1024
                    if key.startswith("Private"):
                        total["Private"] += size
                    else:
                        total[key] += size
                    if key == "Private_Dirty":
                        total[key] += size
                        if kind in PROCESS_KINDS:
                            total["Private_Dirty " + kind] += size
        except OSError:
            pass
    return total


def cpu_seconds(pid: int) -> dict[str, float]:
    """On-CPU time (utime + stime, all threads, also those that ended) of the process tree, in
    seconds by process kind, and "all"."""
    times = {kind: 0.0 for kind in PROCESS_KINDS + ("other", "all")}
    for p, kind in process_kinds(pid).items():
        try:
            with open("/proc/%d/stat" % p) as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        seconds = (int(fields[11]) + int(fields[12])) / TICKS  # utime, stime: fields 14 and 15
        times[kind] += seconds
        times["all"] += seconds
    return times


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
        side.add("private dirty, all processes (MiB)", used["Private_Dirty"] / MiB)
        for kind in PROCESS_KINDS:
            side.add("private dirty, %s process (MiB)" % kind, used["Private_Dirty " + kind] / MiB)
        if idle > 0:
            before = context_switches(process.pid)
            time.sleep(idle)
            side.add("UI wake-ups over %.0f s idle" % idle, wake_ups(before, context_switches(process.pid)))
    finally:
        stop(process)


def measure_round_trip(session: DesktopSession, service: StandInService, side: Side, calls: int) -> None:
    """One launch whose app page runs the loop (the service has it load the round-trip probe)."""
    seen = service.report_mark()
    process = session.launch(side.argv[0], *side.argv[1:], name=side.name + "-rt")
    try:
        service.wait_for_report(lambda r: r.get("kind") == "round-trip-start", timeout=120, after=seen)
        before = cpu_seconds(process.pid)
        done = service.wait_for_report(lambda r: r.get("kind") == "round-trip", timeout=600, after=seen)
        after = cpu_seconds(process.pid)
        if "error" in done:
            raise RuntimeError("%s: the round trip failed: %s" % (side.name, done["error"]))
        side.add("round trip, %d awaited calls (us/call)" % calls, done["ms_per_call"] * 1000)
        for kind in PROCESS_KINDS + ("all",):
            side.add("round trip CPU, %s process%s (us/call)" % (kind, "es" if kind == "all" else ""),
                     (after[kind] - before[kind]) * 1e6 / calls)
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


def paired(sides: list[Side], measure: str, difference: bool = False) -> list[float]:
    """The rounds' own program / baseline ratios (or differences) of one measure, sorted."""
    a, b = (side.samples.get(measure, []) for side in sides)
    return sorted(x - y if difference else x / y for x, y in zip(a, b) if difference or y)


def load_average() -> str:
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def summary(sides: list[Side], calls: int, loads: tuple[str, str]) -> None:
    """The headline figures: paired ratios (the median of the rounds' ratios, and their range) for
    the times, the median of the rounds' differences for memory and CPU."""
    print("\nsummary (paired: the median of the rounds' own ratios; range: lowest to highest round)")
    print("  load average (1, 5, 15 min): %s at the start, %s at the end" % loads)
    for measure, name in (("exec -> window mapped (ms)", "exec -> first window mapped"),
                          ("exec -> app page loaded (ms)", "exec -> app page loaded")):
        ratios = paired(sides, measure)
        if ratios:
            print("  %s, program / bare window: paired %.3f, range %.3f-%.3f"
                  % (name, statistics.median(ratios), ratios[0], ratios[-1]))
    dirty = paired(sides, "private dirty, all processes (MiB)", difference=True)
    if dirty:
        parts = ", ".join("%s %+.2f" % (kind, statistics.median(d)) for kind in PROCESS_KINDS
                          if (d := paired(sides, "private dirty, %s process (MiB)" % kind, difference=True)))
        print("  private dirty memory, all processes, program - bare window: %+.2f MiB (%s)"
              % (statistics.median(dirty), parts))
    trip = paired(sides, "round trip, %d awaited calls (us/call)" % calls)
    if trip:
        program, baseline = sides
        wall = "round trip, %d awaited calls (us/call)" % calls
        print("  bridge round trip / raw script message with reply: paired %.3f, range %.3f-%.3f"
              " (%.1f / %.1f us per call)" % (statistics.median(trip), trip[0], trip[-1],
                                              statistics.median(program.samples[wall]),
                                              statistics.median(baseline.samples[wall])))
        parts = []
        for kind in PROCESS_KINDS + ("all",):
            m = "round trip CPU, %s process%s (us/call)" % (kind, "es" if kind == "all" else "")
            parts.append("%s %.1f / %.1f (%+.1f)" % (kind, statistics.median(program.samples[m]),
                                                     statistics.median(baseline.samples[m]),
                                                     statistics.median(paired(sides, m, difference=True))))
        print("    on-CPU us per call, program / bare window (difference): " + "; ".join(parts))


def main() -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--program", type=Path, required=True)
    p.add_argument("--baseline", type=Path, required=True)
    p.add_argument("--cert-dir", type=Path, required=True)
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--rounds", type=int, default=5)
    p.add_argument("--idle-seconds", type=float, default=60)
    p.add_argument("--calls", type=int, default=CALLS, help="awaited calls of the round trip (0: none)")
    p.add_argument("--env", action="append", default=[], metavar="NAME=VALUE",
                   help="a variable of the desktop session, for both sides (repeatable)")
    p.add_argument("--service-delay", type=float, default=0.0,
                   help="seconds the stand-in takes to answer the app's pages (a service slow to answer)")
    args = p.parse_args()

    app_url = "https://localhost:%d/app" % args.port
    sides = [
        Side("program", [str(args.program.resolve())]),
        Side("baseline", [str(args.baseline.resolve()), app_url, "--cert", str(args.cert_dir.resolve() / "cert.pem"),
                          "--host", "localhost"]),
    ]
    # A file written a moment ago (a freshly linked executable) stays dirty in the page cache until
    # it is written back, and its mapped pages would count as private dirty memory: write it now.
    os.sync()
    load_at_start = load_average()
    service = StandInService(args.cert_dir / "cert.pem", args.cert_dir / "key.pem", port=args.port,
                             delay=args.service_delay)
    service.add_probe(ROUND_TRIP_PROBE, ROUND_TRIP_JS % {"calls": args.calls, "warm_up": WARM_UP,
                                                       "settle_ms": SETTLE_SECONDS * 1000,
                                                       "timed_call": TIMED_CALL_JS})
    service.start()
    try:
        with DesktopSession(name="bench", extra_env=dict(v.split("=", 1) for v in args.env)) as session:
            for n in range(args.rounds):
                order = sides if n % 2 == 0 else sides[::-1]
                for side in order:
                    measure_start(session, service, side, args.idle_seconds)
                if args.calls > 0:
                    service.set_app_probes([ROUND_TRIP_PROBE])
                    try:
                        for side in order:
                            measure_round_trip(session, service, side, args.calls)
                    finally:
                        service.set_app_probes([])
                print("round %d of %d: %s" % (n + 1, args.rounds, "; ".join(
                    "%s %s" % (side.name, ", ".join("%.1f" % v[-1] for v in side.samples.values()))
                    for side in sides)), file=sys.stderr, flush=True)
    finally:
        service.stop()
    report(sides)
    summary(sides, args.calls, (load_at_start, load_average()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
