// Every road of the bridge under a policy without 'unsafe-inline' and 'unsafe-eval': JSON calls,
// raw-byte calls, raw-byte answers, events delivered by the window, and the page's own events.
(function () {
  const api = window.__LUMEX__;

  // The first delivery of `name` to a listener, or a timeout.
  function first(name, emit) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject("no " + name + " within 3 s"), 3000);
      api.event.listen(name, (e) => {
        clearTimeout(timer);
        resolve(e.payload);
      }).then(emit);
    });
  }

  e2e.run({
    policy_applies: () => {
      try {
        return eval("'eval ran'");
      } catch (error) {
        return error.name;
      }
    },
    json: () => api.core.invoke("greet", { name: "csp" }),
    bytes: () => api.core.invoke("greet", new Uint8Array([1, 2])),
    image: async () => {
      const picture = await api.image.Image.new(new Uint8Array([1, 2, 3, 4]), 1, 1);
      return Array.from(await picture.rgba());
    },
    canvas_image: async () => {
      const context = document.createElement("canvas").getContext("2d");
      context.fillStyle = "rgb(10, 20, 30)";
      context.fillRect(0, 0, 1, 1);
      const picture = await api.image.Image.new(context.getImageData(0, 0, 2, 1).data, 2, 1);
      return Array.from(await picture.rgba());
    },
    // Bytes in an event's payload reach its listeners as the list of their values.
    bytes_event: () => first("csp-bytes", () => api.event.emit("csp-bytes",
                                                               { data: new Uint8Array([1, 255]) })),
    heartbeat: () => first("heartbeat"),
    own_event: () => first("csp-event", () => api.event.emit("csp-event", { n: 1 })),
  });
})();
