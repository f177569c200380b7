import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useJob } from "../../src/screens/useJob";

afterEach(cleanup);

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe("a screen's long job", () => {
  it("subscribes before it starts, and a late reply still reaches the record", async () => {
    const order: string[] = [];
    const off = vi.fn();
    const sub = deferred<() => void>();
    const reply = deferred<string>();
    let handler: ((p: number) => void) | null = null;
    const onReply = vi.fn();
    function Job() {
      const { progress } = useJob<number, string>(
        (h) => {
          order.push("subscribe");
          handler = h;
          return sub.promise;
        },
        () => {
          order.push("start");
          return reply.promise;
        },
        onReply,
      );
      return <p>{progress ?? "none"}</p>;
    }
    const { container, unmount } = render(<Job />);
    expect(order).toEqual(["subscribe", "start"]);
    act(() => handler!(3));
    expect(container.textContent).toBe("3");

    unmount(); // the screen goes before the subscription has even answered
    expect(off).not.toHaveBeenCalled();
    await act(async () => sub.resolve(off));
    expect(off).toHaveBeenCalledTimes(1);

    await act(async () => reply.resolve("done"));
    expect(onReply).toHaveBeenCalledWith("done", false);
  });

  it("without a command it only listens, and a rejection is shown as the page's error", async () => {
    const subscribe = vi.fn(() => Promise.resolve(() => undefined));
    const onReply = vi.fn();
    function Idle() {
      useJob<number, string>(subscribe, null, onReply);
      return null;
    }
    render(<Idle />);
    await act(async () => undefined);
    expect(subscribe).toHaveBeenCalledTimes(1);
    expect(onReply).not.toHaveBeenCalled();

    function Failing() {
      const { error } = useJob<number, string>(
        () => Promise.resolve(() => undefined),
        () => Promise.reject({ code: "device-lost", detail: "" }),
        () => undefined,
      );
      return <p>{error ? error.code : "ok"}</p>;
    }
    const { container } = render(<Failing />);
    await act(async () => undefined);
    expect(container.textContent).toBe("device-lost");
  });
});
