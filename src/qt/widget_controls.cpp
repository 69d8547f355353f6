/*
 * Builds a window's child widgets from templates, files them by id and passes on what the user
 * does to them. create has make build and connect the widget, then scales its place, shows it and
 * enters it in widgets_; later calls find it there, and an unknown id or a widget of the wrong
 * type makes them do nothing or return a neutral value. Buttons, edit boxes and lists report
 * through notify_, sliders through sliderNotify_. Changes by the program are kept from being
 * reported as the user's, except setText on an edit box, which reports on purpose.
 */
#include "qt/widget_controls.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QPointer>
#include <QScrollBar>
#include <QSlider>

#include "platform/list_search.h"
#include "platform/pixel_canvas.h"
#include "qt/icons.h"
#include "qt/qt_text.h"

namespace tessarune::qt {

namespace {

constexpr int toolbarIconSize = 16;
constexpr int dialogIconSize = 32;

// Up and top mean towards the minimum: a step that takes the value from 5 to 4 is lineUp. Actions
// without a counterpart, such as SliderNoAction, give nullopt, and makeSlider then reports
// nothing.
std::optional<SliderAction> sliderActionOf(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            return SliderAction::lineUp;
        case QAbstractSlider::SliderSingleStepAdd:
            return SliderAction::lineDown;
        case QAbstractSlider::SliderPageStepSub:
            return SliderAction::pageUp;
        case QAbstractSlider::SliderPageStepAdd:
            return SliderAction::pageDown;
        case QAbstractSlider::SliderToMinimum:
            return SliderAction::top;
        case QAbstractSlider::SliderToMaximum:
            return SliderAction::bottom;
        case QAbstractSlider::SliderMove:
            return SliderAction::thumbTrack;
        default:
            return std::nullopt;
    }
}

// Tells when the user moves the keyboard focus into an edit box, and when the box loses it.
// Focus the box regains with its window, or that the program gives it, is no choice of the
// user's.
class FocusWatcher final : public QObject {
  public:
    // The callbacks run only while owner lives: a box can lose the focus as the window
    // closes, after its controls are gone.
    FocusWatcher(QObject* parent, QObject* owner, std::function<void()> got,
                 std::function<void()> lost)
        : QObject(parent), owner_(owner), got_(std::move(got)), lost_(std::move(lost)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (owner_.isNull()) {
            return false;
        }
        // The type is tested first because the cast is valid only for a focus event.
        if (event->type() == QEvent::FocusIn && isUsersChoice(*static_cast<QFocusEvent*>(event))) {
            got_();
        } else if (event->type() == QEvent::FocusOut) {
            // A loss is reported whatever its reason, so lost_ can run without a got_ before it,
            // for example after the program itself gave the focus.
            lost_();
        }
        // Returning true would swallow the event, and the box would neither show nor hide its
        // cursor.
        return false;
    }

  private:
    static bool isUsersChoice(const QFocusEvent& event) {
        switch (event.reason()) {
            case Qt::MouseFocusReason:
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                return true;
            default:
                return false;
        }
    }

    // Turns null by itself when the owner is destroyed, which is what eventFilter tests.
    QPointer<QObject> owner_;
    std::function<void()> got_;
    std::function<void()> lost_;
};

// A picture the program draws into through a canvas over its own image, shown as it stands.
class DrawingArea final : public QWidget {
  public:
    explicit DrawingArea(QWidget* parent) : QWidget(parent) {}

    // Readies the canvas for a round of drawing. The pixel pointer it holds is good only while
    // this image stays, so get the canvas through here each time rather than keeping it across a
    // resize.
    Canvas& canvas() {
        if (image_.size() != size()) {
            // A new QImage has undefined pixels and the old picture is not carried over, so the
            // caller has to draw the whole area again. At least 1 by 1 keeps bits() from being
            // null for an empty widget.
            image_ = QImage(size().expandedTo({1, 1}), QImage::Format_RGB32);
        }
        const QPalette colours = QApplication::palette();
        // The palette is read on each call, so a changed theme is followed. The mask takes off the
        // alpha byte Qt adds: 0xFFF0F0F0 becomes 0xF0F0F0.
        canvas_.setSystemColours(colours.color(QPalette::Base).rgb() & 0xFFFFFF,
                                 colours.color(QPalette::Window).rgb() & 0xFFFFFF);
        // The canvas wants the line length in pixels and Qt gives bytes; at 4 bytes a pixel, a
        // line of 400 bytes is 100 pixels.
        canvas_.retarget(reinterpret_cast<std::uint32_t*>(image_.bits()), image_.width(),
                         image_.height(), static_cast<int>(image_.bytesPerLine() / 4));
        return canvas_;
    }

  protected:
    // Only copies the finished image. After a resize the old picture stays until someone draws
    // through canvas() again.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

  private:
    // Text is drawn with the dialog's own font.
    class ImageCanvas final : public PixelCanvas {
      public:
        explicit ImageCanvas(QImage& image) : PixelCanvas(0xFFFFFF, 0xF0F0F0), image_(image) {}
        // y is the top of the text but QPainter wants the baseline: with y 10 and an ascent of 12
        // the text is drawn at 22. fromRgb ignores the alpha byte, so a colour without one is
        // still opaque.
        void text(int x, int y, std::string_view text, Colour colour) override {
            QPainter painter(&image_);
            painter.setPen(QColor::fromRgb(colour));
            painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), fromUtf8(text));
        }

      private:
        QImage& image_;
    };

    // Declared before canvas_, which keeps a reference to it. canvas() replaces the image by
    // assignment, so that reference stays good.
    QImage image_{1, 1, QImage::Format_RGB32};
    ImageCanvas canvas_{image_};
};

}  // namespace

WidgetControls::WidgetControls(QWidget& parent, Notify notify, double unitX, double unitY)
    : parent_(parent), notify_(std::move(notify)), unitX_(unitX), unitY_(unitY) {}

// Only the low 16 bits of the id go into the command word. notify_ is called unchecked, so the
// constructor must be given a callable one.
void WidgetControls::notify(ControlId id, std::uint16_t code) const {
    notify_(commandWord(static_cast<std::uint16_t>(id), code));
}

template <typename Widget>
Widget* WidgetControls::find(ControlId id) const {
    // Null for an unknown id as well as for another type, so callers need one test. A base class
    // works too: QAbstractButton finds push buttons, check boxes and radio buttons alike.
    return qobject_cast<Widget*>(widget(id));
}

// The widgets belong to parent_; the map only points at them. Controls created with id 0 are not
// in it.
QWidget* WidgetControls::widget(ControlId id) const {
    const auto found = widgets_.find(id);
    return found != widgets_.end() ? found->second : nullptr;
}

QScrollBar* WidgetControls::scrollbar(ControlId id) const { return find<QScrollBar>(id); }

// Makes the group on first use. Without groups, Qt would treat all radio buttons of one parent as
// a single exclusive set.
QButtonGroup& WidgetControls::radioGroup(int group) {
    QButtonGroup*& buttons = groups_[group];
    if (buttons == nullptr) {
        buttons = new QButtonGroup(&parent_);
    }
    return *buttons;
}

QWidget* WidgetControls::makeButton(const ControlTemplate& control) {
    QAbstractButton* button = nullptr;
    switch (control.kind) {
        case ControlKind::radioButton: {
            auto* radio = new QRadioButton(fromUtf8(control.text), &parent_);
            radioGroup(control.group).addButton(radio);
            button = radio;
            break;
        }
        case ControlKind::checkBox:
            button = new QCheckBox(fromUtf8(control.text), &parent_);
            break;
        case ControlKind::iconButton: {
            auto* push = new QPushButton(&parent_);
            push->setIcon(iconForResource(control.icon));
            push->setIconSize({toolbarIconSize, toolbarIconSize});
            // Inside a QDialog push buttons are auto-default unless told otherwise, and would then
            // answer the Enter key.
            push->setAutoDefault(false);
            button = push;
            break;
        }
        default: {
            auto* push = new QPushButton(fromUtf8(control.text), &parent_);
            push->setDefault(control.kind == ControlKind::defaultButton);
            push->setAutoDefault(control.kind == ControlKind::defaultButton);
            button = push;
            break;
        }
    }
    const ControlId id = control.id;
    // clicked, unlike toggled, is not emitted by setChecked, so checks made by the program stay
    // unreported. The id is captured by value because the template is only borrowed for this call.
    QObject::connect(button, &QAbstractButton::clicked, &lifetime_,
                     [this, id] { notify(id, notification::clicked); });
    return button;
}

// Creates and connects the widget as a child of parent_, which will delete it; placing, showing
// and filing it is left to create. Kinds not listed here go to makeButton, whose own default is a
// push button.
QWidget* WidgetControls::make(const ControlTemplate& control) {
    const ControlId id = control.id;
    switch (control.kind) {
        case ControlKind::groupBox:
            return new QGroupBox(fromUtf8(control.text), &parent_);
        case ControlKind::label:
            return new QLabel(fromUtf8(control.text), &parent_);
        case ControlKind::icon: {
            auto* picture = new QLabel(&parent_);
            picture->setPixmap(iconForResource(control.icon).pixmap(dialogIconSize));
            return picture;
        }
        case ControlKind::numberEdit:
        case ControlKind::positionEdit:
        case ControlKind::edit: {
            auto* edit = new QLineEdit(fromUtf8(control.text), &parent_);
            if (control.kind == ControlKind::numberEdit) {
                // The star lets an empty box pass, so whoever reads the number has to expect empty
                // text.
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
            } else if (control.kind == ControlKind::positionEdit) {
                // Checks the characters, not their order: 1:02.5 passes, but so does 1::2.
                edit->setValidator(
                    new QRegularExpressionValidator(QRegularExpression("[0-9:.]*"), edit));
            }
            // textEdited comes only from the user's typing; setText sends its own notification, so
            // each change is reported once.
            QObject::connect(edit, &QLineEdit::textEdited, &lifetime_,
                             [this, id] { notify(id, notification::editChanged); });
            // With a validator set, Qt emits this only while the text is acceptable.
            QObject::connect(edit, &QLineEdit::returnPressed, &lifetime_,
                             [this, id] { notify(id, notification::enterPressed); });
            // The watcher is the edit box's child and dies with it, while lifetime_ as its owner
            // silences it once this object is gone.
            edit->installEventFilter(new FocusWatcher(
                edit, &lifetime_, [this, id] { notify(id, notification::gotFocus); },
                [this, id] { notify(id, notification::lostFocus); }));
            return edit;
        }
        case ControlKind::dropDownList: {
            auto* list = new QComboBox(&parent_);
            list->setMaxVisibleItems(12);
            // activated also comes when the user picks the entry already selected, and never for
            // an index set by the program.
            QObject::connect(list, &QComboBox::activated, &lifetime_,
                             [this, id] { notify(id, notification::selectionChanged); });
            return list;
        }
        case ControlKind::listBox: {
            auto* list = new QListWidget(&parent_);
            // Unlike a combo box's activated, this also fires when the program moves the current
            // row, so the methods that change a list box block its signals.
            QObject::connect(list, &QListWidget::currentRowChanged, &lifetime_,
                             [this, id] { notify(id, notification::selectionChanged); });
            return list;
        }
        case ControlKind::slider:
            return makeSlider(id);
        case ControlKind::horizontalScrollbar:
            // Clears settings left by an earlier scrollbar with the same id. Nothing of the bar is
            // connected here, so its moves send no command word.
            scrolls_[id] = {};
            return new QScrollBar(Qt::Horizontal, &parent_);
        case ControlKind::drawingArea:
            return new DrawingArea(&parent_);
        default:
            return makeButton(control);
    }
}

void WidgetControls::slid(ControlId id, SliderAction action) const {
    if (sliderNotify_) {
        sliderNotify_(id, action);
    }
}

// The slider has taken its own step when the owner hears of the action; a key or click ends
// its track at once, a drag when the thumb is let go.
QWidget* WidgetControls::makeSlider(ControlId id) {
    auto* slider = new QSlider(Qt::Horizontal, &parent_);
    slider->setSingleStep(1);
    // Qt emits this once sliderPosition() has moved but before value() follows, so a handler can
    // still replace the step through setSliderPosition.
    QObject::connect(slider, &QAbstractSlider::actionTriggered, &lifetime_,
                     [this, id, slider](int action) {
                         const std::optional<SliderAction> done = sliderActionOf(action);
                         if (!done) {
                             return;
                         }
                         slid(id, *done);
                         // An arrow key gives lineDown, endTrack. The wheel also arrives as a
                         // move, but with the thumb not held, and so ends at once; a drag gives
                         // thumbTrack until sliderReleased.
                         if (*done != SliderAction::thumbTrack || !slider->isSliderDown()) {
                             slid(id, SliderAction::endTrack);
                         }
                     });
    QObject::connect(slider, &QAbstractSlider::sliderReleased, &lifetime_, [this, id] {
        slid(id, SliderAction::thumbPosition);
        slid(id, SliderAction::endTrack);
    });
    return slider;
}

bool WidgetControls::create(const ControlTemplate& control) {
    QWidget* created = make(control);
    // Each number is scaled and rounded by itself, halves away from zero: 7 at 1.5 pixels a unit
    // gives 10.5, so 11.
    const int x = static_cast<int>(std::lround(control.x * unitX_));
    const int y = static_cast<int>(std::lround(control.y * unitY_));
    const int width = static_cast<int>(std::lround(control.width * unitX_));
    // A height of 0 in the template asks for the widget's own preferred height.
    const int height = control.height == 0 ? created->sizeHint().height()
                                           : static_cast<int>(std::lround(control.height * unitY_));
    created->setGeometry(x, y, width, height);
    if (control.kind == ControlKind::groupBox) {
        created->lower();  // a frame behind the controls it surrounds
    }
    // A child added to a window already on screen stays hidden until it is shown.
    created->show();
    // Id 0 marks controls nobody needs to reach, and many may share it. For any other id used
    // twice, the later widget takes over the entry while the earlier one stays in the window.
    if (control.id != 0) {
        widgets_[control.id] = created;
    }
    return true;
}

std::string WidgetControls::text(ControlId id) {
    QWidget* target = widget(id);
    if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        return edit->text().toStdString();
    }
    if (auto* label = qobject_cast<QLabel*>(target)) {
        return label->text().toStdString();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        return button->text().toStdString();
    }
    // Reached for an unknown id and for kinds without a text of their own here, such as lists and
    // group boxes.
    return {};
}

// For an edit box the notification runs before this returns, so a handler that answers it by
// setting the same box again must have a condition that stops it.
void WidgetControls::setText(ControlId id, std::string_view text) {
    QWidget* target = widget(id);
    if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        edit->setText(fromUtf8(text));
        // The program's writes count as edits, also when the text stays the same.
        notify(id, notification::editChanged);
    } else if (auto* label = qobject_cast<QLabel*>(target)) {
        label->setText(fromUtf8(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(fromUtf8(text));
    }
}

bool WidgetControls::hasFocus(ControlId id) {
    QWidget* target = widget(id);
    return target != nullptr && target->hasFocus();
}

void WidgetControls::setFocus(ControlId id) {
    if (QWidget* target = widget(id)) {
        // This reason keeps FocusWatcher from reporting gotFocus; an edit box that loses the focus
        // by it still reports lostFocus.
        target->setFocus(Qt::OtherFocusReason);
    }
}

void WidgetControls::setEnabled(ControlId id, bool enabled) {
    if (QWidget* target = widget(id)) {
        // Qt moves the focus off a widget being disabled, so an edit box can report lostFocus from
        // within this call.
        target->setEnabled(enabled);
    }
}

// In pixels relative to the parent, already scaled; setGeometry takes the same, so neither uses
// the template's units.
Rect WidgetControls::geometry(ControlId id) {
    QWidget* target = widget(id);
    if (target == nullptr) {
        return {};
    }
    const QRect place = target->geometry();
    return {place.x(), place.y(), place.width(), place.height()};
}

void WidgetControls::setGeometry(ControlId id, const Rect& place) {
    if (QWidget* target = widget(id)) {
        target->setGeometry(place.x, place.y, place.width, place.height);
    }
}

bool WidgetControls::isChecked(ControlId id) {
    auto* button = find<QAbstractButton>(id);
    return button != nullptr && button->isChecked();
}

void WidgetControls::setChecked(ControlId id, bool checked) {
    if (auto* button = find<QAbstractButton>(id)) {
        // Checking a radio button unchecks the others of its group. Unchecking the one that is
        // checked has no effect, as Qt keeps one chosen in an exclusive group.
        button->setChecked(checked);
    }
}

void WidgetControls::addItem(ControlId id, std::string_view text) {
    if (auto* list = find<QComboBox>(id)) {
        const QSignalBlocker quiet(list);
        list->addItem(fromUtf8(text));
        // A list shows no entry until one is selected.
        if (list->count() == 1) {
            list->setCurrentIndex(-1);
        }
        if (fitListsToEntries_) {
            list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            // The list only grows: at width 80 a hint of 120 makes it 120, and a hint of 60 leaves
            // it at 80.
            list->resize(std::max(list->width(), list->sizeHint().width()), list->height());
        }
    } else if (auto* box = find<QListWidget>(id)) {
        const QSignalBlocker quiet(box);
        box->addItem(fromUtf8(text));
    }
}

// Qt brings an index outside the list to the nearest end. An entry selected before stays selected
// although its index may shift: with 2 selected, inserting at 0 makes it 3.
void WidgetControls::insertItem(ControlId id, int index, std::string_view text) {
    if (auto* list = find<QComboBox>(id)) {
        const QSignalBlocker quiet(list);
        list->insertItem(index, fromUtf8(text));
    } else if (auto* box = find<QListWidget>(id)) {
        const QSignalBlocker quiet(box);
        box->insertItem(index, fromUtf8(text));
    }
}

void WidgetControls::removeItem(ControlId id, int index) {
    if (auto* list = find<QComboBox>(id)) {
        const QSignalBlocker quiet(list);
        list->removeItem(index);
    } else if (auto* box = find<QListWidget>(id)) {
        // Removing the current row makes Qt choose another, which would otherwise be reported as
        // the user's selection.
        const QSignalBlocker quiet(box);
        // takeItem hands the item over to the caller, so it is deleted here; for an index outside
        // the list it gives null, which delete accepts.
        delete box->takeItem(index);
    }
}

void WidgetControls::clearItems(ControlId id) {
    if (auto* list = find<QComboBox>(id)) {
        const QSignalBlocker quiet(list);
        list->clear();
    } else if (auto* box = find<QListWidget>(id)) {
        const QSignalBlocker quiet(box);
        box->clear();
    }
}

void WidgetControls::selectItem(ControlId id, int index) {
    if (auto* list = find<QComboBox>(id)) {
        const QSignalBlocker quiet(list);
        // An index outside the list clears the selection: with 3 entries, 0 to 2 select and 3
        // gives -1.
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    } else if (auto* box = find<QListWidget>(id)) {
        const QSignalBlocker quiet(box);
        box->setCurrentRow(index >= 0 && index < box->count() ? index : -1);
    }
}

int WidgetControls::currentItem(ControlId id) {
    if (auto* list = find<QComboBox>(id)) {
        return list->currentIndex();
    }
    if (auto* box = find<QListWidget>(id)) {
        return box->currentRow();
    }
    return -1;
}

// Searches drop-down lists only; a list box gives -1, as does an unknown id.
int WidgetControls::findItemPrefix(ControlId id, int startAfter, std::string_view prefix) {
    auto* list = find<QComboBox>(id);
    if (list == nullptr) {
        return -1;
    }
    // Lives outside the lambda because the returned view points into it; each view holds only
    // until the next entry is fetched.
    std::string entry;
    return findEntryWithPrefix(list->count(), startAfter, prefix, [&](int i) {
        entry = list->itemText(i).toStdString();
        return std::string_view(entry);
    });
}

void WidgetControls::setSliderRange(ControlId id, int minimum, int maximum) {
    if (auto* slider = find<QSlider>(id)) {
        const QSignalBlocker quiet(slider);
        slider->setRange(minimum, maximum);
        // A page is a fifth of the range: 0 to 100 gives 20. A range of 0 to 3 would give 0, and
        // paging would not move the thumb, hence at least 1.
        slider->setPageStep(std::max(1, (maximum - minimum) / 5));
    }
}

void WidgetControls::setSliderTicks(ControlId id, int frequency) {
    if (auto* slider = find<QSlider>(id)) {
        slider->setTickInterval(frequency);
        slider->setTickPosition(frequency > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
    }
}

void WidgetControls::setSliderPosition(ControlId id, int position) {
    if (auto* slider = find<QSlider>(id)) {
        // Without this, Qt would announce the new position as a move and makeSlider's handler
        // would report it as thumbTrack.
        const QSignalBlocker quiet(slider);
        // Also while the slider reports an action: the position set replaces its own step.
        slider->setSliderPosition(position);
        // During an action Qt has not updated the value yet, so it is set here. Reading the
        // position back gives it as limited to the range: 130 in 0 to 100 becomes 100.
        slider->setValue(slider->sliderPosition());
    }
}

int WidgetControls::sliderPosition(ControlId id) {
    auto* slider = find<QSlider>(id);
    // The position rather than value(), which still lags behind while an action is being reported.
    return slider != nullptr ? slider->sliderPosition() : 0;
}

// The program's scroll range counts the page in, as a thumb that covers a page ends at the
// range's maximum; Qt's range is that of the thumb's left edge.
void WidgetControls::setScrollSettings(ControlId id, const ScrollSettings& settings) {
    QScrollBar* bar = scrollbar(id);
    if (bar == nullptr) {
        return;
    }
    // Kept as given, before Qt limits anything, so that scrollSettings returns exactly what was
    // set.
    scrolls_[id] = settings;
    const QSignalBlocker quiet(bar);
    const std::int64_t page = std::max<std::int64_t>(settings.page, 1);
    // With 0 to 99 and a page of 10 the last position is 90, where the thumb covers 90 to 99. A
    // page larger than the range gives the minimum, and the bar cannot move. The sum is done in 64
    // bits so that extreme limits do not overflow.
    const std::int64_t last = std::max<std::int64_t>(settings.minimum,
                                                     std::int64_t{settings.maximum} - page + 1);
    bar->setRange(settings.minimum, static_cast<int>(last));
    bar->setPageStep(static_cast<int>(std::min<std::int64_t>(page, INT32_MAX)));
    bar->setSingleStep(1);
    // Has to follow setRange, because Qt limits the value to the range in force at that moment.
    bar->setValue(settings.position);
}

void WidgetControls::setScrollPosition(ControlId id, std::int32_t position) {
    QScrollBar* bar = scrollbar(id);
    if (bar == nullptr) {
        return;
    }
    // Comes after the null test, so that ids without a scrollbar get no entry. The position is
    // stored unlimited, even where the bar stops at its end.
    scrolls_[id].position = position;
    const QSignalBlocker quiet(bar);
    bar->setValue(position);
}

// Answers from the stored copy, not from the bar: a thumb moved by the user shows up here only
// after setScrollPosition has been called with its place.
ScrollSettings WidgetControls::scrollSettings(ControlId id) {
    const auto found = scrolls_.find(id);
    return found != scrolls_.end() ? found->second : ScrollSettings{};
}

Canvas* WidgetControls::acquireCanvas(ControlId id) {
    // DrawingArea does not declare Q_OBJECT, so find and its qobject_cast cannot be used for it.
    auto* area = dynamic_cast<DrawingArea*>(widget(id));
    return area != nullptr ? &area->canvas() : nullptr;
}

void WidgetControls::releaseCanvas(ControlId id) {
    if (QWidget* area = widget(id)) {
        // Queues a repaint, in which paintEvent copies the image to the screen; what was drawn
        // since acquireCanvas is not sure to be seen before that.
        area->update();
    }
}

}  // namespace tessarune::qt
