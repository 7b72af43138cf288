// kdscan's scan page.  One state object, one render from it, every server
// call in `api`.  The scan area is kept in the source's own units (pixels at
// the model's base resolution, as the scanner's information block counts
// them) and turned into output pixels at the chosen resolution and zoom the
// way the driver does: truncating, the width a multiple of eight.
"use strict";

const TEXTS = {
  en: {
    previewTitle: "Preview", previewEmpty: "Press Preview to see the glass.", previewButton: "Preview",
    wholeButton: "Whole area", settingsTitle: "Settings", source: "Source", type: "Type",
    resolution: "Resolution (dpi)", zoom: "Zoom (%)", brightness: "Brightness", halftone: "Halftone",
    dropout: "Drop-out colour", gamma: "Density correction", correction: "Colour correction",
    sequence: "Colour sequence", sharpness: "Sharpness", mode: "Scan mode", scanButton: "Scan",
    scanAll: "Scan every sheet", cancelButton: "Cancel", pagesTitle: "Pages", pagesEmpty: "No pages yet.",
    downloadPdf: "Download all as PDF",
    searchablePdf: "Searchable PDF, text read in", textNone: "no text", textEng: "English", textJpn: "Japanese",
    textBoth: "English and Japanese", readingText: (n) => `Reading the text of ${n} page(s)…`,
    textReady: "The searchable PDF is downloaded.", textFailed: "No searchable PDF: ",
    areaHint: "Drag on the preview to draw the area; drag it to move it, its edges to resize it. Keys: arrows move, Shift+arrows resize.",
    idle: "Ready", busyOther: "In use by another client: one job at a time", busyMine: "Scanning",
    unitFeeder: "document feeder", unitTransparency: "transparency unit", units: "with", noUnits: "no option unit",
    areaSize: (mm, inch, px) => `${mm} mm · ${inch} in · ${px} pixels`,
    previewing: "Taking the preview…", scanningPage: (n) => `Scanning page ${n}…`, pageDone: (n) => `${n} page(s) scanned`,
    cancelling: "Cancelling…", cancelled: "Cancelled; the page in progress was not kept.",
    feederDone: (n) => `The feeder is empty: ${n} page(s) scanned.`,
    up: "Earlier", down: "Later", remove: "Delete", page: (n) => `Page ${n}`,
    rejected: "The scanner cannot scan with these settings: ", busy: "The scanner is busy with another job; try again when it has ended.",
    forbidden: "The request was refused; reload the page.", failed: "The scan failed: ",
    values: {
      flatbed: "Document table", feeder: "Document feeder (ADF)", transparency: "Transparency unit",
      full: "Full colour", "256": "256 colours", "64": "64 colours", "8": "8 colours", grey256: "256-level grey",
      grey16: "16-level grey", grey4: "4-level grey", mono: "Monochrome",
      a: "Halftone A (hard tone)", b: "Halftone B (soft tone)", c: "Halftone C (screen)", "dither-a": "Dither A (Bayer)",
      "dither-b": "Dither B (spiral)", "dither-c": "Dither C (4×4 dot)", "dither-d": "Dither D (8×4 dot)", none: "None",
      red: "Red", green: "Green", blue: "Blue",
      "crt-a": "CRT A (line art)", "crt-b": "CRT B (multi-level display)", "printer-a": "Printer A (high density)",
      "printer-b": "Printer B (low density)", "printer-c": "Printer C (text and pictures)",
      crt: "CRT display", impact: "Impact printer", thermal: "Thermal-transfer printer", inkjet: "Ink-jet printer",
      line: "Line-sequential", page: "Page-sequential", normal: "Normal", fast: "High speed",
    },
    codes: {
      2: "The scanner is not ready. Check the connection and try again.",
      17: "The scanner is not ready. Check the connection and try again.",
      33: "The scanner driver cannot reach the scanner device.", 34: "The scanner driver cannot reach the scanner device.",
      65: "The server could not write the scan file.", 66: "The server could not write the scan file.",
      69: "The server has not enough free disk space for this scan.",
      81: "The document feeder is not ready. Load the sheets correctly and try again.",
      97: "The transparency unit is not ready. Set it correctly and try again.",
      129: "The scan was cancelled.", 161: "The driver could not open one of its dialogs.",
      162: "Not enough memory for this scan. Choose a smaller area or a lower resolution.",
    },
  },
  ja: {
    previewTitle: "プレビュー", previewEmpty: "［プレビュー］を押すと原稿台を表示します。", previewButton: "プレビュー",
    wholeButton: "全体", settingsTitle: "設定", source: "原稿の位置", type: "表現色", resolution: "解像度 (dpi)",
    zoom: "倍率 (%)", brightness: "明るさ", halftone: "中間調", dropout: "ドロップアウトカラー", gamma: "濃度補正",
    correction: "色補正", sequence: "色の読み取り", sharpness: "シャープネス", mode: "読み取りモード",
    scanButton: "スキャン", scanAll: "すべての原稿をスキャン", cancelButton: "キャンセル", pagesTitle: "ページ",
    pagesEmpty: "まだページはありません。", downloadPdf: "すべてを PDF でダウンロード",
    searchablePdf: "検索できる PDF、文字の言語", textNone: "なし", textEng: "英語", textJpn: "日本語",
    textBoth: "英語と日本語", readingText: (n) => `${n} ページの文字を読み取り中…`,
    textReady: "検索できる PDF をダウンロードしました。", textFailed: "検索できる PDF を作れませんでした：",
    areaHint: "プレビューをドラッグして範囲を描きます。範囲はドラッグで移動、辺で大きさを変えられます。キー：矢印で移動、Shift+矢印で大きさ。",
    idle: "待機中", busyOther: "別のクライアントが使用中です（ジョブは一度に一つ）", busyMine: "スキャン中",
    unitFeeder: "ADF", unitTransparency: "透過原稿ユニット", units: "装着：", noUnits: "オプションユニットなし",
    areaSize: (mm, inch, px) => `${mm} mm · ${inch} インチ · ${px} ドット`,
    previewing: "プレビュー中…", scanningPage: (n) => `${n} ページ目をスキャン中…`, pageDone: (n) => `${n} ページをスキャンしました`,
    cancelling: "キャンセル中…", cancelled: "キャンセルしました。スキャン中のページは保存されません。",
    feederDone: (n) => `ADF の原稿がなくなりました（${n} ページ）。`,
    up: "前へ", down: "後へ", remove: "削除", page: (n) => `${n} ページ`,
    rejected: "この設定ではスキャンできません：", busy: "スキャナは別のジョブを実行中です。終わってから再度実行してください。",
    forbidden: "要求が拒否されました。ページを再読み込みしてください。", failed: "スキャンできませんでした：",
    values: {
      flatbed: "原稿台", feeder: "ADF（自動原稿送り装置）", transparency: "透過原稿ユニット",
      full: "フルカラー", "256": "256色カラー", "64": "64色カラー", "8": "8色カラー", grey256: "256階調グレー",
      grey16: "16階調グレー", grey4: "4階調グレー", mono: "モノクロ",
      a: "ハーフトーンA（硬調）", b: "ハーフトーンB（軟調）", c: "ハーフトーンC（網点）", "dither-a": "ディザA（ベイヤー）",
      "dither-b": "ディザB（渦巻）", "dither-c": "ディザC（4×4網点）", "dither-d": "ディザD（8×4網点）", none: "なし",
      red: "赤", green: "緑", blue: "青",
      "crt-a": "CRT A（線画）", "crt-b": "CRT B（多階調表示）", "printer-a": "プリンタA（高濃度）",
      "printer-b": "プリンタB（低濃度）", "printer-c": "プリンタC（文字・写真）",
      crt: "CRTディスプレイ", impact: "インパクトプリンタ", thermal: "熱転写プリンタ", inkjet: "インクジェットプリンタ",
      line: "線順次", page: "面順次", normal: "普通", fast: "高速",
    },
    codes: {
      2: "スキャナの準備ができていません。接続を確認して、再度実行してください。",
      17: "スキャナの準備ができていません。接続を確認して、再度実行してください。",
      33: "スキャナドライバが見つかりません。", 34: "スキャナドライバが見つかりません。",
      65: "サーバーでスキャンファイルを書き込めませんでした。", 66: "サーバーでスキャンファイルを書き込めませんでした。",
      69: "サーバーのディスクの空き容量が足りません。",
      81: "ADFの準備ができていません。正しくセットして、再度実行してください。",
      97: "透過原稿ユニットの準備ができていません。正しくセットして、再度実行してください。",
      129: "キャンセルしました。", 161: "ドライバのダイアログを作成できませんでした。",
      162: "メモリが足りません。範囲を小さくするか、解像度を下げてください。",
    },
  },
};

const language = (navigator.languages || [navigator.language || "en"]).some((l) => /^ja\b/i.test(l)) ? "ja" : "en";
const T = TEXTS[language];

const state = {
  token: "",
  scanner: null,          // GET /kdscan/scanner
  settings: null,         // the model's settings and limits
  values: {},             // the form's values
  area: null,             // {x, y, w, h} in base-resolution pixels of the source
  picture: false,         // a preview is shown
  job: null,              // our job while it runs
  busyElsewhere: false,
  cancelling: false,
  progress: 0,
  pagesThisJob: 0,
  message: "", error: false,
  pages: [],              // in the order the user chose
};

// ---- the server ----
const api = {
  async json(method, path, form) {
    const options = { method, headers: { "X-KDScan-Token": state.token }, credentials: "same-origin" };
    if (form) {
      options.headers["Content-Type"] = "application/x-www-form-urlencoded";
      options.body = new URLSearchParams(form).toString();
    }
    const response = await fetch(path, options);
    let body = {};
    try { body = await response.json(); } catch (e) { body = {}; }
    return { status: response.status, body };
  },
  session: () => api.json("GET", "/kdscan/session"),
  scanner: () => api.json("GET", "/kdscan/scanner"),
  progress: () => api.json("GET", "/kdscan/progress"),
  pages: () => api.json("GET", "/kdscan/pages"),
  preview: (source) => api.json("POST", "/kdscan/preview", { source }),
  createJob: (form) => api.json("POST", "/kdscan/jobs", form),
  nextPage: (job) => api.json("POST", `/kdscan/jobs/${encodeURIComponent(job)}/next`),
  cancel: (job) => fetch(`/eSCL/ScanJobs/${encodeURIComponent(job)}`, { method: "DELETE", headers: { "X-KDScan-Token": state.token } }),
  deletePage: (id) => api.json("DELETE", `/kdscan/pages/${id}`),
  async scannerState() {
    const response = await fetch("/eSCL/ScannerStatus");
    const xml = new DOMParser().parseFromString(await response.text(), "application/xml");
    const node = xml.getElementsByTagNameNS("http://www.pwg.org/schemas/2010/12/sm", "State")[0];
    return node ? node.textContent : "";
  },
};

// ---- geometry ----
function sourceArea() {
  const s = state.settings;
  const areas = s.areas;
  return areas[state.values.source] || areas.flatbed;
}
function scale() { return Number(state.values.resolution) * Number(state.values.zoom); }   // dpi × percent
function toOutput(base) { return Math.floor(Math.floor(scale() * base / state.settings.base) / 100); }
function toBase(output) { return Math.ceil(output * 100 * state.settings.base / scale()); }

// The area in output pixels as the scan will have it, within the model's limits.
function outputArea() {
  const [W, H] = sourceArea();
  const s = state.settings;
  const a = state.area;
  const ex = toOutput(W), ey = toOutput(H);
  const left = Math.min(toOutput(a.x), Math.max(0, ex - s.minArea[0]));
  const top = Math.min(toOutput(a.y), Math.max(0, ey - s.minArea[1]));
  const limitW = s.outputLimit[0] === 0xFFFF ? ex - left : Math.min(s.outputLimit[0], ex - left);
  const limitH = s.outputLimit[1] === 0xFFFF ? ey - top : Math.min(s.outputLimit[1], ey - top);
  let width = Math.min(toOutput(a.w), limitW);
  width = Math.max(s.minArea[0], Math.floor(width / 8) * 8);
  const height = Math.max(s.minArea[1], Math.min(toOutput(a.h), limitH));
  return { left, top, width, height };
}

function wholeArea() {
  const [W, H] = sourceArea();
  state.area = { x: 0, y: 0, w: W, h: H };
  limitArea();
}

// Keeps the area inside the source, at least the model's minimum, at most its output limits.
function limitArea() {
  const [W, H] = sourceArea();
  const s = state.settings;
  const a = state.area;
  const minW = toBase(s.minArea[0]), minH = toBase(s.minArea[1]);
  const maxW = s.outputLimit[0] === 0xFFFF ? W : Math.min(W, toBase(s.outputLimit[0]));
  const maxH = s.outputLimit[1] === 0xFFFF ? H : Math.min(H, toBase(s.outputLimit[1]));
  a.w = Math.max(minW, Math.min(a.w, maxW));
  a.h = Math.max(minH, Math.min(a.h, maxH));
  a.x = Math.max(0, Math.min(a.x, W - a.w));
  a.y = Math.max(0, Math.min(a.y, H - a.h));
}

// ---- the area by mouse, touch and keys ----
const drag = { mode: null, edge: "", startX: 0, startY: 0, start: null };

function pointInSource(event) {
  const frame = document.getElementById("preview-frame").getBoundingClientRect();
  const [W, H] = sourceArea();
  const x = Math.max(0, Math.min(1, (event.clientX - frame.left) / frame.width)) * W;
  const y = Math.max(0, Math.min(1, (event.clientY - frame.top) / frame.height)) * H;
  return { x, y };
}

function beginDrag(event) {
  if (event.button !== undefined && event.button !== 0) return;
  const point = pointInSource(event);
  const handle = event.target.closest(".handle");
  drag.mode = handle ? "resize" : event.target.closest("#selection") ? "move" : "draw";
  drag.edge = handle ? handle.dataset.edge : "";
  drag.startX = point.x;
  drag.startY = point.y;
  drag.start = { ...state.area };
  if (drag.mode === "draw") state.area = { x: point.x, y: point.y, w: 0, h: 0 };
  event.currentTarget.setPointerCapture(event.pointerId);
  event.preventDefault();
  document.getElementById("selection").focus({ preventScroll: true });
}

function moveDrag(event) {
  if (!drag.mode) return;
  const p = pointInSource(event);
  const s = drag.start;
  if (drag.mode === "move") {
    state.area = { ...s, x: s.x + p.x - drag.startX, y: s.y + p.y - drag.startY };
  } else if (drag.mode === "draw") {
    state.area = { x: Math.min(p.x, drag.startX), y: Math.min(p.y, drag.startY),
                   w: Math.abs(p.x - drag.startX), h: Math.abs(p.y - drag.startY) };
  } else {
    let left = s.x, top = s.y, right = s.x + s.w, bottom = s.y + s.h;
    if (drag.edge.includes("w")) left = Math.min(p.x, right);
    if (drag.edge.includes("e")) right = Math.max(p.x, left);
    if (drag.edge.includes("n")) top = Math.min(p.y, bottom);
    if (drag.edge.includes("s")) bottom = Math.max(p.y, top);
    state.area = { x: left, y: top, w: right - left, h: bottom - top };
  }
  limitArea();
  renderArea();
}

function endDrag() { drag.mode = null; }

function areaKey(event) {
  const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  const step = steps[event.key];
  if (!step) return;
  const unit = toBase(8);          // eight output pixels, the width's own step
  const a = state.area;
  if (event.shiftKey) { a.w += step[0] * unit; a.h += step[1] * unit; }
  else { a.x += step[0] * unit; a.y += step[1] * unit; }
  limitArea();
  renderArea();
  event.preventDefault();
}

// ---- rendering ----
function text(key, ...args) { const t = T[key]; return typeof t === "function" ? t(...args) : t; }
function valueText(name) { return T.values[name] || name; }
function $(id) { return document.getElementById(id); }

function fillSelect(select, values, labelOf) {
  const current = select.value;
  select.replaceChildren(...values.map((v) => {
    const option = document.createElement("option");
    option.value = String(v);
    option.textContent = labelOf ? labelOf(v) : String(v);
    return option;
  }));
  if (values.map(String).includes(current)) select.value = current;
}

function renderSettings() {
  const s = state.settings;
  const form = $("settings");
  const range = (low, high) => Array.from({ length: high - low + 1 }, (_, i) => low + i);
  fillSelect(form.source, s.sources, valueText);
  fillSelect(form.type, s.types, valueText);
  fillSelect(form.resolution, s.resolutions);
  form.zoom.min = s.zoom[0];
  form.zoom.max = s.zoom[1];
  fillSelect(form.brightness, range(s.brightness[0], s.brightness[1]), (v) => (v > 0 ? "+" : "") + v);
  fillSelect(form.halftone, s.halftones, valueText);
  fillSelect(form.dropout, s.dropouts, valueText);
  fillSelect(form.gamma, s.gammas, valueText);
  fillSelect(form.correction, s.corrections, valueText);
  fillSelect(form.sequence, s.sequences, valueText);
  const optionUnits = s.sharpness !== null;
  for (const label of form.querySelectorAll(".option-unit")) label.hidden = !optionUnits;
  if (optionUnits) {
    fillSelect(form.sharpness, range(s.sharpness[0], s.sharpness[1]), (v) => (v > 0 ? "+" : "") + v);
    fillSelect(form.mode, s.modes, valueText);
  }
  for (const [name, value] of Object.entries(state.values)) if (form[name]) form[name].value = String(value);
}

function renderArea() {
  if (!state.area) return;
  const [W, H] = sourceArea();
  const a = state.area;
  const box = $("selection").style;
  box.left = (100 * a.x / W) + "%";
  box.top = (100 * a.y / H) + "%";
  box.width = (100 * a.w / W) + "%";
  box.height = (100 * a.h / H) + "%";
  const frame = $("preview-frame");
  if (!state.picture) frame.style.aspectRatio = `${W} / ${H}`;
  const out = outputArea();
  const perInch = scale() / 100;
  const mm = (v) => (v / perInch * 25.4).toFixed(1);
  const inch = (v) => (v / perInch).toFixed(2);
  $("area-size").textContent = text("areaSize", `${mm(out.width)} × ${mm(out.height)}`,
                                    `${inch(out.width)} × ${inch(out.height)}`, `${out.width} × ${out.height}`);
}

function renderState() {
  const sc = state.scanner;
  if (!sc) return;
  $("scanner-name").textContent = sc.name;
  const units = [];
  if (sc.units.feeder) units.push(text("unitFeeder"));
  if (sc.units.transparency) units.push(text("unitTransparency"));
  $("scanner-model").textContent = `KD ${sc.settings.model} · ` + (units.length ? `${text("units")} ${units.join(", ")}` : text("noUnits"));
  const stateLine = $("scanner-state");
  stateLine.textContent = state.job ? text("busyMine") : state.busyElsewhere ? text("busyOther") : text("idle");
  stateLine.classList.toggle("busy", Boolean(state.job) || state.busyElsewhere);
  const working = Boolean(state.job);
  $("scan-button").disabled = working || state.busyElsewhere;
  $("preview-button").disabled = working || state.busyElsewhere;
  $("cancel-button").disabled = !working || state.job === "preview" || state.cancelling;
  $("scan-button").textContent = state.values.source === "feeder" ? text("scanAll") : text("scanButton");
  $("progress").value = working ? state.progress : 0;
  const message = $("message");
  message.textContent = state.message;
  message.classList.toggle("error", state.error);
  // Settings that do not apply to the chosen type are shown but cannot be changed.
  const form = $("settings");
  const type = state.values.type;
  const colour = ["full", "256", "64", "8"].includes(type);
  const notApplying = { dropout: colour, sequence: !colour, halftone: !["mono", "grey4", "8", "64"].includes(type) };
  for (const element of form.elements) element.disabled = working || Boolean(notApplying[element.name]);
}

function renderPages() {
  const list = $("pages");
  $("pages-empty").hidden = state.pages.length > 0;
  list.replaceChildren(...state.pages.map((page, index) => {
    const item = document.createElement("li");
    const picture = document.createElement("img");
    picture.src = `/kdscan/pages/${page.id}.png`;
    picture.alt = text("page", index + 1);
    picture.loading = "lazy";
    const info = document.createElement("span");
    info.className = "info";
    info.textContent = `${text("page", index + 1)} · ${page.width} × ${page.height} · ${page.xDpi} dpi`;
    const tools = document.createElement("div");
    tools.className = "tools";
    const button = (label, action, disabled) => {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = label;
      b.disabled = Boolean(disabled);
      b.addEventListener("click", action);
      return b;
    };
    const link = (label, href, name) => {
      const a = document.createElement("a");
      a.className = "button";
      a.textContent = label;
      a.href = href;
      a.download = name;
      return a;
    };
    tools.append(button("↑", () => movePage(index, -1), index === 0), button("↓", () => movePage(index, 1), index === state.pages.length - 1),
                 link("PNG", `/kdscan/pages/${page.id}.png`, `page-${index + 1}.png`));
    // JPEG holds grey and full colour only.
    if (["full", "grey256", "grey16", "grey4"].includes(page.type)) tools.append(link("JPEG", `/kdscan/pages/${page.id}.jpg`, `page-${index + 1}.jpg`));
    tools.append(button(text("remove"), () => deletePage(page.id)));
    tools.querySelectorAll("button")[0].title = text("up");
    tools.querySelectorAll("button")[1].title = text("down");
    item.append(picture, info, tools);
    return item;
  }));
  const pdf = $("download-pdf");
  if (state.pages.length) {
    const languages = $("pdf-text").value;
    pdf.href = "/kdscan/document.pdf?pages=" + state.pages.map((p) => p.id).join(",") +
      (languages ? "&text=" + encodeURIComponent(languages) : "");
    pdf.classList.remove("disabled");
  } else {
    pdf.removeAttribute("href");
    pdf.classList.add("disabled");
  }
}

function render() { renderState(); renderArea(); }

// ---- actions ----
function say(message, error) { state.message = message; state.error = Boolean(error); render(); }

// A searchable PDF takes a moment a page while its text is read: it is
// fetched here, with a line saying so, and then handed over as the download.
async function downloadSearchable(event) {
  const pdf = $("download-pdf");
  if (!$("pdf-text").value || !pdf.href) return;
  event.preventDefault();
  const status = $("pdf-status");
  if (pdf.classList.contains("reading")) return;
  pdf.classList.add("reading");
  status.textContent = text("readingText", state.pages.length);
  try {
    const response = await fetch(pdf.href, { headers: { "X-KDScan-Token": state.token }, credentials: "same-origin" });
    if (!response.ok) throw new Error(await response.text());
    const file = URL.createObjectURL(await response.blob());
    const save = document.createElement("a");
    save.href = file;
    save.download = "scan.pdf";
    document.body.append(save);
    save.click();
    save.remove();
    setTimeout(() => URL.revokeObjectURL(file), 60000);
    status.textContent = text("textReady");
  } catch (failure) {
    status.textContent = text("textFailed") + failure.message;
  } finally {
    pdf.classList.remove("reading");
  }
}

function explain(answer) {
  const body = answer.body || {};
  if (answer.status === 503) return text("busy");
  if (answer.status === 403) return text("forbidden");
  if (body.code && T.codes[body.code]) return T.codes[body.code];
  if (answer.status === 409 || answer.status === 400) return text("rejected") + (body.error || "");
  return text("failed") + (body.error || answer.status);
}

function formValues() {
  const out = outputArea();
  const v = state.values;
  const form = { source: v.source, type: v.type, resolution: v.resolution, zoom: v.zoom, brightness: v.brightness,
                 halftone: v.halftone, dropout: v.dropout, gamma: v.gamma, correction: v.correction, sequence: v.sequence,
                 left: out.left, top: out.top, width: out.width, height: out.height };
  if (state.settings.sharpness !== null) { form.sharpness = v.sharpness; form.mode = v.mode; }
  return form;
}

async function takePreview() {
  say(text("previewing"));
  const source = state.values.source === "transparency" ? "transparency" : "flatbed";
  state.job = "preview";
  render();
  const answer = await api.preview(source);
  state.job = null;
  if (answer.status !== 200) return say(explain(answer), true);
  const image = $("preview-image");
  await new Promise((done) => { image.onload = done; image.onerror = done; image.src = "/kdscan/preview.png?" + Date.now(); });
  state.picture = true;
  $("preview-frame").classList.add("has-picture");
  $("preview-frame").style.aspectRatio = "";
  say("");
}

let progressTimer = 0;
async function followProgress() {
  const answer = await api.progress().catch(() => null);
  if (answer && answer.status === 200 && state.job) {
    state.progress = answer.body.percent;
    $("progress-text").textContent = `${state.progress}%`;
    renderState();
  }
}

async function scan() {
  state.cancelling = false;
  state.pagesThisJob = 0;
  const created = await api.createJob(formValues());
  if (created.status !== 201) return say(explain(created), true);
  state.job = created.body.job;
  state.progress = 0;
  progressTimer = setInterval(followProgress, 200);
  const feeder = state.values.source === "feeder";
  let ended = "";
  for (;;) {
    say(text("scanningPage", state.pagesThisJob + 1));
    const answer = await api.nextPage(state.job);
    if (answer.status === 200 && answer.body.page) {
      state.pagesThisJob += 1;
      state.pages.push(answer.body.page);
      renderPages();
      if (!feeder) break;
      continue;
    }
    const over = answer.status === 200;
    ended = over ? (state.cancelling ? text("cancelled") : feeder ? text("feederDone", state.pagesThisJob) : "") : explain(answer);
    state.error = !over;
    break;
  }
  clearInterval(progressTimer);
  $("progress-text").textContent = "";
  const error = state.error && ended !== "";
  state.job = null;
  state.cancelling = false;
  say(ended || text("pageDone", state.pagesThisJob), error);
}

async function cancel() {
  if (!state.job || state.job === "preview") return;
  state.cancelling = true;
  say(text("cancelling"));
  await api.cancel(state.job);
}

function movePage(index, by) {
  const to = index + by;
  if (to < 0 || to >= state.pages.length) return;
  const [page] = state.pages.splice(index, 1);
  state.pages.splice(to, 0, page);
  renderPages();
}

async function deletePage(id) {
  const answer = await api.deletePage(id);
  if (answer.status !== 200 && answer.status !== 404) return say(explain(answer), true);
  state.pages = state.pages.filter((p) => p.id !== id);
  renderPages();
}

async function watchScanner() {
  try {
    const status = await api.scannerState();
    state.busyElsewhere = status === "Processing" && !state.job;
    renderState();
  } catch (e) { /* the next look will tell */ }
}

function settingChanged(event) {
  const name = event.target.name;
  state.values[name] = event.target.value;
  if (name === "zoom") {
    const [low, high] = state.settings.zoom;
    const zoom = Math.round(Number(event.target.value));
    state.values.zoom = Number.isFinite(zoom) ? Math.max(low, Math.min(high, zoom)) : 100;
    if (event.type === "change") event.target.value = state.values.zoom;
  }
  if (name === "source") { wholeArea(); }
  limitArea();
  render();
}

function translateStatic() {
  document.documentElement.lang = language;
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = text(element.dataset.text);
}

async function start() {
  translateStatic();
  const session = await api.session();
  state.token = session.body.token || "";
  const scanner = await api.scanner();
  state.scanner = scanner.body;
  state.settings = scanner.body.settings;
  state.values = { source: "flatbed", ...state.settings.defaults };
  document.title = `${state.scanner.name} – kdscan`;
  renderSettings();
  wholeArea();
  const pages = await api.pages();
  state.pages = pages.body.pages || [];
  renderPages();
  render();

  const frame = $("preview-frame");
  frame.addEventListener("pointerdown", beginDrag);
  frame.addEventListener("pointermove", moveDrag);
  frame.addEventListener("pointerup", endDrag);
  frame.addEventListener("pointercancel", endDrag);
  $("selection").addEventListener("keydown", areaKey);
  $("settings").addEventListener("input", settingChanged);
  $("settings").addEventListener("change", settingChanged);
  $("preview-button").addEventListener("click", takePreview);
  $("whole-button").addEventListener("click", () => { wholeArea(); render(); });
  $("scan-button").addEventListener("click", scan);
  $("cancel-button").addEventListener("click", cancel);
  $("pdf-text").addEventListener("change", renderPages);
  $("download-pdf").addEventListener("click", downloadSearchable);
  window.addEventListener("resize", renderArea);
  setInterval(watchScanner, 2000);
  watchScanner();
}

start();
