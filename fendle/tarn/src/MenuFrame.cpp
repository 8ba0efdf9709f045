/*
 * Implements a grid menu. DummyMenuFrame lays out item frames in uniform cells, filling lines of
 * items_per_line either row by row or column by column. It keeps the selection clamped to the item
 * range and draws through a MenuView. MenuFrame holds one DummyMenuFrame as its child and owns the
 * GuiMenuItems. For each item it keeps a holder frame around the item's display frame, and the
 * border factory wraps that holder. Selection, confirmation, think and key events reach the items
 * through RunItemPass, which collects the actions they request and applies them only after every
 * item has run. While the menu is confirmed the selection must not change, and the menu takes
 * every key event.
 */
#include "Tarn/MenuFrame.h"

#include <algorithm>

#include "Tarn/FocusFrame.h"
#include "Tarn/Input.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/RowColFrames.h"
#include "Tarn/SizeFrames.h"
#include "Tarn/System.h"
#include "Tarn/TarnWindow.h"

// GuiMenuItem

GuiMenuItem::GuiMenuItem(TarnFrame* display_frame, const std::string& text)
    : display_frame_(display_frame), text_(text) {}

// A display frame with a parent belongs to a menu's holder, which deletes it.
GuiMenuItem::~GuiMenuItem() {
  if (display_frame_ != nullptr && display_frame_->GetParent() == nullptr) delete display_frame_;
}

void GuiMenuItem::SetDisplayFrame(TarnFrame* frame) {
  if (frame == display_frame_) return;
  // A frame equal to the current one returns early above, so the item never deletes the frame it
  // keeps.
  if (display_frame_ != nullptr && display_frame_->GetParent() == nullptr) delete display_frame_;
  display_frame_ = frame;
}

// DummyMenuFrame

DummyMenuFrame::ItemPing::ItemPing(DummyMenuFrame* menu, bool center, int item)
    : Ping(menu, center), item_(item) {}

void DummyMenuFrame::ItemPing::GetCoords(int* x1, int* y1, int* x2, int* y2) const {
  // The coordinates are read again on every call, relative to the grid, so the ping follows the
  // item's cell after a relayout.
  static_cast<const DummyMenuFrame*>(GetFrame())->GetItemCoords(item_, x1, y1, x2, y2);
}

DummyMenuFrame::DummyMenuFrame(int items_per_line, bool row_major, float horz_justify,
                               float vert_justify, const MenuView* view)
    : items_per_line_(items_per_line),
      row_major_(row_major),
      horz_justify_(horz_justify),
      vert_justify_(vert_justify),
      view_(view) {
  // Every line and cell calculation divides by items_per_line.
  ASSERT(items_per_line > 0);
}

int DummyMenuFrame::AddItem(TarnFrame* frame, int index) {
  ASSERT(index >= 0 && index <= GetNumItems());
  // items_ stores the child ids in item order, so an item's number is its position in this vector.
  items_.insert(items_.begin() + index, AddChild(frame));
  return index;
}

void DummyMenuFrame::SetItem(int item, TarnFrame* frame) {
  delete SetItemNoDelete(item, frame);
}

TarnFrame* DummyMenuFrame::SetItemNoDelete(int item, TarnFrame* frame) {
  ASSERT(item >= 0 && item < GetNumItems());
  // The old frame is removed from the children before the new one is added, and the caller gets
  // the old frame back unowned.
  TarnFrame* old_frame = RemoveChildNoDelete(items_[item]);
  items_[item] = AddChild(frame);
  return old_frame;
}

TarnFrame* DummyMenuFrame::RemoveItemNoDelete(int index) {
  ASSERT(index >= 0 && index < GetNumItems());
  TarnFrame* frame = RemoveChildNoDelete(items_[index]);
  items_.erase(items_.begin() + index);
  DirtySize();
  // This clamps the selection again: with five items and item 4 selected, removing any item leaves
  // selection 3.
  SetSelection(selection_);
  return frame;
}

void DummyMenuFrame::Clear() {
  ClearChildren();
  items_.clear();
  DirtySize();
  // With no items, SetSelection clamps this 0 to 0.
  SetSelection(0);
}

void DummyMenuFrame::SetSelection(int selection) {
  // The selection is clamped to 0 .. count - 1, and an empty menu gets 0. With five items, 7
  // becomes 4 and -3 becomes 0.
  selection_ = std::max(std::min(selection, GetNumItems() - 1), 0);
}

int DummyMenuFrame::GetNumLines() const {
  // This is a ceiling division: 7 items at 3 per line make 3 lines.
  return (GetNumItems() + items_per_line_ - 1) / items_per_line_;
}

int DummyMenuFrame::GetColumn(int item) const {
  // With 3 items per line, item 5 is at column 2, row 1 in row-major order, and at column 1, row 2
  // in column-major order.
  return row_major_ ? item % items_per_line_ : item / items_per_line_;
}

int DummyMenuFrame::GetRow(int item) const {
  return row_major_ ? item / items_per_line_ : item % items_per_line_;
}

int DummyMenuFrame::GetItemIndex(int column, int row) const {
  // This is the inverse of GetColumn and GetRow. Cells past the last item of a partial line give
  // an index of count or more, so callers check the result or clamp it.
  return row_major_ ? column + row * items_per_line_ : row + column * items_per_line_;
}

void DummyMenuFrame::GetItemCoords(int item, int* x1, int* y1, int* x2, int* y2) const {
  *x1 = GetColumn(item) * cell_width_;
  *y1 = GetRow(item) * cell_height_;
  *x2 = *x1 + cell_width_ - 1;
  *y2 = *y1 + cell_height_ - 1;
}

void DummyMenuFrame::RecomputeSize(int rec_width, int rec_height) {
  // The view sets the four paddings from the recommended size before the cells are measured.
  view_->OnResize(rec_width, rec_height, &padding_left_, &padding_top_, &padding_right_,
                  &padding_bottom_);
  cell_width_ = cell_height_ = 0;
  const int lines = GetNumLines();
  const int columns = row_major_ ? items_per_line_ : lines;
  const int rows = row_major_ ? lines : items_per_line_;
  if (!items_.empty()) {
    // The recommended size is split evenly among columns and rows, less the padding. For example,
    // a width of 300 with 3 columns and 5 + 5 padding offers each item 90. Every cell then takes
    // the size of the widest and the tallest item.
    const int item_width = rec_width / columns - padding_left_ - padding_right_;
    const int item_height = rec_height / rows - padding_top_ - padding_bottom_;
    int widest = 0, highest = 0;
    for (ListId id : items_) {
      TarnFrame* item = GetChild(id);
      item->UpdateSize(item_width, item_height);
      widest = std::max(widest, item->GetWidth());
      highest = std::max(highest, item->GetHeight());
    }
    cell_width_ = widest + padding_left_ + padding_right_;
    cell_height_ = highest + padding_top_ + padding_bottom_;
  }
  // An empty menu gets zero width and height.
  width_ = columns * cell_width_;
  height_ = rows * cell_height_;
}

void DummyMenuFrame::SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                                 int clip_y2) {
  TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
  for (int i = 0; i < GetNumItems(); i++) {
    // Each item sits inside its cell at the padding offset, and the menu's own clip rectangle is
    // passed through to it.
    GetItem(i)->SetPosition(screen_x + padding_left_ + GetColumn(i) * cell_width_,
                            screen_y + padding_top_ + GetRow(i) * cell_height_, clip_x1, clip_y1,
                            clip_x2, clip_y2);
  }
}

// Only the cells that meet the clip rectangle are looked at, so that a long
// menu in a scrolling frame costs what is visible of it.
void DummyMenuFrame::AddVisibleItems(List<TarnFrame*>* visible) const {
  // A zero cell size, as in an empty menu, shows nothing and also keeps the divisions below off
  // zero.
  if (cell_width_ <= 0 || cell_height_ <= 0) return;
  const int lines = GetNumLines();
  auto span = [](int clip1, int clip2, int origin, int cell, int count, int* first, int* last) {
    *first = std::max((clip1 - origin) / cell, 0);
    *last = std::min((clip2 - origin) / cell, count - 1);
  };
  int first_column, last_column, first_row, last_row;
  span(clip_x1_, clip_x2_, x_, cell_width_, row_major_ ? items_per_line_ : lines, &first_column,
       &last_column);
  span(clip_y1_, clip_y2_, y_, cell_height_, row_major_ ? lines : items_per_line_, &first_row,
       &last_row);
  // Lines outer and cells within a line inner: item order.
  const int first_line = row_major_ ? first_row : first_column;
  const int last_line = row_major_ ? last_row : last_column;
  const int first_cell = row_major_ ? first_column : first_row;
  const int last_cell = row_major_ ? last_column : last_row;
  for (int line = first_line; line <= last_line; line++) {
    for (int cell = first_cell; cell <= last_cell; cell++) {
      // For both orders this is the same index that GetItemIndex computes.
      const int index = line * items_per_line_ + cell;
      // Only the last line can be partial, and every later cell in it is also past the end, so the
      // loop breaks.
      if (index >= GetNumItems()) break;
      TarnFrame* item = GetItem(index);
      // IsChildInClip gives each item in the range a final check before it is added to the list.
      if (IsChildInClip(item)) visible->push_back(item);
    }
  }
}

void DummyMenuFrame::Render() const {
  // Coordinates of -1 are passed when the menu is empty and so has no selected cell.
  int x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  if (!items_.empty()) {
    GetItemCoords(selection_, &x1, &y1, &x2, &y2);
    x1 += x_;
    x2 += x_;
    y1 += y_;
    y2 += y_;
  }
  List<TarnFrame*> visible;
  AddVisibleItems(&visible);
  // The view gets the menu bounds, the selected cell in screen coordinates, the focus state and
  // the visible items.
  view_->Render(x_, y_, x_ + width_ - 1, y_ + height_ - 1, x1, y1, x2, y2, IsInFocus(), visible);
}

// MenuFrame::BasicItemBorderFactory

MenuFrame::BasicItemBorderFactory::BasicItemBorderFactory(int pixel_padding, float scaling_padding,
                                                          int horz_mode, int vert_mode)
    : pixel_padding_(pixel_padding),
      scaling_padding_(scaling_padding),
      horz_mode_(horz_mode),
      vert_mode_(vert_mode) {}

// Wrappers are added from the inside out: a horizontal size constraint, then a vertical one, then
// fixed pixel padding, then scaling padding. A mode other than the three listed leaves that axis
// unwrapped, and a padding of zero adds no frame.
TarnFrame* MenuFrame::BasicItemBorderFactory::GetBorderedItem(TarnFrame* frame) const {
  switch (horz_mode_) {
    case kExactSize:
      frame = new ExactWidthFrame(frame, kSizeRecommended);
      break;
    case kMinSize:
      frame = new MinWidthFrame(frame, kSizeRecommended, 0);
      break;
    case kMaxSize:
      frame = new MaxWidthFrame(frame, kSizeRecommended);
      break;
  }
  switch (vert_mode_) {
    case kExactSize:
      frame = new ExactHeightFrame(frame, kSizeRecommended);
      break;
    case kMinSize:
      frame = new MinHeightFrame(frame, kSizeRecommended, 0);
      break;
    case kMaxSize:
      frame = new MaxHeightFrame(frame, kSizeRecommended);
      break;
  }
  const int p = pixel_padding_;
  if (p > 0) frame = new PaddedFrame(frame, p, p, p, p);
  const float s = scaling_padding_;
  if (s > 0) frame = new ScalingPaddedFrame(frame, s, s, s, s);
  return frame;
}

// MenuFrame

MenuFrame::MenuFrame(int items_per_line, bool row_major, int mouse_mode, const MenuView* view)
    : border_factory_(new BasicItemBorderFactory()), mouse_mode_(mouse_mode) {
  // The grid is created with both justifications at 0.
  SetChild(new DummyMenuFrame(items_per_line, row_major, 0, 0, view));
}

// The items go first: their display frames are still held by the grid, which
// the base class deletes afterwards.
MenuFrame::~MenuFrame() {
  for (ItemInfo& info : infos_) delete info.item;
}

TarnFrame* MenuFrame::MakeGridFrame(ItemInfo* info) const {
  // Because the holder is the display frame's parent, the item's destructor and SetDisplayFrame
  // leave that frame alone. The grid stores the bordered chain around the holder.
  info->holder = new EditableSingleParentFrame(info->item->GetDisplayFrame());
  return border_factory_->GetBorderedItem(info->holder);
}

int MenuFrame::AddItem(GuiMenuItem* item, int index) {
  ItemInfo info{item, nullptr};
  // The grid asserts the index range before infos_ is changed, so the two lists stay the same
  // length and in the same order.
  GetGrid()->AddItem(MakeGridFrame(&info), index);
  infos_.insert(infos_.begin() + index, info);
  return index;
}

void MenuFrame::RemoveItem(int index) {
  // The selected item cannot be removed while the menu is confirmed.
  ASSERT(!is_confirmed_ || GetSelection() != index);
  TarnFrame* grid_frame = GetGrid()->RemoveItemNoDelete(index);
  // The item is deleted while its display frame still has the holder as parent, so the item leaves
  // that frame to the grid frame deleted afterwards.
  delete infos_[index].item;
  infos_.erase(infos_.begin() + index);
  delete grid_frame;
}

void MenuFrame::Clear() {
  // Unconfirming first lets the items receive their confirmation change while they still exist.
  Confirm(false);
  for (ItemInfo& info : infos_) delete info.item;
  infos_.clear();
  GetGrid()->Clear();
}

void MenuFrame::SetBorderStyle(ItemBorderFactory* factory) {
  border_factory_.reset(factory);
  for (int i = 0; i < GetNumItems(); i++) {
    ItemInfo& info = infos_[i];
    // The display frame is detached from the old holder. If the holder showed some other frame,
    // that frame is deleted here.
    TarnFrame* shown = info.holder->RemoveChildNoDelete();
    if (shown != info.item->GetDisplayFrame()) delete shown;
    // SetItem deletes the old chain, whose holder is now empty, while MakeGridFrame wraps the
    // display frame in a new holder and border.
    GetGrid()->SetItem(i, MakeGridFrame(&info));
  }
}

template <class Callback>
bool MenuFrame::RunItemPass(Callback&& callback) {
  ActionList actions;
  bool any = false;
  for (int i = 0; i < GetNumItems(); i++) {
    GuiMenuItem::Action action = GuiMenuItem::NoAction;
    if (callback(i, infos_[i].item, &action)) any = true;
    // NoAction is dropped, so only real requests reach HandleActions.
    RecordAction(i, action, &actions);
  }
  HandleActions(actions);
  return any;
}

void MenuFrame::RecordAction(int item, GuiMenuItem::Action action, ActionList* actions) const {
  switch (action) {
    case GuiMenuItem::NoAction:
      return;
    case GuiMenuItem::Select:
    case GuiMenuItem::SelectAndPing:
    case GuiMenuItem::SelectAndConfirm:
      // Selection requests are valid only while unconfirmed. Unconfirm is valid only from the
      // selected item of a confirmed menu.
      ASSERT(!is_confirmed_);
      break;
    case GuiMenuItem::Unconfirm:
      ASSERT(is_confirmed_ && GetSelection() == item);
      break;
    default:
      ASSERT(false);
  }
  actions->emplace_back(item, action);
}

void MenuFrame::HandleActions(const ActionList& actions) {
  for (ItemInfo& info : infos_) {
    TarnFrame* display_frame = info.item->GetDisplayFrame();
    // Items may have replaced their display frames during the pass, so each holder is pointed at
    // its item's current frame before any action runs.
    if (info.holder->GetChild() != display_frame) info.holder->SetChild(display_frame);
  }
  // Actions apply in item order, so a later selection request overrides an earlier one.
  for (const auto& [item, action] : actions) {
    switch (action) {
      case GuiMenuItem::Select:
        SetSelection(item);
        break;
      case GuiMenuItem::SelectAndPing:
        SetSelectionAndPing(item, false);
        break;
      case GuiMenuItem::SelectAndConfirm:
        SetSelection(item);
        // Confirming starts a nested item pass for the confirmation change.
        Confirm(true);
        break;
      case GuiMenuItem::Unconfirm:
        Confirm(false);
        break;
      default:
        ASSERT(false);
    }
  }
}

void MenuFrame::SetSelection(int selection) {
  ASSERT(!IsConfirmed());
  GetGrid()->SetSelection(selection);
  const int selected = GetSelection();
  // Every item is told whether it is now selected, even when the selection did not change.
  RunItemPass([selected](int i, GuiMenuItem* item, GuiMenuItem::Action* action) {
    item->OnSelectionChange(i == selected, action);
    return false;
  });
}

void MenuFrame::SetSelectionAndPing(int selection, bool center) {
  SetSelection(selection);
  PingSelection(center);
}

void MenuFrame::PingSelection(bool center) {
  // The ping stores only the item number, so its rectangle is the selected cell at the time its
  // coordinates are read.
  GetGrid()->AddPing(new DummyMenuFrame::ItemPing(GetGrid(), center, GetSelection()));
}

// An empty menu has nowhere to move.
bool MenuFrame::MoveSelection(int delta, Direction direction, bool ping) {
  const int selection = GetSelection(), count = GetNumItems();
  // can_move is taken from the position before the move. For example, in row-major order with 3
  // per line, moving up from item 1 returns true, because 1 is not 0, but the new selection -2
  // clamps to 0.
  const bool can_move =
      count > 0 && (direction == kBackward ? selection != 0 : selection + 1 != count);
  SetSelection(selection + delta);
  if (ping) PingSelection(false);
  return can_move;
}

bool MenuFrame::SelectUp(bool ping) {
  const DummyMenuFrame* grid = GetGrid();
  // In row-major order, up moves a whole line back; in column-major order it moves one item.
  return MoveSelection(grid->IsRowMajor() ? -grid->GetItemsPerLine() : -1, kBackward, ping);
}

bool MenuFrame::SelectDown(bool ping) {
  const DummyMenuFrame* grid = GetGrid();
  return MoveSelection(grid->IsRowMajor() ? grid->GetItemsPerLine() : 1, kForward, ping);
}

bool MenuFrame::SelectLeft(bool ping) {
  const DummyMenuFrame* grid = GetGrid();
  return MoveSelection(grid->IsRowMajor() ? -1 : -grid->GetItemsPerLine(), kBackward, ping);
}

bool MenuFrame::SelectRight(bool ping) {
  const DummyMenuFrame* grid = GetGrid();
  return MoveSelection(grid->IsRowMajor() ? 1 : grid->GetItemsPerLine(), kForward, ping);
}

// Along one axis, with the selected cell a1 .. a2 relative to the menu, the
// menu at p and its clip rectangle c1 .. c2: a selection that is not yet on
// the first (last) fully visible line goes there; one that is goes a page on.
// The selection keeps its place on the other axis.
bool MenuFrame::Page(bool vertical, Direction direction, bool ping) {
  const DummyMenuFrame* grid = GetGrid();
  const int count = GetNumItems(), selection = GetSelection();
  const int extent = vertical ? grid->GetCellHeight() : grid->GetCellWidth();
  if (count == 0 || extent <= 0) return false;
  int x1, y1, x2, y2;
  grid->GetItemCoords(selection, &x1, &y1, &x2, &y2);
  // Unclipped menus have clip rectangles two billion pixels wide.
  const long long a1 = vertical ? y1 : x1, a2 = vertical ? y2 : x2;
  const long long p = vertical ? y_ : x_;
  const long long c1 = vertical ? clip_y1_ : clip_x1_, c2 = vertical ? clip_y2_ : clip_x2_;
  long long target;
  if (direction == kBackward) {
    const bool shown = c1 < p + a1 && c2 >= p + a2;
    target = shown ? c1 - p : std::min(a1 - 1, a2 - (c2 - c1));
  } else {
    const bool shown = p + a1 >= c1 && p + a2 < c2;
    target = shown ? c2 - p : std::max(a2 + 1, a1 + (c2 - c1));
  }
  const int rows = grid->IsRowMajor() ? grid->GetNumLines() : grid->GetItemsPerLine();
  const int columns = grid->IsRowMajor() ? grid->GetItemsPerLine() : grid->GetNumLines();
  const int last_line = (vertical ? rows : columns) - 1;
  // The target line is clamped to the existing lines. A cell past the end of a partial last line
  // is later clamped by SetSelection.
  const int line = (int)std::max(std::min(target / extent, (long long)last_line), 0LL);
  // For horizontal paging the line is a column, and the row is kept.
  const int column = vertical ? grid->GetColumn(selection) : line;
  const int row = vertical ? line : grid->GetRow(selection);
  SetSelection(grid->GetItemIndex(column, row));
  if (ping) PingSelection(false);
  // As in MoveSelection, the result tells whether the starting selection was not already at the
  // end in that direction.
  return direction == kBackward ? selection != 0 : selection + 1 != count;
}

bool MenuFrame::PageUp(bool ping) {
  return Page(true, kBackward, ping);
}

bool MenuFrame::PageDown(bool ping) {
  return Page(true, kForward, ping);
}

bool MenuFrame::PageLeft(bool ping) {
  return Page(false, kBackward, ping);
}

bool MenuFrame::PageRight(bool ping) {
  return Page(false, kForward, ping);
}

void MenuFrame::Confirm(bool confirm) {
  // An unchanged state returns here, so the items get no notification.
  if (confirm == is_confirmed_) return;
  if (confirm) {
    ASSERT(GetNumItems() > 0);
    ASSERT(GetFocusFrame() != 0);
    // Focus is demanded so that the key events for editing reach this menu.
    GetFocusFrame()->DemandFocus();
    ASSERT(GetWindow()->GetFocus() == GetFocusFrame());
    PingSelection(false);
  } else {
    // Resetting the mouse position makes the next TrackMouse only record it, so after
    // unconfirming, a mouse at rest does not change the selection.
    last_mouse_x_ = last_mouse_y_ = -1;
  }
  // The flag is set before the pass, so an item that returns Unconfirm meets the assertion that
  // the menu is confirmed.
  is_confirmed_ = confirm;
  const int selected = GetSelection();
  RunItemPass([selected, confirm](int i, GuiMenuItem* item, GuiMenuItem::Action* action) {
    item->OnConfirmationChange(i == selected, confirm, action);
    return false;
  });
}

void MenuFrame::Think(int dt) {
  SingleParentFrame::Think(dt);
  // The timer counts down by dt on each Think, and the buffer is cleared on the first Think after
  // it reaches zero.
  if (type_ahead_timer_ <= 0) {
    type_ahead_.clear();
  } else {
    type_ahead_timer_ -= dt;
  }
  const int selected = GetSelection();
  const bool confirmed = is_confirmed_;
  RunItemPass([=](int i, GuiMenuItem* item, GuiMenuItem::Action* action) {
    item->Think(i == selected, confirmed, dt, action);
    return false;
  });
}

int MenuFrame::GetHoveredItem() const {
  // The hovered item is found by dividing the mouse offset from the menu origin by the cell size.
  // The result is -1 when the point is not visible or the menu has no layout.
  const int mouse_x = input()->GetMouseX(), mouse_y = input()->GetMouseY();
  const DummyMenuFrame* grid = GetGrid();
  if (!IsPointVisible(mouse_x, mouse_y) || grid->GetCellWidth() <= 0 ||
      grid->GetCellHeight() <= 0) {
    return -1;
  }
  const int index = grid->GetItemIndex((mouse_x - x_) / grid->GetCellWidth(),
                                       (mouse_y - y_) / grid->GetCellHeight());
  // A point in the empty part of a partial last line gives -1.
  return index < GetNumItems() ? index : -1;
}

// Hovering selects only once the mouse moves, so that a menu that appears
// under a resting mouse keeps its selection.
void MenuFrame::TrackMouse(int hovered) {
  const int mouse_x = input()->GetMouseX(), mouse_y = input()->GetMouseY();
  // Both values at -1 mean no position has been seen yet, so the current one is recorded without
  // selecting.
  if (last_mouse_x_ == -1 && last_mouse_y_ == -1) {
    last_mouse_x_ = mouse_x;
    last_mouse_y_ = mouse_y;
  }
  if (mouse_mode_ != kMouseHoverSelects || hovered < 0) return;
  // Hovering selects only when the position differs from the last one seen.
  if (mouse_x == last_mouse_x_ && mouse_y == last_mouse_y_) return;
  last_mouse_x_ = mouse_x;
  last_mouse_y_ = mouse_y;
  SetSelectionAndPing(hovered, false);
}

namespace {

bool IsFirstPress(KeyEvent::Type type) {
  return type == KeyEvent::Press || type == KeyEvent::DoublePress;
}

}  // namespace

// The keys in a fixed order; each that the event holds acts, and the last
// one decides whether the event was handled.
bool MenuFrame::OnNavigationKeys(const KeyEvent& event, bool gained_focus, int hovered) {
  const bool row_major = GetGrid()->IsRowMajor();
  bool handled = false;
  if (event.HasKey(kGuiKeyUp)) handled = SelectUp(true);
  if (event.HasKey(kGuiKeyDown)) handled = SelectDown(true);
  if (event.HasKey(kGuiKeyRight)) handled = SelectRight(true);
  if (event.HasKey(kGuiKeyLeft)) handled = SelectLeft(true);
  // Paging follows the direction in which lines advance: vertical for row-major menus and
  // horizontal for column-major ones. The up and left page keys do the same thing.
  if (event.HasKey(kGuiKeyPageUp) || event.HasKey(kGuiKeyPageLeft))
    handled = row_major ? PageUp(true) : PageLeft(true);
  if (event.HasKey(kGuiKeyPageDown) || event.HasKey(kGuiKeyPageRight))
    handled = row_major ? PageDown(true) : PageRight(true);
  // An empty menu has nothing to confirm.
  if (event.HasKey(kGuiKeyConfirm) && GetNumItems() > 0) {
    Confirm(true);
    handled = true;
  }
  if (IsFirstPress(event.GetType()) && event.HasKey(kGuiKeyPrimaryClick) && hovered >= 0 &&
      mouse_mode_ != kMouseIgnored && !is_confirmed_) {
    // A click on an item that is not selected selects it, and so does a click in the event that
    // gave the menu focus. A click on the item already selected confirms it.
    if (hovered != GetSelection() || gained_focus) {
      SetSelectionAndPing(hovered, false);
    } else {
      Confirm(true);
    }
    handled = true;
  }
  return handled;
}

// Typing selects the first item whose text starts with what was typed
// within kTypeAheadMs of the previous character.
bool MenuFrame::OnTypeAhead(const KeyEvent& event) {
  if (event.GetKeys().empty()) return false;
  // Only the first key of the event is used, and only characters from 32 to 126 are typed.
  const char ch = input()->GetAsciiValue(event.GetKeys()[0]);
  if (ch < 32 || ch > 126) return false;
  type_ahead_ += ch;
  for (int i = 0; i < GetNumItems(); i++) {
    // The prefix compare is case-sensitive, and an item text shorter than the buffer does not
    // match.
    if (GetItem(i)->GetText().compare(0, type_ahead_.size(), type_ahead_) == 0) {
      SetSelectionAndPing(i, false);
      type_ahead_timer_ = kTypeAheadMs;
      return true;
    }
  }
  // A single unmatched character is discarded and the event left unhandled for other handlers. A
  // longer unmatched buffer is kept and the selection stays where the last match put it: typing
  // "ab" with no item starting with "ab" leaves the item that "a" selected.
  if (type_ahead_.size() == 1) {
    type_ahead_.clear();
    return false;
  }
  type_ahead_timer_ = kTypeAheadMs;
  return true;
}

bool MenuFrame::OnKeyEvent(const KeyEvent& event, bool gained_focus) {
  // Child frames see the event first, and every item then sees it whether or not a child handled
  // it. The confirmation state is captured before the pass, because actions may unconfirm the
  // menu.
  bool handled = SingleParentFrame::OnKeyEvent(event, gained_focus);
  const int selected = GetSelection();
  const bool confirmed = is_confirmed_;
  if (RunItemPass([&](int i, GuiMenuItem* item, GuiMenuItem::Action* action) {
        return item->OnKeyEvent(i == selected, confirmed, event, action);
      })) {
    handled = true;
  }
  // While confirmed, the menu takes every event and no navigation runs.
  if (is_confirmed_ || handled) return true;

  const int hovered = GetHoveredItem();
  // Mouse tracking runs for every unhandled event, including releases, so hover selection can
  // follow any event.
  TrackMouse(hovered);
  const KeyEvent::Type type = event.GetType();
  if (type == KeyEvent::Nothing || type == KeyEvent::Release) return false;
  // Type-ahead runs only when the navigation keys did not handle the event.
  return OnNavigationKeys(event, gained_focus, hovered) || OnTypeAhead(event);
}
