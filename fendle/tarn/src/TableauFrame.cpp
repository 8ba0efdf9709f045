/*
 * Places each child at a relative point of this frame's area, anchored by justify fractions, and
 * draws the children in depth order. AddChild keeps a ChildPos beside the base class's child list
 * under the same ListId and appends the id to draw_order_. Removing a child or changing its depth
 * zeroes its old draw_order_ slot and sets needs_sort_. Render then sorts lazily, drops the zeros
 * and renumbers order_index. RecomputeSize gives this frame the whole recommended size and gives
 * each child the largest size that stays inside it. SetPosition then places each child from its
 * rel and justify values.
 */
#include "Tarn/TableauFrame.h"

#include <algorithm>

namespace {

// The largest fraction of the tableau that keeps a child inside it when the
// child's point `justify` sits at the relative position `pos`.
float FitFraction(float pos, float justify) {
  // With justify 0 the child's near edge sits at pos, so only 1 - pos remains. Testing for it here
  // keeps the general formula from dividing by zero; justify 1 is the mirror case.
  if (justify == 0) return 1 - pos;
  if (justify == 1) return pos;
  // Example: pos 0.25 and justify 0.5 give min(0.75 / 0.5, 0.25 / 0.5) = min(1.5, 0.5) = 0.5, half
  // the tableau.
  return std::min((1 - pos) / (1 - justify), pos / justify);
}

}  // namespace

TableauFrame::~TableauFrame() {
  ClearChildren();
}

ListId TableauFrame::AddChild(TarnFrame* frame, float rel_x, float rel_y, float horz_justify,
                              float vert_justify, int depth) {
  ListId result = MultiParentFrame::AddChild(frame);
  // order_index is the slot the id takes in draw_order_ when it is appended on the next line.
  ChildPos pos{horz_justify, vert_justify, rel_x, rel_y, depth, (int)draw_order_.size()};
  // The ChildPos list must hand out the same id as the child list, so that child_pos_[id] and
  // children_[id] describe the same child.
  ASSERT(ListId(child_pos_.push_back(pos)) == result);
  draw_order_.push_back(result);
  needs_sort_ = true;
  return result;
}

void TableauFrame::RemoveChild(ListId id) {
  delete RemoveChildNoDelete(id);
}

TarnFrame* TableauFrame::RemoveChildNoDelete(ListId id) {
  // A 0 hole is left instead of shifting the vector, so every other child's order_index stays
  // valid until the next sort.
  draw_order_[child_pos_[id].order_index] = 0;
  needs_sort_ = true;
  child_pos_.erase(id);
  return MultiParentFrame::RemoveChildNoDelete(id);
}

void TableauFrame::ClearChildren() {
  while (GetNumChildren() > 0) RemoveChild(children_.first_id());
}

void TableauFrame::MoveChild(ListId id, int depth) {
  ChildPos& pos = child_pos_[id];
  // The child is appended again at the end, so the stable sort puts it after the other children of
  // the same depth.
  draw_order_[pos.order_index] = 0;
  pos.depth = depth;
  pos.order_index = (int)draw_order_.size();
  draw_order_.push_back(id);
  needs_sort_ = true;
}

void TableauFrame::MoveChild(ListId id, float rel_x, float rel_y) {
  child_pos_[id].rel_x = rel_x;
  child_pos_[id].rel_y = rel_y;
  // The fit fraction in RecomputeSize depends on rel_x and rel_y, so the child's cached size has
  // to be dropped.
  children_[id]->DirtySize();
}

void TableauFrame::SetChildJustify(ListId id, float horz_justify, float vert_justify) {
  child_pos_[id].horz_justify = horz_justify;
  child_pos_[id].vert_justify = vert_justify;
  children_[id]->DirtySize();
}

void TableauFrame::SortDrawingOrder() const {
  std::stable_sort(draw_order_.begin(), draw_order_.end(), [this](ListId a, ListId b) {
    // Zero holes sort after every live id. Among equal depths the stable sort keeps append order,
    // so later children draw on top.
    if (a == 0 || b == 0) return a != 0 && b == 0;
    return child_pos_[a].depth < child_pos_[b].depth;
  });
  // After the sort the holes sit at the tail and the live ids number GetNumChildren(), so this
  // trims the holes exactly.
  draw_order_.resize(GetNumChildren());
  for (int i = 0; i < (int)draw_order_.size(); i++) child_pos_[draw_order_[i]].order_index = i;
  needs_sort_ = false;
}

// By index and up to the children present at the start: a child may remove
// itself or a sibling (the entry becomes 0) or add one while it is drawn.
void TableauFrame::Render() const {
  // The sort runs before count is read, because it trims the holes and shortens the vector.
  if (needs_sort_) SortDrawingOrder();
  const size_t count = draw_order_.size();
  for (size_t i = 0; i < count; i++) {
    ListId id = draw_order_[i];
    if (id == 0) continue;
    const TarnFrame* child = children_[id];
    if (child->IsShown()) child->Render();
  }
}

void TableauFrame::RecomputeSize(int rec_width, int rec_height) {
  width_ = rec_width;
  height_ = rec_height;
  ForEachChild([this](ListId id, TarnFrame* child) {
    const ChildPos& pos = child_pos_[id];
    float fx = FitFraction(pos.rel_x, pos.horz_justify);
    float fy = FitFraction(pos.rel_y, pos.vert_justify);
    // Example: width_ 800, rel_x 0.25 and horz_justify 0.5 give fx 0.5, so the child is offered
    // 400 pixels of width.
    child->UpdateSize((int)(fx * width_), (int)(fy * height_));
  });
}

void TableauFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                               int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  ForEachChild([&](ListId id, TarnFrame* child) {
    const ChildPos& pos = child_pos_[id];
    // Example: width_ 800, rel_x 0.5, child width 200 and justify 0.5 give 400 - 100 = 300, plus
    // screen_x. Children inherit the parent's clip rectangle unchanged.
    int x = (int)(width_ * pos.rel_x - child->GetWidth() * pos.horz_justify) + screen_x;
    int y = (int)(height_ * pos.rel_y - child->GetHeight() * pos.vert_justify) + screen_y;
    child->SetPosition(x, y, clip_x1, clip_y1, clip_x2, clip_y2);
  });
}
