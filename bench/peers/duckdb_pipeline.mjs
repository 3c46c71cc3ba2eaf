// The DuckDB peer of the engine benchmark: the work of bench/pipeline/orders_pipeline.json
// in SQL, through DuckDB's Node package, on DuckDB's default threads (every core).
//
//     node duckdb_pipeline.mjs NODE_FOLDER INPUT.csv OUTDIR
//
// NODE_FOLDER holds node_modules/@duckdb/node-api (scripts/install-bench-deps puts it under
// the bench build folder). Writes top3.csv, by_region.csv, orders.csv and orders.json into
// OUTDIR and prints one JSON line: {"phases": {name: ms, ...}, "ms": total}, the total
// running from the start of reading the CSV to the last file written. Phases: load (read
// the file into a table, dates parsed), stages (filter, the added and updated columns and
// the sort, into one table), top3, by_region, export_csv (all three CSV files), export_json.
//
// The three CSV files are byte for byte those of the engine, as the pandas peer's are (its
// notes give the number formats): a fixed code rounds the shortest decimal form of a value
// half away from zero, which is what DuckDB's cast of that text to a DECIMAL does;
// "General" prints the value with twelve decimals less the trailing zeros, which holds for
// the values of this table (numbers from 1 up, integers). Group sums add in row order, as
// the engine does, so no half cent lands on the other side. DuckDB has no XLSX writer
// without an extension fetched at run time, so this peer writes no orders.xlsx: the bench
// compares it with the engine's total less its XLSX export. Its JSON file is DuckDB's own
// (one object per line).
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const [nodeFolder, source, folder] = process.argv.slice(2);
if (!folder) {
    console.error('usage: node duckdb_pipeline.mjs NODE_FOLDER INPUT.csv OUTDIR');
    process.exit(2);
}
const require = createRequire(path.join(path.resolve(nodeFolder), 'package.json'));
const { DuckDBInstance } = require('@duckdb/node-api');

const quoted = (text) => "'" + text.replaceAll("'", "''") + "'";

// x as the fixed code with `decimals` places; empty when missing.
const fixed = (x, decimals) =>
    `coalesce(cast(cast(cast(${x} as varchar) as decimal(18, ${decimals})) as varchar), '')`;
// "#,##0.00".
const fixedThousands = (x) => {
    const v = `cast(cast(${x} as varchar) as decimal(18, 2))`;
    return `coalesce((case when ${v} < 0 then '-' else '' end)
        || format('{:,}', cast(trunc(abs(${v})) as bigint)) || '.'
        || lpad(cast(cast(abs(${v}) * 100 % 100 as integer) as varchar), 2, '0'), '')`;
};
// "0%": the value times 100, rounded half away from zero on its shortest decimal form.
const percent = (x) =>
    `coalesce(cast(cast(cast(cast(${x} as varchar) as decimal(18, 2)) * 100 as bigint) as varchar) || '%', '')`;
// "General" for the values of this table.
const general = (x) =>
    `coalesce(rtrim(rtrim(printf('%.12f', cast(${x} as double)), '0'), '.'), '')`;

async function main() {
    fs.mkdirSync(folder, { recursive: true });
    const instance = await DuckDBInstance.create(':memory:');
    const connection = await instance.connect();
    const run = (sql) => connection.run(sql);
    const times = {};
    const start = performance.now();
    let last = start;
    const done = (name) => {
        const now = performance.now();
        times[name] = Math.round((now - last) * 10) / 10;
        last = now;
    };

    // Empty cells are missing only in the number columns; texts stay texts.
    await run(`create table orders as select * from read_csv(${quoted(source)}, header = true,
        auto_detect = false, quote = '"', escape = '"', delim = ',',
        timestampformat = '%d.%m.%Y %H:%M', dateformat = '%Y/%m/%d',
        columns = {'customer': 'VARCHAR', 'region': 'VARCHAR', 'product': 'VARCHAR',
            'status': 'VARCHAR', 'quantity': 'BIGINT', 'price': 'DOUBLE', 'discount': 'DOUBLE',
            'rating': 'DOUBLE', 'weight': 'DOUBLE', 'ordered': 'TIMESTAMP', 'shipped': 'DATE',
            'notes': 'VARCHAR'})`);
    done('load');

    // The filter ("express" in any letter case, at least 5 pieces, ordered on a day after
    // 1 Jan 2021), the label, the total (none without a price; no discount takes nothing
    // off), bulk orders' status upper-cased, then the stable sort (file order breaks ties).
    await run(`create table sorted as
        select customer, region, product,
            case when quantity >= 40 then upper(status) else status end as status,
            quantity, price, discount, rating, weight, ordered, shipped, notes,
            region || ' / ' || product as label,
            case when price is null then null
                else cast(quantity as double) * price * (1 - coalesce(discount, 0)) end as total,
            row_number() over (order by ordered desc, quantity asc, rowid asc) as position
        from orders
        where contains(lower(notes), 'express') and quantity >= 5
            and date_trunc('day', ordered) > timestamp '2021-01-01'
        order by position`);
    done('stages');

    // The first three rows of each customer, customer by customer in order of first rows
    // (which their positions in this table give).
    await run(`create table top3 as
        select * exclude (k, first, position),
            row_number() over (order by first, position) as position
        from (
            select *, row_number() over (partition by customer order by position) as k,
                min(position) over (partition by customer) as first
            from sorted)
        where k <= 3`);
    done('top3');

    await run(`create table by_region as
        select region, count(*) as orders,
            coalesce(list_reduce(list(total order by position) filter (where total is not null),
                (a, b) -> a + b), 0) as revenue,
            avg(price) as avg_price, median(rating) as median_rating,
            count(distinct customer) as customers,
            string_agg(status, ', ' order by position) as statuses,
            min(position) as first
        from sorted group by region order by first`);
    done('by_region');

    const texts = (table) => `select customer, region, product, status,
            ${general('quantity')} as quantity, ${fixed('price', 2)} as price,
            ${percent('discount')} as discount, ${general('rating')} as rating,
            ${fixed('weight', 3)} as weight, strftime(ordered, '%Y-%m-%d %H:%M') as ordered,
            strftime(shipped, '%-d %b %Y') as shipped, notes, label,
            ${fixedThousands('total')} as total
        from ${table} order by position`;
    // Empty texts are written bare, as the engine writes them: DuckDB quotes an empty text
    // and writes a missing one bare.
    const csv = (query, file) =>
        run(`copy (${query}) to
            ${quoted(path.join(folder, file))} (header, new_line '\\r\\n')`);
    const bare = (query) => `select nullif(columns(*), '') from (${query})`;
    await csv(bare(texts('top3')), 'top3.csv');
    await csv(bare(`select region, ${general('orders')} as orders,
            ${fixed('revenue', 2)} as revenue, ${fixed('avg_price', 2)} as avg_price,
            ${general('median_rating')} as median_rating, ${general('customers')} as customers,
            statuses
        from by_region order by first`), 'by_region.csv');
    await csv(bare(texts('sorted')), 'orders.csv');
    done('export_csv');

    await run(`copy (select * exclude (position) from sorted order by position) to
        ${quoted(path.join(folder, 'orders.json'))} (format json)`);
    done('export_json');

    console.log(JSON.stringify({ phases: times, ms: Math.round((last - start) * 10) / 10 }));
}

main().catch((error) => {
    console.log(JSON.stringify({ error: String(error && error.message ? error.message : error) }));
    process.exit(1);
});
