/*
 * Wraps a client frame in window decoration drawn by a WindowView, with an optional title row
 * above it. Title and client each sit in a PaddedFrame. On every resize, RecomputeSize asks the
 * view for the padding of both before the base class lays them out. Render hands the frame's
 * bounds and both padded frames to the view.
 */
#include "Tarn/WindowFrame.h"

#include "Tarn/GuiTextStyle.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/RowColFrames.h"
#include "Tarn/TextFrame.h"

WindowFrame::WindowFrame(TarnFrame* client, const WindowView* view)
    : title_frame_(nullptr), inner_frame_(new PaddedFrame(client, 0, 0, 0, 0)), view_(view) {
  SetChild(inner_frame_);
}

// The title takes its own height; the client gets the rest.
WindowFrame::WindowFrame(TarnFrame* client, const std::string& title, const WindowView* view)
    : title_frame_(new PaddedFrame(new TextFrame(title, view->GetTitleStyle()), 0, 0, 0, 0)),
      inner_frame_(new PaddedFrame(client, 0, 0, 0, 0)),
      view_(view) {
  using CellSize = TableFrame::CellSize;
  ColFrame* column = new ColFrame(2, 0, 0.5f);
  column->GetTable()->SetCell(0, 0, title_frame_, CellSize::EqualShare(), CellSize::EqualShare());
  // The client row takes whatever height the title row leaves.
  column->GetTable()->SetCell(0, 1, inner_frame_, CellSize::EqualShare(), CellSize::Remaining());
  SetChild(column);
}

TarnFrame* WindowFrame::GetClient() const {
  return inner_frame_->GetChild();
}

void WindowFrame::RecomputeSize(int rec_width, int rec_height) {
  int title[4], inner[4];
  view_->OnResize(rec_width, rec_height, title_frame_ != nullptr, &title[0], &title[1], &title[2],
                  &title[3], &inner[0], &inner[1], &inner[2], &inner[3]);
  // Padding is set first so that the base layout that follows sees the new values. With no title,
  // the title numbers from the view are ignored.
  if (title_frame_ != nullptr) title_frame_->SetPadding(title[0], title[1], title[2], title[3]);
  inner_frame_->SetPadding(inner[0], inner[1], inner[2], inner[3]);
  SingleParentFrame::RecomputeSize(rec_width, rec_height);
}

void WindowFrame::Render() const {
  // The right and bottom bounds are inclusive: a frame at x 10, width 100 spans 10 to 109.
  view_->Render(x_, y_, x_ + width_ - 1, y_ + height_ - 1, title_frame_, inner_frame_);
}
