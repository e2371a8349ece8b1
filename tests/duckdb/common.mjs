// Shared by the DuckDB checks: the program under test and a deterministic generator.
import assert from 'node:assert/strict';

export const KESTGAGV = process.env.KESTGAGV;
assert.ok(KESTGAGV, 'KESTGAGV names the kestgagv program');

// A small deterministic generator (xorshift), so that the data are the same in every run.
export function generator(seed) {
  let s = seed >>> 0;
  return () => {
    s ^= s << 13; s >>>= 0;
    s ^= s >>> 17;
    s ^= s << 5; s >>>= 0;
    return s / 4294967296;
  };
}
