// The window's bridge, injected by the program's window before the page runs. In a plain
// browser it is absent and the page talks to the demo backend instead.

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface DialogOptions {
  directory?: boolean;
  title?: string;
  filters?: DialogFilter[];
}

export interface DunmarrowBridge {
  /** Resolves with the command's reply; rejects with {code, detail} or a plain text. */
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  /** The handler receives each event's payload; resolves with the function that unsubscribes. */
  listen(event: string, handler: (payload: unknown) => void): Promise<() => void>;
  dialog: {
    open(options: DialogOptions): Promise<unknown>;
  };
  window: {
    minimize(): unknown;
    toggleMaximize(): unknown;
    close(): unknown;
    startDragging(): unknown;
  };
}

declare global {
  interface Window {
    __DUNMARROW_BRIDGE__?: DunmarrowBridge;
    /**
     * Test harness hook: when set, both pickers return this value without a dialog: the demo
     * backend's here, the window's only when it runs under automation.
     */
    __qzPick?: unknown;
    /** Test harness hook: the demo backend's job tick in milliseconds, so layout runs go quickly. */
    __qzDemoTick?: unknown;
  }
}

/** The attribute that marks an element as a handle for moving the window. */
export const DRAG_REGION_ATTR = "data-drag-region";

export function bridge(): DunmarrowBridge | undefined {
  return typeof window !== "undefined" && typeof window.__DUNMARROW_BRIDGE__ === "object"
    ? window.__DUNMARROW_BRIDGE__
    : undefined;
}
