// The stand-in's small planner: the screens of the app's routes, moved between in place by
// window.__voomiNavigate (unless the page was loaded with ?hook=0), a task list that keeps the
// tray current through set_tray, a reminder through schedule_notifications and a sign-in button
// through sign_in_with_browser. Plain script, no framework.
(function () {
  "use strict";

  var SCREENS = {
    "/": "Today",
    "/week": "Week",
    "/month": "Month",
    "/stats": "Statistics",
    "/morning": "Morning Plan",
    "/evening": "Evening Review",
    "/settings": "Settings",
    "/task": "New Task"
  };
  var TRAY_TASKS = 8; // the tray lists this many; the rest are counted under "more"

  var base = typeof window.__VOOMI_URL__ === "string" ? window.__VOOMI_URL__ : location.origin + "/app";
  var tasks = [
    { title: "Plan the week", done: false },
    { title: "Write the quarterly report for the planning meeting on Thursday afternoon", done: false },
    { title: "Call the dentist", done: false },
    { title: "Water the plants", done: true }
  ];

  function invoke(name, args) {
    if (typeof window.__voomiInvoke !== "function") {
      return Promise.reject("no native side");
    }
    return window.__voomiInvoke(name, args);
  }

  function report(kind, extra) {
    if (typeof window.voomiReport === "function") window.voomiReport(kind, extra);
  }

  function say(text) {
    document.getElementById("status").textContent = text;
  }

  function routeOf(path) {
    var rest = path.indexOf("/app") === 0 ? path.slice(4) : path;
    return rest === "" ? "/" : rest;
  }

  function show(route) {
    var known = route in SCREENS;
    var shown = known ? route : "/"; // other addresses of the app show Today
    document.getElementById("screen-title").textContent = SCREENS[shown];
    document.getElementById("route").textContent = "/app" + (route === "/" ? "" : route);
    document.querySelectorAll("[data-screen]").forEach(function (section) {
      section.hidden = section.getAttribute("data-screen").split(" ").indexOf(shown) < 0;
    });
    document.querySelectorAll("a[data-route]").forEach(function (link) {
      link.classList.toggle("current", link.getAttribute("data-route") === route);
    });
    if (route === "/task") document.getElementById("new-task").focus();
  }

  // --- the tray ------------------------------------------------------------------------------
  function trayMenu() {
    var open = tasks.filter(function (t) { return !t.done; });
    var listed = open.slice(0, TRAY_TASKS).map(function (t) { return t.title; });
    var rest = open.length - listed.length;
    return {
      title: open.length ? " " + open.length + " due " : "",
      heading: open.length ? "Today: " + open.length + " open" : "Today: all done",
      tasks: listed,
      more: rest > 0 ? rest + " more\u2026" : null,
      newTask: "New Task",
      open: "Open Voomi",
      quit: "Quit Voomi"
    };
  }

  function updateTray() {
    var menu = trayMenu();
    return invoke("set_tray", { menu: menu }).then(
      function () { report("tray", { menu: menu }); },
      function (error) { report("tray", { menu: menu, error: String(error) }); });
  }

  function renderTasks() {
    var list = document.getElementById("tasks");
    list.textContent = "";
    tasks.forEach(function (task, index) {
      var item = document.createElement("li");
      var box = document.createElement("input");
      box.type = "checkbox";
      box.checked = task.done;
      box.id = "task-" + index;
      box.addEventListener("change", function () {
        task.done = box.checked;
        changed();
      });
      var label = document.createElement("label");
      label.htmlFor = box.id;
      label.textContent = task.title;
      item.appendChild(box);
      item.appendChild(label);
      if (task.done) item.className = "done";
      list.appendChild(item);
    });
  }

  function changed() {
    renderTasks();
    updateTray();
  }

  // --- the app's other native doors ----------------------------------------------------------
  function remindSoon() {
    var at = Date.now() + 60 * 1000;
    var items = [{ at: at, title: "Voomi", body: "Time for: " + (tasks[0] ? tasks[0].title : "a break"), path: "/" }];
    invoke("schedule_notifications", { items: items }).then(
      function () { say("A reminder is set for " + new Date(at).toLocaleTimeString() + "."); },
      function (error) { say("No reminder: " + error); });
  }

  function signIn() {
    var address = document.getElementById("sign-in").getAttribute("data-address");
    invoke("sign_in_with_browser", { url: new URL(address, location.href).href }).then(
      function () { say("Sign-in continues in your browser."); },
      function (error) { say("Sign-in failed: " + error); });
  }

  // --- wiring ----------------------------------------------------------------------------------
  function start() {
    document.getElementById("add-task").addEventListener("submit", function (event) {
      event.preventDefault();
      var input = document.getElementById("new-task");
      var title = input.value.trim();
      if (!title) return;
      tasks.unshift({ title: title, done: false });
      input.value = "";
      changed();
    });
    document.getElementById("remind").addEventListener("click", remindSoon);
    document.getElementById("sign-in").addEventListener("click", signIn);
    document.querySelectorAll("a[data-route]").forEach(function (link) {
      link.addEventListener("click", function (event) {
        if (!window.__voomiNavigate) return; // without the hook, the link loads the page
        event.preventDefault();
        window.__voomiNavigate(link.getAttribute("data-route"));
      });
    });
    show(routeOf(location.pathname));
    changed();
  }

  if (new URLSearchParams(location.search).get("hook") !== "0") {
    window.__voomiNavigate = function (route) {
      route = String(route);
      history.pushState({ route: route }, "", base + (route === "/" ? "" : route));
      show(route);
      report("navigated", { route: route });
    };
    window.addEventListener("popstate", function () { show(routeOf(location.pathname)); });
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
