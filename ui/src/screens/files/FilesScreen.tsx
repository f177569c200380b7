import { CircleCheck, ChevronRight, Eye, LayoutGrid, List, Save, Search, SearchX } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { backendApi } from "../../backend/api";
import type { FileEntry, FolderEntry, FolderListing, SelectionSummary } from "../../backend/types";
import { BackButton, OutlineButton, PrimaryButton } from "../../chrome/Buttons";
import { formatCount, formatSize, msg, useLanguage } from "../../i18n";
import { STEP_IDS } from "../../state/screens";
import "../notes.css";
import type { ScreenProps } from "../types";
import { FileViews } from "./FileViewsSwitch";
import { FolderTree, type TreeRoot } from "./FolderTree";
import {
  filesAfterSelection,
  folderLabel,
  folderSelectTarget,
  isDeletedFolder,
  KINDS,
  PAGE,
  pageToAsk,
  rootName,
  sameView,
  SEARCH_DELAY_MS,
  shownRoots,
  withCounts,
  withPage,
  type Held,
  type Page,
  type View,
} from "./logic";
import "./files.css";

export function FilesScreen({ state, go, tech }: ScreenProps) {
  const summary = state.summary;
  const language = useLanguage();
  const roots = useMemo(() => shownRoots(summary), [summary]);
  // A root is named by its role ("Disk image", "Found by content"): the names follow the language.
  const treeRoots: TreeRoot[] = useMemo(
    () => roots.map((v) => ({ key: v.key, name: rootName(v, roots, state.disk), count: v.files })),
    [roots, state.disk, language],
  );
  const [view, setView] = useState<View>(() => ({ key: roots[0]?.key ?? "0", kind: null, query: "", limit: PAGE }));
  const [grid, setGrid] = useState(true);
  const [listing, setListing] = useState<FolderListing | null>(null);
  const [sel, setSel] = useState<SelectionSummary | null>(null);
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set(roots.map((r) => r.key)));
  const [children, setChildren] = useState<ReadonlyMap<string, FolderEntry[]>>(new Map());
  const [exhausted, setExhausted] = useState(false);
  const [reload, setReload] = useState(0);
  const [recount, setRecount] = useState(0);
  const live = useRef(true);
  const loading = useRef(new Set<string>());
  const childrenRef = useRef(children);
  childrenRef.current = children;
  const listSeq = useRef(0);
  const selSeq = useRef(0);
  // The one copy of the listing shown, with what it was asked for; "Show more" appends to it.
  const heldRef = useRef<Held | null>(null);

  const loadChildren = useCallback((key: string) => {
    if (loading.current.has(key)) return;
    loading.current.add(key);
    backendApi.folder(key, null, "", 0).then(
      (r) => live.current && setChildren((m) => new Map(m).set(key, r.folders)),
      () => loading.current.delete(key), // a later expand asks again
    );
  }, []);

  useEffect(() => {
    live.current = true;
    for (const r of roots) loadChildren(r.key);
    const seq = ++selSeq.current;
    backendApi.selection().then(
      (s) => live.current && seq === selSeq.current && setSel(s),
      () => undefined, // the line stays at 0 until the next select
    );
    return () => {
      live.current = false;
    };
  }, []);

  // The listing follows the view; a search waits for a pause in typing. A reply is used only
  // while the view it was asked for is still the one shown. "Show more" asks only for the files
  // after those held and appends them; a page that does not continue them asks from the start.
  // After a selection applied to the files held, only the counts and folders are asked for.
  useEffect(() => {
    const asked = view;
    const seq = ++listSeq.current;
    const send = (page: Page): Promise<void> =>
      backendApi.folder(asked.key, asked.kind, asked.query, page.limit, page.start === 0 ? undefined : page.start).then(
        (r) => {
          if (!live.current || seq !== listSeq.current) return;
          const next = withPage(heldRef.current, asked, reload, page, r);
          if (next === null) return send({ start: 0, limit: asked.limit });
          // A later page that brings nothing means the backend gives no more (a search stops at 1000).
          if (page.start > 0 && r.files.length === 0) setExhausted(true);
          heldRef.current = { listing: next, view: asked, reload, recount };
          setListing(next);
        },
        () => undefined, // the listing stays as it was
      );
    const held = heldRef.current;
    if (held !== null && held.reload === reload && (held.recount ?? 0) !== recount && sameView(held.view, asked)) {
      backendApi.folder(asked.key, asked.kind, asked.query, 0).then(
        (r) => {
          if (!live.current || seq !== listSeq.current || heldRef.current === null) return;
          const next = withCounts(heldRef.current, r);
          if (next === null) return send({ start: 0, limit: asked.limit });
          heldRef.current = { ...heldRef.current, listing: next, recount };
          setListing(next);
          // A page asked for before the selection was dropped with it: asked again.
          const page = pageToAsk(heldRef.current, asked, reload);
          if (page.start > 0 && page.start < next.total) return send(page);
        },
        () => undefined, // the counts stay as they were until the next selection
      );
      return;
    }
    if (asked.query === "") {
      void send(pageToAsk(heldRef.current, asked, reload));
      return;
    }
    const t = setTimeout(() => void send(pageToAsk(heldRef.current, asked, reload)), SEARCH_DELAY_MS);
    return () => clearTimeout(t);
  }, [view, reload, recount]);

  const changeView = (patch: Partial<View>) => {
    setView((v) => {
      const next = { ...v, ...patch };
      if (!sameView(v, next)) setExhausted(false);
      return next;
    });
  };

  const open = useCallback(
    (key: string) => {
      setExhausted(false);
      setView((v) => ({ ...v, key, query: "", limit: PAGE }));
      setExpanded((s) => new Set(s).add(key));
      if (!childrenRef.current.has(key)) loadChildren(key);
    },
    [loadChildren],
  );

  const toggle = useCallback(
    (key: string) => {
      setExpanded((s) => {
        const n = new Set(s);
        if (n.has(key)) n.delete(key);
        else n.add(key);
        return n;
      });
      if (!childrenRef.current.has(key)) loadChildren(key);
    },
    [loadChildren],
  );

  const select = useCallback((folder: string | null, ids: number[], on: boolean, undo?: () => void) => {
    const seq = ++selSeq.current;
    backendApi.select(folder, ids, on).then(
      (s) => {
        if (!live.current) return;
        if (seq === selSeq.current) setSel(s);
        const held = heldRef.current;
        const files = held === null ? null : filesAfterSelection(held, { folder, ids, on });
        if (held === null || files === null) {
          setReload((n) => n + 1);
          return;
        }
        // A page on its way may have been read before the selection: it is dropped and asked again.
        listSeq.current++;
        if (files !== held.listing.files) {
          heldRef.current = { ...held, listing: { ...held.listing, files } };
          setListing(heldRef.current.listing);
        }
        setRecount((n) => n + 1);
      },
      () => {
        // The listing and the summary stay as the backend last told them.
        if (live.current) undo?.();
      },
    );
  }, []);

  /** Shows a file as (un)selected in the listing shown, if that listing still holds it as the other state. */
  const markFile = useCallback((id: number, from: boolean, to: boolean) => {
    const held = heldRef.current;
    const l = held?.listing;
    if (!held || !l || !l.files.some((x) => x.id === id && x.selected === from)) return;
    heldRef.current = { ...held, listing: { ...l, files: l.files.map((x) => (x.id === id ? { ...x, selected: to } : x)) } };
    setListing(heldRef.current.listing);
  }, []);

  const onFile = useCallback(
    (f: FileEntry) => {
      // The tile answers at once; the backend's listing follows, and a refusal puts it back.
      markFile(f.id, f.selected, !f.selected);
      select(null, [f.id], !f.selected, () => markFile(f.id, !f.selected, f.selected));
    },
    [select, markFile],
  );
  const onFolderCheck = useCallback((f: FolderEntry) => select(f.key, [], folderSelectTarget(f.selected, f.count)), [select]);

  const shown = listing;
  const deletedName = state.folderNames?.deleted ?? null;
  // The listing of a volume's root may hold the deleted-files folder.
  const deletedKey = shown !== null && shown.trail.length === 1 ? (shown.folders.find((f) => isDeletedFolder(1, f.name, deletedName))?.key ?? null) : null;
  const allSelected = shown !== null && shown.selected >= shown.count;
  const rootNames = new Map(treeRoots.map((r) => [r.key, r.name]));
  const hasMore = shown !== null && shown.total > shown.files.length && !exhausted;
  const more = hasMore ? (
    <div className="more-row">
      <OutlineButton onClick={() => setView((v) => ({ ...v, limit: v.limit + PAGE }))}>
        {msg("arquivos-mais", { n: shown.total - shown.files.length })}
      </OutlineButton>
    </div>
  ) : null;

  // A search covers the folder shown and everything below it; from a subfolder, the whole
  // volume is one click away.
  const rootKey = shown?.trail[0]?.key ?? null;
  const searching = view.query !== "";
  const nothingFound = searching && shown !== null && heldRef.current !== null && sameView(heldRef.current.view, view) && shown.total === 0;
  const folderName = (() => {
    const t = shown?.trail ?? [];
    const last = t[t.length - 1];
    if (!last) return "";
    return t.length === 1 ? (rootNames.get(last.key) ?? last.name) : folderLabel(last.name, isDeletedFolder(t.length - 1, last.name, deletedName));
  })();
  const empty = nothingFound ? (
    <div className="fs-empty" role="status">
      <SearchX size={28} strokeWidth={1.75} aria-hidden="true" className="fs-empty-icon" />
      <p>{msg("arquivos-busca-nada", { busca: view.query, pasta: folderName })}</p>
      {rootKey !== null && rootKey !== view.key ? (
        <OutlineButton onClick={() => changeView({ key: rootKey, limit: PAGE })}>
          <Search size={15} strokeWidth={2} aria-hidden="true" />
          {msg("arquivos-buscar-tudo")}
        </OutlineButton>
      ) : null}
    </div>
  ) : null;

  const n = sel?.files ?? 0;
  return (
    <section className="screen files-screen" aria-labelledby="screen-title">
      <header className="fs-head">
        <div className="fs-head-text">
          <p className="eyebrow">
            {msg("passo", { n: 5 })} · {msg("etapa-" + STEP_IDS[4])}
          </p>
          <h1 id="screen-title" className="screen-title" tabIndex={-1}>
            {msg("arquivos-titulo", { n: summary?.files ?? 0 })}
          </h1>
        </div>
        <span className="chip ok-chip">
          <Eye size={14} strokeWidth={2} aria-hidden="true" />
          {msg("arquivos-chip")}
        </span>
      </header>
      <div className="fs-body">
        <nav className="fs-tree" aria-label={msg("arquivos-pastas")}>
          <FolderTree roots={treeRoots} current={view.key} expanded={expanded} children={children} onOpen={open} onToggle={toggle} deletedName={deletedName} />
        </nav>
        <div className="fs-pane">
          <div className="fs-toolbar">
            <label className="search-box">
              <Search size={15} strokeWidth={2} aria-hidden="true" />
              <input
                type="search"
                value={view.query}
                placeholder={msg("arquivos-buscar")}
                aria-label={msg("arquivos-buscar")}
                onChange={(e) => changeView({ query: e.target.value, limit: PAGE })}
              />
            </label>
            <div className="kind-chips" role="group">
              {[null, ...KINDS].map((k) => (
                <button
                  key={k ?? "all"}
                  type="button"
                  className="kind-chip"
                  aria-pressed={view.kind === k}
                  onClick={() => view.kind !== k && changeView({ kind: k, limit: PAGE })}
                >
                  {msg(k === null ? "tipo-todos" : "tipo-" + k)}
                </button>
              ))}
            </div>
            <div className="view-buttons">
              <button type="button" className="view-btn" aria-pressed={grid} aria-label={msg("arquivos-grade")} title={msg("arquivos-grade")} onClick={() => setGrid(true)}>
                <LayoutGrid size={16} strokeWidth={2} aria-hidden="true" />
              </button>
              <button type="button" className="view-btn" aria-pressed={!grid} aria-label={msg("arquivos-lista")} title={msg("arquivos-lista")} onClick={() => setGrid(false)}>
                <List size={16} strokeWidth={2} aria-hidden="true" />
              </button>
            </div>
          </div>
          <div className={"trail" + (searching ? " searching" : "")}>
            <nav className="trail-path" aria-label={msg("arquivos-pastas")}>
              {(shown?.trail ?? []).map((t, i, all) => {
                const name = i === 0 ? (rootNames.get(t.key) ?? t.name) : folderLabel(t.name, isDeletedFolder(i, t.name, deletedName));
                const last = i === all.length - 1;
                return (
                  <span key={t.key} className="trail-part">
                    {i > 0 ? <ChevronRight size={13} strokeWidth={2} aria-hidden="true" className="flip-rtl trail-sep" /> : null}
                    {last ? (
                      <b aria-current="page">
                        <bdi>{name}</bdi>
                      </b>
                    ) : (
                      <button type="button" className="link" onClick={() => open(t.key)}>
                        <bdi>{name}</bdi>
                      </button>
                    )}
                  </span>
                );
              })}
            </nav>
            <span className="trail-end">
              {shown === null ? null : view.query !== "" ? (
                <span className="muted">{msg("arquivos-resultados", { n: shown.total })}</span>
              ) : (
                <>
                  <span className="muted">{msg("arquivos-na-pasta", { n: shown.count })}</span>
                  {shown.count > 0 ? (
                    <button type="button" className="link" onClick={() => select(view.key, [], !allSelected)}>
                      {msg(allSelected ? "arquivos-desmarcar-tudo" : "arquivos-marcar-tudo")}
                    </button>
                  ) : null}
                </>
              )}
            </span>
          </div>
          {empty ?? (
          <FileViews
            grid={grid}
            folders={shown?.folders ?? []}
            files={shown?.files ?? []}
            query={view.query !== ""}
            more={more}
            onOpen={open}
            onFolderCheck={onFolderCheck}
            onFile={onFile}
            viewKey={`${view.key}|${view.kind}|${view.query}`}
            deletedKey={deletedKey}
          />
          )}
        </div>
      </div>
      <footer className="screen-footer">
        <div className="footer-start fs-selection">
          <BackButton onClick={() => go("analysis")} />
          <CircleCheck size={18} strokeWidth={2} aria-hidden="true" className="sel-icon" />
          {/* Two lines, so the notes and the technical path never push Save out of the window. */}
          <div className="sel-lines">
            <span aria-live="polite" className="sel-count">
              <b className="num">{formatCount(n)}</b>
              {"\u00a0"}
              {msg("arquivos-selecionados", { n })} · <span className="num">{formatSize(sel?.bytes ?? 0)}</span>
            </span>
            {n > 0 || tech ? (
              <span className="sel-more">
                {n > 0 ? (
                  <span className="sel-note muted">
                    {summary?.has_map
                      ? msg("arquivos-resumo", { integros: sel!.intact, problemas: sel!.damaged + sel!.partial })
                      : msg("arquivos-resumo-sem-mapa")}
                  </span>
                ) : null}
                {tech ? (
                  <span className="mono ltr muted sel-path" title={state.image ?? ""}>
                    {state.image}
                  </span>
                ) : null}
              </span>
            ) : null}
          </div>
        </div>
        <div className="footer-end">
          <PrimaryButton icon={Save} disabled={n === 0} onClick={() => go("saveDest")}>
            {msg("arquivos-salvar")}
          </PrimaryButton>
        </div>
      </footer>
    </section>
  );
}
