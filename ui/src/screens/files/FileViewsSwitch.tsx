import { GridView, ListView, type ViewProps } from "./FileViews";

export function FileViews({ grid, ...props }: ViewProps & { grid: boolean }) {
  return grid ? <GridView {...props} /> : <ListView {...props} />;
}
