/*
 * Draws the form model with Qt widgets: views_ holds one FormView for each form with a window, and
 * the renderer calls look the view up and hand the work to it, doing nothing when there is none.
 * Keys and focus changes take the other way, through an application-wide event filter and a
 * focusChanged connection, to the view of the window concerned. Destroying a window waits while
 * one of its events is being handled, and detaching from the display empties the map. The
 * facilities further down work on Qt's global objects and keep only the mouse pointer's state
 * here.
 */
#include "platform/qt/qt_toolkit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QImageReader>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>

#include <cmath>
#include <cstdio>

#include "platform/qt/qt_convert.h"
#include "platform/qt/qt_form_view.h"

namespace wendrix {

namespace {

// Enter and Esc go to the default and cancel buttons of the form that has the focus, before
// the focused control sees them (a Win32 dialog does the same); the focus is followed too.
class InputRouter : public QObject {
protected:
    // Installed on the application, so it sees the events of all its objects on the main thread;
    // returning true stops an event, false lets it go on to its receiver. The isWidgetType test
    // must come before the cast, since windows and other objects pass through here too.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Only the first delivery, to the focused widget (or to a window without one).
        if (widget != QApplication::focusWidget() && !widget->isWindow()) return false;
        qt::FormView* view = qt::viewOfWindow(widget->window());
        if (!view) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // A menu's access key wins over a control's with the same letter ("&Help" and
        // "&Hide Task"): Qt would take the two as one ambiguous shortcut and give the first
        // press to the button. The key press then opens the menu.
        if (QAction* menu = view->menuOfAccessKey(key)) {
            // Accepting a ShortcutOverride tells Qt to deliver the key as an ordinary press
            // instead of a shortcut. That KeyPress then comes through this filter again and opens
            // the menu.
            if (type == QEvent::ShortcutOverride) {
                event->accept();
                return true;
            }
            view->openMenu(menu);
            return true;
        }
        return type == QEvent::KeyPress && view->routeKey(key);
    }
};

// Numbers without a case, such as 4 or 99, give the arrow. 0 does not get here: setMousePointer
// takes it as giving the pointer back.
Qt::CursorShape cursorOf(int pointer) {
    switch (pointer) {
    case 1: return Qt::ArrowCursor;
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5:
    case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;  // the hourglass
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace

// An application already running is used and ownApp_ stays empty, as Qt allows only one. A new
// QApplication keeps referring to argc and argv, so both must outlive it.
QtToolkit::QtToolkit(int& argc, char** argv, bool nativeHandles) {
    if (!QApplication::instance()) ownApp_ = std::make_unique<QApplication>(argc, argv);
    // The program ends through its own exit path, never because its last window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    // The platform name is known only once the application object exists, so this must follow its
    // creation.
    nativeHandles_ = nativeHandles && QGuiApplication::platformName() == QLatin1String("xcb");
    inputRouter_ = std::make_unique<InputRouter>();
    qApp->installEventFilter(inputRouter_.get());
    // The router is the connection's context, so the connection ends with it. The new widget is
    // null when focus leaves the application's windows.
    QObject::connect(qApp, &QApplication::focusChanged, inputRouter_.get(), [](QWidget*, QWidget* now) {
        if (!now) return;
        if (qt::FormView* view = qt::viewOfWindow(now->window())) view->focusMovedTo(now);
    });
}

// Views are detached and deleted while the application still exists. ownApp_ is declared first
// among the members, so it is destroyed last, after the router and the map.
QtToolkit::~QtToolkit() {
    // A borrowed application may already be gone by now.
    if (QCoreApplication::instance()) qApp->removeEventFilter(inputRouter_.get());
    if (pointerOverridden_) QApplication::restoreOverrideCursor();
    for (auto& [form, view] : views_) view->detach();
    views_.clear();
    // Views that destroyWindow gave to deleteLater may see no further event loop, so their
    // deletion is delivered here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::shared_ptr<Toolkit> makeQtToolkit(int& argc, char** argv, bool nativeHandles) {
    return std::make_shared<QtToolkit>(argc, argv, nativeHandles);
}

// Null for a form that has no window, and for those whose views detachFromDisplay dropped; the
// callers take that as nothing to do.
qt::FormView* QtToolkit::find(const Form& form) const {
    auto it = views_.find(&form);
    return it == views_.end() ? nullptr : it->second.get();
}

QWidget* QtToolkit::formWidget(const Form& form) const {
    qt::FormView* view = find(form);
    return view ? view->window() : nullptr;
}

QWidget* QtToolkit::controlWidget(const Control& control) const {
    qt::FormView* view = find(control.form());
    return view ? view->widgetOf(control) : nullptr;
}

QAction* QtToolkit::menuAction(const MenuItem& item) const {
    qt::FormView* view = find(const_cast<MenuItem&>(item).form());
    return view ? view->actionOf(item) : nullptr;
}

QWidget* QtToolkit::activeFormWindow() const {
    QWidget* active = QApplication::activeWindow();
    const qt::FormView* view = active ? qt::viewOfWindow(active) : nullptr;
    if (view && view->form() && active->isVisible()) return active;
    // The map is ordered by the forms' addresses, so which of several visible forms comes first is
    // arbitrary.
    for (const auto& [form, shown] : views_)
        if (shown->window()->isVisible()) return shown->window();
    return nullptr;
}

void QtToolkit::detachFromDisplay() {
    detached_ = true;
    // Every renderer call finds no view from now on; the widgets stay, unreleased.
    for (auto& [form, view] : views_) view.release()->orphan();
    views_.clear();
}

// The null receiver means the pending deletions of all objects in this thread are delivered, not
// only those of views. Call it when none of the unloaded forms' handlers is still running.
void QtToolkit::releaseUnloaded() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// --- Renderer -------------------------------------------------------------------------------

HWND QtToolkit::createWindow(Form& form) {
    // A form that already has a window gets a fresh one; the old view is taken down first, so the
    // map never holds two for one form.
    if (find(form)) destroyWindow(form);
    auto owned = std::make_unique<qt::FormView>(*this, form);
    qt::FormView& view = *owned;
    // Entered in the map before adoptRealFrame, so a renderer call made from there would find the
    // view.
    views_[&form] = std::move(owned);
    view.adoptRealFrame();
    if (!nativeHandles_) return 0;
    // winId makes the native window if there is none yet, which is why it is asked for only when
    // handles are wanted.
    return static_cast<HWND>(view.window()->winId());
}

void QtToolkit::destroyWindow(Form& form) {
    auto it = views_.find(&form);
    if (it == views_.end()) return;
    // Taken out of the map before detach, so calls for this form made meanwhile find no view.
    std::unique_ptr<qt::FormView> view = std::move(it->second);
    views_.erase(it);
    view->detach();
    // Inside one of the form's own event handlers the widgets are still in use: they go
    // when control is back in the event loop.
    if (inputDepth_ > 0) view.release()->deleteLater();
}

void QtToolkit::showWindow(Form& form) {
    if (qt::FormView* view = find(form)) view->requestShow();
}

void QtToolkit::runModal(Form& form) {
    if (qt::FormView* view = find(form)) view->runModal();
}

void QtToolkit::formChanged(Form& form, Prop what) {
    if (qt::FormView* view = find(form)) view->formChanged(what);
}

void QtToolkit::controlChanged(Control& control, Prop what) {
    if (qt::FormView* view = find(control.form())) view->controlChanged(control, what);
}

void QtToolkit::menuChanged(MenuItem& item, Prop) {
    if (qt::FormView* view = find(item.form())) view->menuChanged(item);
}

void QtToolkit::activate(Form& form) {
    if (qt::FormView* view = find(form)) view->activate();
}

void QtToolkit::runEventLoop() {
    if (!detached_) QApplication::exec();
}

void QtToolkit::quit() {
    if (!detached_) QApplication::quit();
}

// --- Facilities ------------------------------------------------------------------------------

int QtToolkit::messageBox(const std::string& text, UINT style, const std::string& caption) {
    // defaultButton is an index into look.buttons, while escapeId is the id of an answer; the two
    // are not interchangeable.
    const qt::MessageBoxLook look = qt::messageBoxLook(style);
    if (detached_) {
        std::string line = text;
        // A lone carriage return would send a terminal back over the line just printed; "a\rb"
        // comes out as two lines.
        for (char& c : line)
            if (c == '\r') c = '\n';
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), line.c_str());
        return look.buttons[static_cast<size_t>(look.defaultButton)].id;
    }
    QMessageBox box(look.icon, qt::toQt(caption), qt::messageText(text), QMessageBox::NoButton,
                    activeFormWindow());
    box.setTextFormat(Qt::PlainText);
    if (look.topmost) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Pairs each Qt button with the id to return, in the order of look.buttons, so that
    // defaultButton indexes both lists.
    std::vector<std::pair<QPushButton*, int>> buttons;
    for (const auto& b : look.buttons) buttons.emplace_back(box.addButton(b.button), b.id);
    box.setDefaultButton(buttons[static_cast<size_t>(look.defaultButton)].first);
    for (const auto& [button, id] : buttons)
        if (id == look.escapeId) box.setEscapeButton(button);
    // Ctrl+C copies the box as a Windows message box does: caption, text and buttons between
    // lines of dashes.
    QShortcut copy(QKeySequence::Copy, &box);
    // Capturing by reference is enough: the shortcut lives only within this call, as do the box
    // and the arguments.
    QObject::connect(&copy, &QShortcut::activated, &box, [&box, &caption, &text] {
        const QString rule = QStringLiteral("---------------------------\n");
        // The text as given, without the joiners that only keep its lines from breaking.
        QString shown = qt::messageText(text);
        shown.remove(QChar(0x2060));
        QString all = rule + qt::toQt(caption) + u'\n' + rule + shown + u'\n' + rule;
        // Access key marks are dropped and three spaces follow each caption, so "&Yes" and "&No"
        // give "Yes   No   ".
        for (QAbstractButton* button : box.buttons()) all += button->text().remove(u'&') + QStringLiteral("   ");
        all += u'\n' + rule;
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(all, QClipboard::Clipboard);
    });
    box.exec();
    // If the box was closed without any of these buttons being clicked, the answer is escapeId.
    for (const auto& [button, id] : buttons)
        if (box.clickedButton() == button) return id;
    return look.escapeId;
}

bool QtToolkit::setClipboardText(const std::string& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    const QString value = qt::toQt(text);
    clipboard->setText(value, QClipboard::Clipboard);
    // Ours until another program takes it: reading it back tells whether we own it now.
    return clipboard->text(QClipboard::Clipboard) == value;
}

std::string QtToolkit::clipboardText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? qt::fromQt(clipboard->text(QClipboard::Clipboard)) : std::string();
}

ScreenInfo QtToolkit::screen() {
    ScreenInfo info;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return info;
    // A twip is 1/1440 inch: 96 dpi gives 15 twips per pixel, 120 gives 12 and 110 (13.09) rounds
    // to 13. The result is at least 1, and an unknown resolution counts as 96 dpi.
    auto perPixel = [](qreal dpi) { return dpi > 0 ? std::max(1, static_cast<int>(std::lround(1440.0 / dpi))) : 15; };
    info.twipsPerPixelX = perPixel(screen->logicalDotsPerInchX());
    info.twipsPerPixelY = perPixel(screen->logicalDotsPerInchY());
    info.widthTwips = screen->geometry().width() * info.twipsPerPixelX;
    info.heightTwips = screen->geometry().height() * info.twipsPerPixelY;
    // The primary screen's factors serve for all screens, which keeps them in one coordinate
    // system: at 15 twips per pixel, a second screen at x = 1920 starts at 28800.
    for (const QScreen* each : QGuiApplication::screens()) {
        const QRect g = each->geometry();
        info.screens.push_back({g.x() * info.twipsPerPixelX, g.y() * info.twipsPerPixelY,
                                g.width() * info.twipsPerPixelX, g.height() * info.twipsPerPixelY});
    }
    return info;
}

void QtToolkit::setMousePointer(int pointer) {
    pointer_ = pointer;
    if (pointer == 0) {
        if (pointerOverridden_) QApplication::restoreOverrideCursor();
        pointerOverridden_ = false;
        return;
    }
    const QCursor cursor(cursorOf(pointer));
    // Qt keeps override cursors on a stack. Changing the top one instead of pushing another keeps
    // a single entry, so after 11, then 2, one call with 0 restores the normal cursor.
    if (pointerOverridden_) QApplication::changeOverrideCursor(cursor);
    else QApplication::setOverrideCursor(cursor);
    pointerOverridden_ = true;
}

std::optional<Picture> QtToolkit::loadPicture(const std::string& path) {
    QImageReader reader(qt::toQt(path));
    const QImage image = reader.read();
    // A file that is missing or cannot be decoded gives a null image, reported as no picture.
    if (image.isNull()) return std::nullopt;
    Picture picture = qt::toPicture(image);
    picture.sourcePath = path;
    return picture;
}

}  // namespace wendrix
