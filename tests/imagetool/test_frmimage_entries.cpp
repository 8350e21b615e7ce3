// The image tool window's frames show entries: every edit, the selection, the highlight and the focus stay
// with the entry whatever moves under the frames. A generated test drives the real window (clicks, memory
// choices, the wheel, the scroll bar, the Edit commands, drops and typing) and checks every step against a
// plain model of the list, the selection and the focus; the named cases run the same steps.
// Layer: tests (Qt).
//
// Run by hand with KELMORE_FRAMES_SEED=<n> (and KELMORE_FRAMES_SEQUENCES=<n>) for other sequences.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../common/bmpfile.h"
#include "../common/tempfolder.h"
#include "../widgets/scriptedprompter.h"
#include "imagetool/frmenterparam.h"
#include "imagetool/frmimage.h"

namespace kelmore::imagetool {
namespace {

// Checks the image tool window's frames by running each step on the real FrmImage and on Model, a
// plain rebuild of the list, the append slot, the selection, the top frame and the focus, then
// comparing the two after every step. The model applies a step first and returns how many
// parameter and file dialogs it should open. DialogWatch and CountingPrompter answer and count
// those dialogs while act drives the window with mouse, wheel, keys and drops. compare walks the
// list, the slot's label, the selection and top, every frame's boxes and the focus. report prints
// the step history on the first difference.
constexpr int kFrames = ImageList::kFrames;
// Default seed and number of sequences. The variables read by fromEnvironment override them, so a
// failing run can be replayed from the seed in its header.
constexpr std::uint32_t kSuiteSeed = 20240611;
constexpr int kSuiteSequences = 40;
constexpr int kStepsPerSequence = 30;

// --- steps ---

enum class Op {
  ClickLabel,
  ClickAddress,
  ClickCheck,
  ClickFrame,
  ChooseArea,
  Wheel,
  ScrollArrow,
  ScrollPage,
  ScrollDrag,
  Insert,
  Remove,
  InsBlank,
  Add,
  Exchange,
  Type,
  DropOnFrame,
  DropOnWindow,
};

enum class WheelOver { Frame, LabelBox, MemoryBox };

// One user action. Each builder below sets only the fields its op uses, and the other fields keep
// their defaults.
struct Step {
  Op op;
  int frame = 0;       // clicked, wheeled over or dropped on
  int amount = 0;      // the scroll direction (+1 down, -1 up), or the value dragged to
  int file = -1;       // the bitmap chosen or dropped; -1: the file dialog is cancelled
  bool set = true;     // the answer to a parameter dialog, where one opens
  std::string text{};  // the area chosen, or the keys typed
  WheelOver over = WheelOver::Frame;
};

Step clickLabel(int frame) {
  return {.op = Op::ClickLabel, .frame = frame};
}
Step clickAddress(int frame, bool set = true) {
  return {.op = Op::ClickAddress, .frame = frame, .set = set};
}
Step clickCheck(int frame) {
  return {.op = Op::ClickCheck, .frame = frame};
}
Step clickFrame(int frame) {
  return {.op = Op::ClickFrame, .frame = frame};
}
Step chooseArea(int frame, std::string area, bool set = true) {
  return {.op = Op::ChooseArea, .frame = frame, .set = set, .text = std::move(area)};
}
Step wheel(WheelOver over, int frame, int down) {
  return {.op = Op::Wheel, .frame = frame, .amount = down, .over = over};
}
Step scrollArrow(int down) {
  return {.op = Op::ScrollArrow, .amount = down};
}
Step scrollPage(int down) {
  return {.op = Op::ScrollPage, .amount = down};
}
Step scrollDrag(int value) {
  return {.op = Op::ScrollDrag, .amount = value};
}
Step insert(int file) {
  return {.op = Op::Insert, .file = file};
}
Step remove() {
  return {.op = Op::Remove};
}
Step insBlank(bool set) {
  return {.op = Op::InsBlank, .set = set};
}
Step add(int file) {
  return {.op = Op::Add, .file = file};
}
Step exchange(int file) {
  return {.op = Op::Exchange, .file = file};
}
Step type(std::string keys) {
  return {.op = Op::Type, .text = std::move(keys)};
}
Step dropOnFrame(int frame, int file) {
  return {.op = Op::DropOnFrame, .frame = frame, .file = file};
}
Step dropOnWindow(int file) {
  return {.op = Op::DropOnWindow, .file = file};
}

// Renders a step as one line of the failure report. A file index of -1 reads "cancel", and any
// other index reads as the bitmap SetUp wrote for it, so 2 reads p2.bmp.
std::string describe(const Step& s) {
  const auto file = [&] {
    return s.file < 0 ? std::string("cancel") : "p" + std::to_string(s.file) + ".bmp";
  };
  const char* answer = s.set ? "Set" : "Cancel";
  const char* way = s.amount > 0 ? "down" : "up";
  std::ostringstream out;
  switch (s.op) {
    case Op::ClickLabel:
      out << "click label box " << s.frame;
      break;
    case Op::ClickAddress:
      out << "click address box " << s.frame << " (" << answer << ")";
      break;
    case Op::ClickCheck:
      out << "click check box " << s.frame;
      break;
    case Op::ClickFrame:
      out << "click frame " << s.frame;
      break;
    case Op::ChooseArea:
      out << "choose \"" << s.text << "\" in memory box " << s.frame << " (" << answer << ")";
      break;
    case Op::Wheel:
      out << "wheel " << way << " over "
          << (s.over == WheelOver::Frame      ? "frame "
              : s.over == WheelOver::LabelBox ? "label box "
                                              : "memory box ")
          << s.frame;
      break;
    case Op::ScrollArrow:
      out << "scroll bar arrow " << way;
      break;
    case Op::ScrollPage:
      out << "scroll bar page " << way;
      break;
    case Op::ScrollDrag:
      out << "scroll bar dragged to " << s.amount;
      break;
    case Op::Insert:
      out << "Insert " << file();
      break;
    case Op::Remove:
      out << "DEL";
      break;
    case Op::InsBlank:
      out << "Ins_Blank (" << answer << ")";
      break;
    case Op::Add:
      out << "Add " << file();
      break;
    case Op::Exchange:
      out << "Exchange " << file();
      break;
    case Op::Type:
      out << "type \"" << s.text << "\"";
      break;
    case Op::DropOnFrame:
      out << "drop " << file() << " on frame " << s.frame;
      break;
    case Op::DropOnWindow:
      out << "drop " << file() << " on the window";
      break;
  }
  return out.str();
}

// --- the model ---

// The boxes of a frame that take the focus.
enum class Box { Label, Memory, Address, Check };
// Every box, in the order that start, compare and the focus search try them.
constexpr Box kBoxes[] = {Box::Label, Box::Memory, Box::Address, Box::Check};

const char* boxName(Box b) {
  switch (b) {
    case Box::Label:
      return "the label box";
    case Box::Memory:
      return "the memory box";
    case Box::Address:
      return "the address box";
    case Box::Check:
      return "the check box";
  }
  return "";
}

// One image as the model keeps it. check 1 shows as checked, 2 as partly checked and anything else
// as unchecked, as redraw maps it.
struct Entry {
  std::string label{};
  std::string memory{};
  std::string path{};  // "" for an entry without a bitmap
  int check = 1;
  // Identity that lets the focus follow an entry across inserts, removals and scrolling. Ids are
  // handed out from 1, so 0 never names an entry.
  int id = 0;
};

// What a step opens.
struct Opens {
  int dialogs = 0;      // "VRAM Image setting"
  int fileDialogs = 0;  // the open dialog for bitmaps
};

// The list, the selection, the top frame and the focus as the user sees them, with the operations the
// window offers, written out plainly.
class Model {
 public:
  // The real entries in list order. Index count() stands for the append slot, shown after the last
  // entry.
  std::vector<Entry> entries;
  Entry slot;  // the append slot
  // Selected index, from 0 to count(). count() selects the append slot.
  int current = 0;
  // Index of the entry shown in frame 0. redraw keeps it within 0 to topMax().
  int top = 0;
  // In box `box` of entry `id` (the slot's id for the slot), or of `frame` when it shows no entry, or
  // nowhere in the frames.
  struct Focus {
    // The id of the entry or slot holding the focus. It is 0 when the focus is in a frame that
    // shows nothing, and then frame names that frame. With frame -1 as well, the focus is outside
    // the frames.
    int id = 0;
    int frame = -1;
    Box box = Box::Label;
  } focus;
  // What each frame's check box should show. ClickCheck flips one of these without a redraw, and
  // every redraw recomputes them all.
  std::array<Qt::CheckState, kFrames> shownCheck{};

  // Numbers the entries 1, 2, ... in order and gives the slot the next id, so ids stay unique and
  // nonzero. The slot starts unchecked, and redraw clamps the starting selection and top and fills
  // shownCheck.
  Model(std::vector<Entry> list, int top0, int current0, std::vector<std::string> choices,
        std::vector<std::string> files, int wheelLines)
      : entries(std::move(list)),
        current(current0),
        top(top0),
        choices_(std::move(choices)),
        files_(std::move(files)),
        wheelLines_(wheelLines) {
    for (Entry& e : entries) e.id = nextId_++;
    slot.check = 0;
    slot.id = nextId_++;
    redraw();
  }

  // The focus in box `box` of frame `frame`, before any step.
  void focusIn(int frame, Box box) { focusOn(frame, box); }

  int count() const { return static_cast<int>(entries.size()); }
  // The largest top. With 12 entries it is 5, which leaves entries 5 to 11 in view and the append
  // slot at index 12 seven frames below the top. Lists shorter than kFrames never scroll.
  int topMax() const { return count() < kFrames ? 0 : count() - 7; }
  // Any index at or past count() reads the slot, so callers that mean a real entry test n <
  // count() first.
  const Entry& at(int n) const { return n < count() ? entries[static_cast<std::size_t>(n)] : slot; }
  Entry& at(int n) { return n < count() ? entries[static_cast<std::size_t>(n)] : slot; }
  // Position of an id: count() for the slot, and -1 for an entry no longer in the list. redraw
  // takes -1 to mean the focus leaves the frames.
  int indexOf(int id) const {
    if (id == slot.id) return count();
    for (int n = 0; n < count(); ++n)
      if (entries[static_cast<std::size_t>(n)].id == id) return n;
    return -1;
  }
  const std::vector<std::string>& choices() const { return choices_; }

  // First free name of the form Image0000, Image0001, ... among the entries' labels; the slot's
  // label is not checked. With labels A, B and C it returns Image0000.
  std::string newLabel() const {
    for (int n = 0;; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "Image%04d", n);
      bool used = false;
      for (const Entry& e : entries) used = used || e.label == name;
      if (!used) return name;
    }
  }

  // Applies a step as the window should and returns the dialogs it must open. Each frame number
  // becomes the index top + frame, which lies past the slot for frames below it. Steps that reach
  // the final redraw re-clamp the selection and top and move the focus with its entry.
  Opens apply(const Step& s) {
    Opens opens;
    const int n = top + s.frame;
    switch (s.op) {
      case Op::ClickLabel:
        // The focus lands before the selection moves. A click below the slot selects the slot,
        // because select clamps to count().
        focusOn(s.frame, Box::Label);
        select(n);
        break;
      case Op::ClickFrame:
        // A click on the frame itself selects its entry but leaves the focus where it was.
        select(n);
        break;
      case Op::ClickAddress:
        focusOn(s.frame, Box::Address);
        select(n);
        // The dialog's Set stores the entry's own values.
        if (current < count() && at(current).memory == "VRAM") opens.dialogs = 1;
        break;
      case Op::ClickCheck: {
        focusOn(s.frame, Box::Check);
        // Flips what the box shows, so a partly checked box (a VRAM entry or a frame past the
        // entries) becomes checked. The entry or slot under the box takes 1 or 0; a frame past the
        // slot changes only its box.
        Qt::CheckState& shown = shownCheck[static_cast<std::size_t>(s.frame)];
        shown = shown == Qt::Checked ? Qt::Unchecked : Qt::Checked;
        if (n <= count()) at(n).check = shown == Qt::Checked ? 1 : 0;
        return opens;  // no redraw
      }
      case Op::ChooseArea:
        focusOn(s.frame, Box::Memory);
        opens.dialogs = chooseArea(s.frame, s.text, s.set);
        break;
      case Op::Wheel:
        // One wheel notch moves the platform's wheel lines, capped at kFrames when the model is
        // built. A page moves kFrames lines and a drag goes straight to its value. scrollBy clamps
        // each of them.
        return scrollBy(s.amount * wheelLines_);
      case Op::ScrollArrow:
        return scrollBy(s.amount);
      case Op::ScrollPage:
        return scrollBy(s.amount * kFrames);
      case Op::ScrollDrag:
        return scrollBy(s.amount - top);
      case Op::Insert: {
        // The file dialog opens even when it is cancelled. Before it opens, a selection more than
        // 7 rows below the top pulls the top down by one. With a file, the new entry goes in at
        // the selection and the selection moves just past it: top 0 and selection 7 give an entry
        // at 7, selection 8 and top 1.
        const int position = std::clamp(current, 0, count());
        current = position;
        if (current - top > 7) top += 1;
        opens.fileDialogs = 1;
        if (s.file >= 0) {
          put(position, bitmap(s.file));
          current = position + 1;
          if (current - top > 7) top = current - 7;
        }
        break;
      }
      case Op::Remove:
        // DEL on the slot does nothing. Otherwise the selection keeps its index, so it lands on
        // the next entry, or on the slot after the last one. A focus on the removed entry leaves
        // the frames in redraw.
        if (current < count()) entries.erase(entries.begin() + current);
        break;
      case Op::InsBlank: {
        // The parameter dialog opens either way. Set puts a blank VRAM entry at the selection,
        // labelled by the slot's typed label when it lands at the slot's place, otherwise by
        // newLabel. With top 0 and selection 7, position 7 exceeds 6, so the top goes to 8 - 7 = 1
        // and the new selection 8 stays in view.
        const int position = std::clamp(current, 0, count());
        opens.dialogs = 1;
        current = position;
        if (s.set) {
          put(position, {.label = "", .memory = "VRAM", .path = "", .check = 1});
          current = position + 1;
          if (position - top > 6) top = current - 7;
        }
        if (current - top > 7) top += 1;
        break;
      }
      case Op::Add:
        // Add first scrolls to the end and selects the slot, so even a cancelled Add leaves those
        // changes. A chosen file then fills the slot's place, and current, still the old count(),
        // names the new entry.
        top = std::max(count() - 7, 0);
        current = count();
        opens.fileDialogs = 1;
        if (s.file >= 0) {
          put(count(), bitmap(s.file));
          top = std::max(current - 7, top);
        }
        break;
      case Op::Exchange:
        if (current == count()) return opens;  // nothing, not even a redraw
        opens.fileDialogs = 1;
        if (s.file >= 0) {
          Entry& e = at(current);
          // Exchange keeps the entry's other values. A missing label gets a new one and a missing
          // area becomes FROM; any other area, VRAM included, stays. The entry ends up checked.
          if (e.label.empty()) e.label = newLabel();
          e.path = files_[static_cast<std::size_t>(s.file)];
          if (e.memory.empty()) e.memory = "FROM";
          e.check = 1;
        }
        break;
      case Op::Type:
        // Keys go to the label box of the entry or slot that holds the focus. A focus in another
        // box, or in a frame past the slot, changes no entry.
        if (focus.id != 0 && focus.box == Box::Label) at(indexOf(focus.id)).label += s.text;
        return opens;  // no redraw
      case Op::DropOnFrame: {
        // A drop below the slot lands at the slot's place. The selection then moves past the new
        // entry, as with Insert.
        const int position = std::clamp(n, 0, count());
        put(position, bitmap(s.file));
        current = position + 1;
        if (current - top > 7) top = current - 7;
        break;
      }
      case Op::DropOnWindow:
        // A drop outside the frames appends at the slot's place and selects the new last entry.
        // With 3 entries the new one becomes entry 3, it is selected, and the top stays 0.
        put(count(), bitmap(s.file));
        current = count() - 1;
        top = std::max(count() - 1 - 7, 0);
        break;
    }
    redraw();
    return opens;
  }

 private:
  // A fresh FROM entry for bitmap `file`, with its label left empty for put to fill.
  Entry bitmap(int file) const {
    return {.label = "", .memory = "FROM", .path = files_[static_cast<std::size_t>(file)], .check = 1};
  }

  // An entry put at the append slot's place is the entry the slot became: its identity and its label.
  void put(int position, Entry e) {
    // The new entry takes a fresh id. At the slot's place it swaps that id with the slot, so a
    // focus on the slot follows into the new entry while the slot carries on with the fresh id. A
    // slot labelled Logo that has the focus thus becomes an entry labelled Logo with the focus,
    // and keys typed next extend that label.
    e.id = nextId_++;
    if (position == count()) {
      if (e.label.empty()) e.label = std::exchange(slot.label, {});
      std::swap(e.id, slot.id);
    }
    // The entry gets Image0000 and so on only when neither it nor the slot had a label.
    if (e.label.empty()) e.label = newLabel();
    entries.insert(entries.begin() + position, std::move(e));
  }

  void focusOn(int frame, Box box) {
    const int n = top + frame;
    // A frame showing an entry or the slot ties the focus to that id. A frame past the slot
    // records only the frame.
    focus = n <= count() ? Focus{at(n).id, -1, box} : Focus{0, frame, box};
  }
  // A frame below the slot selects the slot.
  void select(int n) { current = std::min(n, count()); }

  // Scrolling never moves the selection and opens no dialog. When the clamped top is unchanged, as
  // with a wheel up at top 0, nothing is redrawn.
  Opens scrollBy(int lines) {
    const int to = std::clamp(top + lines, 0, topMax());
    if (to != top) {
      top = to;
      redraw();
    }
    return {};
  }

  // A choice from frame `frame`'s memory box; the number of dialogs it opens.
  int chooseArea(int frame, const std::string& area, bool set) {
    const int n = top + frame;
    // A frame past the slot takes no choice: the slot is selected and nothing else changes.
    if (n > count()) {
      current = count();
      return 0;
    }
    current = n;
    const std::string before = at(n).memory;
    at(n).memory = area;
    const bool vram = area == "VRAM";
    // A bitmap entry takes any area but VRAM without a dialog.
    if (!vram && !at(n).path.empty()) {
      current = top + frame;
      return 0;
    }
    // A blank entry or the slot goes through the dialog and gets a label first. Set on the slot
    // turns the slot into a real entry at the end, keeping its id and so the focus, and starts a
    // new unchecked slot.
    if (at(n).label.empty()) at(n).label = newLabel();
    if (set) {
      if (current == count()) {
        Entry filled = std::exchange(slot, Entry{.check = 0, .id = nextId_++});
        entries.push_back(std::move(filled));
        current += 1;
        if (current - top > 7) top += 1;
      }
    } else if (vram) {
      at(n).memory = before;
    }
    // A non-VRAM choice leaves the selection on the frame it was chosen in. A VRAM choice set on
    // the slot leaves the selection on the new slot.
    if (!vram) current = top + frame;
    return 1;
  }

  // Clamps the selection and top, then recomputes every frame's check box. VRAM entries and frames
  // past the entries show partly checked.
  void redraw() {
    current = std::clamp(current, 0, count());
    top = std::clamp(top, 0, topMax());
    for (int i = 0; i < kFrames; ++i) {
      const int n = top + i;
      Qt::CheckState state = Qt::PartiallyChecked;
      if (n < count() && at(n).memory != "VRAM")
        state = at(n).check == 1 ? Qt::Checked : at(n).check == 2 ? Qt::PartiallyChecked : Qt::Unchecked;
      shownCheck[static_cast<std::size_t>(i)] = state;
    }
    // The focus follows its entry, or leaves the frames.
    if (focus.id != 0) {
      // The focus is dropped when its entry was removed or scrolled out of the frames. A focus
      // held by a frame that showed nothing is dropped once that frame shows an entry or the slot,
      // so keys typed afterwards reach neither.
      const int frame = indexOf(focus.id) - top;
      if (indexOf(focus.id) < 0 || frame < 0 || frame >= kFrames) focus = {};
    } else if (focus.frame >= 0 && top + focus.frame <= count()) {
      focus = {};
    }
  }

  // The memory box's item texts as read from the window, the bitmap paths by file index, and the
  // lines moved per wheel notch.
  std::vector<std::string> choices_;
  std::vector<std::string> files_;
  int wheelLines_;
  int nextId_ = 1;
};

// --- the window under test ---

// Counts the open dialogs for bitmaps.
class CountingPrompter : public widgets::test::ScriptedPrompter {
 public:
  // Calls to the open dialog since step last reset the count. The answer still comes from the
  // scripted file names.
  int openDialogs = 0;
  QString openFileName(QWidget* parent, const QString& caption, const QString& dir,
                       const QString& filter) override {
    ++openDialogs;
    return ScriptedPrompter::openFileName(parent, caption, dir, filter);
  }
};

// Answers every "VRAM Image setting" that comes up: the ones a step expects with its answer, any other with
// Cancel, noted as unexpected.
class DialogWatch : public QObject {
 public:
  // How many of the dialogs opened by the current step get the step's answer.
  int expected = 0;
  bool set = true;
  // Dialogs shown since the last expect.
  int opened = 0;
  // Dialogs beyond the expected ones. expect never resets this count, so it adds up over the whole
  // test.
  int unexpected = 0;
  QStringList refusals;

  void expect(int dialogs, bool answer) {
    expected = dialogs;
    set = answer;
    opened = 0;
    refusals.clear();
  }

  // Filters the events of every object in the application, which includes the window's dialogs.
  DialogWatch() { qApp->installEventFilter(this); }
  ~DialogWatch() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Only the showing of a FrmEnterParam counts, and the filter never consumes an event.
    auto* dialog = qobject_cast<FrmEnterParam*>(watched);
    if (!dialog || event->type() != QEvent::Show) return false;
    ++opened;
    const bool wanted = opened <= expected;
    if (!wanted) ++unexpected;
    const bool answer = wanted && set;
    // The button is clicked from the event loop after the dialog has shown. The dialog is the
    // timer's context, so the call is dropped if the dialog goes first. A dialog still visible
    // after OK refused the values; that is noted, and the dialog is cancelled so the step can go
    // on.
    QTimer::singleShot(0, dialog, [this, dialog, answer] {
      (answer ? dialog->cmdOK : dialog->cmdCancel)->click();
      if (!dialog->isVisible()) return;
      refusals << QStringLiteral("Set refused");
      dialog->cmdCancel->click();
    });
    return false;
  }
};

// The texts of a combo box's items, in order.
std::vector<std::string> areaChoices(const QComboBox& box) {
  std::vector<std::string> choices;
  for (int k = 0; k < box.count(); ++k) choices.push_back(box.itemText(k).toStdString());
  return choices;
}

// Drives one FrmImage against the model. Members are destroyed in reverse order, so the prompter
// and the watch outlive the window.
class FramesFollowEntries : public testing::Test {
 protected:
  testkit::TempFolder dir{"kelmore-frames"};
  DialogWatch dialogs;  // outlives the window: a dialog coming up as it goes is answered too
  CountingPrompter prompter;
  QWidget mainWindow;
  QComboBox modelBox;
  std::unique_ptr<FrmImage> window;
  std::vector<std::string> files;  // p0.bmp, p1.bmp, ...
  // Built in start, once the window's memory box items and focus are known.
  std::optional<Model> model;
  // Steps run since start, listed by report.
  std::vector<Step> done;
  std::string header;  // says which run the steps belong to

  // Writes six bitmaps of different sizes, p0.bmp to p5.bmp. It then opens the window on a host
  // with an editable model box and waits until the window is active, which the focus checks and
  // typed keys need.
  void SetUp() override {
    const std::pair<int, int> sizes[] = {{16, 8}, {8, 8}, {24, 16}, {32, 8}, {8, 16}, {40, 8}};
    for (const auto& [width, height] : sizes) {
      const auto path = dir / ("p" + std::to_string(files.size()) + ".bmp");
      kelmore::testkit::BmpSpec spec;
      spec.width = width;
      spec.height = height;
      kelmore::testkit::writeFile(path, kelmore::testkit::makeBmp(spec));
      files.push_back(path.string());
    }
    modelBox.setEditable(true);
    modelBox.setEditText("PX-5200");
    window = std::make_unique<FrmImage>(widgets::ImageToolHost{&mainWindow, &modelBox, &prompter},
                                        [](const QString&) {});
    window->showTool();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  void TearDown() override {
    // The window goes first, so a dialog it opens while closing is still caught by the watch. The
    // count is checked only when nothing has failed yet, so one failure is not reported twice.
    window.reset();
    if (!HasFailure()) {
      EXPECT_EQ(dialogs.unexpected, 0) << "a parameter dialog opened as the window went";
    }
  }

  FrameControls& frame(int i) { return window->frames[static_cast<std::size_t>(i)]; }
  // The widget of box `b` in frame `i`, as compare and the focus search see it.
  QWidget* box(int i, Box b) {
    FrameControls& f = frame(i);
    switch (b) {
      case Box::Label:
        return f.txtLabel;
      case Box::Memory:
        return f.CmbPage;
      case Box::Address:
        return f.txtAdrs;
      case Box::Check:
        return f.Check1;
    }
    return nullptr;
  }

  // A list of images: the bitmaps of `files` in FROM, the others blank VRAM entries.
  void start(const std::vector<Entry>& list, int top, int current) {
    // Sets the window's list, top and selection directly and redraws it with no dialog expected,
    // so a dialog opening here fails the first report. Every record gets the same 16 by 8 size.
    // The model is then built from the same list and from frame 0's memory box items.
    std::vector<ImageRecord> records;
    for (const Entry& e : list) {
      ImageRecord r;
      r.imgLabel = e.label;
      r.imgMemory = e.memory;
      r.imgPath = e.path;
      r.imgFileName = e.path.empty() ? std::string() : std::filesystem::path(e.path).filename().string();
      r.imgX = 16;
      r.imgY = 8;
      r.imgCheck = static_cast<std::int16_t>(e.check);
      records.push_back(r);
    }
    window->list().assign(records);
    window->list().imgTop = top;
    window->list().imgCurrent = current;
    dialogs.expect(0, false);
    window->updateViewer();
    QApplication::processEvents();
    model.emplace(list, top, current, areaChoices(*frame(0).CmbPage), files,
                  std::min(QApplication::wheelScrollLines(), kFrames));
    // The focus starts wherever the window has it.
    for (int i = 0; i < kFrames; ++i)
      for (Box b : kBoxes)
        if (box(i, b) == window->focusWidget()) model->focusIn(i, b);
    done.clear();
  }

  // Runs the step on the window and on the model; the first difference between them, or "".
  std::string step(const Step& s) {
    // The step is recorded before it runs so the report lists it. The area the frame shows is read
    // before the model changes it, because choose checks the list against the area shown before
    // the step.
    done.push_back(s);
    const std::string areaShown = memoryShown(s.frame);
    // The model goes first. Its Opens tell the watch how many parameter dialogs to answer, and
    // tell the prompter whether to script the chosen file; a cancelled choice leaves the script
    // empty.
    const Opens opens = model->apply(s);
    dialogs.expect(opens.dialogs, s.set);
    prompter.openDialogs = 0;
    prompter.fileNames.clear();
    if (opens.fileDialogs > 0 && s.file >= 0) prompter.fileNames = {QString::fromStdString(files[s.file])};
    std::string problem = act(s, areaShown);
    settle();
    // From here on, any parameter dialog counts as unexpected.
    dialogs.expected = 0;
    // The checks run from act's own problem, through unexpected or missing dialogs and messages
    // the prompter recorded, to the full comparison, and the first that fails is returned.
    if (!problem.empty()) return problem;
    if (dialogs.unexpected > 0) return "a parameter dialog opened that no step opened";
    if (dialogs.opened != opens.dialogs)
      return "parameter dialogs: " + std::to_string(dialogs.opened) + ", expected " +
             std::to_string(opens.dialogs);
    if (!dialogs.refusals.isEmpty()) return "the parameter dialog refused Set";
    if (prompter.openDialogs != opens.fileDialogs)
      return "file dialogs: " + std::to_string(prompter.openDialogs) + ", expected " +
             std::to_string(opens.fileDialogs);
    if (!prompter.boxes.empty()) return "a message: " + prompter.texts().join(" | ").toStdString();
    return compare();
  }

  // As the window manager does it: a dialog or a list that closed gives the activation back to the window.
  void settle() {
    QApplication::processEvents();
    if (QApplication::activeWindow() == window.get()) return;
    window->activateWindow();
    QApplication::processEvents();
  }

  // The area the memory box of frame `i` should show.
  std::string memoryShown(int i) const {
    // The slot and the frames past it show no area.
    const int n = model->top + i;
    return n < model->count() ? model->at(n).memory : std::string();
  }

  std::string act(const Step& s, const std::string& areaShown) {
    // A step without a frame uses frame 0, and the clamp keeps any frame number within the frames.
    FrameControls& f = frame(std::clamp(s.frame, 0, kFrames - 1));
    switch (s.op) {
      case Op::ClickLabel:
        // The caret then goes to the end, where the model puts the keys typed next.
        QTest::mouseClick(f.txtLabel, Qt::LeftButton, {},
                          QPoint(f.txtLabel->width() - 4, f.txtLabel->height() / 2));
        QTest::keyClick(f.txtLabel, Qt::Key_End);
        break;
      case Op::ClickAddress:
        QTest::mouseClick(f.txtAdrs, Qt::LeftButton);
        break;
      case Op::ClickCheck:
        QTest::mouseClick(f.Check1, Qt::LeftButton, {}, QPoint(6, f.Check1->height() / 2));
        break;
      case Op::ClickFrame:
        QTest::mouseClick(f.Frame, Qt::LeftButton, {}, QPoint(2, 2));
        break;
      case Op::ChooseArea:
        return choose(*f.CmbPage, s.text, areaShown);
      case Op::Wheel: {
        QWidget* place = s.over == WheelOver::Frame      ? static_cast<QWidget*>(f.Frame)
                         : s.over == WheelOver::LabelBox ? static_cast<QWidget*>(f.txtLabel)
                                                         : static_cast<QWidget*>(f.CmbPage);
        const QPointF at(4, 4);
        // One notch per step. A step down (+1) gives an angle delta of -120, which Qt reads as
        // scrolling down.
        QWheelEvent event(at, place->mapToGlobal(at), QPoint(), QPoint(0, -120 * s.amount), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // As the platform delivers it: what the widget under the pointer ignores goes on to its parent.
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(place, &event);
        break;
      }
      case Op::ScrollArrow:
        clickScrollBar(s.amount > 0 ? QStyle::SC_ScrollBarAddLine : QStyle::SC_ScrollBarSubLine);
        break;
      case Op::ScrollPage:
        clickScrollBar(s.amount > 0 ? QStyle::SC_ScrollBarAddPage : QStyle::SC_ScrollBarSubPage);
        break;
      case Op::ScrollDrag:
        // Moves the slider as a drag would, without the mouse.
        window->VScroll1->setSliderPosition(s.amount);
        break;
      case Op::Insert:
        toolbarKey("Insert");
        break;
      case Op::Remove:
        toolbarKey("DEL");
        break;
      case Op::InsBlank:
        toolbarKey("Ins_Blank");
        break;
      case Op::Add:
        toolbarKey("Add");
        break;
      case Op::Exchange:
        toolbarKey("Exchange");
        break;
      case Op::Type: {
        // Keys reach only a widget of the active window, so an inactive window counts as a
        // difference in itself.
        if (QApplication::activeWindow() != window.get()) return "the window is not active to take keys";
        QWidget* focus = QApplication::focusWidget();
        // The keys go to whatever holds the focus, so they land where the model's focus says, or
        // outside the frames.
        QTest::keyClicks(focus ? focus : window.get(), QString::fromStdString(s.text));
        break;
      }
      case Op::DropOnFrame:
        drop(f.Frame, s.file);
        break;
      case Op::DropOnWindow:
        drop(window.get(), s.file);
        break;
    }
    return {};
  }

  // Opens the list with a click on the box's arrow and takes `area` from it with the keyboard.
  std::string choose(QComboBox& combo, const std::string& area, const std::string& areaShown) {
    QTest::mouseClick(&combo, Qt::LeftButton, {}, QPoint(combo.width() - 6, combo.height() / 2));
    QAbstractItemView* list = combo.view();
    if (!list->isVisible()) return "the memory list did not open";
    // The list's current row as it opened, compared below with the row of the area the frame
    // showed before the step.
    const int startRow = list->currentIndex().row();
    const int shownRow = combo.findText(QString::fromStdString(areaShown));
    list->setCurrentIndex(list->model()->index(combo.findText(QString::fromStdString(area)), 0));
    QTest::keyClick(list, Qt::Key_Return);
    // A box that shows no area of its list (the empty frame) may open it anywhere.
    if (shownRow >= 0 && startRow != shownRow)
      return "the memory list opened at row " + std::to_string(startRow) + ", the box shows \"" + areaShown +
             "\" (row " + std::to_string(shownRow) + ")";
    return {};
  }

  // Fills a slider style option from the bar's own state, so the style gives the same rectangle it
  // draws, then clicks the middle of the part asked for.
  void clickScrollBar(QStyle::SubControl part) {
    QScrollBar* bar = window->VScroll1;
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect rect = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
    // A page area is empty where the slider stands at its end: there is nothing to click, nor to scroll.
    if (rect.isEmpty()) return;
    QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
  }

  // Clicks the toolbar button whose action has this object name. A name with no matching action
  // clicks nothing.
  void toolbarKey(const char* name) {
    auto* bar = window->findChild<QToolBar*>();
    for (QAction* action : bar->actions())
      if (action->objectName() == QLatin1String(name))
        QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
  }

  // Carries one bitmap as a local file URL, dropped as a copy at (5, 5) in the target.
  void drop(QWidget* target, int file) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(files[static_cast<std::size_t>(file)]))});
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the widget's handler: the application only routes drops that a drag started.
    static_cast<QObject*>(target)->event(&event);
  }

  // The first way the window differs from the model, or "".
  std::string compare() {
    const Model& m = *model;
    const ImageList& list = window->list();
    std::ostringstream out;
    if (list.count() != m.count()) {
      out << "count " << list.count() << ", expected " << m.count();
      return out.str();
    }
    for (int n = 0; n < m.count(); ++n) {
      const ImageRecord& r = list.at(n);
      const Entry& e = m.at(n);
      if (r.imgLabel != e.label || r.imgMemory != e.memory || r.imgPath != e.path || r.imgCheck != e.check) {
        out << "entry " << n << " is \"" << r.imgLabel << "\" " << r.imgMemory << " " << r.imgPath
            << " check " << r.imgCheck << ", expected \"" << e.label << "\" " << e.memory << " " << e.path
            << " check " << e.check;
        return out.str();
      }
    }
    // list.at(count()) reads the window's append slot, whose typed label must match the model's
    // slot.
    if (list.at(m.count()).imgLabel != m.slot.label)
      return "the append slot's label is \"" + list.at(m.count()).imgLabel + "\", expected \"" +
             m.slot.label + "\"";
    // The scroll bar's value has to track the top as well.
    if (list.imgCurrent != m.current || list.imgTop != m.top || window->VScroll1->value() != m.top) {
      out << "selected " << list.imgCurrent << ", top " << list.imgTop << " (scroll bar "
          << window->VScroll1->value() << "), expected " << m.current << ", " << m.top;
      return out.str();
    }
    for (int i = 0; i < kFrames; ++i) {
      FrameControls& f = frame(i);
      const int n = m.top + i;
      std::ostringstream out;
      // Frames down to the slot show a label, the slot's possibly typed one, and only frames past
      // the slot are read-only. Only real entries show an area.
      const std::string label = n <= m.count() ? m.at(n).label : std::string();
      const std::string area = n < m.count() ? m.at(n).memory : std::string();
      // The highlight is the frame's window colour, and only the selected index has it, the slot
      // included.
      const bool highlighted = f.Frame->palette().color(QPalette::Window) == QColor(0x80, 0x80, 0xFF);
      if (f.txtLabel->text().toStdString() != label || f.txtLabel->isReadOnly() != (n > m.count()))
        out << "label box \"" << f.txtLabel->text().toStdString() << "\", expected \"" << label << "\"";
      else if (f.CmbPage->currentText().toStdString() != area)
        out << "memory box \"" << f.CmbPage->currentText().toStdString() << "\", expected \"" << area << "\"";
      else if (f.CmbPage->currentIndex() != f.CmbPage->findText(QString::fromStdString(area)))
        out << "memory box's item " << f.CmbPage->currentIndex() << " is not the area \"" << area
            << "\" it shows";
      else if (highlighted != (n == m.current))
        out << (highlighted ? "highlighted" : "not highlighted");
      else if (f.Check1->checkState() != m.shownCheck[static_cast<std::size_t>(i)])
        out << "check box " << f.Check1->checkState() << ", expected "
            << m.shownCheck[static_cast<std::size_t>(i)];
      else
        continue;
      return "frame " + std::to_string(i) + ": " + out.str();
    }
    return compareFocus();
  }

  // Works out the widget the model's focus points to, from its entry's frame or from its bare
  // frame, and compares it with the application's focus widget. With no model focus, any widget in
  // the frames is a difference.
  std::string compareFocus() {
    const Model& m = *model;
    if (QApplication::activeWindow() != window.get()) return "the window is not the active window";
    QWidget* focus = QApplication::focusWidget();
    QWidget* expected = nullptr;
    if (m.focus.id != 0) expected = box(m.indexOf(m.focus.id) - m.top, m.focus.box);
    if (m.focus.frame >= 0) expected = box(m.focus.frame, m.focus.box);
    const auto where = [this](QWidget* w) -> std::string {
      for (int i = 0; i < kFrames; ++i)
        for (Box b : kBoxes)
          if (w && (box(i, b) == w || box(i, b)->isAncestorOf(w)))
            return std::string(boxName(b)) + " of frame " + std::to_string(i);
      return "outside the frames";
    };
    if (expected ? focus != expected : where(focus) != "outside the frames")
      return "the focus is in " + where(focus) + ", expected in " +
             (expected ? where(expected) : "none of the frames");
    return {};
  }

  // Runs `steps`; on a difference, fails naming the run and every step up to it.
  bool run(const std::vector<Step>& steps) {
    for (const Step& s : steps)
      if (!report(step(s))) return false;
    return true;
  }
  // Also fails on a dialog that opened outside any step, for example while start redrew the
  // window. The message gives the header and every step done, numbered from 1.
  bool report(std::string problem) {
    if (problem.empty() && dialogs.unexpected > 0) problem = "a parameter dialog opened that no step opened";
    if (problem.empty()) return true;
    std::ostringstream out;
    out << header << "\nsteps:";
    for (std::size_t k = 0; k < done.size(); ++k) out << "\n  " << k + 1 << ". " << describe(done[k]);
    out << "\n" << (done.empty() ? "at the start" : "after the last step") << ": " << problem;
    ADD_FAILURE() << out.str();
    return false;
  }
};

// --- the generated test ---

// A list of `n` entries: most bitmaps in an area of their own, some blank VRAM entries, some blank entries of
// another area.
std::vector<Entry> randomList(std::mt19937& rng, int n, const std::vector<std::string>& files) {
  const char* areas[] = {"FROM", "FROM", "RAM", "F 0", "F 1-4", "F 2"};
  std::vector<Entry> list;
  for (int k = 0; k < n; ++k) {
    Entry e;
    e.label = "E" + std::to_string(k);
    // The kind runs from 0 to 9. Kinds 0 to 2 give a blank VRAM entry and kind 3 a blank entry of
    // another area. Kinds 4 to 9 give a bitmap in an area drawn from the list, where FROM, listed
    // twice, comes up twice as often.
    const unsigned kind = rng() % 10;
    e.memory = kind < 3 ? "VRAM" : areas[rng() % std::size(areas)];
    if (kind >= 4) e.path = files[rng() % files.size()];
    e.check = static_cast<int>(rng() % 2);
    list.push_back(e);
  }
  return list;
}

// Draws the frame, file, answer and direction first, then the op by weight. The weights add to 86,
// so a roll of 20 passes ClickLabel (12), ClickAddress (4) and ClickCheck (3) and lands on
// ClickFrame. A drag stays within 0 to topMax() of the model's current state.
Step randomStep(std::mt19937& rng, const Model& m, int fileCount) {
  const auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // Now and then the frame of the append slot, where it is in view.
  const int slotFrame = m.count() - m.top;
  // slotFrame is the slot's offset from the top; the slot is in view when this is below kFrames.
  const int frame = slotFrame < kFrames && pick(4) == 0 ? slotFrame : pick(kFrames);
  // One file choice in five is a cancel.
  const int file = pick(5) == 0 ? -1 : pick(fileCount);
  const bool set = pick(2) == 0;
  const int down = pick(2) == 0 ? 1 : -1;
  const char* keys[] = {"x", "yz", "q"};
  struct Weighted {
    int weight;
    Op op;
  };
  const Weighted ops[] = {
      {12, Op::ClickLabel},  {4, Op::ClickAddress}, {3, Op::ClickCheck},  {5, Op::ClickFrame},
      {10, Op::ChooseArea},  {7, Op::Wheel},        {4, Op::ScrollArrow}, {3, Op::ScrollPage},
      {2, Op::ScrollDrag},   {5, Op::Insert},       {5, Op::Remove},      {5, Op::InsBlank},
      {3, Op::Add},          {3, Op::Exchange},     {12, Op::Type},       {2, Op::DropOnFrame},
      {1, Op::DropOnWindow},
  };
  int total = 0;
  for (const Weighted& w : ops) total += w.weight;
  int roll = pick(total);
  Op op = Op::Type;
  for (const Weighted& w : ops) {
    if (roll < w.weight) {
      op = w.op;
      break;
    }
    roll -= w.weight;
  }
  switch (op) {
    case Op::ClickLabel:
      return clickLabel(frame);
    case Op::ClickAddress:
      return clickAddress(frame, set);
    case Op::ClickCheck:
      return clickCheck(frame);
    case Op::ClickFrame:
      return clickFrame(frame);
    case Op::ChooseArea:
      return chooseArea(
          frame, m.choices()[static_cast<std::size_t>(pick(static_cast<int>(m.choices().size())))], set);
    case Op::Wheel:
      return wheel(static_cast<WheelOver>(pick(3)), frame, down);
    case Op::ScrollArrow:
      return scrollArrow(down);
    case Op::ScrollPage:
      return scrollPage(down);
    case Op::ScrollDrag:
      return scrollDrag(pick(m.topMax() + 1));
    case Op::Insert:
      return insert(file);
    case Op::Remove:
      return remove();
    case Op::InsBlank:
      return insBlank(set);
    case Op::Add:
      return add(file);
    case Op::Exchange:
      return exchange(file);
    case Op::Type:
      return type(keys[pick(3)]);
    case Op::DropOnFrame:
      // Drops always carry a file, so a drawn cancel becomes p0.bmp.
      return dropOnFrame(frame, std::max(file, 0));
    case Op::DropOnWindow:
      return dropOnWindow(std::max(file, 0));
  }
  return type("x");
}

// An unset or empty variable gives `otherwise`; any other text is read with atoi.
int fromEnvironment(const char* name, int otherwise) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : otherwise;
}

// Each sequence starts from a random list of 30 to 37 entries, a top from 0 to n - 7 (which is
// topMax()), and a selection anywhere up to the slot. It checks that starting state, then runs
// kStepsPerSequence steps drawn from the model's current state. The first difference ends the
// whole test.
TEST_F(FramesFollowEntries, random_sequences_match_the_model) {
  const auto seed = static_cast<std::uint32_t>(fromEnvironment("KELMORE_FRAMES_SEED", kSuiteSeed));
  const int sequences = fromEnvironment("KELMORE_FRAMES_SEQUENCES", kSuiteSequences);
  std::mt19937 rng(seed);
  for (int k = 0; k < sequences; ++k) {
    const int n = 30 + static_cast<int>(rng() % 8);
    const int top = static_cast<int>(rng() % static_cast<unsigned>(n - 6));
    const int current = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
    start(randomList(rng, n, files), top, current);
    header = "seed " + std::to_string(seed) + ", sequence " + std::to_string(k + 1) + " (a list of " +
             std::to_string(n) + ", top " + std::to_string(top) + ", selected " + std::to_string(current) +
             ")";
    if (!report(compare())) return;
    for (int s = 0; s < kStepsPerSequence; ++s)
      if (!run({randomStep(rng, *model, static_cast<int>(files.size()))})) return;
  }
}

// --- named cases ---

struct NamedCase {
  const char* name;
  int entries;    // labelled A, B, C, ...: bitmaps in FROM
  int vramEntry;  // this one a blank VRAM entry instead; -1: none
  std::vector<Step> steps;
  std::vector<std::string> labels;  // afterwards
  // The append slot's label after the steps.
  std::string slotLabel;
  // imgCurrent after the steps.
  int selected;
};

const NamedCase kNamedCases[] = {
    // The memory box kept the choice as its item while it showed the next entry; the focus leaving it chose
    // that
    // for the entry scrolled in and selected it, so DEL removed No. 5.
    {"choice_then_wheel_then_del_removes_the_chosen_entry",
     12,
     -1,
     {chooseArea(1, "F 1"), wheel(WheelOver::Frame, 5, 1), remove()},
     {"A", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"},
     "",
     1},
    {"choice_then_scroll_bar_step_then_del_removes_the_chosen_entry",
     12,
     -1,
     {chooseArea(1, "F 1"), scrollArrow(1), remove()},
     {"A", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"},
     "",
     1},
    // "VRAM Image setting" opened by itself for the VRAM image scrolled in and took the keys.
    {"choice_then_wheel_opens_no_dialog_on_the_entry_scrolled_in",
     12,
     4,
     {chooseArea(1, "F 1"), wheel(WheelOver::MemoryBox, 1, 1), type("cd")},
     {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"},
     "",
     1},
    {"memory_list_opens_at_the_area_shown",
     12,
     -1,
     {chooseArea(2, "RAM"), scrollArrow(1), chooseArea(2, "F 2"), chooseArea(1, "F 3")},
     {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"},
     "",
     2},
    // Keys typed after an edit reach the entry whose box had the focus.
    {"keys_after_insert",
     12,
     -1,
     {clickLabel(3), insert(0), type("cd")},
     {"A", "B", "C", "Image0000", "Dcd", "E", "F", "G", "H", "I", "J", "K", "L"},
     "",
     4},
    {"keys_after_del_of_another_entry",
     12,
     -1,
     {clickLabel(3), clickFrame(1), remove(), type("cd")},
     {"A", "C", "Dcd", "E", "F", "G", "H", "I", "J", "K", "L"},
     "",
     1},
    {"keys_after_ins_blank_set",
     12,
     -1,
     {clickLabel(3), clickFrame(1), insBlank(true), type("cd")},
     {"A", "Image0000", "B", "C", "Dcd", "E", "F", "G", "H", "I", "J", "K", "L"},
     "",
     2},
    // A box past the append slot belongs to no entry, nor to the slot that Add brings into its frame.
    {"keys_in_a_frame_past_the_slot_reach_no_entry_added_there",
     1,
     -1,
     {clickLabel(3), add(0), add(1), type("cd")},
     {"A", "Image0000", "Image0001"},
     "",
     2},
    // The label typed into the frame after the last image.
    {"slot_label_stays_after_del_of_another_entry",
     3,
     -1,
     {clickLabel(3), type("Logo"), clickFrame(0), remove(), type("s")},
     {"B", "C"},
     "Logos",
     0},
    {"slot_label_stays_after_a_cancelled_ins_blank",
     3,
     -1,
     {clickLabel(3), type("Logo"), clickFrame(1), insBlank(false), type("s")},
     {"A", "B", "C"},
     "Logos",
     1},
    {"slot_label_is_the_inserted_images",
     3,
     -1,
     {clickLabel(3), type("Logo"), insert(2), type("s")},
     {"A", "B", "C", "Logos"},
     "",
     4},
    {"slot_label_is_the_image_dropped_on_its_frame",
     3,
     -1,
     {clickLabel(3), type("Logo"), dropOnFrame(3, 2)},
     {"A", "B", "C", "Logo"},
     "",
     4},
    {"slot_label_is_the_image_dropped_on_the_window",
     3,
     -1,
     {clickLabel(3), type("Logo"), dropOnWindow(2)},
     {"A", "B", "C", "Logo"},
     "",
     3},
    {"slot_label_is_the_blank_set_there",
     3,
     -1,
     {clickLabel(3), type("Logo"), insBlank(true)},
     {"A", "B", "C", "Logo"},
     "",
     4},
};

// Lets googletest show a case by its name.
void PrintTo(const NamedCase& c, std::ostream* os) {
  *os << c.name;
}

// The same fixture, run once for each case in kNamedCases.
class NamedSteps : public FramesFollowEntries, public testing::WithParamInterface<NamedCase> {};

TEST_P(NamedSteps, match_the_model) {
  const NamedCase& c = GetParam();
  std::vector<Entry> list;
  // Entry k is labelled by the k-th letter from A and uses the bitmaps in turn. The entry named by
  // vramEntry becomes a blank VRAM entry instead.
  for (int k = 0; k < c.entries; ++k) {
    Entry e{.label = std::string(1, static_cast<char>('A' + k)),
            .memory = "FROM",
            .path = files[static_cast<std::size_t>(k) % files.size()],
            .check = 1};
    if (k == c.vramEntry) e = {.label = e.label, .memory = "VRAM", .path = "", .check = 1};
    list.push_back(e);
  }
  // Every case starts at the top with the first entry selected.
  start(list, 0, 0);
  header = c.name;
  // Once every step has matched the model, the final labels, the slot's label and the selection
  // are checked against the case's own values.
  if (!report(compare()) || !run(c.steps)) return;
  std::vector<std::string> labels;
  for (const ImageRecord& r : window->list().entries()) labels.push_back(r.imgLabel);
  EXPECT_EQ(labels, c.labels);
  EXPECT_EQ(window->list().at(window->list().count()).imgLabel, c.slotLabel);
  EXPECT_EQ(window->list().imgCurrent, c.selected);
}

// Each case runs under its own name.
INSTANTIATE_TEST_SUITE_P(frmimage, NamedSteps, testing::ValuesIn(kNamedCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace kelmore::imagetool
