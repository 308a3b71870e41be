// Dialog templates shown with Qt Widgets. The dialog uses the toolkit's sans-serif font
// at 8 points, and positions are converted from dialog units with that font's base units
// (a horizontal unit is a quarter of the average character width, a vertical one an
// eighth of the character height), so that the texts fit whatever font is installed.
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>

#include "platform/dialogs/dialogs.h"

namespace {

// One entry serves one run of a Qt dialog, so several queued entries go to successive dialogs in
// the order they were queued.
struct QueuedActions {
  std::function<void(DialogControls&)> actions;
  std::vector<DialogClose> closes;
};
std::deque<QueuedActions>& Queue() {
  static std::deque<QueuedActions> queue;
  return queue;
}

// The defaults give way to the measured font before any control is placed. With x = 6 a width of
// 50 units gives 50 * 6 / 4 = 75 pixels; multiplying before dividing keeps the rounding loss below
// one pixel.
struct BaseUnits {
  int x = 6, y = 13;
  int PixelsX(int units) const { return units * x / 4; }
  int PixelsY(int units) const { return units * y / 8; }
};

// QApplication keeps referring to argc and argv after its constructor returns, so they have to be
// static. An application that exists already is used as it is, and the locale is then left alone.
QApplication& Application() {
  static int argc = 1;
  static char name[] = "brinemoor";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) {
    // Made once and kept to the end of the program: destroying it among the static
    // destructors would run after parts of the toolkit are gone.
    new QApplication(argc, argv);
    // The toolkit takes the locale from the environment; numbers in the game's files are
    // always written with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
  }
  return *static_cast<QApplication*>(QApplication::instance());
}

// Finds the live widgets by control id. The map holds plain pointers filled in by
// TemplateDialog::Place, while the dialog owns the widgets as their Qt parent. A call for an
// unknown id, or for a widget of the wrong kind, does nothing or gives an empty value.
class QtControls final : public DialogControls {
 public:
  explicit QtControls(DialogHandler& handler) : handler_(handler) {}
  std::map<int, QWidget*> widgets;

  template <class W>
  W* Get(int id) {
    // qobject_cast gives null for a widget of another class, so a wrong kind ends just like an
    // unknown id. Asking for QAbstractButton covers push buttons, check boxes and radio buttons at
    // once.
    auto it = widgets.find(id);
    return it == widgets.end() ? nullptr : qobject_cast<W*>(it->second);
  }
  void SetCheck(int id, bool checked) override {
    auto* w = Get<QAbstractButton>(id);
    // Plain push buttons are QAbstractButtons too, hence the second test. Qt clears the other
    // radio buttons with the same parent; all of them are children of the dialog, not of the
    // frames, so they form one group.
    if (w && w->isCheckable()) w->setChecked(checked);
  }
  bool GetCheck(int id) override {
    auto* w = Get<QAbstractButton>(id);
    return w && w->isChecked();
  }
  void SetText(int id, const std::string& text) override {
    const QString t = QString::fromUtf8(text.c_str());
    if (auto* e = Get<QLineEdit>(id)) {
      e->setText(t);
      // A text longer than the field shows its start, not its end.
      e->setCursorPosition(0);
    } else if (auto* l = Get<QLabel>(id))
      l->setText(t);
    else if (auto* b = Get<QAbstractButton>(id))
      b->setText(t);
  }
  std::string GetText(int id) override {
    if (auto* e = Get<QLineEdit>(id)) return e->text().toStdString();
    if (auto* l = Get<QLabel>(id)) return l->text().toStdString();
    if (auto* b = Get<QAbstractButton>(id)) return b->text().toStdString();
    return {};
  }
  void ListReset(int id) override {
    if (auto* c = Get<QComboBox>(id)) c->clear();
  }
  void ListAdd(int id, const std::string& item) override {
    // Qt makes the first item added to an empty box the current one, so a caller who wants nothing
    // selected has to set -1 after filling the list.
    if (auto* c = Get<QComboBox>(id)) c->addItem(QString::fromUtf8(item.c_str()));
  }
  int ListCount(int id) override {
    auto* c = Get<QComboBox>(id);
    return c ? c->count() : 0;
  }
  std::string ListItem(int id, int index) override {
    auto* c = Get<QComboBox>(id);
    return c && index >= 0 && index < c->count() ? c->itemText(index).toStdString() : std::string();
  }
  void ListSetSelection(int id, int index) override {
    // An index outside the list becomes -1, nothing selected. A change made this way emits no
    // `activated` signal, so the handler does not hear of it.
    if (auto* c = Get<QComboBox>(id)) c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
  }
  int ListSelection(int id) override {
    auto* c = Get<QComboBox>(id);
    return c ? c->currentIndex() : -1;
  }
  void SliderSetRange(int id, int low, int high) override {
    if (auto* s = Get<QSlider>(id)) s->setRange(low, high);
  }
  void SliderSetTickFrequency(int id, int frequency) override {
    if (auto* s = Get<QSlider>(id)) s->setTickInterval(frequency);
  }
  void SliderSetPosition(int id, int position) override {
    // QSlider clamps the value to its present range, so a position beyond the initial 0 to 100
    // needs SliderSetRange first.
    if (auto* s = Get<QSlider>(id)) s->setValue(position);
  }
  int SliderPosition(int id) override {
    auto* s = Get<QSlider>(id);
    return s ? s->value() : 0;
  }
  void EnableControl(int id, bool enabled) override {
    auto it = widgets.find(id);
    if (it != widgets.end()) it->second->setEnabled(enabled);
  }
  bool IsControlEnabled(int id) override {
    auto it = widgets.find(id);
    return it != widgets.end() && it->second->isEnabled();
  }
  void UserSelects(int id, int index) override {
    ListSetSelection(id, index);
    // Setting the selection from code does not emit `activated`, so the handler is called by hand.
    // It is called even when the index was out of range and the selection has become -1.
    if (Get<QComboBox>(id)) handler_.OnSelectionChange(*this, id);
  }

 private:
  DialogHandler& handler_;
};

// Builds all widgets in the constructor, before OnInit runs. Place converts with `units_` and
// files the widget in `controls_`, so the font has to be measured before the first control is
// made.
class TemplateDialog final : public QDialog {
 public:
  TemplateDialog(const DialogTemplate& dialog, DialogHandler& handler) : handler_(handler), controls_(handler) {
    QFont dialogFont = font();
    dialogFont.setPointSize(8);
    // The children inherit this font, and Place relies on that when it asks a caption for its size
    // hint.
    setFont(dialogFont);
    const QFontMetrics metrics(dialogFont);
    units_.x = std::max(1, metrics.averageCharWidth());
    units_.y = std::max(1, metrics.height());
    setWindowTitle(QString::fromUtf8(dialog.caption.c_str()));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(units_.PixelsX(dialog.width), units_.PixelsY(dialog.height));
    if (dialog.iconSize > 0 &&
        dialog.iconPixels.size() == static_cast<size_t>(dialog.iconSize) * static_cast<size_t>(dialog.iconSize)) {
      // The size test above matters because QImage reads iconSize rows of iconSize * 4 bytes
      // straight from the vector. It does not own that memory, so copy() makes the icon
      // independent of the template.
      QImage image(reinterpret_cast<const uchar*>(dialog.iconPixels.data()), dialog.iconSize, dialog.iconSize,
                   dialog.iconSize * 4, QImage::Format_ARGB32);
      setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
    }
    // Frames first, so that the controls inside them stay on top.
    for (const ControlTemplate& c : dialog.controls)
      if (c.kind == ControlKind::GroupBox) Place(c, new QGroupBox(QString::fromUtf8(c.text.c_str()), this));
    for (const ControlTemplate& c : dialog.controls) {
      const QString text = QString::fromUtf8(c.text.c_str());
      switch (c.kind) {
        case ControlKind::GroupBox:
          break;
        case ControlKind::DefaultButton: {
          auto* b = new QPushButton(text, this);
          b->setDefault(true);
          b->setAutoDefault(true);
          // `accept` is virtual, so the click reaches the override below and OnOk decides whether
          // the dialog closes.
          connect(b, &QPushButton::clicked, this, &QDialog::accept);
          Place(c, b);
          break;
        }
        case ControlKind::CancelButton: {
          auto* b = new QPushButton(text, this);
          // A push button in a QDialog is auto-default unless told otherwise and would take over
          // the Enter key while focused. Switched off, Enter still presses the OK button.
          b->setAutoDefault(false);
          connect(b, &QPushButton::clicked, this, &QDialog::reject);
          Place(c, b);
          break;
        }
        case ControlKind::Label:
          Place(c, new QLabel(text, this));
          break;
        case ControlKind::CheckBox:
          Place(c, new QCheckBox(text, this));
          break;
        case ControlKind::RadioButton:
          Place(c, new QRadioButton(text, this));
          break;
        case ControlKind::Slider: {
          auto* s = new QSlider(Qt::Horizontal, this);
          s->setTickPosition(QSlider::TicksBothSides);
          s->setRange(0, 100);
          Place(c, s);
          break;
        }
        case ControlKind::ReadOnlyEdit: {
          auto* e = new QLineEdit(text, this);
          e->setReadOnly(true);
          Place(c, e);
          break;
        }
        case ControlKind::DropDownList: {
          auto* box = new QComboBox(this);
          box->setEditable(false);
          if (!text.isEmpty()) box->addItems(text.split('\n'));
          // Adding the initial items has made the first one current, so the selection is cleared
          // afterwards, not before.
          box->setCurrentIndex(-1);
          // Only the user's picks are reported, not the program's own changes.
          const int id = c.id;
          connect(box, &QComboBox::activated, this, [this, id](int) { handler_.OnSelectionChange(controls_, id); });
          // The template's height includes the opened list; the closed box is one line.
          Place(c, box, std::min(c.height, 14));
          break;
        }
      }
    }
  }

  QtControls& Controls() { return controls_; }

  // When OnOk returns false the base call is skipped, so the dialog stays open and exec() goes on.
  // Cancel and Escape go through reject() and do not ask the handler.
  void accept() override {
    if (handler_.OnOk(controls_)) QDialog::accept();
  }

 private:
  // A `heightUnits` of zero or more replaces the template's height. A drop-down list passes at
  // most 14, which with y = 13 gives 14 * 13 / 8 = 22 pixels.
  void Place(const ControlTemplate& c, QWidget* widget, int heightUnits = -1) {
    int width = units_.PixelsX(c.width);
    // A caption wider than its place in this font is not cut: the control grows to the right.
    if (c.kind == ControlKind::Label || c.kind == ControlKind::CheckBox || c.kind == ControlKind::RadioButton)
      width = std::max(width, widget->sizeHint().width());
    widget->setGeometry(units_.PixelsX(c.x), units_.PixelsY(c.y), width,
                        units_.PixelsY(heightUnits < 0 ? c.height : heightUnits));
    // A child hidden explicitly stays hidden when the dialog itself is shown later.
    widget->setVisible(c.visible);
    // Controls with a negative id are shown but cannot be addressed. If an id occurs twice, the
    // one placed last is found; frames are placed first, so another control wins over a frame.
    if (c.id >= 0) {
      widget->setObjectName(QString("control_%1").arg(c.id));
      controls_.widgets[c.id] = widget;
    }
  }

  DialogHandler& handler_;
  QtControls controls_;
  BaseUnits units_;
};

class QtDialogBackend final : public DialogBackend {
 public:
  // The application has to exist before any widget is made, and OnInit fills the controls before
  // the window appears. exec() then blocks until the dialog is accepted or rejected.
  int RunModal(const DialogTemplate& dialog, DialogHandler& handler, HWND) override {
    Application();
    TemplateDialog window(dialog, handler);
    handler.OnInit(window.Controls());
    if (!Queue().empty()) {
      QueuedActions queued = std::move(Queue().front());
      Queue().pop_front();
      // The zero timer fires once exec() runs its event loop, when the dialog is already visible.
      // The entry has left the queue by then, so a dialog opened by the actions takes the next
      // one.
      QTimer::singleShot(0, &window, [&window, queued]() {
        if (queued.actions) queued.actions(window.Controls());
        for (DialogClose close : queued.closes) {
          // A close that succeeds hides the window and ends the list. With OkButton then
          // EscapeKey, Escape is sent only if OnOk refused; each way acts at once, so the test
          // sees its effect on the next turn.
          if (!window.isVisible()) break;
          switch (close) {
            case DialogClose::OkButton:
              for (QPushButton* b : window.findChildren<QPushButton*>())
                if (b->isDefault()) b->click();
              break;
            case DialogClose::EscapeKey: {
              QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
              QApplication::sendEvent(&window, &press);
              break;
            }
            case DialogClose::CloseButton:
              window.close();
              break;
          }
        }
      });
    }
    return window.exec() == QDialog::Accepted ? kDialogOk : kDialogCancel;
  }
};

}  // namespace

// Entries wait until a Qt dialog opens; runs of another backend do not use them up.
void QueueQtDialogActions(std::function<void(DialogControls&)> actions, std::vector<DialogClose> closes) {
  Queue().push_back({std::move(actions), std::move(closes)});
}

bool DialogDisplayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as not set. Only the environment is looked at; no
    // connection to a display is tried.
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// Getting the backend does not create the application yet; that waits for the first RunModal.
DialogBackend& QtDialogs() {
  static QtDialogBackend backend;
  return backend;
}
