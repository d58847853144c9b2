/*
 * Fills the dialog before exec() blocks until it is closed.
 */
#include "about/show_about_dialog.h"

#include "about/about_dialog.h"

namespace about {

void ShowAboutDialog(QWidget* owner) {
    frmAbout dialog(owner);
    dialog.Load();
    dialog.exec();
}

}  // namespace about
