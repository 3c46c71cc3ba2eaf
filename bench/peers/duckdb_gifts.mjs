// The DuckDB peer of the engine benchmark: the work of bench/pipeline/gifts_pipeline.json in
// SQL, through DuckDB's Node package.
//
//     node duckdb_gifts.mjs NODE_FOLDER INPUT.csv OUTDIR [THREADS]
//
// (duckdb_peer.mjs gives the arguments and the line printed.) Writes by_city.csv into
// OUTDIR with DuckDB's COPY, byte for byte the engine's. Phases: load (read the file into a
// table, both dates parsed), stages (the filter, the revenue and the sort, into one table),
// by_city, export_csv. Group sums add in row order, as the engine does.
import { fixed, general, quoted, runPeer } from './duckdb_peer.mjs';

runPeer('duckdb_gifts.mjs', async ({ run, done, csv, source }) => {
    // Empty cells are missing only in the number columns; texts stay texts.
    await run(`create table gifts as select * from read_csv(${quoted(source)}, header = true,
        auto_detect = false, quote = '"', escape = '"', delim = ',', dateformat = '%d/%m/%Y',
        columns = {'order_id': 'VARCHAR', 'customer': 'VARCHAR', 'city': 'VARCHAR',
            'channel': 'VARCHAR', 'product': 'VARCHAR', 'quantity': 'BIGINT',
            'unit_price': 'DOUBLE', 'discount': 'DOUBLE', 'rating': 'DOUBLE',
            'ordered': 'DATE', 'delivered': 'DATE', 'note': 'VARCHAR'})`);
    done('load');

    // "gift" in any letter case and at least 3 pieces; the revenue (none without a price, no
    // discount takes nothing off); the stable sort, file order breaking ties.
    await run(`create table sorted as
        select *, row_number() over (order by delivered desc, revenue desc, line asc) as position
        from (select *, rowid as line,
                case when unit_price is null then 0
                    else cast(quantity as double) * unit_price * (1 - coalesce(discount, 0))
                end as revenue
            from gifts
            where contains(lower(note), 'gift') and quantity >= 3)
        order by position`);
    done('stages');

    // Cities in order of their first rows.
    await run(`create table by_city as
        select city, count(order_id) as orders, sum(quantity) as pieces,
            list_reduce(list(revenue order by position), (a, b) -> a + b) as revenue,
            avg(rating) as avg_rating, max(revenue) as max_revenue,
            count(distinct customer) as customers, min(position) as first
        from sorted group by city`);
    done('by_city');

    await csv(`select city, ${general('orders')} as orders, ${general('pieces')} as pieces,
            ${fixed('revenue', 2)} as revenue, ${fixed('avg_rating', 2)} as avg_rating,
            ${fixed('max_revenue', 2)} as max_revenue, ${general('customers')} as customers
        from by_city order by first`, 'by_city.csv');
    done('export_csv');
});
