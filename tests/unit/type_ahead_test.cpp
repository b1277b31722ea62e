// Keys already waiting are taken without showing the cursor for each: a paste reaches the
// display once per group of 16, not twice per key.
#include <gtest/gtest.h>

#include <string>

#include "fake_key_source.hpp"
#include "fake_screen_outputs.hpp"
#include "services/keyboard.hpp"
#include "services/text_screen.hpp"

namespace envelope {
namespace {

using namespace envelope::test;

using test::CountingDisplay;

TEST(TypeAhead, APasteReachesTheDisplayOncePerGroup) {
  CountingDisplay display;
  TextScreen screen(display);
  screen.MoveCursor(12, 34);
  const std::string paste(10007, 'p');
  FakeKeySource keys(Script({paste, kEnter}));  // all of it waiting
  Keyboard keyboard(screen, keys, {});
  display.presents = 0;

  // Fifteen groups of 16 fit; every further one is refused whole, but for the last 7 keys,
  // applied when Enter comes.
  EXPECT_EQ(keyboard.ReadLine(""), std::string(247, 'p'));
  EXPECT_LE(display.presents, 10007 / 16 + 10);
  EXPECT_EQ(display.cursorShown, 0);  // never waited for a key
  EXPECT_GT(display.bells, 500);      // every group past 255 characters
}

TEST(TypeAhead, TheCursorShowsWhileTheEditorWaits) {
  CountingDisplay display;
  TextScreen screen(display);
  screen.MoveCursor(12, 34);
  FakeKeySource keys(Script({"abc", kEnter}));
  keys.waiting = false;  // typed one at a time
  Keyboard keyboard(screen, keys, {});

  EXPECT_EQ(keyboard.ReadLine(""), "abc");
  EXPECT_EQ(display.cursorShown, 4);  // before each of the four keys
}

// The keyboard tells the program before it blocks for a key (a PDF printer writes its file
// then), and only then: never while typed-ahead keys are still queued.
TEST(TypeAhead, BeforeWaitRunsOnlyWhenNoKeyIsPending) {
  CountingDisplay display;
  TextScreen screen(display);
  int waits = 0;
  KeyboardOptions options;
  options.beforeWait = [&waits] { ++waits; };

  FakeKeySource typedAhead(Script({"abc", kEnter, "y"}));
  Keyboard pasted(screen, typedAhead, options);
  EXPECT_EQ(pasted.ReadLine(""), "abc");
  EXPECT_EQ(pasted.ReadKey(), "y");
  EXPECT_EQ(waits, 0);

  FakeKeySource oneByOne(Script({"ab", kEnter, "n"}));
  oneByOne.waiting = false;
  Keyboard typed(screen, oneByOne, options);
  EXPECT_EQ(typed.ReadLine(""), "ab");
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(typed.ReadKey(), "n");
  EXPECT_EQ(waits, 4);
}

}  // namespace
}  // namespace envelope
