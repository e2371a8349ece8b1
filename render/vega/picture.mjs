// A Vega-Lite document (standard input) as a picture file (standard output), for
// `kestgagv render -o`: SVG drawn by the pinned vega; PNG and PDF from that SVG by Debian's
// rsvg-convert (text stays text in the PDF); HTML as one page with vega, vega-lite and
// vega-embed inline, so that it draws with no network.
// Usage: node picture.mjs svg|png|pdf|html [SCALE]
import { spawn } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
const [format, scaleText = '2'] = process.argv.slice(2);

function fail(message) {
  process.stderr.write(`${message}\n`);
  process.exit(2);
}

// Where npm installed a package for this script, as node finds it.
function packageDir(name) {
  for (let dir = import.meta.dirname; ; dir = dirname(dir)) {
    if (existsSync(join(dir, 'node_modules', name, 'package.json'))) return join(dir, 'node_modules', name);
    if (dirname(dir) === dir) return null;
  }
}

async function readAll(stream) {
  const chunks = [];
  for await (const chunk of stream) chunks.push(chunk);
  return Buffer.concat(chunks).toString('utf8');
}

// A picture draws from its inline data alone: nothing is fetched or read.
const refusingLoader = {
  load: async (uri) => { throw new Error(`a picture reads no data from outside: ${uri}`); },
  sanitize: async (uri) => { throw new Error(`a picture reads no data from outside: ${uri}`); },
  http: async () => { throw new Error('a picture reads no data from outside'); },
  file: async () => { throw new Error('a picture reads no data from outside'); },
};

async function svgOf(spec) {
  const vega = await import('vega');
  const vl = await import('vega-lite');
  const view = new vega.View(vega.parse(vl.compile(spec).spec), {
    renderer: 'none', loader: refusingLoader,
  });
  const svg = await view.toSVG();
  view.finalize();
  return svg;
}

function converted(svg, args) {
  return new Promise((resolve, reject) => {
    const child = spawn('rsvg-convert', args, { stdio: ['pipe', 'pipe', 'pipe'] });
    const out = [], err = [];
    child.on('error', (e) => reject(e.code === 'ENOENT'
      ? new Error('rsvg-convert is missing: install Debian\'s librsvg2-bin (`make deps` does)')
      : e));
    child.stdout.on('data', (d) => out.push(d));
    child.stderr.on('data', (d) => err.push(d));
    child.on('close', (status) => (status === 0 ? resolve(Buffer.concat(out))
      : reject(new Error(`rsvg-convert: ${Buffer.concat(err).toString('utf8').trim()}`))));
    child.stdin.end(svg);
  });
}

// Inline text that cannot end its <script> element early.
const scriptSafe = (text) => text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');

function htmlOf(spec) {
  const bundle = (name, file) => scriptSafe(readFileSync(join(packageDir(name), 'build', file), 'utf8'));
  const title = [spec.title?.text ?? spec.title].flat().find((t) => typeof t === 'string') ?? 'chart';
  const escaped = title.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
  const json = JSON.stringify(spec).replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028')
    .replace(/\u2029/g, '\\u2029');
  return `<!DOCTYPE html>
<html lang="zh">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escaped}</title>
<style>body { margin: 16px; font-family: sans-serif; }</style>
<script>${bundle('vega', 'vega.min.js')}</script>
<script>${bundle('vega-lite', 'vega-lite.min.js')}</script>
<script>${bundle('vega-embed', 'vega-embed.min.js')}</script>
</head>
<body>
<div id="chart"></div>
<script>
vegaEmbed('#chart', ${json}, { renderer: 'svg' }).catch((e) => {
  document.getElementById('chart').textContent = String(e);
});
</script>
</body>
</html>
`;
}

async function main() {
  const scale = Number(scaleText);
  if (!['svg', 'png', 'pdf', 'html'].includes(format)) fail(`no picture format ${format}`);
  if (!(scale > 0 && scale <= 16)) fail(`the scale ${scaleText} is not between 0 and 16`);
  for (const name of ['vega', 'vega-lite', 'vega-embed']) {
    if (!packageDir(name)) {
      fail(`${name} is not installed beside ${import.meta.dirname}: run \`npm ci\` there (in the source tree \`make demo\` does)`);
    }
  }
  const spec = JSON.parse(await readAll(process.stdin));
  let out;
  if (format === 'html') {
    out = htmlOf(spec);
  } else {
    const svg = await svgOf(spec);
    if (format === 'svg') out = svg;
    else if (format === 'png') out = await converted(svg, ['-f', 'png', '-z', String(scale), '-b', 'white']);
    else out = await converted(svg, ['-f', 'pdf', '-b', 'white']);
  }
  process.stdout.write(out);
}

main().catch((e) => fail(e.message));
