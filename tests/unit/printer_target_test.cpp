// The LPT1 values that name no printer: refused when the program starts, each with the reason
// the diagnostic line gives, and the one query syntax of pdf: and cups: that most of them
// come from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/printer/printer_port_factory.hpp"
#include "platform/printer/printer_query.hpp"
#include "platform/printer/printer_target.hpp"

namespace envelope::platform {
namespace {

struct RefusedCase {
  const char* value;
  const char* problem;
};

const RefusedCase kRefused[] = {
    // the query of pdf:
    {"pdf:x.pdf?foo=bar", "unknown key foo"},
    {"pdf:x.pdf?", "empty query after ?"},
    {"pdf:b.pdf?media=com10&x=1", "unknown key x"},
    {"pdf:b.pdf?media=tabloid", "unknown media tabloid"},
    {"pdf:b.pdf?media=", "unknown media "},
    {"pdf:b.pdf?media=com10&media=dl", "media given twice"},
    {"pdf:b.pdf?format=pdf", "unknown key format"},  // a key of cups: only
    {"pdf:what?.pdf", "not KEY=VALUE: .pdf"},
    {"pdf:b.pdf?media=com10&", "empty query item"},
    {"pdf:b.pdf?&media=com10", "empty query item"},
    {"pdf:b.pdf?=com10", "not KEY=VALUE: =com10"},
    {"pdf:b.pdf?media=com%1", "bad percent escape in media=com%1"},
    {"pdf:b.pdf?media=%zz", "bad percent escape in media=%zz"},
    {"pdf:b.pdf?me%64ia=tabloid", "unknown media tabloid"},  // the key decoded too
    {"pdf:b.pdf?media=com10%26x=1", "unknown media com10&x=1"},
    {"pdf:", "empty path"},
    {"pdf:?media=dl", "empty path"},
    // the query of cups:
    {"cups:raw?colour=red", "unknown key colour"},
    {"cups:raw?format=ps", "unknown format ps"},
    {"cups:raw?format=pcl&format=pdf", "format given twice"},
    {"cups:raw?media=tabloid", "unknown media tabloid"},
    {"cups:raw?", "empty query after ?"},
    // the rest
    {"cups:my office", "not cups:[QUEUE[/INSTANCE]][?format=pcl|pdf|auto][&media=NAME]"},
    {"socket://host:0", "not socket://HOST[:PORT] with a port from 1 to 65535"},
    {"file:", "empty path"},
    {"", "empty path"},
    {"lpd://printer/queue", "unknown scheme lpd:"},
    {"ipp:/printer/ipp/print", "unknown scheme ipp:"},
    // the query of ipp:
    {"ipp://printer/ipp/print?media=tabloid", "unknown media tabloid"},
    {"ipps://printer/ipp/print?format=pdf", "unknown key format"},
    {"ipp://printer:99999/ipp/print", "not ipp://HOST[:PORT][/PATH][?media=NAME] with a port from 1 to 65535"},
    {"PDF:x.pdf", "unknown scheme PDF:"},
};

TEST(Lpt1Refused, EachValueWithItsReason) {
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.value);
    const PrinterTarget target = ParsePrinterTarget(c.value);
    EXPECT_EQ(target.kind, PrinterTarget::Kind::Invalid);
    EXPECT_EQ(target.problem, c.problem);
    const PrinterPortChoice choice = ChoosePrinterPort(c.value);
    EXPECT_FALSE(choice.usable);
    EXPECT_EQ(choice.port->Describe(), c.value) << "the value as given";
    EXPECT_EQ(choice.port->Reason(), c.problem);
    EXPECT_EQ(choice.port->Open(), PortStatus::Unavailable);
  }
}

// Values that look odd but name a printer; none of them is refused at start.
TEST(Lpt1Refused, NotTheseValues) {
  const char* const usable[] = {nullptr,          "/dev/usb/lp0",      "lp0",          "./a:b",
                                "file:job.prn",   "socket://host",     "cups:",        "cups:office/duplex",
                                "pdf:a%3F.pdf",   "pdf:x.pdf?media=DL", "cups:?format=pdf&media=a4",
                                "ipp://printer",  "ipps://[::1]:8443/ipp/print?media=com10"};
  for (const char* value : usable) {
    SCOPED_TRACE(value == nullptr ? "(unset)" : value);
    EXPECT_NE(ParsePrinterTarget(value).kind, PrinterTarget::Kind::Invalid);
    EXPECT_TRUE(ChoosePrinterPort(value).usable);
  }
}

TEST(PrinterQuery, ItemsDecodedInOrder) {
  struct Case {
    const char* query;
    std::vector<std::pair<std::string, std::string>> items;
  };
  const Case cases[] = {
      {"a=1", {{"a", "1"}}},
      {"a=1&b=2", {{"a", "1"}, {"b", "2"}}},
      {"a=", {{"a", ""}}},
      {"a=x=y", {{"a", "x=y"}}},
      {"a=%41%62%2B+%25", {{"a", "Ab++%"}}},
      {"%61=%26&b=%3d", {{"a", "&"}, {"b", "="}}},
      {"a=%e2%94%80", {{"a", "\xe2\x94\x80"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    std::vector<QueryItem> items;
    std::string problem;
    ASSERT_TRUE(ParsePrinterQuery(c.query, items, problem)) << problem;
    ASSERT_EQ(items.size(), c.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].key, c.items[i].first);
      EXPECT_EQ(items[i].value, c.items[i].second);
    }
  }
}

}  // namespace
}  // namespace envelope::platform
