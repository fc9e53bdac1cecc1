// Random points near the surface of the Earth (every direction, heights from -11 km to
// 40 km), from a generator of their own so that every run has the same points: the points
// of the module's test against the native library and of its benchmark.
// SPDX-License-Identifier: MIT

// A xorshift generator of numbers in [0, 1), from the same seed each time it is made.
export function randomSource() {
  let state = 0x9e3779b9;
  return () => {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    return (state >>> 0) / 4294967296;
  };
}

// count points x, y, z after each other, in metres, drawn from random.
export function surfacePoints(random, count) {
  const xyz = new Float64Array(3 * count);
  for (let i = 0; i < count; ++i) {
    const z = 2 * random() - 1;
    const lon = 2 * Math.PI * random();
    const r = 6356000 + 33000 * random() + 40000 * random() * random();
    const s = Math.sqrt(1 - z * z);
    xyz.set([r * s * Math.cos(lon), r * s * Math.sin(lon), r * z], 3 * i);
  }
  return xyz;
}
