// The program as a browser page, where it shares the keyboard with the browser and lives on a web
// page: only its bound keys are taken, none after its end; the canvas is framed on the page; a
// canvas that lost its backing is painted again; a failed browser call ends it with a status.
// Real key and mouse events and screenshots, as everywhere; a script in the page only watches
// what the page did with the events (defaultPrevented) or breaks the canvas as a browser could.
// Other targets have no page: the tests skip there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "browser_page.h"
#include "headless_window.h"
#include "program.h"
#include "program_view.h"
#include "screen.h"

namespace kaptest {
namespace {

constexpr std::chrono::milliseconds PASSES{500};  // ten of the program's passes

// Records, after the page's own listeners, each key pressed (modifiers themselves left out) and
// each press on the page, with whether the page prevented the browser's action.
constexpr const char* WATCH_EVENTS = R"(
  window.kapreniaSeen = [];
  const modifiers = ["Control", "Alt", "Shift", "Meta"];
  window.addEventListener("keydown", (e) => {
    if (modifiers.includes(e.key)) return;
    kapreniaSeen.push((e.ctrlKey ? "ctrl+" : "") + (e.altKey ? "alt+" : "") + e.key + "=" +
                      (e.defaultPrevented ? "prevented" : "free"));
  });
  window.addEventListener("pointerdown", (e) => {
    kapreniaSeen.push("press=" + (e.defaultPrevented ? "prevented" : "free"));
  });
  return "watching";
)";
constexpr const char* SEEN = R"(return kapreniaSeen.splice(0).join(" ");)";
// Space and the arrows scroll a page taller than its window (WebKit's, under its toolbar) once
// they are the browser's: the canvas is put back where the driver found it.
// A key's scroll may be animated: it is let finish (ten frames without a move) first.
constexpr const char* SCROLL_BACK = R"(
  const frame = () => new Promise((done) => requestAnimationFrame(done));
  for (let still = 0, last = -1; still < 10; last = window.scrollY, await frame()) {
    still = window.scrollY === last ? still + 1 : 0;
  }
  window.scrollTo({ left: 0, top: 0, behavior: "instant" });
  await frame();
  return window.scrollY;)";

// The keys a browser keeps for itself, and keys bound to nothing (driver names): each must reach
// the page unprevented.
constexpr const char* BROWSER_KEYS[] = {
    "ctrl+r",      // reload
    "ctrl+f",      // find
    "ctrl+plus",   // zoom in; "+" alone is bound
    "ctrl+minus",  // zoom out; "-" alone is bound
    "ctrl+0",      // zoom back to 100 %
    "ctrl+g",      // find again; "g" alone is bound
    "space",       // scroll
    "x",           // a letter bound to nothing
    "alt+g",       // Alt: never the page's
    "alt+q",
};
// What the page saw of them: each key (as its engine names it, Ctrl++ being "=" in WebKit) and
// whether it was prevented.
constexpr const char* SEEN_PREVENTED = R"(
  const seen = kapreniaSeen.splice(0);
  return seen.length + " " + seen.filter((s) => s.endsWith("=prevented")).join(" ");)";

// The page, with `preload` (a script) run before its own scripts.
Launch Preloaded(const std::string& preload) {
  Launch launch;
  if (!preload.empty()) launch.setEnv.push_back("KAPRENIA_PAGE_PRELOAD=" + preload);
  return launch;
}

// The page started, its control panel shown, and watched; `preload` runs first.
std::unique_ptr<Program> StartPage(const std::string& preload = "") {
  std::unique_ptr<Program> program = StartProgram(Preloaded(preload));
  std::string why;
  EXPECT_TRUE(program->WaitForWindow(WINDOW_TIMEOUT, why)) << why;
  EXPECT_TRUE(program->WaitForPicture(ControlPanelShown, SCREEN_TIMEOUT)) << "no control panel";
  EXPECT_EQ(RunInPage(*program, WATCH_EVENTS), "watching") << program->Stderr();
  return program;
}

bool OnAPage() { return AbilitiesOf(TargetUnderTest()).page; }
constexpr const char* NO_PAGE = "only a page shares its keys and its window with a browser";

TEST(PageE2e, TheBrowsersKeysAndUnboundKeysReachItUnpreventedAndDoNothing) {
  if (!OnAPage()) GTEST_SKIP() << NO_PAGE;
  std::unique_ptr<Program> program = StartPage();
  const Picture before = program->Capture();
  for (const char* key : BROWSER_KEYS) program->PressKey(key);
  EXPECT_EQ(RunInPage(*program, SEEN_PREVENTED), std::to_string(std::size(BROWSER_KEYS)) + " ")
      << "keys seen, then those prevented";
  std::this_thread::sleep_for(PASSES);
  EXPECT_EQ(RunInPage(*program, SCROLL_BACK), "0");
  EXPECT_TRUE(SameArea(program->Capture(), before, {0, 0, WIDTH, HEIGHT})) << "a key acted";
  EXPECT_TRUE(program->Running()) << "Ctrl+R, Alt+Q and the rest are not EXIT's";
}

TEST(PageE2e, BoundKeysArePreventedAndActAsTheirClicks) {
  if (!OnAPage()) GTEST_SKIP() << NO_PAGE;
  std::unique_ptr<Program> program = StartPage();
  const Picture eight = program->Capture();
  // Down takes the count to 7, "+" back to 8; the mouse's DOWN then shows 7 as Down did.
  program->PressKey("Down");
  const std::optional<Picture> seven = program->WaitForPicture(
      [&](const Picture& p) { return !SameArea(p, eight, COUNT_BOX); }, SCREEN_TIMEOUT);
  ASSERT_TRUE(seven) << "Down did not change the count";
  program->PressKey("plus");
  EXPECT_TRUE(program->WaitForPicture(
      [&](const Picture& p) { return SameArea(p, eight, COUNT_BOX); }, SCREEN_TIMEOUT))
      << "+ did not bring the count back to 8";
  EXPECT_EQ(RunInPage(*program, SEEN), "ArrowDown=prevented +=prevented");
  program->Click(Button::LEFT, DOWN_CLICK.x, DOWN_CLICK.y);
  EXPECT_TRUE(program->WaitForPicture(
      [&](const Picture& p) { return SameArea(p, *seven, COUNT_BOX); }, SCREEN_TIMEOUT))
      << "the DOWN arrow's click and the Down key showed different counts";

  program->PressKey("g");
  EXPECT_TRUE(program->WaitForPicture(FigureDone, SCREEN_TIMEOUT)) << "G drew no figure";
  program->PressKey("ctrl+q");
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS) << "Ctrl+Q did not end it";
  EXPECT_EQ(RunInPage(*program, SEEN), "press=prevented g=prevented ctrl+q=prevented");
}

TEST(PageE2e, AfterExitNoKeyOrClickIsTakenOrPrevented) {
  if (!OnAPage()) GTEST_SKIP() << NO_PAGE;
  std::unique_ptr<Program> program = StartPage();
  program->PressKey("q");
  ASSERT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS);
  const Picture last = program->Capture();
  EXPECT_EQ(RunInPage(*program, SEEN), "q=prevented");
  for (const char* key : {"g", "Return", "Down", "q", "ctrl+q"}) program->PressKey(key);
  // A left click only: a right one now opens the browser's menu, over the canvas in WebKit.
  program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  EXPECT_EQ(RunInPage(*program, SEEN),
            "g=free Enter=free ArrowDown=free q=free ctrl+q=free press=free");
  std::this_thread::sleep_for(PASSES);
  EXPECT_EQ(RunInPage(*program, SCROLL_BACK), "0");
  EXPECT_TRUE(SameArea(program->Capture(), last, {0, 0, WIDTH, HEIGHT})) << "something acted";
}

// How far around the canvas the frame is looked for: the outline and the grey page beyond it.
constexpr int FRAME_LOOKED_AT = 6;

TEST(PageE2e, TheCanvasIsFramedAndItsOwnPixelsAreThePicture) {
  if (!OnAPage()) GTEST_SKIP() << NO_PAGE;
  std::unique_ptr<Program> program = StartPage();
  const int m = FRAME_LOOKED_AT;
  const Picture framed = program->Capture({-m, -m, WIDTH + 2 * m, HEIGHT + 2 * m});
  ASSERT_EQ(framed.Bounds(), (Rect{0, 0, WIDTH + 2 * m, HEIGHT + 2 * m}));
  int white = 0;
  for (int y = 0; y < framed.Height(); ++y) {
    for (int x = 0; x < framed.Width(); ++x) {
      const bool onCanvas = x >= m && x < m + WIDTH && y >= m && y < m + HEIGHT;
      if (!onCanvas && framed.Get(x, y) == PixelOf(WHITE)) ++white;
    }
  }
  EXPECT_EQ(white, 0) << "white pixels around the canvas: the figure area shows no end";
  // The canvas itself: the white figure area to its edges, and the panel's black outline.
  const Picture canvas = program->Capture();
  EXPECT_TRUE(AreaIs(canvas, FIGURE_AREA, WHITE));
  EXPECT_TRUE(AreaIs(canvas, {0, PANEL_AREA.y, WIDTH, 1}, BLACK));
  EXPECT_TRUE(AreaIs(canvas, {0, HEIGHT - 1, WIDTH, 1}, BLACK));
  for (int y = 0; y < HEIGHT; ++y) {
    for (int x = 0; x < WIDTH; ++x) {
      if (framed.Get(x + m, y + m) == canvas.Get(x, y)) continue;
      ADD_FAILURE() << "the framed page and the canvas differ at " << At(x, y);
      return;
    }
  }
  const std::optional<std::string> text = PageText(*program);
  ASSERT_TRUE(text);
  // The key line, as the program tells it: every control's keys and name.
  EXPECT_NE(text->find("Keys: G or Return GO, Q or Ctrl+Q EXIT, B or Escape BACK, Up or + the up "
                       "arrow, Down or - the down arrow, R ReDraw With Same Formula. All other "
                       "keys are the browser's"),
            std::string::npos)
      << *text;
  EXPECT_NE(text->find("one CSS pixel"), std::string::npos) << *text;
}

TEST(PageE2e, ACanvasThatLostItsPictureIsPaintedWholeByTheNextPass) {
  if (!OnAPage()) GTEST_SKIP() << NO_PAGE;
  std::unique_ptr<Program> program = StartPage();
  const Picture shown = program->Capture();
  // A new size drops the backing (the white corner is gone); a restored context says so.
  EXPECT_EQ(RunInPage(*program, R"(
    const canvas = document.getElementById("kaprenia");
    canvas.width = canvas.width;
    const corner = canvas.getContext("2d").getImageData(0, 0, 1, 1).data;
    canvas.dispatchEvent(new Event("contextrestored"));
    return corner.every((byte) => byte === 255) ? "kept" : "dropped";)"),
            "dropped");
  EXPECT_TRUE(program->WaitForPicture(
      [&](const Picture& p) { return SameArea(p, shown, shown.Bounds()); }, SCREEN_TIMEOUT))
      << "the picture did not come back";
}

// A page where every face measures but draws nothing, counting what it is asked to draw: with no
// selection there is no label to draw, so every call is a face tried.
constexpr const char* COUNTED_FACELESS = R"(
  window.kapreniaTrials = 0;
  for (const C of [self.CanvasRenderingContext2D, self.OffscreenCanvasRenderingContext2D]) {
    if (C) C.prototype.fillText = function () { ++window.kapreniaTrials; };
  })";
constexpr const char* TRIALS = "return String(window.kapreniaTrials);";

// A font the browser cannot give is found out once: the second figure's panel asks for the same
// fonts as the first's, and no face is tried again (the failure is still told once, at the start).
TEST(PageE2e, AFontNoFaceDrawsIsTriedOnce) {
  if (!OnAPage()) GTEST_SKIP() << NO_PAGE;
  std::unique_ptr<Program> program = StartPage(COUNTED_FACELESS);
  program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  const std::optional<Picture> first = program->WaitForPicture(FigureDone, SCREEN_TIMEOUT);
  ASSERT_TRUE(first) << "no figure";
  const std::optional<std::string> afterFirst = RunInPage(*program, TRIALS);
  ASSERT_TRUE(afterFirst);
  EXPECT_NE(*afterFirst, "0") << "no face tried";
  program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  // Another formula's figure, and its panel drawn after it.
  ASSERT_TRUE(program->WaitForPicture(
      [&](const Picture& p) { return FigureDone(p) && !SameArea(p, *first, FIGURE_AREA); },
      SCREEN_TIMEOUT))
      << "no second figure";
  EXPECT_EQ(RunInPage(*program, TRIALS), afterFirst) << "faces tried again";
  const std::string printed = program->Stdout();
  EXPECT_EQ(printed.rfind("Fatal Error: ", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

// Where a browser call fails: the program resumes from a pause (the idle loop's) or from a
// figure's yield (it gives the thread back a frame at a time), and an error may escape either.
// The canvas is broken by a script that runs before the page's own, as the page's own code:
// Chromium tells the page of no error thrown from a script run later from outside (as one of
// another origin), which no user's page has.
struct Breakage {
  const char* name;
  // Wraps putImageData, and breaks it once window.kapreniaBreak is "armed"; "REFUSAL" stands for
  // the error's words, FIGURE_ROWS for the figure area's height.
  const char* preload;
};
constexpr const char* REFUSAL = "the canvas refuses for the test";
constexpr Breakage BREAKAGES[] = {
    // GO's first put fails: the program has resumed from the idle loop's pause.
    {"BeforeGo", R"(
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (image, left, top) {
        if (window.kapreniaBreak === "armed") throw new Error(REFUSAL);
        return put.call(this, image, left, top);
      };)"},
    // The figure's first put takes longer than a frame, so that the figure gives the thread back
    // right after it. A microtask runs only once the thread is given back: the puts after it
    // fail, from the program resumed by that yield, in the middle of the figure.
    {"AfterAFiguresYield", R"(
      const put = CanvasRenderingContext2D.prototype.putImageData;
      const FRAMES_MS = 50;
      CanvasRenderingContext2D.prototype.putImageData = function (image, left, top) {
        if (window.kapreniaBreak === "broken") throw new Error(REFUSAL);
        if (window.kapreniaBreak === "armed" && top < FIGURE_ROWS) {
          for (const until = performance.now() + FRAMES_MS; performance.now() < until;) {}
          window.kapreniaBreak = "slowed";
          queueMicrotask(() => { window.kapreniaBreak = "broken"; });
        }
        return put.call(this, image, left, top);
      };)"},
};

class PageBreakTest : public ::testing::TestWithParam<Breakage> {};

TEST_P(PageBreakTest, AnErrorInABrowserCallEndsItWithStatusOneToldOnThePage) {
  if (!OnAPage()) GTEST_SKIP() << NO_PAGE;
  std::unique_ptr<Program> program =
      StartPage(std::string("(() => { const REFUSAL = \"") + REFUSAL + "\"; const FIGURE_ROWS = " +
                std::to_string(FIGURE_ROWS) + ";" + GetParam().preload + " })();");
  EXPECT_EQ(RunInPage(*program, R"(window.kapreniaBreak = "armed"; return "armed";)"), "armed");
  program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  EXPECT_EQ(program->WaitForExit(END_TIMEOUT), EXIT_STATUS) << program->Stderr();
  EXPECT_NE(program->Stderr().find(REFUSAL), std::string::npos) << program->Stderr();
  const std::optional<std::string> text = PageText(*program);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("ended with status 1 after an error"), std::string::npos) << *text;
  EXPECT_NE(text->find(REFUSAL), std::string::npos) << *text;
  // Every listener gone: neither a bound key nor a press on the canvas is taken.
  program->PressKey("g");
  program->Click(Button::LEFT, GO_CLICK.x, GO_CLICK.y);
  EXPECT_EQ(RunInPage(*program, SEEN), "press=prevented g=free press=free")
      << "taken after the end";
}

INSTANTIATE_TEST_SUITE_P(Breakages, PageBreakTest, ::testing::ValuesIn(BREAKAGES),
                         [](const ::testing::TestParamInfo<Breakage>& c) {
                           return std::string(c.param.name);
                         });

// Browsers older than the page: each lacks one thing it needs, taken away before its scripts run.
struct OldBrowser {
  const char* name;
  const char* preload;
  const char* lacks;  // as the page names it
};
constexpr OldBrowser OLD_BROWSERS[] = {
    // Chrome before 80, Firefox before 113, Safari before 16.4.
    {"NoDecompressionStream", "delete window.DecompressionStream;",
     "DecompressionStream('deflate-raw')"},
    // Chrome 80 to 102: gzip and deflate only.
    {"NoRawDeflate", R"((() => {
       const Stream = DecompressionStream;
       window.DecompressionStream = function (format) {
         if (format === "deflate-raw") throw new TypeError("Unsupported compression format");
         return new Stream(format);
       };
     })();)",
     "DecompressionStream('deflate-raw')"},
    // WebAssembly turned off (as a browser's settings may): the runtime's own script then fails.
    {"NoWebAssembly", "delete window.WebAssembly;", "WebAssembly with SIMD and bulk memory"},
};
constexpr const char* TOO_OLD = "This browser is too old for Kaprenia: it lacks ";
constexpr const char* NEEDED_BROWSERS =
    "Kaprenia runs in Chrome or Edge 103, Firefox 113 or Safari 16.4, or a later version.";
// Once every script of the page has run: what the page decided of the program's start, whether
// it set an exit status and whether it started the program, as the page holds them.
constexpr const char* DECIDED_ENDED_AND_STARTED = R"(
  if (document.readyState !== "complete") {
    await new Promise((loaded) => window.addEventListener("load", loaded));
  }
  const root = document.documentElement.dataset;
  return (root.start || "undecided") + ": " + ("exitStatus" in root) + " " +
         (typeof Module !== "undefined" && "kapreniaPage" in Module);)";
// Decisions after which nothing is left to run that could start or end the program: the page
// refused to make it, or the runtime's script failed before it asked.
constexpr const char* NEVER_STARTED[] = {"refused: false false", "not asked: false false"};

class OldBrowserTest : public ::testing::TestWithParam<OldBrowser> {};

TEST_P(OldBrowserTest, ThePageSaysTheBrowserIsTooOldAndNeverThatTheProgramEnded) {
  if (!OnAPage()) GTEST_SKIP() << NO_PAGE;
  std::unique_ptr<Program> program = StartProgram(Preloaded(GetParam().preload));
  const std::optional<std::string> text = PageText(*program);
  ASSERT_TRUE(text) << program->Stderr();
  EXPECT_NE(text->find(TOO_OLD + std::string(GetParam().lacks) + ". " + NEEDED_BROWSERS),
            std::string::npos)
      << *text;
  const std::optional<std::string> decided = RunInPage(*program, DECIDED_ENDED_AND_STARTED);
  ASSERT_TRUE(decided) << program->Stderr();
  EXPECT_NE(std::find(std::begin(NEVER_STARTED), std::end(NEVER_STARTED), *decided),
            std::end(NEVER_STARTED))
      << *decided << "\n" << program->Stderr();
  const std::optional<std::string> later = PageText(*program);
  ASSERT_TRUE(later);
  EXPECT_EQ(later->find("ended"), std::string::npos) << *later;
}

INSTANTIATE_TEST_SUITE_P(Browsers, OldBrowserTest, ::testing::ValuesIn(OLD_BROWSERS),
                         [](const ::testing::TestParamInfo<OldBrowser>& c) {
                           return std::string(c.param.name);
                         });

}  // namespace
}  // namespace kaptest
