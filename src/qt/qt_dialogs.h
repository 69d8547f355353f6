// The program's dialogs as Qt dialogs made from their templates. Each lives for the whole
// run; while one is shown it is application-modal.
#pragma once

#include <map>
#include <memory>

#include <QDialog>

#include "platform/dialogs.h"
#include "qt/widget_controls.h"

namespace tessarune::qt {

class TemplateDialog final : public QDialog {
public:
    TemplateDialog(QWidget* owner, const DialogTemplate& layout, DialogProcedure procedure);
    WidgetControls& childControls() { return *controls_; }
    void deliver(const DialogMessage& message) const { procedure_(message); }

protected:
    // Esc is Cancel, as every dialog's button 2.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    DialogProcedure procedure_;
    std::unique_ptr<WidgetControls> controls_;
};

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(QWidget& owner) : owner_(owner) {}

    bool create(const DialogTemplate& layout, DialogProcedure procedure) override;
    void show(DialogId id) override;
    void hide(DialogId id) override;
    bool isShown(DialogId id) override;
    void postClose(DialogId id) override;
    Controls& controlsOf(DialogId id) override;

    TemplateDialog* find(DialogId id) const;

private:
    QWidget& owner_;
    std::map<DialogId, TemplateDialog*> dialogs_;  // owned by owner_
};

}  // namespace tessarune::qt
