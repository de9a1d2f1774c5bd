#include "core/ocr/OcrBlocks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/ocr/OcrPrepare.h"

namespace quorv {

namespace {

// Languages whose vertical text has data of its own, named <language>_vert.
constexpr const char* kVerticalScripts[] = {"jpn", "chi_sim", "chi_tra", "kor"};

// Pictures up to this many pixels whose layout leaves more than this part of their ink
// out are read as one block.
constexpr int64_t kWholePageArea = 1'000'000;
constexpr double kMostUncoveredInk = 0.4;

// Blocks this much larger (in enlarged pixels) are worth a second thread.
constexpr int64_t kSecondThreadWork = 400'000;

bool Raised(const TOcrControl& control) {
  return control.cancel != nullptr && control.cancel->load();
}

// One block to read: where it is, how much it is enlarged, which way it runs.
struct TJob {
  TRect box;     // what is read: the block with a margin
  TRect within;  // the block: lines whose middle is outside belong to a neighbour
  double scale = 1;
  bool vertical = false;
  int64_t work = 0;  // its enlarged pixels, for the progress
};

TRect Grown(const TRect& box, int by, const TBitmap& page) {
  return {std::max(0, box.left - by), std::max(0, box.top - by),
          std::min(page.Width(), box.right + by), std::min(page.Height(), box.bottom + by)};
}

int64_t Area(const TRect& r) { return int64_t(std::max(0, r.Width())) * std::max(0, r.Height()); }

// Whether most of a lies inside b.
bool MostlyInside(const TRect& a, const TRect& b) {
  const TRect common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
  return Area(common) * 5 >= Area(a) * 4;
}

// The layout's blocks without those lying mostly inside a larger one: the engine's
// layout at times gives a block and parts of it again.
std::vector<TLayoutBlock> WithoutRepeats(const std::vector<TLayoutBlock>& layout) {
  std::vector<TLayoutBlock> kept;
  for (const TLayoutBlock& block : layout) {
    const bool repeated = std::any_of(layout.begin(), layout.end(), [&](const TLayoutBlock& other) {
      return &other != &block && Area(other.box) > Area(block.box) &&
             MostlyInside(block.box, other.box);
    });
    if (!repeated) kept.push_back(block);
  }
  return kept;
}

std::vector<TJob> Jobs(const std::vector<TLayoutBlock>& layout, TOcrDirection direction,
                       const TBitmap& page) {
  std::vector<TJob> jobs;
  for (const TLayoutBlock& block : WithoutRepeats(layout)) {
    TJob job;
    job.box = Grown(block.box, std::max(4, block.lineThickness / 2), page);
    job.within = block.box;
    job.scale = EnlargementFor(block.lineThickness);
    job.vertical =
        direction == TOcrDirection::Auto ? block.vertical : direction == TOcrDirection::Vertical;
    job.work = int64_t(job.box.Width() * job.scale) * int64_t(job.box.Height() * job.scale) + 1;
    jobs.push_back(job);
  }
  return jobs;
}

// The lines of a read block placed in the page (their symbols keep the enlarged
// pixels, finer for telling gaps apart); lines of neighbouring blocks that reached into
// the margin are left to those blocks.
void PlaceInPage(std::vector<TOcrBlock>& blocks, const TJob& job) {
  const auto place = [&](int at, int origin) { return origin + int(at / job.scale + 0.5); };
  const TRect& w = job.within;
  for (TOcrBlock& block : blocks) {
    for (TOcrLine& line : block.lines) {
      TRect& b = line.box;
      b = {place(b.left, job.box.left), place(b.top, job.box.top), place(b.right, job.box.left),
           place(b.bottom, job.box.top)};
    }
    std::erase_if(block.lines, [&](const TOcrLine& line) {
      const int x = (line.box.left + line.box.right) / 2, y = (line.box.top + line.box.bottom) / 2;
      return x < w.left || x >= w.right || y < w.top || y >= w.bottom;
    });
  }
}

// Whether the blocks of a small picture leave some of its ink out: the layout of a
// few lines or columns is easily missed.
bool MissesText(const TBitmap& page, const std::vector<TJob>& jobs) {
  if (int64_t(page.Width()) * page.Height() > kWholePageArea) return false;
  std::vector<TRect> boxes;
  for (const TJob& job : jobs) boxes.push_back(job.box);
  return UncoveredInk(page, boxes) > kMostUncoveredInk;
}

// The whole page as one block in the direction, or in each when it is to be found.
std::vector<TJob> WholePageJobs(const TBitmap& page, TOcrDirection direction) {
  std::vector<TJob> jobs;
  for (const bool vertical : {false, true}) {
    if (direction == (vertical ? TOcrDirection::Horizontal : TOcrDirection::Vertical)) continue;
    TJob job;
    job.box = job.within = {0, 0, page.Width(), page.Height()};
    job.scale = EnlargementFor(InkLineThickness(page, vertical));
    job.vertical = vertical;
    job.work = int64_t(page.Width() * job.scale) * int64_t(page.Height() * job.scale) + 1;
    jobs.push_back(job);
  }
  return jobs;
}

// The reading of one page's blocks, shared by its threads.
class TPageReading {
 public:
  TPageReading(const TBitmap& page, const std::string& folder, const TOcrLanguages& languages,
               const TOcrControl& control)
      : page_(page), folder_(folder), languages_(languages), control_(control) {}

  // What each job read, in their order; nothing when cancelled. The caller's thread
  // starts with `engine` of the direction given.
  std::optional<std::vector<std::vector<TOcrBlock>>> ReadAll(std::vector<TJob> jobs,
                                                             std::unique_ptr<TOcrEngine> engine,
                                                             bool vertical) {
    jobs_ = std::move(jobs);
    results_.assign(jobs_.size(), {});
    for (const TJob& job : jobs_) total_ += job.work;
    std::thread second;
    if (jobs_.size() > 1 && total_ >= kSecondThreadWork) {
      try {
        second = std::thread([this] { Work(TEngines{}, false); });
      } catch (const std::system_error&) {
        // No thread to be had: this one reads every block.
      }
    }
    TEngines first;
    (vertical ? first.vertical : first.horizontal) = std::move(engine);
    Work(std::move(first), true);
    if (second.joinable()) second.join();
    if (failure_) std::rethrow_exception(failure_);
    if (Raised(control_)) return std::nullopt;
    if (control_.progress) control_.progress(100);
    return std::move(results_);
  }

 private:
  struct TEngines {
    std::unique_ptr<TOcrEngine> horizontal, vertical;
  };

  // Takes jobs until none is left; `reports` on the caller's thread alone.
  void Work(TEngines engines, bool reports) {
    try {
      for (size_t i = next_++; i < jobs_.size() && !Raised(control_) && !failed_; i = next_++)
        ReadJob(jobs_[i], engines, reports, results_[i]);
      for (auto* engine : {&engines.horizontal, &engines.vertical})
        if (*engine) GiveBackEngine(std::move(*engine));
    } catch (...) {
      std::lock_guard lock(failureMutex_);
      if (!failure_) failure_ = std::current_exception();
      failed_ = true;
    }
  }

  void ReadJob(const TJob& job, TEngines& engines, bool reports, std::vector<TOcrBlock>& result) {
    std::unique_ptr<TOcrEngine>& engine = job.vertical ? engines.vertical : engines.horizontal;
    if (!engine)
      engine = BorrowEngine(folder_, job.vertical ? languages_.vertical : languages_.horizontal);
    const TGreyImage picture = PrepareBlock(page_, job.box, job.scale);
    TOcrWatch watch{control_.cancel, {}};
    if (reports && control_.progress)
      watch.progress = [&](int percent) { Report(done_ + job.work * percent / 100); };
    if (!engine->Read(picture, job.vertical ? TOcrLayout::VerticalBlock : TOcrLayout::Block, watch,
                      result))
      return;
    for (TOcrBlock& block : result) block.vertical = job.vertical;
    PlaceInPage(result, job);
    done_ += job.work;
    if (reports && control_.progress) Report(done_);
  }

  void Report(int64_t done) {
    const int percent = int(std::min<int64_t>(99, done * 100 / std::max<int64_t>(1, total_)));
    if (percent > reported_) {
      reported_ = percent;
      control_.progress(percent);
    }
  }

  const TBitmap& page_;
  const std::string& folder_;
  const TOcrLanguages& languages_;
  const TOcrControl& control_;
  std::vector<TJob> jobs_;
  std::vector<std::vector<TOcrBlock>> results_;
  int64_t total_ = 0;
  std::atomic<size_t> next_ = 0;
  std::atomic<int64_t> done_ = 0;
  int reported_ = -1;
  std::atomic<bool> failed_ = false;
  std::mutex failureMutex_;
  std::exception_ptr failure_;  // the first, thrown on the caller's thread after the join
};

}  // namespace

std::vector<std::string> SplitLanguages(const std::string& languages) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= languages.size()) {
    const size_t end = std::min(languages.find('+', start), languages.size());
    names.push_back(languages.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

TOcrLanguages LanguagesFor(const std::string& languages) {
  // Vertical text is read with the vertical data alone where there is some: the
  // horizontal languages would read its turned lines as Latin garbage.
  TOcrLanguages result{languages, {}};
  for (const std::string& name : SplitLanguages(languages))
    if (std::find(std::begin(kVerticalScripts), std::end(kVerticalScripts), name) !=
        std::end(kVerticalScripts))
      result.vertical += (result.vertical.empty() ? "" : "+") + name + "_vert";
  if (result.vertical.empty()) result.vertical = languages;
  return result;
}

std::optional<std::vector<TOcrBlock>> ReadBlocks(const TBitmap& page, const std::string& dataFolder,
                                                 const TOcrLanguages& languages,
                                                 TOcrDirection direction,
                                                 const TOcrControl& control) {
  // The engine that finds the layout reads on the caller's thread afterwards.
  const bool vertical = direction == TOcrDirection::Vertical;
  auto layoutEngine =
      BorrowEngine(dataFolder, vertical ? languages.vertical : languages.horizontal);
  const std::vector<TLayoutBlock> layout = layoutEngine->FindBlocks(GreyBytes(page));
  if (Raised(control)) return std::nullopt;
  std::vector<TJob> jobs = Jobs(layout, direction, page);
  const bool whole = MissesText(page, jobs);
  if (whole) jobs = WholePageJobs(page, direction);
  TPageReading reading(page, dataFolder, languages, control);
  auto results = reading.ReadAll(std::move(jobs), std::move(layoutEngine), vertical);
  if (!results) return std::nullopt;
  if (whole && results->size() == 2) {
    // Read both ways: the more confident reading is the direction.
    const auto confidence = [](const std::vector<TOcrBlock>& r) {
      return r.empty() ? -1 : r.front().confidence;
    };
    return confidence((*results)[1]) > confidence((*results)[0]) ? (*results)[1] : (*results)[0];
  }
  std::vector<TOcrBlock> blocks;
  for (std::vector<TOcrBlock>& result : *results)
    for (TOcrBlock& block : result) blocks.push_back(std::move(block));
  return blocks;
}

}  // namespace quorv
