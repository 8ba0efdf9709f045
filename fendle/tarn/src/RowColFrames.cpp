/*
 * Builds one-column and one-row layouts by wrapping a newly created TableFrame, one column or one
 * row wide, as the frame's only child.
 */
#include "Tarn/RowColFrames.h"

ColFrame::ColFrame(int num_rows, float default_horz_justify, float default_vert_justify)
    : table_(new TableFrame(1, num_rows, default_horz_justify, default_vert_justify)) {
  SetChild(table_);
}

RowFrame::RowFrame(int num_cols, float default_horz_justify, float default_vert_justify)
    : table_(new TableFrame(num_cols, 1, default_horz_justify, default_vert_justify)) {
  SetChild(table_);
}
