window.__LUMEX_INTERNALS__.plugins.path = { sep: '/', delimiter: ':' };
