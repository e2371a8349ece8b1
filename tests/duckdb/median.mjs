// The benchmark's peer: DuckDB reads the CSV with its own reader and computes the median of
// `amount` by region and month, printing the table as CSV (as `kestgagv summary` does).
import { DuckDBInstance } from '@duckdb/node-api';

const db = await DuckDBInstance.create(':memory:');
const con = await db.connect();
const path = process.argv[2].replaceAll("'", "''");
const result = await con.runAndReadAll(
  `select region, month, median(amount) from read_csv('${path}') group by region, month order by region, month`);
const lines = ['region,month,MEDIAN'];
for (const [region, month, median] of result.getRows()) lines.push(`${region},${month},${median}`);
process.stdout.write(lines.join('\n') + '\n');
