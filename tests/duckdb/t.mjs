import { DuckDBInstance } from '@duckdb/node-api';
const db = await DuckDBInstance.create(':memory:');
const c = await db.connect();
const r = await c.runAndReadAll(`select region, month, median(amount) from read_csv('${process.argv[2]}') group by region, month order by region, month`);
console.log(r.getRows().length);
