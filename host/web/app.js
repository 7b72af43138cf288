// kdscan's scan page.  All of the page's state lives in `state`; handlers
// change it and call render(), the only code that writes to the document;
// every server call goes through `api`, which turns a lost connection into
// an answer like any other (status 0, offline) instead of an exception.
//
// The scan area is kept in the source's own units (pixels at the model's
// base resolution, as the scanner's information block counts them) and
// turned into output pixels at the chosen resolution and zoom the way the
// driver does: truncating, the width a multiple of eight.  While a kept
// page is cropped, the same area tool works in that page's pixels.
"use strict";

const TEXTS = {
  en: {
    language: "Language",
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
    areaHint: "Drag on the preview to draw the area; drag inside it to move it, its handles to resize it. Keys: arrows move, Shift+arrows resize.",
    cropHint: "Draw the part of the page to keep, then press Crop. Keys: arrows move, Shift+arrows resize.",
    areaLabel: "Scan area", cropLabel: (n) => `Part of page ${n} to keep`, cropTitle: (n) => `Crop page ${n}`,
    cropApply: "Crop", cropCancel: "Back to the preview",
    idle: "Ready", busyOther: "In use by another client: one job at a time", busyMine: "Scanning", offline: "Not connected",
    unitFeeder: "document feeder", unitTransparency: "transparency unit", units: "with", noUnits: "no option unit",
    areaSize: (mm, inch, px) => `${mm} mm · ${inch} in · ${px} pixels`, cropSize: (px) => `${px} pixels kept`,
    previewing: "Taking the preview…", scanningPage: (n) => `Scanning page ${n}…`, pageDone: (n) => `${n} page(s) scanned`,
    cancelling: "Cancelling…", cancelled: "Cancelled; the page in progress was not kept.",
    feederDone: (n) => `The feeder is empty: ${n} page(s) scanned.`,
    progressOf: (n) => `Progress of page ${n}`, progressPreview: "Progress of the preview", progressIdle: "Progress",
    turnLeft: (n) => `Turn page ${n} left`, turnRight: (n) => `Turn page ${n} right`, crop: (n) => `Crop page ${n}`,
    earlier: (n) => `Move page ${n} earlier`, later: (n) => `Move page ${n} later`, remove: (n) => `Delete page ${n}`,
    png: (n) => `Download page ${n} as PNG`, jpeg: (n) => `Download page ${n} as JPEG`, page: (n) => `Page ${n}`,
    grip: (n) => `Drag to move page ${n}`, cropShort: "Crop", removeShort: "Delete",
    removed: (n) => `Page ${n} was deleted.`, undo: "Undo",
    lost: "Lost the connection to the scanner. Trying again…",
    cutOff: (n) => `The connection to the scanner was lost during the scan; ${n} page(s) of this job had been kept.`,
    previewCut: "The connection to the scanner was lost while taking the preview.",
    endedByScanner: (why, n) => `The scanner ended the job (${why}); ${n} page(s) of this job had been kept.`,
    restarted: (n) => `The scanner was restarted: the ${n} page(s) it had kept are gone.`,
    busy: "The scanner is busy with another job; try again when it has ended.",
    forbidden: "The request was refused; reload the page.", failed: "The request failed: ",
    reported: (words) => words.charAt(0).toUpperCase() + words.slice(1),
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
  },
  ja: {
    language: "言語",
    previewTitle: "プレビュー", previewEmpty: "［プレビュー］を押すと原稿台を表示します。", previewButton: "プレビュー",
    wholeButton: "全体", settingsTitle: "設定", source: "原稿の位置", type: "表現色", resolution: "解像度 (dpi)",
    zoom: "倍率 (%)", brightness: "明るさ", halftone: "中間調", dropout: "ドロップアウトカラー", gamma: "濃度補正",
    correction: "色補正", sequence: "色の読み取り", sharpness: "シャープネス", mode: "読み取りモード",
    scanButton: "スキャン", scanAll: "すべての原稿をスキャン", cancelButton: "キャンセル", pagesTitle: "ページ",
    pagesEmpty: "まだページはありません。", downloadPdf: "すべてを PDF でダウンロード",
    searchablePdf: "検索できる PDF、文字の言語", textNone: "なし", textEng: "英語", textJpn: "日本語",
    textBoth: "英語と日本語", readingText: (n) => `${n} ページの文字を読み取り中…`,
    textReady: "検索できる PDF をダウンロードしました。", textFailed: "検索できる PDF を作れませんでした：",
    areaHint: "プレビューをドラッグして範囲を描きます。範囲の中をドラッグで移動、ハンドルで大きさを変えられます。キー：矢印で移動、Shift+矢印で大きさ。",
    cropHint: "残す部分を描いて［切り抜く］を押します。キー：矢印で移動、Shift+矢印で大きさ。",
    areaLabel: "読み取り範囲", cropLabel: (n) => `${n} ページの残す部分`, cropTitle: (n) => `${n} ページを切り抜く`,
    cropApply: "切り抜く", cropCancel: "プレビューに戻る",
    idle: "待機中", busyOther: "別のクライアントが使用中です（ジョブは一度に一つ）", busyMine: "スキャン中", offline: "未接続",
    unitFeeder: "ADF", unitTransparency: "透過原稿ユニット", units: "装着：", noUnits: "オプションユニットなし",
    areaSize: (mm, inch, px) => `${mm} mm · ${inch} インチ · ${px} ドット`, cropSize: (px) => `${px} ドットを残します`,
    previewing: "プレビュー中…", scanningPage: (n) => `${n} ページ目をスキャン中…`, pageDone: (n) => `${n} ページをスキャンしました`,
    cancelling: "キャンセル中…", cancelled: "キャンセルしました。スキャン中のページは保存されません。",
    feederDone: (n) => `ADF の原稿がなくなりました（${n} ページ）。`,
    progressOf: (n) => `${n} ページ目の進み具合`, progressPreview: "プレビューの進み具合", progressIdle: "進み具合",
    turnLeft: (n) => `${n} ページを左に回転`, turnRight: (n) => `${n} ページを右に回転`, crop: (n) => `${n} ページを切り抜く`,
    earlier: (n) => `${n} ページを前へ`, later: (n) => `${n} ページを後へ`, remove: (n) => `${n} ページを削除`,
    png: (n) => `${n} ページを PNG でダウンロード`, jpeg: (n) => `${n} ページを JPEG でダウンロード`, page: (n) => `${n} ページ`,
    grip: (n) => `ドラッグして ${n} ページを移動`, cropShort: "切抜", removeShort: "削除",
    removed: (n) => `${n} ページを削除しました。`, undo: "元に戻す",
    lost: "スキャナとの接続が切れました。再接続しています…",
    cutOff: (n) => `スキャン中にスキャナとの接続が切れました。このジョブの ${n} ページは保存されています。`,
    previewCut: "プレビュー中にスキャナとの接続が切れました。",
    endedByScanner: (why, n) => `スキャナ側でジョブが終了しました（${why}）。このジョブの ${n} ページは保存されています。`,
    restarted: (n) => `スキャナが再起動されました。保存されていた ${n} ページは失われました。`,
    busy: "スキャナは別のジョブを実行中です。終わってから再度実行してください。",
    forbidden: "要求が拒否されました。ページを再読み込みしてください。", failed: "要求に失敗しました：",
    reported: (words) => `スキャナからの報告：${words}`,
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
  },
};

const WatchInterval = 2000;      // ms between looks at the scanner, connected or not
const ProgressInterval = 250;    // ms between looks at the page's progress
const DragThreshold = 4;         // CSS pixels a press moves before it counts as a drag
const RequestTimeout = 20000;    // ms for a request that does not wait for a page
const GreyTypes = ["grey256", "grey16", "grey4"];
const JpegTypes = ["full", ...GreyTypes];

const state = {
  language: (navigator.languages || [navigator.language || "en"]).some((l) => /^ja\b/i.test(l)) ? "ja" : "en",
  token: "",
  connection: "connecting",   // "connecting", "ok" or "lost"
  reconnecting: null,         // the reconnection under way, a promise
  scanner: null,              // GET /kdscan/scanner
  settings: null,             // the model's settings and limits
  values: {},                 // the form's values
  area: null,                 // {x, y, w, h} in base-resolution pixels of the source
  previewUrl: "",             // the preview picture, once there is one
  loadedPicture: "",          // the picture the frame has finished loading
  crop: null,                 // {id, area} while a kept page is being cropped; area in its pixels
  drag: null,                 // the press on the area being followed
  reorder: null,              // the page being dragged to a new place: {id, moved}
  job: null,                  // "preview", "starting" or our job's id while it runs
  busyElsewhere: false,
  cancelling: false,
  progress: 0,
  pagesThisJob: 0,
  pageBusy: null,             // the page an edit is being made to
  message: "", error: false,
  pages: [],                  // in the order shown, which the server keeps too
  undo: null,                 // {page, index}: the page deleted last, which can come back
  pdfText: "",                // the languages a downloaded PDF's text is read in ("" for none)
  pdfStatus: "",              // what became of the last searchable PDF asked for
  pdfReading: false,          // a searchable PDF is being made
  download: null,             // {url, name}: a finished document to hand to the browser
  focus: null,                // the control the next render focuses: an id or {page, act}
  zoomTyped: false,           // the zoom field is being typed in
  timers: { watch: 0, progress: 0 },
};

function text(key, ...args) {
  const t = TEXTS[state.language][key];
  return typeof t === "function" ? t(...args) : t;
}
function valueText(name) { return TEXTS[state.language].values[name] || String(name); }

// ---- the server ----
// Every answer is {status, body, offline}; a request that never reached the
// server, or whose answer was cut off, is status 0 and offline, and tells
// the page that the connection is lost.
const api = {
  async request(method, path, { form, wait, renew } = {}) {
    const token = state.token;
    const options = { method, headers: { "X-KDScan-Token": token }, credentials: "same-origin", cache: "no-store" };
    if (form) {
      options.headers["Content-Type"] = "application/x-www-form-urlencoded";
      options.body = new URLSearchParams(form).toString();
    }
    // A page may take minutes to scan; anything else answers at once or not at all.
    if (!wait && typeof AbortSignal.timeout === "function") options.signal = AbortSignal.timeout(RequestTimeout);
    let response;
    let raw = "";
    try {
      response = await fetch(path, options);
      raw = await response.text();
    } catch (e) {
      connectionLost();
      return { status: 0, body: {}, offline: true };
    }
    // A server started again between two looks refuses the old token: a request that names
    // no kept page (their numbers start again) is sent once more with the new one.
    if (response.status === 403 && renew && await api.renewed(token)) return api.request(method, path, { form, wait });
    let body = {};
    try { body = raw ? JSON.parse(raw) : {}; } catch (e) { body = { text: raw }; }
    return { status: response.status, body, offline: false };
  },
  async renewed(refused) {
    if (state.token === refused) await watchScanner();
    return state.token !== refused;
  },
  session: () => api.request("GET", "/kdscan/session"),
  scanner: () => api.request("GET", "/kdscan/scanner"),
  progress: () => api.request("GET", "/kdscan/progress"),
  pages: () => api.request("GET", "/kdscan/pages"),
  preview: (source) => api.request("POST", "/kdscan/preview", { form: { source }, wait: true, renew: true }),
  createJob: (form) => api.request("POST", "/kdscan/jobs", { form, renew: true }),
  nextPage: (job) => api.request("POST", `/kdscan/jobs/${encodeURIComponent(job)}/next`, { wait: true }),
  cancel: (job) => api.request("DELETE", `/eSCL/ScanJobs/${encodeURIComponent(job)}`, { wait: true }),
  rotate: (id, turn) => api.request("POST", `${pagePath(id)}/rotate`, { form: { turn }, wait: true }),
  crop: (id, area) => api.request("POST", `${pagePath(id)}/crop`, { form: area, wait: true }),
  order: (ids) => api.request("POST", "/kdscan/pages/order", { form: { pages: ids.join(",") } }),
  remove: (id) => api.request("POST", `${pagePath(id)}/remove`),
  restore: (id) => api.request("POST", `${pagePath(id)}/restore`),
  // A document as a file (a searchable PDF takes a while to read); {status, blob} or {status, text}.
  async documentFile(path) {
    let response;
    try {
      response = await fetch(path, { headers: { "X-KDScan-Token": state.token }, credentials: "same-origin" });
    } catch (e) {
      connectionLost();
      return { status: 0, text: text("lost") };
    }
    if (!response.ok) return { status: response.status, text: (await response.text()).trim() };
    return { status: response.status, blob: await response.blob() };
  },
};
function pagePath(id) { return `/kdscan/pages/${encodeURIComponent(id)}`; }
function pageFile(page, extension) { return `${pagePath(page.id)}.${extension}?r=${page.revision || 0}`; }

// What a failed answer means to the person: the server's own words where it sent them.
function explain(answer) {
  const body = answer.body || {};
  if (answer.offline) return text("lost");
  if (answer.status === 503) return text("busy");
  if (answer.status === 403) return text("forbidden");
  // A driver's failure comes with the person's message in both languages and the exact cause.
  const message = body.message && body.message[state.language];
  const cause = body.error || body.text;
  const words = message && cause ? `${message} (${cause})` : message || cause;
  if (words) return text("reported", String(words).trim());
  return text("failed") + answer.status;
}

// ---- what the browser remembers, per scanner ----
const storage = {
  key: () => `kdscan:${state.scanner.uuid}`,
  load() {
    try { return JSON.parse(localStorage.getItem(storage.key())) || {}; } catch (e) { return {}; }
  },
  save() {
    if (!state.scanner) return;
    const kept = { values: state.values, area: state.area, language: state.language };
    try { localStorage.setItem(storage.key(), JSON.stringify(kept)); } catch (e) { /* private mode: nothing kept */ }
  },
};

// The values saved earlier that this model still offers, over its defaults.
function restoredValues(saved) {
  const s = state.settings;
  const range = (pair) => (pair ? Array.from({ length: pair[1] - pair[0] + 1 }, (_, i) => pair[0] + i) : null);
  const values = { source: s.sources[0], ...s.defaults };
  const offered = { source: s.sources, type: s.types, resolution: s.resolutions, brightness: range(s.brightness),
                    halftone: s.halftones, dropout: s.dropouts, gamma: s.gammas, correction: s.corrections,
                    sequence: s.sequences, sharpness: range(s.sharpness), mode: s.modes };
  for (const [name, list] of Object.entries(offered)) {
    if (list && saved[name] !== undefined && list.map(String).includes(String(saved[name]))) values[name] = saved[name];
  }
  const zoom = Number(saved.zoom);
  if (Number.isInteger(zoom) && zoom >= s.zoom[0] && zoom <= s.zoom[1]) values.zoom = zoom;
  return values;
}

function restoredArea(saved) {
  const a = saved && typeof saved === "object" ? saved : null;
  if (!a || ![a.x, a.y, a.w, a.h].every((v) => Number.isFinite(v) && v >= 0)) return null;
  return { x: a.x, y: a.y, w: a.w, h: a.h };
}

// ---- geometry ----
function sourceArea() {
  const areas = state.settings.areas;
  return areas[state.values.source] || areas.flatbed;
}
function scale() { return Number(state.values.resolution) * Number(state.values.zoom); }   // dpi × percent
function toOutput(base) { return Math.floor(Math.floor(scale() * base / state.settings.base) / 100); }
function toBase(output) { return Math.ceil(output * 100 * state.settings.base / scale()); }
function croppedPage() { return state.crop ? state.pages.find((p) => p.id === state.crop.id) : null; }

// The space the area tool works in: the source's glass, or the page being cropped.
function extent() {
  const page = croppedPage();
  return page ? [page.width, page.height] : sourceArea();
}
function currentArea() { return state.crop ? state.crop.area : state.area; }
function setArea(area) {
  if (state.crop) state.crop.area = area;
  else state.area = area;
}

// The smallest and largest area: the model's limits on the glass, one pixel and the page when cropping.
function areaLimits() {
  const [W, H] = extent();
  if (state.crop) return { minW: 1, minH: 1, maxW: W, maxH: H };
  const s = state.settings;
  return {
    minW: toBase(s.minArea[0]), minH: toBase(s.minArea[1]),
    maxW: s.outputLimit[0] === 0xFFFF ? W : Math.min(W, toBase(s.outputLimit[0])),
    maxH: s.outputLimit[1] === 0xFFFF ? H : Math.min(H, toBase(s.outputLimit[1])),
  };
}

function limitArea() {
  const [W, H] = extent();
  const l = areaLimits();
  const a = currentArea();
  a.w = Math.max(l.minW, Math.min(a.w, l.maxW));
  a.h = Math.max(l.minH, Math.min(a.h, l.maxH));
  a.x = Math.max(0, Math.min(a.x, W - a.w));
  a.y = Math.max(0, Math.min(a.y, H - a.h));
}

function wholeArea() {
  const l = areaLimits();
  setArea({ x: 0, y: 0, w: l.maxW, h: l.maxH });
  limitArea();
}

// Whether the area is as large as it can be, so that a press anywhere draws a new one.
function coversWhole(a) {
  const l = areaLimits();
  return a.x <= 0.5 && a.y <= 0.5 && a.w >= l.maxW - 0.5 && a.h >= l.maxH - 0.5;
}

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

// The crop in whole page pixels, inside the page.
function cropRectangle() {
  const [W, H] = extent();
  const a = state.crop.area;
  const left = Math.min(W - 1, Math.max(0, Math.round(a.x)));
  const top = Math.min(H - 1, Math.max(0, Math.round(a.y)));
  return { left, top, width: Math.max(1, Math.min(W - left, Math.round(a.w))),
           height: Math.max(1, Math.min(H - top, Math.round(a.h))) };
}

// ---- the area by mouse, touch and keys ----
function pointIn(event) {
  const frame = document.getElementById("preview-frame").getBoundingClientRect();
  const [W, H] = extent();
  return { x: Math.max(0, Math.min(1, (event.clientX - frame.left) / frame.width)) * W,
           y: Math.max(0, Math.min(1, (event.clientY - frame.top) / frame.height)) * H };
}

function areaEditable() { return Boolean(state.settings) && (state.crop || !working()); }

// A handle resizes; a press inside an area smaller than the whole moves it;
// any other press draws a new area from where it starts.
function beginDrag(event) {
  if (!areaEditable() || (event.pointerType === "mouse" && event.button !== 0)) return;
  const point = pointIn(event);
  const handle = event.target.closest(".handle");
  const a = currentArea();
  const inside = point.x >= a.x && point.x <= a.x + a.w && point.y >= a.y && point.y <= a.y + a.h;
  state.drag = { mode: handle ? "resize" : inside && !coversWhole(a) ? "move" : "draw",
                 edge: handle ? handle.dataset.edge : "", from: point, start: { ...a },
                 clientX: event.clientX, clientY: event.clientY, moved: false };
  event.currentTarget.setPointerCapture(event.pointerId);
  event.preventDefault();
  state.focus = "selection";
  render();
}

function moveDrag(event) {
  const drag = state.drag;
  if (!drag) return;
  if (!drag.moved && Math.hypot(event.clientX - drag.clientX, event.clientY - drag.clientY) < DragThreshold) return;
  drag.moved = true;
  const p = pointIn(event);
  const s = drag.start;
  if (drag.mode === "move") {
    setArea({ ...s, x: s.x + p.x - drag.from.x, y: s.y + p.y - drag.from.y });
  } else if (drag.mode === "draw") {
    setArea({ x: Math.min(p.x, drag.from.x), y: Math.min(p.y, drag.from.y),
              w: Math.abs(p.x - drag.from.x), h: Math.abs(p.y - drag.from.y) });
  } else {
    let left = s.x, top = s.y, right = s.x + s.w, bottom = s.y + s.h;
    if (drag.edge.includes("w")) left = Math.min(p.x, right);
    if (drag.edge.includes("e")) right = Math.max(p.x, left);
    if (drag.edge.includes("n")) top = Math.min(p.y, bottom);
    if (drag.edge.includes("s")) bottom = Math.max(p.y, top);
    setArea({ x: left, y: top, w: right - left, h: bottom - top });
  }
  limitArea();
  render();
}

// A press that did not move leaves the area as it was: a click is not a tiny area.
function endDrag(cancelled) {
  const drag = state.drag;
  if (!drag) return;
  if (cancelled === true || !drag.moved) setArea({ ...drag.start });
  state.drag = null;
  storage.save();
  render();
}

function areaKey(event) {
  if (event.key === "Escape" && state.drag) return endDrag(true);
  const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  const step = steps[event.key];
  if (!step || !areaEditable()) return;
  // Eight output pixels, the width's own step; a hundredth of a page when cropping.
  const [W] = extent();
  const unit = state.crop ? Math.max(1, Math.round(W / 100)) : toBase(8);
  const a = currentArea();
  if (event.shiftKey) { a.w += step[0] * unit; a.h += step[1] * unit; } else { a.x += step[0] * unit; a.y += step[1] * unit; }
  limitArea();
  storage.save();
  event.preventDefault();
  render();
}

function wholeButton() {
  if (!areaEditable()) return;
  wholeArea();
  storage.save();
  state.focus = "selection";
  render();
}

// ---- scanning ----
function working() { return Boolean(state.job); }
function canStartJob() { return !working() && !state.busyElsewhere && state.connection === "ok" && !state.crop && state.settings; }

function say(message, error, focus) {
  state.message = message;
  state.error = Boolean(error);
  if (focus) state.focus = focus;
  render();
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

function followProgress(on) {
  clearInterval(state.timers.progress);
  state.timers.progress = on ? setInterval(lookAtProgress, ProgressInterval) : 0;
}

// Only an answer about the page now being scanned moves the bar: one that
// left the server before the last page was handed over would show its 100 %.
async function lookAtProgress() {
  const answer = await api.progress();
  if (answer.status !== 200 || !state.job) return;
  const b = answer.body;
  const current = state.job === "preview" ? b.busy : b.job === state.job && b.pages === state.pagesThisJob;
  if (!current) return;
  state.progress = b.percent;
  render();
}

async function takePreview() {
  if (!canStartJob()) return;
  state.job = "preview";
  state.progress = 0;
  say(text("previewing"));
  followProgress(true);
  const source = state.values.source === "transparency" ? "transparency" : "flatbed";
  const answer = await api.preview(source);
  followProgress(false);
  state.job = null;
  state.progress = 0;
  if (answer.status !== 200) return say(answer.offline ? text("previewCut") : explain(answer), true, "preview-button");
  state.previewUrl = `/kdscan/preview.png?${Date.now()}`;
  say("", false, "preview-button");
}

async function scan() {
  if (!canStartJob()) return;
  state.job = "starting";
  state.cancelling = false;
  state.pagesThisJob = 0;
  state.progress = 0;
  say("");
  const created = await api.createJob(formValues());
  if (created.status !== 201) {
    state.job = null;
    return say(explain(created), true, "scan-button");
  }
  state.job = created.body.job;
  state.focus = "cancel-button";
  followProgress(true);
  const feeder = state.values.source === "feeder";
  let ended = "", error = false;
  for (;;) {
    state.progress = 0;
    say(text("scanningPage", state.pagesThisJob + 1));
    const answer = await api.nextPage(state.job);
    if (answer.status === 200 && answer.body.page) {
      state.pagesThisJob += 1;
      state.pages.push(answer.body.page);
      if (feeder) continue;
      break;
    }
    if (answer.offline) {
      ended = text("cutOff", state.pagesThisJob);
      error = true;
    } else if (answer.status === 200) {
      // The end of a job we did not ask for (the server stopping, another client's cancel) is no success.
      const reason = String(answer.body.end || "");
      if (state.cancelling) ended = text("cancelled");
      else if (feeder && reason === "the feeder is empty") ended = text("feederDone", state.pagesThisJob);
      else if (reason) { ended = text("endedByScanner", reason, state.pagesThisJob); error = true; }
    } else {
      ended = explain(answer);
      error = true;
    }
    break;
  }
  followProgress(false);
  state.job = null;
  state.cancelling = false;
  state.progress = 0;
  say(ended || text("pageDone", state.pagesThisJob), error, "scan-button");
}

async function cancel() {
  if (!state.job || state.job === "preview" || state.job === "starting" || state.cancelling) return;
  state.cancelling = true;
  say(text("cancelling"));
  const answer = await api.cancel(state.job);
  // A job that has just ended is no longer there to cancel; any other refusal leaves it running.
  if (answer.status === 200 || answer.status === 404 || answer.offline) return;
  state.cancelling = false;
  say(explain(answer), true, "cancel-button");
}

// ---- kept pages ----
function pageIndex(id) { return state.pages.findIndex((p) => p.id === id); }

function adoptEditedPage(changed) {
  const page = state.pages.find((p) => p.id === changed.id);
  if (!page) return;
  Object.assign(page, { width: changed.width, height: changed.height, xDpi: changed.xDpi, yDpi: changed.yDpi });
  page.revision = (page.revision || 0) + 1;
}

async function editPage(id, request, focus) {
  if (state.pageBusy !== null) return false;
  state.pageBusy = id;
  render();
  const answer = await request();
  state.pageBusy = null;
  if (answer.status !== 200) {
    say(explain(answer), true, focus);
    return false;
  }
  adoptEditedPage(answer.body.page);
  state.focus = focus;
  render();
  return true;
}

function turnPage(id, turn) { return editPage(id, () => api.rotate(id, turn), { page: id, act: turn }); }

function beginCrop(id) {
  const page = state.pages.find((p) => p.id === id);
  if (!page || working()) return;
  state.crop = { id, area: { x: 0, y: 0, w: page.width, h: page.height } };
  state.focus = "selection";
  render();
}

async function applyCrop() {
  if (!state.crop) return;
  const id = state.crop.id;
  const rectangle = cropRectangle();
  if (await editPage(id, () => api.crop(id, rectangle), { page: id, act: "crop" })) state.crop = null;
  render();
}

function endCrop() {
  if (!state.crop) return;
  state.focus = { page: state.crop.id, act: "crop" };
  state.crop = null;
  render();
}

// The order shown is the order kept: the server learns every change, and a
// refusal (another client changed the pages) brings the server's list back.
async function saveOrder() {
  const answer = await api.order(state.pages.map((p) => p.id));
  if (answer.status === 200) return;
  if (!answer.offline) await reloadPages();
  say(explain(answer), true);
}

function movePage(id, by) {
  const index = pageIndex(id);
  const to = index + by;
  if (index < 0 || to < 0 || to >= state.pages.length) return;
  const [page] = state.pages.splice(index, 1);
  state.pages.splice(to, 0, page);
  state.focus = { page: id, act: by < 0 ? "earlier" : "later" };
  render();
  saveOrder();
}

function beginReorder(event) {
  const grip = event.target.closest(".grip");
  if (!grip || (event.pointerType === "mouse" && event.button !== 0)) return;
  const id = state.pages[Number(grip.closest("li").dataset.index)].id;
  state.reorder = { id, moved: false };
  grip.setPointerCapture(event.pointerId);
  event.preventDefault();
  render();
}

// The dragged page takes the place of the page under the pointer.
function moveReorder(event) {
  if (!state.reorder) return;
  const under = document.elementFromPoint(event.clientX, event.clientY);
  const item = under && under.closest("#pages li");
  if (!item) return;
  const to = Number(item.dataset.index);
  const from = pageIndex(state.reorder.id);
  if (from < 0 || to === from) return;
  const [page] = state.pages.splice(from, 1);
  state.pages.splice(to, 0, page);
  state.reorder.moved = true;
  render();
}

function endReorder() {
  const reorder = state.reorder;
  if (!reorder) return;
  state.reorder = null;
  render();
  if (reorder.moved) saveOrder();
}

async function removePage(id) {
  const index = pageIndex(id);
  if (index < 0) return;
  const page = state.pages[index];
  const answer = await api.remove(id);
  if (answer.status !== 200 && answer.status !== 404) return say(explain(answer), true);
  const at = pageIndex(id);
  if (at >= 0) state.pages.splice(at, 1);
  if (state.crop && state.crop.id === id) state.crop = null;
  // Only the page deleted last can come back: the server holds that one aside.
  state.undo = answer.status === 200 ? { page, index: at >= 0 ? at : index } : null;
  state.focus = state.undo ? "undo-button" : "scan-button";
  render();
}

async function undoRemove() {
  const undo = state.undo;
  if (!undo) return;
  const answer = await api.restore(undo.page.id);
  state.undo = null;
  if (answer.status !== 200) return say(explain(answer), true, "scan-button");
  state.pages.splice(Math.min(undo.index, state.pages.length), 0, undo.page);
  state.focus = { page: undo.page.id, act: "remove" };
  render();
}

function pageAction(event) {
  const control = event.target.closest("[data-act]");
  if (!control || control.tagName === "A") return;
  const id = state.pages[Number(control.closest("li").dataset.index)].id;
  const act = control.dataset.act;
  if (act === "left" || act === "right") turnPage(id, act);
  else if (act === "crop") beginCrop(id);
  else if (act === "earlier") movePage(id, -1);
  else if (act === "later") movePage(id, 1);
  else if (act === "remove") removePage(id);
}

async function reloadPages() {
  const answer = await api.pages();
  if (answer.status === 200) state.pages = answer.body.pages || [];
  render();
}

// ---- the connection ----
function connectionLost() {
  if (state.connection === "lost") return;
  state.connection = "lost";
  render();
}

// The same look serves as the heartbeat and as the way back: a new token
// means the server was started again, with nothing of what it kept before.
async function watchScanner() {
  const session = await api.session();
  if (session.offline) return;
  if (state.connection !== "ok" || session.body.token !== state.token) return reconnect(session.body.token);
  const progress = await api.progress();
  if (progress.status !== 200) return;
  state.busyElsewhere = progress.body.busy && !state.job;
  render();
}

// One reconnection at a time; a second caller waits for the one under way.
function reconnect(token) {
  if (!state.reconnecting) state.reconnecting = adoptServer(token).finally(() => { state.reconnecting = null; });
  return state.reconnecting;
}

async function adoptServer(token) {
  if (!token) return;
  const scanner = await api.scanner();
  const pages = scanner.status === 200 ? await api.pages() : scanner;
  if (pages.status !== 200) {
    if (!pages.offline) say(explain(pages), true);   // refused, not lost: the next look tries again
    return;
  }
  const restarted = state.token !== "" && token !== state.token;
  const gone = restarted ? state.pages.length : 0;
  state.token = token;
  adoptScanner(scanner.body);
  state.pages = pages.body.pages || [];
  if (restarted) { state.undo = null; state.crop = null; state.previewUrl = ""; }
  const wasLost = state.connection === "lost";
  state.connection = "ok";
  state.busyElsewhere = scanner.body.busy && !state.job;
  if (gone) say(text("restarted", gone), true);
  else if (wasLost && state.message === text("lost")) say("");
  else render();
}

// A scanner met for the first time on this page starts from what the browser remembers of it.
function adoptScanner(scanner) {
  const known = state.scanner && state.scanner.uuid === scanner.uuid && state.settings.model === scanner.settings.model;
  state.scanner = scanner;
  state.settings = scanner.settings;
  if (known) return;
  const saved = storage.load();
  if (saved.language in TEXTS) state.language = saved.language;
  state.values = restoredValues(saved.values || {});
  state.area = restoredArea(saved.area);
  if (state.area) limitArea();
  else wholeArea();
}

// ---- the form and the language ----
function settingChanged(event) {
  const name = event.target.name;
  if (!name) return;
  state.values[name] = event.target.value;
  if (name === "zoom") {
    const [low, high] = state.settings.zoom;
    const zoom = Math.round(Number(event.target.value));
    state.values.zoom = Number.isFinite(zoom) ? Math.max(low, Math.min(high, zoom)) : 100;
    state.zoomTyped = event.type === "input";
  }
  if (name === "source") wholeArea();
  limitArea();
  storage.save();
  render();
}

function pdfTextChanged(event) {
  state.pdfText = event.target.value;
  state.pdfStatus = "";
  render();
}

// Without a text layer the link downloads the PDF itself; with one, reading
// takes a while, so the page fetches it and says so meanwhile.
async function downloadPdf(event) {
  const link = $("download-pdf");
  if (!state.pdfText || !link.href) return;
  event.preventDefault();
  if (state.pdfReading) return;
  state.pdfReading = true;
  state.pdfStatus = text("readingText", state.pages.length);
  render();
  const answer = await api.documentFile(link.href);
  state.pdfReading = false;
  if (answer.blob) {
    const name = `${state.scanner ? state.scanner.name : "scan"}.pdf`;   // as the server names it
    state.download = { url: URL.createObjectURL(answer.blob), name };
    state.pdfStatus = text("textReady");
  } else {
    state.pdfStatus = text("textFailed") + (answer.text || answer.status);
  }
  render();
}

function languageChanged(event) {
  if (!(event.target.value in TEXTS)) return;
  state.language = event.target.value;
  storage.save();
  state.focus = "language";
  render();
}

function pictureLoaded(event) {
  state.loadedPicture = event.target.getAttribute("src") || "";
  render();
}

function pictureFailed(event) {
  if (event.target.getAttribute("src") === state.previewUrl) state.previewUrl = "";
  render();
}

// ---- rendering: the only code that writes to the document ----
function $(id) { return document.getElementById(id); }
// What render last wrote where rebuilding it costs: the option lists and their language.
const drawn = { language: "", options: null };

function setText(element, value) { if (element.textContent !== value) element.textContent = value; }
function setAttribute(element, name, value) {
  if (value === null || value === undefined) element.removeAttribute(name);
  else if (element.getAttribute(name) !== String(value)) element.setAttribute(name, String(value));
}

function fillSelect(select, values, labelOf) {
  select.replaceChildren(...values.map((v) => {
    const option = document.createElement("option");
    option.value = String(v);
    option.textContent = labelOf ? labelOf(v) : String(v);
    return option;
  }));
}

function renderLanguage() {
  if (drawn.language === state.language) return;
  drawn.language = state.language;
  drawn.options = null;
  document.documentElement.lang = state.language;
  for (const element of document.querySelectorAll("[data-text]")) setText(element, text(element.dataset.text));
  $("language").value = state.language;
  setAttribute($("language"), "aria-label", text("language"));
}

function renderHeader() {
  const sc = state.scanner;
  const line = $("scanner-state");
  const lost = state.connection === "lost";
  setText(line, lost ? text("offline") : state.job ? text("busyMine") : state.busyElsewhere ? text("busyOther") : text("idle"));
  line.classList.toggle("busy", !lost && (working() || state.busyElsewhere));
  line.classList.toggle("lost", lost);
  if (!sc) return;
  setText($("scanner-name"), sc.name);
  const units = [];
  if (sc.units.feeder) units.push(text("unitFeeder"));
  if (sc.units.transparency) units.push(text("unitTransparency"));
  setText($("scanner-model"), `${sc.settings.model} · ` + (units.length ? `${text("units")} ${units.join(", ")}` : text("noUnits")));
  document.title = `${sc.name} – kdscan`;
}

function renderToolbar() {
  const blocked = !canStartJob();
  $("preview-button").disabled = blocked;
  $("scan-button").disabled = blocked;
  $("cancel-button").disabled = !state.job || ["preview", "starting"].includes(state.job) || state.cancelling;
  setText($("scan-button"), state.values.source === "feeder" ? text("scanAll") : text("scanButton"));
  const progress = $("progress");
  progress.value = working() ? state.progress : 0;
  setAttribute(progress, "aria-label", state.job === "preview" ? text("progressPreview")
    : working() ? text("progressOf", state.pagesThisJob + 1) : text("progressIdle"));
  setText($("progress-text"), working() ? `${state.progress}%` : "");
  setText($("message"), state.message);
  $("message").classList.toggle("error", state.error);
  $("connection").hidden = state.connection !== "lost";
  setText($("connection"), text("lost"));
}

function renderSettings() {
  const s = state.settings;
  if (!s) return;
  const form = $("settings");
  if (drawn.options !== s) {
    drawn.options = s;
    const range = (low, high) => Array.from({ length: high - low + 1 }, (_, i) => low + i);
    const signed = (v) => (v > 0 ? "+" : "") + v;
    fillSelect(form.source, s.sources, valueText);
    fillSelect(form.type, s.types, valueText);
    fillSelect(form.resolution, s.resolutions);
    form.zoom.min = s.zoom[0];
    form.zoom.max = s.zoom[1];
    fillSelect(form.brightness, range(s.brightness[0], s.brightness[1]), signed);
    fillSelect(form.halftone, s.halftones, valueText);
    fillSelect(form.dropout, s.dropouts, valueText);
    fillSelect(form.gamma, s.gammas, valueText);
    fillSelect(form.correction, s.corrections, valueText);
    fillSelect(form.sequence, s.sequences, valueText);
    if (s.sharpness !== null) {
      fillSelect(form.sharpness, range(s.sharpness[0], s.sharpness[1]), signed);
      fillSelect(form.mode, s.modes, valueText);
    }
  }
  for (const label of form.querySelectorAll(".option-unit")) label.hidden = s.sharpness === null;
  for (const [name, value] of Object.entries(state.values)) {
    const field = form.elements[name];
    // The zoom being typed keeps what was typed until it is left.
    if (field && String(field.value) !== String(value) && !(name === "zoom" && state.zoomTyped)) field.value = String(value);
  }
  // Settings that do not apply to the chosen type are shown but cannot be changed.
  const type = state.values.type;
  const colour = ["full", "256", "64", "8"].includes(type);
  const notApplying = { dropout: colour, sequence: !colour, halftone: !["mono", "grey4", "8", "64"].includes(type) };
  for (const element of form.elements) element.disabled = working() || Boolean(notApplying[element.name]);
}

function renderFrame() {
  if (!state.settings || !state.area) return;
  const [W, H] = extent();
  const page = croppedPage();
  const frame = $("preview-frame");
  frame.style.setProperty("--ratio", String(W / H));
  const picture = page ? pageFile(page, "png") : state.previewUrl;
  const image = $("preview-image");
  setAttribute(image, "src", picture || null);
  frame.classList.toggle("has-picture", Boolean(picture) && state.loadedPicture === picture);
  const tone = page ? "" : GreyTypes.includes(state.values.type) ? "grey" : state.values.type === "mono" ? "mono" : "";
  image.classList.toggle("tone-grey", tone === "grey");
  image.classList.toggle("tone-mono", tone === "mono");

  const a = currentArea();
  for (const box of [$("selection").style, $("shade").style]) {
    box.left = `${100 * a.x / W}%`;
    box.top = `${100 * a.y / H}%`;
    box.width = `${100 * a.w / W}%`;
    box.height = `${100 * a.h / H}%`;
  }
  const selection = $("selection");
  selection.classList.toggle("movable", !coversWhole(a));
  const position = page ? pageIndex(page.id) + 1 : 0;
  setAttribute(selection, "aria-label", page ? text("cropLabel", position) : text("areaLabel"));
  setText($("preview-title"), page ? text("cropTitle", position) : text("previewTitle"));
  setText($("area-hint"), page ? text("cropHint") : text("areaHint"));
  $("crop-apply").hidden = !page;
  $("crop-cancel").hidden = !page;
  $("crop-apply").disabled = state.pageBusy !== null;
  $("whole-button").disabled = !areaEditable();
  if (page) {
    const r = cropRectangle();
    setText($("area-size"), text("cropSize", `${r.width} × ${r.height}`));
    return;
  }
  const out = outputArea();
  const perInch = scale() / 100;
  const mm = (v) => (v / perInch * 25.4).toFixed(1);
  const inch = (v) => (v / perInch).toFixed(2);
  setText($("area-size"), text("areaSize", `${mm(out.width)} × ${mm(out.height)}`,
                                `${inch(out.width)} × ${inch(out.height)}`, `${out.width} × ${out.height}`));
}

// One list item per page, made once and kept while the page is listed, so
// that a render does not reload its picture or lose the focus inside it.
function newPageItem() {
  const item = document.createElement("li");
  const thumb = document.createElement("div");
  thumb.className = "thumb";
  const picture = document.createElement("img");
  picture.loading = "lazy";
  const grip = document.createElement("span");
  grip.className = "grip";
  grip.textContent = "⠿";
  thumb.append(picture, grip);
  const info = document.createElement("span");
  info.className = "info";
  const tools = document.createElement("div");
  tools.className = "tools";
  const control = (tag, act, label) => {
    const element = document.createElement(tag);
    element.dataset.act = act;
    element.textContent = label;
    if (tag === "button") element.type = "button";
    else { element.className = "button"; element.download = ""; }
    return element;
  };
  tools.append(control("button", "left", "⟲"), control("button", "right", "⟳"), control("button", "crop", ""),
               control("button", "earlier", "↑"), control("button", "later", "↓"), control("a", "png", "PNG"),
               control("a", "jpeg", "JPEG"), control("button", "remove", ""));
  item.append(thumb, info, tools);
  return item;
}

function renderPageItem(item, page, index) {
  const n = index + 1;
  const count = state.pages.length;
  item.dataset.index = String(index);
  item.classList.toggle("dragging", Boolean(state.reorder) && state.reorder.id === page.id);
  item.classList.toggle("editing", Boolean(state.crop) && state.crop.id === page.id);
  setAttribute(item, "aria-busy", state.pageBusy === page.id ? "true" : null);
  const picture = item.querySelector("img");
  setAttribute(picture, "src", pageFile(page, "png"));
  setAttribute(picture, "alt", text("page", n));
  setAttribute(item.querySelector(".grip"), "title", text("grip", n));
  setAttribute(item.querySelector(".grip"), "aria-hidden", "true");
  setText(item.querySelector(".info"), `${text("page", n)} · ${page.width} × ${page.height} · ${page.xDpi} dpi`);
  const labels = { left: text("turnLeft", n), right: text("turnRight", n), crop: text("crop", n), earlier: text("earlier", n),
                   later: text("later", n), png: text("png", n), jpeg: text("jpeg", n), remove: text("remove", n) };
  for (const control of item.querySelectorAll("[data-act]")) {
    const act = control.dataset.act;
    setAttribute(control, "aria-label", labels[act]);
    setAttribute(control, "title", labels[act]);
  }
  setText(item.querySelector('[data-act="crop"]'), text("cropShort"));
  setText(item.querySelector('[data-act="remove"]'), text("removeShort"));
  item.querySelector('[data-act="earlier"]').disabled = index === 0;
  item.querySelector('[data-act="later"]').disabled = index === count - 1;
  item.querySelector('[data-act="crop"]').disabled = working();
  setAttribute(item.querySelector('[data-act="png"]'), "href", pageFile(page, "png"));
  const jpeg = item.querySelector('[data-act="jpeg"]');
  jpeg.hidden = !JpegTypes.includes(page.type);   // JPEG holds grey and full colour only
  setAttribute(jpeg, "href", pageFile(page, "jpg"));
}

function renderPages() {
  const list = $("pages");
  $("pages-empty").hidden = state.pages.length > 0;
  const items = new Map([...list.children].map((item) => [item.dataset.id, item]));
  state.pages.forEach((page, index) => {
    const key = String(page.id);
    let item = items.get(key);
    if (!item) { item = newPageItem(); item.dataset.id = key; }
    items.delete(key);
    renderPageItem(item, page, index);
    if (list.children[index] !== item) list.insertBefore(item, list.children[index] || null);
  });
  for (const gone of items.values()) gone.remove();

  $("undo").hidden = !state.undo;
  if (state.undo) setText($("undo-text"), text("removed", state.undo.index + 1));
  // Each download of the whole list (in #document-downloads) is one line here.
  renderDocumentLink($("download-pdf"), "/kdscan/document.pdf", state.pdfText ? "&text=" + encodeURIComponent(state.pdfText) : "");
  const pdf = $("download-pdf");
  pdf.classList.toggle("reading", state.pdfReading);
  setAttribute(pdf, "aria-busy", state.pdfReading ? "true" : null);
  if ($("pdf-text").value !== state.pdfText) $("pdf-text").value = state.pdfText;
  setText($("pdf-status"), state.pdfStatus);
  renderDownload();
}

// A finished document handed to the browser once, as a download of its own name.
function renderDownload() {
  const finished = state.download;
  if (!finished) return;
  state.download = null;
  const save = document.createElement("a");
  save.href = finished.url;
  save.download = finished.name;
  document.body.append(save);
  save.click();
  save.remove();
  setTimeout(() => URL.revokeObjectURL(finished.url), 60000);
}

// A link to one document of every page in the order shown; disabled while there are none.
function renderDocumentLink(link, path, query = "") {
  const ids = state.pages.map((p) => p.id).join(",");
  setAttribute(link, "href", ids ? `${path}?pages=${ids}${query}` : null);
  link.classList.toggle("disabled", !ids);
  setAttribute(link, "aria-disabled", ids ? null : "true");
}

// The control an action leaves the person on; a page's control that is now
// disabled (the first page's "earlier") gives way to the page's next one.
function renderFocus() {
  const wanted = state.focus;
  if (!wanted) return;
  state.focus = null;
  let element;
  if (typeof wanted === "string") {
    element = $(wanted);
  } else {
    const item = $("pages").querySelector(`li[data-id="${CSS.escape(String(wanted.page))}"]`);
    element = item && item.querySelector(`[data-act="${wanted.act}"]`);
    if (item && (!element || element.disabled)) element = item.querySelector("button:not(:disabled)");
  }
  // A press on the preview focuses the area without scrolling the page under the finger.
  if (element && !element.disabled && document.activeElement !== element) element.focus({ preventScroll: Boolean(state.drag) });
}

function render() {
  renderLanguage();
  renderHeader();
  renderToolbar();
  renderSettings();
  renderFrame();
  renderPages();
  renderFocus();
}

function start() {
  const frame = $("preview-frame");
  frame.addEventListener("pointerdown", beginDrag);
  frame.addEventListener("pointermove", moveDrag);
  frame.addEventListener("pointerup", endDrag);
  frame.addEventListener("pointercancel", () => endDrag(true));
  $("selection").addEventListener("keydown", areaKey);
  $("preview-image").addEventListener("load", pictureLoaded);
  $("preview-image").addEventListener("error", pictureFailed);
  $("settings").addEventListener("input", settingChanged);
  $("settings").addEventListener("change", (event) => { state.zoomTyped = false; settingChanged(event); });
  $("language").addEventListener("change", languageChanged);
  $("preview-button").addEventListener("click", takePreview);
  $("whole-button").addEventListener("click", wholeButton);
  $("crop-apply").addEventListener("click", applyCrop);
  $("crop-cancel").addEventListener("click", endCrop);
  $("scan-button").addEventListener("click", scan);
  $("cancel-button").addEventListener("click", cancel);
  $("undo-button").addEventListener("click", undoRemove);
  $("pdf-text").addEventListener("change", pdfTextChanged);
  $("download-pdf").addEventListener("click", downloadPdf);
  const pages = $("pages");
  pages.addEventListener("click", pageAction);
  pages.addEventListener("pointerdown", beginReorder);
  pages.addEventListener("pointermove", moveReorder);
  pages.addEventListener("pointerup", endReorder);
  pages.addEventListener("pointercancel", endReorder);
  window.addEventListener("resize", render);
  state.timers.watch = setInterval(watchScanner, WatchInterval);
  render();
  watchScanner();
}

start();
