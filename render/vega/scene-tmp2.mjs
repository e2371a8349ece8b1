import { readFileSync } from 'node:fs';
import * as vl from 'vega-lite';
import * as vega from 'vega';
const spec = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const view = new vega.View(vega.parse(vl.compile(spec).spec), { renderer: 'none' });
await view.runAsync();
console.log(view.scale('y').domain(), view.scale('x').domain().map(d => new Date(d).toISOString()));
