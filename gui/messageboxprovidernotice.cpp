#include "messageboxprovidernotice.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace {

// Centres itself on its screen once its final size is known; without this a box without parent would
// be placed over whichever window happens to be active.
class ScreenCentredMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        move(screen()->availableGeometry().center() - rect().center());
    }
};

} // namespace

void MessageBoxProviderNotice::showNoProvider()
{
    ScreenCentredMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                                configuration::noProviderText(), QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
