import { readFileSync } from 'node:fs';
import * as vl from 'vega-lite';
const c = vl.compile(JSON.parse(readFileSync(process.argv[2], 'utf8'))).spec;
console.log(JSON.stringify(c.scales), JSON.stringify(c.data.map(d => d.transform)));
