// The drawing benchmark's peer: DuckDB reads the CSV and computes the summary a chart draws.
// `bar`: the mean of amount by region and month; `map`: the mean of amount by county (a code
// kept as text); `scatter`: the 40 x 40 density bins of amount and price that a scatter of more
// points than it draws becomes.
import { DuckDBInstance } from '@duckdb/node-api';

const [mode, file] = process.argv.slice(2);
const db = await DuckDBInstance.create(':memory:');
const con = await db.connect();
const path = file.replaceAll("'", "''");
const sql = mode === 'bar'
  ? `select region, month, avg(amount) from read_csv('${path}') group by region, month order by region, month`
  : mode === 'map'
  ? `select county, avg(amount) from read_csv('${path}', types = {'county': 'VARCHAR'}) group by county order by county`
  : `with t as (select amount, price from read_csv('${path}')),
       r as (select min(amount) x0, max(amount) x1, min(price) y0, max(price) y1 from t)
     select least(39, floor((amount - x0) / ((x1 - x0) / 40))) as bx,
            least(39, floor((price - y0) / ((y1 - y0) / 40))) as by_, count(*)
     from t, r group by all order by all`;
const rows = (await con.runAndReadAll(sql)).getRows();
process.stdout.write(`${rows.length}\n`);
