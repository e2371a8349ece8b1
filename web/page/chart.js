// The live chart beside the sheet: the chart the previewed command describes, or why there is
// none. vega evaluates the chart's expressions with its interpreter (`ast`), never with eval.
import { $, authHeaders } from './state.js';

// A map's shapes by address, fetched once: actions send the marks, not the shapes again.
const geographies = new Map();

function geography(url) {
  if (!geographies.has(url)) {
    geographies.set(url, fetch(url, { headers: authHeaders() }).then((r) => {
      if (!r.ok) throw new Error(`the geography was not sent (${r.status})`);
      return r.json();
    }).catch((e) => {
      geographies.delete(url);
      throw e;
    }));
  }
  return geographies.get(url);
}
window.kestgagvCharts = 0;  // charts drawn so far, for tests and the benchmark

// One place a chart is drawn: the live one beside the sheet, or the result's.
function place(id) {
  return { box: id, why: `${id}-why`, notes: `${id}-notes`, drawn: '', drawing: Promise.resolve(), view: null, spec: null };
}
const live = place('chart');
const result = place('result-chart');

function draw(at, chart, onDrawn) {
  const why = $(at.why);
  const notes = $(at.notes);
  if (!chart || !chart.spec) {
    why.textContent = chart && chart.error ? `无法绘制 · not drawn: ${chart.error}` : '';
    $(at.box).replaceChildren();
    if (notes) notes.replaceChildren();
    at.drawn = '';
    at.view = null;
    at.spec = null;
    return;
  }
  why.textContent = '';
  if (notes) {
    notes.replaceChildren(...(chart.notes || []).map((n) => {
      const li = document.createElement('li');
      li.textContent = n;
      return li;
    }));
  }
  const text = JSON.stringify(chart.spec) + (chart.geography || '');
  if (text === at.drawn) return;
  at.drawn = text;
  if (typeof window.vegaEmbed !== 'function') {
    why.textContent = '无法绘制 · not drawn: the chart library is not installed';
    return;
  }
  const spec = chart.spec;
  const shapes = chart.geography ? geography(chart.geography) : Promise.resolve(null);
  at.drawing = at.drawing.then(() => shapes).then((topology) => {
    if (topology) spec.datasets = { ...spec.datasets, geography: topology };
    at.spec = spec;
    return window.vegaEmbed(`#${at.box}`, spec, {
      renderer: 'svg',
      ast: true,
      actions: false,
    });
  }).then((embedded) => {
    at.view = embedded.view;
    window.kestgagvCharts += 1;
    if (onDrawn) onDrawn();
  }).catch((e) => { why.textContent = `无法绘制 · not drawn: ${e.message}`; });
}

export function drawChart(chart, onDrawn) {
  draw(live, chart, onDrawn);
}

export function forgetChart() {
  live.drawn = '';
}

// The result's chart, kept with the command, and its exports.
export function drawResultChart(chart) {
  result.drawn = '';
  draw(result, chart);
}

function download(name, href) {
  const a = document.createElement('a');
  a.href = href;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
}

// True when exported; false when there is no chart; the reason when the server could not draw it.
export async function exportResult(kind, command) {
  await result.drawing;
  if (kind === 'pdf') {
    // Drawn by the server from the command, as `kestgagv render -o chart.pdf` draws it.
    if (!result.spec) return false;
    const res = await fetch('/api/picture', {
      method: 'POST', headers: authHeaders({ 'Content-Type': 'application/json' }), body: JSON.stringify({ command, format: 'pdf' }),
    });
    if (!res.ok) return (await res.json().catch(() => ({}))).error || res.statusText;
    const href = URL.createObjectURL(await res.blob());
    download('chart.pdf', href);
    setTimeout(() => URL.revokeObjectURL(href), 1000);
    return true;
  }
  if (kind === 'spec') {
    if (!result.spec) return false;
    const blob = new Blob([JSON.stringify(result.spec, null, 1) + '\n'], { type: 'application/json' });
    const href = URL.createObjectURL(blob);
    download('chart.vl.json', href);
    setTimeout(() => URL.revokeObjectURL(href), 1000);
    return true;
  }
  if (!result.view) return false;
  if (kind === 'svg') {
    const blob = new Blob([await result.view.toSVG()], { type: 'image/svg+xml' });
    const href = URL.createObjectURL(blob);
    download('chart.svg', href);
    setTimeout(() => URL.revokeObjectURL(href), 1000);
  } else {
    download('chart.png', await result.view.toImageURL('png', 2));
  }
  return true;
}

// A small picture of a chart for the gallery: drawn once, off the page, and shown as an image.
// Through vega-embed, which brings vega's expression interpreter: the page's policy lets no
// script make functions from text, which vega's own bundle would.
export async function pictureOf(chart) {
  const spec = chart.spec;
  if (chart.geography) spec.datasets = { ...spec.datasets, geography: await geography(chart.geography) };
  const holder = document.createElement('div');
  const embedded = await window.vegaEmbed(holder, spec, { renderer: 'none', ast: true, actions: false });
  try {
    const svg = await embedded.view.toSVG();
    return URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
  } finally {
    embedded.finalize();
  }
}
