// Layout containers: table sizing and placing, clipping, padding, the size
// frames and the make-visible rule. Fractions refer to a 1024 x 768 window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tarn/ClippedFrame.h"
#include "Tarn/OpenGl.h"
#include "Tarn/PaddedFrame.h"
#include "Tarn/SizeFrames.h"
#include "Tarn/System.h"
#include "Tarn/TableFrame.h"
#include "Tarn/TarnWindow.h"

namespace {

class WindowEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    System::Init();
    ASSERT_TRUE(window()->Create(1024, 768, false, TarnWindowSettings()));
    ASSERT_EQ(window()->GetHeight(), 768);
  }
  void TearDown() override { System::ShutDown(); }
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new WindowEnvironment);

std::vector<std::string> gRendered;
int gDeleted = 0;

// A leaf of a natural size. A shrinking box takes the recommendation when it
// is smaller; a fixed one keeps its size whatever it is offered.
class Box : public TarnFrame {
 public:
  Box(int width, int height, bool shrink = false, std::string name = "")
      : natural_w_(width), natural_h_(height), shrink_(shrink), name_(std::move(name)) {}
  ~Box() override { gDeleted++; }
  void RecomputeSize(int rec_width, int rec_height) override {
    rec_w_ = rec_width;
    rec_h_ = rec_height;
    width_ = shrink_ ? std::min(rec_width, natural_w_) : natural_w_;
    height_ = shrink_ ? std::min(rec_height, natural_h_) : natural_h_;
  }
  void Render() const override {
    GLint box[4] = {0, 0, 0, 0};
    if (glIsEnabled(GL_SCISSOR_TEST)) glGetIntegerv(GL_SCISSOR_BOX, box);
    gRendered.push_back(Format("%s %d %d %d %d", name_.c_str(), box[0], box[1], box[2], box[3]));
  }
  void SetNaturalSize(int width, int height) {
    natural_w_ = width;
    natural_h_ = height;
    DirtySize();
  }
  int rec_w_ = -1, rec_h_ = -1;

 private:
  int natural_w_, natural_h_;
  bool shrink_;
  std::string name_;
};

constexpr int kHuge = 100000;

void layOut(TarnFrame* frame, int width, int height, int x = 0, int y = 0) {
  frame->UpdateSize(width, height);
  frame->SetPosition(x, y, -kHuge, -kHuge, kHuge, kHuge);
}

using CS = TableFrame::CellSize;

TEST(TableFrame, SizesColumnsAndRowsByCellKind) {
  struct CellCase {
    int col, row;
    CS width, height;
    int box_w, box_h;
    bool shrink;
    int expect_rec_w;  // the width last recommended to the cell
  };
  struct Case {
    const char* name;
    int cols, rows, rec_w, rec_h;
    float horz_padding;
    std::vector<CellCase> cells;
    std::vector<int> col_sizes, col_positions, row_sizes;
    int width, height;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {"three equal shares of 100 carry on the last", 3, 1, 100, 20, 0,
       {{0, 0, CS::EqualShare(), CS::EqualShare(), kHuge, kHuge, true, 33},
        {1, 0, CS::EqualShare(), CS::EqualShare(), kHuge, kHuge, true, 33},
        {2, 0, CS::EqualShare(), CS::EqualShare(), kHuge, kHuge, true, 34}},
       {33, 33, 34}, {0, 33, 66}, {20}, 100, 20},
      {"fractions carry where the running sum crosses an integer", 2, 1, 101, 10, 0,
       {{0, 0, CS::Fraction(0.25f), CS::EqualShare(), kHuge, kHuge, true, 25},
        {1, 0, CS::Fraction(0.75f), CS::EqualShare(), kHuge, kHuge, true, 76}},
       {25, 76}, {0, 25}, {10}, 101, 10},
      {"the remaining cell fills what padding and fixed cells leave", 2, 1, 100, 10,
       0.01f,  // 8 pixels of padding
       {{0, 0, CS::EqualShare(), CS::EqualShare(), 30, 10, false, 46},
        {1, 0, CS::Remaining(), CS::EqualShare(), kHuge, kHuge, true, 62}},
       {30, 62}, {0, 38}, {10}, 100, 10},
      {"a matching cell is sized after the cell that fixes its column", 1, 2, 200, 100, 0,
       {{0, 0, CS::Match(), CS::EqualShare(), kHuge, 10, true, 50},
        {0, 1, CS::EqualShare(), CS::EqualShare(), 50, 10, false, 200}},
       {50}, {0}, {10, 10}, 50, 20},
      {"a last-remaining cell is offered what is left once the others are sized",
       2, 1, 100, 10, 0,
       {{0, 0, CS::RemainingLast(), CS::EqualShare(), 10, 10, false, 10},
        {1, 0, CS::Remaining(), CS::EqualShare(), kHuge, kHuge, true, 90}},
       {10, 90}, {0, 10}, {10}, 100, 10},
      {"rows share the height the same way", 1, 3, 10, 100, 0,
       {{0, 0, CS::EqualShare(), CS::EqualShare(), 10, kHuge, true, 10},
        {0, 1, CS::EqualShare(), CS::EqualShare(), 10, kHuge, true, 10},
        {0, 2, CS::EqualShare(), CS::EqualShare(), 10, kHuge, true, 10}},
       {10}, {0}, {33, 33, 34}, 10, 100},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableFrame table(c.cols, c.rows, 0, 0);
    table.SetPadding(c.horz_padding, 0);
    std::vector<Box*> boxes;
    for (const CellCase& cell : c.cells) {
      boxes.push_back(new Box(cell.box_w, cell.box_h, cell.shrink));
      table.SetCell(cell.col, cell.row, boxes.back(), cell.width, cell.height);
    }
    layOut(&table, c.rec_w, c.rec_h);
    for (size_t i = 0; i < c.cells.size(); i++)
      EXPECT_EQ(boxes[i]->rec_w_, c.cells[i].expect_rec_w) << "cell " << i;
    for (int col = 0; col < c.cols; col++) {
      EXPECT_EQ(table.GetColSize(col), c.col_sizes[col]) << "column " << col;
      EXPECT_EQ(table.GetColPosition(col), c.col_positions[col]) << "column " << col;
    }
    for (int row = 0; row < c.rows; row++)
      EXPECT_EQ(table.GetRowSize(row), c.row_sizes[row]) << "row " << row;
    EXPECT_EQ(table.GetWidth(), c.width);
    EXPECT_EQ(table.GetHeight(), c.height);
  }
}

TEST(TableFrame, PlacesCellsByJustificationAndCarriesThemThroughRegridding) {
  TableFrame table(2, 2, 0, 0);
  Box* wide = new Box(40, 20);
  Box* small = new Box(10, 6);
  Box* corner = new Box(5, 5);
  table.SetCell(0, 0, wide, CS::EqualShare(), CS::EqualShare());
  table.SetCell(0, 1, small, CS::Match(), CS::Match(), 0.5f, 1.0f);
  table.SetCell(1, 1, corner, CS::EqualShare(), CS::EqualShare());
  layOut(&table, 100, 100, 7, 3);
  // Column 0 is 40 wide; row 1 is as high as its highest cell (6).
  EXPECT_EQ(small->GetX(), 7 + 15);
  EXPECT_EQ(small->GetY(), 3 + 20);
  EXPECT_EQ(corner->GetX(), 7 + 40);

  gDeleted = 0;
  table.InsertRow(0);
  table.InsertCol(1);
  EXPECT_EQ(table.GetCell(0, 1), wide);
  EXPECT_EQ(table.GetCell(0, 2), small);
  EXPECT_EQ(table.GetCell(2, 2), corner);
  EXPECT_EQ(table.GetCell(1, 2), nullptr);
  table.DeleteRow(1);  // wide
  EXPECT_EQ(gDeleted, 1);
  EXPECT_EQ(table.GetCell(0, 1), small);
  table.Resize(2, 2);  // corner, now at (2, 1), falls outside
  EXPECT_EQ(gDeleted, 2);
  EXPECT_EQ(table.GetNumChildren(), 1);
  EXPECT_EQ(table.ClearCellNoDelete(0, 1), small);
  EXPECT_EQ(table.GetNumChildren(), 0);
  delete small;
  // A table that lost its cells sizes to nothing (and must be dirty to know).
  layOut(&table, 100, 100);
  EXPECT_EQ(table.GetWidth(), 0);
}

TEST(ClippedFrame, NarrowsTheClipAndScissorsDrawing) {
  ClippedFrame clipped(new Box(50, 40, false, "box"));
  layOut(&clipped, 100, 100, 10, 20);
  clipped.SetPosition(10, 20, 0, 0, 40, 1000);
  const TarnFrame* box = clipped.GetChild();
  EXPECT_EQ(box->GetClipX1(), 10);
  EXPECT_EQ(box->GetClipY1(), 20);
  EXPECT_EQ(box->GetClipX2(), 40);
  EXPECT_EQ(box->GetClipY2(), 59);

  gRendered.clear();
  glDisable(GL_SCISSOR_TEST);
  clipped.Render();
  // GL counts rows from the bottom: 768 - 59 - 1 = 708.
  EXPECT_EQ(gRendered, std::vector<std::string>{"box 10 708 31 40"});
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  // An enclosing scissor box is restored afterwards.
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 2, 3, 4);
  clipped.Render();
  GLint restored[4];
  glGetIntegerv(GL_SCISSOR_BOX, restored);
  EXPECT_EQ(std::vector<GLint>(restored, restored + 4), (std::vector<GLint>{1, 2, 3, 4}));
  glDisable(GL_SCISSOR_TEST);

  // An explicit rectangle that misses the passed clip leaves nothing to draw.
  clipped.SetClipRectangle(500, 500, 600, 600);
  clipped.SetPosition(10, 20, 0, 0, 40, 1000);
  gRendered.clear();
  clipped.Render();
  EXPECT_TRUE(gRendered.empty());
}

TEST(MakeVisible, MovesAsLittleAsNeededOrCentres) {
  struct Case {
    int position, visible, content, a1, a2;
    bool center;
    int expected;
  };
  const std::vector<Case> cases = {
      {30, 100, 50, 10, 20, false, 0},      // everything fits
      {40, 100, 500, 60, 80, false, 40},    // already in view: unchanged
      {40, 100, 500, 60, 80, true, 20},     // centred even when in view
      {40, 100, 500, 10, 20, false, 10},    // above the view: its start at the top
      {40, 100, 500, 150, 170, false, 71},  // below: its end at the bottom
      {40, 100, 500, 0, 300, false, 40},    // longer than the view and covering it
      {0, 100, 500, 200, 400, false, 200},  // longer, below: its start at the top
      {300, 100, 500, 0, 250, false, 151},  // longer, above: its end at the bottom
      {40, 100, 500, 0, 10, true, 0},       // centring never scrolls past the start
      {40, 100, 500, 480, 499, true, 400},  // nor past the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MakeVisiblePosition(c.position, c.visible, c.content, c.a1, c.a2, c.center),
              c.expected)
        << c.position << " " << c.visible << " " << c.content << " " << c.a1 << ".." << c.a2
        << (c.center ? " centred" : "");
  }
}

TEST(MaxSizeFrame, LimitsClipsAndScrollsItsContent) {
  Box* content = new Box(300, 400);
  MaxSizeFrame frame(content, 0.25f, kSizeUnlimited);  // 256 pixels wide at most
  layOut(&frame, 1000, 1000, 100, 50);
  EXPECT_EQ(frame.GetWidth(), 256);
  EXPECT_EQ(frame.GetHeight(), 400);
  // Only the limited axis is cut to the frame.
  EXPECT_EQ(content->GetClipX2(), 100 + 255);
  EXPECT_EQ(content->GetClipY2(), kHuge);

  frame.AbsoluteMakeVisible(280, 0, 290, 10, false);
  EXPECT_EQ(frame.GetOffsetX(), -35);
  EXPECT_EQ(content->GetX(), 100 - 35);

  // A relative request waits for the next placing.
  frame.RelativeMakeVisible(0, 0, 0.1f, 0.1f, false);
  EXPECT_EQ(frame.GetOffsetX(), -35);
  frame.SetPosition(100, 50, -kHuge, -kHuge, kHuge, kHuge);
  EXPECT_EQ(frame.GetOffsetX(), 0);

  // The recommendation as limit, or none at all.
  MaxWidthFrame as_recommended(new Box(300, 10), kSizeRecommended);
  layOut(&as_recommended, 120, 100);
  EXPECT_EQ(as_recommended.GetWidth(), 120);
  MaxWidthFrame unlimited(new Box(3000, 10), kSizeUnlimited);
  layOut(&unlimited, 120, 100);
  EXPECT_EQ(unlimited.GetWidth(), 3000);
}

TEST(MaxSizeFrame, ScrollKeepsItsRelativePlaceAndStaysInsideTheContent) {
  Box* content = new Box(100, 1000);
  MaxHeightFrame frame(content, kSizeRecommended);
  layOut(&frame, 100, 200);
  frame.AbsoluteMakeVisible(400, 599, false);
  EXPECT_EQ(frame.GetMaxSizeFrame()->GetOffsetY(), -400);
  // The view grows to 400: the position scales with the scrollable range.
  layOut(&frame, 100, 400);
  EXPECT_EQ(frame.GetMaxSizeFrame()->GetOffsetY(), -300);
  // The content shrinks under an unchanged view: no scrolling past its end.
  content->SetNaturalSize(100, 500);
  layOut(&frame, 100, 400);
  EXPECT_EQ(frame.GetHeight(), 400);
  EXPECT_EQ(frame.GetMaxSizeFrame()->GetOffsetY(), -100);
}

TEST(MaxSizeFrame, APingFromInsideScrollsItIntoView) {
  Box* target = new Box(10, 20);
  auto* frame = new MaxHeightFrame(new PaddedFrame(target, 0, 600, 0, 400), 0.25f);  // 192 high
  window()->AddFrame(frame, 0, 0, 0, 0, 0);
  target->AddPing(new TarnFrame::RelativePing(target, 0, 0, 1, 1, false));
  window()->Think(16);
  EXPECT_EQ(frame->GetHeight(), 192);
  EXPECT_EQ(frame->GetMaxSizeFrame()->GetOffsetY(), -(619 - 192 + 1));
  EXPECT_EQ(target->GetY(), 192 - 20);
  window()->ClearFrames();
}

TEST(SizeFrames, MinimumRecommendedAndExactSizes) {
  Box* box = new Box(100, 10);
  MinSizeFrame min(box, 0.5f, kSizeRecommended, 0.5f, 1.0f);  // 512 wide, as high as offered
  layOut(&min, 800, 60, 10, 0);
  EXPECT_EQ(min.GetWidth(), 512);
  EXPECT_EQ(min.GetHeight(), 60);
  EXPECT_EQ(box->GetX(), 10 + 206);
  EXPECT_EQ(box->GetY(), 50);

  Box* rec_box = new Box(kHuge, kHuge, true);
  RecWidthFrame rec(rec_box, 0.5f, 2.0f);
  layOut(&rec, 10, 10);
  EXPECT_EQ(rec_box->rec_w_, 512);
  EXPECT_EQ(rec_box->rec_h_, 256);

  Box* narrow = new Box(20, 5);
  ExactWidthFrame exact_narrow(narrow, 0.125f);
  layOut(&exact_narrow, 500, 500);
  EXPECT_EQ(exact_narrow.GetWidth(), 128);
  ExactWidthFrame exact_wide(new Box(700, 5), 0.125f);
  layOut(&exact_wide, 500, 500);
  EXPECT_EQ(exact_wide.GetWidth(), 128);
  EXPECT_EQ(exact_wide.GetType(), "ExactWidthFrame");
}

TEST(PaddedFrame, PadsAndNeedsNoNewSizeForAShift) {
  Box* box = new Box(10, 10);
  PaddedFrame padded(box, 2, 2, 2, 2);
  layOut(&padded, 100, 100, 50, 50);
  EXPECT_EQ(padded.GetWidth(), 14);
  EXPECT_EQ(box->rec_w_, 96);
  padded.SetPadding(4, 2, 0, 2);
  box->rec_w_ = -1;
  layOut(&padded, 100, 100, 50, 50);
  EXPECT_EQ(box->rec_w_, -1);  // not sized again
  EXPECT_EQ(box->GetX(), 54);
  padded.SetPadding(4, 2, 1, 2);
  layOut(&padded, 100, 100, 50, 50);
  EXPECT_EQ(box->rec_w_, 95);
  EXPECT_EQ(padded.GetWidth(), 15);

  // Fractions of the smaller side of the window (768).
  Box* scaled_box = new Box(10, 10);
  ScalingPaddedFrame scaled(scaled_box, 0.01f, 0.02f, 0.03f, 0);
  layOut(&scaled, 100, 100, 0, 0);
  EXPECT_EQ(scaled_box->GetX(), 7);
  EXPECT_EQ(scaled_box->GetY(), 15);
  EXPECT_EQ(scaled.GetWidth(), 10 + 7 + 23);
}

}  // namespace
