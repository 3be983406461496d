// The widgets of one loaded form: a top-level window with an optional menu bar above the
// client area, and one widget per control. Mirrors the model's changes, hands the user's
// input to the model.
#pragma once

#include <QImage>
#include <QMargins>
#include <QObject>
#include <QPointer>

#include <map>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/qt/qt_convert.h"
#include "platform/qt/qt_view_host.h"

class QAction;
class QComboBox;
class QEventLoop;
class QKeyEvent;
class QListWidget;
class QMenuBar;
class QMouseEvent;
class QPainter;
class QWidget;

namespace wendrix::qt {

class FormView : public QObject {
public:
    FormView(ViewHost& kit, Form& form);
    ~FormView() override;

    // Null once the form has been unloaded: from then on the widgets reach no model object.
    Form* form() const { return form_; }
    QWidget* window() const;
    QWidget* widgetOf(const Control& control) const;
    QAction* actionOf(const MenuItem& item) const;

    // --- the model's side --------------------------------------------------------------
    // Learns the real frame and keeps the client area the form was designed with.
    void adoptRealFrame();
    void formChanged(Prop what);
    void controlChanged(Control& control, Prop what);
    void menuChanged(MenuItem& item);
    // Shows at the next turn of the event loop, unless runModal() shows it first.
    void requestShow();
    void runModal();
    void activate();
    // The form was unloaded: hides the window, ends its modal loop, lets go of the model.
    void detach();
    // The display is gone: lets go of the model and touches no widget (not even to hide it).
    void orphan() {
        form_ = nullptr;
        showPending_ = false;
    }

    // --- the widgets' side -------------------------------------------------------------
    void layoutWindow();
    void windowGeometryChanged();
    void windowStateChanged();
    void closeRequested();
    // Enter and Esc for the form's default and cancel buttons; true when taken.
    bool routeKey(QKeyEvent* event);
    // Alt and a letter that a menu of the menu bar has as its access key: that menu, which
    // comes before a control with the same access key (as a Win32 menu bar does). Null when
    // the menu bar has no such menu.
    QAction* menuOfAccessKey(const QKeyEvent* event) const;
    void openMenu(QAction* menu);
    void focusMovedTo(QWidget* widget);
    void paintClient(QPainter& painter);
    void listKeyDown(ListBox& list, QKeyEvent* event);
    void listMouseUp(ListBox& list, QMouseEvent* event);
    void listDoubleClick(ListBox& list);
    // Guards a call into the model made for a widget's event.
    bool acceptsInput() const { return form_ != nullptr && mirroring_ == 0; }

private:
    struct ControlView {
        Control* control = nullptr;
        QWidget* widget = nullptr;
        std::vector<std::string> shownItems;  // the list items the widget shows
        bool itemsStale = false;              // changed while the list's redrawing was off
        bool itemHeightKnown = false;
    };
    class Mirroring;

    Units units() const;
    void buildMenus();
    void addMenuItems(QWidget* menu, const std::vector<std::unique_ptr<MenuItem>>& items);
    QAction* addAction(QWidget* menu, MenuItem& item);
    void applyMenuLook(MenuItem& item, QAction& action);
    void menuTriggered(MenuItem& item);

    void ensureControls();
    ControlView& createControl(Control& control);
    void connectList(ListBox& list, QListWidget& widget);
    void connectCombo(ComboBox& combo, QComboBox& widget);
    void assignBuddies();
    void applyControl(ControlView& view, Prop what);
    void applyControlLook(ControlView& view);
    void applyGeometry(ControlView& view);
    void mirrorItems(ControlView& view);
    void mirrorSelection(ControlView& view);
    bool selectionShown(const ControlView& view) const;
    void mirrorComboText(ControlView& view);
    void mirrorListExtras(ControlView& view);
    void listSelectionChanged(ListBox& list, QListWidget& widget);

    void applyWindowFlags();
    void applyIcon();
    void applyMinimumSize();
    void applyFormGeometry();
    void applyWindowState();
    void applyFocus();
    void showNow();
    int menuBarHeight(int width) const;

    ViewHost& kit_;
    Form* form_;
    QWidget* window_;
    QWidget* client_;
    QMenuBar* menuBar_ = nullptr;
    std::map<const Control*, ControlView> controls_;
    std::map<const MenuItem*, QPointer<QAction>> actions_;
    QImage background_;
    QEventLoop* modalLoop_ = nullptr;
    bool showPending_ = false;
    int mirroring_ = 0;    // inside a mirror of the model: the widgets' signals are not the user
    int applyingGeometry_ = 0;
    // The form's code gave an outer size: it holds when the desktop's frame changes. Otherwise
    // the client area holds (the size the form was designed with).
    bool keepOuter_ = false;
    QMargins lastDesktopFrame_;
};

// The view whose top-level window this is; null for any other widget.
FormView* viewOfWindow(QWidget* window);

}  // namespace wendrix::qt
