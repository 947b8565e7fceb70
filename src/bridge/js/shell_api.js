// The `shell` namespace of the global API object: open with the system's handler, run commands
// and talk to their child processes. Adds nothing when the global API object is absent.
(() => {
  'use strict';
  const api = window[__LUMEX_NAME_API_GLOBAL__];
  if (!api) return;
  const { invoke, Channel } = api.core;

  // A page-local listener list.
  class EventEmitter {
    #listeners = new Map();

    #add(event, listener, once, first) {
      const list = this.#listeners.get(event) || [];
      const entry = { listener, once };
      if (first) list.unshift(entry);
      else list.push(entry);
      this.#listeners.set(event, list);
      return this;
    }
    on(event, listener) {
      return this.#add(event, listener, false, false);
    }
    addListener(event, listener) {
      return this.on(event, listener);
    }
    once(event, listener) {
      return this.#add(event, listener, true, false);
    }
    prependListener(event, listener) {
      return this.#add(event, listener, false, true);
    }
    prependOnceListener(event, listener) {
      return this.#add(event, listener, true, true);
    }
    off(event, listener) {
      const list = this.#listeners.get(event);
      if (list) this.#listeners.set(event, list.filter((entry) => entry.listener !== listener));
      return this;
    }
    removeListener(event, listener) {
      return this.off(event, listener);
    }
    removeAllListeners(event) {
      if (event === undefined) this.#listeners.clear();
      else this.#listeners.delete(event);
      return this;
    }
    // Calls the event's listeners in order; true when there were any.
    emit(event, ...args) {
      const list = this.#listeners.get(event);
      if (!list || list.length === 0) return false;
      this.#listeners.set(event, list.filter((entry) => !entry.once));
      for (const { listener } of list) listener(...args);
      return true;
    }
    listenerCount(event) {
      return (this.#listeners.get(event) || []).length;
    }
  }

  class Child {
    constructor(pid) {
      this.pid = pid;
    }
    async write(data) {
      await invoke('plugin:shell|stdin_write',
        { pid: this.pid, buffer: typeof data === 'string' ? data : Array.from(data) });
    }
    async kill() {
      await invoke('plugin:shell|kill', { cmd: 'killChild', pid: this.pid });
    }
  }

  class Command extends EventEmitter {
    constructor(program, args = [], options) {
      super();
      this.program = program;
      this.args = typeof args === 'string' ? [args] : args;
      this.options = options || {};
      this.stdout = new EventEmitter();
      this.stderr = new EventEmitter();
    }
    static create(program, args, options) {
      return new Command(program, args, options);
    }
    static sidecar(program, args, options) {
      return new Command(program, args, { ...options, sidecar: true });
    }
    // Routes the child's events: output lines to `stdout`/`stderr` "data", failures to "error",
    // the exit to "close".
    async spawn() {
      const onEvent = new Channel((message) => {
        switch (message.event) {
          case 'Stdout': this.stdout.emit('data', message.payload); break;
          case 'Stderr': this.stderr.emit('data', message.payload); break;
          case 'Error': this.emit('error', message.payload); break;
          case 'Terminated': this.emit('close', message.payload); break;
        }
      });
      const { program, args, options } = this;
      return new Child(await invoke('plugin:shell|spawn', { program, args, options, onEvent }));
    }
    async execute() {
      const { program, args, options } = this;
      return invoke('plugin:shell|execute', { program, args, options });
    }
  }

  async function open(path, openWith) {
    await invoke('plugin:shell|open', { path, with: openWith });
  }

  Object.defineProperty(api, 'shell',
    { value: Object.freeze({ Command, Child, EventEmitter, open }), enumerable: true });
})();
