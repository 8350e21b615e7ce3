// The image list operations: label names, add, insert, exchange, remove, drops, and the view the compiler
// reads.
// Layer: tests (plain C++, no Qt).
#include <gtest/gtest.h>

#include <functional>

#include "imagetool/imagefile.h"
#include "imagetool/imagelist.h"
#include "listfixture.h"

namespace kelmore::imagetool {
namespace {

using testkit::BitmapFolder;
using testkit::FakeUi;
using testkit::labels;
using testkit::record;
using Labels = std::vector<std::string>;

// Each test gets a fresh fixture: `dir` makes the files handed to the list, `ui` answers its file
// and parameter dialogs and records its messages, and `list` is the list under test.
class ListOps : public testing::Test {
 protected:
  BitmapFolder dir{"imagelist"};
  // An empty `ui.choices` makes the next file dialog come back cancelled. Each inner vector
  // answers one dialog with the files picked in it, in order.
  FakeUi ui;
  ImageList list;

  // A list of `n` VRAM entries labelled L0, L1, ...
  void fill(int n) {
    std::vector<ImageRecord> records;
    // The L-labels keep the existing entries apart from new ones, which are named Image0000,
    // Image0001 and so on by `newLabelName`.
    for (int i = 0; i < n; ++i) records.push_back(record("L" + std::to_string(i), "VRAM", 8, 8));
    list.assign(records);
  }
};

// With Image0000 and Image0002 taken, the lowest free number is 1, giving Image0001. Renaming
// entry 0 to "Mine" frees 0000. It stays the answer after Image0001 is removed, because the search
// always starts from zero.
TEST_F(ListOps, label_names_take_the_first_free_number) {
  list.assign({record("Image0000", "FROM", 8, 8), record("Image0002", "FROM", 8, 8)});
  EXPECT_EQ(list.newLabelName(), "Image0001");
  list.assign({record("image0000", "FROM", 8, 8)});
  EXPECT_EQ(list.newLabelName(), "Image0000") << "labels differing in case are different";
  list.assign({record("Image0000", "FROM", 8, 8), record("Image0001", "FROM", 8, 8)});
  EXPECT_EQ(list.newLabelName(), "Image0002");
  // A freed label is found again after later ones were handed out.
  list.setLabel(0, "Mine");
  EXPECT_EQ(list.newLabelName(), "Image0000");
  // `removeImage` acts on the selection, so the selection is set first.
  list.imgCurrent = 1;
  list.removeImage();
  EXPECT_EQ(list.newLabelName(), "Image0000");
}

// `labelUses` counts exact matches over all entries. After entry 1 is renamed from "A" to "B", the
// counts go from 2/1 to 1/2.
TEST_F(ListOps, label_uses_count_duplicates) {
  list.assign({record("A", "FROM", 8, 8), record("A", "FROM", 8, 8), record("B", "FROM", 8, 8)});
  EXPECT_EQ(list.labelUses("A"), 2);
  list.setLabel(1, "B");
  EXPECT_EQ(list.labelUses("A"), 1);
  EXPECT_EQ(list.labelUses("B"), 2);
}

// The added entry takes the next free label and the bitmap's own width and height. It also keeps
// the full path and the bare file name, is checked, goes to FROM, becomes the selection and sets
// the change mark.
TEST_F(ListOps, add_at_end_takes_the_chosen_bitmap) {
  const std::string a = dir.bmp("a.bmp", 128, 64);
  ui.choices = {{a}};
  list.addImageAtEnd(ui);
  ASSERT_EQ(list.count(), 1);
  const ImageRecord& r = list.at(0);
  EXPECT_EQ(r.imgLabel, "Image0000");
  EXPECT_EQ(r.imgFileName, "a.bmp");
  EXPECT_EQ(r.imgPath, a);
  EXPECT_EQ(r.imgX, 128);
  EXPECT_EQ(r.imgY, 64);
  EXPECT_EQ(r.imgCheck, 1);
  EXPECT_EQ(r.imgMemory, "FROM");
  EXPECT_EQ(list.imgCurrent, 0);
  EXPECT_TRUE(list.modified());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ListOps, add_cancelled_or_refused_adds_nothing) {
  fill(2);
  // Nothing is queued, so this dialog is cancelled. Cancelling shows no message, while the text
  // file queued next is refused with one.
  list.addImageAtEnd(ui);  // cancel
  ui.choices = {{dir.text("note.txt", "hello")}};
  list.addImageAtEnd(ui);
  EXPECT_EQ(labels(list), (Labels{"L0", "L1"}));
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"This is not a BMP file."}));
}

// A refused file once removed the new entry twice, taking an existing image with it.
TEST_F(ListOps, insert_of_a_refused_file_loses_no_image) {
  fill(3);
  ui.choices = {{dir.text("note.txt", "hello")}, {}};
  list.insertImage(1, ui);
  EXPECT_EQ(labels(list), (Labels{"L0", "L1", "L2"}));
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"This is not a BMP file."}));
  list.insertImage(1, ui);  // cancel
  EXPECT_EQ(labels(list), (Labels{"L0", "L1", "L2"}));
  // A cancel adds no message of its own, so only the earlier refusal is recorded.
  EXPECT_TRUE(ui.messages.size() == 1);
}

TEST_F(ListOps, insert_places_the_files_and_selects_the_entry_after) {
  fill(3);
  ui.choices = {{dir.bmp("x.bmp", 16, 8), dir.bmp("y.bmp", 16, 8)}};
  // Both files go in at index 1 in the order chosen. The selection becomes 1 + 2 = 3, which is L1,
  // the entry just past them.
  list.insertImage(1, ui);
  EXPECT_EQ(labels(list), (Labels{"L0", "Image0000", "Image0001", "L1", "L2"}));
  EXPECT_EQ(list.at(2).imgFileName, "y.bmp");
  EXPECT_EQ(list.imgCurrent, 3);
}

TEST_F(ListOps, exchange_cancel_or_refusal_keeps_the_entry) {
  // The fifth `record` argument is 0 here. `exchangeImage` reports false both for a cancel and for
  // a file that starts with "BM" but is still refused. Neither touches the entry or the change
  // mark.
  list.assign({record("Keep", "RAM", 8, 16, 0)});
  list.imgCurrent = 0;
  EXPECT_FALSE(list.exchangeImage(ui));
  ui.choices = {{dir.text("bad.bmp", "BMnot really")}};
  EXPECT_FALSE(list.exchangeImage(ui));
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.at(0).imgLabel, "Keep");
  EXPECT_EQ(list.at(0).imgX, 8);
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"This is not a BMP file."}));
  EXPECT_FALSE(list.modified());
}

TEST_F(ListOps, exchange_keeps_label_and_area_and_inserts_further_files) {
  list.assign({record("Keep", "RAM", 8, 16), record("Next", "VRAM", 8, 8)});
  list.imgCurrent = 0;
  // The first file replaces entry 0's bitmap and size but keeps its label "Keep" and memory "RAM".
  // The second file is inserted after it as a new FROM entry with its own label.
  ui.choices = {{dir.bmp("one.bmp", 24, 16), dir.bmp("two.bmp", 32, 8)}};
  EXPECT_TRUE(list.exchangeImage(ui));
  EXPECT_EQ(labels(list), (Labels{"Keep", "Image0000", "Next"}));
  EXPECT_EQ(list.at(0).imgMemory, "RAM");
  EXPECT_EQ(list.at(0).imgX, 24);
  EXPECT_EQ(list.at(0).imgFileName, "one.bmp");
  EXPECT_EQ(list.at(1).imgFileName, "two.bmp");
  EXPECT_EQ(list.at(1).imgMemory, "FROM");
}

TEST_F(ListOps, exchange_on_the_append_slot_does_nothing) {
  fill(1);
  // Index `count()` is the append slot; there is no image there to exchange, so the call returns
  // false and adds nothing.
  list.imgCurrent = 1;
  ui.choices = {{dir.bmp("one.bmp", 8, 8)}};
  EXPECT_FALSE(list.exchangeImage(ui));
  EXPECT_EQ(list.count(), 1);
}

// Insert and Insert Blank once stopped at 999 images.
TEST_F(ListOps, the_thousandth_image_can_be_inserted) {
  // 999 entries plus one insert reach the limit of 1000. Each of the four later tries, whether
  // insert, insert blank, add or drop, is refused with the same message, so exactly four messages
  // are expected.
  fill(999);
  ui.choices = {{dir.bmp("last.bmp", 8, 8)}};
  list.insertImage(0, ui);
  EXPECT_EQ(list.count(), 1000);
  EXPECT_TRUE(ui.messages.empty());
  list.insertImage(0, ui);
  list.insertBlank(0, ui);
  list.addImageAtEnd(ui);
  list.dropFilesOnForm({dir.bmp("more.bmp", 8, 8)}, ui);
  EXPECT_EQ(list.count(), 1000);
  EXPECT_EQ(ui.messages, std::vector<std::string>(4, "No more than 1000 images cannot be loaded."));

  // A blank at the append slot of a 999-entry list is still accepted once the dialog is confirmed,
  // reaching 1000.
  fill(999);
  ui.dialogAnswers = {true};
  list.insertBlank(999, ui);
  EXPECT_EQ(list.count(), 1000);
}

TEST_F(ListOps, insert_blank_set_keeps_and_cancel_removes) {
  list.assign({record("A", "FROM", 40, 16), record("B", "FROM", 8, 8)});
  // `onDialog` runs while the parameter dialog is open. It checks the proposed blank: VRAM, the
  // next free label, and the 40 x 16 size of A, which has just moved from index 0 to 1.
  ui.onDialog = [this] {
    const ImageRecord& r = list.at(list.imgCurrent);
    EXPECT_EQ(r.imgMemory, "VRAM");
    EXPECT_EQ(r.imgLabel, "Image0000");
    EXPECT_EQ(r.imgX, 40) << "the dialog proposes the size of the entry that moved up";
    EXPECT_EQ(r.imgY, 16);
  };
  // The first dialog is confirmed and keeps the blank; the second is refused and removes it again.
  // Both leave the selection at 1, and `ui.dialogs` counts the two dialogs shown.
  ui.dialogAnswers = {true, false};
  list.insertBlank(0, ui);
  EXPECT_EQ(labels(list), (Labels{"Image0000", "A", "B"}));
  EXPECT_EQ(list.imgCurrent, 1);
  ui.onDialog = nullptr;
  list.insertBlank(1, ui);
  EXPECT_EQ(labels(list), (Labels{"Image0000", "A", "B"}));
  EXPECT_EQ(list.imgCurrent, 1);
  EXPECT_EQ(ui.dialogs, 2);
}

// The change mark follows the content: an edit that was undone, or the allocation placing an image, is no
// change. It once stayed set after any edit, so Ins_Blank and Cancel asked to save an unchanged list.
struct MarkCase {
  const char* name;
  std::function<void(ImageList&, FakeUi&)> edit;
  bool modified;
};
// In every case the list holds V (VRAM, address 32) at index 0 and F (FROM, 0) at index 1, with
// the append slot at index 2.
const MarkCase kMarks[] = {
    {"insert_blank_cancelled",
     [](ImageList& l, FakeUi& ui) {
       l.imgCurrent = 1;
       l.insertBlank(1, ui);
     },
     false},
    {"insert_blank_set",
     [](ImageList& l, FakeUi& ui) {
       ui.dialogAnswers = {true};
       l.insertBlank(0, ui);
     },
     true},
    {"label_changed_and_back",
     [](ImageList& l, FakeUi&) {
       l.setLabel(0, "Other");
       l.setLabel(0, "V");
     },
     false},
    {"memory_changed_and_back",
     [](ImageList& l, FakeUi&) {
       l.setMemory(1, "RAM");
       l.setMemory(1, "FROM");
     },
     false},
    {"placed_address_is_the_allocations", [](ImageList& l, FakeUi&) { l.place(1, 3, 512); }, false},
    {"vram_address_typed", [](ImageList& l, FakeUi&) { l.setAddress(0, 64); }, true},
    {"check_changed", [](ImageList& l, FakeUi&) { l.setCheck(1, 0); }, true},
    {"size_changed", [](ImageList& l, FakeUi&) { l.setSize(1, 16, 16); }, true},
    {"entry_removed", [](ImageList& l, FakeUi&) { l.removeImage(); }, true},
    {"append_slot_filled_only", [](ImageList& l, FakeUi&) { l.setMemory(2, "VRAM"); }, false},
};

class ChangeMark : public testing::TestWithParam<MarkCase> {};

TEST_P(ChangeMark, follows_the_content) {
  ImageList list;
  FakeUi ui;
  list.assign({record("V", "VRAM", 8, 8, 32), record("F", "FROM", 8, 8, 0)});
  GetParam().edit(list, ui);
  EXPECT_EQ(list.modified(), GetParam().modified);
  // Whatever the edit did, `markSaved` clears the mark.
  list.markSaved();
  EXPECT_FALSE(list.modified());
}

// The name generator turns each case's `name` into its test name.
INSTANTIATE_TEST_SUITE_P(edits, ChangeMark, testing::ValuesIn(kMarks),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ListOps, insert_blank_far_down_scrolls) {
  fill(20);
  list.imgTop = 0;
  ui.dialogAnswers = {true};
  list.insertBlank(7, ui);
  EXPECT_EQ(list.imgCurrent, 8);
  EXPECT_EQ(list.imgTop, 1);
}

// The vacated slot once kept the removed image's file, size and area for the append slot.
TEST_F(ListOps, remove_clears_the_whole_slot) {
  list.assign({record("A", "FROM", 8, 8), record("B", "RAM", 64, 32)});
  list.imgCurrent = 1;
  // Removing the last entry leaves the selection at index 1, which is now the append slot. Every
  // field of that slot is empty or zero.
  list.removeImage();
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.imgCurrent, 1) << "the selection is the append slot";
  const ImageRecord& slot = list.at(1);
  EXPECT_EQ(slot.imgLabel, "");
  EXPECT_EQ(slot.imgMemory, "");
  EXPECT_EQ(slot.imgX, 0);
  EXPECT_EQ(slot.imgY, 0);
  list.removeImage();  // on the append slot: nothing
  EXPECT_EQ(list.count(), 1);
  list.imgCurrent = 0;
  list.removeImage();
  EXPECT_EQ(list.count(), 0);
}

TEST_F(ListOps, append_slot_filled_then_appended) {
  fill(1);
  // Editing the append slot does not count it as an entry. `appendSlot` then makes it entry 1,
  // keeping its VRAM, and opens a new empty slot at 2.
  list.setMemory(1, "VRAM");
  list.setSize(1, 16, 8);
  EXPECT_EQ(list.count(), 1);
  list.appendSlot();
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.at(1).imgMemory, "VRAM");
  EXPECT_EQ(list.at(2).imgMemory, "");
}

TEST_F(ListOps, drop_on_form_appends_bitmaps_and_skips_others_silently) {
  fill(8);
  // The text file is skipped with no message, and the two bitmaps are labelled in drop order. The
  // selection ends on the last one added, index 9, with top at 2.
  list.dropFilesOnForm({dir.bmp("a.bmp", 8, 8), dir.text("x.txt", "x"), dir.bmp("b.bmp", 8, 8, 24)}, ui);
  EXPECT_EQ(labels(list), (Labels{"L0", "L1", "L2", "L3", "L4", "L5", "L6", "L7", "Image0000", "Image0001"}));
  EXPECT_EQ(list.at(9).imgFileName, "b.bmp");
  EXPECT_EQ(list.imgCurrent, 9);
  EXPECT_EQ(list.imgTop, 2);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ListOps, drop_on_image_inserts_in_order) {
  fill(3);
  list.dropFilesOnImage(1, {dir.bmp("a.bmp", 8, 8), dir.bmp("b.bmp", 8, 8)}, ui);
  EXPECT_EQ(labels(list), (Labels{"L0", "Image0000", "Image0001", "L1", "L2"}));
  EXPECT_EQ(list.at(2).imgFileName, "b.bmp");
  EXPECT_EQ(list.imgCurrent, 3);
  // Index 99 lies past the append slot of the 5-entry list, so c.bmp lands at the end, index 5.
  list.dropFilesOnImage(99, {dir.bmp("c.bmp", 8, 8)}, ui);
  EXPECT_EQ(list.at(5).imgFileName, "c.bmp");
}

TEST_F(ListOps, drop_stops_when_the_list_is_full) {
  fill(999);
  // Only a.bmp fits below the limit. The drop stops at b.bmp with a single message, not one per
  // remaining file.
  list.dropFilesOnImage(0, {dir.bmp("a.bmp", 8, 8), dir.bmp("b.bmp", 8, 8)}, ui);
  EXPECT_EQ(list.count(), 1000);
  EXPECT_EQ(list.at(0).imgFileName, "a.bmp");
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"No more than 1000 images cannot be loaded."}));
}

// An image beyond 32767 bytes was outside what the list can hold; it is refused where it enters.
TEST_F(ListOps, too_large_bitmaps_are_refused_with_their_names) {
  // Taking the size as X × Y / 8 bytes, 4096 x 72 gives 36864 and is refused, while 4095 x 64
  // gives 32760 and is kept. The drop goes on after a refusal, and the message names the refused
  // file.
  list.dropFilesOnForm({dir.bmp("big.bmp", 4096, 72), dir.bmp("ok.bmp", 4095, 64)}, ui);
  ASSERT_EQ(list.count(), 1);
  EXPECT_EQ(list.at(0).imgFileName, "ok.bmp");
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"Image is too large.\nbig.bmp"}));
  ui.messages.clear();
  ui.choices = {{dir.bmp("big.bmp", 4096, 72)}};
  list.addImageAtEnd(ui);
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(ui.messages, (std::vector<std::string>{"Image is too large.\nbig.bmp"}));
}

TEST_F(ListOps, height_off_the_bands_is_taken_with_a_note) {
  // A height of 12 is kept as is, with a note naming the file. A height of 16 is a multiple of 8
  // and adds no note.
  list.dropFilesOnForm({dir.bmp("tall.bmp", 16, 12), dir.bmp("even.bmp", 16, 16)}, ui);
  ASSERT_EQ(list.count(), 2);
  EXPECT_EQ(list.at(0).imgY, 12);
  EXPECT_EQ(ui.messages, (std::vector<std::string>{
                             "The height is not a multiple of 8; the rows below the last 8 are not used:\n"
                             "tall.bmp"}));
}

// A label typed into the append slot stays there until an entry comes at the slot's place, which takes it;
// edits elsewhere leave it.
struct SlotLabelCase {
  const char* name;
  int selected;  // before the edit; 3 is the append slot
  // Receives the fixture's list, its UI and its folder, so a case can create the bitmaps it needs.
  std::function<void(ImageList&, FakeUi&, const BitmapFolder&)> edit;
  // The labels of the entries expected after the edit, not counting the append slot.
  Labels labels;
  // The label expected in the append slot after the edit: "Logo" where it stayed, empty where an
  // entry took it.
  std::string slotLabel;
};
const SlotLabelCase kSlotLabels[] = {
    {"remove_of_another_entry", 1, [](ImageList& l, FakeUi&, const BitmapFolder&) { l.removeImage(); },
     Labels{"L0", "L2"}, "Logo"},
    {"blank_cancelled", 1,
     [](ImageList& l, FakeUi&, const BitmapFolder&) {
       // A new FakeUi with no answers queued, so the parameter dialog is cancelled.
       FakeUi cancel;
       l.insertBlank(l.imgCurrent, cancel);
     },
     Labels{"L0", "L1", "L2"}, "Logo"},
    {"blank_cancelled_on_the_slot", 3,
     [](ImageList& l, FakeUi&, const BitmapFolder&) {
       FakeUi cancel;
       l.insertBlank(l.imgCurrent, cancel);
     },
     Labels{"L0", "L1", "L2"}, "Logo"},
    {"blank_set_on_the_slot", 3,
     [](ImageList& l, FakeUi& ui, const BitmapFolder&) {
       ui.dialogAnswers = {true};
       l.insertBlank(l.imgCurrent, ui);
     },
     Labels{"L0", "L1", "L2", "Logo"}, ""},
    {"image_inserted_on_the_slot", 3,
     [](ImageList& l, FakeUi& ui, const BitmapFolder& dir) {
       ui.choices = {{dir.bmp("a.bmp", 8, 8), dir.bmp("b.bmp", 8, 8)}};
       l.insertImage(l.imgCurrent, ui);
     },
     Labels{"L0", "L1", "L2", "Logo", "Image0000"}, ""},
    {"image_inserted_elsewhere", 1,
     [](ImageList& l, FakeUi& ui, const BitmapFolder& dir) {
       ui.choices = {{dir.bmp("a.bmp", 8, 8)}};
       l.insertImage(l.imgCurrent, ui);
     },
     Labels{"L0", "Image0000", "L1", "L2"}, "Logo"},
    {"image_added", 1,
     [](ImageList& l, FakeUi& ui, const BitmapFolder& dir) {
       ui.choices = {{dir.bmp("a.bmp", 8, 8)}};
       l.addImageAtEnd(ui);
     },
     Labels{"L0", "L1", "L2", "Logo"}, ""},
    {"dropped_on_the_slot", 1,
     [](ImageList& l, FakeUi& ui, const BitmapFolder& dir) {
       l.dropFilesOnImage(3, {dir.bmp("a.bmp", 8, 8)}, ui);
     },
     Labels{"L0", "L1", "L2", "Logo"}, ""},
    {"dropped_on_the_window", 1,
     [](ImageList& l, FakeUi& ui, const BitmapFolder& dir) {
       l.dropFilesOnForm({dir.bmp("a.bmp", 8, 8)}, ui);
     },
     Labels{"L0", "L1", "L2", "Logo"}, ""},
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const SlotLabelCase& c, std::ostream* os) {
  *os << c.name;
}

// Combines the ListOps fixture (dir, ui, list, fill) with a parameter, so each case starts from
// the same three L-entries.
class SlotLabel : public ListOps, public testing::WithParamInterface<SlotLabelCase> {};

TEST_P(SlotLabel, stays_until_an_entry_comes_there) {
  const SlotLabelCase& c = GetParam();
  fill(3);
  list.setLabel(3, "Logo");
  list.imgCurrent = c.selected;
  c.edit(list, ui, dir);
  EXPECT_EQ(labels(list), c.labels);
  // `at(count())` reads the append slot itself.
  EXPECT_EQ(list.at(list.count()).imgLabel, c.slotLabel);
}

INSTANTIATE_TEST_SUITE_P(edits, SlotLabel, testing::ValuesIn(kSlotLabels),
                         [](const auto& i) { return std::string(i.param.name); });

// An entry's identity follows it as entries come and go before it; the append slot's goes to the entry that
// comes at its place, and a given-up blank hands it back.
TEST_F(ListOps, identities_follow_their_entries) {
  fill(3);
  const ImageList::EntryId second = list.idAt(1);
  const ImageList::EntryId slot = list.idAt(3);
  // With 3 entries the slot is index 3; index 4 lies beyond it and has no identity.
  EXPECT_EQ(list.idAt(4), ImageList::kNoEntry);
  ui.choices = {{dir.bmp("a.bmp", 8, 8)}};
  list.insertImage(0, ui);
  EXPECT_EQ(list.indexOf(second), 2);
  list.imgCurrent = 4;
  list.insertBlank(4, ui);  // cancelled
  EXPECT_EQ(list.indexOf(slot), 4);
  ui.choices = {{dir.bmp("b.bmp", 8, 8)}};
  // The added image takes over the slot's identity at 4, and the new slot at 5 gets a fresh one.
  list.addImageAtEnd(ui);
  EXPECT_EQ(list.indexOf(slot), 4) << "the added image is the slot that was";
  EXPECT_NE(list.idAt(5), slot);
  list.imgCurrent = 2;
  // Removing index 2 drops the second entry's identity and moves the former slot from 4 to 3.
  list.removeImage();
  EXPECT_EQ(list.indexOf(second), -1);
  EXPECT_EQ(list.indexOf(slot), 3);
  list.assign({record("A", "FROM", 8, 8)});
  EXPECT_EQ(list.indexOf(slot), -1) << "a new list has entries of its own";
}

TEST_F(ListOps, the_compiler_view_reads_entries_and_guards_slots) {
  // `place(0, 1, 512)` sets entry 0's page and address, which the view reports as `imgPage` 1 and
  // `imgAddress` 512.
  list.assign({record("Logo", "F 1", 128, 64, 0)});
  list.place(0, 1, 512);
  const ImageListView& view = list;
  EXPECT_EQ(view.imgCount(), 1);
  const ImageEntry e = view.image(0);
  EXPECT_EQ(e.imgLabel, "Logo");
  EXPECT_EQ(e.imgX, 128);
  EXPECT_EQ(e.imgY, 64);
  EXPECT_EQ(e.imgPage, 1);
  EXPECT_EQ(e.imgMemory, "F 1");
  EXPECT_EQ(e.imgAddress, 512);
  // Indexes up to 1000 can be read, and those without an entry come back empty. 1001 is out of
  // range and throws.
  EXPECT_EQ(view.image(1000).imgLabel, "");
  EXPECT_THROW(view.image(1001), std::out_of_range);
}

}  // namespace
}  // namespace kelmore::imagetool
