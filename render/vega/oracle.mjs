// The picture oracle: a chart's command, its summary table (`kestgagv summary`) and its drawing
// (`kestgagv render`, drawn by a headless vega.View) held against each other. What is drawn is
// read back from Vega's scenegraph, never from the Vega-Lite document's text: every row of the
// summary drawn by exactly one visible mark, in its panel and its place; labels on their own
// marks; everything inside the axes; one colour a group; no text a person cannot read.
import { spawn } from 'node:child_process';
import * as vl from 'vega-lite';
import * as vega from 'vega';

// Fields of a drawn row that hold numbers of the summary, not the keys that place it.
const kStatFields = new Set(['value', 'q1', 'median', 'q3', 'low', 'high', 'n', 'mean', 'count',
  'lo', 'hi', 'normal', 'cumulative', 'order', 'part', 'outliers', 'extremes', 'share', 'total',
  'label', 'pct', 'case', 'intercept', 'slope', 'rsq', 'alone', 'last']);

const kPixel = 1.01;

function run(program, args, input) {
  return new Promise((resolve) => {
    const child = spawn(program, args, { stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [], err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('close', (status) => resolve({ status, stdout: Buffer.concat(out).toString('utf8'),
      stderr: Buffer.concat(err).toString('utf8') }));
    child.stdin.end(input);
  });
}

export function parseCsv(text) {
  const rows = [];
  let row = [], cell = '', quoted = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { cell += '"'; ++i; } else if (c === '"') quoted = false; else cell += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(cell); cell = ''; } else if (c === '\n') { row.push(cell); rows.push(row); row = []; cell = ''; } else if (c !== '\r') cell += c;
  }
  if (cell !== '' || row.length) { row.push(cell); rows.push(row); }
  return rows;
}

// A summary cell as the drawing holds it: a number, a date as milliseconds, or null.
function cellNumber(text) {
  if (text === '') return null;
  if (/^-?\d{4}-\d\d-\d\d([ T]\d\d:\d\d(:\d\d(\.\d+)?)?)?$/.test(text)) return Date.parse(text.replace(' ', 'T') + (text.length > 10 ? 'Z' : ''));
  if (/^\d\d:\d\d(:\d\d)?$/.test(text)) return Date.parse(`1970-01-01T${text}Z`);
  const v = Number(text);
  return Number.isNaN(v) ? text : v;
}

const near = (a, b, tol = 1e-9) => a === b || (typeof a === 'number' && typeof b === 'number' &&
  Math.abs(a - b) <= tol * Math.max(1, Math.abs(a), Math.abs(b)));

// The Vega-Lite rows of the chart's main data (the first inline values found).
function mainRows(spec) {
  if (spec?.data?.values) return spec.data.values;
  for (const child of [...(spec.vconcat || []), ...(spec.layer || []), spec.spec].filter(Boolean)) {
    const rows = mainRows(child);
    if (rows) return rows;
  }
  return null;
}

// Every scale of the view by name, the layered and concatenated ones found by their suffix.
function scalesOf(view) {
  const out = new Map();
  (function collect(ctx) {
    for (const [name, op] of Object.entries(ctx.scales || {})) if (!out.has(name)) out.set(name, op.value);
    for (const sub of ctx.subcontext || []) if (sub) collect(sub);
  })(view._runtime);
  return (name) => out.get(name) ?? [...out].find(([n]) => n.endsWith(`_${name}`))?.[1];
}

// The scenegraph as a list of items: each with its mark, its absolute origin and the plot
// (a facet's cell, or the chart's own group) it stands in.
function itemsOf(view) {
  const items = [];
  (function walk(node, ox, oy, plot, parent) {
    for (const item of node.items || []) {
      const rec = { mark: node, item, ox, oy, plot, parent };
      items.push(rec);
      if (item.items) {
        const isPlot = node.marktype === 'group' && (node.role === 'scope' || node.role === 'frame') && item.width > 0 && item.height > 0 && !/pathgroup/.test(node.name ?? '');
        const inner = isPlot ? { item, ox: ox + (item.x || 0), oy: oy + (item.y || 0), w: item.width, h: item.height } : plot;
        for (const child of item.items) walk(child, ox + (item.x || 0), oy + (item.y || 0), inner, item);
      }
    }
  })(view.scenegraph().root, 0, 0, null, null);
  return items;
}

function textOf(item) {
  const t = item.text;
  return Array.isArray(t) ? t.join(' ') : t === undefined || t === null ? '' : String(t);
}

// The keys that place a row: its fields that are no numbers of the summary.
function keyOf(datum, fields) {
  return JSON.stringify(fields.map((f) => datum[f] instanceof Date ? +datum[f] : datum[f]));
}

// The faults of a drawing: its Vega-Lite document, the rows of its summary, its notes.
export async function judgeDrawing({ command, spec, summary, notes = [], vocabulary = null }) {
  const faults = [];
  const fault = (text) => { if (faults.length < 12) faults.push(text); };
  const element = ((/\/(BAR|LINE|AREA|STACKBAR|PIE|BOX|ERRORBAR|HISTOGRAM|SCATTER)\b/i.exec(command) || [])[1] || '').toUpperCase();
  const logged = [];
  const logger = { level() { return logger; }, warn(...m) { logged.push(m.join(' ')); return logger; },
    error(...m) { logged.push(m.join(' ')); return logger; }, info() { return logger; }, debug() { return logger; } };
  const view = new vega.View(vega.parse(vl.compile(spec, { logger }).spec), { renderer: 'none' });
  await view.runAsync();
  try {
    const scale = scalesOf(view);
    const items = itemsOf(view);
    const marks = items.filter((r) => r.mark.role === 'mark' && r.mark.marktype !== 'group');

    // No text a person cannot read: undefined, NaN, internal names, dates as epoch numbers.
    const texts = items.filter((r) => r.mark.marktype === 'text' && r.item.opacity !== 0).map((r) => textOf(r.item)).filter(Boolean);
    for (const r of marks) if (r.item.tooltip && typeof r.item.tooltip === 'object' && r.item.datum?.value !== null) texts.push(...Object.entries(r.item.tooltip).map(([k, v]) => `${k}: ${v}`));
    const bad = new Set();
    // A date written as a number is milliseconds since 1970: a number of 12 digits or more on
    // a chart of dates.
    const dated = /"type":"temporal"|"timeUnit"/.test(JSON.stringify(vl.compile(spec).spec)) ||
      (summary ?? []).some((r) => r.some((c) => /^\d{4}-\d\d-\d\d/.test(c)));
    for (const t of texts) {
      if (/\b(undefined|null|NaN)\b/.test(t) || /(^|[\s:])_[a-z]|\b(value|category)_set\d/.test(t) || (dated && /^-?\d{12,}$/.test(t.trim().replace(/,/g, '')))) bad.add(t);
    }
    for (const t of [...bad].slice(0, 3)) fault(`a text reads "${t.slice(0, 60)}"`);

    // Every drawn word a person's own (the command's, the data's) or the page's language:
    // no caption in English among Chinese texts.
    if (vocabulary) {
      // The value labels the rows carry are the data's too.
      const cells = (mainRows(spec) ?? []).flatMap((r) => Object.values(r)).filter((v) => typeof v === 'string');
      for (const w of cells.join(' ').match(/[A-Za-z]{3,}/g) ?? []) vocabulary.add(w.toLowerCase());
      const foreign = new Set();
      for (const r of items) {
        if (r.mark.marktype !== 'text' || r.item.opacity === 0 || r.mark.role === 'mark' && !r.item.datum) continue;
        for (const w of textOf(r.item).match(/[A-Za-z]{3,}/g) ?? []) if (!vocabulary.has(w.toLowerCase())) foreign.add(w);
      }
      if (foreign.size) fault(`words drawn that are neither the data's nor the command's: ${[...foreign].slice(0, 6).join(', ')}`);
    }

    // Axis labels that stand apart: none written over another.
    const axes = new Map();
    for (const r of items) {
      if (r.mark.role !== 'axis-label' || r.item.opacity === 0 || !textOf(r.item)) continue;
      (axes.get(r.mark) ?? axes.set(r.mark, []).get(r.mark)).push(r.item);
    }
    for (const [mark, labels] of axes) {
      // Many numbers as categories are labelled every k-th, one at most in 30 px.
      const axis = items.find((r) => r.mark.items?.includes(mark) || r.item.items?.includes(mark));
      const s = axis?.item?.datum?.scale && scale(axis.item.datum.scale.replace(/^.*_/, ''));
      if (s && typeof s.bandwidth === 'function' && labels.length > 12 && labels.every((l) => /^-?[\d,.]+$/.test(textOf(l)))) {
        const [a, b] = s.range();
        if (labels.length > Math.abs(b - a) / 30 + 1) fault(`${labels.length} numbers label an axis of ${Math.round(Math.abs(b - a))} px`);
      }
      const clash = labels.find((a, i) => labels.some((b, j) => j > i && a.bounds && b.bounds && a.bounds.intersects(b.bounds) &&
        Math.min(a.bounds.x2, b.bounds.x2) - Math.max(a.bounds.x1, b.bounds.x1) > 1 && Math.min(a.bounds.y2, b.bounds.y2) - Math.max(a.bounds.y1, b.bounds.y1) > 1));
      if (clash) { fault(`axis labels written over each other ("${textOf(clash)}")`); break; }
    }

    // One colour a group, up to 20 groups; beyond, a note says so.
    const color = scale('color');
    if (color && typeof color.domain === 'function' && ['ordinal'].includes(color.type)) {
      const domain = color.domain();
      if (domain.length <= 20) {
        const seen = new Map();
        for (const d of domain) {
          const c = color(d);
          if (seen.has(c)) fault(`"${d}" and "${seen.get(c)}" share the colour ${c}`);
          seen.set(c, d);
        }
      } else if (!notes.some((n) => /colou?r/i.test(n))) fault(`${domain.length} colour groups, and no note that colours repeat`);
    }

    const rows = mainRows(spec) || [];
    if (element === 'SCATTER') {
      judgeScatter({ command, summary, items, fault });
      return { faults, judged: true };
    }
    if (!summary || summary.length < 1) return { faults, judged: false, why: 'no summary table' };

    // The summary's numbers are the drawing's: the statistic of every row, in the same order.
    const head = summary[0];
    const body = summary.slice(1).filter((r) => r.length === head.length);
    const statOf = { BAR: 'value', LINE: 'value', AREA: 'value', STACKBAR: 'value', PIE: 'value',
      HISTOGRAM: /\/HISTOGRAM\s+CUM\b/i.test(command) ? 'cumulative' : 'count', BOX: 'median', ERRORBAR: 'mean' }[element];
    if (!statOf) return { faults, judged: false, why: `no element the oracle knows in ${command.slice(0, 60)}` };
    const column = { count: head.indexOf('COUNT'), cumulative: head.indexOf('CUMULATIVE'), median: head.indexOf('MEDIAN'), mean: head.indexOf('MEAN') }[statOf] ?? head.length - 1;
    // Rows without a number are a line's breaks, not the summary's.
    const summed = element === 'BOX' ? rows.filter((r) => r.part === 'box')
      : rows.filter((r) => !['value', 'count', 'cumulative', 'mean'].some((f) => f in r && r[f] === null));
    // An error bar of one case has no interval: its mean alone is drawn.
    const drawnRows = summed.filter((r) => !(element === 'ERRORBAR' && (r.low === null || r.high === null)));
    // A pie's negative values are no shares: not drawn, and a note says so.
    if (element === 'PIE' && body.some((r) => cellNumber(r[head.length - 1]) < 0)) {
      if (!notes.some((n) => /negative/.test(n))) fault('a negative value in a pie, and no note that says so');
      body.splice(0, body.length, ...body.filter((r) => !(cellNumber(r[head.length - 1]) < 0)));
    }
    const want = body.map((r) => cellNumber(r[column >= 0 ? column : head.length - 1]));
    if (summed.length !== body.length) {
      fault(`the summary has ${body.length} rows, the drawing's data ${summed.length}`);
    } else {
      for (let i = 0; i < body.length; ++i) {
        if (!near(want[i], summed[i][statOf] ?? null)) { fault(`row ${i + 1}: the summary says ${want[i]}, the drawing holds ${summed[i][statOf]}`); break; }
      }
    }
    if (element === 'ERRORBAR' && rows.some((r) => r.low === null || r.high === null) && !notes.some((n) => /no interval/.test(n))) {
      fault('error bars without an interval, and no note that says so');
    }
    if (!drawnRows.length) {
      if (!notes.length) fault('nothing is drawn, and no note says why');
      return { faults, judged: true };
    }
    // A plotted pie stands at its X1 and Y: both are keys of its rows.
    if (element === 'PIE') {
      for (const role of ['X1', 'Y']) {
        const v = new RegExp(`/${role}\\s*=\\s*VAR\\(([^)]*)\\)`, 'i').exec(command)?.[1];
        if (v && !head.includes(v)) fault(`the pies stand at ${role} = ${v}, which their rows do not tell apart`);
      }
    }
    const keyFields = [...new Set(drawnRows.flatMap((r) => Object.keys(r)))]
      .filter((f) => !kStatFields.has(f) || (element === 'HISTOGRAM' && (f === 'lo' || f === 'hi')));

    // The marks that draw the rows: the family's own mark type, among the items whose datum
    // is a row's.
    const primaryType = { BAR: ['rect', 'symbol', 'line', 'area'], STACKBAR: ['rect'], HISTOGRAM: ['rect', 'line', 'area'], PIE: ['arc'],
      BOX: ['rect'], ERRORBAR: ['rule'], LINE: ['line', 'symbol', 'area', 'rect'], AREA: ['area', 'line'] }[element];
    const isRowMark = (r) => r.item.datum && statOf in r.item.datum && (element !== 'BOX' || r.item.datum.part === 'box');
    let type = null;
    for (const t of primaryType) if (marks.some((r) => r.mark.marktype === t && isRowMark(r))) { type = t; break; }
    if (!type) return { faults: [...faults, 'no mark draws the rows'], judged: true };
    // One mark of the chosen type draws the rows (a line's points, a bar chart's bars); other
    // layers of that type (error caps, a total) are not the rows' drawing.
    const rowMarks = marks.filter((r) => r.mark.marktype === type && isRowMark(r) && r.mark.name === marks.find((m) => m.mark.marktype === type && isRowMark(m)).mark.name);
    const byKey = new Map();
    for (const r of drawnRows) byKey.set(keyOf(r, keyFields), { row: r, drawn: [] });
    for (const r of rowMarks) {
      if (r.item.datum[statOf] === null) continue;  // a break in a line
      const entry = byKey.get(keyOf(r.item.datum, keyFields));
      // A stacked area takes a series without a value at a category as 0 there.
      const imputed = type === 'area' && r.item.datum[statOf] === 0;
      if (!entry && !imputed) { fault(`a mark draws ${keyOf(r.item.datum, keyFields)}, which no row explains`); continue; }
      if (!entry) continue;
      entry.drawn.push(r);
    }
    const x = scale('x'), y = scale('y');
    const bandOf = (s) => s && typeof s.bandwidth === 'function';
    const horizontal = bandOf(y) && !bandOf(x);
    const value = horizontal ? x : y;
    const along = horizontal ? 'y' : 'x', across = horizontal ? 'x' : 'y';
    const cat = horizontal ? y : x;
    const offset = scale(horizontal ? 'yOffset' : 'xOffset');
    const catField = (() => {
      const enc = JSON.stringify(spec);
      const m = new RegExp(`"${along}":\\{"field":"([^"]+)"`).exec(enc);
      return m ? m[1] : 'x1';
    })();
    const offsetField = (() => {
      const m = new RegExp(`"${along}Offset":\\{"field":"([^"]+)"`).exec(JSON.stringify(spec));
      return m ? m[1] : null;
    })();
    const lineSeries = new Map();
    if (type === 'line' || type === 'area') for (const r of rowMarks) (lineSeries.get(r.mark) ?? lineSeries.set(r.mark, []).get(r.mark)).push(r);
    const points = marks.filter((r) => r.mark.marktype === 'symbol' && isRowMark(r));
    let missed = 0;
    for (const [key, { row, drawn }] of byKey) {
      const v = row[statOf];
      if (v === null || v === undefined) continue;
      if (drawn.length !== 1) {
        if (missed++ < 3) fault(`row ${key} is drawn by ${drawn.length} marks`);
        continue;
      }
      const r = drawn[0];
      const it = r.item;
      // In its own panel: the cell's facet fields are the row's.
      if (r.plot?.item?.datum) {
        for (const [f, pv] of Object.entries(r.plot.item.datum)) {
          if (f in row && !f.endsWith('_sort_index') && row[f] !== pv) fault(`row ${key} stands in the panel of ${pv}`);
        }
      }
      // Visible: size, and a line's point drawn by a neighbour or a point of its own.
      if (type === 'rect') {
        const thick = horizontal ? it.height : it.width;
        if (!(thick > 0.5)) fault(`row ${key}: a bar ${thick} px thick`);
        if (element !== 'HISTOGRAM' && element !== 'BOX' && (thick < 2 || thick > 40)) fault(`row ${key}: a bar ${Math.round(thick)} px wide (2 to 40)`);
      }
      if (type === 'line' || type === 'area') {
        const series = lineSeries.get(r.mark).filter((p) => p.item.defined !== false);
        if (series.length < 2 && !points.some((p) => keyOf(p.item.datum, keyFields) === key)) fault(`row ${key}: a point of its own line, drawn by nothing`);
      }
      if (type === 'arc') continue;
      // In its place: the value's end where the scale puts it, the key in its band.
      const pos = (it2, axis) => axis === 'y' ? { lo: it2.y, hi: it2.y + (it2.height || 0) } : { lo: it2.x, hi: it2.x + (it2.width || 0) };
      if (value && typeof v === 'number' && type !== 'rule') {
        const p = pos(it, across === 'y' ? 'y' : 'x');
        const at = value(v);
        // Bars of a colour without an offset stack, as the command's STACK asks.
        const stacked = element === 'STACKBAR' || type === 'area' ||
          (type === 'rect' && !offsetField && /"(color|opacity)":\{"field"/.test(JSON.stringify(spec)));
        if (element === 'BOX') {
          const ends = [value(row.q1), value(row.q3)].sort((a, b) => a - b);
          if (Math.abs(ends[0] - p.lo) > kPixel || Math.abs(ends[1] - p.hi) > kPixel) fault(`row ${key}: a box drawn at ${Math.round(p.lo)}-${Math.round(p.hi)}, its quartiles at ${Math.round(ends[0])}-${Math.round(ends[1])}`);
        } else if (!stacked && Math.min(Math.abs(p.lo - at), Math.abs(p.hi - at)) > kPixel) fault(`row ${key}: ${v} drawn at ${Math.round(p.lo)}-${Math.round(p.hi)}, the axis puts it at ${Math.round(at)}`);
        if (stacked && type === 'rect' && !JSON.stringify(spec).includes('"stack":"normalize"') && value.type === 'linear' && Math.abs(Math.abs(p.hi - p.lo) - Math.abs(value(v) - value(0))) > kPixel) fault(`row ${key}: a segment of ${v} is ${Math.round(Math.abs(p.hi - p.lo))} px long, the axis gives ${Math.round(Math.abs(value(v) - value(0)))}`);
      }
      if (cat && bandOf(cat) && catField in row) {
        const start = cat(row[catField]);
        const width = cat.bandwidth();
        const p = pos(it, along);
        const mid = (p.lo + p.hi) / 2;
        let lo = start, hi = start + Math.max(width, 0);
        if (offset && offsetField && offsetField in row && width > 0) { lo = start + offset(row[offsetField]); hi = lo + offset.bandwidth(); }
        if (width > 0 && (mid < lo - kPixel || mid > hi + kPixel)) fault(`row ${key}: drawn at ${Math.round(mid)}, outside its band ${Math.round(lo)}-${Math.round(hi)}`);
      }
    }
    // A stack a bar: the segments of one stack share their band, and no two stacks share one.
    if (element === 'STACKBAR' && type === 'rect') {
      const groupFields = ['color', 'opacity'].map((c) => new RegExp(`"${c}":\\{"field":"([^"]+)"`).exec(JSON.stringify(spec))?.[1]).filter(Boolean);
      const stacks = new Map();
      for (const r of rowMarks) {
        const k = JSON.stringify(keyFields.filter((f) => !groupFields.includes(f)).map((f) => r.item.datum[f]));
        const b = horizontal ? [r.item.y, r.item.y + r.item.height] : [r.item.x, r.item.x + r.item.width];
        const s = stacks.get(k) ?? stacks.set(k, { plot: r.plot, band: b }).get(k);
        if (Math.abs(s.band[0] - b[0]) > kPixel) fault(`a segment of the stack ${k} stands beside it`);
      }
      const list = [...stacks.entries()];
      const shared = list.find(([a, s], i) => list.some(([b, t], j) => j > i && s.plot === t.plot && Math.min(s.band[1], t.band[1]) - Math.max(s.band[0], t.band[0]) > 1));
      if (shared) fault(`two stacks drawn in one bar (${shared[0]})`);
    }
    // A line's or a dot's axis fitted to its values: from zero, a rise from 313 to 420 is flat.
    if (element === 'LINE' && (type === 'line' || type === 'symbol') && value && value.type === 'linear') {
      const vs = drawnRows.map((r) => r[statOf]).filter((v) => typeof v === 'number');
      const [lo, hi] = [Math.min(...vs), Math.max(...vs)];
      const [d0, d1] = value.domain();
      if (vs.length > 1 && lo > 0 && d0 <= 0 && hi - lo < 0.5 * hi) fault(`the value axis starts at ${d0} for values from ${lo} to ${hi}`);
      if (vs.length > 1 && hi < 0 && d1 >= 0 && hi - lo < 0.5 * -lo) fault(`the value axis ends at ${d1} for values from ${lo} to ${hi}`);
    }
    // Everything inside its plot: the rows' marks, error bars, labels.
    for (const r of marks) {
      // A line's and a point's place is its centre; the bounds of other marks.
      const centre = ['line', 'area', 'symbol'].includes(r.mark.marktype);
      const b = centre ? { x1: r.item.x, x2: r.item.x, y1: r.item.y, y2: r.item.y } : r.item.bounds;
      if (centre && (r.item.defined === false || Number.isNaN(r.item.y) || r.item.datum?.value === null)) continue;
      if (!r.plot || !b || b.empty?.() || r.mark.marktype === 'arc' || r.mark.marktype === 'text') continue;
      const tol = kPixel + 1 + (centre ? 0 : r.item.strokeWidth ?? 1);
      if (b.y1 < -tol || b.y2 > r.plot.h + tol || b.x1 < -tol || b.x2 > r.plot.w + tol) {
        fault(`a ${r.mark.marktype} runs out of the plot (${Math.round(b.x1)},${Math.round(b.y1)})-(${Math.round(b.x2)},${Math.round(b.y2)}) of ${r.plot.w}x${r.plot.h}`);
        break;
      }
    }
    // Labels on their own marks.
    const labels = marks.filter((r) => r.mark.marktype === 'text' && r.item.datum && textOf(r.item) && keyFields.some((f) => f in r.item.datum));
    if (type === 'arc') judgePieLabels({ labels, rowMarks, keyFields, fault });
    else if (type === 'rect') {
      for (const l of labels) {
        const bar = rowMarks.find((b) => keyOf(b.item.datum, keyFields) === keyOf(l.item.datum, keyFields) && b.plot === l.plot);
        if (!bar) continue;
        const p = { x: l.item.x, y: l.item.y };
        const b = bar.item;
        const inAcross = horizontal ? p.y >= b.y - 2 && p.y <= b.y + b.height + 2 : p.x >= b.x - 2 && p.x <= b.x + b.width + 2;
        if (!inAcross) fault(`the label "${textOf(l.item)}" stands beside its bar`);
      }
    }
    // The plot no larger than the rule: a band of 14 px a bar, or the command's length.
    if (cat && bandOf(cat) && type === 'rect') {
      const [a, b] = cat.range();
      const extent = Math.abs(b - a);
      const bands = cat.domain().length * (offset ? offset.domain().length : 1);
      const rule = Math.max(288, 14 * bands);
      if (extent > 1.5 * rule + 1) fault(`a plot ${Math.round(extent)} px long for ${bands} bars (the rule gives ${rule})`);
    }
    // A mark that shows a value has a tooltip, its numbers grouped.
    const tipless = rowMarks.filter((r) => !r.item.tooltip);
    if (tipless.length) fault(`${tipless.length} of ${rowMarks.length} ${type} marks have no tooltip`);
    for (const r of rowMarks) {
      const tip = r.item.tooltip;
      if (!tip || typeof tip !== 'object') continue;
      // Digits grouped, at most six significant ones: "80,276.8", never "80276.8175161".
      const significant = (v) => {
        const d = v.replace(/[^\d.]/g, '');
        return (d.includes('.') ? d.replace('.', '').replace(/^0+/, '') : d.replace(/^0+/, '').replace(/0+$/, '')).length;
      };
      const ungrouped = (v) => /^[−-]?\d{5,}(\.\d+)?$/.test(v) || (/^[−-]?[\d,]*\.?\d*$/.test(v) && significant(v) > 6);
      const internal = (k) => k.startsWith('_') || ((keyFields.includes(k) || kStatFields.has(k)) && !command.includes(`VAR(${k})`));
      const raw = Object.entries(tip).find(([k, v]) => ungrouped(String(v)) || internal(k));
      if (raw) { fault(`a tooltip shows ${raw[0]}: ${raw[1]}`); break; }
    }
    return { faults, judged: true, warnings: logged };
  } finally {
    view.finalize();
  }
}

// A pie's labels: each within the angle of its own slice, none over another.
function judgePieLabels({ labels, rowMarks, keyFields, fault }) {
  const placed = [];
  for (const l of labels) {
    const arc = rowMarks.find((a) => keyOf(a.item.datum, keyFields) === keyOf(l.item.datum, keyFields) && a.plot === l.plot);
    if (!arc) continue;
    const t = l.item;
    const r = t.radius || 0, th = t.theta || 0;
    const lx = (t.x || 0) + r * Math.sin(th), ly = (t.y || 0) - r * Math.cos(th);
    const cx = arc.item.x, cy = arc.item.y;
    let a = Math.atan2(lx - cx, cy - ly);
    const { startAngle: s, endAngle: e } = arc.item;
    const lo = Math.min(s, e), hi = Math.max(s, e);
    while (a < lo - 1e-9) a += 2 * Math.PI;
    while (a > hi + 1e-9 && a - 2 * Math.PI >= lo - 1e-9) a -= 2 * Math.PI;
    if (a < lo - 0.02 || a > hi + 0.02) fault(`the label "${textOf(t)}" stands on another slice than its own`);
    if (t.bounds && !t.bounds.empty()) {
      for (const other of placed) {
        if (other.plot === l.plot && other.b.intersects(t.bounds) && Math.min(t.bounds.width(), other.b.width()) > 0) { fault(`the labels "${textOf(t)}" and "${other.text}" overprint`); break; }
      }
      placed.push({ b: t.bounds, plot: l.plot, text: textOf(t) });
    }
  }
}

// A scatter's fit lines: one for each row of the summary, in its own panel.
function judgeScatter({ command, summary, items, fault }) {
  if (!summary || summary.length < 2 || !summary[0].includes('INTERCEPT')) return;
  const cells = items.filter((r) => r.mark.name === 'cell' || (r.mark.role === 'scope' && r.item.datum && Object.keys(r.item.datum).some((k) => k.startsWith('panel'))));
  const lines = items.filter((r) => r.mark.role === 'mark' && ['line', 'rule'].includes(r.mark.marktype) && r.item.datum && r.item.datum.part !== 'point');
  if (cells.length) {
    // A line in every panel the summary has a line for (a panel of one case has none).
    const panelVars = [...(/\/PANEL\s*=\s*((?:VAR\([^)]*\)\s*)+)/i.exec(command)?.[1] ?? '').matchAll(/VAR\(([^)]*)\)/gi)].map((m) => m[1]);
    const columns = panelVars.map((v) => summary[0].indexOf(v)).filter((i) => i >= 0);
    const wanted = new Set(summary.slice(1).map((r) => JSON.stringify(columns.map((i) => r[i])))).size;
    const lined = cells.filter((cell) => lines.some((l) => l.plot?.item === cell.item)).length;
    if (lined < wanted) fault(`${lined} panels have a fit line, the summary has lines for ${wanted}`);
    const extra = lines.filter((l) => l.plot && !cells.some((c) => c.item === l.plot.item));
    if (extra.length) fault('a fit line stands outside the panels');
  } else if (!lines.length) fault('no fit line is drawn');
}

// Judges a command over a dataset through the program: its summary, its drawing.
const vocabularies = new Map();

// The words a person brought: the data file's, its variables' names and labels, the command's.
async function vocabularyOf(kestgagv, command, dataArgs) {
  const key = dataArgs.join('\0');
  if (!vocabularies.has(key)) {
    const file = dataArgs[dataArgs.indexOf('--data') + 1];
    const listed = await run(kestgagv, ['run', 'bar', '--settings', '', ...dataArgs, '-e', 'print; cancel'], '');
    let text = listed.stderr;
    if (file && dataArgs.includes('--data')) text += (await import('node:fs')).readFileSync(file, 'utf8');
    vocabularies.set(key, new Set((text.match(/[A-Za-z]{3,}/g) ?? []).map((w) => w.toLowerCase())));
  }
  const words = new Set(vocabularies.get(key));
  for (const w of command.match(/[A-Za-z]{3,}/g) ?? []) words.add(w.toLowerCase());
  return words;
}

export async function judge(kestgagv, command, dataArgs = []) {
  const s = await run(kestgagv, ['summary', '-', ...dataArgs], command);
  const r = await run(kestgagv, ['render', '-', ...dataArgs], command);
  if (r.status !== 0) return { judged: false, why: `not drawn: ${r.stderr.split('\n').filter((l) => l.startsWith('error')).join(' ')}`, faults: [] };
  const spec = JSON.parse(r.stdout);
  const summary = s.status === 0 ? parseCsv(s.stdout) : null;
  const notes = spec.usermeta?.notes ?? [];
  const vocabulary = await vocabularyOf(kestgagv, command, dataArgs);
  return judgeDrawing({ command, spec, summary, notes, vocabulary });
}
