// Text on Windows: GDI finds and renders the face (see gdi_text.cpp).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "font.h"
#include "text_store.h"

class GdiText : public TextEngine {
 public:
  GdiText();
  ~GdiText() override;
  GdiText(const GdiText&) = delete;
  GdiText& operator=(const GdiText&) = delete;

  bool Select(int cellHeight, int style, fontfamily family, const std::string& name,
              std::string& error) override;
  bool Render(const std::string& text, TextMask& mask, std::string& error) override;
  std::string SelectedFace() const override;
  FontMetrics SelectedMetrics() const override;

  struct Font;

 private:
  using Request = std::tuple<int, int, int, std::string>;  // cell, style, family, name
  void* dc_;  // a memory device context (HDC) that every measurement and rendering uses
  std::map<Request, std::unique_ptr<Font>> fonts_;  // each found once
  const Font* selected_ = nullptr;
  TextStore<const Font*> rendered_;  // a font lives as long as the engine: its address is its key
  std::string lastError_;            // why the last Select failed
};
