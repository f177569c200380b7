import { useEffect, useState } from "react";
import type { Unlisten } from "../backend/api";
import { toError } from "../backend/api";
import type { PageError } from "../backend/types";

/**
 * Runs a long job the way every job screen does: subscribe to its event first, then call
 * the command, and end the subscription once the screen goes. The reply is handed to
 * onReply even after the screen went away, so it still reaches the recovery record.
 */
export function useJob<P, R>(
  subscribe: (handler: (p: P) => void) => Promise<Unlisten>,
  start: (() => Promise<R>) | null,
  onReply: (reply: R, live: boolean) => void,
): { progress: P | null; error: PageError | null } {
  const [progress, setProgress] = useState<P | null>(null);
  const [error, setError] = useState<PageError | null>(null);
  useEffect(() => {
    let live = true;
    const sub = subscribe((p) => live && setProgress(p));
    if (start) {
      start().then(
        (r) => onReply(r, live),
        (e) => live && setError(toError(e)),
      );
    }
    return () => {
      live = false;
      void sub.then((off) => off());
    };
    // The job starts once per showing of its screen.
  }, []);
  return { progress, error };
}
