// The benchmark's peer for dates: DuckDB reads the CSV with its own reader (the ISO dates as
// DATE) and computes the mean of `amount` by day, printing the table as `kestgagv summary` does.
import { DuckDBInstance } from '@duckdb/node-api';

const db = await DuckDBInstance.create(':memory:');
const con = await db.connect();
const path = process.argv[2].replaceAll("'", "''");
const result = await con.runAndReadAll(
  `select strftime(day, '%Y-%m-%d'), avg(amount) from read_csv('${path}') group by day order by day`);
const lines = ['day,MEAN'];
for (const [day, mean] of result.getRows()) lines.push(`${day},${mean}`);
process.stdout.write(lines.join('\n') + '\n');
