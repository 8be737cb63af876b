// A small scene of every kind of drawing call, for the test that draws it with no font to be
// had: run once with the text calls and once without them, the two pictures must agree.
#pragma once

#include "window.h"

inline constexpr int SCENE_WIDTH = 160;  // holds every call of the scene
inline constexpr int SCENE_HEIGHT = 60;

inline void DrawScene(window& w, bool withText) {
  w.SetBuffering(true);
  w.SetPen(RED, 1);
  w.SetBrush(GREEN);
  w.DrawRectangle(5, 5, 60, 30, FILLED, 0, 0);
  if (withText) {
    w.SetFont(30, 1, BY_NAME, "Arial");
    w.DrawString(8, 8, "GO");
    w.SetFont(20, 1, BY_NAME, "Arial");
    w.DrawInteger(70, 5, -42);
  }
  w.SetPen(BLUE, 1);
  w.SetBrush(YELLOW);
  w.DrawTriangle(70, 40, 90, 30, 110, 40, FILLED);
  w.SetPen(0.5, 0.25, 1.0, 1);
  w.DrawPixel(100, 45);
  if (withText) w.DrawString(10, 35, "more text");
  w.UpdateBuffer();
}
