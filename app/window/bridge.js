// The page's only way into the program: window.__DUNMARROW_BRIDGE__. The window injects this
// script at document start into the top frame of its own documents.
(() => {
  "use strict";
  if (window.top !== window || !location.href.startsWith("@DM_ORIGIN@/")) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.dunmarrow;
  if (!channel) return;
  const send = (message) => channel.postMessage(JSON.stringify(message));

  let nextId = 1;
  const pending = new Map();    // call id -> {resolve, reject}
  const listeners = new Map();  // event name -> Set of handlers

  const call = (message) => new Promise((resolve, reject) => {
    const id = nextId++;
    pending.set(id, { resolve, reject });
    try {
      send({ ...message, id });
    } catch (e) {  // arguments that are not JSON (a cycle, a BigInt)
      pending.delete(id);
      reject(String(e));
    }
  });

  // The shell hands over answers and events in the order they happened: a job's last event
  // always comes before its reply.
  const deliver = (items) => {
    for (const item of items) {
      if (item.event !== undefined) {
        const handlers = listeners.get(item.event);
        if (!handlers) continue;
        for (const handler of [...handlers]) {
          try {
            handler(item.payload);
          } catch (e) {
            console.error(e);
          }
        }
        continue;
      }
      const waiting = pending.get(item.id);
      if (!waiting) continue;
      pending.delete(item.id);
      if ("ok" in item) waiting.resolve(item.ok);
      else if ("error" in item) waiting.reject(item.error);
      else waiting.reject(item.refused);
    }
  };

  const windowAction = (action) => {
    send({ op: "window", action });
    return Promise.resolve();
  };

  const bridge = {
    invoke: (cmd, args) => call({ op: "invoke", cmd: String(cmd), args: args === undefined ? {} : args }),
    listen: (event, handler) => {
      const name = String(event);
      if (!listeners.has(name)) listeners.set(name, new Set());
      // A wrapper of its own, so that listening twice with one function needs two unlistens.
      const entry = (payload) => handler(payload);
      listeners.get(name).add(entry);
      return Promise.resolve(() => {
        const handlers = listeners.get(name);
        if (handlers) handlers.delete(entry);
      });
    },
    dialog: Object.freeze({
      // `__qzPick`, set by a test driver, answers the picker without a dialog; the window
      // takes it only when it runs under automation, and notes a folder so given as picked.
      open: (options) => {
        const message = { op: "dialog", options: options === undefined ? {} : options };
        if (window.__qzPick !== undefined && window.__qzPick !== null) message.pick = window.__qzPick;
        return call(message);
      },
    }),
    window: Object.freeze({
      minimize: () => windowAction("minimize"),
      toggleMaximize: () => windowAction("toggleMaximize"),
      close: () => windowAction("close"),
      startDragging: () => windowAction("startDragging"),
    }),
  };
  Object.defineProperty(bridge, "__deliver", { value: deliver });
  Object.defineProperty(window, "__DUNMARROW_BRIDGE__", { value: Object.freeze(bridge) });

  // Elements marked data-drag-region (the element itself, not its children: the window
  // buttons sit inside the marked title bar) move the window when dragged with the left
  // button and toggle maximised on a double click. Dragging starts on the first move, so
  // that a double click is not swallowed by the window manager's move.
  let armed = false;
  const onRegion = (e) => e.button === 0 && e.target instanceof Element && e.target.hasAttribute("data-drag-region");
  window.addEventListener("mousedown", (e) => {
    armed = onRegion(e) && e.detail === 1;
  }, true);
  window.addEventListener("mousemove", (e) => {
    if (!armed) return;
    armed = false;
    if (e.buttons & 1) windowAction("startDragging");
  }, true);
  window.addEventListener("mouseup", () => { armed = false; }, true);
  window.addEventListener("dblclick", (e) => {
    if (onRegion(e)) windowAction("toggleMaximize");
  }, true);
})();
