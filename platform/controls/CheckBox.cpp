/*
 * Translates between the values 0, 1, 2 and Qt's three check states, in both directions, and
 * replaces Qt's click cycle. The state lives in the Qt base class alone, so the two cannot
 * disagree.
 */
#include "platform/controls/CheckBox.h"

#include "platform/PlatformError.h"

namespace orvinta {

CheckBox::CheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    // Lets the box hold the partially checked state, which stands for 2.
    setTristate(true);
}

int CheckBox::Value() const
{
    switch (checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    case Qt::Unchecked:
        break;
    }
    return 0;
}

void CheckBox::SetValue(int value)
{
    switch (value) {
    case 0:
        setCheckState(Qt::Unchecked);
        return;
    case 1:
        setCheckState(Qt::Checked);
        return;
    case 2:
        setCheckState(Qt::PartiallyChecked);
        return;
    default:
        throw PlatformError("invalid check box value");
    }
}

// Qt's three-state box would step from unchecked to grayed; a click here never grays it.
void CheckBox::nextCheckState()
{
    // A grayed box counts as not unchecked, so a click on it clears it.
    setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
}

}  // namespace orvinta
