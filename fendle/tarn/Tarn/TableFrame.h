// A grid of cells, each holding at most one frame. Every cell says how wide and
// how high it wants to be (a CellSize per axis); columns take the width of
// their widest cell and rows the height of their highest.
#pragma once

#include <vector>

#include "Tarn/TarnFrameBase.h"

class TableFrame : public MultiParentFrame {
 public:
  struct CellSize {
    enum Kind {
      kEqualShare = 0,     // the available size divided by the number of columns (rows)
      kFraction = 1,       // a fraction of the available size
      kRemaining = 2,      // whatever the cells sized before have left
      kMatch = 3,          // the column's (row's) size, as fixed by the other cells
      kRemainingLast = 4,  // whatever is left once every other cell is sized
    };
    int kind = kEqualShare;
    float fraction = 0;

    static CellSize EqualShare() { return {kEqualShare, 0}; }
    static CellSize Fraction(float fraction) { return {kFraction, fraction}; }
    static CellSize Remaining() { return {kRemaining, 0}; }
    static CellSize Match() { return {kMatch, 0}; }
    static CellSize RemainingLast() { return {kRemainingLast, 0}; }
  };

  TableFrame(int num_cols, int num_rows, float default_horz_justify, float default_vert_justify);
  ~TableFrame() override;

  std::string GetType() const override { return "TableFrame"; }

  int GetNumCols() const { return num_cols_; }
  int GetNumRows() const { return num_rows_; }

  // Cells outside the new grid are deleted with their frames; the others keep
  // their positions.
  void Resize(int num_cols, int num_rows);
  void InsertRow(int row);
  void InsertCol(int col);
  void DeleteRow(int row);
  void DeleteCol(int col);

  // Deletes the cell's old frame; a null frame leaves the cell empty.
  void SetCell(int col, int row, TarnFrame* frame, const CellSize& width, const CellSize& height,
               float horz_justify, float vert_justify);
  // As above, with the table's default justification.
  void SetCell(int col, int row, TarnFrame* frame, const CellSize& width, const CellSize& height);
  // The caller owns the returned frame (null for an empty cell).
  TarnFrame* ClearCellNoDelete(int col, int row);
  TarnFrame* GetCell(int col, int row) const;

  // Space between cells, as fractions of the window height.
  void SetPadding(float horz_padding, float vert_padding);

  // The layout of the last size computation, in pixels relative to the table.
  int GetColPosition(int col) const { return cols_[col].pos; }
  int GetColSize(int col) const { return cols_[col].size; }
  int GetRowPosition(int row) const { return rows_[row].pos; }
  int GetRowSize(int row) const { return rows_[row].size; }

  void RecomputeSize(int rec_width, int rec_height) override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;

 private:
  struct Span {
    int pos = 0, size = 0;
  };
  struct Cell {
    CellSize width, height;
    float horz_justify = 0, vert_justify = 0;
    ListId id = 0;  // 0 for an empty cell
  };

  Cell& CellAt(int col, int row);
  const Cell& CellAt(int col, int row) const;
  // Rebuilds the grid; old_col_of and old_row_of map a new index to the old
  // one, or -1 for a new, empty line. Cells left out are deleted.
  template <class ColMap, class RowMap>
  void Regrid(int num_cols, int num_rows, ColMap old_col_of, RowMap old_row_of);
  // The state of one size computation.
  struct Pass {
    int rec_w, rec_h;
    double avail_w, avail_h;  // the recommendation without the padding
    int used_w, used_h;       // the padding and the column (row) sizes so far
    std::vector<double> col_carries, row_carries;
  };

  std::vector<double> Carries(bool horizontal, double available) const;
  // A cell's frame may remove itself, or reshape the table, while it is sized.
  void SizeCell(int col, int row, Pass& pass);
  bool HoldsCell(int col, int row, ListId id, const TarnFrame* frame) const;

  int num_cols_, num_rows_;
  float horz_padding_, vert_padding_;
  float default_horz_justify_, default_vert_justify_;
  std::vector<Span> rows_, cols_;
  std::vector<Cell> cells_;  // row-major
};
