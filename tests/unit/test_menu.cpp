// Menus: the grid's layout, moving and paging the selection, item borders,
// the item callbacks and their actions, and menus driven by raw input (keys,
// the mouse and type-ahead) replayed by the window's input manager. The
// default style with the game's font; views of known numbers where the
// numbers matter.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "Tarn/Font.h"
#include "Tarn/Input.h"
#include "Tarn/InputStream.h"
#include "Tarn/System.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnFrameWidgets.h"
#include "Tarn/TarnWindow.h"
#include "Tarn/TextFrame.h"
#include "support/InputReplay.h"

namespace {

const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new replay_test::GuiEnvironment);

constexpr int kHuge = 100000;
int gBlocksDeleted = 0;

// A leaf of a fixed size that remembers what it was last offered.
class Block : public TarnFrame {
 public:
  Block(int width, int height) : natural_width_(width), natural_height_(height) {}
  ~Block() override { gBlocksDeleted++; }
  void RecomputeSize(int rec_width, int rec_height) override {
    rec_width_ = rec_width;
    rec_height_ = rec_height;
    width_ = natural_width_;
    height_ = natural_height_;
  }
  void Render() const override {}
  int rec_width_ = -1, rec_height_ = -1;

 private:
  int natural_width_, natural_height_;
};

// Fixed item padding; remembers what it was asked to draw instead of drawing.
class RecordingMenuView : public MenuView {
 public:
  explicit RecordingMenuView(const std::array<int, 4>& padding) : padding_(padding) {}
  const GuiTextStyle& GetTextStyle() const override { return gMenuView->GetTextStyle(); }
  const TextPromptView* GetTextPromptView() const override {
    return gMenuView->GetTextPromptView();
  }
  void OnResize(int rec_width, int rec_height, int* left, int* top, int* right,
                int* bottom) const override {
    *left = padding_[0];
    *top = padding_[1];
    *right = padding_[2];
    *bottom = padding_[3];
  }
  void Render(int x1, int y1, int x2, int y2, int selection_x1, int selection_y1, int selection_x2,
              int selection_y2, bool is_in_focus, const List<TarnFrame*>& items) const override {
    selection_ = {selection_x1, selection_y1, selection_x2, selection_y2};
    items_.clear();
    for (TarnFrame* item : items) items_.push_back(item);
  }

  mutable std::array<int, 4> selection_{};
  mutable std::vector<TarnFrame*> items_;

 private:
  std::array<int, 4> padding_;
};

// Made once: views live until the style is cleared.
const RecordingMenuView* bareView() {
  static const RecordingMenuView* view = new RecordingMenuView({0, 0, 0, 0});
  return view;
}

void layOut(TarnFrame* frame, int width, int height, int x = 0, int y = 0) {
  frame->UpdateSize(width, height);
  frame->SetPosition(x, y, -kHuge, -kHuge, kHuge, kHuge);
}

// A menu of count plain items, each a width x height block named item<i>.
std::unique_ptr<MenuFrame> blockMenu(int per_line, bool row_major, int count, int width, int height,
                                     const MenuView* view = bareView()) {
  auto menu = std::make_unique<MenuFrame>(per_line, row_major, MenuFrame::kMouseHoverSelects, view);
  for (int i = 0; i < count; i++)
    menu->AddItem(new GuiMenuItem(new Block(width, height), Format("item%d", i)));
  return menu;
}

TEST(MenuGrid, LinesCellsAndPlaces) {
  struct Case {
    bool row_major;
    int count, lines;
    int item, column, row;
    int width, height;  // of the menu
  };
  // Cells of the largest item, 12 x 7, with padding 1, 2, 3, 4: 16 x 13.
  const Case cases[] = {
      {true, 7, 3, 6, 0, 2, 48, 39},  {true, 7, 3, 4, 1, 1, 48, 39},
      {true, 2, 1, 1, 1, 0, 48, 13},  {false, 7, 3, 6, 2, 0, 48, 39},
      {false, 7, 3, 4, 1, 1, 48, 39}, {false, 2, 1, 1, 0, 1, 16, 39},
  };
  const MenuView* view = new RecordingMenuView({1, 2, 3, 4});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.row_major ? "row" : "column") << "-major, " << c.count << " items");
    DummyMenuFrame grid(3, c.row_major, 0, 0, view);
    std::vector<Block*> blocks;
    for (int i = 0; i < c.count; i++) {
      blocks.push_back(new Block(i == 1 ? 12 : 10, i == 0 ? 7 : 5));
      EXPECT_EQ(grid.AddItem(blocks.back(), i), i);
    }
    grid.UpdateSize(300, 200);
    grid.SetPosition(100, 50, -kHuge, -kHuge, kHuge, kHuge);
    EXPECT_EQ(grid.GetNumLines(), c.lines);
    EXPECT_EQ(grid.GetColumn(c.item), c.column);
    EXPECT_EQ(grid.GetRow(c.item), c.row);
    EXPECT_EQ(grid.GetItemIndex(c.column, c.row), c.item);
    EXPECT_EQ(grid.GetWidth(), c.width);
    EXPECT_EQ(grid.GetHeight(), c.height);
    // Items are offered their share of the menu, less the padding.
    const int columns = c.row_major ? 3 : c.lines, rows = c.row_major ? c.lines : 3;
    EXPECT_EQ(blocks[c.item]->rec_width_, 300 / columns - 4);
    EXPECT_EQ(blocks[c.item]->rec_height_, 200 / rows - 6);
    EXPECT_EQ(blocks[c.item]->GetX(), 100 + 1 + 16 * c.column);
    EXPECT_EQ(blocks[c.item]->GetY(), 50 + 2 + 13 * c.row);
    int x1, y1, x2, y2;
    grid.GetItemCoords(c.item, &x1, &y1, &x2, &y2);
    EXPECT_EQ((std::array<int, 4>{x1, y1, x2, y2}),
              (std::array<int, 4>{16 * c.column, 13 * c.row, 16 * c.column + 15, 13 * c.row + 12}));
  }
}

TEST(MenuGrid, RemovingItemsKeepsTheSelectionWithinThem) {
  DummyMenuFrame grid(2, true, 0, 0, bareView());
  for (int i = 0; i < 5; i++) grid.AddItem(new Block(10, 10), i);
  grid.SetSelection(4);
  layOut(&grid, 100, 100);
  EXPECT_EQ(grid.GetHeight(), 30);

  std::unique_ptr<TarnFrame> last(grid.RemoveItemNoDelete(4));
  EXPECT_EQ(grid.GetSelection(), 3);
  layOut(&grid, 100, 100);
  EXPECT_EQ(grid.GetHeight(), 20);

  std::unique_ptr<TarnFrame> old(grid.SetItemNoDelete(0, new Block(30, 10)));
  EXPECT_EQ(old->GetParent(), nullptr);
  layOut(&grid, 100, 100);
  EXPECT_EQ(grid.GetCellWidth(), 30);

  grid.SetSelection(-3);
  EXPECT_EQ(grid.GetSelection(), 0);
  grid.Clear();
  EXPECT_EQ(grid.GetNumItems(), 0);
  layOut(&grid, 100, 100);
  EXPECT_EQ(grid.GetWidth(), 0);
  EXPECT_EQ(grid.GetHeight(), 0);
}

TEST(MenuSelection, MovesByOneCellAndSaysWhetherThereWasRoom) {
  enum Op { kUp, kDown, kLeft, kRight };
  struct Case {
    bool row_major;
    int count, from;
    Op op;
    int to;
    bool moved;
  };
  const Case cases[] = {
      {true, 7, 5, kDown, 6, true},     // clamped to the last item
      {true, 7, 6, kDown, 6, false},    //
      {true, 7, 4, kUp, 1, true},       //
      {true, 7, 1, kUp, 0, true},       // clamped to the first
      {true, 7, 0, kUp, 0, false},      //
      {true, 7, 2, kRight, 3, true},    // on to the next row
      {true, 7, 3, kLeft, 2, true},     //
      {true, 7, 6, kRight, 6, false},   //
      {false, 7, 5, kRight, 6, true},   // n = 3 per column: 8 is clamped
      {false, 7, 6, kRight, 6, false},  //
      {false, 7, 4, kDown, 5, true},    //
      {false, 7, 3, kLeft, 0, true},    //
      {false, 7, 3, kUp, 2, true},      //
      {true, 0, 0, kDown, 0, false},    // an empty menu has nowhere to go
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.row_major ? "row" : "column") << "-major from " << c.from
                                    << ", op " << c.op);
    auto menu = blockMenu(3, c.row_major, c.count, 10, 10);
    menu->SetSelection(c.from);
    bool moved = false;
    switch (c.op) {
      case kUp:
        moved = menu->SelectUp(false);
        break;
      case kDown:
        moved = menu->SelectDown(false);
        break;
      case kLeft:
        moved = menu->SelectLeft(false);
        break;
      case kRight:
        moved = menu->SelectRight(false);
        break;
    }
    EXPECT_EQ(menu->GetSelection(), c.to);
    EXPECT_EQ(moved, c.moved);
  }
}

// 20 cells of 20 pixels along the paged axis, seen through 100 pixels.
TEST(MenuSelection, PagesByWhatIsVisible) {
  enum Op { kPageUp, kPageDown, kPageLeft, kPageRight };
  struct Case {
    int per_line;
    bool row_major;
    int count, from;
    int position;  // of the menu along the paged axis; the view is 0 .. 99
    Op op;
    int to;
    bool moved;
  };
  const Case cases[] = {
      {1, true, 20, 0, 0, kPageDown, 4, true},        // to the last visible line
      {1, true, 20, 4, 0, kPageDown, 8, true},        // there already: a page on
      {1, true, 20, 8, -80, kPageUp, 4, true},        // to the first visible line
      {1, true, 20, 4, -80, kPageUp, 0, true},        // there already: a page back
      {1, true, 20, 2, 0, kPageUp, 0, true},          //
      {1, true, 20, 19, -300, kPageDown, 19, false},  // the end
      {2, true, 40, 1, 0, kPageDown, 9, true},        // the column is kept
      {1, false, 20, 0, 0, kPageRight, 4, true},      // one row of 20 columns
      {1, false, 20, 6, -40, kPageLeft, 2, true},     //
      {2, false, 40, 1, 0, kPageRight, 9, true},      // the row is kept
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "from " << c.from << " at " << c.position << ", op " << c.op);
    const bool vertical = c.op == kPageUp || c.op == kPageDown;
    auto menu = blockMenu(c.per_line, c.row_major, c.count, vertical ? 50 : 20, vertical ? 20 : 50);
    menu->SetSelection(c.from);
    menu->UpdateSize(kHuge, kHuge);
    if (vertical) {
      menu->SetPosition(0, c.position, 0, 0, kHuge, 99);
    } else {
      menu->SetPosition(c.position, 0, 0, 0, 99, kHuge);
    }
    bool moved = false;
    switch (c.op) {
      case kPageUp:
        moved = menu->PageUp(false);
        break;
      case kPageDown:
        moved = menu->PageDown(false);
        break;
      case kPageLeft:
        moved = menu->PageLeft(false);
        break;
      case kPageRight:
        moved = menu->PageRight(false);
        break;
    }
    EXPECT_EQ(menu->GetSelection(), c.to);
    EXPECT_EQ(moved, c.moved);
  }
}

TEST(MenuBorders, SizeRulesAndPaddingOfTheBasicFactory) {
  using Factory = MenuFrame::BasicItemBorderFactory;
  struct Case {
    int pixel_padding;
    float scaling_padding;
    int horz_mode, vert_mode;
    int block_width, block_height;
    int cell_width, cell_height;
  };
  // Two items in a row, offered 200 x 100: a share of 100 x 100 each. Scaling
  // padding of 0.01 is 7 pixels of the window's 768.
  const Case cases[] = {
      {0, 0, Factory::kExactSize, Factory::kExactSize, 30, 10, 100, 100},
      {0, 0, Factory::kMinSize, Factory::kMinSize, 30, 10, 100, 100},
      {0, 0, Factory::kMaxSize, Factory::kMaxSize, 30, 10, 30, 10},
      {0, 0, Factory::kNaturalSize, Factory::kNaturalSize, 30, 10, 30, 10},
      {0, 0, Factory::kExactSize, Factory::kExactSize, 150, 120, 100, 100},
      {0, 0, Factory::kMinSize, Factory::kMinSize, 150, 120, 150, 120},
      {0, 0, Factory::kMaxSize, Factory::kMaxSize, 150, 120, 100, 100},
      {0, 0, Factory::kNaturalSize, Factory::kMaxSize, 150, 120, 150, 100},
      {2, 0, Factory::kNaturalSize, Factory::kNaturalSize, 30, 10, 34, 14},
      {0, 0.01f, Factory::kNaturalSize, Factory::kNaturalSize, 30, 10, 44, 24},
      {2, 0.01f, Factory::kNaturalSize, Factory::kNaturalSize, 30, 10, 48, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "modes " << c.horz_mode << ", " << c.vert_mode << ", padding "
                 << c.pixel_padding << ", " << c.scaling_padding << ", block " << c.block_width);
    auto menu = blockMenu(2, true, 2, c.block_width, c.block_height);
    TarnFrame* display = menu->GetItem(0)->GetDisplayFrame();
    menu->SetBorderStyle(new Factory(c.pixel_padding, c.scaling_padding, c.horz_mode, c.vert_mode));
    layOut(menu.get(), 200, 100);
    EXPECT_EQ(menu->GetGrid()->GetCellWidth(), c.cell_width);
    EXPECT_EQ(menu->GetGrid()->GetCellHeight(), c.cell_height);
    // Bordering anew keeps the display frames.
    EXPECT_EQ(menu->GetItem(0)->GetDisplayFrame(), display);
    EXPECT_EQ(display->GetParent()->GetType(), "EditableSingleParentFrame");
  }
}

// An item that shows a wider block while it is selected and can be told to
// ask for one action from its next Think.
class WideningItem : public GuiMenuItem {
 public:
  explicit WideningItem(const std::string& text) : GuiMenuItem(new Block(10, 10), text) {}
  ~WideningItem() override { deleted_++; }
  void OnSelectionChange(bool is_selected, Action* action) override {
    if (is_selected != shows_selected_) SetDisplayFrame(new Block(is_selected ? 20 : 10, 10));
    shows_selected_ = is_selected;
  }
  void Think(bool is_selected, bool is_confirmed, int dt, Action* action) override {
    *action = next_action_;
    next_action_ = NoAction;
  }
  void OnConfirmationChange(bool is_selected, bool is_confirmed, Action* action) override {
    confirmations_.push_back(Format("%d%d", is_selected, is_confirmed));
  }

  Action next_action_ = NoAction;
  std::vector<std::string> confirmations_;
  static int deleted_;

 private:
  bool shows_selected_ = false;
};
int WideningItem::deleted_ = 0;

TEST(MenuItems, NewDisplayFramesAreShownAfterThePassAndOldOnesDeleted) {
  auto menu = blockMenu(1, true, 0, 0, 0);
  std::vector<WideningItem*> items;
  for (int i = 0; i < 3; i++) {
    items.push_back(new WideningItem(Format("item%d", i)));
    menu->AddItem(items.back());
  }
  const int blocks_before = gBlocksDeleted;
  menu->SetSelection(1);
  EXPECT_EQ(gBlocksDeleted, blocks_before + 1);
  for (WideningItem* item : items)
    EXPECT_EQ(item->GetDisplayFrame()->GetParent()->GetType(), "EditableSingleParentFrame");
  layOut(menu.get(), 100, 100);
  EXPECT_EQ(menu->GetGrid()->GetCellWidth(), 20);

  menu->SetSelection(2);
  EXPECT_EQ(gBlocksDeleted, blocks_before + 3);  // item 1 back, item 2 wide

  // Removing an item deletes it with its frames.
  const int items_before = WideningItem::deleted_;
  menu->RemoveItem(0);
  EXPECT_EQ(WideningItem::deleted_, items_before + 1);
  EXPECT_EQ(gBlocksDeleted, blocks_before + 4);
  EXPECT_EQ(menu->GetNumItems(), 2);
  EXPECT_EQ(menu->GetItem(0), items[1]);
}

// Actions from an item's Think, handled at the end of the menu's pass.
TEST(MenuItems, ActionsSelectConfirmAndUnconfirm) {
  FocusFrame* focus = new FocusFrame(nullptr);
  auto menu_owner = blockMenu(1, true, 0, 0, 0);
  MenuFrame* menu = menu_owner.release();
  focus->SetChild(menu);
  std::vector<WideningItem*> items;
  for (int i = 0; i < 3; i++) {
    items.push_back(new WideningItem(Format("item%d", i)));
    menu->AddItem(items.back());
  }
  ButtonWidget* other = new ButtonWidget("Other");
  window()->AddFrame(other, 0, 0, 0, 0, 0);
  const ListId id = window()->AddFrame(focus, 0.5f, 0, 0, 0, 0);
  ASSERT_EQ(window()->GetFocus(), other);

  items[2]->next_action_ = GuiMenuItem::SelectAndConfirm;
  menu->Think(16);
  EXPECT_EQ(menu->GetSelection(), 2);
  EXPECT_TRUE(menu->IsConfirmed());
  EXPECT_EQ(window()->GetFocus(), focus);  // confirming takes the focus
  EXPECT_EQ(items[2]->confirmations_, (std::vector<std::string>{"11"}));
  EXPECT_EQ(items[0]->confirmations_, (std::vector<std::string>{"01"}));

  items[2]->next_action_ = GuiMenuItem::Unconfirm;
  menu->Think(16);
  EXPECT_FALSE(menu->IsConfirmed());
  EXPECT_EQ(items[2]->confirmations_, (std::vector<std::string>{"11", "10"}));

  items[0]->next_action_ = GuiMenuItem::Select;
  menu->Think(16);
  EXPECT_EQ(menu->GetSelection(), 0);
  window()->RemoveFrame(id);
  window()->ClearFrames();
}

TEST(MenuRender, DrawsOnlyTheItemsInTheClipRectangle) {
  const RecordingMenuView* view = bareView();
  auto menu = blockMenu(2, true, 40, 50, 20, view);  // 20 rows of two
  menu->SetSelection(11);
  menu->UpdateSize(kHuge, kHuge);
  // Rows 4 to 9 meet the clip rectangle 0 .. 99; row 4 only in part.
  menu->SetPosition(0, -90, 0, 0, 60, 99);
  menu->Render();
  std::vector<TarnFrame*> expected;
  for (int i = 8; i <= 19; i++) {
    // The second column starts at x = 50; only its first pixels are visible.
    expected.push_back(menu->GetGrid()->GetItem(i));
  }
  EXPECT_EQ(view->items_, expected);
  EXPECT_EQ(view->selection_, (std::array<int, 4>{50, 10, 99, 29}));

  menu->SetPosition(0, -90, 0, 0, 49, 99);  // the second column out of view
  menu->Render();
  expected.clear();
  for (int i = 8; i <= 18; i += 2) expected.push_back(menu->GetGrid()->GetItem(i));
  EXPECT_EQ(view->items_, expected);

  menu->Clear();
  layOut(menu.get(), 100, 100);
  menu->Render();
  EXPECT_TRUE(view->items_.empty());
  EXPECT_EQ(view->selection_, (std::array<int, 4>{-1, -1, -1, -1}));
}

// Menus driven by raw input events, replayed by the window's input manager as
// the platform would deliver them.
class MenuInput : public replay_test::InputReplay {
 protected:
  // Time that passes for the frames' Think alone.
  void think(int dt) { window()->GetRootFrame()->Think(dt); }

  // A menu in a focus frame at the window's top left.
  MenuFrame* addMenu(MenuFrame* menu) {
    window()->AddFrame(new FocusFrame(menu), 0, 0, 0, 0, 0);
    frame();
    return menu;
  }
};

TEST_F(MenuInput, TypeAheadSelectsByTheStartOfTheTextAndForgetsAfter300Ms) {
  MenuFrame* menu = new MenuFrame(1, true, MenuFrame::kMouseIgnored);
  for (const char* name : {"cherry", "apple", "abacus", "banana"})
    menu->AddItem(new GuiMenuItem(new Block(50, 10), name));
  addMenu(menu);

  tap(TarnKey('a'));
  EXPECT_EQ(menu->GetSelection(), 1);
  think(270);
  tap(TarnKey('b'));
  EXPECT_EQ(menu->GetTypeAheadText(), "ab");
  EXPECT_EQ(menu->GetSelection(), 2);
  // No item starts with "abb": the text stays for the next character.
  tap(TarnKey('b'));
  EXPECT_EQ(menu->GetTypeAheadText(), "abb");
  EXPECT_EQ(menu->GetSelection(), 2);

  // 300 ms without a character: the next one starts a new search.
  think(300);
  frame();
  EXPECT_EQ(menu->GetTypeAheadText(), "");
  tap(TarnKey('b'));
  EXPECT_EQ(menu->GetSelection(), 3);
  // A first character that matches nothing is forgotten at once.
  think(300);
  frame();
  tap(TarnKey('z'));
  EXPECT_EQ(menu->GetTypeAheadText(), "");
  EXPECT_EQ(menu->GetSelection(), 3);
}

TEST_F(MenuInput, KeysMoveTheSelectionAndConfirmCyclesAStringSelectItem) {
  int volume = -1, detail = -1;
  MenuFrame* menu = new MenuFrame(1, true, MenuFrame::kMouseIgnored);
  menu->AddItem(new StringSelectMenuItem("Volume", {"Low", "Mid", "High"}, 1, &volume));
  menu->AddItem(new StringSelectMenuItem("Detail", {"Low", "High"}, 0, &detail));
  EXPECT_EQ(volume, 1);
  addMenu(menu);

  tap(kKeyEnter);
  EXPECT_EQ(volume, 2);
  EXPECT_FALSE(menu->IsConfirmed());
  tap(kKeyEnter);
  EXPECT_EQ(volume, 0);
  auto* item = static_cast<StringSelectMenuItem*>(menu->GetItem(0));
  EXPECT_EQ(item->GetOption(), "Low");

  tap(kKeyDown);
  EXPECT_EQ(menu->GetSelection(), 1);
  tap(kKeyPad2);  // at the end
  EXPECT_EQ(menu->GetSelection(), 1);
  tap(kKeyPadEnter);
  EXPECT_EQ(detail, 1);
  EXPECT_EQ(volume, 0);
  tap(kKeyUp);
  EXPECT_EQ(menu->GetSelection(), 0);
}

// Four 100 x 20 items in a column, in cells of 102 x 22 (the default view
// pads each item by a pixel).
TEST_F(MenuInput, TheMouseSelectsAndConfirmsByMode) {
  struct Case {
    int mode;
    bool hovering_selects;
    bool clicking_selects;
  };
  const Case cases[] = {
      {MenuFrame::kMouseHoverSelects, true, true},
      {MenuFrame::kMouseClickOnly, false, true},
      {MenuFrame::kMouseIgnored, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    // A menu that appears under a resting mouse keeps its selection.
    frame({moveTo(60, 2 * 22 + 1)});
    MenuFrame* menu = blockMenu(1, true, 4, 100, 20, gMenuView).release();
    menu->SetMouseMode(c.mode);
    addMenu(menu);
    frame();
    EXPECT_EQ(menu->GetSelection(), 0);
    frame({moveTo(60, 3 * 22 + 1)});  // over item 3
    EXPECT_EQ(menu->GetSelection(), c.hovering_selects ? 3 : 0);

    // A click on an item selects it, a click on the selection confirms it.
    frame({press(kMouseLButton)});
    EXPECT_EQ(menu->GetSelection(), c.clicking_selects ? 3 : 0);
    EXPECT_EQ(menu->IsConfirmed(), c.hovering_selects);
    frame({release(kMouseLButton)});
    frame({press(kMouseLButton)});
    EXPECT_EQ(menu->IsConfirmed(), c.clicking_selects);
    frame({release(kMouseLButton)});

    menu->Confirm(false);
    frame({moveTo(500, 500)});  // off the menu
    frame({press(kMouseLButton)});
    EXPECT_EQ(menu->GetSelection(), c.clicking_selects ? 3 : 0);
    EXPECT_FALSE(menu->IsConfirmed());
    frame({release(kMouseLButton)});
    window()->ClearFrames();
  }
}

// The confirm key on an empty menu is not an error: there is nothing to confirm.
TEST_F(MenuInput, AnEmptyMenuIgnoresTheConfirmKey) {
  MenuFrame* menu = addMenu(new MenuFrame(1, true));
  tap(kKeyEnter);
  EXPECT_FALSE(menu->IsConfirmed());
  tap(kKeyDown);
  EXPECT_EQ(menu->GetSelection(), 0);
}

// The frame beside an item's label: the value or the prompt that edits it.
TarnFrame* valueFrame(const GuiMenuItem* item) {
  return static_cast<RowFrame*>(item->GetDisplayFrame())->GetTable()->GetCell(1, 0);
}

std::string valueText(const GuiMenuItem* item) {
  return static_cast<TextFrame*>(valueFrame(item))->GetText();
}

// Takes any key but those of the mouse.
class KeyboardKeyItem : public KeyPromptMenuItem {
 public:
  using KeyPromptMenuItem::KeyPromptMenuItem;
  bool IsValidKey(const TarnKey& key) const override { return !key.IsMouseKey(); }
};

TEST_F(MenuInput, AKeyPromptTakesTheNextKeyUnlessCancelledOrCleared) {
  TarnKey jump = kNoKey;
  MenuFrame* menu = new MenuFrame(1, true, MenuFrame::kMouseIgnored);
  auto* item = new KeyboardKeyItem("Jump", TarnKey('j'), kKeyEscape, kKeyBackspace, &jump);
  menu->AddItem(item);
  addMenu(menu);
  EXPECT_EQ(jump, TarnKey('j'));
  EXPECT_EQ(valueText(item), "J");

  tap(kKeyEnter);
  ASSERT_TRUE(menu->IsConfirmed());
  EXPECT_EQ(valueFrame(item)->GetType(), "DummyTextPromptFrame");
  frame({moveTo(300, 200)});  // refused by IsValidKey
  EXPECT_TRUE(menu->IsConfirmed());
  tap(TarnKey('k'));
  EXPECT_FALSE(menu->IsConfirmed());
  EXPECT_EQ(jump, TarnKey('k'));
  EXPECT_EQ(valueText(item), "K");

  tap(kKeyEnter);
  tap(kKeyEscape);  // the cancel key
  EXPECT_FALSE(menu->IsConfirmed());
  EXPECT_EQ(jump, TarnKey('k'));
  EXPECT_EQ(valueText(item), "K");

  tap(kKeyEnter);
  tap(kKeyBackspace);  // the clear key
  EXPECT_FALSE(menu->IsConfirmed());
  EXPECT_EQ(jump, kNoKey);
  EXPECT_EQ(item->GetKey(), kNoKey);
  EXPECT_EQ(valueText(item), "None");
}

TEST_F(MenuInput, PromptItemsStoreOnEnterAndKeepTheirValueOnEscape) {
  std::string name = "unset";
  int count = 0;
  MenuFrame* menu = new MenuFrame(1, true, MenuFrame::kMouseIgnored);
  auto* name_item = new StringPromptMenuItem("Name", "abc", 8, &name);
  auto* count_item = new IntegerPromptMenuItem("Count", 5, -50, 100, &count);
  menu->AddItem(name_item);
  menu->AddItem(count_item);
  addMenu(menu);
  EXPECT_EQ(valueText(name_item), "abc");

  // The prompt starts with its text selected: typing replaces it.
  tap(kKeyEnter);
  ASSERT_TRUE(menu->IsConfirmed());
  tap(TarnKey('x'));
  tap(TarnKey('y'));
  EXPECT_EQ(name, "unset");
  tap(kKeyEnter);
  EXPECT_FALSE(menu->IsConfirmed());
  EXPECT_EQ(name, "xy");
  EXPECT_EQ(name_item->GetValue(), "xy");
  EXPECT_EQ(valueText(name_item), "xy");

  tap(kKeyEnter);
  tap(TarnKey('z'));
  tap(kKeyEscape);
  EXPECT_FALSE(menu->IsConfirmed());
  EXPECT_EQ(name, "xy");
  EXPECT_EQ(valueText(name_item), "xy");

  // The integer prompt starts with the cursor at the end, and holds its range.
  tap(kKeyDown);
  tap(kKeyEnter);
  tap(TarnKey('0'));
  tap(kKeyPadEnter);
  EXPECT_EQ(count, 50);
  EXPECT_EQ(valueText(count_item), "50");
  tap(kKeyEnter);
  for (TarnKey key : {kKeyBackspace, kKeyBackspace, TarnKey('-'), TarnKey('7'), TarnKey('0')})
    tap(key);
  tap(kKeyEnter);
  EXPECT_EQ(count, -50);
  EXPECT_EQ(count_item->GetValue(), -50);
}

}  // namespace
