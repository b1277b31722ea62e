// The program printing through a CUPS scheduler of the test's own: the envelope reaches the
// printer behind the queue while the program asks " Another Envelope Y/N ", and every failure
// ends on the failure screen within 5 s.
#include <sys/socket.h>
#include <sys/un.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "appsocket_listener.hpp"
#include "e2e.hpp"
#include "pdf_words.hpp"
#include "private_cupsd.hpp"
#include "program_on_terminal.hpp"

namespace envelope::test {
namespace {

using namespace std::chrono_literals;
using envelope::test::AddressText;
using envelope::test::Exited;
using envelope::test::ProgramOnTerminal;
using envelope::test::StandardJob;

const AddressText kAddress = {"Order Desk", "Box 42", "7 Main Street", "Rivertown", "North Region"};
const AddressText kOtherAddress = {"Ms Ada Quill", "Flat 9", "12 Lantern Row", "Oldport", "West March"};
constexpr std::string_view kFailureMessage = "************ Data file ENV.DAT not in current directory ************";

std::string Keys(const AddressText& lines) {
  std::string keys;
  for (const auto& line : lines) keys += line + "\r";
  return keys;
}

long long Milliseconds(Clock::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

// A scheduler with a raw queue and a PDF printer's queue, and the program set up to use it.
class CupsProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cupsd_.Start());
    ASSERT_TRUE(cupsd_.AddRawQueue("raw", raw_.DeviceUri()));
    ASSERT_TRUE(cupsd_.AddPdfQueue("pdfq", pdf_.DeviceUri()));
    for (const auto& [name, value] : cupsd_.ClientEnvironment()) program_.Options().environment[name] = value;
    program_.Options().stderrFile = program_.Dir() / "stderr.txt";
  }
  void TearDown() override { cupsd_.Stop(); }

  void UseLpt1(const std::string& lpt1) { program_.Options().environment["LPT1"] = lpt1; }
  // The program's standard error, kept in a file of the scratch folder.
  std::string ReadStandardError() const {
    std::ifstream in(program_.Dir() / "stderr.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Types an address and answers Y; returns when the Y was sent.
  Clock::time_point TypeAndPrint(const AddressText& lines) {
    program_.Session().Send(Keys(lines));
    EXPECT_TRUE(program_.Session().WaitForText(18, 5, "OK to Print Y/N"));
    EXPECT_TRUE(program_.Session().WaitForQuiet());
    const auto yes = Clock::now();
    program_.Session().Send("y");
    return yes;
  }
  ::testing::AssertionResult AtAnotherEnvelope() {
    auto asked = program_.Session().WaitForText(12, 29, " Another Envelope Y/N ");
    if (!asked) asked << "\nstandard error: " << ReadStandardError();
    return asked;
  }
  // One envelope printed to the paused queue "raw", the next begun, and Ctrl-C in its first
  // line, `meanwhile` run just before it. Returns once the program asks for the last key.
  ::testing::AssertionResult BreakAfterOneEnvelope(const std::function<void()>& meanwhile) {
    if (!cupsd_.Admin({"cupsdisable", "raw"})) return ::testing::AssertionFailure() << "cupsdisable";
    UseLpt1("cups:raw");
    if (!program_.StartAtFirstPrompt()) return ::testing::AssertionFailure() << "no first prompt";
    TypeAndPrint(kAddress);
    if (auto asked = AtAnotherEnvelope(); !asked) return asked;
    program_.Session().Send("y");
    if (!program_.WaitForPrompt(1)) return ::testing::AssertionFailure() << "no prompt for the next envelope";
    meanwhile();
    program_.Session().Send("Mr\x03");
    return program_.Session().WaitForText(envelope::test::PromptRow(2), 1, "Hit any key to return to system");
  }
  void ExpectNoAddressInTheSpool() {
    for (const std::string& file : cupsd_.JobControlFiles()) {
      for (const AddressText* lines : {&kAddress, &kOtherAddress}) {
        for (const auto& line : *lines) EXPECT_EQ(file.find(line), std::string::npos) << "a job attribute holds " << line;
      }
    }
  }

  PrivateCupsd cupsd_;
  AppSocketListener raw_;
  AppSocketListener pdf_;
  ProgramOnTerminal program_;
};

TEST_F(CupsProgram, EachEnvelopeIsAJobOfItsOwnWhileTheProgramAsksForTheNext) {
  UseLpt1("cups:raw");
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  const auto yes = TypeAndPrint(kAddress);
  ASSERT_TRUE(AtAnotherEnvelope()) << cupsd_.ReadLog();
  const auto asked = Clock::now();
  ASSERT_TRUE(raw_.WaitForConnections(1, 5s)) << cupsd_.ReadLog();
  std::cout << "[ measure  ] raw queue: Y to the next question " << Milliseconds(asked - yes)
            << " ms, Y to the PCL job at the printer " << Milliseconds(raw_.Connections()[0].firstByte - yes) << " ms\n";
  program_.Session().Send("y");
  ASSERT_TRUE(program_.WaitForPrompt(1));
  TypeAndPrint(kOtherAddress);
  ASSERT_TRUE(AtAnotherEnvelope());
  ASSERT_TRUE(raw_.WaitForConnections(2, 5s));
  program_.Session().Send("n");
  EXPECT_EQ(program_.Session().WaitForExit(), Exited(0));

  const auto jobs = raw_.Connections();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[0].bytes, StandardJob(kAddress));
  EXPECT_EQ(jobs[1].bytes, StandardJob(kOtherAddress));
  EXPECT_TRUE(cupsd_.WaitForJobControlFiles(2, 5s));
  EXPECT_EQ(cupsd_.JobControlFiles().size(), 2u);
  ExpectNoAddressInTheSpool();
}

// A job the scheduler gave up while the program ran is told after the run, which fails.
TEST_F(CupsProgram, AJobTheSchedulerGaveUpIsToldAfterTheRunWhichFails) {
  ASSERT_TRUE(cupsd_.Admin({"cupsdisable", "raw"}));  // its jobs wait there
  UseLpt1("cups:raw");
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  TypeAndPrint(kAddress);
  ASSERT_TRUE(AtAnotherEnvelope());
  ASSERT_TRUE(cupsd_.Admin({"cancel", "raw-1"}));
  program_.Session().Send("n");
  EXPECT_EQ(program_.Session().WaitForExit(), Exited(1));
  EXPECT_EQ(ReadStandardError().find("envelope: 1 envelope sent to raw (job raw-1); the queue is paused\n"
                                     "envelope: envelope 1 (job raw-1) was canceled"),
            0u)
      << ReadStandardError();
}

TEST_F(CupsProgram, APdfPrinterGetsThePagesWithTheAddressAsText) {
  ASSERT_TRUE(test::pdf_words::PdftotextInstalled()) << test::pdf_words::kPdftotextMissing;
  UseLpt1("cups:pdfq");
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  const auto yes = TypeAndPrint(kAddress);
  ASSERT_TRUE(AtAnotherEnvelope());
  const auto asked = Clock::now();
  ASSERT_TRUE(pdf_.WaitForConnections(1, 10s)) << cupsd_.ReadLog();
  std::cout << "[ measure  ] PDF printer's queue: Y to the next question " << Milliseconds(asked - yes)
            << " ms, Y to the PDF job at the printer " << Milliseconds(pdf_.Connections()[0].firstByte - yes)
            << " ms, " << pdf_.Connections()[0].bytes.size() << " bytes\n";
  program_.Session().Send("n");
  EXPECT_EQ(program_.Session().WaitForExit(), Exited(0));

  const std::string pdf = pdf_.Connections()[0].bytes;
  ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
  const auto file = program_.Dir().Write("received.pdf", pdf);
  const test::pdf_words::Document document = test::pdf_words::ReadWords(file.string());
  ASSERT_EQ(document.pages.size(), 1u);
  std::string text;
  for (const auto& word : document.words) text += (text.empty() ? "" : " ") + word.text;
  EXPECT_EQ(text, "Order Desk Box 42 7 Main Street Rivertown North Region");
  ExpectNoAddressInTheSpool();
}

// On a No. 10 envelope the standard settings put the fifth line on a second page: said for
// each envelope on standard error once the program has ended, and the status is not changed.
TEST_F(CupsProgram, APdfPrinterSaysAtTheEndWhatPrintedWrong) {
  UseLpt1("cups:pdfq?format=pdf&media=com10");
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  TypeAndPrint(kAddress);
  ASSERT_TRUE(AtAnotherEnvelope());
  program_.Session().Send("y");
  ASSERT_TRUE(program_.WaitForPrompt(1));
  TypeAndPrint(kOtherAddress);
  ASSERT_TRUE(AtAnotherEnvelope());
  ASSERT_TRUE(pdf_.WaitForConnections(2, 10s)) << cupsd_.ReadLog();
  EXPECT_EQ(ReadStandardError(), "");  // nothing while the program runs
  program_.Session().Send("n");
  EXPECT_EQ(program_.Session().WaitForExit(), Exited(0));
  EXPECT_EQ(ReadStandardError(),
            "envelope: 2 envelopes sent to pdfq (jobs pdfq-1 to pdfq-2)\n"
            "envelope: envelope 1 runs onto a second page of com10 (line 5)\n"
            "envelope: envelope 2 runs onto a second page of com10 (line 5)\n"
            "envelope: settings that fit com10 with CG Times: examples/com10/ENV.DAT\n");
}

// How `cups:` finds the user's default destination: as lp does.
struct DefaultCase {
  const char* name;
  std::function<void(CupsProgram&)> setUp;
  bool toPdfPrinter;
};

class CupsDefaultDestination : public CupsProgram, public ::testing::WithParamInterface<DefaultCase> {
 public:
  void SetServerDefault(const char* queue) { ASSERT_TRUE(cupsd_.Admin({"lpadmin", "-d", queue})); }
  void SetEnvironment(const char* name, const char* value) { program_.Options().environment[name] = value; }
  void WriteLpoptions(const std::string& line) {
    std::filesystem::create_directories(cupsd_.Dir() / "home/.cups");
    std::ofstream(cupsd_.Dir() / "home/.cups/lpoptions") << line << "\n";
  }
};

void PrintTo(const DefaultCase& c, std::ostream* out) { *out << c.name; }

TEST_P(CupsDefaultDestination, IsChosenAsLpChoosesIt) {
  GetParam().setUp(*this);
  UseLpt1("cups:");
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  TypeAndPrint(kAddress);
  ASSERT_TRUE(AtAnotherEnvelope()) << cupsd_.ReadLog();
  AppSocketListener& chosen = GetParam().toPdfPrinter ? pdf_ : raw_;
  AppSocketListener& other = GetParam().toPdfPrinter ? raw_ : pdf_;
  EXPECT_TRUE(chosen.WaitForConnections(1, 10s));
  EXPECT_TRUE(other.Connections().empty());
  program_.Session().Send("n");
  EXPECT_EQ(program_.Session().WaitForExit(), Exited(0));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CupsDefaultDestination,
    ::testing::Values(
        DefaultCase{"TheServersDefault", [](CupsProgram& t) { static_cast<CupsDefaultDestination&>(t).SetServerDefault("pdfq"); }, true},
        DefaultCase{"LpdestBeforeTheServersDefault",
                    [](CupsProgram& t) {
                      auto& d = static_cast<CupsDefaultDestination&>(t);
                      d.SetServerDefault("pdfq");
                      d.SetEnvironment("LPDEST", "raw");
                    },
                    false},
        DefaultCase{"PrinterBeforeTheServersDefault",
                    [](CupsProgram& t) {
                      auto& d = static_cast<CupsDefaultDestination&>(t);
                      d.SetServerDefault("raw");
                      d.SetEnvironment("PRINTER", "pdfq");
                    },
                    true},
        DefaultCase{"LpoptionsBeforeTheServersDefault",
                    [](CupsProgram& t) {
                      auto& d = static_cast<CupsDefaultDestination&>(t);
                      d.SetServerDefault("pdfq");
                      d.WriteLpoptions("Default raw");
                    },
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

// Options lpoptions gives a destination go with its jobs, as lp sends them: these hold the jobs,
// which wait in the queue instead of printing. A PDF queue's options are asked for while its
// envelope is drawn, a raw queue's before its envelope.
struct LpoptionsCase {
  const char* name;
  const char* file;  // in the scheduler's folder: the user's lpoptions, or the system's
  const char* line;
  const char* lpt1;
  const char* queue = "raw";
};

class CupsLpoptions : public CupsProgram, public ::testing::WithParamInterface<LpoptionsCase> {};

void PrintTo(const LpoptionsCase& c, std::ostream* out) { *out << c.name; }

TEST_P(CupsLpoptions, GoWithTheJob) {
  const std::filesystem::path file = cupsd_.Dir() / GetParam().file;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << GetParam().line << "\n";
  UseLpt1(GetParam().lpt1);
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  TypeAndPrint(kAddress);
  ASSERT_TRUE(AtAnotherEnvelope());
  const std::string queue = GetParam().queue;
  EXPECT_FALSE((queue == "raw" ? raw_ : pdf_).WaitForConnections(1, 500ms));
  EXPECT_NE(cupsd_.Run({"lpstat", "-o", queue}).output.find(queue + "-1"), std::string::npos) << "the job is held";
  program_.Session().Send("n");
  EXPECT_EQ(program_.Session().WaitForExit(), Exited(0));
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, CupsLpoptions,
    ::testing::Values(LpoptionsCase{"AnInstance", "home/.cups/lpoptions", "Dest raw/held job-hold-until=indefinite", "cups:raw/held"},
                      LpoptionsCase{"TheQueueItself", "client/lpoptions", "Dest raw job-hold-until=indefinite", "cups:raw"},
                      LpoptionsCase{"APdfQueue", "client/lpoptions", "Dest pdfq job-hold-until=indefinite", "cups:pdfq", "pdfq"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every failure ends on the failure screen within 5 s of the Y, with nothing printed.
struct FailureCase {
  const char* name;
  const char* lpt1;
  std::function<void(CupsProgram&)> before;  // before the run
  std::string line;  // how the line on standard error begins
};

// A socket where something takes connections and never answers.
class MuteScheduler {
 public:
  explicit MuteScheduler(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::bind(fd_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd_.Get(), 8) != 0) {
      ADD_FAILURE() << "cannot listen on " << path;
    }
  }

 private:
  envelope::platform::UniqueFd fd_;
};

class CupsProgramFailure : public CupsProgram, public ::testing::WithParamInterface<FailureCase> {
 public:
  PrivateCupsd& Cupsd() { return cupsd_; }
  void UseServer(const std::string& server) { program_.Options().environment["CUPS_SERVER"] = server; }
  std::string ScratchPath(const char* name) const { return (program_.Dir() / name).string(); }
  void UseMuteScheduler() {
    mute_ = std::make_unique<MuteScheduler>(ScratchPath("mute.sock"));
    UseServer(ScratchPath("mute.sock"));
  }

 private:
  std::unique_ptr<MuteScheduler> mute_;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

TEST_P(CupsProgramFailure, EndsOnTheFailureScreenWithinFiveSeconds) {
  GetParam().before(*this);
  UseLpt1(GetParam().lpt1);
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  const auto yes = TypeAndPrint(kAddress);
  ASSERT_TRUE(program_.Session().WaitForText(11, 5, kFailureMessage, 6000ms));
  EXPECT_LT(Clock::now() - yes, 5s);
  EXPECT_EQ(program_.Session().Output().find("assword"), std::string::npos) << "a password prompt on the terminal";
  EXPECT_EQ(envelope::test::HitAnyKey(program_.Session()), Exited(1));
  const std::string line = ReadStandardError();
  EXPECT_EQ(line.rfind(GetParam().line, 0), 0u) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  EXPECT_TRUE(raw_.Connections().empty());
  EXPECT_TRUE(cupsd_.JobControlFiles().empty()) << "a job was left in the spool";
  EXPECT_FALSE(std::filesystem::exists(program_.Dir() / "pwned")) << "LPT1 reached a shell";
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CupsProgramFailure,
    ::testing::Values(
        FailureCase{"SchedulerUnreachable", "cups:raw",
                    [](CupsProgram& t) {
                      auto& f = static_cast<CupsProgramFailure&>(t);
                      f.UseServer(f.ScratchPath("no-scheduler.sock"));
                    }, 
                    "envelope: printer cups:raw: Device unavailable: scheduler "},
        FailureCase{"SchedulerRefusesTheConnection", "cups:raw",
                    [](CupsProgram& t) { static_cast<CupsProgramFailure&>(t).UseServer("127.0.0.1:1"); },
                    "envelope: printer cups:raw: Device unavailable: scheduler 127.0.0.1:1 not reachable: Connection refused\n"},
        FailureCase{"SchedulerNeverAnswers", "cups:raw",
                    [](CupsProgram& t) { static_cast<CupsProgramFailure&>(t).UseMuteScheduler(); }, 
                    "envelope: printer cups:raw: Device unavailable: scheduler /"},
        FailureCase{"QueueUnknown", "cups:nosuchqueue", [](CupsProgram&) {}, 
                    "envelope: printer cups:nosuchqueue: Device unavailable: The printer or class does not exist."},
        FailureCase{"NoDefaultDestination", "cups:", [](CupsProgram&) {}, 
                    "envelope: printer cups: (default destination): Device unavailable: No default destination."},
        FailureCase{"QueueNotAcceptingJobs", "cups:raw",
                    [](CupsProgram& t) {
                      ASSERT_TRUE(static_cast<CupsProgramFailure&>(t).Cupsd().Admin({"cupsreject", "raw"}));
                    }, 
                    "envelope: printer cups:raw: Device unavailable: not accepting jobs"},
        FailureCase{"JobRefused", "cups:raw",
                    [](CupsProgram& t) {
                      ASSERT_TRUE(static_cast<CupsProgramFailure&>(t).Cupsd().Admin(
                          {"lpadmin", "-p", "raw", "-u", "allow:no-such-user-here"}));
                    }, 
                    "envelope: printer cups:raw: Device unavailable: Not allowed to print."},
        FailureCase{"JobNeedsAPassword", "cups:raw",
                    [](CupsProgram& t) {
                      // Over TCP no local credentials count: only a password would.
                      auto& f = static_cast<CupsProgramFailure&>(t);
                      ASSERT_TRUE(f.Cupsd().Admin({"lpadmin", "-p", "raw", "-o", "printer-op-policy=password"}));
                      f.UseServer(f.Cupsd().TcpServer());
                    }, 
                    std::string("envelope: printer cups:raw: Device unavailable: ") + kPasswordWanted},
        FailureCase{"NoSuchInstance", "cups:raw/noinst", [](CupsProgram&) {},
                    "envelope: printer cups:raw/noinst: Device unavailable: no such instance"},
        FailureCase{"QueueNameWithShellSyntax", "cups:$(touch${IFS}pwned);touch${IFS}pwned`touch${IFS}pwned`",
                    [](CupsProgram&) {}, 
                    "envelope: printer cups:$(touch${IFS}pwned);touch${IFS}pwned`touch${IFS}pwned`: Device unavailable: The printer or class does not exist."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CupsProgram, ASchedulerStoppedMidRunFailsTheNextEnvelopeWithinFiveSeconds) {
  UseLpt1("cups:raw");
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  TypeAndPrint(kAddress);
  ASSERT_TRUE(AtAnotherEnvelope());
  ASSERT_TRUE(raw_.WaitForConnections(1, 5s));
  cupsd_.Stop();
  program_.Session().Send("y");
  ASSERT_TRUE(program_.WaitForPrompt(1));
  const auto yes = TypeAndPrint(kOtherAddress);
  ASSERT_TRUE(program_.Session().WaitForText(11, 5, kFailureMessage, 6000ms));
  EXPECT_LT(Clock::now() - yes, 5s);
  EXPECT_EQ(envelope::test::HitAnyKey(program_.Session()), Exited(1));
  EXPECT_EQ(raw_.Connections().size(), 1u);
  // Where the first envelope went, then why the second did not.
  const std::string line = ReadStandardError();
  EXPECT_EQ(line.rfind("envelope: 1 envelope sent to raw (job raw-1)\n"
                       "envelope: printer cups:raw: Device unavailable: scheduler " + cupsd_.Server() + " not reachable: ", 0), 0u)
      << line;
}

// Where the jobs went is said on standard error once the terminal is handed back, and why they
// will not print by themselves where a queue is paused or holds them; the run still ends with 0.
struct QueueStateCase {
  const char* name;
  std::vector<std::string> admin;  // what the queue's administrator did before the run
  const char* line;                // standard error after the run
};

class CupsQueueState : public CupsProgram, public ::testing::WithParamInterface<QueueStateCase> {};

void PrintTo(const QueueStateCase& c, std::ostream* out) { *out << c.name; }

TEST_P(CupsQueueState, IsToldAfterTheRun) {
  if (!GetParam().admin.empty()) {
    ASSERT_TRUE(cupsd_.Admin(GetParam().admin));
  }
  UseLpt1("cups:raw");
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  TypeAndPrint(kAddress);
  ASSERT_TRUE(AtAnotherEnvelope()) << cupsd_.ReadLog();
  program_.Session().Send("y");
  ASSERT_TRUE(program_.WaitForPrompt(1));
  TypeAndPrint(kOtherAddress);
  ASSERT_TRUE(AtAnotherEnvelope()) << cupsd_.ReadLog();
  EXPECT_EQ(ReadStandardError(), "") << "nothing while the terminal is the program's";
  program_.Session().Send("n");
  EXPECT_EQ(program_.Session().WaitForExit(), Exited(0));
  EXPECT_EQ(ReadStandardError(), GetParam().line);
  EXPECT_TRUE(cupsd_.WaitForJobControlFiles(2, 5s));
  EXPECT_EQ(cupsd_.JobControlFiles().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Queues, CupsQueueState,
    ::testing::Values(QueueStateCase{"Printing", {}, "envelope: 2 envelopes sent to raw (jobs raw-1 to raw-2)\n"},
                      QueueStateCase{"Paused", {"cupsdisable", "raw"},
                                     "envelope: 2 envelopes sent to raw (jobs raw-1 to raw-2); the queue is paused\n"},
                      QueueStateCase{"HoldingNewJobs", {"cupsdisable", "--hold", "raw"},
                                     "envelope: 2 envelopes sent to raw (jobs raw-1 to raw-2); held\n"},
                      QueueStateCase{"HoldingByDefault", {"lpadmin", "-p", "raw", "-o", "job-hold-until-default=indefinite"},
                                     "envelope: 2 envelopes sent to raw (jobs raw-1 to raw-2); held\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The Ctrl-C end tells it too, after the console's last question.
TEST_F(CupsProgram, APausedQueueIsToldAfterABreakToo) {
  ASSERT_TRUE(BreakAfterOneEnvelope([] {}));
  EXPECT_EQ(ReadStandardError(), "") << "nothing while the terminal is the program's";
  EXPECT_EQ(envelope::test::HitAnyKey(program_.Session()), Exited(0));
  EXPECT_EQ(ReadStandardError(), "envelope: 1 envelope sent to raw (job raw-1); the queue is paused\n");
}

// A job given up on by the break makes that end a failure.
TEST_F(CupsProgram, AJobGivenUpIsToldAfterABreakWhichFails) {
  ASSERT_TRUE(BreakAfterOneEnvelope([this] { ASSERT_TRUE(cupsd_.Admin({"cancel", "raw-1"})); }));
  EXPECT_EQ(envelope::test::HitAnyKey(program_.Session()), Exited(1));
  EXPECT_NE(ReadStandardError().find("\nenvelope: envelope 1 (job raw-1) was canceled"), std::string::npos)
      << ReadStandardError();
}

// A job of 33 MB: sixteen million empty lines before the address.
constexpr std::string_view kLargeJobSettings = "PROPORTIONAL\r\n16777216\r\n40\r\n";

// What is on the scheduler's queue: nothing once a submission that broke off is over.
class CupsLargeJob : public CupsProgram {
 protected:
  void SetUp() override {
    CupsProgram::SetUp();
    program_.Dir().Write("ENV.DAT", kLargeJobSettings);
  }
  void TearDown() override {
    cupsd_.Signal(SIGCONT);
    CupsProgram::TearDown();
  }
  // Waits until the scheduler is receiving the job's request; false after `timeout`.
  bool WaitForTheRequest(Clock::duration timeout) {
    for (const auto end = Clock::now() + timeout; Clock::now() < end; std::this_thread::sleep_for(2ms)) {
      if (cupsd_.RequestBeingReceived() > 0) return true;
    }
    return false;
  }
  void ExpectNoJob() {
    std::this_thread::sleep_for(500ms);  // the scheduler has seen the request end
    EXPECT_EQ(cupsd_.Run({"lpstat", "-o"}).output, "") << "a job was left on the queue";
    EXPECT_TRUE(cupsd_.JobControlFiles().empty()) << "a job was left in the spool";
  }
};

// A scheduler that stops answering part way through the job: the failure screen comes within
// the scheduler's time, the reason names it, and no job is left.
TEST_F(CupsLargeJob, ASchedulerThatStopsAnsweringFailsItWithinItsTime) {
  UseLpt1("cups:raw");
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  const auto yes = TypeAndPrint(kAddress);
  // Part way through the submission: as soon as the scheduler is taking in the job's 33 MB
  // (about 0.3 s after the Y in a release build; a slow build takes longer to make them).
  ASSERT_TRUE(WaitForTheRequest(30s));
  cupsd_.Signal(SIGSTOP);
  const auto stopped = Clock::now();
  ASSERT_TRUE(program_.Session().WaitForText(11, 5, kFailureMessage, 20s));
  const auto failed = Clock::now();
  std::cout << "[ measure  ] scheduler stopped " << Milliseconds(stopped - yes)
            << " ms after the Y, while taking in a 33 MB job: failure screen " << Milliseconds(failed - yes)
            << " ms after the Y, " << Milliseconds(failed - stopped) << " ms after the stop\n";
  // The scheduler's 4 s without progress, and up to 1 s more where libcups waits for its go-ahead
  // before it sends the document.
  EXPECT_LT(failed - stopped, 6s);
  EXPECT_EQ(envelope::test::HitAnyKey(program_.Session()), Exited(1));
  const std::string line = ReadStandardError();
  EXPECT_EQ(line.rfind("envelope: printer cups:raw: Device I/O error: scheduler " + cupsd_.Server() + ": ", 0), 0u) << line;
  cupsd_.Signal(SIGCONT);
  ExpectNoJob();
  EXPECT_TRUE(raw_.Connections().empty());
}

// The program ended by a signal while the job is on its way leaves no job on the queue.
class CupsJobInterrupted : public CupsLargeJob, public ::testing::WithParamInterface<int> {};

TEST_P(CupsJobInterrupted, LeavesNoJob) {
  UseLpt1("cups:raw");
  ASSERT_TRUE(program_.StartAtFirstPrompt());
  TypeAndPrint(kAddress);
  ASSERT_TRUE(WaitForTheRequest(20s)) << cupsd_.ReadLog();
  cupsd_.Signal(SIGSTOP);  // the request stays part way
  program_.Session().Signal(GetParam());
  EXPECT_NE(program_.Session().WaitForExit().kind, envelope::test::ProcessEnd::Kind::Running);
  cupsd_.Signal(SIGCONT);
  ExpectNoJob();
  EXPECT_FALSE(raw_.WaitForConnections(1, 200ms)) << "part of the job was printed";
}

INSTANTIATE_TEST_SUITE_P(Signals, CupsJobInterrupted, ::testing::Values(SIGTERM, SIGKILL),
                         [](const auto& info) { return std::string(info.param == SIGTERM ? "Sigterm" : "Sigkill"); });

}  // namespace
}  // namespace envelope::test
