/*
 * Fills the About box from its generated form and adds the current style's information icon.
 */
#include "aboutdlg.h"

#include "ui_aboutdlg.h"

#include <QApplication>
#include <QStyle>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::AboutDlg>())
{
    ui_->setupUi(this);
    ui_->icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32));
}

// Defined here, where Ui::AboutDlg is complete, because unique_ptr needs the full type to delete
// it.
CAboutDlg::~CAboutDlg() = default;
