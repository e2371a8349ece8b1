// Real engines for the tests and the benchmark, started in a temporary folder and stopped again:
// a PostgreSQL server on a Unix socket, and a ClickHouse cluster of two shards on 127.0.0.1.
import { execFileSync, spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';

const PG_BIN = '/usr/lib/postgresql/15/bin';
// PostgreSQL refuses to run as root: as root, its programs run as the postgres user.
const asPostgres = (cmd, args, opts = {}) =>
  process.getuid() === 0
    ? execFileSync('runuser', ['-u', 'postgres', '--', join(PG_BIN, cmd), ...args], opts)
    : execFileSync(join(PG_BIN, cmd), args, opts);

export async function startPostgres(folder) {
  const dir = join(folder, 'pg');
  mkdirSync(dir, { recursive: true });
  chmodSync(folder, 0o755);  // the server's user passes through a private temporary folder
  if (process.getuid() === 0) execFileSync('chown', ['postgres', dir]);
  chmodSync(dir, 0o755);
  asPostgres('initdb', ['-D', join(dir, 'data'), '-A', 'trust', '-U', 'kest', '--no-sync'], { stdio: 'ignore' });
  asPostgres('pg_ctl', ['-D', join(dir, 'data'), '-w', '-l', join(dir, 'log'), '-o',
    `-k ${dir} -c listen_addresses='' -c fsync=off`, 'start'], { stdio: 'ignore' });
  const url = `postgresql://kest@/postgres?host=${encodeURIComponent(dir)}`;
  const psql = (sql) => execFileSync('psql', ['-v', 'ON_ERROR_STOP=1', '-q', '-h', dir, '-U', 'kest', '-d', 'postgres', '-c', sql], { encoding: 'utf8' });
  const pid = () => Number(execFileSync('head', ['-1', join(dir, 'data', 'postmaster.pid'), ], { encoding: 'utf8' }).trim());
  const stop = () => {
    try { asPostgres('pg_ctl', ['-D', join(dir, 'data'), '-m', 'immediate', 'stop'], { stdio: 'ignore' }); } catch { /* gone */ }
  };
  return { url, psql, pid, stop, socketDir: dir };
}

export function freePort() {
  return new Promise((resolve) => {
    const s = createServer();
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

export const CH_PASSWORD = 'sh@rd:s3cret';

// Two ClickHouse servers, each a shard; the first holds the Distributed tables over both.
export async function startClickhouse(folder) {
  const ports = [];
  for (let i = 0; i < 4; i++) ports.push(await freePort());
  const shards = [{ http: ports[0], tcp: ports[1] }, { http: ports[2], tcp: ports[3] }];
  const cluster = shards.map((s) => `<shard><replica><host>127.0.0.1</host><port>${s.tcp}</port>` +
    `<user>default</user><password>${CH_PASSWORD}</password></replica></shard>`).join('');
  const procs = [];
  shards.forEach((s, i) => {
    const dir = join(folder, `ch${i}`);
    mkdirSync(dir, { recursive: true });
    writeFileSync(join(dir, 'config.xml'), `<yandex>
  <logger><level>warning</level><log>${dir}/log.txt</log><errorlog>${dir}/err.txt</errorlog></logger>
  <http_port>${s.http}</http_port><tcp_port>${s.tcp}</tcp_port>
  <!-- Longer than any pause between the tests' queries: node keeps its connections open, and a
       server closing an idle one as a query is sent on it fails that query. -->
  <keep_alive_timeout>600</keep_alive_timeout>
  <listen_host>127.0.0.1</listen_host>
  <path>${dir}/data/</path><tmp_path>${dir}/tmp/</tmp_path><user_files_path>${dir}/files/</user_files_path>
  <format_schema_path>${dir}/schemas/</format_schema_path>
  <users_config>${dir}/users.xml</users_config>
  <default_profile>default</default_profile><default_database>default</default_database>
  <mark_cache_size>5368709120</mark_cache_size><timezone>UTC</timezone>
  <remote_servers><two_shards>${cluster}</two_shards></remote_servers>
</yandex>`);
    writeFileSync(join(dir, 'users.xml'), `<yandex><profiles><default/></profiles>
  <users><default><password>${CH_PASSWORD.replace(/&/g, '&amp;')}</password><networks><ip>127.0.0.1</ip></networks>
  <profile>default</profile><quota>default</quota></default></users><quotas><default/></quotas></yandex>`);
    const p = spawn('clickhouse-server', [`--config-file=${join(dir, 'config.xml')}`], { stdio: 'ignore', cwd: dir });
    procs.push(p);
  });
  const auth = 'Basic ' + Buffer.from(`default:${CH_PASSWORD}`).toString('base64');
  const query = async (shard, sql, body) => {
    const q = body === undefined ? '' : `?query=${encodeURIComponent(sql)}`;
    const res = await fetch(`http://127.0.0.1:${shards[shard].http}/${q}`, {
      method: 'POST', headers: { Authorization: auth }, body: body === undefined ? sql : body,
    });
    const text = await res.text();
    if (!res.ok) throw new Error(`ClickHouse: ${text}`);
    return text;
  };
  for (let i = 0; i < 2; i++) {
    for (let tries = 0; ; tries++) {
      try { await query(i, 'SELECT 1'); break; } catch (e) {
        if (tries > 100) throw new Error(`ClickHouse shard ${i} did not start`);
        await new Promise((r) => setTimeout(r, 100));
      }
    }
  }
  const user = `default:${encodeURIComponent(CH_PASSWORD)}`;
  return {
    url: `clickhouse://${user}@127.0.0.1:${shards[0].http}/default`,
    shardUrl: (i) => `clickhouse://${user}@127.0.0.1:${shards[i].http}/default`,
    query, procs,
    stop: () => procs.forEach((p) => { try { p.kill('SIGKILL'); } catch { /* gone */ } }),
  };
}

// A CSV file (header, empty cells missing) as a table in both engines, its columns typed as
// DuckDB reads them; ClickHouse's shards take alternate rows and a Distributed table joins them.
export async function loadTable(duck, { pg, ch }, name, csvPath, folder) {
  const cols = (await duck.runAndReadAll(`DESCRIBE SELECT * FROM read_csv_auto('${csvPath}')`)).getRowObjects();
  const pgType = (t) => (/DOUBLE|FLOAT|DECIMAL|INT/.test(t) ? 'double precision' : t === 'DATE' ? 'date' : t.startsWith('TIMESTAMP') ? 'timestamp' : 'text');
  const chType = (t) => `Nullable(${/DOUBLE|FLOAT|DECIMAL|INT/.test(t) ? 'Float64' : t === 'DATE' ? 'Date' : t.startsWith('TIMESTAMP') ? 'DateTime' : 'String'})`;
  const q = (c) => `"${c.replace(/"/g, '""')}"`;
  const b = (c) => '`' + c.replace(/[`\\]/g, (m) => '\\' + m) + '`';
  if (pg) {
    pg.psql(`CREATE TABLE ${q(name)} (${cols.map((c) => `${q(c.column_name)} ${pgType(c.column_type)}`).join(', ')})`);
    pg.psql(`\\copy ${q(name)} FROM '${csvPath}' CSV HEADER`);
  }
  if (ch) {
    const def = cols.map((c) => `${b(c.column_name)} ${chType(c.column_type)}`).join(', ');
    for (let shard = 0; shard < 2; shard++) {
      const part = join(folder, `${name}-${shard}.tsv`);
      await duck.run(`COPY (SELECT * EXCLUDE (rn) FROM (SELECT *, row_number() OVER () AS rn FROM read_csv_auto('${csvPath}')) WHERE rn % 2 = ${shard}) TO '${part}' (HEADER false, DELIMITER '\t', NULLSTR '\\N', QUOTE '')`);
      await ch.query(shard, `CREATE TABLE ${b(name + '_local')} (${def}) ENGINE = MergeTree() ORDER BY tuple()`);
      await ch.query(shard, `INSERT INTO ${b(name + '_local')} FORMAT TabSeparated`, (await import('node:fs')).readFileSync(part));
    }
    await ch.query(0, `CREATE TABLE ${b(name)} AS ${b(name + '_local')} ENGINE = Distributed(two_shards, default, ${b(name + '_local')})`);
  }
}

export const haveEngines = () => existsSync(join(PG_BIN, 'postgres')) && existsSync('/usr/sbin/clickhouse-server');
