// The live chart beside the sheet: the chart the previewed command describes, or why there is
// none. vega evaluates the chart's expressions with its interpreter (`ast`), never with eval.
import { $ } from './state.js';

let drawnSpec = '';
let drawing = Promise.resolve();
// A map's shapes by address, fetched once: actions send the marks, not the shapes again.
const geographies = new Map();

function geography(url) {
  if (!geographies.has(url)) {
    geographies.set(url, fetch(url).then((r) => {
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

export function drawChart(chart) {
  const why = $('chart-why');
  const notes = $('chart-notes');
  if (!chart || !chart.spec) {
    why.textContent = chart && chart.error ? `无法绘制 · not drawn: ${chart.error}` : '';
    $('chart').replaceChildren();
    notes.replaceChildren();
    drawnSpec = '';
    return;
  }
  why.textContent = '';
  notes.replaceChildren(...(chart.notes || []).map((n) => {
    const li = document.createElement('li');
    li.textContent = n;
    return li;
  }));
  const text = JSON.stringify(chart.spec) + (chart.geography || '');
  if (text === drawnSpec) return;
  drawnSpec = text;
  if (typeof window.vegaEmbed !== 'function') {
    why.textContent = '无法绘制 · not drawn: the chart library is not installed';
    return;
  }
  const spec = chart.spec;
  const shapes = chart.geography ? geography(chart.geography) : Promise.resolve(null);
  drawing = drawing.then(() => shapes).then((topology) => {
    if (topology) spec.datasets = { ...spec.datasets, geography: topology };
    return window.vegaEmbed('#chart', spec, {
      renderer: 'svg',
      ast: true,
      actions: { export: true, source: false, compiled: false, editor: false },
    });
  }).then(() => { window.kestgagvCharts += 1; })
    .catch((e) => { why.textContent = `无法绘制 · not drawn: ${e.message}`; });
}

export function forgetChart() {
  drawnSpec = '';
}
