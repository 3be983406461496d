/*
 * Shows a tray icon whose menu is rebuilt from the caller's function as it opens, and a separate
 * menu of given items at the pointer. Both go through the same static fill, which turns items into
 * actions and queues their clicks. The Qt objects are made at first use and then kept, so hiding
 * and showing again reuses them.
 */
#include "platform/qt/qt_tray.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "platform/qt/qt_convert.h"

namespace wendrix {
namespace {

class QtTrayIcon : public TrayIcon {
public:
    bool available() override { return QSystemTrayIcon::isSystemTrayAvailable(); }

    void show(const std::optional<Picture>& icon, const std::string& toolTip,
              std::function<std::vector<TrayMenuItem>()> menu) override {
        // Replaced at each show, while the connections below are made once; they read build_ when
        // they run and so use the latest function.
        build_ = std::move(menu);
        if (!tray_) {
            tray_ = std::make_unique<QSystemTrayIcon>();
            menu_ = std::make_unique<QMenu>();
            menu_->setObjectName("wendrixTrayMenu");
            // Filled as it opens: the hidden windows of that moment.
            QObject::connect(menu_.get(), &QMenu::aboutToShow, [this] { fill(); });
            tray_->setContextMenu(menu_.get());
            // A plain click opens the menu here, while the context click is served by
            // setContextMenu. popup() also emits aboutToShow, so build_ must bear being called
            // twice for one opening.
            QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason why) {
                if (why != QSystemTrayIcon::Trigger) return;
                fill();
                menu_->popup(QCursor::pos());
            });
        }
        // Without a picture the icon set earlier stays.
        if (icon) tray_->setIcon(QIcon(QPixmap::fromImage(qt::toImage(*icon))));
        tray_->setToolTip(QString::fromStdString(toolTip));
        tray_->show();
    }

    void hide() override {
        if (tray_) tray_->hide();
    }
    bool shown() const override { return tray_ && tray_->isVisible(); }

    void popUpAtPointer(const std::vector<TrayMenuItem>& items) override {
        if (!popup_) {
            popup_ = std::make_unique<QMenu>();
            popup_->setObjectName("wendrixHiddenList");
        }
        fill(*popup_, items);
        popup_->popup(QCursor::pos());
        popup_->activateWindow();
        if (!popup_->actions().isEmpty()) popup_->setActiveAction(popup_->actions().first());
    }

private:
    void fill() {
        // Until a function is given, the menu is left as it is.
        if (build_) fill(*menu_, build_());
    }
    static void fill(QMenu& menu, const std::vector<TrayMenuItem>& items) {
        // Clearing deletes the actions the menu owns, and their connections with them, so no old
        // entry can fire.
        menu.clear();
        for (const TrayMenuItem& item : items) {
            if (item.caption == "-") {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(QString::fromStdString(item.caption));
            // An item without a function is shown greyed out.
            action->setEnabled(static_cast<bool>(item.onClick));
            if (item.isDefault) {
                QFont bold = action->font();
                bold.setBold(true);
                action->setFont(bold);
            }
            // Copied, because the items may be a temporary from build_() that is gone before the
            // click.
            auto click = item.onClick;
            // Queued: the menu closes before the program acts (a message box, the window).
            QObject::connect(action, &QAction::triggered, &menu, [click] { if (click) click(); }, Qt::QueuedConnection);
        }
    }

    std::unique_ptr<QSystemTrayIcon> tray_;
    // setContextMenu takes no ownership, so the menu is held here.
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QMenu> popup_;
    std::function<std::vector<TrayMenuItem>()> build_;
};

}  // namespace

std::shared_ptr<TrayIcon> makeQtTrayIcon() { return std::make_shared<QtTrayIcon>(); }

}  // namespace wendrix
