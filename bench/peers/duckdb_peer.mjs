// What the DuckDB peers of the pipeline bench share: the command line, DuckDB's instance and
// connection, phase times, the one JSON line they print, and cell texts as the engine writes
// them into a CSV file.
//
//     node PEER.mjs NODE_FOLDER INPUT.csv OUTDIR [THREADS]
//
// NODE_FOLDER holds node_modules/@duckdb/node-api (scripts/install-bench-deps puts it under
// the bench build folder). DuckDB runs on THREADS threads, or on its default (every core).
// The line printed is {"phases": {name: ms, ...}, "ms": total, "threads": n}, the total
// running from the start of reading the CSV to the last file written, or {"error": text}
// with exit code 1.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

export const quoted = (text) => "'" + text.replaceAll("'", "''") + "'";

// x as a fixed code with `decimals` places ("0.00"), rounded half away from zero on its
// shortest decimal form, which is what DuckDB's cast of that text to a DECIMAL does; empty
// when missing.
export const fixed = (x, decimals) =>
    `coalesce(cast(cast(cast(${x} as varchar) as decimal(18, ${decimals})) as varchar), '')`;
// "#,##0.00".
export const fixedThousands = (x) => {
    const v = `cast(cast(${x} as varchar) as decimal(18, 2))`;
    return `coalesce((case when ${v} < 0 then '-' else '' end)
        || format('{:,}', cast(trunc(abs(${v})) as bigint)) || '.'
        || lpad(cast(cast(abs(${v}) * 100 % 100 as integer) as varchar), 2, '0'), '')`;
};
// "0%": the value times 100, rounded half away from zero on its shortest decimal form.
export const percent = (x) => `coalesce(cast(cast(cast(cast(${x} as varchar)
    as decimal(18, 2)) * 100 as bigint) as varchar) || '%', '')`;
// "General": the value with twelve decimals less the trailing zeros, which holds for the
// values of the bench's tables (numbers from 1 up, integers).
export const general = (x) =>
    `coalesce(rtrim(rtrim(printf('%.12f', cast(${x} as double)), '0'), '.'), '')`;

// Runs `work(peer)` and prints its phases. `peer` has run(sql), done(phase name), csv(query,
// file name) (DuckDB's COPY with the engine's header and CRLF rows, an empty text written
// bare as the engine writes it: DuckDB quotes an empty text and writes a missing one bare),
// source and folder.
export async function runPeer(usage, work) {
    const [nodeFolder, source, folder, threads] = process.argv.slice(2);
    if (!folder) {
        console.error('usage: node ' + usage + ' NODE_FOLDER INPUT.csv OUTDIR [THREADS]');
        process.exit(2);
    }
    try {
        const require = createRequire(path.join(path.resolve(nodeFolder), 'package.json'));
        const { DuckDBInstance } = require('@duckdb/node-api');
        fs.mkdirSync(folder, { recursive: true });
        const options = threads ? { threads: String(threads) } : {};
        const instance = await DuckDBInstance.create(':memory:', options);
        const connection = await instance.connect();
        const run = (sql) => connection.run(sql);
        const used = (await (await run(`select current_setting('threads') as t`)).getRows())[0][0];
        const times = {};
        const start = performance.now();
        let last = start;
        const done = (name) => {
            const now = performance.now();
            times[name] = Math.round((now - last) * 10) / 10;
            last = now;
        };
        const csv = (query, file) =>
            run(`copy (select nullif(columns(*), '') from (${query})) to
                ${quoted(path.join(folder, file))} (header, new_line '\\r\\n')`);
        await work({ run, done, csv, source, folder });
        console.log(JSON.stringify({ phases: times, ms: Math.round((last - start) * 10) / 10,
            threads: Number(used) }));
    } catch (error) {
        const text = error && error.message ? error.message : error;
        console.log(JSON.stringify({ error: String(text) }));
        process.exit(1);
    }
}
