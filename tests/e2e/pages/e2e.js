// Fixture-page helper: runs named scenarios in order and posts each result to /result on the
// page's own server, then posts {name: "__done__"}. A scenario is an async function; its return
// value is posted as `value`, a rejection as `error` (the rejection value itself when it is not
// an Error, so bridge error texts arrive exactly). A scenario that does not settle within its
// timeout is posted with `timeout: true`.
(function () {
  const TIMEOUT_MS = 5000;

  async function post(result) {
    await fetch("/result", {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(result),
    });
  }

  function settle(promise, ms) {
    return new Promise((resolve) => {
      const timer = setTimeout(() => resolve({ timeout: true }), ms);
      promise.then(
        (value) => { clearTimeout(timer); resolve({ ok: true, value }); },
        (error) => {
          clearTimeout(timer);
          resolve({ ok: false, error: error instanceof Error ? error.message : error });
        });
    });
  }

  window.e2e = {
    post,
    // scenarios: {name: async () => value} or [[name, fn, timeoutMs]].
    async run(scenarios) {
      const list = Array.isArray(scenarios) ? scenarios : Object.entries(scenarios);
      for (const [name, fn, ms] of list) {
        const outcome = await settle(Promise.resolve().then(fn), ms || TIMEOUT_MS);
        await post(Object.assign({ name }, outcome));
      }
      await post({ name: "__done__" });
    },
    sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  };
})();
