// Commands the random-action tester writes for the picture oracle: a person's actions on each of
// the 17 chart dialogs (drags onto the chart's roles, a summary, options on the further pages),
// played through `kestgagv run` over the bundled sample and public data of npm's vega-datasets,
// chosen by a seeded generator so that a failure can be played again.
import { spawn } from 'node:child_process';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const datasets = join(here, 'node_modules', 'vega-datasets', 'data');

// The data sets and the variables a person would drag where: categories (few values), scales,
// dates. `file` null is the bundled sample.
export const kData = [
  { name: 'sample', file: null, cats: ['region', 'dept', 'gender', 'year', 'party', 'product', 'channel', 'quarter', 'jobcat', 'educ'],
    scales: ['income', 'salary', 'age', 'sales', 'cost', 'units', 'profit', 'margin', 'score'] },
  { name: 'movies', file: 'movies.json', cats: ['MPAA_Rating', 'Major_Genre', 'Creative_Type', 'Source'],
    scales: ['IMDB_Rating', 'US_Gross', 'Worldwide_Gross', 'Production_Budget', 'Running_Time_min', 'Rotten_Tomatoes_Rating'], dates: ['Release_Date'] },
  { name: 'gapminder', file: 'gapminder.json', cats: ['year', 'cluster', 'country'], scales: ['pop', 'life_expect', 'fertility'] },
  { name: 'weather', file: 'weather.csv', cats: ['location', 'weather'], scales: ['precipitation', 'temp_max', 'temp_min', 'wind'], dates: ['date'] },
  { name: 'barley', file: 'barley.json', cats: ['variety', 'year', 'site'], scales: ['yield'] },
  { name: 'iowa-electricity', file: 'iowa-electricity.csv', cats: ['source'], scales: ['net_generation'], dates: ['year'] },
  { name: 'co2-concentration', file: 'co2-concentration.csv', cats: [], scales: ['CO2', 'adjusted_CO2'], dates: ['Date'] },
];

export function dataArgs(data) {
  return data.file ? ['--data', join(datasets, data.file)] : [];
}

// A small seeded generator (mulberry32): the same seed, the same commands.
export function random(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const rng = {
    next,
    chance: (p) => next() < p,
    pick: (list) => list[Math.floor(next() * list.length)],
    // Distinct picks: a variable stands in one role.
    take: (list, used) => {
      const free = list.filter((v) => !used.has(v));
      if (!free.length) return null;
      const v = free[Math.floor(next() * free.length)];
      used.add(v);
      return v;
    },
  };
  return rng;
}

const kSummaries = ['MEAN', 'MEDIAN', 'SUM', 'MAXIMUM', 'MINIMUM', 'COUNT'];

// A person's actions on each dialog, as a table: the roles dragged, then options.
function actions(dialog, data, rng) {
  const used = new Set();
  const cat = () => rng.take(data.cats, used);
  const lines = ['line', 'area', 'area-plain', 'ribbon'].includes(dialog);
  const xcat = () => rng.take([...data.cats, ...(lines && rng.chance(0.3) ? data.dates ?? [] : [])], used) ??
    (lines ? rng.take(data.dates ?? [], used) : null);
  const scale = () => rng.take(data.scales, used);
  const out = [];
  const drag = (v, target) => { if (v) out.push(`drag ${v} ${target}`); return v; };
  const maybe = (p, f) => { if (rng.chance(p)) f(); };
  const groups = (colorTarget = 'color') => {
    maybe(0.5, () => drag(cat(), colorTarget));
    maybe(0.25, () => drag(cat(), 'panel'));
  };
  const summary = () => maybe(0.3, () => out.push(`set summary ${rng.pick(kSummaries)}`));
  // Dates as categories are for lines and areas: hundreds of bars or boxes no one reads.
  switch (dialog) {
    case 'bar': case 'dot': case 'line': case 'drop-line': case 'ribbon': case 'area': case 'area-plain': {
      if (!drag(xcat(), 'x1')) return null;
      if (rng.chance(0.15) && data.scales.length >= 2) {
        // A combined set: two scales on Y, their labels typed in the dialog the drop opens.
        const a = scale(), b = scale();
        out.push(`answer OK 类别=measure 值=amount`, `drag ${a},${b} y`);
      } else {
        drag(scale(), 'y');
        if (dialog === 'ribbon' && rng.chance(0.5)) drag(cat(), 'x2'); else groups();
      }
      summary();
      if (dialog === 'bar') {
        maybe(0.3, () => out.push('page 条形图选项', 'set 条标签/值 on'));
        maybe(0.2, () => out.push('page 误差条图', 'set 显示误差条图 on'));
        maybe(0.3, () => out.push('page 1', 'set color-mode 堆栈'));
      }
      if (dialog === 'line') maybe(0.4, () => out.push('page 点图和线图', 'set 显示/点 on', ...(rng.chance(0.5) ? ['set 点标签/值 on'] : [])));
      if (dialog === 'area') maybe(0.3, () => out.push('page 面积图', 'set 面积标签/百分比 on'));
      break;
    }
    case 'scatter': {
      if (data.scales.length < 2) return null;
      drag(scale(), 'x1');
      drag(scale(), 'y');
      groups();
      maybe(0.6, () => {
        out.push('page 拟合', `set method ${rng.pick(['回归', '均值', '平滑'])}`);
        maybe(0.4, () => out.push('set 子组 on'));
      });
      break;
    }
    case 'pie': case 'pie-clustered': case 'pie-plotted': {
      if (!drag(cat(), 'slice')) return null;
      maybe(0.7, () => drag(scale(), 'summaryvar'));
      if (dialog === 'pie-clustered' && !drag(cat(), 'cluster')) return null;
      if (dialog === 'pie-plotted' && (!drag(cat(), 'x1') || !drag(cat(), 'y'))) return null;
      if (dialog === 'pie') {
        maybe(0.3, () => drag(cat(), 'panel'));
        maybe(0.6, () => out.push('page 饼图', 'set 百分比 on', ...(rng.chance(0.4) ? ['set 类别 on'] : [])));
      }
      break;
    }
    case 'box': case 'error-bar': {
      if (!drag(xcat(), 'x1')) return null;
      drag(scale(), 'y');
      groups();
      if (dialog === 'error-bar') maybe(0.5, () => out.push(`set statistic ${rng.pick(['均值的置信区间', '标准差', '均值的标准误'])}`));
      break;
    }
    case 'stacked-bar': case 'stacked-bar-100': {
      if (!drag(xcat(), 'x')) return null;
      drag(scale(), 'y');
      out.push(`set summary ${rng.pick(['SUM', 'MEAN', 'COUNT'])}`);
      if (!drag(cat(), 'segment')) return null;
      maybe(0.3, () => drag(cat(), 'cluster'));
      maybe(0.2, () => drag(cat(), 'panel'));
      break;
    }
    case 'histogram': case 'frequency-polygon': {
      if (!drag(rng.take([...data.scales, ...(data.dates ?? [])], used), 'x1')) return null;
      maybe(0.3, () => drag(cat(), 'panel'));
      if (dialog === 'histogram') maybe(0.4, () => out.push('page 直方图', 'set 正态曲线 on'));
      else maybe(0.4, () => out.push('set 累积直方图 on'));
      break;
    }
    default:
      return null;
  }
  out.push('ok');
  return out;
}

export const kDialogs = ['bar', 'dot', 'line', 'drop-line', 'ribbon', 'area', 'area-plain', 'scatter', 'pie',
  'pie-clustered', 'pie-plotted', 'box', 'error-bar', 'stacked-bar', 'stacked-bar-100', 'histogram', 'frequency-polygon'];

function run(program, args) {
  return new Promise((resolve) => {
    const child = spawn(program, args, { stdio: ['ignore', 'pipe', 'pipe'] });
    const out = [], err = [];
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('close', (status) => resolve({ status, stdout: Buffer.concat(out).toString('utf8'), stderr: Buffer.concat(err).toString('utf8') }));
  });
}

// `count` commands, each {dialog, data, script, command}, spread over every dialog and data
// set. Prompts a drop opens are answered as a person would (converting a scale to categories).
export async function commands(kestgagv, { seed = 47, count = 520, settings } = {}) {
  const rng = random(seed);
  const out = [];
  let attempts = 0;
  while (out.length < count && attempts < count * 4) {
    const dialog = kDialogs[attempts % kDialogs.length];
    const data = kData[Math.floor(attempts / kDialogs.length) % kData.length];
    ++attempts;
    const steps = actions(dialog, data, rng);
    if (!steps) continue;
    const script = ['answer 转换 转换 转换', ...steps].join('; ');
    const r = await run(kestgagv, ['run', dialog, ...dataArgs(data), '--settings', settings ?? '', '-e', script]);
    if (r.status !== 0 || !r.stdout.trim()) continue;
    out.push({ dialog, data, script, command: r.stdout.trim() });
  }
  return out;
}
