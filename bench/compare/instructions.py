#!/usr/bin/python3
"""Instructions per awaited call of the round trip, the program against the bare engine window,
counted by valgrind's callgrind in the web and the UI process: a figure that other work on the
machine does not move, where wall and CPU times do.

Each side runs under callgrind with its instrumentation off (the web process as well: WebKit's
sandbox is off for both sides, so that valgrind follows the UI process into it), loads the app
page with a loop of its own, and reports once it has warmed up; the instrumentation of both
processes is switched on during a pause, and the dump is taken during a pause after the loop.
The counts are of everything the processes did between the two (the pauses add well under 1 %).

    instructions.py --program build/default/voomi-local --baseline build/default/bench/baseline/voomi-baseline
                    --cert-dir build/default/local-service --port 47443 [--rounds 3] [--calls 1000]

It takes about a minute a round and side; it is not part of the tests or of scripts/bench.sh.
"""

from __future__ import annotations

import argparse
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import compare  # noqa: E402
from compare import DesktopSession, Side, StandInService  # noqa: E402

PAUSE_MS = 3000
LOOP_JS = r"""
(function () {
  var calls = %(calls)d, warmUp = %(warm_up)d, pause = %(pause_ms)d;
%(timed_call)s
  function wait(ms) { return new Promise(function (done) { setTimeout(done, ms); }); }
  async function run() {
    try {
      for (var i = 0; i < warmUp; i++) await call();
      await voomiReport("instructions-start", {via: via});
      await wait(pause);  // the counting starts here
      for (var j = 0; j < calls; j++) await call();
      await voomiReport("instructions-end", {via: via});
      await wait(pause);  // and is dumped here
    } catch (error) {
      voomiReport("instructions-end", {via: via, error: String(error)});
    }
  }
  function later() { setTimeout(run, pause); }
  if (document.readyState === "complete") later(); else window.addEventListener("load", later);
})();
"""


def web_and_ui(pid: int) -> dict[int, str]:
    """The launched process and its web process (under valgrind, named after valgrind's tool)."""
    kinds = {}
    for p, kind in compare.process_kinds(pid).items():
        try:
            with open("/proc/%d/cmdline" % p, "rb") as f:
                command = f.read()
        except OSError:
            continue
        if kind == "UI" or b"WebKitWebProcess" in command:
            kinds[p] = "UI" if kind == "UI" else "web"
    return kinds


def callgrind(session: DesktopSession, command: str, pid: int) -> None:
    subprocess.run(["callgrind_control", command, str(pid)], env=session.env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)


def measure(session: DesktopSession, service: StandInService, side: Side, calls: int, out: Path) -> None:
    for old in out.glob("callgrind.*"):
        old.unlink()
    seen = service.report_mark()
    valgrind = ["valgrind", "--tool=callgrind", "--trace-children=yes", "--instr-atstart=no",
                "--trace-children-skip=*WebKitNetworkProcess*,*dbus*",
                "--callgrind-out-file=%s/callgrind.%%p" % out]
    process = session.launch(valgrind[0], *valgrind[1:], *side.argv, name=side.name + "-callgrind",
                             env={"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS": "1"})
    try:
        service.wait_for_report(lambda r: r.get("kind") == "instructions-start", timeout=600, after=seen)
        kinds = web_and_ui(process.pid)
        for pid in kinds:
            callgrind(session, "--instr=on", pid)
        done = service.wait_for_report(lambda r: r.get("kind") == "instructions-end", timeout=1800, after=seen)
        if "error" in done:
            raise RuntimeError("%s: the loop failed: %s" % (side.name, done["error"]))
        for pid, kind in kinds.items():
            callgrind(session, "--dump", pid)
            dumps = sorted(out.glob("callgrind.%d.*" % pid))
            totals = [line for line in dumps[-1].read_text().splitlines() if line.startswith("totals:")]
            side.add("instructions, %s process (per call)" % kind, int(totals[0].split()[1]) / calls)
    finally:
        compare.stop(process)


def main() -> int:
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--program", type=Path, required=True)
    p.add_argument("--baseline", type=Path, required=True)
    p.add_argument("--cert-dir", type=Path, required=True)
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--calls", type=int, default=1000)
    args = p.parse_args()

    app_url = "https://localhost:%d/app" % args.port
    sides = [
        Side("program", [str(args.program.resolve())]),
        Side("baseline", [str(args.baseline.resolve()), app_url, "--cert", str(args.cert_dir.resolve() / "cert.pem"),
                          "--host", "localhost"]),
    ]
    service = StandInService(args.cert_dir / "cert.pem", args.cert_dir / "key.pem", port=args.port)
    service.add_probe("instructions", LOOP_JS % {"calls": args.calls, "warm_up": compare.WARM_UP,
                                                 "pause_ms": PAUSE_MS, "timed_call": compare.TIMED_CALL_JS})
    service.set_app_probes(["instructions"])
    service.start()
    try:
        with DesktopSession(name="instructions") as session, tempfile.TemporaryDirectory() as out:
            for n in range(args.rounds):
                for side in sides if n % 2 == 0 else sides[::-1]:
                    measure(session, service, side, args.calls, Path(out))
                print("round %d of %d: %s" % (n + 1, args.rounds, "; ".join(
                    "%s %s" % (side.name, ", ".join("%.0f" % v[-1] for v in side.samples.values()))
                    for side in sides)), file=sys.stderr, flush=True)
    finally:
        service.stop()
    compare.report(sides)
    program, baseline = sides
    for kind in ("web", "UI"):
        m = "instructions, %s process (per call)" % kind
        pairs = compare.paired(sides, m)
        print("  %s process, instructions per call, program / bare window: %.0f / %.0f, paired %.3f, range %.3f-%.3f"
              % (kind, statistics.median(program.samples[m]), statistics.median(baseline.samples[m]),
                 statistics.median(pairs), pairs[0], pairs[-1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
