#include "window.h"
int main() {
  window w(1003, 700, 0, 0);
  w.ChangeTitle("Kaprenia :::: by :::: Orvelt");
  w.SetBuffering(true);
  w.SetPen(BLACK, 1); w.SetBrush(GRAY);
  w.DrawRectangle(0, 500, w.GetWidth(), w.GetHeight(), FILLED, 0, 0);
  w.SetPen(BLUE, 1); w.SetFont(30, 1, BY_NAME, "Arial"); w.DrawString(102, 512, "COLORS:");
  for (int i = 0; i < 40; ++i) { Pause(50); int x, y; if (w.GetMouseClick(x, y) == LEFT_CLICK) break; w.UpdateBuffer(); }
  return 0;
}
