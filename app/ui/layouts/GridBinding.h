#pragma once

class DataSource;
class GridView;

// Shows a data source in a grid, a column per field, and keeps the grid's focused row and the dataset's current
// record together in both directions. Binding again replaces the grid's model.
void bind_grid(GridView *view, DataSource *source);
