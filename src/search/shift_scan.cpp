#include "search/shift_scan.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "fold/fold.h"
#include "text/utf8.h"

namespace tessivar {

std::optional<ShiftScan> ShiftScan::make(const Texts& texts, const PoemIndex& poems,
                                         const std::vector<Lattice>& forms,
                                         const std::vector<std::vector<std::size_t>>& setsOf,
                                         const PositionSets& positions,
                                         const std::atomic<bool>* stop) {
  const std::optional<std::array<std::uint8_t, 256>> length = texts.codepage.lengthByFirstByte();
  if (!length || !texts.codepage.spellsOnce() || forms.empty()) return std::nullopt;
  ShiftScan scan(texts, poems);
  scan.stop_ = stop;
  scan.length_ = *length;
  // The sets that each spelling's character is in, as pairs sorted by spelling: a character's
  // class is the sets it is in. (A list of sets for every spelling, 65,792 of them, took 1.6 MB
  // for each entry.)
  std::vector<std::pair<std::uint32_t, std::uint32_t>> setOfSpelling;  // (table_'s index, set)
  std::vector<bool> used(positions.spellings.size(), false);
  for (const std::vector<std::size_t>& sets : setsOf)
    for (const std::size_t set : sets) used[set] = true;
  for (std::size_t set = 0; set < used.size(); ++set) {
    if (!used[set]) continue;
    for (const std::string& spelling : positions.spellings[set]) {
      const auto first = static_cast<unsigned char>(spelling[0]);
      if (spelling.size() != (*length)[first]) return std::nullopt;
      const std::uint32_t key = spelling.size() == 1
                                    ? first
                                    : 256 + (first << 8 | static_cast<unsigned char>(spelling[1]));
      setOfSpelling.emplace_back(key, static_cast<std::uint32_t>(set));
    }
  }
  std::sort(setOfSpelling.begin(), setOfSpelling.end());
  setOfSpelling.erase(std::unique(setOfSpelling.begin(), setOfSpelling.end()), setOfSpelling.end());
  scan.table_.assign(256 + 65536, kUnknownChar);
  // A body's line breaks are passed over as folded away; a title line's end ends its run.
  scan.table_['\r'] = kDroppedChar;
  scan.table_['\n'] = kBreakChar;
  std::map<std::vector<std::uint32_t>, std::uint8_t> classes;
  std::vector<std::uint32_t> sets;
  for (std::size_t k = 0; k < setOfSpelling.size();) {
    const std::uint32_t key = setOfSpelling[k].first;
    sets.clear();
    for (; k < setOfSpelling.size() && setOfSpelling[k].first == key; ++k)
      sets.push_back(setOfSpelling[k].second);
    const auto [at, added] =
        classes.emplace(sets, static_cast<std::uint8_t>(kFirstClass + classes.size()));
    if (added && classes.size() > kClasses) return std::nullopt;
    scan.table_[key] = at->second;
  }
  // Each form's steps, and for each class the nodes that an edge of each step admitting it
  // leaves.
  std::vector<std::vector<std::uint32_t>> stepOf(forms.size());  // by edge: its step's index
  for (std::size_t f = 0; f < forms.size(); ++f) {
    const Lattice& lattice = forms[f];
    if (lattice.nodes() > 64 || lattice.nodes() < 2) return std::nullopt;
    Form form;
    form.accept = std::uint64_t{1} << lattice.last();
    for (const Lattice::Edge& edge : lattice.edges) {
      const std::uint32_t step = edge.to - edge.from;
      auto at = std::find(form.spans.begin(), form.spans.end(), step);
      if (at == form.spans.end()) {
        if (form.spans.size() == kSpans) return std::nullopt;
        at = form.spans.insert(form.spans.end(), step);
      }
      stepOf[f].push_back(static_cast<std::uint32_t>(at - form.spans.begin()));
    }
    scan.forms_.push_back(std::move(form));
  }
  if (forms.size() > 32) return std::nullopt;
  for (const Form& form : scan.forms_) {
    scan.firstMask_.push_back(static_cast<std::uint32_t>(scan.perClass_));
    scan.shifts_.insert(scan.shifts_.end(), form.spans.begin(), form.spans.end());
    scan.perClass_ += form.spans.size();
  }
  scan.firstMask_.push_back(static_cast<std::uint32_t>(scan.perClass_));
  scan.masks_.assign(classes.size() * scan.perClass_, 0);
  scan.touched_.assign(classes.size(), 0);
  for (const auto& [sets, id] : classes) {
    std::uint64_t* masks = &scan.masks_[(id - kFirstClass) * scan.perClass_];
    for (std::size_t f = 0; f < forms.size(); ++f)
      for (std::size_t e = 0; e < forms[f].edges.size(); ++e) {
        const Lattice::Edge& edge = forms[f].edges[e];
        if (std::binary_search(sets.begin(), sets.end(), setsOf[f][edge.position])) {
          masks[scan.firstMask_[f] + stepOf[f][e]] |= std::uint64_t{1} << edge.from;
          scan.touched_[id - kFirstClass] |= std::uint32_t{1} << f;
        }
      }
  }
  scan.state_.assign(forms.size(), 1);
  return scan;
}

std::uint8_t ShiftScan::resolve(std::uint32_t key) {
  std::string spelling;
  if (key < 256) {
    spelling.push_back(static_cast<char>(key));
  } else {
    spelling.push_back(static_cast<char>((key - 256) >> 8));
    spelling.push_back(static_cast<char>(key & 0xFF));
  }
  std::string utf8;
  texts_->codepage.toUtf8(spelling, utf8);
  std::uint8_t what = kDroppedChar;
  for (std::size_t k = 0; k < utf8.size();)
    if (fold(utf8Next(utf8, k)) != kDropped) what = kOtherChar;
  return table_[key] = what;
}

std::size_t ShiftScan::nextEnd(std::size_t from) {
  const std::string_view all = texts_->all();
  const auto* const bytes = reinterpret_cast<const unsigned char*>(all.data());
  const std::size_t size = std::min<std::size_t>(all.size(), poems_->size);
  const std::size_t forms = forms_.size();
  std::uint64_t* const state = state_.data();
  const std::uint32_t* const firstOf = firstMask_.data();
  const std::uint32_t* const shifts = shifts_.data();
  for (;;) {
    if (at_ >= runEnd_) {
      // The next run: the poem's title line or heading line, then its body.
      if (!started_) {
        started_ = true;
        poem_ = 0;
      } else if (at_ >= poems_->end(poem_)) {
        ++poem_;
      }
      if (poem_ >= poems_->count() || poems_->start(poem_) >= size) return std::string_view::npos;
      // A run is a line or a poem's body, some tens of bytes: a few thousand are a fraction of
      // a millisecond.
      constexpr unsigned kStopLookedEvery = 4096;
      if (stop_ && ++sinceStopLooked_ == kStopLookedEvery) {
        sinceStopLooked_ = 0;
        if (stop_->load(std::memory_order_relaxed)) {
          poem_ = poems_->count();
          return std::string_view::npos;
        }
      }
      const std::size_t body = poems_->bodyStart(*texts_, poem_);
      runEnd_ = at_ < body ? body : std::min(poems_->end(poem_), size);
      std::fill(state_.begin(), state_.end(), 1);
      carried_ = false;
      if (at_ >= runEnd_) continue;
    }
    // The run from at_: each character moves each form's nodes on, or leaves them as they are
    // when it is dropped, or takes them back to node 0 when it is admitted by no edge.
    std::size_t at = at_;
    const std::size_t end = runEnd_;
    bool idle = std::all_of(state_.begin(), state_.end(), [](std::uint64_t s) { return s == 1; });
    while (at < end) {
      const unsigned first = bytes[at];
      std::uint32_t key = first;
      const std::size_t here = at;
      if (length_[first] == 2 && at + 1 < end) {
        key = 256 + (first << 8 | bytes[at + 1]);
        at += 2;
      } else {
        at += 1;
      }
      std::uint8_t what = table_[key];
      if (what < kFirstClass) {
        // A character of no class leaves nodes reached only when it is dropped: none to leave
        // when only node 0 is reached.
        if (what == kBreakChar) {
          carried_ = !idle;
          continue;
        }
        if (idle) continue;
        if (what == kUnknownChar) what = resolve(key);
        if (what == kDroppedChar) continue;
        std::fill(state_.begin(), state_.end(), 1);
        idle = true;
        continue;
      }
      const std::uint64_t* masks = &masks_[(what - kFirstClass) * perClass_];
      // A form that no edge of the class is in goes back to node 0 without its masks: the
      // letters of the entry's folded text, for a Chinese character.
      const std::uint32_t touched = touched_[what - kFirstClass];
      bool ends = false;
      idle = true;
      for (std::size_t f = 0; f < forms; ++f) {
        std::uint64_t next = 1;
        if (touched >> f & 1) {
          const std::uint64_t reached = state[f];
          for (std::uint32_t m = firstOf[f]; m < firstOf[f + 1]; ++m)
            next |= (reached & masks[m]) << shifts[m];
          ends = ends || (next & forms_[f].accept) != 0;
        }
        state[f] = next;
        idle = idle && next == 1;
      }
      if (ends && here >= from) {
        at_ = at;
        return here;
      }
    }
    at_ = end;
  }
}

}  // namespace tessivar
