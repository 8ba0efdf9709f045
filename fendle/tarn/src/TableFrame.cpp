/*
 * Lays child frames out in a grid of cells stored row by row. Each cell names a child id, width
 * and height rules, and justification within its column and row. Regrid rebuilds the grid for
 * resizes, insertions and deletions from maps of new to old indexes, and removes children whose
 * cells drop out. RecomputeSize sizes the children in four passes by rule kind, growing each
 * column's and row's span to its largest child, then lays the spans end to end with padding.
 * SetPosition places each child within its spans. Children may reshape the table while they are
 * sized or placed, so both walks copy cells and recheck bounds.
 */
#include "Tarn/TableFrame.h"

#include <algorithm>

#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

TableFrame::TableFrame(int num_cols, int num_rows, float default_horz_justify,
                       float default_vert_justify)
    : num_cols_(num_cols),
      num_rows_(num_rows),
      horz_padding_(0),
      vert_padding_(0),
      default_horz_justify_(default_horz_justify),
      default_vert_justify_(default_vert_justify),
      rows_(num_rows),
      cols_(num_cols),
      cells_(num_cols * num_rows) {
  ASSERT(num_cols >= 0 && num_rows >= 0);
}

TableFrame::~TableFrame() {
  ClearChildren();
}

// Row-major: in a 4-column table, col 2 row 1 is index 6.
TableFrame::Cell& TableFrame::CellAt(int col, int row) {
  ASSERT(col >= 0 && col < num_cols_ && row >= 0 && row < num_rows_);
  return cells_[row * num_cols_ + col];
}

const TableFrame::Cell& TableFrame::CellAt(int col, int row) const {
  ASSERT(col >= 0 && col < num_cols_ && row >= 0 && row < num_rows_);
  return cells_[row * num_cols_ + col];
}

template <class ColMap, class RowMap>
void TableFrame::Regrid(int num_cols, int num_rows, ColMap old_col_of, RowMap old_row_of) {
  ASSERT(num_cols >= 0 && num_rows >= 0);
  std::vector<Cell> cells(num_cols * num_rows);
  // Surviving cells are copied before any child is removed, so their ids are kept.
  std::vector<bool> kept(cells_.size(), false);
  for (int row = 0; row < num_rows; row++) {
    for (int col = 0; col < num_cols; col++) {
      int old_col = old_col_of(col), old_row = old_row_of(row);
      if (old_col < 0 || old_row < 0) continue;
      cells[row * num_cols + col] = cells_[old_row * num_cols_ + old_col];
      kept[old_row * num_cols_ + old_col] = true;
    }
  }
  for (size_t i = 0; i < cells_.size(); i++) {
    // Removes the children of cells that no map reached.
    if (!kept[i] && cells_[i].id != 0) RemoveChild(cells_[i].id);
  }
  cells_.swap(cells);
  num_cols_ = num_cols;
  num_rows_ = num_rows;
  cols_.assign(num_cols, Span());
  rows_.assign(num_rows, Span());
  DirtySize();
}

void TableFrame::Resize(int num_cols, int num_rows) {
  int old_cols = num_cols_, old_rows = num_rows_;
  // Cells beyond the old size come in empty; those beyond the new size are removed.
  Regrid(
      num_cols, num_rows, [&](int col) { return col < old_cols ? col : -1; },
      [&](int row) { return row < old_rows ? row : -1; });
}

void TableFrame::InsertRow(int row) {
  ASSERT(row >= 0 && row <= num_rows_);
  // InsertRow(1) on 3 rows: new rows 0, 1, 2 and 3 come from old rows 0, none, 1 and 2.
  Regrid(
      num_cols_, num_rows_ + 1, [](int c) { return c; },
      [row](int r) { return r < row    ? r
                            : r == row ? -1
                                       : r - 1; });
}

void TableFrame::InsertCol(int col) {
  ASSERT(col >= 0 && col <= num_cols_);
  Regrid(
      num_cols_ + 1, num_rows_, [col](int c) { return c < col    ? c
                                                      : c == col ? -1
                                                                 : c - 1; },
      [](int r) { return r; });
}

void TableFrame::DeleteRow(int row) {
  ASSERT(row >= 0 && row < num_rows_);
  // DeleteRow(1) on 3 rows: new rows 0 and 1 come from old rows 0 and 2, and old row 1's children
  // are removed.
  Regrid(
      num_cols_, num_rows_ - 1, [](int c) { return c; },
      [row](int r) { return r < row ? r : r + 1; });
}

void TableFrame::DeleteCol(int col) {
  ASSERT(col >= 0 && col < num_cols_);
  Regrid(
      num_cols_ - 1, num_rows_, [col](int c) { return c < col ? c : c + 1; },
      [](int r) { return r; });
}

void TableFrame::SetCell(int col, int row, TarnFrame* frame, const CellSize& width,
                         const CellSize& height, float horz_justify, float vert_justify) {
  Cell& cell = CellAt(col, row);
  if (cell.id != 0) {
    RemoveChild(cell.id);
    DirtySize();
  }
  cell = Cell();
  // A null frame leaves the cell empty.
  if (frame != nullptr) cell = Cell{width, height, horz_justify, vert_justify, AddChild(frame)};
}

void TableFrame::SetCell(int col, int row, TarnFrame* frame, const CellSize& width,
                         const CellSize& height) {
  SetCell(col, row, frame, width, height, default_horz_justify_, default_vert_justify_);
}

TarnFrame* TableFrame::ClearCellNoDelete(int col, int row) {
  Cell& cell = CellAt(col, row);
  if (cell.id == 0) return nullptr;
  // Returns the child detached rather than removed, and leaves the cell empty.
  TarnFrame* frame = RemoveChildNoDelete(cell.id);
  cell = Cell();
  DirtySize();
  return frame;
}

TarnFrame* TableFrame::GetCell(int col, int row) const {
  const Cell& cell = CellAt(col, row);
  return cell.id != 0 ? GetChild(cell.id) : nullptr;
}

void TableFrame::SetPadding(float horz_padding, float vert_padding) {
  horz_padding_ = horz_padding;
  vert_padding_ = vert_padding;
  DirtySize();
}

// Per column (or row), 0.999999 where the running sum of the shares crosses an
// integer more often than the shares' integer parts do, so that the truncated
// shares add up to the available size.
std::vector<double> TableFrame::Carries(bool horizontal, double available) const {
  const int count = horizontal ? num_cols_ : num_rows_;
  std::vector<double> carries(count, 0);
  double sum = 0;
  for (int i = 0; i < count; i++) {
    // A line with no share or fraction cells keeps just this tiny floor. The tiny amount per line
    // also lets shares that should add up to exactly the whole get past floating-point rounding.
    double share = 0.000001 / count;
    const int others = horizontal ? num_rows_ : num_cols_;
    for (int j = 0; j < others; j++) {
      const Cell& cell = horizontal ? CellAt(i, j) : CellAt(j, i);
      if (cell.id == 0) continue;
      const CellSize& size = horizontal ? cell.width : cell.height;
      double fraction = size.kind == CellSize::kEqualShare ? 1.0 / count
                        : size.kind == CellSize::kFraction ? size.fraction
                                                           : 0;
      share = std::max(share, fraction * available + 0.000001 / count);
    }
    // Example: 100 across three equal columns gives shares of about 33.33, with running sums
    // 33.33, 66.67 and 100.00. Only at the third does 66 + 33 = 99 fall short of 100, so only it
    // gets the carry, and CellExtent gives 33, 33 and 34.
    if ((int)sum + (int)share != (int)(sum + share)) carries[i] = 0.999999;
    sum += share;
  }
  return carries;
}

namespace {

// The extent recommended to a cell along one axis. `remaining` is what the
// table has not used yet.
int CellExtent(const TableFrame::CellSize& size, double available, int count, double carry,
               int line_size, int remaining) {
  switch (size.kind) {
    case TableFrame::CellSize::kEqualShare:
      // The carry of 0.999999 rounds a fractional extent up and leaves a whole one alone.
      return (int)(available / count + carry);
    case TableFrame::CellSize::kFraction:
      return (int)(size.fraction * available + carry);
    case TableFrame::CellSize::kMatch:
      // Takes the span's size as the earlier passes left it.
      return line_size;
    default:
      // Every other kind gets the span's size plus what the table has not yet used.
      return line_size + remaining;
  }
}

}  // namespace

void TableFrame::SizeCell(int col, int row, Pass& pass) {
  // Copied, since UpdateSize may change the table.
  const Cell cell = CellAt(col, row);
  TarnFrame* frame = GetChild(cell.id);
  // The used sizes include the padding, so what is left is measured against
  // the whole recommendation.
  frame->UpdateSize(CellExtent(cell.width, pass.avail_w, num_cols_, pass.col_carries[col],
                               cols_[col].size, pass.rec_w - pass.used_w),
                    CellExtent(cell.height, pass.avail_h, num_rows_, pass.row_carries[row],
                               rows_[row].size, pass.rec_h - pass.used_h));
  if (!HoldsCell(col, row, cell.id, frame)) return;  // it left the table while it was sized
  Span& column = cols_[col];
  Span& line = rows_[row];
  // Only the growth is added to used: a column at 40 and a child 55 wide add 15.
  if (frame->GetWidth() > column.size) {
    pass.used_w += frame->GetWidth() - column.size;
    column.size = frame->GetWidth();
  }
  if (frame->GetHeight() > line.size) {
    pass.used_h += frame->GetHeight() - line.size;
    line.size = frame->GetHeight();
  }
}

bool TableFrame::HoldsCell(int col, int row, ListId id, const TarnFrame* frame) const {
  // Bounds are tested first so that CellAt's assertion holds on a table that has shrunk.
  return col < num_cols_ && row < num_rows_ && CellAt(col, row).id == id && HoldsChild(id, frame);
}

void TableFrame::RecomputeSize(int rec_width, int rec_height) {
  const int window_height = window()->GetHeight();
  // Both gaps scale with the window's height: 600 pixels and a padding of 0.02 give 12.
  const int h = (int)(window_height * horz_padding_ + 0.5f);
  const int v = (int)(window_height * vert_padding_ + 0.5f);
  Pass pass;
  pass.rec_w = rec_width;
  pass.rec_h = rec_height;
  // Available space leaves out the gaps between lines. used starts at those gaps, and the max
  // keeps an empty table from going negative.
  pass.avail_w = rec_width - (num_cols_ - 1) * h;
  pass.avail_h = rec_height - (num_rows_ - 1) * v;
  pass.used_w = std::max(num_cols_ - 1, 0) * h;
  pass.used_h = std::max(num_rows_ - 1, 0) * v;
  pass.col_carries = Carries(true, pass.avail_w);
  pass.row_carries = Carries(false, pass.avail_h);
  cols_.assign(num_cols_, Span());
  rows_.assign(num_rows_, Span());
  auto has_kind = [](const Cell& cell, int kind) {
    return cell.width.kind == kind || cell.height.kind == kind;
  };
  // Pass 1 sizes cells with no kRemaining or kMatch rule, and pass 2 kRemaining cells. Pass 3
  // sizes any kMatch cell against the spans earlier passes grew. Pass 4 sizes kRemainingLast cells
  // against what all earlier passes left.
  auto in_pass = [&](const Cell& cell, int number) {
    const bool remaining = has_kind(cell, CellSize::kRemaining);
    const bool match = has_kind(cell, CellSize::kMatch);
    switch (number) {
      case 1:
        return !remaining && !match;
      case 2:
        return remaining && !match;
      case 3:
        return match;
      default:
        return has_kind(cell, CellSize::kRemainingLast);
    }
  };
  // The grid as it was when the pass began; a frame may shrink it meanwhile.
  const int num_cols = num_cols_, num_rows = num_rows_;
  for (int number = 1; number <= 4; number++) {
    for (int row = 0; row < num_rows; row++) {
      for (int col = 0; col < num_cols; col++) {
        // Skips cells that a resize during the pass moved out of the grid.
        if (col >= num_cols_ || row >= num_rows_) continue;
        const Cell& cell = CellAt(col, row);
        if (cell.id != 0 && in_pass(cell, number)) SizeCell(col, row, pass);
      }
    }
  }

  // The first span keeps the position the reset gave it; each later one starts after the previous
  // span plus one gap.
  for (int col = 1; col < num_cols_; col++)
    cols_[col].pos = cols_[col - 1].pos + cols_[col - 1].size + h;
  for (int row = 1; row < num_rows_; row++)
    rows_[row].pos = rows_[row - 1].pos + rows_[row - 1].size + v;
  // used holds every span plus the gaps, which is the table's own size.
  width_ = pass.used_w;
  height_ = pass.used_h;
}

void TableFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                             int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  for (int row = 0; row < num_rows_; row++) {
    for (int col = 0; col < num_cols_; col++) {
      // By value: a frame may reshape the table while it is placed.
      const Cell cell = CellAt(col, row);
      if (cell.id == 0) continue;
      TarnFrame* frame = GetChild(cell.id);
      const Span& column = cols_[col];
      const Span& line = rows_[row];
      // Justification spreads the slack: a 100-wide column, a 60-wide child and a justify of 0.5
      // give an offset of 20.
      int x = screen_x + column.pos + (int)(cell.horz_justify * (column.size - frame->GetWidth()));
      int y = screen_y + line.pos + (int)(cell.vert_justify * (line.size - frame->GetHeight()));
      frame->SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
    }
  }
}
