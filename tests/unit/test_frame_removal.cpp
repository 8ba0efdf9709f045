// Children removed while their parent walks its children: in every pass of
// the frame protocol, a child may remove itself or a sibling. The walk goes on
// with the children that remain, and a removed frame is deleted at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Tarn/Input.h"
#include "Tarn/System.h"
#include "Tarn/TableFrame.h"
#include "Tarn/TableauFrame.h"
#include "Tarn/TarnWindow.h"

namespace {

class WindowEnvironment : public testing::Environment {
 public:
  // The table's padding is a fraction of the window's height.
  void SetUp() override {
    System::Init();
    ASSERT_TRUE(window()->Create(256, 256, false, TarnWindowSettings()));
  }
  void TearDown() override { System::ShutDown(); }
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new WindowEnvironment);

enum Pass { kThink, kKey, kSize, kPlace, kRender };
const char* const kPassNames[] = {"think", "key", "size", "place", "render"};

std::vector<std::string> gVisits;
int gDeleted = 0;
// Called with the child's index on every visit.
std::function<void(int index, Pass pass)> gOnVisit;

// A 10 x 10 leaf that reports every visit of its parent's walks.
class Leaf : public TarnFrame {
 public:
  explicit Leaf(int index) : index_(index) {}
  ~Leaf() override { gDeleted++; }
  void Think(int dt) override { Visit(kThink); }
  bool OnKeyEvent(const KeyEvent& event, bool gained_focus) override {
    Visit(kKey);
    return false;
  }
  void RecomputeSize(int rec_width, int rec_height) override {
    width_ = height_ = 10;
    Visit(kSize);
  }
  void SetPosition(int screen_x, int screen_y, int clip_x1, int clip_y1, int clip_x2,
                   int clip_y2) override {
    TarnFrame::SetPosition(screen_x, screen_y, clip_x1, clip_y1, clip_x2, clip_y2);
    Visit(kPlace);
  }
  void Render() const override { Visit(kRender); }

 private:
  // The last thing a leaf does: the action may delete it.
  void Visit(Pass pass) const {
    gVisits.push_back(Format("%c", 'a' + index_));
    if (gOnVisit) gOnVisit(index_, pass);
  }
  int index_;
};

// Three leaves a, b, c in one of the containers, with the container's own
// way of removing one.
struct Family {
  TarnFrame* parent;
  std::function<void(int index)> remove;
  int (*count)(const TarnFrame* parent);
};

template <class Parent>
int numChildren(const TarnFrame* parent) {
  return static_cast<const Parent*>(parent)->GetNumChildren();
}

Family plainFamily() {
  auto* parent = new MultiParentFrame;
  std::vector<ListId> ids;
  for (int i = 0; i < 3; i++) ids.push_back(parent->AddChild(new Leaf(i)));
  return {parent, [parent, ids](int i) { parent->RemoveChild(ids[i]); },
          numChildren<MultiParentFrame>};
}

Family tableauFamily() {
  auto* parent = new TableauFrame;
  std::vector<ListId> ids;
  for (int i = 0; i < 3; i++) ids.push_back(parent->AddChild(new Leaf(i), 0, 0, 0, 0, i));
  return {parent, [parent, ids](int i) { parent->RemoveChild(ids[i]); }, numChildren<TableauFrame>};
}

Family tableFamily() {
  auto* parent = new TableFrame(3, 1, 0, 0);
  for (int i = 0; i < 3; i++) {
    parent->SetCell(i, 0, new Leaf(i), TableFrame::CellSize::EqualShare(),
                    TableFrame::CellSize::EqualShare());
  }
  return {parent,
          [parent](int i) {
            parent->SetCell(i, 0, nullptr, TableFrame::CellSize(), TableFrame::CellSize());
          },
          numChildren<TableFrame>};
}

void runPass(TarnFrame* frame, Pass pass) {
  switch (pass) {
    case kThink:
      frame->Think(16);
      break;
    case kKey:
      frame->OnKeyEvent(KeyEvent({kKeyEnter}, KeyEvent::Press), false);
      break;
    case kSize: {
      static int growth = 0;  // a new recommendation reaches every child
      growth = (growth + 1) % 10;
      frame->UpdateSize(100 + growth, 100 + growth);
      break;
    }
    case kPlace:
      frame->SetPosition(0, 0, 0, 0, 99, 99);
      break;
    case kRender:
      frame->Render();
      break;
  }
}

TEST(FrameRemoval, AChildMayRemoveItselfOrASiblingInEveryPass) {
  struct Case {
    int actor, victim;
    const char* expected;  // the visits of the pass in which the actor acts
  };
  const Case cases[] = {
      {0, 0, "abc"},  // the first removes itself
      {0, 1, "ac"},   // ... its next sibling, not visited yet
      {1, 0, "abc"},  // ... a sibling already visited
      {1, 2, "ab"},   // the middle one removes the last
      {2, 2, "abc"},  // the last removes itself
  };
  const std::pair<const char*, Family (*)()> families[] = {{"MultiParentFrame", plainFamily},
                                                           {"TableauFrame", tableauFamily},
                                                           {"TableFrame", tableFamily}};
  for (const auto& [family_name, make] : families) {
    for (Pass pass : {kThink, kKey, kSize, kPlace, kRender}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(Format("%s, %s, %c removes %c", family_name, kPassNames[pass], 'a' + c.actor,
                            'a' + c.victim));
        Family family = make();
        runPass(family.parent, kSize);
        runPass(family.parent, kPlace);
        gVisits.clear();
        gDeleted = 0;
        bool acted = false;
        gOnVisit = [&](int index, Pass visited) {
          if (visited != pass || index != c.actor || acted) return;
          acted = true;
          family.remove(c.victim);
        };
        runPass(family.parent, pass);
        gOnVisit = nullptr;
        std::string visits;
        for (const std::string& v : gVisits) visits += v;
        EXPECT_EQ(visits, c.expected);
        EXPECT_EQ(gDeleted, 1);
        EXPECT_EQ(family.count(family.parent), 2);

        // The next walk meets the two that are left.
        gVisits.clear();
        runPass(family.parent, pass);
        EXPECT_EQ(gVisits.size(), 2u);
        delete family.parent;
        EXPECT_EQ(gDeleted, 3);
      }
    }
  }
}

// A child that clears its whole family ends the walk; a sibling added during
// a walk joins the next one, also when the last child removes itself.
TEST(FrameRemoval, ClearingAndAddingDuringAWalk) {
  MultiParentFrame parent;
  for (int i = 0; i < 3; i++) parent.AddChild(new Leaf(i));
  gVisits.clear();
  gDeleted = 0;
  gOnVisit = [&](int index, Pass) {
    if (index == 0) parent.ClearChildren();
  };
  parent.Think(16);
  EXPECT_EQ(gVisits, std::vector<std::string>{"a"});
  EXPECT_EQ(gDeleted, 3);
  EXPECT_EQ(parent.GetNumChildren(), 0);

  ListId first = parent.AddChild(new Leaf(0));
  ListId second = parent.AddChild(new Leaf(1));
  gVisits.clear();
  gOnVisit = [&](int index, Pass) {
    if (index == 0) parent.AddChild(new Leaf(3));
    if (index == 1) {
      parent.AddChild(new Leaf(4));
      parent.RemoveChild(second);
    }
  };
  parent.Think(16);
  EXPECT_EQ(gVisits, (std::vector<std::string>{"a", "b"}));
  parent.RemoveChild(first);
  gVisits.clear();
  gOnVisit = nullptr;
  parent.Think(16);
  EXPECT_EQ(gVisits, (std::vector<std::string>{"d", "e"}));
}

// Walks of one parent nest: a child that walks its parent again and removes
// a sibling there leaves both walks consistent.
TEST(FrameRemoval, NestedWalksOfOneParent) {
  MultiParentFrame parent;
  std::vector<ListId> ids;
  for (int i = 0; i < 3; i++) ids.push_back(parent.AddChild(new Leaf(i)));
  gVisits.clear();
  gDeleted = 0;
  gOnVisit = [&](int index, Pass pass) {
    if (pass == kThink && index == 0) parent.Render();              // an inner walk...
    if (pass == kRender && index == 0) parent.RemoveChild(ids[1]);  // ...removes b
  };
  parent.Think(16);
  gOnVisit = nullptr;
  // Think visits a, Render visits a and c, Think goes on with c.
  EXPECT_EQ(gVisits, (std::vector<std::string>{"a", "a", "c", "c"}));
  EXPECT_EQ(gDeleted, 1);
}

}  // namespace
