/*
 * Gives each wizard page its identity from the PageTable entry at the index it was built with: the
 * object name comes from the entry's class name, and the caption is what the wizard shows as
 * window title. On pages whose entry enables it, a right click over a child control opens a
 * "What's This?" menu.
 */
#include "wizard/WizardPage.h"

#include "wizard/Wizard.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace qeltraq::wizard {

WizardPage::WizardPage(Wizard& wizard, int index) : QWidget(nullptr), wizard_(wizard), index_(index) {
    setObjectName(QString::fromUtf8(Info().ClassName.data(), static_cast<int>(Info().ClassName.size())));
}

QString WizardPage::Caption() const {
    return QString::fromUtf8(Info().Caption.data(), static_cast<int>(Info().Caption.size()));
}

Application& WizardPage::App() {
    return wizard_.App();
}

bool WizardPage::ShowsWhatsThisAt(const QPoint& pos) const {
    if (!Info().WhatsThisMenu) {
        return false;
    }
    // childAt is null over the page's background, so a right click there is ignored and passed on
    // to the parent.
    const QWidget* child = childAt(pos);
    return child != nullptr && child != this;
}

void WizardPage::contextMenuEvent(QContextMenuEvent* event) {
    if (!ShowsWhatsThisAt(event->pos())) {
        event->ignore();
        return;
    }
    // Choosing the item has no further effect.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("whatsThisMenu"));
    menu.addAction(QStringLiteral("What's This?"));
    menu.exec(event->globalPos());
    event->accept();
}

} // namespace qeltraq::wizard
