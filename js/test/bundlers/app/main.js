// The app that each bundler bundles: the package's functions on one listing, as a user
// would call them, with the results (or the errors' messages) kept in window.results.
// SPDX-License-Identifier: MIT
import { convert, init, stream, toGeodetic } from 'xyz2geo';

const listing = ' adjusted point\n4075539.506 931735.388 4801629.450\n-2694045.0 -4293642.0 3857878.0\n';
window.results = Promise.allSettled([
  convert(new TextEncoder().encode(listing))
    .then(({ stdout, status }) => `${status}:${new TextDecoder().decode(stdout)}`),
  (async () => new Response(new Blob([listing]).stream().pipeThrough(stream())).text())(),
  init().then(() => JSON.stringify(toGeodetic(4075539.506, 931735.388, 4801629.450))),
  convert(new Blob([listing])).then(({ stdout, status }) => `${status}:${new TextDecoder().decode(stdout)}`),
]).then((all) => all.map((one) => (one.status === 'fulfilled' ? one.value : `error: ${one.reason.message}`)));
