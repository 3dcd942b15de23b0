#include "options/optionsfrmWindow.h"

#include "platform/Twips.h"

namespace orvinta {

optionsfrmWindow::optionsfrmWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Options..."));
    FixSizeTwips(*this, 3615, 3375);
    CentreOnScreen(*this);
}

}  // namespace orvinta
