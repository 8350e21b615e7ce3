// The image list and its operations.
// Layer: image tool (plain C++, no Qt).
#include "imagetool/imagelist.h"

#include <algorithm>
#include <utility>

#include "common/models.h"
#include "imagetool/imagefile.h"

namespace kelmore::imagetool {
namespace {

// A static, so the reference that at() returns for indices beyond the slot stays valid.
const ImageRecord kBlankRecord{};

// Pads to four digits: 7 gives "Image0007" and 1000 gives "Image1000"; a longer number would keep
// only its last four digits.
std::string labelCandidate(int n) {
  std::string digits = "0000" + std::to_string(n);
  return "Image" + digits.substr(digits.size() - 4);
}

// The fields the user gives an entry; what the allocation writes is left out.
bool sameContent(const ImageRecord& a, const ImageRecord& b) {
  // For the areas the allocation places (the listed areas other than "VRAM"), a difference in the
  // address does not count; the page is never compared.
  const auto placed = [](const std::string& memory) {
    return memory != "VRAM" && std::ranges::find(kImageMemoryAreas, memory) != std::end(kImageMemoryAreas);
  };
  return a.imgLabel == b.imgLabel && a.imgFileName == b.imgFileName && a.imgPath == b.imgPath &&
         a.imgX == b.imgX && a.imgY == b.imgY && a.imgCheck == b.imgCheck && a.imgMemory == b.imgMemory &&
         (placed(a.imgMemory) || a.imgAddress == b.imgAddress);
}

}  // namespace

std::string listFullMessage() {
  return "No more than " + std::to_string(ImageList::kImgMax) + " images cannot be loaded.";
}

// Negative indices fall into the last case too and get the blank record.
const ImageRecord& ImageList::at(int index) const {
  if (index >= 0 && index < count()) return entries_[static_cast<std::size_t>(index)];
  if (index == count()) return append_;
  return kBlankRecord;
}

// Any index outside the entries, negative ones included, gives the append slot, so a setter called
// with such an index edits the slot.
ImageRecord& ImageList::slot(int index) {
  if (index >= 0 && index < count()) return entries_[static_cast<std::size_t>(index)];
  return append_;
}

ImageList::EntryId ImageList::idAt(int index) const {
  if (index >= 0 && index < count()) return ids_[static_cast<std::size_t>(index)];
  return index == count() ? appendId_ : kNoEntry;
}

// The append slot is checked first; entries are found by a linear search of ids_.
int ImageList::indexOf(EntryId id) const {
  if (id == kNoEntry) return -1;
  if (id == appendId_) return count();
  const auto it = std::ranges::find(ids_, id);
  return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
}

ImageEntry ImageList::imageAt(int index) const {
  const ImageRecord& r = at(index);
  return {r.imgLabel, r.imgX, r.imgY, r.imgPage, r.imgMemory, r.imgAddress};
}

// A count that drops to 0 erases its key and resets the hint, because the freed label may lie
// below it: removing the only "Image0003" makes it the next name again.
void ImageList::countLabel(const std::string& label, int delta) {
  auto [it, added] = labelCounts_.try_emplace(label, 0);
  it->second += delta;
  if (it->second <= 0) {
    labelCounts_.erase(it);
    labelHint_ = 0;
  }
}

void ImageList::clear() {
  assign({});
}

// Cuts the records down to kImgMax, gives every entry and the new slot fresh identities, and
// recounts the labels. saved_ becomes the new entries, so modified() is false right afterwards.
void ImageList::assign(std::vector<ImageRecord> records) {
  if (records.size() > static_cast<std::size_t>(kImgMax)) records.resize(kImgMax);
  entries_ = std::move(records);
  ids_.clear();
  // nextId_ only grows, so no identity comes back after its entry has left the list.
  for (std::size_t i = 0; i < entries_.size(); ++i) ids_.push_back(nextId_++);
  append_ = {};
  appendId_ = nextId_++;
  labelCounts_.clear();
  labelHint_ = 0;
  for (const auto& r : entries_) countLabel(r.imgLabel, 1);
  imgCurrent = 0;
  imgTop = 0;
  saved_ = entries_;
}

bool ImageList::modified() const {
  // With a predicate, ranges::equal also needs equal lengths, so an added or removed entry always
  // counts as a change.
  return !std::ranges::equal(entries_, saved_, sameContent);
}

// Starts at the hint and stores the index it found there. The name is not counted until an entry
// carries it, so two calls without an insert between them return the same name.
std::string ImageList::newLabelName() const {
  for (int n = labelHint_; n <= kImgMax; ++n) {
    std::string candidate = labelCandidate(n);
    if (!labelCounts_.contains(candidate)) {
      labelHint_ = n;
      return candidate;
    }
  }
  // 1001 candidates and at most 1000 entries: one is always free.
  return labelCandidate(kImgMax);
}

int ImageList::labelUses(const std::string& label) const {
  const auto it = labelCounts_.find(label);
  return it == labelCounts_.end() ? 0 : it->second;
}

void ImageList::setLabel(int index, std::string label) {
  ImageRecord& r = slot(index);
  if (r.imgLabel == label) return;
  // Only entries are counted: the slot's label enters the counts once the slot becomes an entry.
  const bool counted = index >= 0 && index < count();
  if (counted) countLabel(r.imgLabel, -1);
  r.imgLabel = std::move(label);
  if (counted) countLabel(r.imgLabel, 1);
  labelHint_ = 0;
}

void ImageList::setCheck(int index, std::int16_t check) {
  ImageRecord& r = slot(index);
  r.imgCheck = check;
}

void ImageList::setMemory(int index, std::string memory) {
  ImageRecord& r = slot(index);
  r.imgMemory = std::move(memory);
}

void ImageList::setSize(int index, std::int16_t widthDots, std::int16_t heightDots) {
  ImageRecord& r = slot(index);
  r.imgX = widthDots;
  r.imgY = heightDots;
}

void ImageList::setAddress(int index, std::int32_t address) {
  ImageRecord& r = slot(index);
  r.imgAddress = address;
}

// Touches only entries; the slot or an index out of range is ignored.
void ImageList::place(int index, std::int16_t page, std::int32_t address) {
  if (index < 0 || index >= count()) return;
  ImageRecord& r = entries_[static_cast<std::size_t>(index)];
  r.imgPage = page;
  r.imgAddress = address;
}

void ImageList::insertRecord(int position, ImageRecord record, bool named) {
  position = std::clamp(position, 0, count());
  EntryId id = nextId_++;
  // At the slot's place the record takes over the slot's identity, and the slot gets the fresh
  // one: with slot id 9 and nextId_ 12, the new entry is 9 and the slot becomes 12.
  if (position == count()) {
    // The record comes where the append slot was: it is the entry the slot became, label typed there and all.
    if (record.imgLabel.empty()) record.imgLabel = std::exchange(append_.imgLabel, {});
    id = std::exchange(appendId_, id);
  }
  // appendSlot passes false, so a slot with an empty label becomes an entry without a label.
  if (named && record.imgLabel.empty()) record.imgLabel = newLabelName();
  countLabel(record.imgLabel, 1);
  entries_.insert(entries_.begin() + position, std::move(record));
  ids_.insert(ids_.begin() + position, id);
}

// Callers pass a position below count(); the label count is lowered before the entry goes.
void ImageList::eraseRecord(int position) {
  countLabel(entries_[static_cast<std::size_t>(position)].imgLabel, -1);
  entries_.erase(entries_.begin() + position);
  ids_.erase(ids_.begin() + position);
}

void ImageList::appendSlot() {
  if (count() >= kImgMax) return;
  // The slot is emptied first, so insertRecord finds no slot label to take and the record keeps
  // its own.
  ImageRecord record = std::exchange(append_, {});
  insertRecord(count(), std::move(record), false);
}

void ImageList::removeImage() {
  // With the selection on the slot nothing is removed.
  if (imgCurrent < 0 || imgCurrent >= count()) return;
  // The append slot is no part of the removed entry: a label typed there stays.
  eraseRecord(imgCurrent);
}

// Files that are too large are gathered into one message, and heights that are not a multiple of 8
// into one note; a depth refusal is told for each file at once.
std::vector<ImageRecord> ImageList::bitmapRecords(const std::vector<std::string>& paths, ListUi& ui,
                                                  bool tellNotBmp) {
  std::vector<ImageRecord> records;
  std::vector<std::string> tooLarge;
  std::vector<std::string> shortBands;
  for (const auto& path : paths) {
    const BitmapFile file = readBitmapFile(path);
    if (file.refusal == BitmapRefusal::NotBitmap) {
      if (tellNotBmp) ui.message(kNotBmpMessage);
      continue;
    }
    // A bitmap of a depth the tool cannot read says why, dropped or chosen.
    if (file.refusal == BitmapRefusal::Depth) {
      ui.message(depthMessage(file.bitCount));
      continue;
    }
    ImageRecord r;
    r.imgFileName = fileNamePart(path);
    if (file.refusal == BitmapRefusal::TooLarge) {
      tooLarge.push_back(r.imgFileName);
      continue;
    }
    r.imgPath = path;
    r.imgX = file.widthDots;
    r.imgY = file.heightDots;
    r.imgCheck = 1;
    r.imgMemory = "FROM";
    // Only a note: an image of height 20 is still taken.
    if (r.imgY % 8 != 0) shortBands.push_back(r.imgFileName);
    records.push_back(std::move(r));
  }
  if (!tooLarge.empty()) {
    std::string text = tooLargeMessage();
    for (const auto& name : tooLarge) text += "\n" + name;
    ui.message(text);
  }
  if (!shortBands.empty()) ui.message(heightNote(shortBands));
  return records;
}

int ImageList::insertBitmaps(int position, std::vector<ImageRecord> records, ListUi& ui) {
  position = std::clamp(position, 0, count());
  int inserted = 0;
  for (auto& record : records) {
    if (count() >= kImgMax) {
      ui.message(listFullMessage());
      break;
    }
    // The records keep their order: the first lands at `position` and each following one right
    // after the one before.
    insertRecord(position + inserted, std::move(record));
    ++inserted;
  }
  return inserted;
}

void ImageList::addImageAtEnd(ListUi& ui) {
  if (count() >= kImgMax) {
    ui.message(listFullMessage());
    return;
  }
  // Puts the slot into the last of the eight frames: with 10 entries the top becomes 3 and the
  // frames show 3-10.
  imgTop = std::max(count() - 7, 0);
  imgCurrent = count();
  const std::vector<std::string> paths = ui.chooseBitmaps();
  if (paths.empty()) return;
  // The first image fills the append slot and keeps the label typed there.
  const int inserted = insertBitmaps(count(), bitmapRecords(paths, ui, true), ui);
  // Brings the last inserted entry into view: imgCurrent 10 with 3 inserted puts the last one at
  // 12, so the top becomes max(5, 3) = 5.
  if (inserted > 0) imgTop = std::max(imgCurrent + inserted - 1 - 7, imgTop);
}

void ImageList::insertImage(int position, ListUi& ui) {
  if (count() >= kImgMax) {
    ui.message(listFullMessage());
    return;
  }
  position = std::clamp(position, 0, count());
  imgCurrent = position;
  // Keeps the selection within the eight frames, that is at most 7 past the top.
  if (imgCurrent - imgTop > 7) imgTop += 1;
  const std::vector<std::string> paths = ui.chooseBitmaps();
  if (paths.empty()) return;
  const int inserted = insertBitmaps(position, bitmapRecords(paths, ui, true), ui);
  // The selection moves past what was inserted.
  imgCurrent = position + inserted;
  if (imgCurrent - imgTop > 7) imgTop = imgCurrent - 7;
}

bool ImageList::exchangeImage(ListUi& ui) {
  if (imgCurrent < 0 || imgCurrent >= count()) return false;
  const std::vector<std::string> paths = ui.chooseBitmaps();
  if (paths.empty()) return false;
  std::vector<ImageRecord> records = bitmapRecords(paths, ui, true);
  if (records.empty()) return false;
  ImageRecord& r = entries_[static_cast<std::size_t>(imgCurrent)];
  ImageRecord& chosen = records.front();
  // Goes through setLabel so that the label counts stay right.
  if (r.imgLabel.empty()) setLabel(imgCurrent, newLabelName());
  r.imgFileName = std::move(chosen.imgFileName);
  r.imgPath = std::move(chosen.imgPath);
  // A memory already chosen stays, so a blank "VRAM" entry keeps "VRAM".
  if (r.imgMemory.empty()) r.imgMemory = "FROM";
  r.imgX = chosen.imgX;
  r.imgY = chosen.imgY;
  r.imgCheck = 1;
  records.erase(records.begin());
  insertBitmaps(imgCurrent + 1, std::move(records), ui);
  return true;
}

void ImageList::insertBlank(int position, ListUi& ui) {
  if (count() >= kImgMax) {
    ui.message(listFullMessage());
    return;
  }
  position = std::clamp(position, 0, count());
  ImageRecord record;
  record.imgCheck = 1;
  record.imgMemory = "VRAM";
  // The dialog proposes the size of the entry that moves up (or of the append slot).
  record.imgX = at(position).imgX;
  record.imgY = at(position).imgY;
  // A blank given up hands back what it took from the append slot.
  const ImageRecord slotBefore = append_;
  const EntryId slotIdBefore = appendId_;
  const bool atSlot = position == count();
  insertRecord(position, std::move(record));
  imgCurrent = position;
  if (ui.editParameters()) {
    imgCurrent += 1;
    if (position - imgTop > 6) imgTop = imgCurrent - 7;
  } else {
    // Given up: the entry goes, and at the slot's place the slot gets back its label and identity,
    // dropping the fresh identity insertRecord had given it.
    eraseRecord(position);
    if (atSlot) {
      append_ = slotBefore;
      appendId_ = slotIdBefore;
    }
  }
  if (imgCurrent - imgTop > 7) imgTop += 1;
}

// Files that are not bitmaps are skipped without a message here; the selection moves to the last
// entry.
void ImageList::dropFilesOnForm(const std::vector<std::string>& paths, ListUi& ui) {
  if (count() >= kImgMax) {
    ui.message(listFullMessage());
    return;
  }
  const int inserted = insertBitmaps(count(), bitmapRecords(paths, ui, false), ui);
  if (inserted == 0) return;
  imgCurrent = count() - 1;
  imgTop = std::max(count() - 1 - 7, 0);
}

void ImageList::dropFilesOnImage(int position, const std::vector<std::string>& paths, ListUi& ui) {
  if (count() >= kImgMax) {
    ui.message(listFullMessage());
    return;
  }
  position = std::clamp(position, 0, count());
  // Inserts before the entry dropped on; the selection then moves past the inserted entries.
  const int inserted = insertBitmaps(position, bitmapRecords(paths, ui, false), ui);
  imgCurrent = position + inserted;
  if (imgCurrent - imgTop > 7) imgTop = imgCurrent - 7;
}

}  // namespace kelmore::imagetool
