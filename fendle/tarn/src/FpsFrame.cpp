/*
 * A frame whose only child is a text frame that shows the system's frame rate, rewritten on each
 * Think with two decimals, such as "59.94 fps".
 */
#include "Tarn/FpsFrame.h"

#include "Tarn/Base.h"
#include "Tarn/System.h"
#include "Tarn/TextFrame.h"

FpsFrame::FpsFrame() : FpsFrame(gGuiTextStyle) {}

FpsFrame::FpsFrame(const GuiTextStyle& style) : text_(new TextFrame("", style)) {
  SetChild(text_);
}

void FpsFrame::Think(int dt) {
  text_->SetText(Format("%.2f fps", system()->GetFrameRate()));
}
