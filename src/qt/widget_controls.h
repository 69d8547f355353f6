// Child controls made with Qt widgets from their templates, reached by id. What the user
// does to them comes back as command words with the control's notification code.
#pragma once

#include <functional>
#include <map>

#include <QObject>
#include <QWidget>

#include "platform/control_template.h"
#include "platform/controls.h"

class QButtonGroup;
class QScrollBar;

namespace tessarune::qt {

class WidgetControls final : public Controls {
public:
    using Notify = std::function<void(CommandWord)>;
    using SliderNotify = std::function<void(ControlId, SliderAction)>;

    // Template positions are multiplied by unitX and unitY: 1 for client pixels, the font's
    // dialog unit for dialogs.
    WidgetControls(QWidget& parent, Notify notify, double unitX = 1.0, double unitY = 1.0);
    void onSlider(SliderNotify notify) { sliderNotify_ = std::move(notify); }
    // Drop-down lists grow to their longest entry (the toolbar's, whose entries are known);
    // a dialog's keep their template width.
    void fitListsToEntries() { fitListsToEntries_ = true; }

    bool create(const ControlTemplate& control);
    QWidget* widget(ControlId id) const;
    QScrollBar* scrollbar(ControlId id) const;

    std::string text(ControlId id) override;
    void setText(ControlId id, std::string_view text) override;
    bool hasFocus(ControlId id) override;
    void setFocus(ControlId id) override;
    void setEnabled(ControlId id, bool enabled) override;
    Rect geometry(ControlId id) override;
    void setGeometry(ControlId id, const Rect& place) override;
    bool isChecked(ControlId id) override;
    void setChecked(ControlId id, bool checked) override;
    void addItem(ControlId id, std::string_view text) override;
    void insertItem(ControlId id, int index, std::string_view text) override;
    void removeItem(ControlId id, int index) override;
    void clearItems(ControlId id) override;
    void selectItem(ControlId id, int index) override;
    int currentItem(ControlId id) override;
    int findItemPrefix(ControlId id, int startAfter, std::string_view prefix) override;
    void setSliderRange(ControlId id, int minimum, int maximum) override;
    void setSliderTicks(ControlId id, int frequency) override;
    void setSliderPosition(ControlId id, int position) override;
    int sliderPosition(ControlId id) override;
    void setScrollSettings(ControlId id, const ScrollSettings& settings) override;
    void setScrollPosition(ControlId id, std::int32_t position) override;
    ScrollSettings scrollSettings(ControlId id) override;
    Canvas* acquireCanvas(ControlId id) override;
    void releaseCanvas(ControlId id) override;

private:
    // Connections and watchers made for the controls end with this object, so that no
    // notification reaches controls already destroyed.
    QObject lifetime_;
    bool fitListsToEntries_ = false;
    QWidget* make(const ControlTemplate& control);
    QWidget* makeSlider(ControlId id);
    void slid(ControlId id, SliderAction action) const;
    QWidget* makeButton(const ControlTemplate& control);
    QButtonGroup& radioGroup(int group);
    void notify(ControlId id, std::uint16_t code) const;
    template <typename Widget>
    Widget* find(ControlId id) const;

    QWidget& parent_;
    Notify notify_;
    SliderNotify sliderNotify_;
    double unitX_;
    double unitY_;
    std::map<ControlId, QWidget*> widgets_;
    std::map<int, QButtonGroup*> groups_;
    // Scrollbars as the program set them: range and page as given, the thumb kept here.
    std::map<ControlId, ScrollSettings> scrolls_;
};

}  // namespace tessarune::qt
