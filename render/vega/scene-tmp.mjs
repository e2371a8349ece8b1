import { readFileSync } from 'node:fs';
import * as vl from 'vega-lite';
import * as vega from 'vega';
const spec = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const view = new vega.View(vega.parse(vl.compile(spec).spec), { renderer: 'none' });
await view.runAsync();
const marks = {};
const labels = [];
(function walk(node, role) {
  for (const item of node.items || []) {
    if (node.marktype && node.role === 'mark') { marks[node.marktype] = (marks[node.marktype] || 0) + 1; }
    if (node.role === 'axis-label') labels.push([item.text, Math.round(item.bounds.x1), Math.round(item.bounds.x2), item.opacity]);
    if (item.items) for (const child of item.items) walk(child);
  }
})(view.scenegraph().root);
console.log(JSON.stringify(marks), JSON.stringify(labels.filter(l => l[3] !== 0)));
