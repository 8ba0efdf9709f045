// A canvas whose children sit at relative positions with a justification and
// are drawn in depth order. The window's root and the host's world are tableaus.
#pragma once

#include <vector>

#include "Tarn/TarnFrameBase.h"

class TableauFrame : public MultiParentFrame {
 public:
  TableauFrame() : needs_sort_(false) {}
  ~TableauFrame() override;

  std::string GetType() const override { return "TableauFrame"; }

  ListId AddChild(TarnFrame* frame, float rel_x, float rel_y, float horz_justify,
                  float vert_justify, int depth);
  void RemoveChild(ListId id);
  TarnFrame* RemoveChildNoDelete(ListId id);
  void ClearChildren();
  // A new depth draws after every other child of that depth.
  void MoveChild(ListId id, int depth);
  void MoveChild(ListId id, float rel_x, float rel_y);
  void SetChildJustify(ListId id, float horz_justify, float vert_justify);

  float GetChildRelX(ListId id) const { return child_pos_[id].rel_x; }
  float GetChildRelY(ListId id) const { return child_pos_[id].rel_y; }
  int GetChildDepth(ListId id) const { return child_pos_[id].depth; }
  float GetChildHorzJustify(ListId id) const { return child_pos_[id].horz_justify; }
  float GetChildVertJustify(ListId id) const { return child_pos_[id].vert_justify; }

  void Render() const override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  struct ChildPos {
    float horz_justify, vert_justify;
    float rel_x, rel_y;
    int depth;
    int order_index;
  };

  void SortDrawingOrder() const;

  // Order indices are renumbered when the drawing order is sorted at render time.
  mutable List<ChildPos> child_pos_;
  // Sorted lazily at render time; 0 marks a removed entry.
  mutable std::vector<ListId> draw_order_;
  mutable bool needs_sort_;
};
