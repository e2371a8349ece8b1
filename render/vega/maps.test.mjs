// Maps read back from what Vega draws: kestgagv renders a map of real or generated data, Vega
// runs it headless, and every filled feature is checked for the value of its own rows, in its
// fill and its tooltip. The expected values come from the data files, not from kestgagv.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { spawnSync } from 'node:child_process';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import * as vl from 'vega-lite';
import * as vega from 'vega';
import { geoAlbersUsa, geoCentroid, geoContains } from 'd3-geo';
import { feature } from 'topojson-client';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
const modules = join(here, 'node_modules');
const kestgagv = process.env.KESTGAGV;
const out = mkdtempSync(join(tmpdir(), 'kestgagv-maps-'));
process.on('exit', () => rmSync(out, { recursive: true, force: true }));

// Renders a range map of `value` by `key` over `data`; returns the chart and the notes.
function render(data, { key = 'key', value = 'value', geoset, layer, theme = 'ROVMAP', max = 100, sum = 'MEAN' }) {
  const command = `MAPS  /GVAR = VAR(${key}) /GSET = '${geoset}' LAYER='${layer}' /SHOWLABEL = NO ` +
    `/TITLE = (Default) MAX = ${max} /${theme}=VAR(${value}) SUM=(${sum})` +
    (theme === 'ROVMAP' ? ' NUMRANGES = 5 DISTRIBUTION = EQCOUNT ALLOWEMPTY = NO' : '') +
    ' LEGENDTITLE = (Default).';
  const sps = join(out, 'map.sps');
  const spec = join(out, 'map.vl.json');
  writeFileSync(sps, command);
  const r = spawnSync(kestgagv, ['render', sps, '--data', data, '-o', spec], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  const notes = r.stderr.split('\n').filter((l) => l.startsWith('note: ')).map((l) => l.slice(6));
  return { spec: JSON.parse(readFileSync(spec, 'utf8')), notes };
}

// The items of the scene Vega draws of a chart that are of `marktype` and whose datum passes.
async function drawn(spec, marktype, keep) {
  const view = new vega.View(vega.parse(vl.compile(spec).spec), { renderer: 'none' });
  await view.runAsync();
  const items = [];
  (function walk(node) {
    for (const item of node.items || []) {
      if (node.marktype === marktype && item.datum && keep(item.datum)) items.push(item);
      if (item.items) for (const child of item.items) walk(child);
    }
  })(view.scenegraph().root);
  view.finalize();
  return items;
}

// Every filled feature as Vega draws it: its datum, fill and tooltip.
const filled = (spec) => drawn(spec, 'shape', (d) => d.value !== undefined);

// Each drawn range's fill is one colour, and no two ranges share one.
function coloursFollowRanges(items) {
  const fillOf = new Map();
  for (const item of items) {
    const seen = fillOf.get(item.datum.range);
    if (seen === undefined) fillOf.set(item.datum.range, item.fill);
    else assert.equal(item.fill, seen, `${item.datum.range} drawn in two colours`);
  }
  assert.equal(new Set(fillOf.values()).size, fillOf.size, 'two ranges share a colour');
}

// The range a value lies in, by its label: "a to b" holds both bounds, "over a to b" its upper.
function inRange(range, v) {
  const m = /^(over )?(\S+) to (\S+)$/.exec(range.replaceAll(',', ''));
  assert.ok(m, range);
  const lo = Number(m[2]), hi = Number(m[3]);
  const eps = 5e-4 * Math.max(Math.abs(lo), Math.abs(hi), 1);
  return (m[1] ? v > lo - eps : v >= lo - eps) && v <= hi + eps;
}

test('every county of a real county file is filled with its own rate', async () => {
  const tsv = join(modules, 'vega-datasets', 'data', 'unemployment.tsv');
  const rate = new Map();
  for (const line of readFileSync(tsv, 'utf8').trim().split('\n').slice(1)) {
    const [id, r] = line.split('\t');
    rate.set(Number(id), Number(r));
  }
  const { spec, notes } = render(tsv, { key: 'id', value: 'rate', geoset: 'United States', layer: 'Counties' });
  const items = await filled(spec);
  const counties = require('us-atlas/counties-10m.json');
  const named = new Map(counties.objects.counties.geometries.map((g) => [g.id, g.properties.name]));
  const states = new Map(counties.objects.states.geometries.map((g) => [g.id, g.properties.name]));
  const postal = Object.fromEntries(Object.entries(require('us-state-codes/states.json')).map(([k, v]) => [v, k]));
  let checked = 0;
  for (const item of items) {
    const id = item.datum.id;
    assert.ok(rate.has(Number(id)), `${id} is filled but has no row`);
    assert.equal(item.datum.value, rate.get(Number(id)), `county ${id}`);
    assert.ok(inRange(item.datum.range, item.datum.value), `${id}: ${item.datum.value} in ${item.datum.range}`);
    assert.equal(item.tooltip['MEAN(rate)'], rate.get(Number(id)), `tooltip of ${id}`);
    assert.equal(item.tooltip.feature, `${named.get(id)}, ${postal[states.get(id.slice(0, 2))]}`);
    checked++;
  }
  // Every county of the file that the atlas has and Albers USA places (not Puerto Rico's), and
  // no other.
  const drawable = [...rate.keys()].map((id) => String(id).padStart(5, '0'))
    .filter((id) => named.has(id) && !id.startsWith('72'));
  assert.equal(checked, drawable.length);
  assert.ok(checked > 3100, `${checked} counties`);
  coloursFollowRanges(items);
  // The six rows under codes the atlas no longer has are named, and nothing is merged.
  assert.match(notes[0], /^6 values of id match no feature of United States \(Counties\): "2201", /);
  assert.match(notes[1], /FIPS codes \("\d{5}" or "\d{4}"\), "County, ST"/);
});

test('counties by "County, ST" and "County, State"; shared bare names are reported, not merged', async () => {
  const csv = join(out, 'names.csv');
  writeFileSync(csv, [
    'key,value',
    '"Washington County, MS",1', '"washington, mississippi",1', '"Los Angeles County, CA",2',
    '"Doña Ana, NM",3', '"Dona Ana County, New Mexico",3', '"St. Louis city, MO",4',
    'Washington,99', 'Franklin,98', 'Los Angeles,2', '"Springfeld, ZZ",5',
  ].join('\n'));
  const { spec, notes } = render(csv, { geoset: 'United States', layer: 'Counties' });
  const items = await filled(spec);
  const got = Object.fromEntries(items.map((i) => [i.datum.id, i.datum.value]));
  // The atlas calls St. Louis city and St. Louis County both "St. Louis"; "city" tells the
  // independent city apart, as the Census writes it.
  assert.deepEqual(got, { 28151: 1, '06037': 2, 35013: 3, 29510: 4 });
  assert.ok(notes.some((n) => /^2 values of key name several features and are left out: "Franklin" \(26 features\), "Washington" \(31 features\); name each feature by "County, ST"/.test(n)), notes.join('\n'));
  assert.ok(notes.some((n) => /^1 value of key matches no feature of United States \(Counties\): "Springfeld, ZZ"$/.test(n)), notes.join('\n'));
  // Five ranges asked of four distinct values: four drawn, and the note says why.
  assert.ok(notes.includes("4 of the 5 ranges asked are drawn: the features' values take only 4 distinct values"), notes.join('\n'));
});

test('states by name, postal code and FIPS code, each with its own value', async () => {
  const postal = require('us-state-codes/states.json');
  const states = require('us-atlas/states-10m.json').objects.states.geometries;
  const byName = new Map(states.map((g) => [g.properties.name, g.id]));
  const rows = ['key,value'];
  const want = {};
  Object.entries(postal).forEach(([code, name], i) => {
    const id = byName.get(name);
    // A third of the states by code, a third by FIPS without its zero, a third by name.
    const key = i % 3 === 0 ? code : i % 3 === 1 ? String(Number(id)) : name.toUpperCase();
    rows.push(`"${key}",${i + 1}`);
    if (id !== '72') want[id] = i + 1;
  });
  const csv = join(out, 'states.csv');
  writeFileSync(csv, rows.join('\n'));
  const { spec, notes } = render(csv, { geoset: 'United States', layer: 'States' });
  const items = await filled(spec);
  assert.deepEqual(Object.fromEntries(items.map((i) => [i.datum.id, i.datum.value])), want);
  assert.deepEqual(notes.filter((n) => /match no/.test(n)), []);
  coloursFollowRanges(items);
});

test('countries by ISO alpha-2, alpha-3 and numeric codes and by the names datasets use', async () => {
  const world = require('world-atlas/countries-50m.json').objects.countries.geometries;
  const ids = new Set(world.map((g) => g.id).filter(Boolean));
  const codes = require('i18n-iso-countries/codes.json').filter(([, , num]) => ids.has(num));
  for (const [kind, pick] of [['alpha-2', (c) => c[0]], ['alpha-3', (c) => c[1].toLowerCase()], ['numeric', (c) => String(Number(c[2]))]]) {
    const csv = join(out, `codes-${kind}.csv`);
    writeFileSync(csv, ['key,value', ...codes.map((c, i) => `${pick(c)},${i + 1}`)].join('\n'));
    const { spec, notes } = render(csv, { geoset: 'World', layer: 'Countries', theme: 'IVMAP' });
    const items = await filled(spec);
    const want = Object.fromEntries(codes.map((c, i) => [c[2], i + 1]));
    // Australia's code names Australia, not the islands that share its number.
    const got = Object.fromEntries(items.map((i) => [i.datum.id, i.datum.value]));
    assert.deepEqual(got, want, kind);
    assert.deepEqual(notes.filter((n) => /match no/.test(n)), [], kind);
  }
  // Names as agencies and international datasets write them, with the feature each means.
  const names = {
    'United States': '840', 'Czech Republic': '203', 'Slovak Republic': '703', 'Bosnia and Herzegovina': '070',
    'Dominican Republic': '214', 'Congo, Dem. Rep.': '180', 'Congo, Rep.': '178', "Cote d'Ivoire": '384',
    "Côte d'Ivoire": '384', 'Kyrgyz Republic': '417', 'Lao': '418', 'Macedonia, FYR': '807', 'Korea, Rep.': '410',
    "Korea, Dem. People's Rep.": '408', 'Egypt, Arab Rep.': '818', 'Iran, Islamic Rep.': '364', 'Russian Federation': '643',
    'Hong Kong, China': '344', 'Gambia, The': '270', 'Venezuela, RB': '862', 'Yemen, Rep.': '887', 'Viet Nam': '704',
    'Micronesia, Fed. Sts.': '583', 'St. Lucia': '662', 'Saint Lucia': '662', 'Turkiye': '792', 'Türkiye': '792',
    'Syrian Arab Republic': '760', 'Brunei Darussalam': '096', 'Cabo Verde': '132', 'Timor-Leste': '626',
    'Eswatini': '748', 'Myanmar': '104', 'Central African Republic': '140', 'Equatorial Guinea': '226',
    'South Sudan': '728', 'Solomon Islands': '090', 'Malta': '470', 'Singapore': '702',
  };
  const rows = ['key,value'];
  const want = {};
  Object.entries(names).forEach(([name, id], i) => {
    rows.push(`"${name.replace(/"/g, '""')}",${i + 1}`);
    want[id] = want[id] ?? i + 1;
  });
  const csv = join(out, 'names.csv');
  writeFileSync(csv, rows.join('\n'));
  const { spec, notes } = render(csv, { geoset: 'World', layer: 'Countries', theme: 'ROVMAP' });
  assert.deepEqual(notes.filter((n) => /match no|several/.test(n)), []);
  const items = await filled(spec);
  const got = Object.fromEntries(items.map((i) => [i.datum.id, i.datum.value]));
  // Two spellings of one country average to one value on it.
  for (const [id, first] of Object.entries(want)) {
    const spellings = Object.entries(names).map(([, v], i) => [v, i + 1]).filter(([v]) => v === id).map(([, n]) => n);
    assert.equal(got[id], spellings.reduce((a, b) => a + b, 0) / spellings.length, `${id} (${first})`);
  }
  assert.equal(Object.keys(got).length, Object.keys(want).length);
  // Kosovo has no code in the atlas and is reached by its name and XK.
  const kosovo = join(out, 'kosovo.csv');
  writeFileSync(kosovo, 'key,value\nXK,7\nHong Kong SAR,3\nAtlantis,1\nGremany,2\n"Germany, Fed. Rep.",2\n');
  const k = render(kosovo, { geoset: 'Europe', layer: 'Default', theme: 'IVMAP' });
  const kItems = await filled(k.spec);
  assert.deepEqual(kItems.map((i) => [i.datum.properties.name, i.datum.value]), [['Kosovo', 7]]);
  assert.match(k.notes[0], /^4 values of key match no feature of Europe \(Default\): "Atlantis", "Germany, Fed\. Rep\." \(did you mean "Germany"\?\), "Gremany" \(did you mean "Germany"\?\), "Hong Kong SAR"$/);
  assert.match(k.notes[1], /ISO 3166-1 alpha-2/);
});

test('Europe holds Russia, Turkey, Cyprus and Malta; individual values show what they are', async () => {
  const csv = join(out, 'europe.csv');
  writeFileSync(csv, 'key,value\nRussia,East\nTurkey,South\nCyprus,South\nMalta,South\nFrance,West\n');
  const { spec, notes } = render(csv, { geoset: 'Europe', layer: 'Default', theme: 'IVMAP', sum: 'MODE' });
  assert.deepEqual(notes, []);
  const items = await filled(spec);
  const shown = Object.fromEntries(items.map((i) => [i.datum.properties.name, i.tooltip['MODE(value)']]));
  assert.deepEqual(shown, { Cyprus: 'South', France: 'West', Malta: 'South', Russia: 'East', Turkey: 'South' });
});

// The catalogue names the features Albers USA cannot place by their ids' start; d3's own
// projection, which Vega uses, says the same of every state and county.
test('the features left out of the United States are those its projection cannot place', async () => {
  const outside = ['60', '66', '69', '72', '78'];
  const projection = geoAlbersUsa();
  for (const [file, object] of [['states-10m.json', 'states'], ['counties-10m.json', 'counties']]) {
    const topology = require(`us-atlas/${file}`);
    for (const f of feature(topology, topology.objects[object]).features) {
      const placed = projection(geoCentroid(f)) !== null;
      assert.equal(placed, !outside.some((p) => f.id.startsWith(p)), `${object} ${f.id} ${f.properties.name}`);
    }
  }
  // Drawn: nothing of them, and the note names them.
  const csv = join(out, 'pr.csv');
  writeFileSync(csv, 'key,value\nPR,1\nTexas,2\nGuam,3\n');
  const { spec, notes } = render(csv, { geoset: 'United States', layer: 'States', theme: 'SYMBOLMAP' });
  const symbols = await drawn(spec, 'symbol', (d) => d.lon !== undefined);
  assert.deepEqual(symbols.map((s) => s.datum.key), ['Texas']);
  assert.ok(symbols[0].x > 100 && symbols[0].y > 100, 'Texas stands at its place');
  assert.ok(notes.some((n) => /^2 features with values lie beyond the albersUsa projection and are not drawn: "Guam", "Puerto Rico"$/.test(n)), notes.join('\n'));
});

// Renders a map command over a CSV written here; the chart and its notes.
function renderCommand(name, csvText, command) {
  const csv = join(out, `${name}.csv`);
  const sps = join(out, `${name}.sps`);
  const spec = join(out, `${name}.vl.json`);
  writeFileSync(csv, csvText);
  writeFileSync(sps, command);
  const r = spawnSync(kestgagv, ['render', sps, '--data', csv, '-o', spec], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  const notes = r.stderr.split('\n').filter((l) => l.startsWith('note: ')).map((l) => l.slice(6));
  return { spec: JSON.parse(readFileSync(spec, 'utf8')), notes };
}

// Countries of far-apart parts, across 180 degrees and of concave shapes: each symbol inside its
// own country, and each country's dots all inside it, as many as the legend promises. The
// countries are the atlas's own, as d3's spherical geoContains finds them.
test('symbols and dots stand inside their own countries, across 180 degrees too', async () => {
  const world = require('world-atlas/countries-50m.json');
  const countries = feature(world, world.objects.countries).features;
  const names = ['Russia', 'Fiji', 'Vietnam', 'Israel', 'France', 'Netherlands', 'New Zealand', 'Kiribati', 'Norway', 'Chile', 'Indonesia'];
  const rows = `key,value\n${names.map((n) => `"${n}",100`).join('\n')}\n`;
  const countryAt = (d) => countries.find((c) => geoContains(c, [d.lon, d.lat]))?.properties.name;
  const symbols = renderCommand('symbols', rows,
    "MAPS /GVAR = VAR(key) /GSET = 'World' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /SYMBOLMAP= VAR(value) SUM=(MEAN) LEGENDTITLE = (Default).");
  const placed = await drawn(symbols.spec, 'symbol', (d) => d.lon !== undefined);
  assert.equal(placed.length, names.length);
  for (const s of placed) assert.equal(countryAt(s.datum), s.datum.key, `${s.datum.key} at ${s.datum.lon}, ${s.datum.lat}`);
  const dots = renderCommand('dots', rows,
    "MAPS /GVAR = VAR(key) /GSET = 'World' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /DOTMAP= VAR(value) SUM=(SUM) VALUE1DOT = 1 LEGENDTITLE = (Default).");
  assert.deepEqual(dots.notes, []);
  const count = new Map();
  for (const d of await drawn(dots.spec, 'symbol', (d) => d.lon !== undefined)) {
    const at = countryAt(d.datum) ?? 'nowhere';
    count.set(at, (count.get(at) ?? 0) + 1);
  }
  assert.deepEqual(Object.fromEntries(count), Object.fromEntries(names.map((n) => [n, 100])));
});

// Points by longitude and latitude that Albers USA cannot place are left out and named, never
// drawn at the picture's corner.
test('points beyond the United States projection are named, not drawn at a corner', async () => {
  const { spec, notes } = renderCommand('points',
    'name,lon,lat,v\nDenver,-104.99,39.74,1\nSan Juan,-66.11,18.47,1\nMexico City,-99.13,19.43,1\nAnchorage,-149.9,61.2,1\nHonolulu,-157.86,21.31,1\n',
    "MAPS /XY = VAR(lon) VAR(lat) VAR(name) /GSET = 'United States' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /SYMBOLMAP= VAR(v) SUM=(MEAN) LEGENDTITLE = (Default).");
  const symbols = await drawn(spec, 'symbol', (d) => d.lon !== undefined);
  assert.deepEqual(symbols.map((s) => s.datum.key).sort(), ['Anchorage', 'Denver', 'Honolulu']);
  const projection = geoAlbersUsa();
  for (const s of symbols) assert.ok(projection([s.datum.lon, s.datum.lat]) !== null, s.datum.key);
  assert.deepEqual(notes, ['2 points lie beyond what the map\'s projection draws and are not drawn: "San Juan", "Mexico City"']);
});

// Legends read whole, their numbers grouped; bar charts of more than eight categories in as many
// colours (income.json: each state's share of households in 10 income groups).
test('legends read whole, and ten income groups in ten colours', async () => {
  const income = JSON.parse(readFileSync(join(modules, 'vega-datasets', 'data', 'income.json'), 'utf8'));
  const rows = ['state,group,pct,total', ...income.map((r) => `"${r.name}","${r.group}",${r.pct},${r.total}`)].join('\n');
  const range = renderCommand('range', rows,
    "MAPS /GVAR = VAR(state) /GSET = 'United States' LAYER='States' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /ROVMAP=VAR(total) SUM=(MEAN) NUMRANGES = 5 DISTRIBUTION = EQCOUNT ALLOWEMPTY = NO LEGENDTITLE = (Default).");
  const view = new vega.View(vega.parse(vl.compile(range.spec).spec), { renderer: 'none' });
  await view.runAsync();
  const labels = [];
  (function walk(node) {
    for (const item of node.items || []) {
      if (node.role === 'legend-label') labels.push(item);
      if (item.items) for (const child of item.items) walk(child);
    }
  })(view.scenegraph().root);
  view.finalize();
  assert.equal(labels.length, 5);
  for (const l of labels) {
    assert.match(l.text, /^(over )?\d{1,3}(,\d{3})* to \d{1,3}(,\d{3})*$/, 'grouped, not cut');
    assert.ok(!String(l.text).includes('…'));
  }
  const bars = renderCommand('bars', rows,
    "MAPS /GVAR = VAR(state) /GSET = 'United States' LAYER='States' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /PIEMAP=VAR(pct) BY=VAR(group) SUM=(SUM) LEGENDTITLE = (Default).");
  const slices = await drawn(bars.spec, 'symbol', (d) => d.series !== undefined);
  const colours = new Map();
  for (const s of slices) colours.set(s.datum.series, s.fill);
  assert.equal(colours.size, 10);
  assert.equal(new Set(colours.values()).size, 10, 'two groups share a colour');
});

// A map says how many cases a missing value leaves off it, as a chart does; a file of a header
// alone is no map (exit 2, the file named).
test('cases left out for missing values are counted; a header alone is refused', () => {
  const { notes } = renderCommand('missing', 'state,income\nTexas,5\nOhio,\n,3\nIowa,4\n',
    "MAPS /GVAR = VAR(state) /GSET = 'United States' LAYER='States' /ROVMAP=VAR(income) SUM=(MEAN) NUMRANGES = 2 DISTRIBUTION = EQCOUNT.");
  assert.deepEqual(notes, ['2 of 4 cases are left out for missing values (1 in state, 1 in income)']);
  const empty = join(out, 'header.csv');
  writeFileSync(empty, 'state,income\n');
  const r = spawnSync(kestgagv, ['render', '-', '--data', empty], {
    input: "MAPS /GVAR = VAR(state) /GSET = 'United States' LAYER='States' /ROVMAP=VAR(income) SUM=(MEAN) NUMRANGES = 5 DISTRIBUTION = EQCOUNT.",
    encoding: 'utf8',
  });
  assert.equal(r.status, 2);
  assert.equal(r.stderr.trim(), `error: ${empty}: holds no cases: there is nothing to draw`);
});

// The names the United Nations and other agencies write, each filling its own country.
test('countries by their UN names fill their own features', async () => {
  const names = {
    'Iran (Islamic Republic of)': 'Iran', 'Bolivia (Plurinational State of)': 'Bolivia',
    'Venezuela (Bolivarian Republic of)': 'Venezuela', 'Republic of Moldova': 'Moldova',
    "Democratic People's Republic of Korea": 'North Korea', 'Republic of Korea': 'South Korea',
    "Lao People's Democratic Republic": 'Laos', 'United Republic of Tanzania': 'Tanzania',
    'Holland': 'Netherlands', 'Türkiye': 'Turkey',
  };
  const rows = `key,value\n${Object.keys(names).map((n, i) => `"${n.replaceAll('"', '""')}",${i}`).join('\n')}\n`;
  const { spec, notes } = renderCommand('un', rows,
    "MAPS /GVAR = VAR(key) /GSET = 'World' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /IVMAP=VAR(value) SUM=(MODE) LEGENDTITLE = (Default).");
  assert.deepEqual(notes, []);
  const shown = Object.fromEntries((await filled(spec)).map((i) => [i.datum.properties.name, i.datum.value]));
  const want = Object.fromEntries(Object.values(names).map((country, i) => [country, i]));
  for (const [country, i] of Object.entries(want)) assert.equal(Number(shown[country]), i, country);
});

// Census county names: an independent city and the county of its name are two features;
// a former city is reported, not merged into the county of its name.
test('"Baltimore city, MD" and "Baltimore County, MD" fill two counties', async () => {
  const rows = 'key,value\n"Baltimore city, MD",1\n"Baltimore County, MD",2\n"St. Louis city, MO",3\n"St. Louis County, MO",4\n"Richmond city, VA",5\n"Bedford city, VA",6\n';
  const { spec, notes } = renderCommand('cities', rows,
    "MAPS /GVAR = VAR(key) /GSET = 'United States' LAYER='Counties' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /ROVMAP=VAR(value) SUM=(MEAN) NUMRANGES = 2 DISTRIBUTION = EQCOUNT ALLOWEMPTY = NO LEGENDTITLE = (Default).");
  const byId = Object.fromEntries((await filled(spec)).map((i) => [i.datum.id, i.datum.value]));
  assert.deepEqual(byId, { 24510: 1, 24005: 2, 29510: 3, 29189: 4, 51760: 5 });
  assert.match(notes[0], /^1 value of key matches no feature of United States \(Counties\): "Bedford city, VA"/);
});

// The advanced page's refining variable takes part in matching: a county's bare name with a
// state column is the county of that state.
test('a state column beside a county name places it: Washington with OH is in Ohio', async () => {
  const rows = 'county,st,value\nWashington,OH,1\nWashington,MS,2\nFranklin,Ohio,3\nWashington,,4\n';
  const { spec, notes } = renderCommand('refine', rows,
    "MAPS /GVAR = VAR(county) VAR(st) /GSET = 'United States' LAYER='Counties' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /ROVMAP=VAR(value) SUM=(MEAN) NUMRANGES = 2 DISTRIBUTION = EQCOUNT ALLOWEMPTY = NO LEGENDTITLE = (Default).");
  const byId = Object.fromEntries((await filled(spec)).map((i) => [i.datum.id, i.datum.value]));
  assert.deepEqual(byId, { 39167: 1, 28151: 2, 39049: 3 });
  // Without its state, "Washington" could be any of 31 counties: reported, never merged.
  assert.ok(notes.some((n) => /"Washington" \(31 features\)/.test(n)), notes.join('\n'));
});

// "Did you mean" never proposes a feature another value of the data already names.
test('a misspelling is not offered the country another value already names', () => {
  const { notes } = renderCommand('dym', 'key,value\n"Korea, Rep.",1\nKore,2\n',
    "MAPS /GVAR = VAR(key) /GSET = 'World' LAYER='Default' /SHOWLABEL = NO /TITLE = (Default) MAX = 100 /IVMAP=VAR(value) SUM=(MODE) LEGENDTITLE = (Default).");
  assert.equal(notes[0], '1 value of key matches no feature of World (Default): "Kore" (did you mean "North Korea"?)');
});
