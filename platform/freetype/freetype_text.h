// The Linux text engine: faces are found by name through fontconfig (so "Arial" bold resolves
// to a metric-compatible bold sans where Arial itself is absent) and rasterised by FreeType.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "font.h"

struct FT_LibraryRec_;  // FreeType's library, kept out of this header

class FreeTypeText : public TextEngine {
 public:
  FreeTypeText();
  ~FreeTypeText() override;
  FreeTypeText(const FreeTypeText&) = delete;
  FreeTypeText& operator=(const FreeTypeText&) = delete;

  void Prepare() override;  // fontconfig's configuration and caches, and FreeType's library
  bool Select(int cellHeight, int style, fontfamily family, const std::string& name,
              std::string& error) override;
  bool Render(const std::string& text, TextMask& mask, std::string& error) override;
  // The file of the selected face.
  std::string SelectedFace() const override { return selectedFile_; }
  FontMetrics SelectedMetrics() const override;

 private:
  struct Face;
  using Key = std::tuple<std::string, int, int, int>;      // file, face index, cell height, style
  using Request = std::tuple<int, int, int, std::string>;  // cell height, style, family, name

  bool Find(int cellHeight, int style, fontfamily family, const std::string& name,
            std::string& error);

  Face* selected_ = nullptr;
  std::string selectedFile_;
  std::map<Key, std::unique_ptr<Face>> faces_;
  std::map<Request, std::pair<Face*, std::string>> requests_;  // asking fontconfig is slow
  std::string lastError_;              // why the last Select failed, for the Render that follows it
  FT_LibraryRec_* library_ = nullptr;  // made by the first Select, freed last
};
