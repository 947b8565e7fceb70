// Callbacks, invoke and convertFileSrc on the bridge object.
(() => {
  'use strict';
  const internals = window[__LUMEX_NAME_BRIDGE_GLOBAL__];
  const callbacks = new Map();
  const randomValues = window.crypto.getRandomValues.bind(window.crypto);
  const warn = console.warn;

  // Identifiers come from the cryptographic source, drawn 64 at a time: one draw per call pair
  // costs more than the rest of a call's page-side work.
  const pool = new Uint32Array(64);
  let next = pool.length;
  function newId() {
    for (;;) {
      if (next === pool.length) {
        randomValues(pool);
        next = 0;
      }
      const id = pool[next++];
      if (!callbacks.has(id)) return id;
    }
  }

  function transformCallback(callback, once = false) {
    const id = newId();
    callbacks.set(id, (data) => {
      if (once) callbacks.delete(id);
      return callback && callback(data);
    });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, data) {
    const callback = callbacks.get(id);
    if (callback) {
      callback(data);
    } else {
      Reflect.apply(warn, console, [`lumex: no callback with id ${id}. This may happen when the ` +
        'page was reloaded while a native operation was still running.']);
    }
  }

  // A call whose payload cannot travel (a BigInt, a cycle, a conversion method that throws)
  // fails with a text, as every other failure does.
  const notSent = __LUMEX_RENDER_CALL_NOT_SENT__;
  function reason(error) {
    try {
      return error instanceof Error ? String(error.message) : String(error);
    } catch {
      return typeof error;
    }
  }
  function send(message) {
    try {
      internals.ipc(message);
    } catch (error) {
      runCallback(message.error, notSent + reason(error));
    }
  }

  const queue = [];
  function sendWhenReady(message) {
    queue.push(message);
    if (queue.length > 1) return;
    const timer = setInterval(() => {
      if (!internals.ipc) return;
      clearInterval(timer);
      for (const queued of queue.splice(0)) send(queued);
    }, 50);
  }

  // The two callbacks of a call are registered directly rather than through transformCallback:
  // whichever runs removes both first, as two "once" callbacks would, with half the closures.
  function invoke(cmd, payload = {}, options) {
    return new Promise((resolve, reject) => {
      const callback = newId();
      callbacks.set(callback, (result) => {
        callbacks.delete(callback);
        callbacks.delete(error);
        resolve(result);
      });
      const error = newId();
      callbacks.set(error, (failure) => {
        callbacks.delete(callback);
        callbacks.delete(error);
        reject(failure);
      });
      const message = { cmd, callback, error, payload, options };
      if (internals.ipc) send(message);
      else sendWhenReady(message);
    });
  }

  function convertFileSrc(filePath, protocol = 'asset') {
    return `${protocol}://localhost/${encodeURIComponent(filePath)}`;
  }

  const members = {
    convertFileSrc, transformCallback, unregisterCallback, runCallback, callbacks, invoke,
  };
  for (const [name, value] of Object.entries(members)) {
    Object.defineProperty(internals, name, { value });
  }
})();
