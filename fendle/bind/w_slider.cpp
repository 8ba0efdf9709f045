// Script bindings of sliders: a horizontal slider of the integers min .. max,
// moved by its arrow buttons, the arrow keys while it has the focus, the mouse
// on its track and by dragging its tab.
#include "Tarn/SizeFrames.h"
#include "Tarn/SliderFrame.h"
#include "fendle/bind/Bindings.h"
#include "fendle/bind/w_widget.h"

namespace {

using namespace widget_binding;

// The pixel arithmetic of a slider multiplies positions by track lengths.
constexpr int kMaxSteps = 100000;

class ScriptSlider : public ScriptWidget {
 public:
  ScriptSlider(FocusFrame* frame, SliderFrame* slider, int min)
      : ScriptWidget(frame, frame), slider_(slider), min_(min) {}

  int GetValue() const { return min_ + slider_->GetTabPosition(); }
  int GetMin() const { return min_; }
  int GetMax() const { return min_ + slider_->GetTotalSize() - 1; }
  void SetValue(int value) { slider_->SetTabPosition(value - min_); }

 private:
  SliderFrame* slider_;
  int min_;
};

int w_Slider_new(lua_State* L) {
  float width = fractionArg(L, 1, "width");
  int min = intArg(L, 2, -kMaxInteger, kMaxInteger, "min");
  int max = intArg(L, 3, -kMaxInteger, kMaxInteger, "max");
  if (min > max) return luaL_error(L, "min is greater than max");
  if (max - min > kMaxSteps) return luaL_error(L, "a slider has at most %d steps", kMaxSteps);
  int value = clampedIntArg(L, 4, min, max, "value");
  auto* slider = new SliderFrame(SliderFrame::Horizontal, 1, max - min + 1, value - min);
  auto* frame = new ScriptFocus<FocusFrame>(false, new RecWidthFrame(slider, width, -1));
  push(L, "Slider_Make", new ScriptSlider(frame, slider, min));
  return 1;
}

int w_GetValue(lua_State* L) {
  lua_pushinteger(L, self<ScriptSlider>(L)->GetValue());
  return 1;
}

int w_SetValue(lua_State* L) {
  ScriptSlider* slider = self<ScriptSlider>(L);
  slider->SetValue(clampedIntArg(L, 2, slider->GetMin(), slider->GetMax(), "value"));
  return 0;
}

const bind::Entry kConstructors[] = {{"Slider_Make", w_Slider_new, "number, int, int, int"},
                                     {nullptr, nullptr}};
const bind::Entry kMethods[] = {WIDGET_METHODS,
                                {"GetValue", w_GetValue, "", "int"},
                                {"SetValue", w_SetValue, "int"},
                                {nullptr, nullptr}};

}  // namespace

void fendle_bind_sliders(lua_State* L) {
  bind::RegisterClass(L, {"Slider_Make", kConstructors, kMethods});
}
