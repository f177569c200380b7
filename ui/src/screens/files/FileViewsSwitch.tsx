import { GridView, ListView, type ViewProps } from "./FileViews";

/** Another folder, kind or search is a new view: it starts at the top with its own window of rows. */
export function FileViews({ grid, ...props }: ViewProps & { grid: boolean }) {
  return grid ? <GridView key={props.viewKey} {...props} /> : <ListView key={props.viewKey} {...props} />;
}
