// The gauge bench page: draws the frames the server streams, sends the mouse,
// the simulation variables, the scenario player and the radio's devices, and
// answers the radio's modal windows.
"use strict";

const $ = (id) => document.getElementById(id);
const gauges = {};  // id -> {canvas, context, width, height, drawing, pending}
const cursorOf = {none: "default", uparrow: "n-resize", downarrow: "s-resize", hand: "pointer"};

function showError(text) {
  const line = $("error");
  if (text) { line.textContent = text; line.hidden = false; } else { line.textContent = ""; line.hidden = true; }
}

function addLog(gauge, text) {
  const item = document.createElement("li");
  item.textContent = (gauge ? gauge + ": " : "") + text;
  const log = $("log");
  log.appendChild(item);
  while (log.children.length > 500) log.removeChild(log.firstChild);
  log.scrollTop = log.scrollHeight;
}

async function api(method, path, body) {
  const options = {method, headers: {}};
  if (body !== undefined) {
    options.headers["Content-Type"] = "application/json";
    options.body = JSON.stringify(body);
  }
  let reply;
  try {
    reply = await fetch(path, options);
  } catch (problem) {
    showError("the server cannot be reached: " + problem.message);
    return null;
  }
  let json = null;
  try { json = await reply.json(); } catch (_) { json = null; }
  if (!reply.ok) {
    showError((json && json.error) || ("HTTP " + reply.status));
    return null;
  }
  showError("");
  return json;
}

// -- frames

function base64Bytes(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// What waits while a frame is being drawn: a newer frame replaces it (its
// input number is never lower); an input confirmation, which says the
// picture stayed as it was, raises the input number of what waits.
function merged(waiting, item) {
  if (!waiting || item.png !== undefined) return item;
  return {...waiting, input: Math.max(waiting.input, item.input)};
}

// Draws a frame ({seq, input, x, y, w, h, png, over}: the box of the picture
// that changed, at x, y; the whole picture on a page's first frame of a
// gauge)
// or takes an input confirmation ({input}: the inputs up to it left the
// picture as it was), in the order they came, and only then sets the
// canvas's data-seq and data-input.
async function show(gauge, item) {
  if (gauge.drawing) { gauge.pending = merged(gauge.pending, item); return; }
  gauge.drawing = true;
  try {
    while (item) {
      if (item.png !== undefined) {
        const bitmap = await createImageBitmap(new Blob([base64Bytes(item.png)], {type: "image/png"}));
        const x = item.x || 0, y = item.y || 0;
        // A frame "over" holds only the pixels that changed (opaque), the
        // others transparent: drawn over the canvas, it leaves them as they are.
        if (!item.over) gauge.context.clearRect(x, y, item.w || gauge.canvas.width, item.h || gauge.canvas.height);
        gauge.context.drawImage(bitmap, x, y);
        bitmap.close();
        gauge.canvas.dataset.seq = String(item.seq);
      }
      gauge.canvas.dataset.input = String(Math.max(Number(gauge.canvas.dataset.input) || 0, item.input));
      item = gauge.pending;
      gauge.pending = null;
    }
  } finally {
    gauge.drawing = false;
  }
}

// -- sounds

function soundElement(id) { return $("sounds").querySelector('audio[data-id="' + CSS.escape(id) + '"]'); }

function onSound(note) {
  let audio = soundElement(note.id);
  if (note.action === "stop") {
    if (audio) { audio.pause(); audio.remove(); }
    return;
  }
  // The gauge's volume control turned while the sound plays.
  if (note.action === "volume") {
    if (audio) audio.volume = Math.max(0, Math.min(1, note.volume));
    return;
  }
  if (!audio) {
    audio = document.createElement("audio");
    audio.dataset.id = note.id;
    $("sounds").appendChild(audio);
  }
  audio.dataset.gauge = note.gauge;
  audio.dataset.kind = note.kind;
  audio.loop = !!note.loop;
  audio.src = note.url + "?t=" + Date.now();
  audio.volume = Math.max(0, Math.min(1, note.volume));
  // A sound that was playing before this page came: at its present place.
  if (note.elapsed > 0) {
    audio.addEventListener("loadedmetadata", () => {
      if (Number.isFinite(audio.duration) && audio.duration > 0)
        audio.currentTime = note.loop ? note.elapsed % audio.duration : Math.min(note.elapsed, audio.duration);
    }, {once: true});
  }
  audio.play().catch((problem) => {
    // A play() cut short because the sound was replaced or stopped (a click
    // played again) is no failure: the newer play() goes on.
    if (problem.name === "AbortError") return;
    if (problem.name === "NotAllowedError") addLog(note.gauge, "the browser did not play " + note.id + " (click the page once to allow sound)");
    else addLog(note.gauge, "the browser could not play " + note.id + ": " + problem.message);
  });
  if (note.kind === "click") audio.addEventListener("ended", () => audio.remove(), {once: true});
}

// -- modal windows

let chosenName = null;
let listedFolder = null;  // the folder #file-list shows, as the server wrote it
// The file chooser's listings: one at a time, so that the server's folder
// last listed is the one the page shows; a folder asked for while one is
// being listed waits, and only the latest one asked waits.
const listing = {busy: false, wanted: null};

function openFileChooser(modal) {
  $("file-title").textContent = modal.title;
  $("file-filter").textContent = modal.filter ? "Files: " + modal.filter.split("|").filter((_, i) => i % 2 === 0).join(", ") : "";
  chosenName = null;
  $("file-chosen").textContent = "none";
  $("file-ok").disabled = true;
  // The chooser opens at the folder the gauge asked for, where it has one.
  if (modal.folder) $("file-folder").value = modal.folder;
  $("file-chooser").showModal();
  browse();
}

// Lists the folder in #file-folder. A reply whose folder is no longer the
// one asked for last is dropped, and the field is left as the person typed
// it when they changed it while the listing was on its way.
async function browse() {
  listing.wanted = $("file-folder").value;
  if (listing.busy) return;
  listing.busy = true;
  try {
    while (listing.wanted !== null) {
      const asked = listing.wanted;
      listing.wanted = null;
      const reply = await api("GET", "/api/files?folder=" + encodeURIComponent(asked));
      if (reply && listing.wanted === null) showListing(reply, asked);
    }
  } finally {
    listing.busy = false;
  }
}

function showListing(reply, asked) {
  if ($("file-folder").value === asked) $("file-folder").value = reply.folder;
  listedFolder = reply.folder;
  const list = $("file-list");
  list.textContent = "";
  chosenName = null;
  $("file-ok").disabled = true;
  $("file-chosen").textContent = "none";
  if (reply.folder !== "/") reply.entries.unshift({name: "..", dir: true});
  for (const entry of reply.entries) {
    const item = document.createElement("li");
    item.dataset.name = entry.name;
    item.textContent = entry.name;
    if (entry.dir) item.classList.add("dir");
    item.addEventListener("click", () => {
      for (const other of list.children) other.classList.remove("selected");
      item.classList.add("selected");
      if (entry.dir) {
        chosenName = null;
        $("file-ok").disabled = true;
        $("file-chosen").textContent = "none (double-click a folder to open it)";
      } else {
        chosenName = entry.name;
        $("file-ok").disabled = false;
        $("file-chosen").textContent = entry.name;
      }
    });
    item.addEventListener("dblclick", () => {
      if (!entry.dir) return;
      const folder = listedFolder.replace(/\/+$/, "");
      $("file-folder").value = entry.name === ".." ? (folder.replace(/\/[^/]*$/, "") || "/") : folder + "/" + entry.name;
      browse();
    });
    list.appendChild(item);
  }
}

function openMessageBox(modal) {
  $("message-caption").textContent = modal.caption;
  $("message-text").textContent = modal.text;
  const row = $("message-buttons");
  row.textContent = "";
  for (const answer of modal.buttons) {
    const button = document.createElement("button");
    button.dataset.answer = answer;
    button.textContent = answer.charAt(0).toUpperCase() + answer.slice(1);
    button.addEventListener("click", () => api("POST", "/api/modal", {answer}));
    row.appendChild(button);
  }
  $("message-box").showModal();
}

function closeModals() {
  for (const id of ["file-chooser", "message-box"]) if ($(id).open) $(id).close();
}

// -- the mouse on the gauges

const held = {gauge: null};

function gaugePoint(gauge, event) {
  const box = gauge.canvas.getBoundingClientRect();
  return {x: Math.floor(event.clientX - box.left), y: Math.floor(event.clientY - box.top)};
}

function setUpCanvas(info) {
  let canvas = $("gauge-" + info.id);
  // A gauge the page has no place for (a panel configuration's window):
  // a figure of its own after the others.
  if (!canvas) {
    const figure = document.createElement("figure");
    canvas = document.createElement("canvas");
    canvas.id = "gauge-" + info.id;
    canvas.dataset.seq = "0";
    canvas.dataset.input = "0";
    const caption = document.createElement("figcaption");
    caption.textContent = info.id === "window" ? "panel window " + info.name : info.name;
    figure.append(canvas, caption);
    $("gauges").appendChild(figure);
  }
  canvas.width = info.width;
  canvas.height = info.height;
  canvas.style.width = info.width + "px";
  canvas.style.height = info.height + "px";
  const gauge = {canvas, context: canvas.getContext("2d"), width: info.width, height: info.height, drawing: false, pending: null};
  gauges[info.id] = gauge;
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  canvas.addEventListener("mousedown", (event) => {
    if (event.button !== 0 && event.button !== 2) return;
    event.preventDefault();
    const point = gaugePoint(gauge, event);
    const button = event.button === 2 ? "right" : "left";
    held.gauge = info.id; held.x = point.x; held.y = point.y; held.button = button;
    point.pageX = event.clientX; point.pageY = event.clientY;
    // What the press changed may change the tooltip: it is asked again.
    api("POST", "/api/mouse", {gauge: info.id, x: point.x, y: point.y, button, action: "down"}).then(() => ask(point));
  });
  canvas.addEventListener("mouseup", (event) => {
    const point = gaugePoint(gauge, event);
    point.pageX = event.clientX; point.pageY = event.clientY;
    setTimeout(() => ask(point), 50);  // after the release has been applied
  });
  let asking = false, again = null;
  const ask = async (point) => {
    if (asking) { again = point; return; }
    asking = true;
    while (point) {
      const reply = await fetch("/api/hover?gauge=" + info.id + "&x=" + point.x + "&y=" + point.y)
        .then((r) => (r.ok ? r.json() : null)).catch(() => null);
      if (reply && gauge.hovering) {
        canvas.style.cursor = cursorOf[reply.cursor] || "default";
        const tip = $("tooltip");
        if (reply.tooltip !== null && reply.tooltip !== undefined) {
          tip.textContent = reply.tooltip;
          tip.style.left = (point.pageX + 12) + "px";
          // While a button is held the tip stands above the pointer, clear of
          // the knob or button it turns.
          const above = held.gauge === info.id;
          tip.style.top = (above ? point.pageY - 34 : point.pageY + 16) + "px";
          tip.hidden = false;
          // The radio's presets take a file with a right click: said beside
          // the gauge's own tooltip, where the person looks.
          const hint = $("tooltip-hint");
          hint.hidden = !(info.id === "radio" && /Preset #/.test(reply.tooltip));
          hint.style.left = tip.style.left;
          hint.style.top = (above ? point.pageY - 58 : point.pageY + 40) + "px";
        } else {
          tip.hidden = true;
          $("tooltip-hint").hidden = true;
        }
      }
      point = again;
      again = null;
    }
    asking = false;
  };
  canvas.addEventListener("mousemove", (event) => {
    gauge.hovering = true;
    const point = gaugePoint(gauge, event);
    if (point.x < 0 || point.y < 0 || point.x >= info.width || point.y >= info.height) return;
    point.pageX = event.clientX; point.pageY = event.clientY;
    ask(point);
  });
  canvas.addEventListener("mouseleave", () => {
    gauge.hovering = false;
    $("tooltip").hidden = true;
    $("tooltip-hint").hidden = true;
  });
}

window.addEventListener("mouseup", () => {
  if (!held.gauge) return;
  const {gauge, x, y, button} = held;
  held.gauge = null;
  api("POST", "/api/mouse", {gauge, x, y, button, action: "up"});
});

// -- the inspector: each gauge's elements and mouse rectangles outlined over
// its picture; a click on an outline reads that record's words.

const inspector = {on: false, timer: null, shapes: {}};

function overlayOf(gauge) {
  const canvas = $("gauge-" + gauge);
  let overlay = canvas.parentNode.querySelector("canvas.overlay");
  if (!overlay) {
    overlay = document.createElement("canvas");
    overlay.className = "overlay";
    overlay.dataset.gauge = gauge;
    overlay.width = canvas.width; overlay.height = canvas.height;
    overlay.style.width = canvas.style.width; overlay.style.height = canvas.style.height;
    canvas.parentNode.insertBefore(overlay, canvas.nextSibling);
    overlay.addEventListener("click", (event) => inspectAt(gauge, overlay, event));
  }
  return overlay;
}

function drawOutlines(gauge, shapes) {
  const overlay = overlayOf(gauge), context = overlay.getContext("2d");
  context.clearRect(0, 0, overlay.width, overlay.height);
  context.font = "10px monospace";
  context.lineWidth = 1;
  for (const element of shapes.elements) {
    context.strokeStyle = element.hidden ? "rgba(150,150,150,0.7)" : "rgba(0,220,255,0.9)";
    context.setLineDash([3, 2]);
    if (element.width > 0 && element.height > 0) context.strokeRect(element.x + 0.5, element.y + 0.5, element.width - 1, element.height - 1);
    else { context.beginPath(); context.arc(element.x, element.y, 4, 0, 2 * Math.PI); context.stroke(); }
    context.fillStyle = context.strokeStyle;
    context.fillText("E" + element.number, element.x + 2, element.y + 10);
  }
  context.setLineDash([]);
  for (const rectangle of shapes.rectangles) {
    context.strokeStyle = "rgba(255,210,0,0.9)";
    context.strokeRect(rectangle.x + 0.5, rectangle.y + 0.5, rectangle.width - 1, rectangle.height - 1);
    context.fillStyle = context.strokeStyle;
    context.fillText("R" + rectangle.number, rectangle.x + 2, rectangle.y + rectangle.height - 2);
  }
}

// The gauges the inspector reads: each of the bench's own (a panel window is
// a picture of several).
const inspectable = () => Object.keys(gauges).filter((gauge) => gauge !== "window");

async function refreshOutlines() {
  for (const gauge of inspectable()) {
    const shapes = await fetch("/api/inspect?gauge=" + gauge).then((r) => (r.ok ? r.json() : null)).catch(() => null);
    if (!shapes || !inspector.on) continue;
    inspector.shapes[gauge] = shapes;
    drawOutlines(gauge, shapes);
  }
}

// The smallest outline under the point; of the same size, a mouse rectangle
// before an element, and the child (which takes the click) before its parent.
async function inspectAt(gauge, overlay, event) {
  const box = overlay.getBoundingClientRect();
  const x = Math.floor(event.clientX - box.left), y = Math.floor(event.clientY - box.top);
  const shapes = inspector.shapes[gauge];
  if (!shapes) return;
  const inside = (s) => s.width > 0 && s.height > 0 && x >= s.x && y >= s.y && x < s.x + s.width && y < s.y + s.height;
  const near = (s) => (s.width === 0 || s.height === 0) && Math.abs(x - s.x) <= 4 && Math.abs(y - s.y) <= 4;
  const found = [
    ...shapes.rectangles.filter(inside).map((s) => ({record: "rectangle", shape: s})),
    ...shapes.elements.filter((s) => inside(s) || near(s)).map((s) => ({record: "element", shape: s})),
  ].sort((a, b) => a.shape.width * a.shape.height - b.shape.width * b.shape.height ||
                   (a.shape.type === "child" ? 0 : 1) - (b.shape.type === "child" ? 0 : 1));
  if (!found.length) return;
  const {record, shape} = found[0];
  const reply = await api("GET", "/api/inspect?gauge=" + gauge + "&record=" + record + "&number=" + shape.number);
  if (!reply) return;
  const about = record === "element"
    ? `${shape.kind}, bitmap ${shape.bitmap}, ${shape.hidden ? "hidden" : "shown"}, value ${shape.value === null ? "none" : JSON.stringify(shape.value)}`
    : `${shape.type}, cursor ${shape.cursor}, help id ${shape.help_id}, tooltip ${shape.tooltip === null ? "none" : JSON.stringify(shape.tooltip)}`;
  $("inspector-words").textContent = `${gauge} ${reply.record} (${about}) at ${reply.address}\n` +
    reply.words.map((w) => `  word ${String(w.word).padStart(2)}: ${w.hex}`).join("\n");
  $("inspector-words").hidden = false;
}

function setInspecting(on) {
  inspector.on = on;
  clearInterval(inspector.timer);
  for (const gauge of inspectable()) {
    const overlay = overlayOf(gauge);
    overlay.classList.toggle("inspecting", on);
    if (!on) overlay.getContext("2d").clearRect(0, 0, overlay.width, overlay.height);
  }
  if (on) { refreshOutlines(); inspector.timer = setInterval(refreshOutlines, 500); }
}

// -- controls

function numberOf(id) { return Number($(id).value); }

// The page's element id of a variable field: wind_speed is #wind-speed.
const fieldId = (name) => name.replace(/_/g, "-");

// The simulation variable fields, one for each field of the server's table
// ({name, label, unit, step, minimum, value}), each a label, a number and a
// unit, before the map; a change sends the field's value.
function setUpVariableFields(fields) {
  const map = $("map");
  for (const field of fields) {
    const input = document.createElement("input");
    input.type = "number";
    input.id = fieldId(field.name);
    input.step = String(field.step);
    if (field.minimum !== null) input.min = String(field.minimum);
    input.value = String(field.value);
    const label = document.createElement("label");
    label.append(field.label + " ", input, " " + field.unit);
    map.parentNode.insertBefore(label, map);
    input.addEventListener("change", () => {
      const value = Number(input.value);
      if (input.value === "" || !Number.isFinite(value)) { showError(field.label + " must be a number"); return; }
      api("POST", "/api/variables", {[field.name]: value});
    });
  }
  // The map sets the latitude and longitude fields, where the table has both.
  if ($("latitude") && $("longitude")) setUpMap();
}

function drawMap() {
  const map = $("map"), context = map.getContext("2d");
  context.fillStyle = "#123"; context.fillRect(0, 0, map.width, map.height);
  context.strokeStyle = "#345";
  for (let lon = -180; lon <= 180; lon += 30) { const x = (lon + 180) / 360 * map.width; context.beginPath(); context.moveTo(x, 0); context.lineTo(x, map.height); context.stroke(); }
  for (let lat = -90; lat <= 90; lat += 30) { const y = (90 - lat) / 180 * map.height; context.beginPath(); context.moveTo(0, y); context.lineTo(map.width, y); context.stroke(); }
  const x = (numberOf("longitude") + 180) / 360 * map.width, y = (90 - numberOf("latitude")) / 180 * map.height;
  context.fillStyle = "#fc3"; context.beginPath(); context.arc(x, y, 3, 0, 2 * Math.PI); context.fill();
}

function setUpMap() {
  for (const id of ["latitude", "longitude"]) $(id).addEventListener("change", drawMap);
  $("map").addEventListener("click", async (event) => {
    const box = $("map").getBoundingClientRect();
    const lon = Math.round(((event.clientX - box.left) / box.width * 360 - 180) * 100) / 100;
    const lat = Math.round((90 - (event.clientY - box.top) / box.height * 180) * 100) / 100;
    if (await api("POST", "/api/variables", {latitude: lat, longitude: lon})) {
      $("latitude").value = lat; $("longitude").value = lon; drawMap();
    }
  });
  $("map").hidden = false;
  drawMap();
}

function setUpControls() {
  const scenario = (action) => api("POST", "/api/scenario", {action, name: $("scenario").value, speed: numberOf("scenario-speed"),
                                                             fresh: !$("scenario-current").checked});
  $("inspect").addEventListener("change", () => setInspecting($("inspect").checked));
  $("record-start").addEventListener("click", async () => {
    if (!(await api("POST", "/api/record", {action: "start", gauge: $("record-gauge").value}))) return;
    $("record-start").disabled = true;
    $("record-stop").disabled = false;
  });
  $("record-stop").addEventListener("click", async () => {
    const reply = await api("POST", "/api/record", {action: "stop"});
    $("record-start").disabled = false;
    $("record-stop").disabled = true;
    if (!reply) return;
    $("recording").textContent = reply.script;
    $("recording-section").hidden = false;
    $("record-download").hidden = false;
  });
  for (const button of document.querySelectorAll("button.restart"))
    button.addEventListener("click", () => api("POST", "/api/gauge", {gauge: button.dataset.gauge, action: "restart"}));
  $("scenario-play").addEventListener("click", () => scenario("play"));
  $("scenario-pause").addEventListener("click", () => scenario("pause"));
  $("scenario-step").addEventListener("click", () => scenario("step"));
  $("disc-insert").addEventListener("click", () => api("POST", "/api/device", {action: "insert", tracks: numberOf("disc-tracks")}));
  $("disc-eject").addEventListener("click", () => api("POST", "/api/device", {action: "eject"}));
  $("door-open").addEventListener("click", () => api("POST", "/api/device", {action: "open-door"}));
  $("mixer").addEventListener("change", () => api("POST", "/api/device", {action: "mixer", name: $("mixer").value}));
  $("file-browse").addEventListener("click", browse);
  $("file-folder").addEventListener("keydown", (event) => { if (event.key === "Enter") { event.preventDefault(); browse(); } });
  $("file-ok").addEventListener("click", () => {
    if (!chosenName) return;
    const folder = listedFolder.replace(/\/+$/, "");
    api("POST", "/api/modal", {path: folder + "/" + chosenName});
  });
  $("file-cancel").addEventListener("click", () => api("POST", "/api/modal", {cancel: true}));
  // Escape on a dialog cancels the radio's window rather than only hiding it.
  $("file-chooser").addEventListener("cancel", (event) => { event.preventDefault(); api("POST", "/api/modal", {cancel: true}); });
  $("message-box").addEventListener("cancel", (event) => { event.preventDefault(); api("POST", "/api/modal", {cancel: true}); });
}

// -- the event stream

// The stream comes back by itself after any end: the browser retries a
// stream that broke, but gives up on one the server refused (a server that
// is stopping, or not started yet), so the page makes a new one after a
// short wait that grows to a few seconds. Once it is open again the page
// asks the server what it has now: the new server's frames arrive first on
// the stream, its variables and scenarios are asked for, and sounds of the
// server before are stopped.
let stream = null;
let retryDelay = 250;
let everOpen = false;

function connect() {
  stream = new EventSource("/api/events");
  stream.addEventListener("open", () => {
    $("status").textContent = "live";
    retryDelay = 250;
    // A new server counts its inputs from 0 again.
    if (everOpen) for (const gauge of Object.values(gauges)) gauge.canvas.dataset.input = "0";
    if (everOpen) refreshFromServer();
    everOpen = true;
  });
  stream.addEventListener("error", () => {
    $("status").textContent = "reconnecting…";
    if (stream.readyState !== EventSource.CLOSED) return;  // the browser retries this one itself
    stream.close();
    setTimeout(connect, retryDelay);
    retryDelay = Math.min(retryDelay * 2, 4000);
  });
  stream.addEventListener("frame", (event) => {
    const frame = JSON.parse(event.data);
    const gauge = gauges[frame.gauge];
    if (gauge) show(gauge, frame);
  });
  stream.addEventListener("input", (event) => {
    const confirmed = JSON.parse(event.data);
    const gauge = gauges[confirmed.gauge];
    if (gauge) show(gauge, {input: confirmed.input});
  });
  stream.addEventListener("log", (event) => { const line = JSON.parse(event.data); addLog(line.gauge, line.text); });
  stream.addEventListener("modal", (event) => {
    const modal = JSON.parse(event.data);
    closeModals();
    if (modal.kind === "open-file") openFileChooser(modal); else openMessageBox(modal);
  });
  stream.addEventListener("modal-closed", closeModals);
  stream.addEventListener("sound", (event) => onSound(JSON.parse(event.data)));
}

// The fields show the variables as the panels hold them, whoever set them
// (a scenario among others); a field being typed in is left alone.
async function refreshVariables() {
  const reply = await fetch("/api/variables").then((r) => (r.ok ? r.json() : null)).catch(() => null);
  if (!reply) return;
  for (const field of reply.fields) {
    const input = $(fieldId(field.name));
    if (input && document.activeElement !== input && Number(input.value) !== field.value) input.value = String(field.value);
  }
  if ($("latitude") && $("longitude")) drawMap();
}

async function refreshFromServer() {
  for (const audio of $("sounds").querySelectorAll("audio")) { audio.pause(); audio.remove(); }
  closeModals();
  await refreshVariables();
}

async function start() {
  setUpControls();
  const list = await api("GET", "/api/gauges");
  if (list) for (const info of list.gauges) setUpCanvas(info);
  const variables = await api("GET", "/api/variables");
  if (variables) setUpVariableFields(variables.fields);
  const scenarios = await api("GET", "/api/scenarios");
  if (scenarios) for (const name of scenarios.scenarios) {
    const option = document.createElement("option");
    option.value = name; option.textContent = name;
    $("scenario").appendChild(option);
  }
  connect();
  setInterval(() => { if (stream && stream.readyState === EventSource.OPEN) refreshVariables(); }, 1000);
}

start();
