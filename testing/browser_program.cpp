// The page in a browser engine (Chromium, Firefox or WebKit): a node driver (browser/driver.js)
// runs the browser, and this class talks to it over two pipes, one command a line and one answer
// a line. The driver gives real input events and screenshots of the canvas, decoded here from PNG.
#include <png.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>

#include "browser_page.h"
#include "child_process.h"
#include "device_scale.h"
#include "program_view.h"
#include "targets.h"

namespace kaptest {

namespace {

constexpr std::chrono::seconds ANSWER_TIMEOUT{60};   // one command, the browser's start included
constexpr std::chrono::seconds QUIT_TIMEOUT{10};     // for the driver to close the browser
constexpr std::chrono::milliseconds LOOK_AGAIN{10};  // between two looks at the page's state
constexpr const char* EMPTY_FIELD = "-";             // the driver's empty field
constexpr int RGBA_BYTES = 4;                        // a canvas pixel as the page reads it
constexpr const char* WEBKIT_ENGINE = "webkit";
// The driver's device pixel ratio (testing/browser/engines.js).
constexpr const char* DEVICE_SCALE_VARIABLE = "KAPRENIA_DEVICE_SCALE=";

const std::string BASE64_ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Without padding, which the driver does not need.
std::string EncodeBase64(const std::string& bytes) {
  std::string text;
  unsigned bits = 0;
  int count = 0;
  for (const char c : bytes) {
    bits = (bits << 8) | static_cast<unsigned char>(c);
    count += 8;
    while (count >= 6) {
      count -= 6;
      text.push_back(BASE64_ALPHABET[(bits >> count) & 0x3Fu]);
    }
  }
  if (count > 0) text.push_back(BASE64_ALPHABET[(bits << (6 - count)) & 0x3Fu]);
  return text;
}

std::string DecodeBase64(const std::string& text) {
  if (text == EMPTY_FIELD) return "";
  const std::string& ALPHABET = BASE64_ALPHABET;
  std::string bytes;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::size_t value = ALPHABET.find(c);
    if (value == std::string::npos) continue;  // padding
    bits = (bits << 6) | static_cast<unsigned>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<char>((bits >> count) & 0xFFu));
    }
  }
  return bytes;
}

// An RGB PNG as a picture; an empty picture when it is not one.
Picture DecodePng(const std::string& png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  const int width = static_cast<int>(image.width);
  const int height = static_cast<int>(image.height);
  Picture picture(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* c = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
      picture.Set(x, y, MakePixel(c[0], c[1], c[2]));
    }
  }
  return picture;
}

std::vector<std::string> Fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  return fields;
}

class BrowserProgram : public Program {
 public:
  BrowserProgram(const Launch& launch, const std::string& engine, const std::string& page)
      // WebKit's WebDriver sets no device pixel ratio: its page is read as it is.
      : scale_(engine == WEBKIT_ENGINE ? UNSCALED : TestScaleMode().scale) {
    const std::string node = FindOnPath("node");
    if (node.empty()) {
      error_ = "node is not on PATH";
      return;
    }
    ChildOptions options;
    options.setEnv = launch.setEnv;
    options.unsetEnv = launch.unsetEnv;
    // The scaled mode: the page at that device pixel ratio, its screenshots read block by block.
    if (scale_ != UNSCALED) options.setEnv.push_back(DEVICE_SCALE_VARIABLE + std::to_string(scale_));
    ChildPipes pipes;
    pid_ = StartChild({node, KAPRENIA_BROWSER_DRIVER, engine}, options, &pipes);
    if (pid_ <= 0) {
      error_ = "cannot start " + node + ": " + std::strerror(errno);
      return;
    }
    commands_ = pipes.toChild;
    answers_ = pipes.fromChild;
    Ask("open " + page);
  }

  ~BrowserProgram() override {
    // Both pipes closed first: the end of its commands ends the driver and its browser even
    // where it answers no more, and an answer no one reads cannot hold it up. A driver killed
    // after that would leave its browser behind.
    if (pid_ > 0 && error_.empty()) Send("quit");
    if (commands_ >= 0) close(commands_);
    if (answers_ >= 0) close(answers_);
    if (pid_ > 0) WaitForChild(pid_, QUIT_TIMEOUT);
  }

  bool WaitForWindow(std::chrono::milliseconds timeout, std::string& why) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const std::vector<std::string> state = State();
      if (!error_.empty()) {
        why = error_;
        return false;
      }
      if (state.size() == 3 && DecodeBase64(state[2]) == "1") return true;
      if (std::chrono::steady_clock::now() >= deadline) {
        why = "the page did not start its program; console: " + Stderr();
        return false;
      }
      std::this_thread::sleep_for(LOOK_AGAIN);
    }
  }

  std::string Title() override {
    const std::vector<std::string> state = State();
    return state.empty() ? "" : DecodeBase64(state[0]);
  }

  void Click(Button b, int x, int y) override {
    Ask("click " + Name(b) + " " + std::to_string(x) + " " + std::to_string(y));
  }

  // One command to the driver, so that an engine whose every click is a round trip of its own
  // (WebKit's WebDriver) gets them as one action sequence.
  void ClickInTurn(Button b, const std::vector<Point>& points) override {
    std::string command = "clicks " + Name(b);
    for (const Point& point : points) {
      command += " " + std::to_string(point.x) + " " + std::to_string(point.y);
    }
    Ask(command);
  }

  void Drag(Button b, int fromX, int fromY, int toX, int toY) override {
    Ask("drag " + Name(b) + " " + std::to_string(fromX) + " " + std::to_string(fromY) + " " +
        std::to_string(toX) + " " + std::to_string(toY));
  }

  void PressKey(const std::string& key) override { Ask("key " + key); }

  Picture Capture() override { return Capture({0, 0, WIDTH, HEIGHT}); }
  int Scale() const override { return scale_; }

  // The driver's PNG covers the area from a point it names: the area is cut out of it.
  Picture Capture(const Rect& area) override {
    const std::vector<std::string> shot =
        Ask("capture " + std::to_string(area.x) + " " + std::to_string(area.y) + " " +
            std::to_string(area.w) + " " + std::to_string(area.h));
    if (shot.size() != 3) return {};
    const Picture whole = ReadBlocks(DecodePng(DecodeBase64(shot[0])), scale_);
    const int left = area.x - std::atoi(shot[1].c_str());
    const int top = area.y - std::atoi(shot[2].c_str());
    if (left < 0 || top < 0 || left + area.w > whole.Width() || top + area.h > whole.Height()) {
      return {};
    }
    if (left == 0 && top == 0 && area.w == whole.Width() && area.h == whole.Height()) return whole;
    Picture part(area.w, area.h, 0);
    for (int y = 0; y < area.h; ++y) {
      for (int x = 0; x < area.w; ++x) part.Set(x, y, whole.Get(left + x, top + y));
    }
    return part;
  }

  std::vector<Seen> ClickAndWatch(Button b, int x, int y, int count, const Rect& area,
                                  std::chrono::milliseconds duration) override {
    const std::vector<std::string> fields =
        Ask("clickwatch " + Name(b) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
            std::to_string(count) + " " + std::to_string(area.x) + " " + std::to_string(area.y) +
            " " + std::to_string(area.w) + " " + std::to_string(area.h) + " " +
            std::to_string(duration.count()));
    std::vector<Seen> seen;
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
      const std::string rgba = DecodeBase64(fields[i + 1]);
      if (rgba.size() != static_cast<std::size_t>(area.w) * area.h * RGBA_BYTES) break;
      Picture picture(area.w, area.h, 0);
      for (int p = 0; p < area.w * area.h; ++p) {
        const auto* c = reinterpret_cast<const unsigned char*>(&rgba[p * RGBA_BYTES]);
        picture.Set(p % area.w, p / area.w, MakePixel(c[0], c[1], c[2]));
      }
      seen.push_back({std::chrono::milliseconds{std::atoi(fields[i].c_str())}, std::move(picture)});
    }
    return seen;
  }

  void RequestClose() override {
    Ask("close");
    closed_ = true;
  }

  bool Running() override {
    if (closed_ || !error_.empty()) return false;
    const std::vector<std::string> state = State();
    return state.size() == 3 && DecodeBase64(state[1]).empty();
  }

  // The status the page reports once the program has ended. A page closed by its tab has no
  // status to give.
  int WaitForExit(std::chrono::milliseconds timeout) override {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (closed_ || !error_.empty()) return TIMED_OUT;
      const std::vector<std::string> state = State();
      const std::string status = state.size() == 3 ? DecodeBase64(state[1]) : "";
      if (!status.empty()) return std::atoi(status.c_str());
      if (std::chrono::steady_clock::now() >= deadline) return TIMED_OUT;
      std::this_thread::sleep_for(LOOK_AGAIN);
    }
  }

  std::string Stdout() override { return Output(0); }
  std::string Stderr() override { return error_.empty() ? Output(1) : error_; }

  std::string Text() {
    const std::vector<std::string> text = Ask("text");
    return text.empty() ? "" : DecodeBase64(text[0]);
  }

  std::optional<std::string> Run(const std::string& script) {
    const std::vector<std::string> result = Ask("run " + EncodeBase64(script));
    if (result.empty()) return std::nullopt;
    return DecodeBase64(result[0]);
  }

 private:
  static std::string Name(Button b) { return b == Button::LEFT ? "left" : "right"; }

  std::vector<std::string> State() { return Ask("state"); }

  std::string Output(std::size_t which) {
    const std::vector<std::string> output = Ask("output");
    return output.size() > which ? DecodeBase64(output[which]) : "";
  }

  void Send(const std::string& command) {
    const std::string line = command + "\n";
    if (write(commands_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      error_ = "the driver does not take commands";
    }
  }

  // The answer's fields after "ok"; none, with the reason kept, when the driver failed.
  std::vector<std::string> Ask(const std::string& command) {
    if (!error_.empty()) return {};
    Send(command);
    const auto deadline = std::chrono::steady_clock::now() + ANSWER_TIMEOUT;
    std::string line;
    for (;;) {
      const std::size_t end = buffer_.find('\n');
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        break;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd wait{answers_, POLLIN, 0};
      if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
        error_ = "the driver did not answer \"" + command + "\"";
        return {};
      }
      char chunk[65536];
      const ssize_t got = read(answers_, chunk, sizeof chunk);
      if (got <= 0) {
        error_ = "the driver ended while asked \"" + command + "\"";
        return {};
      }
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
    std::vector<std::string> fields = Fields(line);
    if (fields.empty() || fields[0] != "ok") {
      const std::string reason = fields.size() > 1 ? DecodeBase64(fields[1]) : line;
      error_ = "the driver failed \"" + command + "\": " + reason;
      return {};
    }
    fields.erase(fields.begin());
    return fields;
  }

  int scale_;  // the page's device pixel ratio (the scaled mode)
  int pid_ = -1;
  int commands_ = -1;
  int answers_ = -1;
  std::string buffer_;  // answers read but not yet taken
  std::string error_;   // why the driver can no longer be used
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<Program> StartBrowserProgram(const Launch& launch, const std::string& engine,
                                             const std::string& page) {
  return std::make_unique<BrowserProgram>(launch, engine, page);
}

std::optional<std::string> PageText(Program& program) {
  auto* page = dynamic_cast<BrowserProgram*>(&program);
  if (page == nullptr) return std::nullopt;
  return page->Text();
}

std::optional<std::string> RunInPage(Program& program, const std::string& script) {
  auto* page = dynamic_cast<BrowserProgram*>(&program);
  if (page == nullptr) return std::nullopt;
  return page->Run(script);
}

}  // namespace kaptest
