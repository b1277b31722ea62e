#include "platform/printer/cups/cups_jobs.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/printer/cups/cups_queue.hpp"
#include "platform/printer/cups/ipp_message.hpp"

namespace envelope::platform {
namespace {

using Clock = std::chrono::steady_clock;

// A job as the scheduler lists it.
struct JobState {
  std::string name;
  ipp_jstate_t state = IPP_JSTATE_PENDING;
  std::string reasons;  // job-state-reasons, "none" left out
  std::string message;  // job-printer-state-message
};

constexpr const char* kJobAttributes[] = {"job-id", "job-name", "job-state", "job-state-reasons",
                                          "job-printer-state-message"};

// A reason a job carries on its way to being canceled, no reason of its own.
constexpr std::string_view kOnTheWayOut = "processing-to-stop-point";

// How long to wait between two looks at jobs still on their way; the first look waits until
// the newest job is as old as the first wait. Asked sooner, the scheduler is still starting it
// (its filters, its printer's backend) and the answer costs the job's own start that much:
// 0.2 to 0.9 ms of a 17 ms envelope.
constexpr std::chrono::milliseconds kFirstLook{50};
constexpr std::chrono::milliseconds kLongestLook{400};

std::string Text(ipp_attribute_t* attribute) {
  const char* value = attribute != nullptr ? ippGetString(attribute, 0, nullptr) : nullptr;
  return value != nullptr ? value : "";
}

// Jobs the scheduler still knows on the queue (completed, canceled and aborted ones too, as
// long as it keeps them), by id: the ones `ids` names (job-ids), or with no ids every one
// (which-jobs "all", the whole history, up to the scheduler's MaxJobs); nothing when it did not
// answer or refused.
std::optional<std::map<int, JobState>> AskForJobs(CupsScheduler& scheduler, const std::string& queue,
                                                  const std::vector<int>& ids) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOBS);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, CupsPrinterUri(queue).c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  if (ids.empty()) {
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
  } else {  // the scheduler takes job-ids without which-jobs only
    ippAddIntegers(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-ids", static_cast<int>(ids.size()), ids.data());
  }
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(kJobAttributes)), nullptr, kJobAttributes);
  const IppMessage response(cupsDoRequest(scheduler.Http(), request, "/"));
  if (response == nullptr || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return std::nullopt;
  std::map<int, JobState> jobs;
  int id = 0;
  JobState job;
  const auto keep = [&] {
    if (id > 0) jobs[id] = job;
    id = 0;
    job = {};
  };
  // The jobs follow one another, each a group of attributes.
  for (ipp_attribute_t* a = ippFirstAttribute(response.get()); a != nullptr; a = ippNextAttribute(response.get())) {
    const char* name = ippGetName(a);
    if (name == nullptr) {
      keep();
      continue;
    }
    const std::string_view attribute = name;
    if (attribute == "job-id") id = ippGetInteger(a, 0);
    if (attribute == "job-name") job.name = Text(a);
    if (attribute == "job-state") job.state = static_cast<ipp_jstate_t>(ippGetInteger(a, 0));
    if (attribute == "job-printer-state-message") job.message = Text(a);
    if (attribute == "job-state-reasons") {
      for (int i = 0; i < ippGetCount(a); ++i) {
        const std::string reason = ippGetString(a, i, nullptr);
        if (reason != "none" && reason != kOnTheWayOut) job.reasons += (job.reasons.empty() ? "" : ", ") + reason;
      }
    }
  }
  keep();
  return jobs;
}

// The most jobs asked for by their ids: past it the whole history (bounded by MaxJobs, 500 by
// default) is the smaller question.
constexpr std::size_t kMostJobIds = 100;

// The jobs `ids` names as AskForJobs gives them, asking for those alone: an answer about them
// is a few hundred bytes where the whole history is up to the scheduler's MaxJobs jobs, asked
// again and again while a job is on its way. A scheduler that refuses job-ids, or answers with
// jobs it was not asked about (one that does not know the attribute), is asked for them all.
std::optional<std::map<int, JobState>> ListJobs(CupsScheduler& scheduler, const std::string& queue,
                                                const std::vector<int>& ids) {
  if (ids.empty() || ids.size() > kMostJobIds) return AskForJobs(scheduler, queue, {});
  auto listed = AskForJobs(scheduler, queue, ids);
  const bool onlyThose = listed && std::all_of(listed->begin(), listed->end(), [&ids](const auto& entry) {
    return std::find(ids.begin(), ids.end(), entry.first) != ids.end();
  });
  if (onlyThose) return listed;
  const bool refused = cupsLastError() >= IPP_STATUS_ERROR_BAD_REQUEST && cupsLastError() < IPP_STATUS_ERROR_INTERNAL;
  if (!listed && !refused) return std::nullopt;  // no answer: asking again would not help
  return AskForJobs(scheduler, queue, {});
}

bool OnItsWay(const JobState& job, bool paused) {
  return !paused && (job.state == IPP_JSTATE_PENDING || job.state == IPP_JSTATE_PROCESSING);
}

bool GaveUp(ipp_jstate_t state) { return state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED; }

// The scheduler's own reason: the printer's message, else the job's state reasons.
std::string Why(const JobState& job) {
  const std::string why = !job.message.empty() ? job.message : job.reasons;
  return why.empty() ? "" : ": " + why;
}

std::string Fate(const JobState* state) {
  if (state == nullptr) return "was lost by the scheduler (its id is another job's now)";
  const std::string how = state->state == IPP_JSTATE_ABORTED ? "was aborted by the scheduler" : "was canceled";
  return how + Why(*state);
}

}  // namespace

std::vector<GivenUpJob> FindLostJobs(CupsScheduler& scheduler, const std::vector<SubmittedJob>& jobs,
                                  std::chrono::milliseconds limit) {
  if (jobs.empty()) return {};
  const auto deadline = Clock::now() + limit;
  // Each queue of the run, in the order first used, with the ids of its jobs.
  std::vector<std::pair<std::string, std::vector<int>>> queues;
  for (const SubmittedJob& job : jobs) {
    auto queue = std::find_if(queues.begin(), queues.end(), [&job](const auto& q) { return q.first == job.queue; });
    if (queue == queues.end()) queue = queues.insert(queues.end(), {job.queue, {}});
    queue->second.push_back(job.id);
  }
  std::map<std::string, std::map<int, JobState>> seen;
  const auto newest = std::max_element(jobs.begin(), jobs.end(), [](const SubmittedJob& a, const SubmittedJob& b) {
                        return a.handedOn < b.handedOn;
                      })->handedOn;
  std::this_thread::sleep_until(std::min(newest + kFirstLook, deadline));
  for (auto wait = kFirstLook;; wait = std::min(wait * 2, kLongestLook)) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || !scheduler.Connect(left)) break;
    bool answered = true;
    for (const auto& [queue, ids] : queues) {
      auto listed = ListJobs(scheduler, queue, ids);
      if (!listed) {
        answered = false;
        break;
      }
      seen[queue] = std::move(*listed);
    }
    scheduler.Disconnect();
    if (!answered) break;
    const bool settled = std::none_of(jobs.begin(), jobs.end(), [&](const SubmittedJob& job) {
      const auto& listed = seen[job.queue];
      const auto found = listed.find(job.id);
      return found != listed.end() && found->second.name == job.name && OnItsWay(found->second, job.paused);
    });
    if (settled || Clock::now() + wait >= deadline) break;
    std::this_thread::sleep_for(wait);
  }
  std::vector<GivenUpJob> lost;
  for (auto at = jobs.begin(); at != jobs.end(); ++at) {
    const SubmittedJob& job = *at;
    // A later job of this run that got the same id: the scheduler lost this one, even when it
    // no longer lists the later one either (MaxJobs drops completed jobs from its history).
    const bool idGivenAgain = std::any_of(std::next(at), jobs.end(), [&job](const SubmittedJob& later) {
      return later.queue == job.queue && later.id == job.id;
    });
    if (idGivenAgain) {
      lost.push_back({job.envelope, job.key, job.queue + "-" + std::to_string(job.id), Fate(nullptr)});
      continue;
    }
    const auto queue = seen.find(job.queue);
    if (queue == seen.end()) continue;  // the scheduler could not be asked: nothing is known
    const auto found = queue->second.find(job.id);
    // A job the scheduler no longer lists may have been printed and dropped from its history
    // since (MaxJobs): not known. One whose id another job has now was lost (a scheduler killed
    // and restarted gives lost jobs' ids to new ones).
    if (found == queue->second.end()) continue;
    const JobState* state = found->second.name == job.name ? &found->second : nullptr;
    if (state == nullptr || GaveUp(state->state)) {
      lost.push_back({job.envelope, job.key, job.queue + "-" + std::to_string(job.id), Fate(state)});
    }
  }
  return lost;
}

std::vector<JobFate> QueueJobFates(CupsScheduler& scheduler, const std::string& queue,
                                   const std::vector<std::string>& keys) {
  std::vector<JobFate> fates(keys.size(), JobFate::Unknown);
  const auto jobs = ListJobs(scheduler, queue, {});
  if (!jobs) return fates;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string name = "#" + keys[i];  // the whole key, at the end of the name
    const bool kept = std::any_of(jobs->begin(), jobs->end(), [&name](const auto& entry) {
      const JobState& job = entry.second;
      return job.name.size() >= name.size() && job.name.compare(job.name.size() - name.size(), name.size(), name) == 0 &&
             !GaveUp(job.state);
    });
    fates[i] = keys[i].empty() ? JobFate::Unknown : kept ? JobFate::Kept : JobFate::Gone;
  }
  return fates;
}

}  // namespace envelope::platform
