#!/usr/bin/python3
"""Reminders the page schedules, shown by the desktop's notification server (dunst on the
session's own bus) at the program's next check."""

import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

from harness.dunst import Dunst  # noqa: E402
from harness.testcase import OPTIONS, ProgramTest, main  # noqa: E402

CHECK_INTERVAL = 30  # seconds between two checks of the program
MARGIN = 45          # start-up, a busy machine, the notification's way through the bus

# Ten minutes late, two hours late, one second ahead: in this order the reminder that must never
# appear sits between the two that must, so the last one's arrival shows it was passed over.
SCHEDULE = r"""
(function () {
  var now = Date.now();
  var items = [
    {at: now - 10 * 60 * 1000, title: "Stand-up in Raum 4", body: "Bring the week\u2019s plan \u2013 10:30", path: "/today"},
    {at: now - 2 * 60 * 60 * 1000, title: "Two hours ago", body: "Too late to be shown", path: "/today"},
    {at: now + 1000, title: "Water the plants", body: "Fern, basil and the ficus", path: "/week"}
  ];
  window.__voomiInvoke("schedule_notifications", {items: items}).then(
    function (value) { return {ok: value}; }, function (error) { return {error: String(error)}; }
  ).then(function (reply) { voomiReport("scheduled", {reply: reply, now: now}); });
})();
"""

PAGE = ("<!doctype html><html><head><meta charset='utf-8'><title>Voomi (reminders)</title>"
        "<script src='/voomi-report.js'></script><script src='/probe/schedule.js'></script>"
        "</head><body>Reminders</body></html>")


class Reminders(ProgramTest):

    def test_due_reminders_appear_once_in_the_pages_order_and_late_ones_never(self):
        self.wait_for_free_port()
        service = self.start_service()
        service.add_probe("schedule", SCHEDULE)
        service.add_page("/app", PAGE)
        session = self.start_session()
        dunst = Dunst(session).start()

        mark = service.report_mark()
        session.launch(OPTIONS.binary, name="voomi")
        scheduled = service.wait_for_report(lambda r: r.get("kind") == "scheduled", timeout=90, after=mark)
        self.assertEqual(scheduled["reply"], {"ok": None})

        # The next check shows the late one; the one a second ahead comes with it, or at the check
        # after when that next check came within its second.
        shown = dunst.wait_for(lambda n: any(r["summary"] == "Water the plants" for r in n),
                               timeout=CHECK_INTERVAL + 1 + MARGIN, what="the reminder due a second later")
        self.assertEqual([(r["summary"], r["body"]) for r in shown],
                         [("Stand-up in Raum 4", "Bring the week\u2019s plan \u2013 10:30"),
                          ("Water the plants", "Fern, basil and the ficus")])
        # Shown in list order, so a two-hours-late one would have come before the last one: dunst
        # holds exactly the two.
        self.assertEqual(dunst.received(), 2)
        for record in shown:
            self.assertEqual(record["app_name"], "Voomi")
            self.assertEqual(record["desktop_entry"], "com.lumbrafox.voomi.local")
        self.assertEqual(len({r["id"] for r in shown}), 2, "each reminder is a notification of its own")


if __name__ == "__main__":
    main()
