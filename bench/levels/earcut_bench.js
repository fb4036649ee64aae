// Times earcut on the outlines written by `bench_levels --write-polygons FILE`.
const earcut = require(require('path').join(__dirname, 'node_modules', 'earcut'));
const fn = earcut.default || earcut;
const polys = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));
for (const p of polys) {
    for (let i = 0; i < 20; ++i) fn(p.coords); // warm up the JIT
    let runs = 0, tris = 0;
    const start = process.hrtime.bigint();
    let elapsed = 0n;
    while (elapsed < 1000000000n || runs < 10) {
        tris = fn(p.coords).length / 3;
        ++runs;
        elapsed = process.hrtime.bigint() - start;
    }
    console.log(`earcut ${p.name} ${(Number(elapsed) / runs / 1000).toFixed(1)} us (${tris} triangles)`);
}
