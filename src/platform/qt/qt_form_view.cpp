#include "platform/qt/qt_form_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QWindow>

#include <algorithm>

#include "platform/os/text.h"

namespace wendrix::qt {

namespace {

// A call into the model made for one of the widgets' events. While one runs, an unloaded
// form's widgets are deleted later rather than at once: the event's handler is still running.
class UserInput {
public:
    explicit UserInput(ViewHost& kit) : kit_(kit) { kit_.enterUserInput(); }
    ~UserInput() { kit_.leaveUserInput(); }
    UserInput(const UserInput&) = delete;
    UserInput& operator=(const UserInput&) = delete;

private:
    ViewHost& kit_;
};

class FormWindow : public QWidget {
public:
    explicit FormWindow(FormView& view) : QWidget(nullptr, Qt::Window), view_(view) {}
    FormView& view() const { return view_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        view_.layoutWindow();
        view_.windowGeometryChanged();
    }
    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        view_.windowGeometryChanged();
    }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange) view_.windowStateChanged();
    }
    // The model decides: Unload destroys the window.
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        view_.closeRequested();
    }

private:
    FormView& view_;
};

// The client area: the background picture, then the lines of the Paint handler.
class ClientArea : public QWidget {
public:
    ClientArea(FormView& view, QWidget* parent) : QWidget(parent), view_(view) {
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        view_.paintClient(painter);
    }

private:
    FormView& view_;
};

// A Win32 list box: only the left button selects, the mouse-up of every button and the keys
// go to the model, and the horizontal scroll range is the list's horizontal extent.
class ListBoxWidget : public QListWidget {
public:
    ListBoxWidget(FormView& view, ListBox& model, QWidget* parent)
        : QListWidget(parent), view_(view), model_(model) {
        setSortingEnabled(false);  // the model's order is the order
        setUniformItemSizes(true);
        setTextElideMode(Qt::ElideNone);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        setSelectionMode(model.multiSelect() == 0   ? QAbstractItemView::SingleSelection
                         : model.multiSelect() == 1 ? QAbstractItemView::MultiSelection
                                                    : QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setItemDelegate(new ExtentDelegate(this));
    }
    void setExtent(int pixels) {
        if (pixels == extent_) return;
        extent_ = pixels;
        doItemsLayout();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        view_.listKeyDown(model_, event);
        QListWidget::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) QListWidget::mousePressEvent(event);
        else event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) QListWidget::mouseReleaseEvent(event);
        view_.listMouseUp(model_, event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) {
            event->accept();
            return;
        }
        QListWidget::mouseDoubleClickEvent(event);
        view_.listDoubleClick(model_);
    }

private:
    // Every item is as wide as the extent. The view stretches items to its own width, so
    // without an extent (width 1) nothing scrolls sideways, and with one the range is the
    // extent less the view's width.
    class ExtentDelegate : public QStyledItemDelegate {
    public:
        explicit ExtentDelegate(ListBoxWidget* list) : QStyledItemDelegate(list), list_(*list) {}
        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
            QSize size = QStyledItemDelegate::sizeHint(option, index);
            size.setWidth(std::max(1, list_.extent_));
            return size;
        }

    private:
        ListBoxWidget& list_;
    };

    FormView& view_;
    ListBox& model_;
    int extent_ = 0;
};

// The desktop's font family at the size the forms were laid out for.
QFont designFont(bool bold) {
    QFont font = QApplication::font();
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

QIcon iconOf(const Picture& picture) { return QIcon(QPixmap::fromImage(toImage(picture))); }

Qt::Alignment alignmentOf(Label::Alignment a) {
    switch (a) {
    case Label::Alignment::Right: return Qt::AlignRight | Qt::AlignTop;
    case Label::Alignment::Center: return Qt::AlignHCenter | Qt::AlignTop;
    default: return Qt::AlignLeft | Qt::AlignTop;
    }
}

QKeySequence keysOf(Shortcut shortcut) {
    switch (shortcut) {
    case Shortcut::CtrlC: return QKeySequence(Qt::CTRL | Qt::Key_C);
    case Shortcut::Del: return QKeySequence(Qt::Key_Delete);
    case Shortcut::F5: return QKeySequence(Qt::Key_F5);
    default: return QKeySequence();
    }
}

bool isSizable(Form::Border b) { return b == Form::Border::Sizable || b == Form::Border::SizableToolWindow; }

Form::State stateOf(Qt::WindowStates s) {
    if (s & Qt::WindowMinimized) return Form::State::Minimized;
    if (s & Qt::WindowMaximized) return Form::State::Maximized;
    return Form::State::Normal;
}

// The window frame the desktop adds around the widget (none before it is mapped, and none
// on the offscreen platform). A window manager that frames a window maps it in a frame that
// is still 1 by 1 pixel at first (kwin_x11), and the frame Qt reads then is smaller than the
// window: no side of a frame is ever less than nothing.
QMargins desktopFrame(const QWidget& window) {
    const QRect outer = window.frameGeometry(), inner = window.geometry();
    return QMargins(std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
                    std::max(0, outer.right() - inner.right()), std::max(0, outer.bottom() - inner.bottom()));
}

// The window with that frame around it.
QRect outerRect(const QWidget& window) { return window.geometry().marginsAdded(desktopFrame(window)); }

}  // namespace

FormView* viewOfWindow(QWidget* window) {
    auto* fw = dynamic_cast<FormWindow*>(window);
    return fw ? &fw->view() : nullptr;
}

// Mirroring a model change: the widgets' signals are blocked, and anything that still
// arrives is not the user's.
class FormView::Mirroring {
public:
    Mirroring(FormView& view, QObject* widget) : view_(view), blocker_(widget) { ++view_.mirroring_; }
    ~Mirroring() { --view_.mirroring_; }
    Mirroring(const Mirroring&) = delete;
    Mirroring& operator=(const Mirroring&) = delete;

private:
    FormView& view_;
    QSignalBlocker blocker_;
};

// ---------------------------------------------------------------------------------------
FormView::FormView(ViewHost& kit, Form& form)
    : kit_(kit), form_(&form), window_(new FormWindow(*this)), client_(new ClientArea(*this, window_)) {
    window_->setWindowTitle(toQt(form.caption()));
    window_->setFont(designFont(form.bold));
    applyWindowFlags();
    applyIcon();
    if (form.picture()) background_ = toImage(*form.picture());
    buildMenus();
    ensureControls();
    const Units u = units();
    const int width = u.px(form.clientWidth());
    window_->resize(width, u.py(form.clientHeight()) + menuBarHeight(width));
    layoutWindow();
    applyMinimumSize();
}

FormView::~FormView() {
    form_ = nullptr;
    delete window_;
}

QWidget* FormView::window() const { return window_; }

QWidget* FormView::widgetOf(const Control& control) const {
    auto it = controls_.find(&control);
    return it == controls_.end() ? nullptr : it->second.widget;
}

QAction* FormView::actionOf(const MenuItem& item) const {
    auto it = actions_.find(&item);
    return it == actions_.end() ? nullptr : it->second.data();
}

Units FormView::units() const { return unitsOf(kit_.screen()); }

// --- The window ------------------------------------------------------------------------------

void FormView::applyWindowFlags() {
    const Form::Border border = form_->borderStyle();
    Qt::WindowFlags flags = Qt::Window;
    const bool tool = border == Form::Border::FixedToolWindow || border == Form::Border::SizableToolWindow;
    if (tool || !form_->showInTaskbar) flags = Qt::Tool;
    else if (border == Form::Border::FixedDialog) flags = Qt::Dialog;
    if (border == Form::Border::None) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint;
        const bool boxes = !tool && border != Form::Border::FixedDialog;
        if (boxes && form_->minButton) flags |= Qt::WindowMinimizeButtonHint;
        if (boxes && form_->maxButton) flags |= Qt::WindowMaximizeButtonHint;
    }
    window_->setWindowFlags(flags);
}

void FormView::applyIcon() {
    if (form_->icon()) window_->setWindowIcon(iconOf(*form_->icon()));
}

int FormView::menuBarHeight(int width) const {
    if (!menuBar_) return 0;
    const int h = menuBar_->heightForWidth(std::max(1, width));
    return h > 0 ? h : menuBar_->sizeHint().height();
}

void FormView::layoutWindow() {
    const int w = window_->width(), h = window_->height();
    const int menuHeight = std::min(h, menuBarHeight(w));
    if (menuBar_) menuBar_->setGeometry(0, 0, w, menuHeight);
    client_->setGeometry(0, menuHeight, w, h - menuHeight);
}

void FormView::adoptRealFrame() {
    if (!form_) return;
    const Units u = units();
    const int clientW = form_->clientWidth(), clientH = form_->clientHeight();
    const QMargins desk = desktopFrame(*window_);
    const int frameW = (desk.left() + desk.right()) * u.perPixelX;
    const int frameH = (desk.top() + desk.bottom() + client_->y()) * u.perPixelY;
    if (frameW == form_->frameWidth() && frameH == form_->frameHeight()) return;
    form_->setFrame(frameW, frameH);
    UserInput input(kit_);
    const ScreenInfo screen = kit_.screen();
    if (form_->startUpPosition == Form::StartUp::CenterScreen)
        form_->userMove((screen.widthTwips - (clientW + frameW)) / 2,
                        (screen.heightTwips - (clientH + frameH)) / 2);
    form_->userResize(clientW + frameW, clientH + frameH);
}

// The model's outer rectangle on the widget: the widget is the outer size less the frame
// the desktop adds; position is the frame's.
void FormView::applyFormGeometry() {
    if (!form_ || stateOf(window_->windowState()) != Form::State::Normal) return;
    const Units u = units();
    const QRect outer = u.rect(form_->left(), form_->top(), form_->width(), form_->height());
    const QMargins desk = desktopFrame(*window_);
    const QSize size(std::max(1, outer.width() - desk.left() - desk.right()),
                     std::max(1, outer.height() - desk.top() - desk.bottom()));
    ++applyingGeometry_;
    if (isSizable(form_->borderStyle())) {
        applyMinimumSize();
        window_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window_->resize(size);
    } else {
        window_->setFixedSize(size);
    }
    window_->move(outer.topLeft());
    --applyingGeometry_;
    windowGeometryChanged();
}

// The form's least outer size less the desktop's frame: the window's minimum size, which
// reaches the window manager as the minimum of WM_NORMAL_HINTS (or the compositor's hints).
void FormView::applyMinimumSize() {
    if (!form_ || !isSizable(form_->borderStyle())) return;
    const Units u = units();
    const QMargins desk = desktopFrame(*window_);
    const QSize least(std::max(0, u.px(form_->minLayoutWidth) - desk.left() - desk.right()),
                      std::max(0, u.py(form_->minLayoutHeight) - desk.top() - desk.bottom()));
    if (window_->minimumSize() != least) window_->setMinimumSize(least);
}

// The widget's real geometry to the model: the frame always; the position and the outer
// size when they differ from the model's by a pixel or more, so that the model keeps its
// own twips otherwise.
void FormView::windowGeometryChanged() {
    if (!form_) return;
    const Units u = units();
    const QMargins desk = desktopFrame(*window_);
    form_->setFrame((desk.left() + desk.right()) * u.perPixelX,
                    (desk.top() + desk.bottom() + client_->y()) * u.perPixelY);
    const bool frameChanged = desk != lastDesktopFrame_;
    lastDesktopFrame_ = desk;
    if (!applyingGeometry_) {
        ++applyingGeometry_;
        applyMinimumSize();  // the form's least size counts the frame
        --applyingGeometry_;
    }
    if (applyingGeometry_ || !window_->isVisible()) return;
    if (stateOf(window_->windowState()) == Form::State::Minimized) return;
    // The window manager framed the window only once it was mapped: a rectangle the form's
    // code gave (a restored position) is the outer one, frame included.
    if (frameChanged && keepOuter_ && stateOf(window_->windowState()) == Form::State::Normal) {
        applyFormGeometry();
        return;
    }
    const QRect outer = outerRect(*window_);
    const QRect modelRect = u.rect(form_->left(), form_->top(), form_->width(), form_->height());
    UserInput input(kit_);
    if (modelRect.topLeft() != outer.topLeft())
        form_->userMove(outer.x() * u.perPixelX, outer.y() * u.perPixelY);
    if (form_ && modelRect.size() != outer.size()) {
        keepOuter_ = false;
        form_->userResize(outer.width() * u.perPixelX, outer.height() * u.perPixelY);
    }
}

void FormView::applyWindowState() {
    const Qt::WindowStates want = form_->windowState() == Form::State::Minimized   ? Qt::WindowMinimized
                                  : form_->windowState() == Form::State::Maximized ? Qt::WindowMaximized
                                                                                   : Qt::WindowNoState;
    if (stateOf(window_->windowState()) == form_->windowState()) return;
    ++applyingGeometry_;
    window_->setWindowState(want);
    --applyingGeometry_;
    windowGeometryChanged();
}

void FormView::windowStateChanged() {
    if (!form_ || applyingGeometry_) return;
    const Form::State now = stateOf(window_->windowState());
    if (now == form_->windowState()) return;
    UserInput input(kit_);
    form_->setWindowState(now);
}

void FormView::closeRequested() {
    if (!form_) return;
    UserInput input(kit_);
    form_->userClose();
}

void FormView::applyFocus() {
    Control* control = form_->focus();
    QWidget* widget = control ? widgetOf(*control) : nullptr;
    if (!widget) return;
    QWidget* now = QApplication::focusWidget();
    if (now != widget && !widget->isAncestorOf(now)) widget->setFocus(Qt::OtherFocusReason);
}

void FormView::focusMovedTo(QWidget* widget) {
    if (!acceptsInput()) return;
    for (auto& [control, view] : controls_) {
        if (view.widget == widget || view.widget->isAncestorOf(widget)) {
            if (form_->focus() != view.control) form_->setFocus(view.control);
            return;
        }
    }
}

void FormView::requestShow() {
    showPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { if (showPending_) showNow(); }, Qt::QueuedConnection);
}

void FormView::showNow() {
    showPending_ = false;
    if (!form_) return;
    ensureControls();
    applyIcon();
    applyWindowState();
    applyFormGeometry();
    window_->show();
    applyFocus();
    windowGeometryChanged();
}

void FormView::runModal() {
    if (!form_) return;
    if (window_->isVisible() && !window_->isModal()) window_->hide();
    window_->setWindowModality(Qt::ApplicationModal);
    showNow();
    if (!form_) return;
    QEventLoop loop;
    modalLoop_ = &loop;
    QPointer<FormView> alive(this);
    loop.exec();
    // The form's widgets may be gone by now (unloaded in a handler of this loop).
    if (alive) alive->modalLoop_ = nullptr;
}

void FormView::activate() {
    if (!form_) return;
    if (showPending_) showNow();
    window_->raise();
    window_->activateWindow();
}

void FormView::detach() {
    form_ = nullptr;
    showPending_ = false;
    window_->hide();
    if (modalLoop_) modalLoop_->quit();
    modalLoop_ = nullptr;
}

void FormView::formChanged(Prop what) {
    if (!form_) return;
    switch (what) {
    case Prop::Caption: window_->setWindowTitle(toQt(form_->caption())); break;
    case Prop::Geometry: {
        // A new size from the form's code is an outer one (a restored position); a move that
        // keeps the size keeps the rule in force.
        const Units u = units();
        if (u.rect(form_->left(), form_->top(), form_->width(), form_->height()).size() !=
            outerRect(*window_).size())
            keepOuter_ = true;
        applyFormGeometry();
        break;
    }
    case Prop::Picture:
        background_ = form_->picture() ? toImage(*form_->picture()) : QImage();
        client_->update();
        break;
    default:
        applyWindowState();
        applyFocus();
        break;
    }
}

void FormView::paintClient(QPainter& painter) {
    if (!form_) return;
    // On X11 the window manager frames a window after mapping it, often with no move or
    // resize of ours to tell: the first paints are where the real frame shows.
    if (desktopFrame(*window_) != lastDesktopFrame_)
        QMetaObject::invokeMethod(this, [this] { windowGeometryChanged(); }, Qt::QueuedConnection);
    if (!background_.isNull()) painter.drawImage(0, 0, background_);
    {
        UserInput input(kit_);
        form_->paint();
    }
    if (!form_) return;
    const Units u = units();
    for (const Form::Line& line : form_->lines()) {
        painter.setPen(QPen(toQColor(line.colour), 0));
        painter.drawLine(u.px(line.x1), u.py(line.y1), u.px(line.x2), u.py(line.y2));
    }
}

// Enter always means the default button, whichever control has the focus (a focused
// button takes Space): when a focused button disables itself Qt moves the focus on, and
// Enter must not press the button that happens to be next.
bool FormView::routeKey(QKeyEvent* event) {
    if (!form_) return false;
    const int key = event->key();
    int code;
    if (key == Qt::Key_Escape) code = kKeyEscape;
    else if (key == Qt::Key_Return || key == Qt::Key_Enter) code = kKeyReturn;
    else return false;
    UserInput input(kit_);
    return form_->userKey(code);
}

// --- Menus ---------------------------------------------------------------------------------

void FormView::buildMenus() {
    if (form_->menus().empty()) return;
    menuBar_ = new QMenuBar(window_);
    menuBar_->setNativeMenuBar(false);
    addMenuItems(menuBar_, form_->menus());
}

void FormView::addMenuItems(QWidget* menu, const std::vector<std::unique_ptr<MenuItem>>& items) {
    for (const auto& item : items) addAction(menu, *item);
}

QAction* FormView::addAction(QWidget* parent, MenuItem& item) {
    QAction* action;
    if (!item.items().empty()) {
        auto* menu = new QMenu(parent);
        addMenuItems(menu, item.items());
        action = menu->menuAction();
    } else {
        action = new QAction(parent);
        connect(action, &QAction::triggered, this, [this, &item] { menuTriggered(item); });
        // Shortcuts reach the item from anywhere in the window, as an accelerator does.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcut(keysOf(item.shortcut()));
        window_->addAction(action);
    }
    parent->addAction(action);
    actions_[&item] = action;
    applyMenuLook(item, *action);
    return action;
}

void FormView::applyMenuLook(MenuItem& item, QAction& action) {
    Mirroring mirroring(*this, &action);
    action.setSeparator(item.isSeparator());
    // A separator is a line only: some styles draw a separator's text beside it.
    action.setText(item.isSeparator() ? QString() : toQt(item.caption()));  // after a tab: the shortcut
    action.setEnabled(item.enabled());
    // Checkable only while checked: an unchecked item shows no check box.
    if (!action.menu()) {
        action.setCheckable(item.checked());
        action.setChecked(item.checked());
    }
}

QAction* FormView::menuOfAccessKey(const QKeyEvent* event) const {
    if (!menuBar_ || !menuBar_->isVisible() || event->modifiers() != Qt::AltModifier) return nullptr;
    const QKeySequence pressed(event->modifiers() | event->key());
    for (QAction* action : menuBar_->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator() &&
            QKeySequence::mnemonic(action->text()) == pressed)
            return action;
    }
    return nullptr;
}

void FormView::openMenu(QAction* menu) { menuBar_->setActiveAction(menu); }

void FormView::menuTriggered(MenuItem& item) {
    if (!acceptsInput()) return;
    {
        UserInput input(kit_);
        item.userClick();
    }
    // Qt toggled a checkable action itself; the model says whether it is checked.
    if (form_) {
        if (QAction* action = actionOf(item)) applyMenuLook(item, *action);
    }
}

void FormView::menuChanged(MenuItem& item) {
    if (!form_) return;
    if (QAction* action = actionOf(item)) applyMenuLook(item, *action);
}

// --- Controls ------------------------------------------------------------------------------

void FormView::ensureControls() {
    bool added = false;
    for (const auto& control : form_->controls()) {
        if (controls_.count(control.get())) continue;
        createControl(*control);
        added = true;
    }
    if (added) assignBuddies();
}

FormView::ControlView& FormView::createControl(Control& control) {
    ControlView& view = controls_[&control];
    view.control = &control;
    switch (control.kind()) {
    case Control::Kind::Label: {
        auto* label = new QLabel(client_);
        label->setTextFormat(Qt::PlainText);
        view.widget = label;
        break;
    }
    case Control::Kind::CommandButton: {
        auto* button = new QPushButton(client_);
        button->setAutoDefault(false);
        auto& model = static_cast<CommandButton&>(control);
        connect(button, &QPushButton::clicked, this, [this, &model] {
            if (!acceptsInput()) return;
            UserInput input(kit_);
            model.userClick();
        });
        view.widget = button;
        break;
    }
    case Control::Kind::ListBox: {
        auto& model = static_cast<ListBox&>(control);
        auto* list = new ListBoxWidget(*this, model, client_);
        connectList(model, *list);
        view.widget = list;
        break;
    }
    case Control::Kind::ComboBox: {
        auto* combo = new QComboBox(client_);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setDuplicatesEnabled(true);  // Enter does not pick a matching entry
        combo->setCompleter(nullptr);       // nor does typing complete one
        connectCombo(static_cast<ComboBox&>(control), *combo);
        view.widget = combo;
        break;
    }
    case Control::Kind::Image: {
        auto* image = new QLabel(client_);
        image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.widget = image;
        break;
    }
    }
    applyControlLook(view);
    return view;
}

// A label's access key moves the focus to the control after it, as in Win32.
void FormView::assignBuddies() {
    const auto& all = form_->controls();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i]->kind() != Control::Kind::Label) continue;
        auto* label = static_cast<QLabel*>(widgetOf(*all[i]));
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (all[j]->kind() == Control::Kind::Label || all[j]->kind() == Control::Kind::Image) continue;
            label->setBuddy(widgetOf(*all[j]));
            break;
        }
    }
}

void FormView::connectList(ListBox& list, QListWidget& widget) {
    connect(&widget, &QListWidget::itemSelectionChanged, this,
            [this, &list, &widget] { listSelectionChanged(list, widget); });
    connect(widget.verticalScrollBar(), &QScrollBar::valueChanged, this, [this, &list](int value) {
        if (!acceptsInput() || value == list.topIndex()) return;
        list.setTopIndex(value);
    });
}

void FormView::connectCombo(ComboBox& combo, QComboBox& widget) {
    connect(widget.lineEdit(), &QLineEdit::textEdited, this, [this, &combo](const QString& text) {
        if (!acceptsInput()) return;
        UserInput input(kit_);
        combo.userEdit(fromQt(text));
    });
    connect(&widget, &QComboBox::activated, this, [this, &combo](int index) {
        if (!acceptsInput()) return;
        UserInput input(kit_);
        combo.userPick(index);
    });
}

void FormView::applyControlLook(ControlView& view) {
    // A control has a font of its own, not the form's.
    view.widget->setFont(designFont(view.control->bold()));
    if (view.control->kind() == Control::Kind::Label) {
        auto& model = static_cast<Label&>(*view.control);
        auto* label = static_cast<QLabel*>(view.widget);
        label->setAlignment(alignmentOf(model.alignment()));
        label->setAutoFillBackground(!model.transparent());
    }
    if (view.control->kind() == Control::Kind::CommandButton) {
        auto& model = static_cast<CommandButton&>(*view.control);
        auto* button = static_cast<QPushButton*>(view.widget);
        button->setDefault(model.isDefault());
        if (model.backColour) {
            QPalette palette = button->palette();
            palette.setColor(QPalette::Button, toQColor(*model.backColour));
            button->setPalette(palette);
        }
    }
    for (Prop p : {Prop::Caption, Prop::Geometry, Prop::Enabled, Prop::Visible, Prop::ToolTip,
                   Prop::Picture, Prop::Items, Prop::Other})
        applyControl(view, p);
}

void FormView::controlChanged(Control& control, Prop what) {
    if (!form_) return;
    auto it = controls_.find(&control);
    if (it == controls_.end()) {
        ensureControls();
        return;
    }
    applyControl(it->second, what);
}

void FormView::applyControl(ControlView& view, Prop what) {
    Control& control = *view.control;
    QWidget* widget = view.widget;
    switch (what) {
    case Prop::Caption:
        if (control.kind() == Control::Kind::Label) {
            static_cast<QLabel*>(widget)->setText(toQt(static_cast<Label&>(control).caption()));
            applyGeometry(view);
        } else if (control.kind() == Control::Kind::CommandButton)
            static_cast<QPushButton*>(widget)->setText(toQt(static_cast<CommandButton&>(control).caption()));
        break;
    case Prop::Geometry: applyGeometry(view); break;
    case Prop::Enabled: widget->setEnabled(control.enabled()); break;
    case Prop::Visible: widget->setVisible(control.visible()); break;
    case Prop::ToolTip: widget->setToolTip(toQt(control.toolTipText())); break;
    case Prop::Picture:
        if (control.kind() == Control::Kind::CommandButton) {
            auto& model = static_cast<CommandButton&>(control);
            auto* button = static_cast<QPushButton*>(widget);
            if (model.picture()) {
                // The exact pixels: one for the enabled face, one for the disabled face.
                QIcon icon;
                icon.addPixmap(QPixmap::fromImage(toImage(*model.picture())), QIcon::Normal);
                if (model.disabledPicture())
                    icon.addPixmap(QPixmap::fromImage(toImage(*model.disabledPicture())), QIcon::Disabled);
                button->setIcon(icon);
                button->setIconSize(QSize(model.picture()->width, model.picture()->height));
            } else {
                button->setIcon(QIcon());
            }
        } else if (control.kind() == Control::Kind::Image) {
            auto& model = static_cast<ImageBox&>(control);
            auto* image = static_cast<QLabel*>(widget);
            image->setScaledContents(model.stretch());
            image->setPixmap(model.picture() ? QPixmap::fromImage(toImage(*model.picture())) : QPixmap());
        }
        break;
    case Prop::Items:
    case Prop::Text:
    case Prop::Selection:
    case Prop::Redraw: {
        auto* list = dynamic_cast<ListControl*>(&control);
        if (!list) break;
        if (!list->redrawEnabled()) {
            // Repainting is off: the items are mirrored once, when it comes back on.
            view.itemsStale = true;
            widget->setUpdatesEnabled(false);
            break;
        }
        if (what == Prop::Redraw) widget->setUpdatesEnabled(true);
        if (what == Prop::Items || view.itemsStale) mirrorItems(view);
        else if (what == Prop::Selection) mirrorSelection(view);
        else if (what == Prop::Text) mirrorComboText(view);
        break;
    }
    case Prop::Other: mirrorListExtras(view); break;
    default: break;
    }
}

void FormView::applyGeometry(ControlView& view) {
    const Control& c = *view.control;
    QRect rect = units().rect(c.left(), c.top(), c.width(), c.height());
    if (c.kind() == Control::Kind::Label) {
        // The desktop's font is not the one the form was laid out with: a one-line label
        // grows to show its whole text, away from the side it is aligned to.
        auto* label = static_cast<QLabel*>(view.widget);
        const bool oneLine = rect.height() < 2 * label->fontMetrics().lineSpacing();
        label->setWordWrap(!oneLine);
        const int missing = oneLine ? label->sizeHint().width() - rect.width() : 0;
        if (missing > 0) {
            switch (static_cast<const Label&>(c).alignment()) {
            case Label::Alignment::Right: rect.setLeft(rect.left() - missing); break;
            case Label::Alignment::Center: rect.adjust(-missing / 2, 0, missing - missing / 2, 0); break;
            default: rect.setWidth(rect.width() + missing); break;
            }
        }
    }
    view.widget->setGeometry(rect);
    if (c.kind() == Control::Kind::ComboBox) mirrorListExtras(view);
}

// The widget's items become the model's: the run that differs is replaced, so that one
// added or removed item costs one item, and a rebuilt list one refill.
void FormView::mirrorItems(ControlView& view) {
    auto& list = static_cast<ListControl&>(*view.control);
    const auto& items = list.items();
    std::vector<std::string>& shown = view.shownItems;
    size_t head = 0;
    while (head < shown.size() && head < items.size() && shown[head] == items[head].text) ++head;
    size_t tail = 0;
    while (tail < shown.size() - head && tail < items.size() - head &&
           shown[shown.size() - 1 - tail] == items[items.size() - 1 - tail].text)
        ++tail;
    const int removeAt = static_cast<int>(head);
    const int removeCount = static_cast<int>(shown.size() - head - tail);
    QStringList inserted;
    // A title's line breaks and other control characters show as spaces.
    for (size_t i = head; i < items.size() - tail; ++i) inserted << toQt(text::controlsToSpaces(items[i].text));

    {
        Mirroring mirroring(*this, view.widget);
        // The changed run goes in one removal and one insertion, not an item at a time.
        if (auto* widget = qobject_cast<QListWidget*>(view.widget)) {
            if (removeCount == widget->count()) widget->clear();
            else if (removeCount > 0) widget->model()->removeRows(removeAt, removeCount);
            widget->insertItems(removeAt, inserted);
        } else if (auto* combo = qobject_cast<QComboBox*>(view.widget)) {
            if (removeCount > 0) combo->model()->removeRows(removeAt, removeCount);
            combo->insertItems(removeAt, inserted);
        }
    }
    shown.erase(shown.begin() + removeAt, shown.begin() + removeAt + removeCount);
    std::vector<std::string> added;
    for (size_t i = head; i < items.size() - tail; ++i) added.push_back(items[i].text);
    shown.insert(shown.begin() + removeAt, added.begin(), added.end());
    view.itemsStale = false;
    list.countRepaint();

    // The real item height answers LB_GETITEMHEIGHT (every item is as high as the first).
    auto* widget = qobject_cast<QListWidget*>(view.widget);
    if (widget && widget->count() > 0 && !view.itemHeightKnown) {
        static_cast<ListBox&>(list).setItemHeightPixels(widget->sizeHintForRow(0));
        view.itemHeightKnown = true;
    }
    if (!selectionShown(view)) mirrorSelection(view);
    if (view.control->kind() == Control::Kind::ComboBox) mirrorComboText(view);
}

// Whether the widget shows the model's selection already.
bool FormView::selectionShown(const ControlView& view) const {
    const auto& list = static_cast<const ListControl&>(*view.control);
    if (auto* combo = qobject_cast<QComboBox*>(view.widget)) return combo->currentIndex() == list.listIndex();
    auto* widget = qobject_cast<QListWidget*>(view.widget);
    if (!widget || widget->count() != list.listCount()) return false;
    if (static_cast<const ListBox&>(list).multiSelect() == 0) {
        const QList<QListWidgetItem*> selected = widget->selectedItems();
        const int row = selected.size() == 1 ? widget->row(selected.front()) : -1;
        return row == list.listIndex() && selected.size() <= 1;
    }
    for (int i = 0; i < widget->count(); ++i)
        if (widget->item(i)->isSelected() != list.items()[static_cast<size_t>(i)].selected) return false;
    return true;
}

void FormView::mirrorSelection(ControlView& view) {
    auto& list = static_cast<ListControl&>(*view.control);
    Mirroring mirroring(*this, view.widget);
    if (auto* widget = qobject_cast<QListWidget*>(view.widget)) {
        auto& box = static_cast<ListBox&>(list);
        if (box.multiSelect() == 0) {
            widget->clearSelection();
            if (list.listIndex() >= 0 && list.listIndex() < widget->count()) {
                widget->setCurrentRow(list.listIndex(), QItemSelectionModel::ClearAndSelect);
                widget->scrollToItem(widget->item(list.listIndex()));
            } else {
                widget->setCurrentRow(-1, QItemSelectionModel::Clear);
            }
        } else {
            for (int i = 0; i < widget->count() && i < list.listCount(); ++i)
                widget->item(i)->setSelected(list.items()[static_cast<size_t>(i)].selected);
            if (list.listIndex() >= 0 && list.listIndex() < widget->count())
                widget->setCurrentRow(list.listIndex(), QItemSelectionModel::NoUpdate);
        }
        widget->viewport()->update();
    } else if (auto* combo = qobject_cast<QComboBox*>(view.widget)) {
        combo->setCurrentIndex(list.listIndex() < combo->count() ? list.listIndex() : -1);
        mirrorComboText(view);  // choosing the index rewrote the text field
    }
}

void FormView::mirrorComboText(ControlView& view) {
    auto* combo = qobject_cast<QComboBox*>(view.widget);
    if (!combo) return;
    const QString text = toQt(static_cast<ComboBox&>(*view.control).text());
    if (combo->lineEdit()->text() == text) return;
    Mirroring mirroring(*this, combo->lineEdit());
    combo->lineEdit()->setText(text);
}

void FormView::mirrorListExtras(ControlView& view) {
    if (auto* widget = dynamic_cast<ListBoxWidget*>(view.widget)) {
        auto& list = static_cast<ListBox&>(*view.control);
        Mirroring mirroring(*this, widget->verticalScrollBar());
        widget->setExtent(list.horizontalExtent());
        if (widget->verticalScrollBar()->value() != list.topIndex())
            widget->verticalScrollBar()->setValue(list.topIndex());
    } else if (auto* combo = qobject_cast<QComboBox*>(view.widget)) {
        // The window height with the drop-down list, in pixels, sets how many items it shows.
        const int windowHeight = static_cast<ComboBox&>(*view.control).windowHeightPixels();
        const int row = std::max(1, combo->fontMetrics().height());
        if (windowHeight > combo->height())
            combo->setMaxVisibleItems(std::max(1, (windowHeight - combo->height()) / row));
    }
}

// --- The list's user input -----------------------------------------------------------------

void FormView::listSelectionChanged(ListBox& list, QListWidget& widget) {
    if (!acceptsInput()) return;
    UserInput input(kit_);
    if (list.multiSelect() == 0) {
        const QList<QListWidgetItem*> selected = widget.selectedItems();
        const int row = selected.isEmpty() ? -1 : widget.row(selected.front());
        // A Win32 list box keeps its selection: nothing the user does clears it.
        if (row < 0 || row >= list.listCount()) {
            if (auto it = controls_.find(&list); it != controls_.end()) mirrorSelection(it->second);
            return;
        }
        if (row != list.listIndex()) list.userSelect(row);
        return;
    }
    // Several items may have changed at once (a range): the others quietly, the current one
    // as the user's click.
    std::vector<int> changed;
    for (int i = 0; i < widget.count() && i < list.listCount(); ++i)
        if (widget.item(i)->isSelected() != list.selected(i)) changed.push_back(i);
    if (changed.empty()) return;
    const int current = std::find(changed.begin(), changed.end(), widget.currentRow()) != changed.end()
                            ? widget.currentRow()
                            : changed.back();
    for (int i : changed)
        if (i != current) list.setSelected(i, widget.item(i)->isSelected());
    list.userSelect(current);
}

void FormView::listKeyDown(ListBox& list, QKeyEvent* event) {
    if (!acceptsInput()) return;
    const int key = virtualKey(event->key());
    if (key == 0) return;
    UserInput input(kit_);
    list.userKeyDown(key, shiftState(event->modifiers()));
}

void FormView::listMouseUp(ListBox& list, QMouseEvent* event) {
    if (!acceptsInput()) return;
    int button;
    switch (event->button()) {
    case Qt::LeftButton: button = static_cast<int>(MouseButton::Left); break;
    case Qt::RightButton: button = static_cast<int>(MouseButton::Right); break;
    case Qt::MiddleButton: button = static_cast<int>(MouseButton::Middle); break;
    default: return;
    }
    const Units u = units();
    const QPointF at = event->position();
    UserInput input(kit_);
    list.userMouseUp(button, shiftState(event->modifiers()), at.x() * u.perPixelX, at.y() * u.perPixelY);
}

void FormView::listDoubleClick(ListBox& list) {
    if (!acceptsInput()) return;
    UserInput input(kit_);
    list.userDoubleClick();
}

}  // namespace wendrix::qt
