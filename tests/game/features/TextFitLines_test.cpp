// The text-fit check reads a text's lines: one meant for a single line
// that wraps, and one of a few lines that runs past its last, are told.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/core/activity_fixture.h"
#include "game/support/text_fit.h"

namespace orvek {
namespace {

class TextFitLines : public test::ActivityTest {};

TEST_F(TextFitLines, AWrappedOneLineTextAndACutLastLineAreTold) {
  struct Case {
    const char* text;
    int maxLines;
    int width;
    std::string expected;  // the one misfit told, or none
  };
  const Case cases[] = {
      {"Classe: Todas \u25BE", 1, 90, "wrapped onto 2 lines"},
      {"Classe: Todas \u25BE", 1, 400, ""},
      {"one two three four five six", 2, 50, "cut after 2 lines"},
      {"one two three four five six", 8, 50, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.width));
    auto root = std::make_shared<droid::FrameLayout>(activity.get());
    auto text = std::make_shared<droid::TextView>(activity.get());
    text->setText(c.text);
    text->setTextSize(0, 16);
    text->setMaxLines(c.maxLines);
    // Room below for every line: no line is cut by the box itself.
    root->addView(text, std::make_shared<droid::FrameLayout::LayoutParams>(c.width, 200));
    activity->setContentView(root);
    frame();
    ASSERT_EQ(text->getWidth(), c.width);
    std::vector<std::string> told;
    for (const test::Misfit& m : test::misfits(root.get(), 9.0f, 2.0f)) told.push_back(m.what);
    EXPECT_EQ(told, c.expected.empty() ? std::vector<std::string>{}
                                       : std::vector<std::string>{c.expected});
  }
}

}  // namespace
}  // namespace orvek
