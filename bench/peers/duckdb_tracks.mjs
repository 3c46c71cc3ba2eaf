// The DuckDB peer of the engine benchmark: the work of bench/pipeline/tracks_pipeline.json in
// SQL, through DuckDB's Node package.
//
//     node duckdb_tracks.mjs NODE_FOLDER INPUT.csv OUTDIR [THREADS]
//
// (duckdb_peer.mjs gives the arguments and the line printed.) Writes top30.csv into OUTDIR
// with DuckDB's COPY, byte for byte the engine's. DuckDB has no XLSX writer without an
// extension fetched at run time, so this peer writes no output.xlsx: the bench compares it
// with the engine's total less its XLSX export. Phases: load, remove_duplicates, sort, top30,
// export_csv.
import { general, quoted, runPeer } from './duckdb_peer.mjs';

runPeer('duckdb_tracks.mjs', async ({ run, done, csv, source }) => {
    await run(`create table tracks as select * from read_csv(${quoted(source)},
        header = true, auto_detect = false, quote = '"', escape = '"', delim = ',',
        columns = {'track_name': 'VARCHAR', 'track_artist': 'VARCHAR',
            'track_popularity': 'DOUBLE', 'playlist_genre': 'VARCHAR',
            'playlist_subgenre': 'VARCHAR', 'energy': 'DOUBLE'})`);
    done('load');

    // Each name's first row, with its place in the file.
    await run(`create table distinct_tracks as
        select track_name, min(rowid) as line, arg_min(track_artist, rowid) as track_artist,
            arg_min(track_popularity, rowid) as track_popularity,
            arg_min(playlist_genre, rowid) as playlist_genre,
            arg_min(playlist_subgenre, rowid) as playlist_subgenre,
            arg_min(energy, rowid) as energy
        from tracks group by track_name`);
    done('remove_duplicates');

    // Most popular first; ties keep the order of the names' first rows.
    await run(`create table sorted as
        select *, row_number() over (order by track_popularity desc, line asc) as position
        from distinct_tracks`);
    done('sort');

    // The first 30 rows of each genre, genre by genre in order of first rows.
    await run(`create table top30 as
        select track_name, playlist_genre, track_artist, track_popularity,
            row_number() over (order by first, position) as position
        from (select *, row_number() over (partition by playlist_genre order by position) as k,
                min(position) over (partition by playlist_genre) as first
            from sorted)
        where k <= 30`);
    done('top30');

    await csv(`select track_name, playlist_genre, track_artist,
            ${general('track_popularity')} as track_popularity
        from top30 order by position`, 'top30.csv');
    done('export_csv');
});
