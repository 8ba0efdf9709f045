// Menus: items laid out in a grid, chosen with the keyboard, the mouse or by
// typing the start of an item's text.
//
// - GuiMenuItem is one entry: a display frame and a text, and callbacks
//   through which the menu tells it what happens and it asks the menu for
//   actions in return.
// - DummyMenuFrame lays the display frames out in a grid of equal cells and
//   draws the selection; it holds the selection but does not move it.
// - MenuFrame turns key events into selection and confirmation. A menu is
//   browsing (navigation keys move the selection) or confirmed: then the
//   selected item owns the keys until it asks to be unconfirmed.
//
// A menu that is confirmed takes the keyboard focus, so it must sit inside a
// focus frame (a FocusFrame or a ScrollingFrame) in a window. Item callbacks
// run in the middle of the menu's passes: they may open dialogs, but must not
// delete the menu; a program acts on a choice after the pass.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Tarn/FrameStyle.h"
#include "Tarn/FrameViews.h"
#include "Tarn/TarnFrameBase.h"

class EditableSingleParentFrame;
class KeyEvent;

class GuiMenuItem {
 public:
  // What an item asks its menu to do.
  enum Action {
    NoAction = 0,
    Select = 1,            // select this item
    SelectAndPing = 2,     // select it and bring it into view
    SelectAndConfirm = 3,  // select and confirm it
    Unconfirm = 4,         // the confirmed item lets go of the keys
  };

  // Takes ownership of the display frame. The text is what type-ahead
  // searches match against the start of.
  GuiMenuItem(TarnFrame* display_frame, const std::string& text);
  GuiMenuItem(const GuiMenuItem&) = delete;
  GuiMenuItem& operator=(const GuiMenuItem&) = delete;
  virtual ~GuiMenuItem();

  // Callbacks from the menu; each may set *action. The defaults do nothing.
  virtual void Think(bool is_selected, bool is_confirmed, int dt, Action* action) {}
  // Returns whether the item handled the event.
  virtual bool OnKeyEvent(bool is_selected, bool is_confirmed, const KeyEvent& event,
                          Action* action) {
    return false;
  }
  virtual void OnConfirmationChange(bool is_selected, bool is_confirmed, Action* action) {}
  virtual void OnSelectionChange(bool is_selected, Action* action) {}

  TarnFrame* GetDisplayFrame() const { return display_frame_; }
  const std::string& GetText() const { return text_; }

 protected:
  // Replaces the display frame. A menu shows the new frame after the current
  // pass of callbacks and deletes the old one then; outside a menu the old
  // frame is deleted at once.
  void SetDisplayFrame(TarnFrame* frame);
  void SetText(const std::string& text) { text_ = text; }

 private:
  TarnFrame* display_frame_;
  std::string text_;
};

// The grid. With row_major, n items fill each row from left to right and the
// rows go down; otherwise n items fill each column from top to bottom and the
// columns go right. Every cell has the size of the largest item plus the
// view's item padding; items sit at the top left of their cells.
class DummyMenuFrame : public MultiParentFrame {
 public:
  // Brings an item's cell into view.
  class ItemPing : public TarnFrame::Ping {
   public:
    ItemPing(DummyMenuFrame* menu, bool center, int item);
    void GetCoords(int* x1, int* y1, int* x2, int* y2) const override;

   private:
    int item_;
  };

  // horz_justify and vert_justify are kept for views and programs that place
  // things within the cells; the grid itself does not read them.
  DummyMenuFrame(int items_per_line, bool row_major, float horz_justify = 0, float vert_justify = 0,
                 const MenuView* view = gMenuView);

  std::string GetType() const override { return "DummyMenuFrame"; }

  // Adds the frame as the item at index (0 .. GetNumItems()); returns index.
  int AddItem(TarnFrame* frame, int index);
  // Deletes the item's frame and puts the new one in its place.
  void SetItem(int item, TarnFrame* frame);
  // Puts the new frame in the item's place; the caller owns the old one.
  TarnFrame* SetItemNoDelete(int item, TarnFrame* frame);
  // The caller owns the returned frame; the selection stays within the items.
  TarnFrame* RemoveItemNoDelete(int index);
  void Clear();

  int GetNumItems() const { return (int)items_.size(); }
  TarnFrame* GetItem(int item) const { return GetChild(items_[item]); }
  int GetSelection() const { return selection_; }
  // Clamped to the items; 0 in an empty menu.
  void SetSelection(int selection);

  int GetItemsPerLine() const { return items_per_line_; }
  bool IsRowMajor() const { return row_major_; }
  // Rows of a row-major menu, columns of a column-major one.
  int GetNumLines() const;
  int GetColumn(int item) const;
  int GetRow(int item) const;
  // The item in a cell; may be beyond the last item.
  int GetItemIndex(int column, int row) const;
  int GetCellWidth() const { return cell_width_; }
  int GetCellHeight() const { return cell_height_; }
  float GetHorzJustify() const { return horz_justify_; }
  float GetVertJustify() const { return vert_justify_; }
  const MenuView* GetView() const { return view_; }
  // An item's cell, inclusive, relative to the menu.
  void GetItemCoords(int item, int* x1, int* y1, int* x2, int* y2) const;

  void Render() const override;
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  void AddVisibleItems(List<TarnFrame*>* visible) const;

  std::vector<ListId> items_;
  int items_per_line_;
  int selection_ = 0;
  bool row_major_;
  float horz_justify_, vert_justify_;
  int padding_left_ = 0, padding_top_ = 0, padding_right_ = 0, padding_bottom_ = 0;
  int cell_width_ = 0, cell_height_ = 0;
  const MenuView* view_;
};

class MenuFrame : public SingleParentFrame {
 public:
  // Wraps each item's holder in the frames that give it its border and its
  // size rules within the cell.
  class ItemBorderFactory {
   public:
    virtual ~ItemBorderFactory() = default;
    virtual TarnFrame* GetBorderedItem(TarnFrame* frame) const = 0;
  };

  // Size rules on each axis, then pixel padding and padding that scales with
  // the window (a fraction of its smaller side), each only when positive.
  class BasicItemBorderFactory : public ItemBorderFactory {
   public:
    // How an item's extent follows the extent its cell is recommended.
    enum Mode {
      kExactSize = 0,    // exactly that
      kMinSize = 1,      // at least that
      kMaxSize = 2,      // at most that, clipped beyond
      kNaturalSize = 3,  // its own extent (any value other than 0 to 2)
    };

    explicit BasicItemBorderFactory(int pixel_padding = 0, float scaling_padding = 0,
                                    int horz_mode = kNaturalSize, int vert_mode = kNaturalSize);
    TarnFrame* GetBorderedItem(TarnFrame* frame) const override;

   private:
    int pixel_padding_;
    float scaling_padding_;
    int horz_mode_, vert_mode_;
  };

  // What the mouse does.
  enum MouseMode {
    kMouseIgnored = 0,
    kMouseHoverSelects = 1,  // hovering selects, clicking the selection confirms it
    kMouseClickOnly = 2,     // clicking selects, clicking the selection confirms it
  };

  // (item, action) pairs gathered during a pass of callbacks.
  using ActionList = std::vector<std::pair<int, GuiMenuItem::Action>>;

  static constexpr int kTypeAheadMs = 300;

  // An empty menu with n items per row (row_major) or per column, items
  // bordered by a plain BasicItemBorderFactory.
  MenuFrame(int items_per_line, bool row_major, int mouse_mode = kMouseHoverSelects,
            const MenuView* view = gMenuView);
  ~MenuFrame() override;

  std::string GetType() const override { return "MenuFrame"; }

  // Takes ownership of the item; returns index.
  int AddItem(GuiMenuItem* item, int index);
  int AddItem(GuiMenuItem* item) { return AddItem(item, GetNumItems()); }
  // Deletes the item and its frames. The confirmed item cannot be removed.
  void RemoveItem(int index);
  void Clear();
  // Takes ownership of the factory and borders every item anew with it.
  void SetBorderStyle(ItemBorderFactory* factory);

  int GetNumItems() const { return (int)infos_.size(); }
  GuiMenuItem* GetItem(int index) const { return infos_[index].item; }
  DummyMenuFrame* GetGrid() const { return static_cast<DummyMenuFrame*>(child_); }
  int GetSelection() const { return GetGrid()->GetSelection(); }
  bool IsConfirmed() const { return is_confirmed_; }
  int GetMouseMode() const { return mouse_mode_; }
  void SetMouseMode(int mouse_mode) { mouse_mode_ = mouse_mode; }
  const std::string& GetTypeAheadText() const { return type_ahead_; }

  // The selection may change only while the menu is not confirmed.
  void SetSelection(int selection);
  void SetSelectionAndPing(int selection, bool center);
  void PingSelection(bool center);
  // Each moves the selection by one cell (clamped to the items), bringing it
  // into view when ping is set. They return false from the first item (Up,
  // Left) or the last (Down, Right), and in an empty menu.
  bool SelectUp(bool ping);
  bool SelectDown(bool ping);
  bool SelectLeft(bool ping);
  bool SelectRight(bool ping);
  // Each moves the selection by what is visible of the menu along one axis:
  // to the first (last) fully visible line, or a page on from there when the
  // selection is already there. The selection keeps its place on the other
  // axis; the results are those of the Select operations.
  bool PageUp(bool ping);
  bool PageDown(bool ping);
  bool PageLeft(bool ping);
  bool PageRight(bool ping);
  // Confirming takes the keyboard focus; the menu must have items.
  void Confirm(bool confirm);

  // Collects an item's action; NoAction is dropped.
  void RecordAction(int item, GuiMenuItem::Action action, ActionList* actions) const;
  // Shows the items' new display frames, then carries out the actions in order.
  void HandleActions(const ActionList& actions);

  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override;
  void Think(int dt) override;

 private:
  struct ItemInfo {
    GuiMenuItem* item;
    EditableSingleParentFrame* holder;  // holds the item's display frame
  };
  enum Direction { kBackward, kForward };

  // Calls callback(index, item, &action) on every item in order, then handles
  // the actions; returns whether any call returned true.
  template <class Callback>
  bool RunItemPass(Callback&& callback);
  TarnFrame* MakeGridFrame(ItemInfo* info) const;
  bool MoveSelection(int delta, Direction direction, bool ping);
  bool Page(bool vertical, Direction direction, bool ping);
  // The item under the mouse, or -1.
  int GetHoveredItem() const;
  void TrackMouse(int hovered);
  bool OnNavigationKeys(const KeyEvent& event, bool gained_focus, int hovered);
  bool OnTypeAhead(const KeyEvent& event);

  std::unique_ptr<ItemBorderFactory> border_factory_;
  std::vector<ItemInfo> infos_;
  int mouse_mode_;
  bool is_confirmed_ = false;
  int last_mouse_x_ = -1, last_mouse_y_ = -1;
  std::string type_ahead_;
  int type_ahead_timer_ = 0;
};
