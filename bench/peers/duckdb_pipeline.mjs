// The DuckDB peer of the engine benchmark: the work of bench/pipeline/orders_pipeline.json
// in SQL, through DuckDB's Node package.
//
//     node duckdb_pipeline.mjs NODE_FOLDER INPUT.csv OUTDIR [THREADS]
//
// (duckdb_peer.mjs gives the arguments and the line printed.) Writes top3.csv,
// by_region.csv, orders.csv and orders.json into OUTDIR. Phases: load (read the file into a
// table, dates parsed), stages (filter, the added and updated columns and the sort, into one
// table), top3, by_region, export_csv (all three CSV files), export_json.
//
// The three CSV files are byte for byte those of the engine, as the pandas peer's are
// (duckdb_peer.mjs gives the number texts). Group sums add in row order, as the engine
// does, so no half cent lands on the other side. DuckDB has no XLSX writer without an
// extension fetched at run time, so this peer writes no orders.xlsx: the bench compares it
// with the engine's total less its XLSX export. Its JSON file is DuckDB's own (one object
// per line).
import path from 'node:path';

import { fixed, fixedThousands, general, percent, quoted, runPeer } from './duckdb_peer.mjs';

runPeer('duckdb_pipeline.mjs', async ({ run, done, csv, source, folder }) => {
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
    await csv(texts('top3'), 'top3.csv');
    await csv(`select region, ${general('orders')} as orders,
            ${fixed('revenue', 2)} as revenue, ${fixed('avg_price', 2)} as avg_price,
            ${general('median_rating')} as median_rating, ${general('customers')} as customers,
            statuses
        from by_region order by first`, 'by_region.csv');
    await csv(texts('sorted'), 'orders.csv');
    done('export_csv');

    await run(`copy (select * exclude (position) from sorted order by position) to
        ${quoted(path.join(folder, 'orders.json'))} (format json)`);
    done('export_json');
});
