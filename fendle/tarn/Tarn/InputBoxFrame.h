// A framed box around content, such as a text prompt. The view says how much
// room its frame takes on each side of the content and draws the box; the
// content sits in a padded frame with that padding.
#pragma once

#include "Tarn/FrameStyle.h"
#include "Tarn/FrameViews.h"
#include "Tarn/TarnFrameBase.h"

class PaddedFrame;

class InputBoxFrame : public SingleParentFrame {
 public:
  InputBoxFrame(TarnFrame* content, const InputBoxView* view = gInputBoxView);

  std::string GetType() const override { return "InputBoxFrame"; }
  // The padded frame around the content; the view renders it.
  const PaddedFrame* GetPaddedFrame() const { return padded_frame_; }
  TarnFrame* GetContent() const;
  const InputBoxView* GetView() const { return view_; }

  void Render() const override;
  void RecomputeSize(int rec_width, int rec_height) override;

 private:
  PaddedFrame* padded_frame_;
  const InputBoxView* view_;
};
