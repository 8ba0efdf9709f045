// Thin containers: one column (ColFrame) or one row (RowFrame) of a table, and
// a plain holder whose child is swapped freely (EditableSingleParentFrame).
#pragma once

#include "Tarn/TableFrame.h"
#include "Tarn/TarnFrameBase.h"

// A table of 1 column and num_rows rows. Cells are set through the table, in
// column 0; the justifications are the table's defaults for its cells.
class ColFrame : public SingleParentFrame {
 public:
  explicit ColFrame(int num_rows, float default_horz_justify = 0.5f,
                    float default_vert_justify = 0.5f);

  std::string GetType() const override { return "ColFrame"; }
  TableFrame* GetTable() const { return table_; }

 private:
  TableFrame* table_;
};

// A table of num_cols columns and 1 row. Cells are set through the table, in
// row 0.
class RowFrame : public SingleParentFrame {
 public:
  explicit RowFrame(int num_cols, float default_horz_justify = 0.5f,
                    float default_vert_justify = 0.5f);

  std::string GetType() const override { return "RowFrame"; }
  TableFrame* GetTable() const { return table_; }

 private:
  TableFrame* table_;
};

// A single parent known by its own type name; holders whose child is replaced
// with SetChild (a menu item's display frame) use it.
class EditableSingleParentFrame : public SingleParentFrame {
 public:
  // child may be null.
  explicit EditableSingleParentFrame(TarnFrame* child = nullptr) { SetChild(child); }

  std::string GetType() const override { return "EditableSingleParentFrame"; }
};
